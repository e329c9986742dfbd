// SoundManager: the game's background music and its one-shot sound effects, one for the whole
// run. The start-up scene builds it (inactive, with its two players and the clip table bound)
// and it survives every scene change. Effects are named by ClipName and asked for through the
// static PlayOneShot, so callers need no reference to the manager; each effect clip is loaded
// on its first use and kept for the run. Music and effects each have an on/off switch kept in
// the preference store ("MUSIC_KEY", "SOUND_KEY", 1 on, 0 off, on when absent); a switched-off
// player still plays, at volume 0. The music plays under the effects, at kMusicLevel, so that a
// card tap or a button click stands out clearly over it. Under each switch the player sets a
// volume, 0 to 100 percent in steps of kVolumeStep (the settings panel's sliders), kept in the
// preference store too ("SoundManager_musicVolume", "SoundManager_soundVolume", 100 when
// absent): a player's volume is its switch times its volume (times kMusicLevel for the music).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "zelk/services/singleton.h"

struct AudioClipData;
enum class ClipName : int;
namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

// A singleton component (zelk/services/singleton.h) built by the start-up scene; a second one
// (the start-up scene loaded again) gives way to the first at once.
class SoundManager : public zelk::SingletonComponent<SoundManager> {
  public:
    static constexpr const char* kClassName = "SoundManager";
    static constexpr bool kCreateOnDemand = false;
    static constexpr const char* MUSIC_KEY = "MUSIC_KEY";
    static constexpr const char* SOUND_KEY = "SOUND_KEY";
    // The music player's volume while the music is on (-8 dB): the effects play at full volume.
    static constexpr float kMusicLevel = 0.4f;
    static constexpr const char* MUSIC_VOLUME_KEY = "SoundManager_musicVolume";
    static constexpr const char* SOUND_VOLUME_KEY = "SoundManager_soundVolume";
    static constexpr int kVolumeStep = 10;  // percent

    // Kept for the whole run.
    SoundManager() { dontDestroyOnLoad = true; }

    // [SECTION] Bound by the start-up scene

    engine::Ref<engine::AudioSource> music;  // the music player, looping
    engine::Ref<engine::AudioSource> sound;  // the effects player
    std::shared_ptr<const AudioClipData> clipReferenceData;

    // [SECTION] State

    std::map<ClipName, std::shared_ptr<const engine::AudioClip>> clipData;  // loaded effects
    std::map<ClipName, std::string> clipReference;  // effect addresses, from clipList at Start
    // The switches: 1 on, 0 off (the music player's volume is the switch times kMusicLevel).
    int volumeMusic = 1;
    int volumSound = 1;
    int bgIndex = 0;         // the music in use: index into bgAudioClips (map number - 1)
    ClipName currentClip{};  // the effect of the latest load request

    // What PlayOneShot raises; the live manager listens from its Start.
    static inline engine::Event<ClipName> OnPlaySound;

    // [SECTION] Effects

    // Plays `clipName` on the live manager's effects player; nothing before a manager started.
    static void PlayOneShot(ClipName clipName);
    // Plays the clip once over whatever already sounds. A clip not loaded yet is loaded first and
    // played when it arrives; each load plays the clip it was started for, and only the first
    // load of a clip is kept. A clip without an address in the table logs a warning.
    void PlaySound(ClipName clipName);

    // [SECTION] Music

    // Plays music `index`: a different one from the start, the same one only when it is not
    // already playing (or on its way).
    void GetBgMusic(int index);
    // Loads music bgIndex and plays it from the start on the music player. A later call before
    // it arrives takes over; an index outside bgAudioClips logs an error and plays nothing.
    void PlayMusic();
    // True while the music player plays, or its music is still loading.
    bool IsMusicPlaying() const;

    // [SECTION] Switches

    // Flip the switch, store it under its key, save the store and set the player's volume.
    void ChangeStatusMusic();
    void ChangeStatusSound();
    // The stored switch (on when absent).
    static bool IsMusicOn();
    static bool IsSoundOn();

    // [SECTION] Volumes

    // The stored volume, percent: 0 to 100 (100 when absent; a stored value out of range is
    // clamped).
    static int MusicVolume();
    static int SoundVolume();
    // Stores `percent` (clamped to 0..100), saves the store and sets the player's volume; the
    // switch stays as it is.
    void SetMusicVolume(int percent);
    void SetSoundVolume(int percent);

    void Start() override;
    void OnDestroy() override;

  private:
    // The players' volumes from the switches and the stored volumes.
    void ApplyVolumes();

    int playSoundListener_ = 0;
    int musicRequest_ = 0;       // counts PlayMusic calls; a load plays only if still the latest
    bool musicLoading_ = false;  // the latest PlayMusic's clip has not arrived yet
};
