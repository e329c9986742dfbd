// The settings panel on the shipped layout: the home screen's button opens it, and its switches
// turn the sound and the music off and on again through the level.
#include "ui/settings_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"

namespace {

using SettingsPanelTest = GamePlayUITest;

TEST_F(SettingsPanelTest, TheSettingsTogglesSwitchSoundAndMusic) {
    ui.settingsPanel->ShowSetting(true, false);
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_TRUE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    ASSERT_TRUE(Node("Settings").activeSelf());
    for (const char* path : {"Settings/Sound", "Settings/Sound", "Settings/Music"})
        EXPECT_TRUE(engine::TapNode(Node(path), h)) << path;
    EXPECT_EQ(level->calls, (std::vector<std::string>{"sound off", "sound on", "music on"}));
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_FALSE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Settings/CloseButton"), h));
    EXPECT_FALSE(Node("Settings").activeSelf());
}

}  // namespace
