// RatingShow: the show at the end of the runway, once the first contestant reaches the final
// line: the camera tour along the contestants, their judge points, the ranking on the podiums,
// and the hand-over to the results. All of it is timed from RateFashionEvent with
// characterShowTime (s): contestant 3 is reached at 2 s, contestant 2 at 2.5 + s, contestant 1
// at 3 + 2s, the player at 3.5 + 3s, and the ranking (step 2) comes at 4 + 4s. The score table
// is sorted at 4s on its own clock, which is always before step 2.
//
// It lives on the level's scene beside GamePlayManager, whose level state it reads; the scene
// builder binds the fields below.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "records/catalogue.h"

class GamePlayManager;
class LevelResults;

class RatingShow : public engine::Component {
  public:
    // The camera tour's pace: the first move, the later ones, and the rig's height on the tour.
    static constexpr float kTourFirstMoveSeconds = 1;
    static constexpr float kTourMoveSeconds = 0.5f;
    static constexpr float kTourHeight = 0.75f;
    // A contestant's judge points show this long after the camera reaches it.
    static constexpr float kShowPointDelay = 3.5f;
    // The pause on the ranking before the camera closes in for the summary.
    static constexpr float kRankingHoldSeconds = 3;

    // [SECTION] Bound by the scene

    engine::Ref<GamePlayManager> level;
    engine::Ref<LevelResults> results;
    // The pause per contestant (authored).
    float characterShowTime = 1;
    // Called as the show moves the camera rig, with the show's step: 1 as the tour begins, 3 as
    // the rig closes in for the summary. The scene sets the camera inside the rig so that the
    // contestants stay framed side by side.
    std::function<void(int step)> frameRatingShow;

    // [SECTION] The show

    // The first contestant reached the final line: the show starts (once a level).
    void RateFashionEvent();
    // The camera rig travels from the last bot to the player; each contestant shows its round
    // icons, then its judge points; the tour ends in the ranking (step 2).
    void CameraStartShowEventStep1();
    // Ranks the contestants on their podiums and holds the ranking before step 3.
    void CameraStartShowEventStep2();
    // The continue button: the ranking's hold is cut short.
    void ContineStep2();
    // After the win screen: the camera turns back up the runway; the signal is raised once it
    // has turned.
    std::shared_ptr<engine::Signal<>> CameraStartShowEventStep4();

  private:
    void AddBotScore();
    // Each runway podium under its contestant, which it follows from then on.
    void AttachPodiums();
    void PlayRatingSound(ClipName clip);
    // Contestant k's judge points and total, kShowPointDelay after the camera reached it.
    engine::Routine ShowPoint(int k);
    // Sorts the score table after `delay` and lists the contestants from lowest to best.
    engine::Routine RatingRoutine(float delay);
    // The rank sound, the hold of `delay` seconds, then the camera closes in and the results
    // begin.
    engine::Routine CameraStartShowEventStep3(float delay);

    engine::RoutineHandle rating_;  // the rating routine
    engine::RoutineHandle step3_;   // the step-3 routine
};
