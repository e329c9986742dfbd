/*
 * Ties taps on the settings and remove-ads nodes to stored state, and keeps what those nodes show
 * in step with it. BindLayout finds the nodes and hooks the buttons, GetData hands over the
 * profile and the flow that saves it, and ShowSetting draws the state. The sound and music
 * switches go through the profile and then GamePlaySound, while volumes and desktop switches are
 * kept in stores of their own and read back from there after a change. Text and image fields may
 * be empty and are tested before use.
 */
#include "ui/settings_panel.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/desktop_settings.h"
#include "records/user_data.h"
#include "ui/game_play_sound.h"
#include "ui/layout_nodes.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/consent_flow.h"

using engine::GameObject;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::SetActive;

void SettingsPanel::BindLayout(GameObject& root) {
    engine::Ref<SettingsPanel> self(this);
    uiSetting = Node(root, "Settings");
    uiSound = Node(root, "Settings/Sound/Off");
    uiVirba = Node(root, "Settings/Music/Off");
    soundState = NodeComponent<engine::Text>(root, "Settings/Sound/State");
    musicState = NodeComponent<engine::Text>(root, "Settings/Music/State");
    soundVolumeFill = NodeComponent<engine::Image>(root, "Settings/SoundVolume/Bar/Fill");
    musicVolumeFill = NodeComponent<engine::Image>(root, "Settings/MusicVolume/Bar/Fill");
    soundVolumeLabel = NodeComponent<engine::Text>(root, "Settings/SoundVolume/Label");
    musicVolumeLabel = NodeComponent<engine::Text>(root, "Settings/MusicVolume/Label");
    longerRoundsState = NodeComponent<engine::Text>(root, "Settings/LongerRounds/State");
    fullScreenState = NodeComponent<engine::Text>(root, "Settings/FullScreen/State");
    backgroundState = NodeComponent<engine::Text>(root, "Settings/Background/State");
    largerTextState = NodeComponent<engine::Text>(root, "Settings/LargerText/State");
    reduceMotionState = NodeComponent<engine::Text>(root, "Settings/ReduceMotion/State");
    uiRemoveAds = Node(root, "RemoveAds");
    uiNotRemoveAds = Node(root, "RemoveAds/NotRemoved");
    uiRemovedAds = Node(root, "RemoveAds/Removed");

    OnTap(root, "Settings/CloseButton", [self] {
        if (self) self->OnClickSetting(false);
    });
    // Each toggle shows its off mark when the sound or music is on, and so switches it off.
    OnTap(root, "Settings/Sound", [self] {
        // The argument is the mark's new visibility. With the mark hidden the sound is on, so a
        // tap passes true, which shows the mark, writes "OFF" and stores the sound as false. A
        // missing mark counts as hidden.
        if (self) self->OnClickSound(!(self->uiSound && self->uiSound->activeSelf()));
    });
    OnTap(root, "Settings/Music", [self] {
        if (self) self->OnClickVibra(!(self->uiVirba && self->uiVirba->activeSelf()));
    });
    struct Step {
        const char* path;
        void (SettingsPanel::*change)(int);
        int steps;
    };
    // The table pairs each button path with the member function to call and the direction to pass,
    // so another slider needs only two more rows.
    for (const Step& step :
         {Step{"Settings/SoundVolume/Down", &SettingsPanel::ChangeSoundVolume, -1},
          Step{"Settings/SoundVolume/Up", &SettingsPanel::ChangeSoundVolume, 1},
          Step{"Settings/MusicVolume/Down", &SettingsPanel::ChangeMusicVolume, -1},
          Step{"Settings/MusicVolume/Up", &SettingsPanel::ChangeMusicVolume, 1}}) {
        // `step` is copied because the table's entries are gone once the loop ends, long before a
        // tap arrives.
        OnTap(root, step.path, [self, step] {
            if (self) (self.get()->*step.change)(step.steps);
        });
    }
    struct Switch {
        const char* path;
        const char* key;
    };
    for (const Switch& flip :
         {Switch{"Settings/LongerRounds", desktop_settings::kLongerRoundsKey},
          Switch{"Settings/FullScreen", desktop_settings::kFullScreenKey},
          Switch{"Settings/Background", desktop_settings::kKeepRunningKey},
          Switch{"Settings/LargerText", desktop_settings::kLargerTextKey},
          Switch{"Settings/ReduceMotion", desktop_settings::kReduceMotionKey}}) {
        // Only the pointer to the key is copied, so the key's text must live as long as the
        // button's handler.
        OnTap(root, flip.path, [self, key = flip.key] {
            if (self) self->FlipDesktopSetting(key);
        });
    }
    OnTap(root, "Settings/Privacy", [] { zelk::ConsentFlow::AskAgain(); });
    OnTap(root, "RemoveAds/CloseButton", [self] {
        if (self) self->OnClickRemoveAds(false);
    });
    OnTap(root, "RemoveAds/NotRemoved/BuyButton", [self] {
        if (self) self->OnClickBuyRemoveAds();
    });
}

// The profile is held as a plain pointer, so it must outlive the panel or be replaced by another
// GetData call.
void SettingsPanel::GetData(UserData& profile, GameFlow& flow) {
    userData_ = &profile;
    gameFlow_ = &flow;
}

// One flag drives both the mark and the word, which keeps them in agreement. Callers pass the
// negated state: sound true gives `off` false, hence a hidden mark and "ON".
void SettingsPanel::ShowSwitch(const engine::Ref<GameObject>& offMark,
                               const engine::Ref<engine::Text>& word, bool off) {
    SetActive(offMark, off);
    if (word) word->text = off ? "OFF" : "ON";
}

void SettingsPanel::ShowSetting(bool sound, bool music) {
    ShowSwitch(uiSound, soundState, !sound);
    ShowSwitch(uiVirba, musicState, !music);
    ShowVolumes();
    ShowDesktopSettings();
}

// The new value has to be in the store before Apply, which takes no argument, and before the
// redraw, which reads the store again.
void SettingsPanel::FlipDesktopSetting(const char* key) {
    bool on = !desktop_settings::IsOn(key);
    desktop_settings::Set(key, on);
    desktop_settings::Apply();
    ShowDesktopSettings();
}

void SettingsPanel::ShowDesktopSettings() {
    struct Shown {
        const engine::Ref<engine::Text>& word;
        const char* key;
    };
    for (const Shown& shown : {Shown{longerRoundsState, desktop_settings::kLongerRoundsKey},
                               Shown{fullScreenState, desktop_settings::kFullScreenKey},
                               Shown{backgroundState, desktop_settings::kKeepRunningKey},
                               Shown{largerTextState, desktop_settings::kLargerTextKey},
                               Shown{reduceMotionState, desktop_settings::kReduceMotionKey}}) {
        if (shown.word) shown.word->text = desktop_settings::IsOn(shown.key) ? "ON" : "OFF";
    }
}

// Counts in steps, not percent: at 80, a call with -1 asks for 70. The sliders are redrawn from
// the store, so they show the volume that was kept and not the one asked for. Without a
// GamePlaySound the volume stays and only the redraw happens.
void SettingsPanel::ChangeSoundVolume(int steps) {
    if (gamePlaySound)
        gamePlaySound->ChangeSoundVolume(SoundManager::SoundVolume() +
                                         steps * SoundManager::kVolumeStep);
    ShowVolumes();
}

void SettingsPanel::ChangeMusicVolume(int steps) {
    if (gamePlaySound)
        gamePlaySound->ChangeMusicVolume(SoundManager::MusicVolume() +
                                         steps * SoundManager::kVolumeStep);
    ShowVolumes();
}

void SettingsPanel::ShowVolumes() {
    struct Slider {
        const engine::Ref<engine::Image>& fill;
        const engine::Ref<engine::Text>& label;
        const char* what;
        int percent;
    };
    for (const Slider& slider :
         {Slider{soundVolumeFill, soundVolumeLabel, "Effects", SoundManager::SoundVolume()},
          Slider{musicVolumeFill, musicVolumeLabel, "Music", SoundManager::MusicVolume()}}) {
        // The bar takes a fraction from 0 to 1, so 80 percent becomes 0.8. The cast comes before
        // the division because 80 / 100 in integers would be 0.
        if (slider.fill) slider.fill->SetFillAmount(float(slider.percent) / 100);
        if (slider.label) slider.label->text = engine::Str(slider.what, " ", slider.percent, "%");
    }
}

// Opening redraws the volumes and desktop switches, as their stores may have changed while the
// panel was hidden. The sound and music switches are not redrawn here; ShowSetting and their own
// taps do that.
void SettingsPanel::OnClickSetting(bool turnOn) {
    if (turnOn) {
        SetActive(uiRemoveAds, false);
        ShowVolumes();
        ShowDesktopSettings();
    }
    SetActive(uiSetting, turnOn);
}

void SettingsPanel::OnClickSound(bool turnOn) {
    ShowSwitch(uiSound, soundState, turnOn);
    ChangeSoundState(!turnOn);
}

void SettingsPanel::OnClickVibra(bool turnOn) {
    ShowSwitch(uiVirba, musicState, turnOn);
    ChangeMusicState(!turnOn);
}

void SettingsPanel::ChangeSoundState(bool state) {
    if (!userData_) return;
    userData_->sound = state;
    Save();
    if (gamePlaySound) gamePlaySound->ChangeSoundState(state);
}

void SettingsPanel::ChangeMusicState(bool state) {
    if (!userData_) return;
    userData_->music = state;
    Save();
    if (gamePlaySound) gamePlaySound->ChangeMusicState(state);
}

// The two inner parts exclude each other and are chosen from the pack's state on every call, on
// closing as well as on opening.
void SettingsPanel::OnClickRemoveAds(bool turnOn) {
    if (turnOn) SetActive(uiSetting, false);
    SetActive(uiRemoveAds, turnOn);
    bool removed = zelk::AdsManager::HasRemoveAdsPack();
    SetActive(uiRemovedAds, removed);
    SetActive(uiNotRemoveAds, !removed);
}

void SettingsPanel::OnClickBuyRemoveAds() {
    engine::Log("Buy remove ads");
    zelk::AdsManager::ActiveRemoveAdsPack();
}

void SettingsPanel::Save() {
    if (gameFlow_) gameFlow_->SaveUserData();
}
