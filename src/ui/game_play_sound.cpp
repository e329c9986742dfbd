/*
 * Passes the scene's sound requests on to the sound manager.
 */
#include "ui/game_play_sound.h"

#include "ui/sound_manager.h"

void GamePlaySound::GetSoundManager(SoundManager& manager) {
    soundManager = &manager;
}

void GamePlaySound::ChangeSoundState(bool state) {
    // The manager's call only flips the switch, so it is made on a difference alone: with
    // volumSound at 1, true changes nothing and false flips it.
    if (soundManager && (soundManager->volumSound == 1) != state) soundManager->ChangeStatusSound();
}

void GamePlaySound::ChangeMusicState(bool state) {
    if (soundManager && (soundManager->volumeMusic == 1) != state)
        soundManager->ChangeStatusMusic();
}

void GamePlaySound::TriggerSound(ClipName clipName) {
    // A static call, so it does not depend on soundManager being set.
    SoundManager::PlayOneShot(clipName);
}

void GamePlaySound::ChangeSoundVolume(int percent) {
    if (soundManager) soundManager->SetSoundVolume(percent);
}

void GamePlaySound::ChangeMusicVolume(int percent) {
    if (soundManager) soundManager->SetMusicVolume(percent);
}
