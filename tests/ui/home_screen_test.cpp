// The home screen on the shipped layout: the battle count, the first-play home, the taps that
// reach the level, and that no tap reaches a level that has gone.
#include "ui/home_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"
#include "ui/round_interface.h"

namespace {

using HomeScreenTest = GamePlayUITest;

TEST_F(HomeScreenTest, TheBattleCountShowsFromTheSecondPlayOn) {
    // The level shows the count on the home screen and on the round's banner.
    auto render = [this] {
        ui.homeScreen->RenderUserData(profile);
        ui.roundInterface->RenderUserData(profile);
    };
    profile.playTime = 1;
    render();
    EXPECT_EQ(TextAt("Home/Battle"), "");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "");
    profile.playTime = 2;
    render();
    EXPECT_EQ(TextAt("Home/Battle"), "BATTLE 2");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "BATTLE 2");
}

TEST_F(HomeScreenTest, TheFirstPlayHomeKeepsTheStartButtonAndThePrompt) {
    ui.homeScreen->ShowUIFirstTime();
    engine::Transform& home = Node("Home").transform();
    for (int i = 0; i < home.childCount(); ++i) {
        SCOPED_TRACE(home.GetChild(i)->gameObject().name);
        EXPECT_EQ(home.GetChild(i)->gameObject().activeSelf(), i < 2);
    }
    EXPECT_TRUE(Node("Home/StartButton/Finger").activeInHierarchy());
    h.RunFor(1.0);
    float y = Node("Home/TapToPlay").transform().localPosition.y;
    EXPECT_GT(y, -250);
    EXPECT_LE(y, -235);
}

TEST_F(HomeScreenTest, ATapAfterTheLevelHasGoneDoesNothing) {
    engine::DestroyImmediate(&level->gameObject());
    EXPECT_TRUE(engine::TapNode(Node("Home/StartButton"), h));
    EXPECT_FALSE(ui.homeScreen->gamePlayManager);
}

TEST_F(HomeScreenTest, TheSceneButtonsReachTheLevel) {
    for (const char* path : {"Home/CustomizeButton", "Home/QueenButton"})
        EXPECT_TRUE(engine::TapNode(Node(path), h)) << path;
    EXPECT_EQ(level->calls, (std::vector<std::string>{"GoCustomize", "GoQueenEvent"}));
}

}  // namespace
