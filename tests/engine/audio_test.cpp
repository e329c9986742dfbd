/*
 * Checks how an AudioSource plays, pauses, loops and ends its voices, what volume they get, and
 * how WAV and Ogg data become clips. The recording backend lists the voices started in played()
 * and those sounding now in live(); tests act on the source, step the harness to move the clock
 * and then read these lists. The fixture boots a scene with one listener and one source. Clips for
 * the voice tests are silent and built in memory, the WAV tests build their files byte by byte,
 * and the last test sends whole files through the asset system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// [SECTION] Helpers

void Put16(std::string& b, unsigned v) {
    // WAV numbers have the low byte first on every machine, so the bytes are taken out by shifting
    // instead of being copied from memory: 0x1234 is written as 0x34, 0x12.
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
}
void Put32(std::string& b, uint32_t v) {
    // Low half first, which together with Put16 puts all four bytes in rising order: 16 becomes 10
    // 00 00 00 in hex.
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// A PCM WAV file: RIFF header, a "fmt " chunk, a LIST chunk to skip, then the data chunk.
// `samples` are raw: 0..255 for 8 bits, signed for 16.
std::string WavBytes(int channels, int rate, int bits, const std::vector<int>& samples) {
    std::string data;
    for (int s : samples) {
        // An 8-bit sample is one unsigned byte. A 16-bit one is signed, and the cast with its mask
        // keeps the two's complement bits, so -1 is written as 0xffff.
        if (bits == 8) {
            data += char(s);
        } else {
            Put16(data, unsigned(s) & 0xffff);
        }
    }
    std::string b = "RIFF";
    // Counts the bytes after this field: 4 for "WAVE", 24 for the fmt chunk (8 of header, 16 of
    // body), 12 for LIST (8 of header, 3 of body, 1 of padding), 8 for the data header, then the
    // samples. A change to any chunk has to be carried over here.
    Put32(b, uint32_t(4 + 24 + 12 + 8 + data.size()));
    b += "WAVEfmt ";
    Put32(b, 16);
    // 1 is the format tag for integer PCM.
    Put16(b, 1);
    Put16(b, unsigned(channels));
    Put32(b, uint32_t(rate));
    // Bytes per second, followed by the bytes of one frame: 16-bit stereo at 8000 Hz gives 32000
    // and 4.
    Put32(b, uint32_t(rate * channels * bits / 8));
    Put16(b, unsigned(channels * bits / 8));
    Put16(b, unsigned(bits));
    b += "LIST";
    Put32(b, 3);  // odd: a pad byte follows
    // The length 4 takes in the NUL as the pad byte, which the chunk size of 3 does not count. A
    // reader that forgets the padding looks for "data" one byte too early.
    b += std::string("abc\0", 4);
    b += "data";
    Put32(b, uint32_t(data.size()));
    return b + data;
}

// A silent mono clip of `seconds`, made in memory.
std::shared_ptr<const AudioClip> Clip(std::string name, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = 1;
    clip->sampleRate = 1000;
    // At 1000 samples a second, 0.25 s are 250 samples. Rounding keeps a product that falls just
    // below a whole number from losing a sample, and resize fills the new samples with 0, which is
    // silence.
    clip->samples.resize(size_t(std::lround(seconds * 1000)));
    return clip;
}

// A file that cannot be opened gives an empty string, so callers have to check for that. The
// buffer iterator takes each byte as it is and does not skip white space.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Boot([this](Scene&) {
            listener = GameObject::Create("Camera")->AddComponent<AudioListener>();
            source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        });
    }
    // There is one recorder, reached through Get, yet the tests index played() from 0. They count
    // on the record being empty after each boot.
    const RecordingAudioBackend& rec() const { return RecordingAudioBackend::Get(); }

    engine::testing::Harness h;
    // Borrowed from the scene that SetUp boots. A test that boots another scene has to use
    // pointers of its own.
    AudioListener* listener = nullptr;
    AudioSource* source = nullptr;
};

// [SECTION] Voices

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainVoice) {
    source->clip = Clip("Music", 10);
    source->Play();
    source->PlayOneShot(Clip("Click", 0.25));
    source->PlayOneShot(Clip("Wow", 0.5));
    h.Step();
    // played() lists voices in the order they were started: the main voice at 0, then the two
    // one-shots.
    ASSERT_EQ(rec().live().size(), 3u);
    EXPECT_FALSE(rec().played()[0].oneShot);
    EXPECT_TRUE(rec().played()[1].oneShot);
    EXPECT_TRUE(rec().played()[2].oneShot);
    EXPECT_EQ(rec().played()[1].startTime, rec().played()[2].startTime);

    // A little more than 0.3 s has passed, so the click of 0.25 s is over and the sound of 0.5 s
    // is not. After another 0.3 s only the music is left.
    h.RunFor(0.3);
    auto live = rec().live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].clip, "Music");
    EXPECT_EQ(live[1].clip, "Wow");
    h.RunFor(0.3);
    EXPECT_EQ(rec().live().size(), 1u);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, PlayLastsTheClipLengthOnTheUnscaledClock) {
    Time::timeScale = 0;  // a paused game still plays its sounds
    source->clip = Clip("Top1", 0.5);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    h.RunFor(0.45);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.45, 1e-3);
    h.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(rec().live().empty());
    // stopped marks a voice that was cut off; one that ran to its end leaves it false.
    EXPECT_FALSE(rec().played().back().stopped);

    // Play while playing restarts; Stop ends at once.
    source->Play();
    h.RunFor(0.2);
    source->Play();
    // The three are the voice that ran out, the one cut off by the second Play, and the one which
    // that call started.
    ASSERT_EQ(rec().played().size(), 3u);
    EXPECT_TRUE(rec().played()[1].stopped);
    EXPECT_NEAR(source->time(), 0, 1e-9);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(rec().played()[2].stopped);
    EXPECT_TRUE(rec().live().empty());
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
    source->clip = Clip("Theme", 0.5);
    source->loop = true;
    source->Play();
    // 1.6 s on a clip of 0.5 s are three rounds and 0.1 s more. time() is expected near 0.1, the
    // place within the clip and not the time since Play, and the rounds must all belong to a
    // single voice.
    h.RunFor(1.6);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(rec().live().size(), 1u);
    EXPECT_TRUE(rec().played().back().loop);
    EXPECT_NEAR(source->time(), std::fmod(1.6, 0.5), 1e-3);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(rec().live().empty());
}

TEST_F(AudioTest, PauseHoldsTheVoiceWhereItIs) {
    source->clip = Clip("Top2", 0.5);
    source->Play();
    h.RunFor(0.2);
    source->Pause();
    // Longer than the whole clip, so a voice whose clock ran on during the pause would be over by
    // now.
    h.RunFor(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(rec().live().empty());
    EXPECT_NEAR(source->time(), 0.2, 1e-3);
    source->UnPause();
    // 0.2 s before the pause and 0.25 s after it make 0.45 s of 0.5 s, so the voice still sounds.
    // The next 0.1 s takes it past the end.
    h.RunFor(0.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(rec().live().size(), 1u);
    h.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(rec().live().empty());
}

TEST_F(AudioTest, RecordedVolumeIsFinal) {
    struct Case {
        float sourceVolume, scale, master;
        bool mute;
        float recorded;
    };
    // The recorded volume is source volume times scale times master volume, 0 when muted and never
    // above 1: 0.5 * 0.5 * 1 gives 0.25, while 2 * 3 * 1 comes out as 1.
    const Case cases[] = {
        {1, 1, 1, false, 1},         {0.5f, 1, 1, false, 0.5f}, {0.5f, 0.5f, 1, false, 0.25f},
        {1, 1, 0.25f, false, 0.25f}, {1, 1, 1, true, 0},        {2, 3, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceVolume << " " << c.scale << " " << c.master);
        source->volume = c.sourceVolume;
        source->mute = c.mute;
        AudioListener::volume = c.master;
        source->PlayOneShot(Clip("Nice", 1), c.scale);
        // The clips last a second and no time passes in the loop, so earlier voices are still
        // there; back() picks the one just started.
        EXPECT_FLOAT_EQ(rec().played().back().volume, c.recorded);
    }

    // Changes reach a playing voice in the frame they are made.
    AudioListener::volume = 1;
    source->mute = false;
    source->volume = 1;
    source->clip = Clip("Music", 10);
    source->Play();
    // Set after Play, so the voice began at 1 and the next step has to bring it to 0.3. volume on
    // a record is the value at the start, currentVolume the one that follows changes.
    source->volume = 0.3f;
    h.Step();
    EXPECT_FLOAT_EQ(rec().played().back().currentVolume, 0.3f);
}

// Behind a loading screen the listener is off: voices go on, silently.
TEST_F(AudioTest, WithoutAnEnabledListenerVoicesPlayAtVolumeZero) {
    listener->SetEnabled(false);
    source->clip = Clip("Music", 10);
    source->Play();
    // The silence holds from the start of the voice, with no step in between, and the voice still
    // counts as playing and live.
    EXPECT_EQ(rec().played().back().volume, 0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(rec().live().size(), 1u);

    listener->SetEnabled(true);
    // A voice that is already sounding takes on the new listener state only when a frame runs.
    h.Step();
    EXPECT_EQ(rec().played().back().currentVolume, 1);

    // Destroying the listener has to silence the voices just as disabling it does. The pointer
    // must not be used after this line.
    DestroyImmediate(&listener->gameObject());
    h.Step();
    EXPECT_EQ(rec().played().back().currentVolume, 0);
}

TEST_F(AudioTest, AnInactiveSourceStopsAndRefusesToPlay) {
    source->clip = Clip("Music", 10);
    source->loop = true;
    source->Play();
    source->PlayOneShot(Clip("Click", 5));
    // Ends both voices, the looping main one and the one-shot.
    source->gameObject().SetActive(false);
    EXPECT_TRUE(rec().live().empty());
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->PlayOneShot(Clip("Click", 5));
    // The two are the voices from before; the refused calls add no record, only a warning each.
    EXPECT_EQ(rec().played().size(), 2u);
    EXPECT_EQ(h.log().Count("cannot play while disabled or inactive"), 2);

    // Taken away before the object is switched on again, since a source that still had its clip
    // could start by itself, as the next test shows, and spoil the count of 2.
    source->clip = nullptr;
    source->gameObject().SetActive(true);
    source->Play();
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "Speaker: Play with no clip"));
    EXPECT_EQ(rec().played().size(), 2u);
}

TEST_F(AudioTest, PlayOnAwakeWaitsForTheClipSetAfterAddComponent) {
    AudioSource* music = nullptr;
    h.Boot([&music](Scene&) {
        GameObject::Create("Camera")->AddComponent<AudioListener>();
        music = GameObject::Create("Music")->AddComponent<AudioSource>();
        // AddComponent has already returned here, so a source that began to play inside that call
        // would have found no clip. The step below is what has to start it.
        music->clip = Clip("Theme", 1);
    });
    h.Step();
    EXPECT_TRUE(music->isPlaying());
    // Switching the object off and on starts the clip anew, without a step, which makes the second
    // record.
    music->gameObject().SetActive(false);
    music->gameObject().SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(rec().played().size(), 2u);
}

// [SECTION] Clips

TEST(AudioClipTest, WavSamplesBecomeSixteenBit) {
    struct Case {
        int channels, rate, bits;
        std::vector<int> raw;
        std::vector<int16_t> expected;
    };
    // 8-bit samples have silence at 128, so 128 is taken off and the rest multiplied by 256: 255
    // gives 127 * 256 = 32512, and 64 gives -64 * 256 = -16384. 16-bit samples pass through
    // unchanged.
    const Case cases[] = {
        {1, 8000, 8, {0, 128, 255, 64}, {-32768, 0, 32512, -16384}},
        {2, 44100, 16, {-32768, 32767, 0, -1}, {-32768, 32767, 0, -1}},
        {2, 22050, 8, {128, 0, 255, 128, 1, 2}, {0, -32768, 32512, 0, -32512, -32256}},
        {1, 11025, 16, {1000, -1000, 7}, {1000, -1000, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " ch " << c.bits << " bit");
        std::string error;
        auto clip = AudioClip::FromWav("Tone", WavBytes(c.channels, c.rate, c.bits, c.raw), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "Tone");
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->samples, c.expected);
        // raw counts the samples of all channels, while a frame holds one for each channel: 6
        // values in stereo are 3 frames, and the length is 3 / 22050 s.
        EXPECT_EQ(clip->frameCount(), int64_t(c.raw.size()) / c.channels);
        EXPECT_DOUBLE_EQ(clip->length(), double(c.raw.size()) / c.channels / c.rate);
    }
}

TEST(AudioClipTest, BrokenWavFilesFailWithAReason) {
    const std::string good = WavBytes(2, 8000, 16, std::vector<int>(64, 5));
    struct Case {
        const char* what;
        // Takes the string by value, so each row changes a copy and the good file stays whole for
        // the next one.
        std::function<std::string(std::string)> edit;
        const char* reason;
    };
    // The offsets follow the layout of WavBytes: 12 bytes of RIFF header and 8 of chunk header put
    // the format tag at 20, channels at 22, rate at 24 and bits at 34. New values are written low
    // byte first, with their lengths given because they contain NULs. Cutting 10 bytes off leaves
    // the data size at 128 with only 118 bytes there.
    const Case cases[] = {
        {"truncated data", [](std::string b) { return b.substr(0, b.size() - 10); }, "cut short"},
        {"truncated header", [](std::string b) { return b.substr(0, 20); }, "cut short"},
        {"empty", [](std::string) { return std::string(); }, "not a WAV file"},
        {"other container", [](std::string b) { return b.replace(0, 4, "RIFX"); },
         "not a WAV file"},
        {"float samples", [](std::string b) { return b.replace(20, 2, "\x03\x00", 2); },
         "format 3"},
        {"24-bit", [](std::string b) { return b.replace(34, 2, "\x18\x00", 2); }, "24 bits"},
        {"six channels", [](std::string b) { return b.replace(22, 2, "\x06\x00", 2); },
         "channel count 6"},
        {"rate 0", [](std::string b) { return b.replace(24, 4, std::string(4, '\0')); },
         "bad sample rate 0"},
        {"no data chunk", [](std::string b) { return b.replace(b.find("data"), 4, "junk"); },
         "no \"data\" chunk"},
        {"no samples", [](std::string) { return WavBytes(1, 8000, 16, {}); }, "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(AudioClip::FromWav("Bad", c.edit(good), error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A short Ogg clip keeps its samples; a music track, longer than kStreamSeconds, keeps its file
// instead and is just as long: the same frames as decoding it whole gives.
TEST_F(AudioTest, LongOggClipsAreStreamedAndKeepTheirLength) {
    struct Case {
        const char* path;
        bool streamed;
    };
    const Case cases[] = {
        {CATWALK_TEST_FIXTURES "/audio/tone_stereo.ogg", false},
        {CATWALK_CONTENT_DIR "/Audio/Music/new_york.ogg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string bytes = ReadBytes(c.path);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        auto clip = AudioClip::FromOgg("Clip", bytes, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->streamed(), c.streamed);
        // Ties the flag to the limit itself; a clip of exactly kStreamSeconds is not streamed.
        EXPECT_EQ(clip->streamed(), clip->length() > AudioClip::kStreamSeconds);
        EXPECT_EQ(clip->samples.empty(), c.streamed);
        // Works for both kinds of clip, although a streamed one has an empty samples vector. A
        // frame has one sample for each channel, hence the product below.
        const std::vector<int16_t> decoded = clip->DecodeSamples();
        EXPECT_EQ(int64_t(decoded.size()), clip->frameCount() * clip->channels);
        if (!c.streamed) {
            EXPECT_EQ(decoded, clip->samples);
        }
    }
}

// Clips load through the asset system by extension; a bad file fails the load with one line.
TEST_F(AudioTest, ClipsLoadAsAssets) {
    engine::testing::TempDir content;
    const fs::path root = content.path();
    // 0.5 s of sine tones (440 Hz left, 660 Hz right), stereo, 22050 Hz, Vorbis.
    const std::string ogg = ReadBytes(CATWALK_TEST_FIXTURES "/audio/tone_stereo.ogg");
    ASSERT_FALSE(ogg.empty());
    // 11025 mono samples at 11025 Hz last exactly 1 s, the length expected in the first row.
    const std::string wav = WavBytes(1, 11025, 16, std::vector<int>(11025, 100));
    struct Case {
        std::string address, bytes;
        const char* reason;  // null: loads
        int channels, rate;
        double length;
    };
    // The extension chooses the decoder, whatever its case, and the content then has to fit: WAV
    // bytes under ".ogg" fail, and so does a good WAV under ".mp3". The first 200 bytes of the WAV
    // hold its headers, 56 bytes in all, and only part of the samples.
    const Case cases[] = {
        {"Sfx/Top1.wav", wav, nullptr, 1, 11025, 1.0},
        {"Music/tone_stereo.OGG", ogg, nullptr, 2, 22050, 0.5},
        {"Sfx/Cut.wav", wav.substr(0, 200), "cut short", 0, 0, 0},
        {"Music/cut.ogg", ogg.substr(0, ogg.size() / 2), "cannot be decoded", 0, 0, 0},
        {"Music/fake.ogg", wav, "not an Ogg file", 0, 0, 0},
        {"Sfx/Top1.mp3", wav, "unsupported audio file type \".mp3\"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Folders that an earlier row has made are left as they are, so rows can share one.
        fs::create_directories((root / c.address).parent_path());
        std::ofstream(root / c.address, std::ios::binary) << c.bytes;
    }
    Assets::SetContentRoot(root.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        LogCapture log;
        auto handle = Assets::LoadAsync<AudioClip>(c.address);
        h.Step();
        if (!c.reason) {
            ASSERT_EQ(handle.Status(), AsyncStatus::Succeeded);
            auto clip = handle.Result();
            EXPECT_EQ(clip->name, fs::path(c.address).stem().string());
            EXPECT_EQ(clip->channels, c.channels);
            EXPECT_EQ(clip->sampleRate, c.rate);
            EXPECT_NEAR(clip->length(), c.length, 1e-6);
            // A good load has to be silent at every level, warnings included.
            EXPECT_EQ(log.Lines().size(), 0u);
        } else {
            EXPECT_EQ(handle.Status(), AsyncStatus::Failed);
            // An ASSERT, because the message further down reads the first line and needs it to
            // exist.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.address));
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << log.Lines()[0].text;
        }
    }
    // AudioTest has no TearDown to put the content root back, so it is done here, while the
    // temporary folder still exists.
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
}

}  // namespace
}  // namespace engine
