/*
 * Checks how scores are added up, ranked and split into three judge marks, in a scene that starts
 * with nothing but a score manager. Picks raise the player's total in entry 0, Sort puts the
 * entries in ascending order, and that order is handed to a character manager, which reads the
 * places from its end. The two tests that loop over seeds set the shared random generator before
 * each draw, so a failing split can be repeated from its seed.
 */
#include "level/score_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/testing/harness.h"
#include "level/character_manager.h"
#include "level_test_support.h"

namespace {

using level_test::MakeContestant;

struct ScoreManagerTest : ::testing::Test {
    engine::testing::Harness h;
    ScoreManager* scores = nullptr;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            scores = engine::GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
        });
    }
};

TEST_F(ScoreManagerTest, PicksAddUpOnThePlayersEntry) {
    scores->CalculatePlayerScore(5);
    scores->CalculatePlayerScore(2);
    EXPECT_EQ(scores->characterScore[0].score, 7);
    EXPECT_EQ(scores->playerScore, 7);
}

TEST_F(ScoreManagerTest, TiesKeepContestantOrderAndThePlayerRanksBelowTheBot) {
    // Entries 0 and 1 tie at 12, so the result depends on a stable sort: the scores 5, 12, 12, 20
    // give the indices 3, 0, 1, 2.
    scores->characterScore = {{{0, 12}, {1, 12}, {2, 20}, {3, 5}}};
    scores->Sort();
    std::vector<int> order;
    for (const CharacterScore& entry : scores->characterScore)
        order.push_back(entry.index);
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 2}));

    auto* manager =
        engine::GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    manager->GetPlayer(*MakeContestant<Player>("Player", -0.8f, 0), nullptr, nullptr);
    for (float x : {-2.4f, 0.8f, 2.4f})
        manager->GetBot(*MakeContestant<Bot>("Bot", x, 0));
    manager->characterRatingIndex = order;
    manager->ShowRatingReaction();
    // Places count from 0 at the end of the list: 2 is first, 1 second, and the player's 0 third,
    // which does not win.
    EXPECT_EQ(manager->playerRank, 2);
    EXPECT_FALSE(manager->playerIsWinner);

    // Each contestant rises by its place: bot 2, the best, stands highest.
    h.RunFor(1.2);
    // The height is 0.25 times the position in the ascending list: position 3 gives 0.75, position
    // 1 gives 0.25, and position 0 stays at 0.
    EXPECT_NEAR(manager->Contestant(2)->transform().position().y, 0.75f, 1e-4f);
    EXPECT_NEAR(manager->Contestant(0)->transform().position().y, 0.25f, 1e-4f);
    EXPECT_NEAR(manager->Contestant(3)->transform().position().y, 0.0f, 1e-4f);
}

TEST_F(ScoreManagerTest, JudgePointsAddUpToTheShownTotal) {
    for (int total = 0; total <= 30; ++total) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random::InitState(seed);
            scores->characterScore[2] = {2, total};
            scores->RandomSubScore(2);
            // Totals of 0, 1 and 2 are raised to 3 before the split, so the marks add up to the
            // raised total and not to the stored one.
            const int shown = total < 3 ? 3 : total;
            SCOPED_TRACE(::testing::Message() << "total " << total << " seed " << seed);
            EXPECT_EQ(scores->score, shown);
            EXPECT_EQ(scores->subScore1 + scores->subScore2 + scores->subScore3, shown);
            for (int part : {scores->subScore1, scores->subScore2, scores->subScore3}) {
                EXPECT_GE(part, 0);
                EXPECT_LE(part, ScoreManager::kMaxJudgePoints);
            }
        }
    }
}

TEST_F(ScoreManagerTest, JudgePointsOfTheSmallestAndLargestTotals) {
    bool sawEven = false, sawUneven = false;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::InitState(seed);
        scores->characterScore[1] = {1, 3};
        scores->RandomSubScore(1);
        const std::vector<int> parts{scores->subScore1, scores->subScore2, scores->subScore3};
        sawEven |= parts == std::vector<int>{1, 1, 1};
        sawUneven |= parts == std::vector<int>{2, 1, 0};
        // A total of 3 may split in just these two ways, so 3, 0, 0 would fail here.
        EXPECT_TRUE(parts == (std::vector<int>{1, 1, 1}) || parts == (std::vector<int>{2, 1, 0}));

        scores->characterScore[1] = {1, 30};
        scores->RandomSubScore(1);
        // Three marks of at most 10 reach 30 in one way only, whatever the seed.
        EXPECT_EQ((std::vector<int>{scores->subScore1, scores->subScore2, scores->subScore3}),
                  (std::vector<int>{10, 10, 10}));
    }
    // Both splits have to turn up within the 40 seeds, or the draw would not really be varying.
    EXPECT_TRUE(sawEven);
    EXPECT_TRUE(sawUneven);
}

TEST_F(ScoreManagerTest, AnUnknownContestantSplitsTheLastTotalAgain) {
    scores->characterScore[3] = {3, 17};
    scores->RandomSubScore(3);
    // No entry has index 9, so the total of 17 from the call before stays and is what the new
    // marks must add up to.
    scores->RandomSubScore(9);
    EXPECT_EQ(scores->score, 17);
    EXPECT_EQ(scores->subScore1 + scores->subScore2 + scores->subScore3, 17);
}

}  // namespace
