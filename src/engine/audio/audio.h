// Sound: clips read from WAV or Ogg Vorbis files, sources that play them on voices, the one
// listener that hears them, and the backend that turns voices into sound. The default backend
// plays nothing and records every voice: tests and headless runs read what the game played.
//
// Voices run on the unscaled game clock (Time::unscaledTime), so a paused game (time scale 0)
// keeps its music. A non-looping voice is over when its clip's length has passed; a looping one
// plays until it is stopped. Volume reaching the backend is final: the source's volume, the
// one-shot scale, the source's mute and the listener (its master volume, and silence while no
// listener is enabled) are applied here, and changes reach live voices once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// [SECTION] AudioClip

// Sound. The asset system reads it from ".wav" (PCM, 8 or 16 bits, mono or stereo, any rate)
// and ".ogg" (Vorbis) files: Assets::LoadAsync<AudioClip>(address). Short clips are decoded at
// load. An Ogg clip longer than kStreamSeconds (the music) is streamed: it keeps the file's
// bytes instead of its samples, and the mixer decodes it as it plays, so a long track costs its
// file's size rather than its decoded length.
struct AudioClip {
    // Ogg clips longer than this many seconds are streamed.
    static constexpr double kStreamSeconds = 8;

    std::string name;              // the file name without its extension: "Top1"
    int channels = 0;              // 1 or 2
    int sampleRate = 0;            // frames per second
    std::vector<int16_t> samples;  // 16-bit, interleaved: channels values per frame; empty when
                                   // streamed
    std::string encoded;           // a streamed clip's Ogg Vorbis file; empty otherwise
    int64_t streamedFrames = 0;    // a streamed clip's length in frames

    bool streamed() const { return !encoded.empty(); }
    int64_t frameCount() const {
        if (streamed()) return streamedFrames;
        return channels ? int64_t(samples.size()) / channels : 0;
    }
    // Seconds.
    double length() const { return sampleRate ? double(frameCount()) / sampleRate : 0; }
    // The loudest sample as a fraction of full scale, 0 to 1.
    float Peak() const;
    // Every sample, as `samples` holds them; a streamed clip is decoded whole for the call.
    std::vector<int16_t> DecodeSamples() const;

    // Parse a whole file's bytes. Null for anything that is not a playable clip (truncated,
    // unsupported encoding, no samples), with `error` saying why.
    static std::shared_ptr<AudioClip> FromWav(std::string name, std::string_view bytes,
                                              std::string& error);
    static std::shared_ptr<AudioClip> FromOgg(std::string name, std::string_view bytes,
                                              std::string& error);
};

// [SECTION] AudioSource

using VoiceId = uint64_t;

// Plays clips on the object it sits on. Play() runs its main voice (one at a time);
// PlayOneShot() adds voices that overlap it and each other. A source plays only while it is
// active and enabled: disabling or destroying it stops all its voices.
class AudioSource : public Component {
  public:
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;  // what Play() plays
    float volume = 1;                       // 0..1; changes reach live voices each frame
    bool loop = false;                      // read by Play()
    bool mute = false;                      // a muted source still plays, at volume 0
    // Play() when the source first starts (so a scene builder can set the clip after
    // AddComponent), unless it already plays, and again whenever it is enabled after that.
    bool playOnAwake = true;

    // Starts `clip` from its beginning on the main voice, replacing the one playing. Without a
    // clip (or with an empty one), or on a disabled source, it logs a warning and plays nothing.
    void Play();
    // Stops every voice of this source, one-shots included.
    void Stop();
    // Holds every voice of this source where it is; UnPause() goes on from there.
    void Pause();
    void UnPause();
    // Plays `oneShot` once on a voice of its own, over whatever this source plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);

    // True while the main voice plays: from Play() until the clip's length has passed (never
    // for a loop) or Stop(); false while paused.
    bool isPlaying() const;
    // Seconds into the main voice's clip (wrapping for a loop); 0 without a main voice.
    double time() const;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    VoiceId mainVoice_ = 0;
    bool started_ = false;
};

// [SECTION] AudioListener

// The ears of the scene, usually on the camera. Sources are heard only while some listener is
// enabled: with none (or with the only one disabled, as behind a loading screen) every voice
// plays at volume 0. Enabling one again brings live voices back to full volume.
class AudioListener : public Component {
  public:
    ~AudioListener() override;

    // Master volume, 0..1, over every voice. Back to 1 when the engine restarts.
    static inline float volume = 1;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool counted_ = false;
};

// [SECTION] Backends

// How a backend is asked to start a voice. `volume` is final, 0..1.
struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool oneShot = false;  // started by PlayOneShot
};

// What plays the voices. Ids are never reused. A non-looping voice that reaches the end of its
// clip ends by itself: the engine forgets it without a call. A call may still name a voice the
// backend has already finished (its clock runs a little behind the game's); ignore such ids.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Opens the device; false when there is none.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void StartVoice(VoiceId id, const VoiceStart& voice) = 0;
    virtual void StopVoice(VoiceId id) = 0;
    virtual void PauseVoice(VoiceId id) = 0;
    virtual void ResumeVoice(VoiceId id) = 0;
    virtual void SetVoiceVolume(VoiceId id, float volume) = 0;
};

// Headroom of a mix. A mix is the sum of its voices, so its samples can reach full scale only
// where the voices' loudest levels (each voice's volume times its clip's peak) add up to it.
// MixHeadroom gives the scale for every sounding voice that keeps that sum at or under
// kMixCeiling, 1 while it already is: mixed at those levels no sample clips, however the
// voices line up.
inline constexpr float kMixCeiling = 0.98f;
float MixHeadroom(const std::vector<float>& voiceLevels);

// Stops every voice, shuts the current backend down and starts `backend` (null: the recording
// backend). False, with an error logged, when its Init fails; the recording backend is then
// used. The app installs its mixer after engine::Init and calls SetAudioBackend(nullptr) before
// closing the platform; engine::Shutdown stops every voice but leaves the backend open.
bool SetAudioBackend(AudioBackend* backend);

// One voice as the recording backend saw it.
struct RecordedVoice {
    VoiceId id = 0;
    std::string clip;         // the clip's name
    double length = 0;        // the clip's length, seconds
    float volume = 0;         // when it started
    float currentVolume = 0;  // after the latest volume change
    bool loop = false;
    bool oneShot = false;
    double startTime = 0;  // Time::unscaledTime when it started
    bool stopped = false;
    bool paused = false;
    double playedSeconds = 0;  // played before the latest pause
    double resumedAt = 0;      // Time::unscaledTime when it last started or resumed
};

// The default backend: it plays nothing and keeps a record of every voice, running them on the
// game clock as a mixer would. The record starts afresh with each engine start.
class RecordingAudioBackend final : public AudioBackend {
  public:
    static RecordingAudioBackend& Get();

    // Every voice started, in order.
    const std::vector<RecordedVoice>& played() const { return played_; }
    // The voices sounding now: not stopped, not paused, and not past the end of their clip.
    std::vector<RecordedVoice> live() const;
    void Clear() { played_.clear(); }

    bool Init() override { return true; }
    void Shutdown() override {}
    void StartVoice(VoiceId id, const VoiceStart& voice) override;
    void StopVoice(VoiceId id) override;
    void PauseVoice(VoiceId id) override;
    void ResumeVoice(VoiceId id) override;
    void SetVoiceVolume(VoiceId id, float volume) override;

  private:
    RecordedVoice* Find(VoiceId id);
    std::vector<RecordedVoice> played_;
};

}  // namespace engine
