// The scripted player on the real game, headless from a fresh profile: each goal takes it as far
// as it says and no further, and a whole level is played by one card a round.
#include <gtest/gtest.h>

#include "app/scripted_player.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "level/map_manager.h"
#include "scenes/game_scenes.h"
#include "zelk/services/game_settings.h"

namespace {

using app::ScriptedPlayer;

bool AtFinalLine() {
    engine::GameObject* map = engine::GameObject::Find(MapManager::kObjectName);
    auto* manager = map ? map->GetComponent<MapManager>() : nullptr;
    return manager && manager->called;
}

TEST(ScriptedPlayerTest, EachGoalGoesAsFarAsItSays) {
    struct Case {
        ScriptedPlayer::Goal goal;
        bool startTapped;
        int cardsPicked;  // by the final line, or after 150 s when the level never starts
    };
    const Case cases[] = {
        {ScriptedPlayer::Goal::Consent, false, 0},
        {ScriptedPlayer::Goal::Start, true, 0},
        {ScriptedPlayer::Goal::Rounds, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.goal));
        engine::testing::Harness harness;
        zelk::GameSettings::ResetInstance();
        RegisterGameScenes();
        harness.Boot(0);
        ScriptedPlayer player([&harness] { harness.Step(); }, c.goal);
        while (!AtFinalLine() && harness.clock().now() < 150) {
            if (!player.Act()) harness.Step();
        }
        EXPECT_EQ(player.consentAnswers(), 1);
        EXPECT_EQ(player.startTapped(), c.startTapped);
        EXPECT_EQ(player.cardsPicked(), c.cardsPicked);
        // Walking on by itself, a started level reaches its final line whether or not cards are
        // picked.
        EXPECT_EQ(AtFinalLine(), c.startTapped);
    }
}

}  // namespace
