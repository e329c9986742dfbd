/*
 * Scores, ranks and splits the contestants' totals. Points go into the table's first slot, which
 * is the player's only until Sort moves the entries, so scoring has to come before sorting;
 * lookups go by `index` and work in either order.
 */
#include "level/score_manager.h"

#include <algorithm>

#include "engine/core/random.h"

void ScoreManager::CalculatePlayerScore(int points) {
    characterScore[0].score += points;
    playerScore = characterScore[0].score;
}

int ScoreManager::ShownScore(int index) const {
    for (const CharacterScore& entry : characterScore) {
        // The floor applies to the returned value, not to the table, so Sort still compares the
        // raw scores.
        if (entry.index == index) return std::max(entry.score, kMinShownScore);
    }
    return 0;
}

void ScoreManager::Sort() {
    // Insertion sort: stable, which is what makes ties rank by contestant order.
    for (size_t i = 1; i < characterScore.size(); ++i) {
        CharacterScore entry = characterScore[i];
        size_t j = i;
        while (j > 0 && characterScore[j - 1].score > entry.score) {
            characterScore[j] = characterScore[j - 1];
            --j;
        }
        characterScore[j] = entry;
    }
}

void ScoreManager::RandomSubScore(int characterScoreIndex) {
    auto found = std::find_if(characterScore.begin(), characterScore.end(),
                              [characterScoreIndex](const CharacterScore& entry) {
                                  return entry.index == characterScoreIndex;
                              });
    if (found != characterScore.end()) score = std::max(found->score, kMinShownScore);
    const int total = score;

    // The first judge leaves the other two no more than 10 each to give.
    const int low1 = std::max(1, 2 * (total / 3) + total % 3 - kMaxJudgePoints);
    // For a total of 24, low1 is 2 * 8 + 0 - 10 = 6 and high1 is 10.
    const int high1 = std::min(total, kMaxJudgePoints);
    subScore1 = engine::Random::Range(low1, high1);

    const int rest = total - subScore1;
    // If the first judge gave 6 of 24, 18 are left and low2 is 8: any less would leave the third
    // judge more than 10.
    const int low2 = rest - kMaxJudgePoints > 1 ? rest - kMaxJudgePoints : 1;
    const int high2 = std::min(rest, kMaxJudgePoints);
    subScore2 = engine::Random::Range(low2, high2);

    subScore3 = total - subScore2 - subScore1;
}
