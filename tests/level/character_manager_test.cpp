/*
 * Checks what CharacterManager does with one player and three bots. SetUp registers them in a
 * booted scene, and the tests then reach them through Contestant(index) or the fixture's own
 * pointers. Scores are the visible result of most calls: the player's score picks an icon level,
 * and a bot's gain in a round tells which item tier it was given. Podiums are checked by parent
 * and world position.
 */
#include "level/character_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "level_test_support.h"

namespace {

using level_test::MakeContestant;

struct CharacterManagerTest : ::testing::Test {
    engine::testing::Harness h;
    CharacterManager* manager = nullptr;
    Player* player = nullptr;
    std::vector<Bot*> bots;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            manager =
                engine::GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
            player = MakeContestant<Player>("Player", -0.8f, 0);
            manager->GetPlayer(*player, nullptr, nullptr);
            // Indexes follow the kind and order of registration, not the place on stage: the
            // player at -0.8 stands between the first two bots yet is contestant 0, and these bots
            // become 1, 2 and 3.
            for (float x : {-2.4f, 0.8f, 2.4f}) {
                bots.push_back(MakeContestant<Bot>("Bot", x, 0));
                manager->GetBot(*bots.back());
            }
        });
    }
};

TEST_F(CharacterManagerTest, RegisteredFiguresKnowTheirManager) {
    EXPECT_EQ(player->manager, manager);
    for (Bot* bot : bots)
        EXPECT_EQ(bot->manager, manager);
    EXPECT_EQ(manager->Contestant(0), player);
    EXPECT_EQ(manager->Contestant(3), bots[2]);
    // Four contestants fill indexes 0 to 3, so 4 is the first one past the end and must give null.
    EXPECT_EQ(manager->Contestant(4), nullptr);
}

TEST_F(CharacterManagerTest, PlayerRoundIconLevelFollowsThePicksScore) {
    // One icon node for the hat slot; its picture shows the level given.
    engine::GameObject* iconNode = engine::GameObject::Create("HatIcon");
    iconNode->AddComponent<engine::Image>();
    engine::GameObject::Create("Fill", &iconNode->transform())->AddComponent<engine::Image>();
    player->iconReaction = {IconReaction{WhatIsItem::Hat, iconNode}};
    player->icon = {"level0.png", "level1.png", "level2.png", "level3.png"};

    // Scores 2 to 5 give levels 1, 2, 2 and 3, with 3 and 4 sharing a level; scores outside that
    // range, on either side, fall back to level 0.
    const struct {
        int score;
        int level;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "score " << c.score);
        EXPECT_EQ(CharacterManager::IconLevel(c.score), c.level);
        manager->AddPlayerIconReaction(WhatIsItem::Hat, c.score);
        EXPECT_EQ(iconNode->GetComponent<engine::Image>()->sprite,
                  player->icon[static_cast<size_t>(c.level)]);
    }
    // Each call adds one entry, also for scores outside the range: eight cases, eight entries.
    EXPECT_EQ(player->sesstionIcon.size(), std::size(cases));
}

TEST_F(CharacterManagerTest, BotsGetThreeDifferentDefaultTiers) {
    // Medium bots take their default tier except in 5 draws of 99 (then tier 3, 5 points), so a
    // round's scores show the tiers handed out: 1 for tier 0, 2 for tier 1, 3 or 4 for tier 2.
    for (Bot* bot : bots)
        bot->botIQ = BotIQ::Medium;
    const std::vector<TopicItem> items{
        {WhatIsItem::Hat, {"Hat/a.prefab", "Hat/b.prefab", "Hat/c.prefab", "Hat/d.prefab"}},
        {WhatIsItem::Glass,
         {"Glass/a.prefab", "Glass/b.prefab", "Glass/c.prefab", "Glass/d.prefab"}},
    };
    std::array<std::set<int>, 3> tiersSeen;
    // With a fair draw a bot gets a given default tier in about 32% of rounds, so the chance of
    // missing it in all 60 is around one in eight billion.
    for (int round = 0; round < 60; ++round) {
        std::vector<int> before;
        for (Bot* bot : bots)
            before.push_back(bot->botAutoCalScore);
        manager->BotChoseItem(WhatIsItem::Glass, items);
        std::vector<int> defaults;
        for (size_t b = 0; b < bots.size(); ++b) {
            // botAutoCalScore adds up over the rounds, so only the difference is this round's
            // gain.
            const int gained = bots[b]->botAutoCalScore - before[b];
            ASSERT_TRUE(gained >= 1 && gained <= 5) << "gained " << gained;
            if (gained == 5) continue;  // the 5-in-99 draw: tier 3 instead of the default
            const int tier = gained == 1 ? 0 : gained == 2 ? 1 : 2;
            defaults.push_back(tier);
            tiersSeen[b].insert(tier);
        }
        std::sort(defaults.begin(), defaults.end());
        // Gains of 2, 4 and 1 mean tiers 1, 2 and 0, sorted to 0, 1, 2 with no equal neighbours.
        // When a bot was skipped above, the remaining tiers must still differ.
        EXPECT_EQ(std::adjacent_find(defaults.begin(), defaults.end()), defaults.end())
            << "round " << round;
    }
    // The draw is fair: over the rounds every bot got every default tier.
    for (const auto& seen : tiersSeen)
        EXPECT_EQ(seen.size(), 3u);
}

TEST_F(CharacterManagerTest, PodiumsGoUnderTheirContestantsInPlace) {
    std::array<engine::Ref<engine::GameObject>, CharacterManager::kContestants> podiums;
    for (int k = 0; k < CharacterManager::kContestants; ++k) {
        podiums[static_cast<size_t>(k)] = engine::GameObject::Create("Podium");
        podiums[static_cast<size_t>(k)]->transform().localPosition = {static_cast<float>(k), 0, 37};
    }
    manager->AddPodium(podiums);
    for (int k = 0; k < CharacterManager::kContestants; ++k) {
        engine::Transform& podium = podiums[static_cast<size_t>(k)]->transform();
        EXPECT_EQ(podium.parent(), &manager->Contestant(k)->transform());
        // position() is the place in the world. Keeping the local position while changing the
        // parent would shift each podium by its contestant's own place.
        EXPECT_NEAR(podium.position().x, static_cast<float>(k), 1e-5f);
        EXPECT_NEAR(podium.position().z, 37.0f, 1e-5f);
    }
}

}  // namespace
