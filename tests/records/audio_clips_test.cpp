// The shipped sounds: every clip the audio catalogue names loads through the engine's clip loader
// and suits its use. Effects and reaction words are short mono clips, music loops run 16 to 30
// seconds and join without a click; none reaches full scale and none is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/testing/harness.h"
#include "records/catalogue_loader.h"

namespace {

// One channel of a clip, full scale 1.
struct ChannelLevels {
    double peak = 0;
    double rms = 0;
    double loudStep = 0;  // the step between neighbouring samples only 1 in 1000 exceeds
    double joinStep = 0;  // from the last sample back to the first, as a loop plays it
};

ChannelLevels Measure(const engine::AudioClip& clip, const std::vector<int16_t>& samples,
                      int channel) {
    const int64_t frames = clip.frameCount();
    auto at = [&](int64_t frame) {
        return samples[size_t(frame * clip.channels + channel)] / 32768.0;
    };
    ChannelLevels levels;
    double power = 0;
    std::vector<double> steps;
    for (int64_t frame = 0; frame < frames; ++frame) {
        levels.peak = std::max(levels.peak, std::abs(at(frame)));
        power += at(frame) * at(frame);
        if (frame > 0) steps.push_back(std::abs(at(frame) - at(frame - 1)));
    }
    levels.rms = std::sqrt(power / double(frames));
    if (!steps.empty()) {
        auto loud = steps.begin() + ptrdiff_t(steps.size() * 999 / 1000);
        std::nth_element(steps.begin(), loud, steps.end());
        levels.loudStep = *loud;
    }
    levels.joinStep = std::abs(at(0) - at(frames - 1));
    return levels;
}

TEST(ShippedAudio, EveryCatalogueClipLoadsAndSuitsItsUse) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    std::vector<ContentProblem> problems;
    const AudioClipData data = LoadAudioClipData(DefaultContentRoot(), &problems);
    ASSERT_TRUE(problems.empty()) << problems.front().field << ": " << problems.front().message;
    ASSERT_EQ(data.clipList.size(), size_t(kClipNameCount));
    ASSERT_FALSE(data.bgAudioClips.empty());

    // One row per clip the catalogue names: the effects and words, then a loop per map.
    struct Case {
        std::string address;
        double minSeconds, maxSeconds;
        bool loop;
    };
    std::vector<Case> cases;
    for (const AudioClipEntry& entry : data.clipList)
        cases.push_back({entry.clipReference, 0.1, 2.0, false});
    for (const std::string& address : data.bgAudioClips)
        cases.push_back({address, 16.0, 30.0, true});

    std::vector<engine::AssetHandle<engine::AudioClip>> handles;
    for (const Case& c : cases)
        handles.push_back(engine::Assets::LoadAsync<engine::AudioClip>(c.address));
    ASSERT_TRUE(h.RunUntil(
        [&] {
            return std::all_of(handles.begin(), handles.end(),
                               [](const auto& handle) { return handle.IsDone(); });
        },
        1.0));

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.address);
        ASSERT_EQ(handles[i].Status(), engine::AsyncStatus::Succeeded);
        const engine::AudioClip& clip = *handles[i].Result();
        if (!c.loop) {
            EXPECT_EQ(clip.channels, 1) << "effects and words are mono";
        }
        EXPECT_GE(clip.length(), c.minSeconds);
        EXPECT_LE(clip.length(), c.maxSeconds);
        // Music is streamed: its samples are decoded here.
        const std::vector<int16_t> samples = clip.DecodeSamples();
        ASSERT_EQ(int64_t(samples.size()), clip.frameCount() * clip.channels);
        for (int channel = 0; channel < clip.channels; ++channel) {
            const ChannelLevels levels = Measure(clip, samples, channel);
            EXPECT_LT(levels.peak, 0.99) << "channel " << channel << " clips";
            EXPECT_GT(levels.rms, 0.02) << "channel " << channel << " is nearly silent";
            if (c.loop) {
                EXPECT_LE(levels.joinStep, levels.loudStep)
                    << "channel " << channel << " clicks where the loop joins";
            }
        }
    }
}

}  // namespace
