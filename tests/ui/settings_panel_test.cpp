// The settings panel on the shipped layout: the home screen's button opens it, and its switches
// turn the sound and the music off and on again in the profile, which is saved at each switch,
// each saying whether it is on; its sliders step the effects' and the music's volumes; the
// remove-ads panel's buy button turns the pack on; the two
// panels never stand on screen together.
#include "ui/settings_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/platform/prefs.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "game_play_ui_test.h"
#include "records/desktop_settings.h"
#include "ui/game_play_sound.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"

namespace {

using engine::GameObject;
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

TEST_F(SettingsPanelTest, EachSliderStepsItsVolumeAndSaysIt) {
    GameObject* object = GameObject::Create(SoundManager::kClassName);
    object->SetActive(false);
    auto* manager = object->AddComponent<SoundManager>();
    manager->music =
        GameObject::Create("Music", &object->transform())->AddComponent<engine::AudioSource>();
    manager->sound =
        GameObject::Create("Sound", &object->transform())->AddComponent<engine::AudioSource>();
    object->SetActive(true);
    ui.settingsPanel->gamePlaySound->GetSoundManager(*manager);
    h.Step();
    ui.settingsPanel->ShowSetting(true, true);
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    EXPECT_EQ(TextAt("Settings/SoundVolume/Label"), "Effects 100%");
    EXPECT_EQ(TextAt("Settings/MusicVolume/Label"), "Music 100%");

    struct Case {
        const char* tap;
        int effects, music;  // percent after the tap
    };
    const Case cases[] = {
        {"Settings/SoundVolume/Up", 100, 100},  // already at the top
        {"Settings/SoundVolume/Down", 90, 100}, {"Settings/SoundVolume/Down", 80, 100},
        {"Settings/MusicVolume/Down", 80, 90},  {"Settings/MusicVolume/Up", 80, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        ASSERT_TRUE(engine::TapNode(Node(c.tap), h));
        EXPECT_EQ(SoundManager::SoundVolume(), c.effects);
        EXPECT_EQ(SoundManager::MusicVolume(), c.music);
        EXPECT_EQ(TextAt("Settings/SoundVolume/Label"), engine::Str("Effects ", c.effects, "%"));
        EXPECT_EQ(TextAt("Settings/MusicVolume/Label"), engine::Str("Music ", c.music, "%"));
        EXPECT_FLOAT_EQ(
            Node("Settings/SoundVolume/Bar/Fill").GetComponent<engine::Image>()->fillAmount(),
            float(c.effects) / 100);
        EXPECT_FLOAT_EQ(manager->sound->volume, float(c.effects) / 100);
        EXPECT_FLOAT_EQ(manager->music->volume, SoundManager::kMusicLevel * float(c.music) / 100);
    }
    // Down to silence and no further; the switch still says the effects are on.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(engine::TapNode(Node("Settings/SoundVolume/Down"), h));
    EXPECT_EQ(TextAt("Settings/SoundVolume/Label"), "Effects 0%");
    EXPECT_EQ(TextAt("Settings/Sound/State"), "ON");
    EXPECT_TRUE(profile.sound);
}

TEST_F(SettingsPanelTest, TheDesktopSwitchesFlipTheirSettingsAndSayThem) {
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    struct Case {
        const char* button;
        const char* key;
    };
    const Case cases[] = {
        {"Settings/LongerRounds", desktop_settings::kLongerRoundsKey},
        {"Settings/FullScreen", desktop_settings::kFullScreenKey},
        {"Settings/Background", desktop_settings::kKeepRunningKey},
        {"Settings/LargerText", desktop_settings::kLargerTextKey},
        {"Settings/ReduceMotion", desktop_settings::kReduceMotionKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string state = std::string(c.button) + "/State";
        EXPECT_EQ(TextAt(state), "OFF") << "off on a fresh install";
        for (bool on : {true, false}) {
            ASSERT_TRUE(engine::TapNode(Node(c.button), h));
            engine::Prefs::Reload();
            EXPECT_EQ(desktop_settings::IsOn(c.key), on) << "saved at once";
            EXPECT_EQ(TextAt(state), on ? "ON" : "OFF");
            // What the engine keeps of it follows at once.
            std::string_view key = c.key;
            if (key == desktop_settings::kFullScreenKey) {
                EXPECT_EQ(engine::Screen::fullScreen, on);
            }
            if (key == desktop_settings::kLargerTextKey) {
                EXPECT_FLOAT_EQ(engine::Text::sizeScale, on ? 1.25f : 1);
            }
            if (key == desktop_settings::kReduceMotionKey) {
                EXPECT_FLOAT_EQ(engine::ParticleSystem::motionScale, on ? 0.5f : 1);
            }
        }
    }
    // The privacy entry asks the consent question again.
    ASSERT_TRUE(engine::TapNode(Node("Settings/Privacy"), h));
    EXPECT_TRUE(h.log().Contains("ConsentFlow:AskAgain"));
    engine::GameObject* popup = engine::FindNode("ConsentPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeInHierarchy());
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
