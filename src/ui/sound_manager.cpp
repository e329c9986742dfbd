/*
 * Plays effects by name and one piece of music at a time, loading clips on demand and keeping the
 * players' volumes in line with the preference store. Start reads the switches, subscribes to the
 * static OnPlaySound event and builds the address table that PlaySound searches; PlayOneShot only
 * raises that event. Loads finish later in callbacks, so each carries the clip name or request
 * number it was started for. A changed switch or volume is stored first and then reaches the
 * players through ApplyVolumes.
 */
#include "ui/sound_manager.h"

#include <algorithm>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "records/catalogue.h"

// [SECTION] Start-up

void SoundManager::Start() {
    // Anything but 1 in the store reads as off, as IsMusicOn and IsSoundOn read it.
    volumeMusic = IsMusicOn() ? 1 : 0;
    volumSound = IsSoundOn() ? 1 : 0;
    ApplyVolumes();

    engine::Ref<SoundManager> self(this);
    // The event is static and outlives this manager, so the returned id is kept for OnDestroy to
    // unsubscribe with.
    playSoundListener_ = OnPlaySound.Add([self](ClipName clipName) {
        if (self) self->PlaySound(clipName);
    });

    clipData.clear();
    clipReference.clear();
    if (!clipReferenceData) return;
    for (const AudioClipEntry& entry : clipReferenceData->clipList) {
        // The content check reports a name listed twice; the first entry is the one used.
        if (!clipReference.emplace(ClipName(entry.clipName), entry.clipReference).second)
            engine::LogError("SoundManager: clip ", entry.clipName, " is listed twice; ",
                             entry.clipReference, " is not used");
    }
}

void SoundManager::OnDestroy() {
    if (playSoundListener_) OnPlaySound.Remove(playSoundListener_);
    playSoundListener_ = 0;
    SingletonComponent::OnDestroy();
}

// [SECTION] Effects

void SoundManager::PlayOneShot(ClipName clipName) {
    if (!OnPlaySound.Empty()) OnPlaySound.Invoke(clipName);
}

void SoundManager::PlaySound(ClipName clipName) {
    if (auto loaded = clipData.find(clipName); loaded != clipData.end()) {
        if (sound) sound->PlayOneShot(loaded->second);
        return;
    }
    auto address = clipReference.find(clipName);
    if (address == clipReference.end()) {
        engine::LogWarning("SoundManager: no clip for ClipName ", static_cast<int>(clipName));
        return;
    }
    currentClip = clipName;
    // The load carries the clip it was asked for: two clips loading at once each play their
    // own. A failed load was logged by the asset system and plays nothing.
    engine::Ref<SoundManager> self(this);
    engine::Assets::LoadAsync<engine::AudioClip>(address->second)
        .Completed([self, clipName](const engine::AssetHandle<engine::AudioClip>& handle) {
            if (!self || !handle.Result()) return;
            // When the same clip was requested twice before it arrived, emplace keeps the first
            // copy. Either way the clip is now in the map, so the call below plays it and starts
            // no further load.
            self->clipData.emplace(clipName, handle.Result());
            self->PlaySound(clipName);
        });
}

// [SECTION] Music

void SoundManager::GetBgMusic(int index) {
    // bgIndex starts at 0, so a first GetBgMusic(0) finds the index unchanged and starts the music
    // through the second branch, because nothing plays yet.
    if (index != bgIndex) {
        bgIndex = index;
        PlayMusic();
    } else if (!IsMusicPlaying()) {
        PlayMusic();
    }
}

void SoundManager::PlayMusic() {
    // The number goes up even when the index turns out to be bad, so a load still under way is
    // dropped: request 1 arriving after request 2 began fails the comparison in the callback. A
    // dropped callback leaves musicLoading_ alone, hence the reset here.
    const int request = ++musicRequest_;
    musicLoading_ = false;
    if (!clipReferenceData || bgIndex < 0 ||
        bgIndex >= int(clipReferenceData->bgAudioClips.size())) {
        engine::LogError("SoundManager: no music at index ", bgIndex);
        return;
    }
    musicLoading_ = true;
    engine::Ref<SoundManager> self(this);
    engine::Assets::LoadAsync<engine::AudioClip>(clipReferenceData->bgAudioClips[size_t(bgIndex)])
        .Completed([self, request](const engine::AssetHandle<engine::AudioClip>& handle) {
            // A later PlayMusic has taken over: its own load plays.
            if (!self || request != self->musicRequest_) return;
            // Cleared before the result is tested, so a failed load does not count as playing and
            // the next GetBgMusic with the same index tries again.
            self->musicLoading_ = false;
            if (!handle.Result() || !self->music) return;
            self->music->clip = handle.Result();
            self->music->Play();
        });
}

bool SoundManager::IsMusicPlaying() const {
    return musicLoading_ || (music && music->isPlaying());
}

// [SECTION] Switches

void SoundManager::ChangeStatusMusic() {
    volumeMusic = 1 - volumeMusic;
    engine::Prefs::SetInt(MUSIC_KEY, volumeMusic);
    engine::Prefs::Save();
    ApplyVolumes();
}

void SoundManager::ChangeStatusSound() {
    volumSound = 1 - volumSound;
    engine::Prefs::SetInt(SOUND_KEY, volumSound);
    engine::Prefs::Save();
    ApplyVolumes();
}

bool SoundManager::IsMusicOn() {
    return engine::Prefs::GetInt(MUSIC_KEY, 1) == 1;
}

bool SoundManager::IsSoundOn() {
    return engine::Prefs::GetInt(SOUND_KEY, 1) == 1;
}

// [SECTION] Volumes

namespace {

int StoredVolume(const char* key) {
    return std::clamp(engine::Prefs::GetInt(key, 100), 0, 100);
}

void StoreVolume(const char* key, int percent) {
    engine::Prefs::SetInt(key, std::clamp(percent, 0, 100));
    engine::Prefs::Save();
}

}  // namespace

int SoundManager::MusicVolume() {
    return StoredVolume(MUSIC_VOLUME_KEY);
}

int SoundManager::SoundVolume() {
    return StoredVolume(SOUND_VOLUME_KEY);
}

void SoundManager::SetMusicVolume(int percent) {
    StoreVolume(MUSIC_VOLUME_KEY, percent);
    ApplyVolumes();
}

void SoundManager::SetSoundVolume(int percent) {
    StoreVolume(SOUND_VOLUME_KEY, percent);
    ApplyVolumes();
}

void SoundManager::ApplyVolumes() {
    // Music switched on at 50 percent gives 1 * 0.4 * 50 / 100 = 0.2, and effects switched on at
    // 80 percent give 0.8. A switch at 0 silences its player whatever the percentage.
    if (music) music->volume = float(volumeMusic) * kMusicLevel * float(MusicVolume()) / 100;
    if (sound) sound->volume = float(volumSound) * float(SoundVolume()) / 100;
}
