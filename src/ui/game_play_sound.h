// GamePlaySound: the game-play scene's way to the sound manager. The flow hands it the live
// manager when the level starts; the level's settings toggles and one-shot sounds go through it.
#pragma once

#include "engine/core/object.h"

class SoundManager;
enum class ClipName : int;

class GamePlaySound : public engine::Component {
  public:
    engine::Ref<SoundManager> soundManager;

    void GetSoundManager(SoundManager& manager);
    // The settings toggles, with the profile's new value: the manager's switch is flipped only
    // when it differs, so the switch follows the profile even where the two had drifted apart.
    // Nothing without a manager.
    void ChangeSoundState(bool state);
    void ChangeMusicState(bool state);
    // The settings sliders: the manager's volume becomes `percent` (SoundManager::SetSoundVolume,
    // SetMusicVolume). Nothing without a manager.
    void ChangeSoundVolume(int percent);
    void ChangeMusicVolume(int percent);
    // Plays `clipName` once (SoundManager::PlayOneShot).
    void TriggerSound(ClipName clipName);
};
