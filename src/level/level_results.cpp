#include "level/level_results.h"

#include <algorithm>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "ads_game/native_ads.h"
#include "characters/player.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/rating_show.h"
#include "level/score_manager.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "ui/game_play_sound.h"
#include "ui/result_screens.h"
#include "ui/reward_offer.h"
#include "ui/round_interface.h"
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

int LevelResults::GetExactlyRubyReward(int playerRank, int bonusCost) {
    if (playerRank < 0 || playerRank > 3) return 0;
    return 10 * bonusCost + kPlaceRubies[playerRank];
}

// [SECTION] The results, top to bottom

engine::Routine LevelResults::ShowResults() {
    if (!level || level->ratingShowDone) co_return;
    GamePlayManager& L = *level;
    const bool won = SummaryGamePlaySession();
    ResultScreens* screens = L.ui.resultScreens.get();
    if (!L.userData || !screens) co_return;

    // A lost level: the replay pays the rubies, which land before the queen event takes over.
    if (!won) {
        co_await screens->replayTapped;
        GetRuby();
        engine::Tween landing = tween::NewSequence().AppendInterval(kReplaySeconds);
        landing.SetTarget(this);
        std::shared_ptr<engine::Signal<>> completion = landing.Completion();
        engine::Signal<>& landed = *completion;
        co_await landed;
        if (L.gameManager) L.gameManager->CallLoadScene(kQueenEventScene);
        co_return;
    }

    // The collect, plain or doubled by the bonus ad; the camera then turns back up the runway
    // as the win screen goes.
    switch (co_await screens->winChoice) {
        case ResultScreens::WinChoice::DoubleStars:
            GetStarReward();
            GetRuby();
            break;
        case ResultScreens::WinChoice::DoubleRubies:
            GetRubyReward();
            break;
        case ResultScreens::WinChoice::Collect:
            GetRuby();
            break;
    }
    std::shared_ptr<engine::Signal<>> turn =
        L.ratingShow ? L.ratingShow->CameraStartShowEventStep4() : nullptr;
    screens->HideUIWin();
    if (turn) {
        engine::Signal<>& turned = *turn;
        co_await turned;
    }

    // The map progress, with the new-map popup when a map was unlocked, then the topic
    // progress; with every topic unlocked the queen event takes over.
    co_await CompareLike();
    const bool topicsLeft = SummaryGamePlaySessionDone();
    showUIDone = true;
    if (mapUnlocked_ && L.gamePlaySound) L.gamePlaySound->TriggerSound(ClipName::UnlockNewMap);
    if (!topicsLeft) co_return;

    switch (co_await screens->nextScene) {
        case ResultScreens::NextScene::Home:
            L.CombackHome();
            break;
        case ResultScreens::NextScene::Customize:
            L.GoCustomize();
            break;
        case ResultScreens::NextScene::QueenEvent:
            L.GoQueenEvent();
            break;
    }
}

// [SECTION] Summary

bool LevelResults::SummaryGamePlaySession() {
    if (!level || level->ratingShowDone) return false;
    GamePlayManager& L = *level;
    L.ratingShowDone = true;
    const int rank = L.characterManager ? L.characterManager->playerRank : 0;
    const bool winner = L.characterManager && L.characterManager->playerIsWinner;
    engine::Log("GamePlayManager: the rating show is done; the player is placed ", rank + 1);
    if (!L.userData) return false;
    UserData& u = *L.userData;
    const std::string topicName = L.topic ? L.topic->topicName : "";

    MyAdController::Instance().ToggleBanner(false);
    if (NativeTraveling* native = NativeTraveling::Instance()) native->TurnOffNative();
    if (u.playTime == 1) LogCheckpoint(9);
    if (u.logPlaytimeCheckPoint != 0) LogCheckpoint(u.logPlaytimeCheckPoint + 11);
    const double seconds = engine::WallClock::Now().SecondsSince(L.startGameTime);
    zelk::GAManager::LogEvent("level_complete",
                              {{"level", topicName}, {"timeplayed", engine::Str(seconds)}});
    zelk::AttributionEvent("af_level_achieved");

    if (u.playTime == 1) {
        u.showSuggestCustom = true;
        L.Save();
    }
    u.playTime += 1;
    if (L.topic && L.topic->topicID >= 0 &&
        L.topic->topicID < static_cast<int>(u.achievementPlayTimeStates.size())) {
        int& plays = u.achievementPlayTimeStates[size_t(L.topic->topicID)];
        if (plays != -1) plays += 1;
    }
    u.justLogCheckPoint = false;
    sessionRuby = GetExactlyRubyReward(rank, u.bonusRubyCost);
    // The place's rubies are the player's from here: on record as in flight until collected,
    // so a stop on the result screens pays them at the next start. The stars' save below keeps
    // them.
    if (L.gameManager) {
        flow_ = L.gameManager;
        L.gameManager->GetWallet().Reserve(sessionRuby);
    }

    // The stars of the level are the total the player's score panel shows, even when the
    // continue button brought the summary before the player's points.
    const int stars = L.scoreManager ? L.scoreManager->ShownScore(0) : 0;
    // The score board gives way to the result screens.
    if (L.ui.roundInterface) L.ui.roundInterface->HidePoint();
    if (L.ui.resultScreens) L.ui.resultScreens->ThrowUIPlace(rank);
    if (winner) {
        if (L.ui.resultScreens) {
            L.ui.resultScreens->ThrowUIWinData(L.scoreManager ? L.scoreManager->playerScore : 0,
                                               sessionRuby);
            L.ui.resultScreens->ShowUIWin();
        }
        u.playWinTime += 1;
        // The two bonus buttons take turns from win to win.
        if (L.ui.resultScreens) L.ui.resultScreens->ShowBtnBonus(u.whatIsBonus);
        u.whatIsBonus = u.whatIsBonus <= 0 ? u.whatIsBonus + 1 : 0;
        // The stars are the last change: the wallet's save keeps the others too.
        if (L.gameManager) L.gameManager->GetWallet().Earn(Currency::Star, stars, {});
    } else {
        if (L.gameManager) L.gameManager->GetWallet().Earn(Currency::Star, stars, {});
        if (L.ui.resultScreens) {
            L.ui.resultScreens->ThrowUILoseData(L.scoreManager ? L.scoreManager->playerScore : 0,
                                                sessionRuby);
            L.ui.resultScreens->ShowUILost();
        }
        zelk::GAManager::LogEvent("level_fail", {{"level", topicName}});
    }
    if (L.ui.rubyCounter) L.ui.rubyCounter->MoveRubyCounter(kRubyResultY, 0.5f);
    game_events::Raise(LevelFinished{rank, winner, stars, sessionRuby, topicName,
                                     L.topic ? L.topic->topicID : -1});
    return winner;
}

// [SECTION] Paying rubies

void LevelResults::GetRuby() {
    SpawnRubys(static_cast<float>(sessionRuby), kRubyPieces, "levelCompleted");
}

void LevelResults::GetRubyReward() {
    SpawnRubys(static_cast<float>(2 * sessionRuby), kRubyRewardPieces, "levelCompletedRewardAds");
    zelk::GAManager::LogEvent("ads_xGold");
}

void LevelResults::GetStarReward() {
    GamePlayManager& L = *level;
    if (!L.userData || !L.gameManager) return;
    L.gameManager->GetWallet().Earn(Currency::Star,
                                    L.scoreManager ? L.scoreManager->ShownScore(0) : 0, {});
}

void LevelResults::SpawnRubys(float amount, int pieces, std::string_view source) {
    GamePlayManager& L = *level;
    if (pieces <= 0 || !L.userData || !L.gameManager) return;
    Wallet& wallet = L.gameManager->GetWallet();
    flow_ = L.gameManager;
    if (!spawnPos || !walletPos) {
        // Nowhere to fly: the payment lands at once.
        wallet.Earn(Currency::Ruby, amount, source);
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

void LevelResults::MoveRubyToWallet(engine::GameObject& ruby, float value, float seconds) {
    const float r1 = engine::Random::Range(-0.1f, 0.1f);
    const float r2 = engine::Random::Range(-0.075f, 0.075f);
    const float r3 = engine::Random::Range(0.0f, 0.1f);
    engine::Transform& t = ruby.transform();
    const engine::Vec3 p = t.position();
    std::vector<engine::Vec3> path{{p.x + 0.5f * r1 * kScatterUnit, p.y + r3 * kScatterUnit, p.z},
                                   {p.x + r1 * kScatterUnit, p.y + r2 * kScatterUnit, p.z}};
    ++rubiesInFlight;
    engine::Ref<LevelResults> self(this);
    engine::Ref<engine::GameObject> piece(&ruby);
    auto land = [self, piece, value] {
        if (piece) engine::Destroy(piece.get());
        if (!self || !self->flow_ || !self->level) return;
        Wallet& wallet = self->flow_->GetWallet();
        wallet.DeliverPiece(value);
        if (--self->rubiesInFlight == 0) wallet.CompleteDelivery();
        if (self->level->gamePlaySound) self->level->gamePlaySound->TriggerSound(ClipName::AddRuby);
    };
    engine::Sequence flight = tween::NewSequence();
    flight.Append(tween::Path(t, std::move(path), seconds, engine::PathType::Linear));
    flight.Append(tween::Move(t, walletPos->transform().position(), seconds));
    flight.OnComplete(land);
    flight.SetTarget(&ruby);
}

void LevelResults::OnDestroy() {
    // Rubies still flying, or not yet collected, when the scene goes are the player's all the
    // same.
    if (flow_) {
        rubiesInFlight = 0;
        flow_->GetWallet().Settle({});
    }
}

// [SECTION] Map progress

engine::Routine LevelResults::CompareLike() {
    GamePlayManager& L = *level;
    engine::Log("GamePlayManager: ", L.like, " likes go to the map progress");
    UserData& u = *L.userData;
    const std::vector<int> empty;
    const std::vector<int>& require = L.gameSettings ? L.gameSettings->open_map_require : empty;
    const int maps = static_cast<int>(require.size());
    int likeRequire = u.requiredUnlockNewMap;
    int mapImgIndex = u.currentMap;
    // The target the bar's words name: none once every map is open.
    int shownTarget = u.currentMap < maps ? likeRequire : 0;
    mapUnlocked_ = false;
    if (L.like < u.requiredUnlockNewMap) {
    } else if (u.currentMap < maps) {
        u.justUnlockMap = true;
        u.currentMap += 1;
        mapImgIndex = u.currentMap - 1;
        mapUnlocked_ = true;
        // The table has no requirement past the last map: the last one stands.
        u.requiredUnlockNewMap = require[size_t(std::min(u.currentMap, maps - 1))];
        L.Save();
        engine::Log("GamePlayManager: map ", u.currentMap, " unlocked");
    } else {
        likeRequire = GamePlayManager::kLastMapsLikeRequire;
        mapImgIndex = 0;
        shownTarget = 0;
    }
    u.maxLike = std::max(u.maxLike, L.like);

    co_await engine::Wait(kShowFillDelay);
    const float fill =
        likeRequire > 0 ? static_cast<float>(L.like) / static_cast<float>(likeRequire) : 1.0f;
    const MapData* map = nullptr;
    if (L.topicData && mapImgIndex >= 0 &&
        mapImgIndex < static_cast<int>(L.topicData->topicInMap.size()))
        map = &L.topicData->topicInMap[size_t(mapImgIndex)];
    ResultScreens& screens = *L.ui.resultScreens;
    screens.ShowNextMapLikes(L.like, shownTarget);
    std::shared_ptr<engine::Signal<>> bar =
        screens.ShowNextMapProgress(fill, map ? map->mapImg : "");
    engine::Signal<>& shown = *bar;
    if (L.characterManager && mapProgressFirstPoint && mapProgressFinalPoint) {
        const float bottom = mapProgressFirstPoint->transform().position().y;
        const float top = mapProgressFinalPoint->transform().position().y;
        L.characterManager->CallPlayerMovingUp(bottom + std::min(fill, 1.0f) * (top - bottom));
    }
    co_await shown;
    if (mapUnlocked_) {
        screens.ShowNextMapPopup(map ? map->mapImgPopup : "", map ? map->name : "");
        co_await screens.newMapPopupClosed;
        // The bar starts over towards the next city, or says that every city is open.
        const MapData* next = nullptr;
        if (L.topicData && u.currentMap < static_cast<int>(L.topicData->topicInMap.size()))
            next = &L.topicData->topicInMap[size_t(u.currentMap)];
        if (u.currentMap < maps)
            screens.ShowNextMapTarget(u.requiredUnlockNewMap, next ? next->mapImg : "");
        else
            screens.ShowNextMapLikes(L.like, 0);
    }
}

// [SECTION] Topic progress

bool LevelResults::SummaryGamePlaySessionDone() {
    GamePlayManager& L = *level;
    UserData& u = *L.userData;
    if (u.openTopicProgress == kTopicProgressSteps) {
        const int i = u.topicUnlockIndex;
        u.topicUnlockIndex = i + 1;
        const std::vector<int> none;
        const std::vector<int>& order = L.topicData ? L.topicData->unlockTopic : none;
        // Entry i unlocks while it exists; once every entry has unlocked, the queen event waits
        // (the normal end of the topics, not a fault).
        if (i >= static_cast<int>(order.size())) {
            engine::Log("Unlock All Topic!");
            L.GoQueenEvent();
            return false;
        }
        const int topicIndex = order[size_t(i)] - 1;
        const Topic* unlocked =
            topicIndex >= 0 && topicIndex < static_cast<int>(L.topicData->topics.size())
                ? &L.topicData->topics[size_t(topicIndex)]
                : nullptr;
        if (L.ui.resultScreens && unlocked)
            L.ui.resultScreens->ShowUINextTopicProgress(100, unlocked->topicImage,
                                                        unlocked->topicName);
        u.topicUnlockList.push_back(topicIndex);
        u.openTopicProgress = 0;
        u.youJustUnlockTopic = true;
        engine::Log("GamePlayManager: topic ", topicIndex, " unlocked");
    } else {
        const int percent = u.openTopicProgress * kTopicProgressPercent + kTopicProgressPercent;
        u.openTopicProgress += 1;
        if (L.ui.resultScreens) L.ui.resultScreens->ShowUINextTopicProgress(percent, "", "");
    }
    L.Save();
    return true;
}

// [SECTION] Reward offer

void LevelResults::LoadPopupReward(int winAnim) {
    if (!level) return;
    GamePlayManager& L = *level;
    if (!L.ui.rewardOffer || !L.userData || !L.allModelData || !L.customizeData) return;
    L.ui.rewardOffer->LoadRewardItem(*L.userData, *L.allModelData, *L.customizeData, winAnim == 1);
}

void LevelResults::UICallClaimWinReward(int item, int index, int effectType, int animType) {
    engine::Ref<LevelResults> self(this);
    auto grant = [self, item, index, effectType, animType] {
        if (!self || !self->level || !self->level->userData) return;
        UserData& u = *self->level->userData;
        bool granted = false;
        if (item == kRewardAnimation) {
            if (animType == kRewardWalkAnim) {
                granted = Own(u.walkAnimState, index);
                if (granted) u.currentWalkAnim = index;
            } else {
                granted = Own(u.winAnimState, index);
                if (granted) u.currentWinAnim = index;
            }
            if (granted) LoadPlayerAnim(*self->level);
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
                LoadPlayerEffect(*self->level);
            }
        } else if (item == kRewardModel) {
            granted = Own(u.activeModel, index);
            if (granted) {
                u.currentModel = index;
                LoadPlayerModel(*self->level);
            }
        }
        if (!granted) {
            engine::LogWarning("GamePlayManager: no reward ", item, " with index ", index);
            return;
        }
        self->level->Save();
        const GrantedKind kind = item == kRewardModel          ? GrantedKind::Model
                                 : item == kRewardEffect       ? GrantedKind::Effect
                                 : animType == kRewardWalkAnim ? GrantedKind::WalkAnim
                                                               : GrantedKind::WinAnim;
        game_events::Raise(ItemGranted{kind, index, {}});
    };
    if (ads) ads->ShowRewarded(AdPlacement::ClaimWinReward, grant);
}
