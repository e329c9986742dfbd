// The SDL2_mixer backend on SDL's dummy audio device: voices hold channels, ids of voices that
// are over never touch the channel's next voice, more voices than channels still play, the mix
// keeps its headroom, and streamed music plays beside them, the newest streamed voice taking the
// stream over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backends/sdl_audio.h"

using namespace engine;

namespace {

std::shared_ptr<const AudioClip> Tone(int channels, int rate, double seconds,
                                      double amplitude = 8000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->channels = channels;
    clip->sampleRate = rate;
    auto frames = static_cast<size_t>(rate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(amplitude * std::sin(static_cast<double>(i) * 0.05));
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

// A burst of loud effects over the music is scaled down together so that their peaks cannot add
// up to full scale; a quiet mix keeps its volumes, and as the burst ends the rest comes back up.
TEST_F(SdlAudioTest, TheMixNeverReachesFullScale) {
    const double loud = 0.7 * 32767, quiet = 0.2 * 32767;
    auto music = Tone(2, 22050, 2.0, quiet);
    auto effect = Tone(1, 22050, 2.0, loud);
    audio_.StartVoice(1, {music, 1, true, false});
    audio_.StartVoice(2, {effect, 0.5f, true, true});
    // 0.2 + 0.5 x 0.7: under the ceiling, nothing changes.
    EXPECT_FLOAT_EQ(audio_.MixedVolume(1), 1);
    EXPECT_NEAR(audio_.MixedVolume(2), 0.5f, 1.0f / 128);
    for (VoiceId id = 3; id <= 6; ++id)
        audio_.StartVoice(id, {effect, 1, true, true});
    // Four more loud effects: the sum of every voice's level times its peak stays under it.
    float sum = audio_.MixedVolume(1) * 0.2f + audio_.MixedVolume(2) * 0.7f;
    for (VoiceId id = 3; id <= 6; ++id)
        sum += audio_.MixedVolume(id) * 0.7f;
    EXPECT_LE(sum, kMixCeiling + 0.01f);
    EXPECT_GT(sum, kMixCeiling - 0.05f) << "scaled no more than needed";
    // The voices keep their balance: an effect at 1 is twice the one at 0.5.
    EXPECT_NEAR(audio_.MixedVolume(3), 2 * audio_.MixedVolume(2), 2.0f / 128);
    for (VoiceId id = 2; id <= 6; ++id)
        audio_.StopVoice(id);
    EXPECT_FLOAT_EQ(audio_.MixedVolume(1), 1);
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
