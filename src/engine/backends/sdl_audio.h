// The sound backend: plays the audio module's voices through SDL2_mixer, one mixer channel per
// voice. Decoded clips (16-bit samples) are converted once to the device's format and kept while
// the clip lives or a channel still plays it. A streamed clip (the music) plays on the mixer's
// music stream, decoded from the clip's file as it plays; one streamed voice sounds at a time,
// the newest. The mix of the channels keeps its headroom: each time a voice starts, stops or
// changes volume, every sounding channel is scaled by MixHeadroom, so their sum never reaches
// full scale (a burst of effects sounds a little quieter instead of clipping, until the next
// change lets the voices back up).
#pragma once

#include <memory>

#include "engine/audio/audio.h"

namespace engine {

class SdlAudio final : public AudioBackend {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default device (44.1 kHz stereo); false, with SDL's reason logged, when there is
    // none.
    bool Init() override;
    void Shutdown() override;
    void StartVoice(VoiceId id, const VoiceStart& voice) override;
    void StopVoice(VoiceId id) override;
    void PauseVoice(VoiceId id) override;
    void ResumeVoice(VoiceId id) override;
    void SetVoiceVolume(VoiceId id, float volume) override;

    // True while the voice holds a channel (or the music stream) that is playing or paused.
    bool IsVoiceLive(VoiceId id) const;
    // The volume the mixer plays the voice at, headroom included, 0 to 1; 0 when it is not live.
    float MixedVolume(VoiceId id) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
