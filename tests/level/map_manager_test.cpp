/*
 * Drives the runway manager through whole crossings on a harness scene, checking when the line
 * moves, when it stops everyone, and where signboards and podium looks end up. The fixture boots a
 * level, a runway manager, a player and three bots, then loads the map prefab and binds it. Most
 * cases then place figures just short of a line, let simulated time pass, and read back the line's
 * position, the round state and the choice counter. A last case, without the fixture, checks the
 * time scale.
 */
#include "level/map_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/prefab.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level/time_manager.h"
#include "level_test_support.h"
#include "records/catalogue.h"

namespace {

using level_test::MakeContestant;

struct MapManagerTest : ::testing::Test {
    // Declared before the harness, so the fixture root is set before the harness is built and is
    // restored only after it has been destroyed.
    level_test::FixtureContent content;
    engine::testing::Harness h;
    GamePlayManager* level = nullptr;
    MapManager* map = nullptr;
    engine::GameObject* mapRoot = nullptr;
    Player* player = nullptr;
    std::vector<Bot*> bots;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            map = engine::GameObject::Create(MapManager::kObjectName)->AddComponent<MapManager>();
            // A bare level controller: it runs the rounds the runway starts.
            level = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            AddLevelParts(*level);
            // The two are linked both ways: a crossing starts a round on the level, and equipping
            // on the level moves the line.
            map->gamePlay = level;
            level->mapManager = map;
            player = MakeContestant<Player>("Player", -0.8f, -4);
            for (float x : {-2.4f, 0.8f, 2.4f})
                bots.push_back(MakeContestant<Bot>("Bot", x, -4));
        });
        auto handle = engine::Assets::LoadAsync<engine::Prefab>("Map/Map_Runway.prefab");
        // Loading finishes over later frames, so the scene is stepped for up to a second before
        // the result may be read.
        ASSERT_TRUE(h.RunUntil([&] { return handle.IsDone(); }, 1));
        ASSERT_EQ(handle.Status(), engine::AsyncStatus::Succeeded);
        mapRoot = engine::Instantiate(*handle.Result());
        ASSERT_TRUE(map->BindMap(*mapRoot));
        h.Step();
    }

    float LineZ(int end) const { return map->lineRendererHide->GetPosition(end).z; }
    // A collider that does not exist counts as not armed.
    bool Armed() const { return map->meshCollider && map->meshCollider->enabled(); }
    // Puts a contestant at z and lets it walk (1 unit a second).
    static void WalkFrom(Character& who, float z) {
        // Only z changes, so each figure keeps its lane. The figure walks on until the test or the
        // final line clears its move flag.
        who.transform().localPosition.z = z;
        who.move = true;
    }
};

TEST_F(MapManagerTest, TheMapsNamedNodesAreBound) {
    EXPECT_FALSE(Armed());
    for (RunwayLine* line : {map->lineRendererHide.get(), map->lineRendererShow.get()}) {
        EXPECT_EQ(line->GetPosition(0), (engine::Vec3{-3.4f, 0, 5}));
        EXPECT_EQ(line->GetPosition(1), (engine::Vec3{3.4f, 0, 5}));
    }
    for (int k = 0; k < MapManager::kPodiums; ++k) {
        EXPECT_EQ(map->rankingPodium[static_cast<size_t>(k)]->name, "Podium_" + std::to_string(k));
        EXPECT_NE(map->rankingPodiumMesh[static_cast<size_t>(k)].get(), nullptr);
    }
    // A start point found by its own search reaches the manager by its object name.
    auto* check = engine::GameObject::Create("OtherStart")->AddComponent<CheckStartPoint>();
    h.Step();
    EXPECT_EQ(check->mapManager.get(), map);
}

TEST_F(MapManagerTest, ABotCrossingBeforeThePlayerStartsNothing) {
    // At 1 unit a second, 1.5 s brings the player from -1 to about 0.5, far short of the line at
    // 5, so only the start point can have armed it.
    WalkFrom(*player, -1);
    h.RunFor(1.5);
    ASSERT_TRUE(Armed()) << "the player walked through the start point";
    player->move = false;

    // The bot ends near 6, so passing 5.5 shows that the armed line did not hold it back.
    WalkFrom(*bots[1], 4.5f);
    h.RunFor(1.5);
    EXPECT_GT(bots[1]->transform().position().z, 5.5f);
    EXPECT_FALSE(map->isLineRoutineRunning());
    EXPECT_FALSE(level->rounds->IsRoundRunning());
    EXPECT_EQ(map->choseCount, 1);
    EXPECT_EQ(LineZ(0), 5);

    // The player's crossing starts the round; 9 s later the line stands 5 further on.
    WalkFrom(*player, 4.5f);
    h.RunFor(1.0);
    player->move = false;
    EXPECT_TRUE(map->isLineRoutineRunning());
    EXPECT_TRUE(level->rounds->IsRoundRunning());
    // The player met the line at most half a second into its walk. After 8.5 s in all the 9 s wait
    // is still running; the next second takes it past the end.
    h.RunFor(7.5);
    EXPECT_EQ(LineZ(0), 5);
    h.RunFor(1.0);
    EXPECT_EQ(LineZ(0), 10);
    EXPECT_EQ(map->lineRendererShow->GetPosition(1).z, 10);
    EXPECT_EQ(map->choseCount, 2);
    EXPECT_TRUE(Armed());
}

TEST_F(MapManagerTest, EquipNowMovesTheLineOnceForTheRound) {
    // Arms the line directly, which spares this case the walk through the start point.
    map->AddLineCollider();
    WalkFrom(*player, 4.5f);
    h.RunFor(1.0);
    player->move = false;
    ASSERT_TRUE(map->isLineRoutineRunning());
    ASSERT_TRUE(level->rounds->IsRoundRunning());

    level->EquipItemNow();
    h.Step();
    h.Step();
    EXPECT_EQ(LineZ(0), 10);
    EXPECT_EQ(map->choseCount, 2);
    EXPECT_FALSE(level->rounds->IsRoundRunning());
    // Neither the crossing's routine nor a second press moves it again.
    level->EquipItemNow();
    map->DragLineNow();
    // Longer than the 9 s wait begun by the crossing, so a routine left running would show up as a
    // line at 15.
    h.RunFor(10);
    EXPECT_EQ(LineZ(0), 10);
    EXPECT_EQ(LineZ(1), 10);
    EXPECT_EQ(map->choseCount, 2);
}

TEST_F(MapManagerTest, EveryoneStopsAtTheFinalLineAndTheShowStartsOnce) {
    // The sixth line, drawn on a slant.
    for (RunwayLine* line : {map->lineRendererHide.get(), map->lineRendererShow.get()}) {
        line->SetPosition(0, {-3.4f, 0, 30});
        line->SetPosition(1, {3.4f, 0, 31});
    }
    // Lines stand 5 apart starting at 5, which puts the sixth at 30. The counter is set by hand to
    // match.
    map->choseCount = 6;
    map->AddLineCollider();
    // In the player's lane, x = -0.8, the slanted line lies at about 30.4; two seconds of walking
    // reach 31.5.
    WalkFrom(*player, 29.5f);
    h.RunFor(2);
    player->move = false;
    level->EquipItemNow();
    h.Step();
    h.Step();
    ASSERT_TRUE(map->itIsShowTime);
    for (int end = 0; end < 2; ++end) {
        // Both ends land on 35, so the slant is gone: adding 5 to each end would have left the
        // right one at 36.
        EXPECT_EQ(map->lineRendererHide->GetPosition(end).z, 35);
        EXPECT_EQ(map->lineRendererShow->GetPosition(end).z, 35);
    }
    EXPECT_EQ(map->lineRendererShow->GetPosition(1).x, 3.4f);
    // Unlike an ordinary move, the step to the final line does not raise the counter.
    EXPECT_EQ(map->choseCount, 6);

    std::vector<Character*> everyone{player, bots[0], bots[1], bots[2]};
    float z = 33.8f;
    for (Character* who : everyone) {
        WalkFrom(*who, z);
        z -= 0.5f;
    }
    // Starting at 33.8, the player needs about 1.2 s to reach 35. The bots follow at half-unit
    // gaps, the last from 32.3, needing about 2.7 s.
    ASSERT_TRUE(h.RunUntil([&] { return !player->move; }, 2));
    EXPECT_TRUE(map->called);
    EXPECT_TRUE(level->rateFashionStarted);
    // The level would start the show again if asked; the later arrivals do not ask.
    level->rateFashionStarted = false;
    h.RunFor(4);
    for (Character* who : everyone) {
        EXPECT_FALSE(who->move);
        EXPECT_LT(who->transform().position().z, 35.5f);
    }
    EXPECT_FALSE(level->rateFashionStarted);
}

TEST_F(MapManagerTest, SignboardsStandAlongTheRunwayByRound) {
    Topic topic;
    topic.topicItem = {{WhatIsItem::Hat, {}},
                       {WhatIsItem::Glass, {}},
                       {WhatIsItem::Hat, {}},
                       {WhatIsItem::Effect, {}}};
    TopicData data;
    data.lables.assign(kWhatIsItemCount, "");
    data.lables[static_cast<size_t>(WhatIsItem::Hat)] = "Lables/lable_Hat.prefab";
    data.lables[static_cast<size_t>(WhatIsItem::Glass)] = "Lables/lable_Glass.prefab";
    map->SpawnLable(topic, data);
    h.RunFor(0.1);

    std::vector<std::pair<std::string, float>> boards;
    for (engine::GameObject* go : engine::GameObject::AllObjects()) {
        // Matches only names that begin with the prefix.
        if (go->name.rfind("lable_", 0) != 0) continue;
        const engine::Vec3 at = go->transform().position();
        EXPECT_NEAR(at.x, 1.832f, 1e-5f);
        EXPECT_NEAR(at.y, 0.3f, 1e-5f);
        boards.emplace_back(go->name, at.z);
    }
    // Ordered by distance along the runway, so the checks do not depend on the order in which
    // objects are listed.
    std::sort(boards.begin(), boards.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_EQ(boards.size(), 3u) << "the effect round has no signboard";
    const char* names[] = {"lable_Hat", "lable_Glass", "lable_Hat"};
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(boards[i].first, names[i]);
        // Round i has its board at 5.2 + 5i, giving 5.2, 10.2 and 15.2, each 0.2 beyond that
        // round's line. The repeated hat gets a board of its own.
        EXPECT_NEAR(boards[i].second, 5.2f + 5.0f * static_cast<float>(i), 1e-4f);
    }
}

TEST_F(MapManagerTest, EachContestantsPodiumTakesTheLookOfItsPlace) {
    auto meshOf = [](const engine::Ref<engine::GameObject>& podium) {
        return podium->GetComponent<engine::MeshRenderer>()->mesh.get();
    };
    // The first argument picks the contestant's podium, the second the place whose mesh it takes.
    map->AddRankingMesh(0, 2);
    EXPECT_EQ(meshOf(map->rankingPodium[0]), map->rankingPodiumMesh[2]->mesh.get());
    map->AddRankingMesh(3, 0);
    EXPECT_EQ(meshOf(map->rankingPodium[3]), map->rankingPodiumMesh[0]->mesh.get());
    const auto* before = meshOf(map->rankingPodium[1]);
    // Place 7 and contestants -1 and 4 are out of range; podium 1 must keep the mesh it had.
    map->AddRankingMesh(1, 7);
    map->AddRankingMesh(-1, 1);
    map->AddRankingMesh(4, 1);
    EXPECT_EQ(meshOf(map->rankingPodium[1]), before);
}

TEST(TimeManagerTest, ForcesTheTimeScaleEveryFrame) {
    engine::testing::Harness h;
    TimeManager* time = nullptr;
    h.Boot([&](engine::Scene&) {
        time = engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
        time->timeScale = 0.5f;
    });
    // With time stopped from outside, a single frame must bring back 0.5, so the component has to
    // run even at a scale of zero.
    engine::Time::timeScale = 0;
    h.Step();
    EXPECT_EQ(engine::Time::timeScale, 0.5f);
}

}  // namespace
