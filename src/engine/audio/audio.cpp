/*
 * Turns clips and playing sources into numbered voices and tells one backend at a time what to do
 * with them. Play and PlayOneShot add a Voice to the shared State() list and start it on the
 * backend; pausing and stopping change both sides together. UpdateAudio then runs once per frame,
 * dropping voices whose time has passed and sending volumes that changed. Voice timing here comes
 * from the game clock and is not read back from the backend. The WAV parser feeds clips into this
 * through a loader registered before main.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// [SECTION] WAV reading

uint16_t U16(std::string_view b, size_t at) {
    // Little-endian: bytes 34 12 give 0x1234. The uint8_t casts keep a signed char from spreading
    // its sign into the high byte. Nothing is bounds-checked here, so callers test the size first.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
    // Widened before the shift, because a uint16_t promotes to int and a high half of 0x8000 or
    // more would not fit after shifting by 16.
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

// A chunk id as an error line shows it: bytes outside printable ASCII become '?'.
std::string ChunkName(std::string_view id) {
    std::string out(id);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second.
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return out;
}

// [SECTION] Voices

struct Voice {
    VoiceId id = 0;
    const AudioSource* source = nullptr;  // voices end with their source
    // Shared ownership keeps the clip alive while it plays, even if the source is given another
    // clip.
    std::shared_ptr<const AudioClip> clip;
    float scale = 1;  // the one-shot volume scale
    bool loop = false;
    bool paused = false;
    double playedSeconds = 0;  // played before the latest pause
    double resumedAt = 0;      // Time::unscaledTime when it started or last resumed
    float sentVolume = 0;      // what the backend was last told

    // Example: 3 s played before a pause, resumed at 10, now 12, gives 3 + (12 - 10) = 5. While
    // paused the value stands still, so a paused voice cannot run out.
    double Elapsed() const {
        return paused ? playedSeconds : playedSeconds + (Time::unscaledTime - resumedAt);
    }
    bool Over() const { return !loop && Elapsed() >= clip->length(); }
};

// The one record of what is playing. The backend pointer is not owned, so an installed backend
// must outlive its use here. Ids count up from 1 and are not reset at shutdown, which leaves 0
// free to mean no voice.
struct AudioState {
    AudioBackend* backend = &RecordingAudioBackend::Get();
    std::vector<Voice> voices;
    VoiceId nextId = 1;
    int listeners = 0;  // enabled AudioListeners
};

// Built on first use, so code running before main can reach it whatever the order of static
// initialization.
AudioState& State() {
    static AudioState s;
    return s;
}

// Each factor is clamped before multiplying, so a volume of 2 with a scale of 0.5 gives 0.5, not
// 1, and no factor can make up for another.
float Gain(const Voice& v) {
    if (v.source->mute || State().listeners == 0) return 0;
    return Clamp01(v.source->volume) * Clamp01(v.scale) * Clamp01(AudioListener::volume);
}

// The pointer is good only until the voice list next grows or shrinks. Id 0 matches nothing.
Voice* FindVoice(VoiceId id) {
    for (Voice& v : State().voices) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

VoiceId StartVoice(const AudioSource& source, std::shared_ptr<const AudioClip> clip, float scale,
                   bool loop, bool oneShot) {
    AudioState& s = State();
    Voice v;
    v.id = s.nextId++;
    v.source = &source;
    v.clip = std::move(clip);
    v.scale = scale;
    v.loop = loop;
    v.resumedAt = Time::unscaledTime;
    // Gain reads the source and the scale, so both must be set by now. Storing the result spares
    // UpdateAudio from sending the same volume again.
    v.sentVolume = Gain(v);
    s.voices.push_back(v);
    s.backend->StartVoice(v.id, {v.clip, v.sentVolume, loop, oneShot});
    return v.id;
}

// An unknown id is ignored, which lets Play pass its old main voice without checking whether
// UpdateAudio has already removed it.
void StopVoice(VoiceId id) {
    AudioState& s = State();
    auto it =
        std::find_if(s.voices.begin(), s.voices.end(), [id](const Voice& v) { return v.id == id; });
    if (it == s.voices.end()) return;
    s.backend->StopVoice(id);
    s.voices.erase(it);
}

// Finds voices by source rather than by id, which is how one-shots are reached: the source keeps
// no ids for them.
void StopVoicesOf(const AudioSource* source) {
    AudioState& s = State();
    std::erase_if(s.voices, [&s, source](const Voice& v) {
        if (v.source != source) return false;
        s.backend->StopVoice(v.id);
        return true;
    });
}

// The extension is matched in lower case, so "Top1.WAV" loads too, and the clip is named by the
// stem, "Top1". On failure the reason is reported and null returned.
std::shared_ptr<AudioClip> LoadClip(const std::string& path, const std::string& bytes) {
    std::filesystem::path file(path);
    std::string ext = file.extension().string();
    for (char& c : ext)
        c = char(std::tolower(uint8_t(c)));
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (ext == ".wav") {
        clip = AudioClip::FromWav(file.stem().string(), bytes, error);
    } else if (ext == ".ogg") {
        clip = AudioClip::FromOgg(file.stem().string(), bytes, error);
    } else {
        error = Str("unsupported audio file type \"", ext, "\"; .wav and .ogg are read");
    }
    if (!clip) Assets::ReportLoadError(error);
    return clip;
}

// Registered before main. Every program that runs the frame loop links this file (engine.cpp
// calls UpdateAudio below), and loads are delivered only by the frame loop, so the loader is
// always there before an AudioClip load completes.
struct RegisterClipLoader {
    RegisterClipLoader() { Assets::RegisterLoader<AudioClip>(LoadClip); }
} registerClipLoader;

}  // namespace

// [SECTION] AudioClip

float AudioClip::Peak() const {
    // Held as int because the magnitude of -32768 does not fit in 16 bits. Divided by 32767 it
    // comes out just above 1, hence the min below.
    int loudest = 0;
    for (int16_t s : samples)
        loudest = std::max(loudest, std::abs(int(s)));
    return std::min(1.0f, float(loudest) / 32767.0f);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::string_view b,
                                              std::string& error) {
    auto fail = [&error](std::string why) -> std::shared_ptr<AudioClip> {
        error = std::move(why);
        return nullptr;
    };
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        return fail("not a WAV file (no RIFF/WAVE header)");
    }
    // Chunks: a four-letter id, a 32-bit size, the body, and a pad byte after an odd size. The
    // RIFF size is not trusted (streamed writers leave it wrong); the bytes present are.
    std::string_view fmt, data;
    // The flags tell a missing chunk from an empty one, so each gets its own error. If an id
    // repeats, the last chunk wins.
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    // The offset never passes the end, so this unsigned subtraction cannot wrap. Fewer than 8
    // bytes left over are ignored.
    while (b.size() - at >= 8) {
        std::string_view id = b.substr(at, 4);
        uint32_t size = U32(b, at + 4);
        at += 8;
        // Compared with what remains rather than adding the size to the offset, so a huge declared
        // size cannot overflow the sum.
        if (size > b.size() - at) {
            return fail(Str("the file is cut short: chunk \"", ChunkName(id), "\" declares ", size,
                            " bytes, ", b.size() - at, " remain"));
        }
        if (id == "fmt ") {
            fmt = b.substr(at, size);
            haveFmt = true;
        } else if (id == "data") {
            data = b.substr(at, size);
            haveData = true;
        }
        // A 5-byte body advances 6. The min covers a last odd chunk whose pad byte is absent.
        at = std::min(b.size(), at + size + (size & 1));
    }
    if (!haveFmt) return fail("the file has no \"fmt \" chunk");
    // The fields read below end with the bit depth at bytes 14 and 15.
    if (fmt.size() < 16) return fail("its \"fmt \" chunk is too short");
    unsigned format = U16(fmt, 0);
    unsigned channels = U16(fmt, 2);
    uint32_t rate = U32(fmt, 4);
    unsigned bits = U16(fmt, 14);
    // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format.
    if (format == 0xFFFE && fmt.size() >= 26) format = U16(fmt, 24);
    if (format != 1) return fail(Str("unsupported encoding (format ", format, "); PCM is read"));
    if (channels != 1 && channels != 2) {
        return fail(Str("unsupported channel count ", channels, "; mono and stereo are read"));
    }
    if (bits != 8 && bits != 16) {
        return fail(Str("unsupported sample size of ", bits, " bits; 8 and 16 are read"));
    }
    // The upper limit also keeps the later conversion to int in range.
    if (rate == 0 || rate > 1'000'000) return fail(Str("bad sample rate ", rate));
    if (!haveData) return fail("the file has no \"data\" chunk");

    // A partial frame at the end is dropped.
    size_t frameBytes = channels * bits / 8;
    // Dividing first discards the partial frame: 16-bit stereo has 4-byte frames, so 10 bytes hold
    // 2 frames, or 4 samples.
    size_t count = data.size() / frameBytes * channels;
    if (count == 0) return fail("the file holds no samples");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = int(channels);
    clip->sampleRate = int(rate);
    clip->samples.resize(count);
    // In 8-bit data 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < count; ++i) {
        // 8-bit samples are unsigned around 128; 16-bit ones are signed little-endian.
        clip->samples[i] =
            bits == 8 ? int16_t((int(uint8_t(data[i])) - 128) * 256) : int16_t(U16(data, i * 2));
    }
    return clip;
}

// [SECTION] AudioSource

AudioSource::~AudioSource() {
    // A scene torn down without callbacks still takes its voices with it.
    StopVoicesOf(this);
}

void AudioSource::Play() {
    if (!clip || clip->frameCount() == 0) {
        LogWarning("AudioSource on ", name(), ": Play with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on ", name(), ": cannot play while disabled or inactive");
        return;
    }
    // Only the old main voice ends here; one-shots play on. The loop flag is copied into the new
    // voice, so changing it later waits for the next Play.
    StopVoice(mainVoice_);
    mainVoice_ = StartVoice(*this, clip, 1, loop, false);
}

void AudioSource::Stop() {
    StopVoicesOf(this);
    mainVoice_ = 0;
}

void AudioSource::Pause() {
    for (Voice& v : State().voices) {
        if (v.source != this || v.paused) continue;
        // Must come before the flag is set: once paused, Elapsed returns the old total and the
        // time since the last resume would be lost.
        v.playedSeconds = v.Elapsed();
        v.paused = true;
        State().backend->PauseVoice(v.id);
    }
}

void AudioSource::UnPause() {
    for (Voice& v : State().voices) {
        if (v.source != this || !v.paused) continue;
        v.paused = false;
        // Counting restarts from now on top of playedSeconds, so the time spent paused is left
        // out.
        v.resumedAt = Time::unscaledTime;
        State().backend->ResumeVoice(v.id);
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->frameCount() == 0) {
        LogWarning("AudioSource on ", name(), ": PlayOneShot with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on ", name(), ": cannot play while disabled or inactive");
        return;
    }
    // The id is not kept, so isPlaying and time do not see one-shots. The volume scale stays fixed
    // for the voice's life.
    StartVoice(*this, std::move(oneShot), volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
    const Voice* v = FindVoice(mainVoice_);
    // Over is checked because a finished voice stays in the list until the next UpdateAudio.
    return v && !v->paused && !v->Over();
}

double AudioSource::time() const {
    const Voice* v = FindVoice(mainVoice_);
    if (!v) return 0;
    double length = v->clip->length();
    // A 3 s loop that has run 7.5 s is at 1.5. A finished clip reports its full length until its
    // voice is removed, then 0.
    return v->loop ? std::fmod(v->Elapsed(), length) : std::min(v->Elapsed(), length);
}

// Does nothing before Start has run, which leaves the first play to Start. Later enables begin the
// clip again, since disabling stopped its voices.
void AudioSource::OnEnable() {
    if (started_ && playOnAwake && clip) Play();
}

void AudioSource::Start() {
    started_ = true;
    // A builder may have played it already.
    if (playOnAwake && clip && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// [SECTION] AudioListener

AudioListener::~AudioListener() {
    // The flag shows whether this listener is still in the count, so one destroyed after OnDisable
    // is not subtracted twice.
    if (counted_) --State().listeners;
}

void AudioListener::OnEnable() {
    counted_ = true;
    ++State().listeners;
}

void AudioListener::OnDisable() {
    counted_ = false;
    --State().listeners;
}

// [SECTION] Backends

float MixHeadroom(const std::vector<float>& voiceLevels) {
    float sum = 0;
    // Negative levels count as 0 so they cannot hide louder voices. Levels 0.9, 0.8 and 0.26 add
    // up to 1.96, giving 0.98 / 1.96 = 0.5; an empty list gives 1.
    for (float level : voiceLevels)
        sum += std::max(level, 0.0f);
    return sum > kMixCeiling ? kMixCeiling / sum : 1.0f;
}

bool SetAudioBackend(AudioBackend* backend) {
    AudioState& s = State();
    RecordingAudioBackend& recording = RecordingAudioBackend::Get();
    AudioBackend* next = backend ? backend : &recording;
    // Installing the current backend again keeps its voices and does not call Init a second time.
    if (next == s.backend) return true;
    // Live voices are dropped, not moved across. They must be stopped before the old backend shuts
    // down; sources still holding their ids simply find no voice.
    for (const Voice& v : s.voices)
        s.backend->StopVoice(v.id);
    s.voices.clear();
    s.backend->Shutdown();
    s.backend = next;
    if (next->Init()) return true;
    LogError("Audio: the sound backend cannot start; sounds are recorded, not played");
    s.backend = &recording;
    recording.Init();
    return false;
}

RecordingAudioBackend& RecordingAudioBackend::Get() {
    static RecordingAudioBackend backend;
    return backend;
}

// Returns copies, using the same clock arithmetic as Voice::Elapsed, so both sides agree on when a
// voice ends.
std::vector<RecordedVoice> RecordingAudioBackend::live() const {
    std::vector<RecordedVoice> out;
    for (const RecordedVoice& v : played_) {
        double played = v.playedSeconds + (Time::unscaledTime - v.resumedAt);
        if (!v.stopped && !v.paused && (v.loop || played < v.length)) out.push_back(v);
    }
    return out;
}

RecordedVoice* RecordingAudioBackend::Find(VoiceId id) {
    for (RecordedVoice& v : played_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

// Copies the clip's name and length instead of holding the clip, so a record does not keep audio
// data in memory.
void RecordingAudioBackend::StartVoice(VoiceId id, const VoiceStart& voice) {
    RecordedVoice v;
    v.id = id;
    v.clip = voice.clip->name;
    v.length = voice.clip->length();
    v.volume = v.currentVolume = voice.volume;
    v.loop = voice.loop;
    v.oneShot = voice.oneShot;
    v.startTime = v.resumedAt = Time::unscaledTime;
    played_.push_back(std::move(v));
}

void RecordingAudioBackend::StopVoice(VoiceId id) {
    // The entry is marked rather than erased, so played() still lists it.
    if (RecordedVoice* v = Find(id)) v->stopped = true;
}

void RecordingAudioBackend::PauseVoice(VoiceId id) {
    RecordedVoice* v = Find(id);
    // A second pause must not add the same stretch again. Started at 0, paused at 2, resumed at 5
    // and paused at 6, a voice has played 2 + 1 = 3 s.
    if (!v || v->paused) return;
    v->playedSeconds += Time::unscaledTime - v->resumedAt;
    v->paused = true;
}

void RecordingAudioBackend::ResumeVoice(VoiceId id) {
    RecordedVoice* v = Find(id);
    if (!v || !v->paused) return;
    v->paused = false;
    v->resumedAt = Time::unscaledTime;
}

void RecordingAudioBackend::SetVoiceVolume(VoiceId id, float volume) {
    if (RecordedVoice* v = Find(id)) v->currentVolume = volume;
}

// [SECTION] Frame hooks

namespace detail {

// After Update, routines and tweens: volume changes made this frame reach the backend now.
void UpdateAudio() {
    AudioState& s = State();
    // Finished voices go first and without a StopVoice call, since the backend ends them by
    // itself. Paused voices stay and still receive volume changes.
    std::erase_if(s.voices, [](const Voice& v) { return v.Over(); });
    for (Voice& v : s.voices) {
        float gain = Gain(v);
        if (gain == v.sentVolume) continue;
        v.sentVolume = gain;
        s.backend->SetVoiceVolume(v.id, gain);
    }
}

// Scenes are gone by now, and with them every source; this catches what is left and readies
// a fresh start. The backend stays open for the next start.
void ShutdownAudio() {
    AudioState& s = State();
    for (const Voice& v : s.voices)
        s.backend->StopVoice(v.id);
    s.voices.clear();
    // This static outlives the scenes, so without the reset a lowered master volume would carry
    // into the next start.
    AudioListener::volume = 1;
    RecordingAudioBackend::Get().Clear();
}

}  // namespace detail

}  // namespace engine
