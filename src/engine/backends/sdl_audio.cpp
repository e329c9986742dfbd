#include "engine/backends/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kInitialChannels = 32;
}  // namespace

struct SdlAudio::Impl {
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        std::vector<uint8_t> bytes;  // the chunk points into these
        Mix_Chunk* chunk = nullptr;
        float peak = 1;  // the loudest sample as converted, fraction of full scale
    };
    // What each mixer channel was asked to play at, and the peak of its chunk.
    struct Level {
        float volume = 0;
        float peak = 0;
    };
    bool open = false;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::map<const AudioClip*, Converted> chunks;
    std::map<VoiceId, int> voiceChannel;
    std::vector<VoiceId> channelVoice;  // the voice each mixer channel was last given
    std::vector<Level> channelLevel;    // by channel, as channelVoice
    // The streamed voice: the mixer's music stream, decoding the clip's file as it plays. One at
    // a time; a newer streamed voice takes the stream over.
    VoiceId musicVoice = 0;
    Mix_Music* music = nullptr;
    float musicVolume = 0;                       // its own, before the headroom
    std::shared_ptr<const AudioClip> musicClip;  // holds the bytes the stream reads

    bool OwnsMusic(VoiceId id) const { return id != 0 && id == musicVoice && music; }

    void StopMusic() {
        if (music) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
        }
        music = nullptr;
        musicClip.reset();
        musicVoice = 0;
    }

    void StartMusic(VoiceId id, const VoiceStart& voice) {
        StopMusic();
        SDL_RWops* bytes = SDL_RWFromConstMem(voice.clip->encoded.data(),
                                              static_cast<int>(voice.clip->encoded.size()));
        music = bytes ? Mix_LoadMUSType_RW(bytes, MUS_OGG, 1) : nullptr;
        if (!music) {
            LogError("Audio: '", voice.clip->name, "' cannot be streamed: ", Mix_GetError());
            return;
        }
        musicVolume = Clamp01(voice.volume);
        Mix_VolumeMusic(MixerVolume(musicVolume));
        // -1 loops for ever; 0 plays it once.
        if (Mix_PlayMusic(music, voice.loop ? -1 : 0) < 0) {
            LogError("Audio: '", voice.clip->name, "' did not start: ", Mix_GetError());
            Mix_FreeMusic(music);
            music = nullptr;
            return;
        }
        musicClip = voice.clip;
        musicVoice = id;
    }

    // The channel of a voice that still owns it, or -1: a finished voice's channel may already
    // play a newer one.
    int ChannelOf(VoiceId id) const {
        auto it = voiceChannel.find(id);
        if (it == voiceChannel.end()) return -1;
        int ch = it->second;
        return channelVoice[ch] == id && Mix_Playing(ch) ? ch : -1;
    }

    const Converted* ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
        ForgetDeadClips();
        auto it = chunks.find(clip.get());
        if (it != chunks.end() && it->second.clip.lock() == clip) return &it->second;
        if (it != chunks.end()) Free(it->second);

        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels),
                              clip->sampleRate, format, static_cast<Uint8>(channels),
                              frequency) < 0) {
            LogError("Audio: clip '", clip->name, "' cannot be converted: ", SDL_GetError());
            return nullptr;
        }
        Converted c;
        c.clip = clip;
        size_t bytes = clip->samples.size() * sizeof(int16_t);
        c.bytes.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(c.bytes.data(), clip->samples.data(), bytes);
        cvt.buf = c.bytes.data();
        cvt.len = static_cast<int>(bytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            LogError("Audio: clip '", clip->name, "' cannot be converted: ", SDL_GetError());
            return nullptr;
        }
        // The conversion needed room for len_mult times the samples; the rest goes back.
        c.bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
        c.bytes.shrink_to_fit();
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
        if (!c.chunk) {
            LogError("Audio: clip '", clip->name, "' cannot be loaded: ", Mix_GetError());
            return nullptr;
        }
        // Resampling may overshoot the clip's own peak: the converted samples are measured.
        c.peak = format == AUDIO_S16SYS ? PeakOf(c.bytes) : 1.0f;
        Converted& kept = chunks[clip.get()] = std::move(c);
        return &kept;
    }

    static float PeakOf(const std::vector<uint8_t>& bytes) {
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t s;
            std::memcpy(&s, &bytes[i], 2);
            loudest = std::max(loudest, std::abs(int(s)));
        }
        return std::min(1.0f, float(loudest) / 32767.0f);
    }

    // Sets every sounding channel's mixer volume: its own, scaled by the mix's headroom.
    // `starting` counts as sounding though the mixer has not started it yet. Volumes round down,
    // so the mix stays under the ceiling.
    void Rebalance(int starting = -1) {
        std::vector<float> levels;
        std::vector<int> sounding;
        for (int ch = 0; ch < static_cast<int>(channelLevel.size()); ++ch) {
            if (ch != starting && !Mix_Playing(ch)) continue;
            sounding.push_back(ch);
            levels.push_back(channelLevel[size_t(ch)].volume * channelLevel[size_t(ch)].peak);
        }
        // The streamed music is never decoded whole, so its peak counts as full scale.
        if (music) levels.push_back(musicVolume);
        const float scale = MixHeadroom(levels);
        for (int ch : sounding)
            Mix_Volume(ch, MixerVolume(channelLevel[size_t(ch)].volume * scale));
        if (music) Mix_VolumeMusic(MixerVolume(musicVolume * scale));
    }

    static int MixerVolume(float volume) {
        return static_cast<int>(std::floor(Clamp01(volume) * MIX_MAX_VOLUME));
    }

    bool ChunkPlaying(const Mix_Chunk* chunk) const {
        for (int ch = 0; ch < static_cast<int>(channelVoice.size()); ++ch) {
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
        }
        return false;
    }

    // Converted data of clips nobody holds, once no channel plays it.
    void ForgetDeadClips() {
        for (auto it = chunks.begin(); it != chunks.end();) {
            if (it->second.clip.expired() && !ChunkPlaying(it->second.chunk)) {
                Free(it->second);
                it = chunks.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Free(Converted& c) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        c.chunk = nullptr;
    }

    int FreeChannel() {
        for (int ch = 0; ch < static_cast<int>(channelVoice.size()); ++ch) {
            if (!Mix_Playing(ch)) return ch;
        }
        // Every channel busy: double them.
        int first = static_cast<int>(channelVoice.size());
        channelVoice.resize(Mix_AllocateChannels(first * 2), 0);
        channelLevel.resize(channelVoice.size());
        return first < static_cast<int>(channelVoice.size()) ? first : -1;
    }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}
SdlAudio::~SdlAudio() {
    Shutdown();
}

namespace {

// Starts SDL audio and opens the mixer on the current audio driver; false, with the reason in
// `error`, when there is no device.
bool OpenMixerNow(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Runs `open` with the process's stderr sent to a temporary file, then logs what was written
// there line by line. The sound libraries under SDL print their probing of missing devices
// ("ALSA lib ... cannot find card '0'") straight to stderr; routed here those lines reach
// log.txt, and the console keeps the one line the game says about the outcome.
template <class Fn>
bool WithLibraryChatterLogged(Fn&& open) {
    std::fflush(stderr);
    std::FILE* chatter = std::tmpfile();
    const int console = chatter ? dup(STDERR_FILENO) : -1;
    if (console < 0 || dup2(fileno(chatter), STDERR_FILENO) < 0) {
        if (console >= 0) close(console);
        if (chatter) std::fclose(chatter);
        return open();
    }
    const bool opened = open();
    std::fflush(stderr);
    dup2(console, STDERR_FILENO);
    close(console);
    std::rewind(chatter);
    char line[512];
    while (std::fgets(line, sizeof line, chatter)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // A game warning or error logged meanwhile from another thread keeps its level.
        if (text.starts_with("[error] "))
            LogError(std::string_view(text).substr(8));
        else if (text.starts_with("[warning] "))
            LogWarning(std::string_view(text).substr(10));
        else if (!text.empty())
            Log("Audio: ", text);
    }
    std::fclose(chatter);
    return opened;
}

// OpenMixerNow, with what the sound libraries print on the way logged to the file.
bool OpenMixer(std::string& error) {
    return WithLibraryChatterLogged([&error] { return OpenMixerNow(error); });
}

}  // namespace

bool SdlAudio::Init() {
    Impl& s = *impl_;
    if (s.open) return true;
    std::string error;
    if (!OpenMixer(error)) {
        // A machine without a sound device still plays: SDL's dummy driver mixes into silence,
        // so timing and channels behave as they would with speakers.
        LogWarning("Audio: no sound device (", error, "); playing silently on the dummy driver");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!OpenMixer(error)) {
            LogError("Audio: the dummy sound driver did not start either: ", error);
            return false;
        }
    }
    int channels = 0;
    Mix_QuerySpec(&s.frequency, &s.format, &channels);
    s.channels = channels;
    s.channelVoice.assign(Mix_AllocateChannels(kInitialChannels), 0);
    s.channelLevel.assign(s.channelVoice.size(), {});
    s.open = true;
    return true;
}

void SdlAudio::Shutdown() {
    Impl& s = *impl_;
    if (!s.open) return;
    s.StopMusic();
    Mix_HaltChannel(-1);
    for (auto& [clip, converted] : s.chunks)
        s.Free(converted);
    s.chunks.clear();
    s.voiceChannel.clear();
    s.channelVoice.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

void SdlAudio::StartVoice(VoiceId id, const VoiceStart& voice) {
    Impl& s = *impl_;
    if (!s.open || !voice.clip) return;
    if (voice.clip->streamed()) {
        s.StartMusic(id, voice);
        s.Rebalance();
        return;
    }
    if (voice.clip->samples.empty()) return;
    const Impl::Converted* converted = s.ChunkFor(voice.clip);
    if (!converted) return;
    int ch = s.FreeChannel();
    if (ch < 0) {
        LogWarning("Audio: no free channel for '", voice.clip->name, "'");
        return;
    }
    // The volumes go on before the channel starts, so the first samples are not too loud.
    s.channelLevel[size_t(ch)] = {Clamp01(voice.volume), converted->peak};
    s.Rebalance(ch);
    if (Mix_PlayChannel(ch, converted->chunk, voice.loop ? -1 : 0) < 0) {
        LogError("Audio: '", voice.clip->name, "' did not start: ", Mix_GetError());
        return;
    }
    // A voice that owned this channel before is over.
    s.voiceChannel.erase(s.channelVoice[ch]);
    s.channelVoice[ch] = id;
    s.voiceChannel[id] = ch;
}

void SdlAudio::StopVoice(VoiceId id) {
    Impl& s = *impl_;
    if (!s.open) return;
    if (s.OwnsMusic(id)) {
        s.StopMusic();
        s.Rebalance();
    }
    if (int ch = s.ChannelOf(id); ch >= 0) {
        Mix_HaltChannel(ch);
        s.Rebalance();
    }
    s.voiceChannel.erase(id);
}

void SdlAudio::PauseVoice(VoiceId id) {
    if (!impl_->open) return;
    if (impl_->OwnsMusic(id)) Mix_PauseMusic();
    if (int ch = impl_->ChannelOf(id); ch >= 0) Mix_Pause(ch);
}

void SdlAudio::ResumeVoice(VoiceId id) {
    if (!impl_->open) return;
    if (impl_->OwnsMusic(id)) Mix_ResumeMusic();
    if (int ch = impl_->ChannelOf(id); ch >= 0) Mix_Resume(ch);
}

void SdlAudio::SetVoiceVolume(VoiceId id, float volume) {
    if (!impl_->open) return;
    if (impl_->OwnsMusic(id)) {
        impl_->musicVolume = Clamp01(volume);
        impl_->Rebalance();
    }
    if (int ch = impl_->ChannelOf(id); ch >= 0) {
        impl_->channelLevel[size_t(ch)].volume = Clamp01(volume);
        impl_->Rebalance();
    }
}

bool SdlAudio::IsVoiceLive(VoiceId id) const {
    const Impl& s = *impl_;
    if (!s.open) return false;
    if (s.OwnsMusic(id)) return Mix_PlayingMusic() != 0;
    return s.ChannelOf(id) >= 0;
}

float SdlAudio::MixedVolume(VoiceId id) const {
    if (!impl_->open) return 0;
    int ch = impl_->ChannelOf(id);
    return ch >= 0 ? static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME : 0;
}

}  // namespace engine
