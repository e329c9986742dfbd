// What a finished level pays and unlocks: the summary after the rating show (play count,
// stars, the place's rubies and analytics), the win and lose screens' rewards, the rubies'
// flight into the wallet, the map progress that unlocks the next runway, the topic progress
// that unlocks the next topic every fifth win, the reward offer's claims, and the next scene.
#include <algorithm>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "characters/player.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/score_manager.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "ui/game_play_sound.h"
#include "ui/result_screens.h"
#include "ui/reward_offer.h"
#include "ui/ruby_counter.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"

namespace tween = engine::tween;

namespace {

// Rubies of each place before the ruby bonus, first to fourth.
constexpr int kPlaceRubies[4] = {200, 150, 125, 100};
// A ruby's first leg is drawn on a screen 10 units tall; the canvas is 1920 units tall.
constexpr float kScatterUnit = 1920.0f / 10;
// The first ruby's time per leg, and how much faster each later one is.
constexpr float kRubyFlightSeconds = 0.75f;
constexpr float kRubyFlightSpeedUp = 1.0f / 25;
// The map progress shows this long after the map step begins.
constexpr float kShowFillDelay = 1.25f;
// Wins per topic unlock: the topic bar steps 20 percent a win and unlocks at the fifth.
constexpr int kTopicProgressSteps = 4;
constexpr int kTopicProgressPercent = 20;

// Marks entry `index` of an ownership list owned; false when the index is outside it.
bool Own(std::vector<int>& owned, int index) {
    if (index < 0 || index >= static_cast<int>(owned.size())) return false;
    owned[size_t(index)] = 1;
    return true;
}

}  // namespace

int GamePlayManager::GetExactlyRubyReward(int playerRank, int bonusCost) {
    if (playerRank < 0 || playerRank > 3) return 0;
    return 10 * bonusCost + kPlaceRubies[playerRank];
}

// [SECTION] Summary

void GamePlayManager::SummaryGamePlaySession() {
    if (ratingShowDone) return;
    ratingShowDone = true;
    const int rank = characterManager ? characterManager->playerRank : 0;
    const bool winner = characterManager && characterManager->playerIsWinner;
    engine::Log("GamePlayManager: the rating show is done; the player is placed ", rank + 1);
    if (!userData) return;
    UserData& u = *userData;
    const std::string topicName = topic ? topic->topicName : "";

    MyAdController::Instance().ToggleBanner(false);
    if (u.playTime == 1) LogCheckpoint(9);
    if (u.logPlaytimeCheckPoint != 0) LogCheckpoint(u.logPlaytimeCheckPoint + 11);
    const double seconds = engine::WallClock::Now().SecondsSince(startGameTime);
    zelk::GAManager::LogEvent("level_complete",
                              {{"level", topicName}, {"timeplayed", engine::Str(seconds)}});
    zelk::AttributionEvent("af_level_achieved");

    if (u.playTime == 1) {
        u.showSuggestCustom = true;
        Save();
    }
    u.playTime += 1;
    if (topic && topic->topicID >= 0 &&
        topic->topicID < static_cast<int>(u.achievementPlayTimeStates.size())) {
        int& plays = u.achievementPlayTimeStates[size_t(topic->topicID)];
        if (plays != -1) plays += 1;
    }
    u.justLogCheckPoint = false;
    sessionRuby = GetExactlyRubyReward(rank, u.bonusRubyCost);

    // The stars of the level are the total the player's score panel showed last.
    const int stars = scoreManager ? scoreManager->score : 0;
    if (winner) {
        if (ui.resultScreens) {
            ui.resultScreens->ThrowUIWinData(scoreManager ? scoreManager->playerScore : 0,
                                             sessionRuby);
            ui.resultScreens->ShowUIWin();
        }
        u.playWinTime += 1;
        // The two bonus buttons take turns from win to win.
        if (ui.resultScreens) ui.resultScreens->ShowBtnBonus(u.whatIsBonus);
        u.whatIsBonus = u.whatIsBonus <= 0 ? u.whatIsBonus + 1 : 0;
        // The stars are the last change: the wallet's save keeps the others too.
        if (gameManager) gameManager->GetWallet().Earn(Currency::Star, stars, {});
    } else {
        if (gameManager) gameManager->GetWallet().Earn(Currency::Star, stars, {});
        if (ui.resultScreens) {
            ui.resultScreens->ThrowUILoseData(scoreManager ? scoreManager->playerScore : 0,
                                              sessionRuby);
            ui.resultScreens->ShowUILost();
        }
        zelk::GAManager::LogEvent("level_fail", {{"level", topicName}});
    }
    if (ui.rubyCounter) ui.rubyCounter->MoveRubyCounter(kRubyResultY, 0.5f);
    game_events::Raise(
        LevelFinished{rank, winner, stars, sessionRuby, topicName, topic ? topic->topicID : -1});
}

// [SECTION] Paying rubies

void GamePlayManager::GetRuby() {
    SpawnRubys(static_cast<float>(sessionRuby), kRubyPieces, "levelCompleted");
}

void GamePlayManager::GetRubyReward() {
    SpawnRubys(static_cast<float>(2 * sessionRuby), kRubyRewardPieces, "levelCompletedRewardAds");
    zelk::GAManager::LogEvent("ads_xGold");
}

void GamePlayManager::GetStarReward() {
    if (!userData || !gameManager) return;
    gameManager->GetWallet().Earn(Currency::Star, scoreManager ? scoreManager->score : 0, {});
}

void GamePlayManager::SpawnRubys(float amount, int pieces, std::string_view source) {
    if (pieces <= 0 || !userData || !gameManager) return;
    Wallet& wallet = gameManager->GetWallet();
    if (!spawnPos || !walletPos) {
        // Nowhere to fly: the payment lands at once.
        wallet.Earn(Currency::Ruby, amount, source);
        if (ui.rubyCounter) ui.rubyCounter->RenderRuby(userData->currentRuby);
        return;
    }
    // The whole payment is on record before the first piece flies: a game stopped mid-flight
    // pays it at its next start. The pieces only move the counter; the last one pays.
    wallet.BeginDelivery(amount, source);
    const float value = amount / static_cast<float>(pieces);
    const auto* look = rubyTemplate ? rubyTemplate->GetComponent<engine::UINode>() : nullptr;
    const auto* picture = rubyTemplate ? rubyTemplate->GetComponent<engine::Image>() : nullptr;
    for (int b = 0; b < pieces; ++b) {
        engine::GameObject* ruby = engine::GameObject::Create("Ruby", &spawnPos->transform());
        auto* node = ruby->AddComponent<engine::UINode>();
        if (look) node->size = look->size;
        if (picture) {
            auto* image = ruby->AddComponent<engine::Image>();
            image->sprite = picture->sprite;
            image->color = picture->color;
            image->raycastTarget = false;
        }
        const float seconds = kRubyFlightSeconds - static_cast<float>(b) * kRubyFlightSpeedUp;
        MoveRubyToWallet(*ruby, value, seconds);
    }
}

void GamePlayManager::MoveRubyToWallet(engine::GameObject& ruby, float value, float seconds) {
    const float r1 = engine::Random::Range(-0.1f, 0.1f);
    const float r2 = engine::Random::Range(-0.075f, 0.075f);
    const float r3 = engine::Random::Range(0.0f, 0.1f);
    engine::Transform& t = ruby.transform();
    const engine::Vec3 p = t.position();
    std::vector<engine::Vec3> path{{p.x + 0.5f * r1 * kScatterUnit, p.y + r3 * kScatterUnit, p.z},
                                   {p.x + r1 * kScatterUnit, p.y + r2 * kScatterUnit, p.z}};
    ++rubiesInFlight;
    engine::Ref<GamePlayManager> self(this);
    engine::Ref<engine::GameObject> piece(&ruby);
    auto land = [self, piece, value] {
        if (piece) engine::Destroy(piece.get());
        if (!self || !self->gameManager) return;
        Wallet& wallet = self->gameManager->GetWallet();
        wallet.DeliverPiece(value);
        if (--self->rubiesInFlight == 0) wallet.CompleteDelivery();
        if (self->ui.rubyCounter)
            self->ui.rubyCounter->RenderRuby(
                static_cast<float>(wallet.ShownBalance(Currency::Ruby)));
        if (self->gamePlaySound) self->gamePlaySound->TriggerSound(ClipName::AddRuby);
    };
    engine::Sequence flight = tween::NewSequence();
    flight.Append(tween::Path(t, std::move(path), seconds, engine::PathType::Linear));
    flight.Append(tween::Move(t, walletPos->transform().position(), seconds));
    flight.OnComplete(land);
    flight.SetTarget(&ruby);
}

void GamePlayManager::OnDestroy() {
    // Rubies still flying when the scene goes are the player's all the same.
    if (rubiesInFlight > 0 && gameManager) {
        rubiesInFlight = 0;
        gameManager->GetWallet().Settle({});
    }
    SceneController::OnDestroy();
}

// [SECTION] Map progress

void GamePlayManager::CompareLike() {
    engine::Log("GamePlayManager: ", like, " likes go to the map progress");
    if (!userData) return;
    UserData& u = *userData;
    const std::vector<int> empty;
    const std::vector<int>& require = gameSettings ? gameSettings->open_map_require : empty;
    const int maps = static_cast<int>(require.size());
    if (like < u.requiredUnlockNewMap) {
        StartRoutine(ShowFill(like, u.requiredUnlockNewMap, u.currentMap, false));
    } else if (u.currentMap < maps) {
        u.justUnlockMap = true;
        u.currentMap += 1;
        StartRoutine(ShowFill(like, u.requiredUnlockNewMap, u.currentMap - 1, true));
        StartRoutine(PlayUnlockMapSoundWhenDone());
        // The table has no requirement past the last map: the last one stands.
        u.requiredUnlockNewMap = require[size_t(std::min(u.currentMap, maps - 1))];
        Save();
        engine::Log("GamePlayManager: map ", u.currentMap, " unlocked");
    } else {
        StartRoutine(ShowFill(like, kLastMapsLikeRequire, 0, false));
    }
    u.maxLike = std::max(u.maxLike, like);
}

engine::Routine GamePlayManager::ShowFill(int likes, int likeRequire, int mapImgIndex,
                                          bool unlock) {
    co_await engine::Wait(kShowFillDelay);
    const float fill =
        likeRequire > 0 ? static_cast<float>(likes) / static_cast<float>(likeRequire) : 1.0f;
    const MapData* map = nullptr;
    if (topicData && mapImgIndex >= 0 &&
        mapImgIndex < static_cast<int>(topicData->topicInMap.size()))
        map = &topicData->topicInMap[size_t(mapImgIndex)];
    if (ui.resultScreens) {
        ui.resultScreens->ShowNextMapProgress(fill, map ? map->mapImg : "",
                                              map ? map->mapImgPopup : "", map ? map->name : "",
                                              unlock);
    } else {
        CompareDone();
    }
    if (characterManager && mapProgressFirstPoint && mapProgressFinalPoint) {
        const float bottom = mapProgressFirstPoint->transform().position().y;
        const float top = mapProgressFinalPoint->transform().position().y;
        characterManager->CallPlayerMovingUp(bottom + std::min(fill, 1.0f) * (top - bottom));
    }
}

engine::Routine GamePlayManager::PlayUnlockMapSoundWhenDone() {
    // A named awaiter: the compiler mishandles capturing temporaries inside co_await.
    engine::WaitUntil done([this] { return showUIDone; });
    co_await done;
    PlayRatingSound(ClipName::UnlockNewMap);
}

void GamePlayManager::CompareDone() {
    if (showUIDone) return;
    SummaryGamePlaySessionDone();
    showUIDone = true;
}

// [SECTION] Topic progress

void GamePlayManager::SummaryGamePlaySessionDone() {
    if (!userData) return;
    UserData& u = *userData;
    if (u.openTopicProgress == kTopicProgressSteps) {
        const int i = u.topicUnlockIndex;
        u.topicUnlockIndex = i + 1;
        const std::vector<int> none;
        const std::vector<int>& order = topicData ? topicData->unlockTopic : none;
        // Entry i unlocks while it exists; once every entry has unlocked, the queen event waits.
        if (i >= static_cast<int>(order.size())) {
            engine::LogError("Unlock All Topic!");
            GoQueenEvent();
            return;
        }
        const int topicIndex = order[size_t(i)] - 1;
        const Topic* unlocked =
            topicIndex >= 0 && topicIndex < static_cast<int>(topicData->topics.size())
                ? &topicData->topics[size_t(topicIndex)]
                : nullptr;
        if (ui.resultScreens && unlocked)
            ui.resultScreens->ShowUINextTopicProgress(100, unlocked->topicImage,
                                                      unlocked->topicName);
        u.topicUnlockList.push_back(topicIndex);
        u.openTopicProgress = 0;
        u.youJustUnlockTopic = true;
        engine::Log("GamePlayManager: topic ", topicIndex, " unlocked");
    } else {
        const int percent = u.openTopicProgress * kTopicProgressPercent + kTopicProgressPercent;
        u.openTopicProgress += 1;
        if (ui.resultScreens) ui.resultScreens->ShowUINextTopicProgress(percent, "", "");
    }
    Save();
}

// [SECTION] Reward offer

void GamePlayManager::LoadPopupReward(int winAnim) {
    if (!ui.rewardOffer || !userData || !allModelData || !customizeData) return;
    ui.rewardOffer->LoadRewardItem(*userData, *allModelData, *customizeData, winAnim == 1);
}

void GamePlayManager::UICallClaimWinReward(int item, int index, int effectType, int animType) {
    engine::Time::timeScale = 1;
    engine::Ref<GamePlayManager> self(this);
    auto grant = [self, item, index, effectType, animType] {
        if (!self || !self->userData) return;
        UserData& u = *self->userData;
        bool granted = false;
        if (item == kRewardAnimation) {
            if (animType == kRewardWalkAnim) {
                granted = Own(u.walkAnimState, index);
                if (granted) u.currentWalkAnim = index;
            } else {
                granted = Own(u.winAnimState, index);
                if (granted) u.currentWinAnim = index;
            }
            if (granted) self->LoadPlayerAnim();
        } else if (item == kRewardEffect) {
            const auto type = static_cast<EffectType>(effectType);
            std::vector<int>* owned = type == EffectType::Foot    ? &u.activeEffectFoot
                                      : type == EffectType::Blink ? &u.activeEffectBlink
                                      : type == EffectType::Body  ? &u.activeEffectBody
                                                                  : nullptr;
            int* current = type == EffectType::Foot    ? &u.currentEffectFoot
                           : type == EffectType::Blink ? &u.currentEffectBlink
                                                       : &u.currentEffectBody;
            granted = owned && Own(*owned, index);
            if (granted) {
                *current = index;
                self->LoadPlayerEffect();
            }
        } else if (item == kRewardModel) {
            granted = Own(u.activeModel, index);
            if (granted) {
                u.currentModel = index;
                self->LoadPlayerModel();
            }
        }
        if (!granted) {
            engine::LogWarning("GamePlayManager: no reward ", item, " with index ", index);
            return;
        }
        self->Save();
        const GrantedKind kind = item == kRewardModel          ? GrantedKind::Model
                                 : item == kRewardEffect       ? GrantedKind::Effect
                                 : animType == kRewardWalkAnim ? GrantedKind::WalkAnim
                                                               : GrantedKind::WinAnim;
        game_events::Raise(ItemGranted{kind, index, {}});
    };
    if (ads) ads->ShowRewarded(AdPlacement::ClaimWinReward, grant);
}

// [SECTION] Next scene

void GamePlayManager::ReplayTopic() {
    if (gameManager) gameManager->CallLoadScene(kQueenEventScene);
}
