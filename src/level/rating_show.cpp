// The rating show at the end of the runway: the camera tour along the contestants, their judge
// points, the ranking on the podiums, and the hand-over to the summary. All of it is timed from
// RateFashionEvent with characterShowTime (s): contestant 3 is reached at 2 s, contestant 2 at
// 2.5 + s, contestant 1 at 3 + 2s, the player at 3.5 + 3s, and the ranking (step 2) comes at
// 4 + 4s. The score table is sorted at 4s on its own clock, which is always before step 2.
#include <memory>

#include "characters/bot.h"
#include "characters/character.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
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
constexpr engine::Vec3 kRankingRigPosition{-1.5f, GamePlayManager::kTourHeight, 3};
// The rig's yaw on the tour, and where it closes in for the summary and for the map progress.
constexpr float kTourYaw = 180;
constexpr float kSummaryRigZ = 2;
constexpr engine::Vec3 kStep4RigXZ{-0.5f, 0, 2.5f};
constexpr engine::Vec3 kStep4RigAngles{0, 165, 0};
constexpr float kCloseInSeconds = 0.5f;

}  // namespace

void GamePlayManager::PlayRatingSound(ClipName clip) {
    if (gamePlaySound) gamePlaySound->TriggerSound(clip);
}

void GamePlayManager::RateFashionEvent() {
    if (rateFashionStarted) return;
    rateFashionStarted = true;
    // The rating show opens with the time-up sound.
    PlayRatingSound(ClipName::TimeUp);
    if (ui.roundInterface) {
        ui.roundInterface->TurnOffTopic();
        ui.roundInterface->HideChoseTime();
    }
    AddBotScore();
    CameraStartShowEventStep1();
    rating_ = StartRoutine(RatingRoutine(4 * characterShowTime));
    // The likes of the level are final from here.
    StopRoutine(addLike_);
    engine::Log("GamePlayManager: the rating show starts after ", roundsPlayed, " rounds with ",
                like, " likes");
}

void GamePlayManager::AddBotScore() {
    // The bots' totals go into the score table beside the player's.
    if (!scoreManager) return;
    for (size_t k = 1; k < characters.size() && k < scoreManager->characterScore.size(); ++k) {
        if (auto* contestant = dynamic_cast<Bot*>(characters[k].get()))
            scoreManager->characterScore[k] = {static_cast<int>(k), contestant->botAutoCalScore};
    }
}

// [SECTION] Step 1: the camera tour

void GamePlayManager::CameraStartShowEventStep1() {
    engine::Ref<GamePlayManager> self(this);
    // Contestant k turns up: its round icons, then its points a moment later.
    auto reached = [self](int k) {
        if (!self) return;
        if (self->characterManager) {
            if (Character* contestant = self->characterManager->Contestant(k))
                contestant->CallShowIcon();
        }
        self->StartRoutine(self->ShowPoint(k));
    };
    if (frameRatingShow) frameRatingShow(1);
    // One timeline: the rig's moves (when there is a rig) and, as each move lands, the
    // contestant it reached.
    engine::Transform* rig = _playerCamera ? &_playerCamera->transform() : nullptr;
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
    tour.SetTarget(_playerCamera.get());
    // The rig turns to face the runway square on; its pitch and roll keep the rotation's own
    // small x and z terms.
    const engine::Quat turn = rig->localRotation;
    tween::LocalRotate(*rig, {turn.x, kTourYaw, turn.z}, kTourFirstMoveSeconds)
        .SetDelay(kTourFirstMoveSeconds);
}

void GamePlayManager::AttachPodiums() {
    if (!characterManager || !mapManager) return;
    // The contestants stop where they touch the final line, short of the runway's podiums, and
    // the last ones are still walking: each podium goes under its contestant's feet and then
    // travels with it.
    for (int k = 0; k < MapManager::kPodiums; ++k) {
        engine::GameObject* podium = mapManager->rankingPodium[size_t(k)].get();
        const Character* contestant = characterManager->Contestant(k);
        if (!podium || !contestant) continue;
        const engine::Vec3 feet = contestant->transform().position();
        engine::Transform& stand = podium->transform();
        stand.SetPosition({feet.x, stand.position().y, feet.z});
    }
    characterManager->AddPodium(mapManager->rankingPodium);
}

engine::Routine GamePlayManager::ShowPoint(int k) {
    co_await engine::Wait(kShowPointDelay);
    if (!scoreManager) co_return;
    scoreManager->RandomSubScore(k);
    if (ui.roundInterface)
        ui.roundInterface->ShowPoint(scoreManager->subScore1, scoreManager->subScore2,
                                     scoreManager->subScore3);
    // The total shown is at least 3, whatever the contestant scored.
    if (characterManager) characterManager->CallCharacterShowUILastGame(k, scoreManager->score);
}

engine::Routine GamePlayManager::RatingRoutine(float delay) {
    co_await engine::Wait(delay);
    if (!scoreManager || !characterManager) co_return;
    scoreManager->Sort();
    for (const CharacterScore& entry : scoreManager->characterScore)
        characterManager->characterRatingIndex.push_back(entry.index);
}

// [SECTION] Steps 2 to 4

void GamePlayManager::CameraStartShowEventStep2() {
    if (characterManager) characterManager->ShowRatingReaction();
    step3_ = StartRoutine(CameraStartShowEventStep3(kRankingHoldSeconds));
    const int rank = characterManager ? characterManager->playerRank : 0;
    if (popup_reward_state && rank <= 1 && userData && userData->playWinTime != 0 &&
        CadenceMatches(userData->playWinTime, popup_reward_win_time)) {
        // The ranking offers win animations for an ad here.
        winRewardPopupDue = true;
        engine::Log("GamePlayManager: the win reward popup is due at win ", userData->playWinTime);
        LoadPopupReward(1);
    }
}

void GamePlayManager::ContineStep2() {
    // Only while the ranking is held: before it there is nothing to skip, after it the summary
    // has the level.
    if (!step3_.IsValid() || ratingShowDone) return;
    StopRoutine(step3_);
    step3_ = StartRoutine(CameraStartShowEventStep3(0));
}

engine::Routine GamePlayManager::CameraStartShowEventStep3(float delay) {
    const int rank = characterManager ? characterManager->playerRank : 0;
    PlayRatingSound(rank == 0 ? ClipName::Top1 : rank == 1 ? ClipName::Top2 : ClipName::Lose);
    co_await engine::Wait(delay);
    if (!_playerCamera) {
        SummaryGamePlaySession();
        co_return;
    }
    engine::Transform& rig = _playerCamera->transform();
    // Nothing else moves the rig from here on: whatever is left of the tour gives way.
    tween::KillAll(_playerCamera.get());
    if (frameRatingShow) frameRatingShow(3);
    engine::Ref<GamePlayManager> self(this);
    tween::LocalMove(rig, {0, rig.localPosition.y, kSummaryRigZ}, kCloseInSeconds)
        .OnComplete([self] {
            if (self) self->SummaryGamePlaySession();
        });
}

void GamePlayManager::CameraStartShowEventStep4() {
    engine::Ref<GamePlayManager> self(this);
    if (!_playerCamera) {
        CompareLike();
        return;
    }
    engine::Transform& rig = _playerCamera->transform();
    tween::LocalMove(rig, {kStep4RigXZ.x, rig.localPosition.y, kStep4RigXZ.z}, kCloseInSeconds);
    tween::LocalRotate(rig, kStep4RigAngles, kCloseInSeconds).OnComplete([self] {
        if (self) self->CompareLike();
    });
}
