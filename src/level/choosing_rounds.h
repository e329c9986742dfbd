// ChoosingRounds: the six timed rounds of a level. Each choosing line the player crosses starts
// a round: four cards of one slot, the player's pick worn at once and scored with likes at the
// round's end, the bots picking by skill; likes also come with time while everyone walks. The
// level's likes and rounds played are kept on the level (GamePlayManager::like, roundsPlayed).
//
// It lives on the level's scene beside GamePlayManager, whose level state it reads; the scene
// builder binds `level`.
#pragma once

#include <string>

#include "engine/core/object.h"

class GamePlayManager;

class ChoosingRounds : public engine::Component {
  public:
    // Likes that come with time: this many every this many seconds while walking.
    static constexpr int kLikesByTime = 2;
    static constexpr float kLikeByTimeSeconds = 3;

    engine::Ref<GamePlayManager> level;  // bound by the scene
    // The length of a round (authored); half as long again with the player's longer rounds on
    // (records/desktop_settings.h).
    float choseTime = 9;

    // [SECTION] Rounds

    // The player crossed a choosing line: a round starts.
    void StartChoseEvent();
    // A pick during a round; a later pick in the same round replaces it.
    void ClickedItem(engine::GameObject& item, int itemIndex);
    // The item unlocked by an ad stays the player's.
    void AddItemToIventory(const std::string& itemName);
    // Ends the running round on the next frame and moves the line at once; nothing between
    // rounds.
    void EquipItemNow();
    // True while a choosing round runs.
    bool IsRoundRunning() const;
    // The likes a pick of `score` points adds at the round's end.
    static int LikesForItem(int score, int bonusLikeCost);
    // Shows a reaction picture for a pick of `score` points (1 to 5), never the same index
    // twice in a row.
    void ShowTextReaction(int score);

    // [SECTION] Likes that come with time

    // From when everyone walks until the rating show.
    void StartLikesByTime();
    void StopLikesByTime();

    int tempIndex = -1;      // the last text reaction drawn
    int tempItemScore = -1;  // the current round's pick; -1 for none

  private:
    engine::Routine ChoseEventEnd(float seconds);
    engine::Routine TextReactionNextFrame(int score);
    engine::Routine LikeByTime();
    void LikeByItem(int score);

    int logChoseItemFirstTime = 0;      // rounds of the first play, for analytics
    engine::RoutineHandle choseEvent_;  // the round-end routine
    engine::RoutineHandle addLike_;     // the likes-by-time routine
};
