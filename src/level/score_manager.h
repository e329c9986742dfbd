// The level's score table: one entry per contestant, the player's running total, the sort
// that orders the contestants for the rating show, and the split of a total into the three
// judges' points shown on the score board.
#pragma once

#include <array>

#include "engine/core/object.h"

// One contestant's total: `index` is the contestant number (0 = the player, 1 to 3 = the
// bots in spawn order).
struct CharacterScore {
    int index = 0;
    int score = 0;
};

class ScoreManager : public engine::Component {
  public:
    static constexpr int kContestants = 4;
    // The most one judge gives.
    static constexpr int kMaxJudgePoints = 10;
    // A total below this is shown as this (a player who picked nothing still gets points).
    static constexpr int kMinShownScore = 3;

    // Entry k is contestant k until Sort; the rating show fills the bots' scores.
    std::array<CharacterScore, kContestants> characterScore{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
    // The player's running total, updated at every scored pick.
    int playerScore = 3;
    // The total split last and its three judge points.
    int score = 0;
    int subScore1 = 0;
    int subScore2 = 0;
    int subScore3 = 0;

    // Adds a pick's points to the player's entry (entry 0) and mirrors it in playerScore.
    void CalculatePlayerScore(int points);
    // The total contestant `index` is shown with: its score raised to kMinShownScore (0 with
    // no such entry).
    int ShownScore(int index) const;
    // Ascending by score; equal scores keep their order, so on a tie the player ranks below
    // every bot and bot k below bot k + 1.
    void Sort();
    // Splits the total of the contestant whose index is `characterScoreIndex` (raised to 3)
    // into subScore1..3, each at most 10 for totals up to 30, adding up to the total. With no
    // such entry it splits the current `score` again.
    void RandomSubScore(int characterScoreIndex);
};
