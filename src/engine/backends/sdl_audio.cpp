#include "engine/backends/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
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
    };
    bool open = false;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::map<const AudioClip*, Converted> chunks;
    std::map<VoiceId, int> voiceChannel;
    std::vector<VoiceId> channelVoice;  // the voice each mixer channel was last given
    // The streamed voice: the mixer's music stream, decoding the clip's file as it plays. One at
    // a time; a newer streamed voice takes the stream over.
    VoiceId musicVoice = 0;
    Mix_Music* music = nullptr;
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
        Mix_VolumeMusic(static_cast<int>(std::lround(Clamp01(voice.volume) * MIX_MAX_VOLUME)));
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

    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
        ForgetDeadClips();
        auto it = chunks.find(clip.get());
        if (it != chunks.end() && it->second.clip.lock() == clip) return it->second.chunk;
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
        Mix_Chunk* chunk = c.chunk;
        chunks[clip.get()] = std::move(c);
        return chunk;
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
bool OpenMixer(std::string& error) {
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
        return;
    }
    if (voice.clip->samples.empty()) return;
    Mix_Chunk* chunk = s.ChunkFor(voice.clip);
    if (!chunk) return;
    int ch = s.FreeChannel();
    if (ch < 0) {
        LogWarning("Audio: no free channel for '", voice.clip->name, "'");
        return;
    }
    // The volume goes on before the channel starts, so the first samples are not too loud.
    Mix_Volume(ch, static_cast<int>(std::lround(Clamp01(voice.volume) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, voice.loop ? -1 : 0) < 0) {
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
    if (s.OwnsMusic(id)) s.StopMusic();
    if (int ch = s.ChannelOf(id); ch >= 0) Mix_HaltChannel(ch);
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
    const int level = static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
    if (impl_->OwnsMusic(id)) Mix_VolumeMusic(level);
    if (int ch = impl_->ChannelOf(id); ch >= 0) Mix_Volume(ch, level);
}

bool SdlAudio::IsVoiceLive(VoiceId id) const {
    const Impl& s = *impl_;
    if (!s.open) return false;
    if (s.OwnsMusic(id)) return Mix_PlayingMusic() != 0;
    return s.ChannelOf(id) >= 0;
}

}  // namespace engine
