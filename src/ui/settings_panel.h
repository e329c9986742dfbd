// SettingsPanel: the settings panel of the game-play scene with its sound and music switches,
// and the remove-ads panel with its buy button (the Settings and RemoveAds subtrees of
// content/Layouts/GamePlay.json). The home screen's buttons open them, one at a time: opening
// one closes the other. Each switch says "ON" or "OFF" and shows its off mark while off. A
// switch changes the profile's sound or music, saves it and then flips the sound manager's
// switch through the level's GamePlaySound; the buy button turns the remove-ads pack on. Under
// the switches a volume slider each for the effects and the music: its "-" and "+" buttons
// move the volume a step (SoundManager::kVolumeStep) down or up, its bar fills to the volume
// and its label says it in words ("Effects 80%"), the switches staying as they are. Below them
// the desktop's switches (records/desktop_settings.h), each saying "ON" or "OFF": longer rounds,
// full screen, playing on in the background, larger text and reduced motion; and the privacy
// entry, which asks the consent question again (zelk::ConsentFlow::AskAgain).
#pragma once

#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

struct UserData;
class GameFlow;
class GamePlaySound;

class SettingsPanel : public engine::Component {
  public:
    // Binds the fields to the nodes under Settings and RemoveAds of the game-play layout `root`
    // and hooks their buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);
    // The level has its profile: the switches change it and save it through `flow` from now on.
    void GetData(UserData& profile, GameFlow& flow);

    // Each switch shows its state and its off mark while its sound is off; each slider shows its
    // stored volume.
    void ShowSetting(bool sound, bool music);
    // The effects' or the music's volume moves by `steps` steps (negative: down), within 0 to
    // 100 percent, through the sound manager; the sliders show the volumes then stored.
    void ChangeSoundVolume(int steps);
    void ChangeMusicVolume(int steps);
    // Flips the desktop switch stored under `key` (desktop_settings), saving it and applying
    // it: the text size and the particles' speed at once, the window at the next frame.
    void FlipDesktopSetting(const char* key);
    // Opens (closing the remove-ads panel) or closes the settings panel.
    void OnClickSetting(bool turnOn);
    // `turnOn` shows the off mark: the sound or music is now off.
    void OnClickSound(bool turnOn);
    void OnClickVibra(bool turnOn);
    // The profile's sound or music becomes `state` and is saved, then the sound manager's switch
    // follows it. Nothing before GetData.
    void ChangeSoundState(bool state);
    void ChangeMusicState(bool state);
    // Opens (closing the settings panel) or closes the remove-ads panel, showing whether the
    // pack is already active.
    void OnClickRemoveAds(bool turnOn);
    // Turns the remove-ads pack on for good.
    void OnClickBuyRemoveAds();

    // [SECTION] Fields (bound by BindLayout, and the level's sounds by the scene)

    engine::Ref<engine::GameObject> uiSetting, uiSound, uiVirba;
    // The switches' "ON" / "OFF" words.
    engine::Ref<engine::Text> soundState, musicState;
    // The sliders' bars and words.
    engine::Ref<engine::Image> soundVolumeFill, musicVolumeFill;
    engine::Ref<engine::Text> soundVolumeLabel, musicVolumeLabel;
    // The desktop switches' "ON" / "OFF" words.
    engine::Ref<engine::Text> longerRoundsState, fullScreenState, backgroundState;
    engine::Ref<engine::Text> largerTextState, reduceMotionState;
    engine::Ref<engine::GameObject> uiRemoveAds, uiNotRemoveAds, uiRemovedAds;
    engine::Ref<GamePlaySound> gamePlaySound;

  private:
    void Save();
    void ShowVolumes();
    void ShowDesktopSettings();
    // The sound switch's or the music switch's mark and word for `off`.
    static void ShowSwitch(const engine::Ref<engine::GameObject>& offMark,
                           const engine::Ref<engine::Text>& word, bool off);

    UserData* userData_ = nullptr;
    engine::Ref<GameFlow> gameFlow_;
};
