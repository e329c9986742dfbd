#include "level/rating_show.h"

#include <memory>

#include "ads_game/native_ads.h"
#include "characters/bot.h"
#include "characters/character.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "level/character_manager.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "level/score_manager.h"
#include "records/user_data.h"
#include "ui/game_play_sound.h"
#include "ui/round_interface.h"

namespace tween = engine::tween;

namespace {

// Where the camera rig stops on its tour, in its local x (the contestants 3, 2, 1 and 0), and
// the pose it takes to look at the ranking.
constexpr float kTourX[4] = {-3, -2, -1, 0};
constexpr engine::Vec3 kRankingRigPosition{-1.5f, RatingShow::kTourHeight, 3};
// The rig's yaw on the tour, and where it closes in for the summary and for the map progress.
constexpr float kTourYaw = 180;
constexpr float kSummaryRigZ = 2;
constexpr engine::Vec3 kStep4RigXZ{-0.5f, 0, 2.5f};
constexpr engine::Vec3 kStep4RigAngles{0, 165, 0};
constexpr float kCloseInSeconds = 0.5f;

}  // namespace

void RatingShow::PlayRatingSound(ClipName clip) {
    GamePlayManager& L = *level;
    if (L.gamePlaySound) L.gamePlaySound->TriggerSound(clip);
}

void RatingShow::RateFashionEvent() {
    GamePlayManager& L = *level;
    if (L.rateFashionStarted) return;
    L.rateFashionStarted = true;
    // The rating show opens with the time-up sound.
    PlayRatingSound(ClipName::TimeUp);
    if (L.ui.roundInterface) {
        L.ui.roundInterface->TurnOffTopic();
        L.ui.roundInterface->HideChoseTime();
    }
    AddBotScore();
    CameraStartShowEventStep1();
    rating_ = StartRoutine(RatingRoutine(4 * characterShowTime));
    // The likes of the level are final from here.
    if (L.rounds) L.rounds->StopLikesByTime();
    engine::Log("GamePlayManager: the rating show starts after ", L.roundsPlayed, " rounds with ",
                L.like, " likes");
}

void RatingShow::AddBotScore() {
    GamePlayManager& L = *level;
    // The bots' totals go into the score table beside the player's.
    if (!L.scoreManager) return;
    for (size_t k = 1; k < L.characters.size() && k < L.scoreManager->characterScore.size(); ++k) {
        if (auto* contestant = dynamic_cast<Bot*>(L.characters[k].get()))
            L.scoreManager->characterScore[k] = {static_cast<int>(k), contestant->botAutoCalScore};
    }
}

// [SECTION] Step 1: the camera tour

void RatingShow::CameraStartShowEventStep1() {
    // The tour has the screen to itself.
    if (NativeTraveling* native = NativeTraveling::Instance()) native->TurnOffNative();
    GamePlayManager& L = *level;
    engine::Ref<RatingShow> self(this);
    // Contestant k turns up: its round icons, then its points a moment later.
    auto reached = [self](int k) {
        if (!self) return;
        if (self->level && self->level->characterManager) {
            if (Character* contestant = self->level->characterManager->Contestant(k))
                contestant->CallShowIcon();
        }
        self->StartRoutine(self->ShowPoint(k));
    };
    if (frameRatingShow) frameRatingShow(1);
    // One timeline: the rig's moves (when there is a rig) and, as each move lands, the
    // contestant it reached.
    engine::Transform* rig = L._playerCamera ? &L._playerCamera->transform() : nullptr;
    const float a = rig ? rig->localPosition.z : 0;
    engine::Sequence tour = tween::NewSequence();
    auto moveTo = [&](float at, engine::Vec3 target, float seconds) {
        if (rig) tour.Insert(at, tween::LocalMove(*rig, target, seconds));
        return at + seconds;
    };
    float at = moveTo(kTourFirstMoveSeconds, {kTourX[0], kTourHeight, a}, kTourFirstMoveSeconds);
    tour.InsertCallback(at, [self, reached] {
        reached(3);
        if (self) self->AttachPodiums();
    });
    for (int k = 2; k >= 0; --k) {
        at = moveTo(at + characterShowTime, {kTourX[3 - k], kTourHeight, a}, kTourMoveSeconds);
        tour.InsertCallback(at, [reached, k] { reached(k); });
    }
    at = moveTo(at + characterShowTime, kRankingRigPosition, kTourMoveSeconds);
    tour.InsertCallback(at, [self] {
        if (self) self->CameraStartShowEventStep2();
    });
    if (!rig) {
        tour.SetTarget(this);
        return;
    }
    tour.SetTarget(L._playerCamera.get());
    // The rig turns to face the runway square on; its pitch and roll keep the rotation's own
    // small x and z terms.
    const engine::Quat turn = rig->localRotation;
    tween::LocalRotate(*rig, {turn.x, kTourYaw, turn.z}, kTourFirstMoveSeconds)
        .SetDelay(kTourFirstMoveSeconds);
}

void RatingShow::AttachPodiums() {
    GamePlayManager& L = *level;
    if (!L.characterManager || !L.mapManager) return;
    // The contestants stop where they touch the final line, short of the runway's podiums, and
    // the last ones are still walking: each podium goes under its contestant's feet and then
    // travels with it.
    for (int k = 0; k < MapManager::kPodiums; ++k) {
        engine::GameObject* podium = L.mapManager->rankingPodium[size_t(k)].get();
        const Character* contestant = L.characterManager->Contestant(k);
        if (!podium || !contestant) continue;
        const engine::Vec3 feet = contestant->transform().position();
        engine::Transform& stand = podium->transform();
        stand.SetPosition({feet.x, stand.position().y, feet.z});
    }
    L.characterManager->AddPodium(L.mapManager->rankingPodium);
}

engine::Routine RatingShow::ShowPoint(int k) {
    GamePlayManager& L = *level;
    co_await engine::Wait(kShowPointDelay);
    if (!L.scoreManager) co_return;
    L.scoreManager->RandomSubScore(k);
    // Once the result screens are up (the continue button can bring them early) the board
    // stays away: it would stand over them.
    if (L.ui.roundInterface && !L.ratingShowDone)
        L.ui.roundInterface->ShowPoint(L.scoreManager->subScore1, L.scoreManager->subScore2,
                                       L.scoreManager->subScore3);
    // The total shown is at least 3, whatever the contestant scored.
    if (L.characterManager)
        L.characterManager->CallCharacterShowUILastGame(k, L.scoreManager->score);
}

engine::Routine RatingShow::RatingRoutine(float delay) {
    GamePlayManager& L = *level;
    co_await engine::Wait(delay);
    if (!L.scoreManager || !L.characterManager) co_return;
    L.scoreManager->Sort();
    for (const CharacterScore& entry : L.scoreManager->characterScore)
        L.characterManager->characterRatingIndex.push_back(entry.index);
}

// [SECTION] Steps 2 to 4

void RatingShow::CameraStartShowEventStep2() {
    GamePlayManager& L = *level;
    if (L.characterManager) L.characterManager->ShowRatingReaction();
    step3_ = StartRoutine(CameraStartShowEventStep3(kRankingHoldSeconds));
    if (L.ui.roundInterface) L.ui.roundInterface->ShowContinue(true);
    const int rank = L.characterManager ? L.characterManager->playerRank : 0;
    if (L.popup_reward_state && rank <= 1 && L.userData && L.userData->playWinTime != 0 &&
        CadenceMatches(L.userData->playWinTime, L.popup_reward_win_time)) {
        // The ranking offers win animations for an ad here.
        L.winRewardPopupDue = true;
        engine::Log("GamePlayManager: the win reward popup is due at win ",
                    L.userData->playWinTime);
        if (results) results->LoadPopupReward(1);
    }
}

void RatingShow::ContineStep2() {
    GamePlayManager& L = *level;
    // Only while the ranking is held: before it there is nothing to skip, after it the summary
    // has the level.
    if (!step3_.IsValid() || L.ratingShowDone) return;
    StopRoutine(step3_);
    step3_ = StartRoutine(CameraStartShowEventStep3(0));
}

engine::Routine RatingShow::CameraStartShowEventStep3(float delay) {
    GamePlayManager& L = *level;
    const int rank = L.characterManager ? L.characterManager->playerRank : 0;
    PlayRatingSound(rank == 0 ? ClipName::Top1 : rank == 1 ? ClipName::Top2 : ClipName::Lose);
    co_await engine::Wait(delay);
    // The hold is over: nothing is left to skip.
    if (L.ui.roundInterface) L.ui.roundInterface->ShowContinue(false);
    if (!L._playerCamera) {
        if (results) results->StartRoutine(results->ShowResults());
        co_return;
    }
    engine::Transform& rig = L._playerCamera->transform();
    // Nothing else moves the rig from here on: whatever is left of the tour gives way.
    tween::KillAll(L._playerCamera.get());
    if (frameRatingShow) frameRatingShow(3);
    engine::Ref<RatingShow> self(this);
    tween::LocalMove(rig, {0, rig.localPosition.y, kSummaryRigZ}, kCloseInSeconds)
        .OnComplete([self] {
            if (self && self->results) self->results->StartRoutine(self->results->ShowResults());
        });
}

std::shared_ptr<engine::Signal<>> RatingShow::CameraStartShowEventStep4() {
    GamePlayManager& L = *level;
    if (!L._playerCamera) return engine::RaisedSignal();
    engine::Transform& rig = L._playerCamera->transform();
    tween::LocalMove(rig, {kStep4RigXZ.x, rig.localPosition.y, kStep4RigXZ.z}, kCloseInSeconds);
    return tween::LocalRotate(rig, kStep4RigAngles, kCloseInSeconds).Completion();
}
