// A bot's choice by skill: one 1..99 draw (none for Genius), the score and the session icon at
// once, the item worn when its load completes.
#include <set>
#include <string>

#include "characters/bot.h"
#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "figure_fixture.h"

namespace {

using namespace engine;
using figure_test::FigureTest;

// Checks which tier a bot picks at each skill by reseeding the shared random generator, predicting
// the first draw and comparing the bot's score and last icon with the prediction. MakeBot builds
// the figure, its skill and its overhead board before any choice is made, and LastIcon turns the
// recorded sprite back into a tier number. Score and icon are read straight after the choice; only
// the worn item needs harness steps.
class BotTest : public FigureTest {
  protected:
    Bot* MakeBot(BotIQ iq) {
        Bot* bot = MakeFigure<Bot>();
        bot->botIQ = iq;
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        BuildOverheadUI(*bot, *canvas);
        return bot;
    }
    // The icon the latest round recorded: its index in the rating pictures.
    static int LastIcon(const Bot& bot) {
        const std::string& sprite = bot.sesstionIcon.back()->GetComponent<Image>()->sprite;
        for (size_t i = 0; i < bot.icon.size(); ++i)
            if (bot.icon[i] == sprite) return int(i);
        return -1;
    }
    // All four tiers name the same prefab, so here the tier shows only in the score and the icon.
    TopicItem round{
        WhatIsItem::Shirt,
        {"Shirt/tee.prefab", "Shirt/tee.prefab", "Shirt/tee.prefab", "Shirt/tee.prefab"}};
};

// What the rule gives for draw r: the tier taken, or -1 for nothing.
int ExpectedTier(BotIQ iq, int r, int itemIndex) {
    // For example, draw 80 leaves Disability with nothing and 81 gives tier 0, while the default
    // skills take the showpiece on draws 1 to 5 and itemIndex from 6 up.
    switch (iq) {
        case BotIQ::Disability:
            return r <= 80 ? -1 : 0;
        case BotIQ::Down:
            return r <= 75 ? 0 : -1;
        case BotIQ::Verylow:
            return r <= 75 ? 1 : -1;
        case BotIQ::Genius:
            return 3;
        default:
            return r > 5 ? itemIndex : 3;
    }
}

TEST_F(BotTest, ChoiceFollowsTheSkillTableForEveryDraw) {
    for (BotIQ iq :
         {BotIQ::Disability, BotIQ::Down, BotIQ::Verylow, BotIQ::Low, BotIQ::Medium, BotIQ::High}) {
        std::set<int> tiersSeen;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            Random::InitState(seed);
            const int r = Random::Range(1, 100);
            // Seeding again makes the bot's own draw equal r. MakeBot runs after this, so building
            // a figure must not consume a draw.
            Random::InitState(seed);
            Bot* bot = MakeBot(iq);
            bot->BotSelectItemByIQ(round, 2);
            const int tier = ExpectedTier(iq, r, 2);
            tiersSeen.insert(tier);
            SCOPED_TRACE(::testing::Message() << "iq " << int(iq) << " r " << r);
            ASSERT_EQ(bot->sesstionIcon.size(), 1u);
            // Nothing and tier 0 share picture 0; the score below tells them apart, 0 against 1.
            EXPECT_EQ(LastIcon(*bot), tier < 0 ? 0 : tier);
            const int score = bot->botAutoCalScore;
            switch (tier) {
                case -1:
                    EXPECT_EQ(score, 0);
                    break;
                case 2:
                    EXPECT_TRUE(score == 3 || score == 4) << score;
                    break;
                case 3:
                    EXPECT_EQ(score, 5);
                    break;
                default:
                    EXPECT_EQ(score, tier + 1);
            }
            Destroy(&bot->gameObject());
        }
        EXPECT_EQ(tiersSeen.size(), 2u) << int(iq);  // both outcomes of the draw came up
    }
}

TEST_F(BotTest, GeniusTakesTheShowpieceWithoutDrawing) {
    Random::InitState(7);
    const int next = Random::Range(1, 100);
    Random::InitState(7);
    Bot* bot = MakeBot(BotIQ::Genius);
    bot->BotSelectItemByIQ(round, 0);
    // The generator still yields its first number, which proves that the Genius choice consumed
    // none.
    EXPECT_EQ(Random::Range(1, 100), next);
    EXPECT_EQ(bot->botAutoCalScore, 5);
    EXPECT_EQ(LastIcon(*bot), 3);
}

TEST_F(BotTest, TheItemIsWornWhenItsLoadCompletesAndAFailedLoadKeepsTheScore) {
    Bot* bot = MakeBot(BotIQ::Genius);
    bot->BotSelectItemByIQ(round, 0);
    EXPECT_EQ(Children(*bot, 0), 0);
    h.Step();
    h.Step();
    EXPECT_EQ(Children(*bot, 0), 1);
    h.Step();
    EXPECT_EQ(GameObject::Find("tee"), &bot->itemsHolder[0]->transform().GetChild(0)->gameObject());

    // Genius takes index 3, whose prefab cannot load, yet the round still adds 5 to the earlier 5
    // and records a second icon.
    TopicItem broken{WhatIsItem::Hat, {"Hat/none.prefab", "", "", "Hat/none.prefab"}};
    bot->BotSelectItemByIQ(broken, 0);
    h.Step();
    h.Step();
    EXPECT_TRUE(h.log().Contains("Failed to load!"));
    EXPECT_EQ(bot->botAutoCalScore, 10);
    EXPECT_EQ(bot->sesstionIcon.size(), 2u);
}

}  // namespace
