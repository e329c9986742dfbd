// The SDL2_mixer backend on SDL's dummy audio device: voices hold channels, ids of voices that
// are over never touch the channel's next voice, more voices than channels still play, and
// streamed music plays beside them, the newest streamed voice taking the stream over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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

// A music track from the game's content: long enough to be streamed.
std::shared_ptr<const AudioClip> Music() {
    std::ifstream in(CATWALK_CONTENT_DIR "/Audio/Music/london.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    return AudioClip::FromOgg("london", bytes, error);
}

TEST_F(SdlAudioTest, StreamedMusicPlaysBesideChannelsAndTheNewestTakesTheStream) {
    auto music = Music();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->streamed());
    auto effect = Tone(1, 22050, 2.0);
    audio_.StartVoice(1, {music, 1, true, false});
    audio_.StartVoice(2, {effect, 1, true, false});
    EXPECT_TRUE(audio_.IsVoiceLive(1));
    EXPECT_TRUE(audio_.IsVoiceLive(2));
    audio_.PauseVoice(1);
    EXPECT_TRUE(audio_.IsVoiceLive(1)) << "paused music keeps the stream";
    audio_.ResumeVoice(1);
    audio_.SetVoiceVolume(1, 0.5f);

    audio_.StartVoice(3, {music, 1, false, false});
    EXPECT_FALSE(audio_.IsVoiceLive(1)) << "the newer streamed voice took the stream";
    EXPECT_TRUE(audio_.IsVoiceLive(3));
    audio_.StopVoice(1);  // late news of the old voice leaves the new one alone
    EXPECT_TRUE(audio_.IsVoiceLive(3));
    EXPECT_TRUE(audio_.IsVoiceLive(2));
    audio_.StopVoice(3);
    EXPECT_FALSE(audio_.IsVoiceLive(3));
    EXPECT_TRUE(audio_.IsVoiceLive(2)) << "stopping the music leaves the channels playing";
}

}  // namespace
