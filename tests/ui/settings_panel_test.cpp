// The settings panel on the shipped layout: the home screen's button opens it, and its switches
// turn the sound and the music off and on again in the profile, which is saved at each switch,
// each saying whether it is on; the remove-ads panel's buy button turns the pack on; the two
// panels never stand on screen together.
#include "ui/settings_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"
#include "zelk/ads/ads_manager.h"

namespace {

using SettingsPanelTest = GamePlayUITest;

TEST_F(SettingsPanelTest, TheSettingsTogglesSwitchSoundAndMusic) {
    // The level shows the profile's switches: the sound on, the music off.
    profile.music = false;
    ui.settingsPanel->ShowSetting(true, false);
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_TRUE(Node("Settings/Music/Off").activeSelf());
    EXPECT_EQ(TextAt("Settings/Sound/State"), "ON");
    EXPECT_EQ(TextAt("Settings/Music/State"), "OFF");
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    ASSERT_TRUE(Node("Settings").activeSelf());
    struct Case {
        const char* path;
        bool sound, music;  // the profile's switches after the tap
    };
    auto word = [](bool on) { return on ? "ON" : "OFF"; };
    const Case cases[] = {
        {"Settings/Sound", false, false},
        {"Settings/Sound", true, false},
        {"Settings/Music", true, true},
    };
    int saves = flow->saves;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(engine::TapNode(Node(c.path), h));
        EXPECT_EQ(profile.sound, c.sound);
        EXPECT_EQ(profile.music, c.music);
        EXPECT_EQ(flow->saves, ++saves) << "one save per switch";
        // Each switch says its state in words, and marks it off.
        EXPECT_EQ(TextAt("Settings/Sound/State"), word(c.sound));
        EXPECT_EQ(TextAt("Settings/Music/State"), word(c.music));
        EXPECT_EQ(Node("Settings/Sound/Off").activeSelf(), !c.sound);
        EXPECT_EQ(Node("Settings/Music/Off").activeSelf(), !c.music);
    }
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_FALSE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Settings/CloseButton"), h));
    EXPECT_FALSE(Node("Settings").activeSelf());
}

TEST_F(SettingsPanelTest, TheBuyButtonTurnsTheRemoveAdsPackOn) {
    ASSERT_FALSE(zelk::AdsManager::HasRemoveAdsPack());
    ASSERT_TRUE(engine::TapNode(Node("Home/RemoveAdsButton"), h));
    EXPECT_TRUE(Node("RemoveAds/NotRemoved").activeSelf());
    EXPECT_FALSE(Node("RemoveAds/Removed").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("RemoveAds/NotRemoved/BuyButton"), h));
    EXPECT_TRUE(zelk::AdsManager::HasRemoveAdsPack());
    EXPECT_TRUE(h.log().Contains("Buy remove ads"));
    // Opened again, the panel says the ads are gone.
    ASSERT_TRUE(engine::TapNode(Node("RemoveAds/CloseButton"), h));
    ASSERT_TRUE(engine::TapNode(Node("Home/RemoveAdsButton"), h));
    EXPECT_FALSE(Node("RemoveAds/NotRemoved").activeSelf());
    EXPECT_TRUE(Node("RemoveAds/Removed").activeSelf());
}

TEST_F(SettingsPanelTest, EachPanelStandsAloneAndTheBuyButtonSaysWhatItCosts) {
    // Opening one panel from the home screen closes the other, whichever is open.
    struct Case {
        const char* button;
        const char* opens;
        const char* closes;
    };
    const Case cases[] = {
        {"Home/SettingsButton", "Settings", "RemoveAds"},
        {"Home/RemoveAdsButton", "RemoveAds", "Settings"},
        {"Home/SettingsButton", "Settings", "RemoveAds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(engine::TapNode(Node(c.button), h));
        EXPECT_TRUE(Node(c.opens).activeSelf());
        EXPECT_FALSE(Node(c.closes).activeSelf());
    }
    // The pack costs nothing here, and the button says so.
    EXPECT_EQ(TextAt("RemoveAds/NotRemoved/BuyButton/Label"), "BUY: FREE");
}

}  // namespace
