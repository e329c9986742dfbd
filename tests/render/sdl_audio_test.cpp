// The SDL2_mixer backend on SDL's dummy audio device: voices hold channels, ids of voices that
// are over never touch the channel's next voice, and more voices than channels still play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/backends/sdl_audio.h"

using namespace engine;

namespace {

std::shared_ptr<const AudioClip> Tone(int channels, int rate, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->channels = channels;
    clip->sampleRate = rate;
    auto frames = static_cast<size_t>(rate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
        for (int c = 0; c < channels; ++c)
            clip->samples.push_back(v);
    }
    return clip;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!audio_.Init()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    }
    SdlAudio audio_;
};

TEST_F(SdlAudioTest, AStaleVoiceIdLeavesTheChannelsNewVoiceAlone) {
    auto clip = Tone(1, 22050, 2.0);
    audio_.StartVoice(1, {clip, 1, true, false});
    EXPECT_TRUE(audio_.IsVoiceLive(1));
    audio_.StopVoice(1);
    EXPECT_FALSE(audio_.IsVoiceLive(1));

    // Voice 2 takes the channel voice 1 had; late calls about voice 1 must not reach it.
    audio_.StartVoice(2, {clip, 1, true, false});
    audio_.StopVoice(1);
    audio_.PauseVoice(1);
    EXPECT_TRUE(audio_.IsVoiceLive(2));
    audio_.PauseVoice(2);
    EXPECT_TRUE(audio_.IsVoiceLive(2)) << "a paused voice keeps its channel";
    audio_.ResumeVoice(2);
    audio_.StopVoice(2);
    EXPECT_FALSE(audio_.IsVoiceLive(2));
}

TEST_F(SdlAudioTest, MoreVoicesThanChannelsAllPlayInAnyFormat) {
    auto mono = Tone(1, 22050, 2.0);
    auto stereo = Tone(2, 48000, 2.0);
    for (VoiceId id = 1; id <= 40; ++id)
        audio_.StartVoice(id, {id % 2 ? mono : stereo, 0.5f, true, false});
    for (VoiceId id = 1; id <= 40; ++id)
        EXPECT_TRUE(audio_.IsVoiceLive(id)) << "voice " << id;
    audio_.Shutdown();
    EXPECT_FALSE(audio_.IsVoiceLive(1));
}

}  // namespace
