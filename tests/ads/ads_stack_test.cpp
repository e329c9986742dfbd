/*
 * Checks how simulator settings for the ad stack are read and combined. A spec is a
 * comma-separated list of key=value pairs that ApplyAdsSpec writes into the configuration,
 * returning a refusal text when it does not accept them. LoadAdsStackConfig starts from defaults,
 * applies the file in the data directory and then the command line.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads_game/ads_stack.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"

namespace {

TEST(AdsSpec, ATestersSettingsApplyWholeOrNotAtAll) {
    struct Case {
        const char* spec;
        bool applies;
        float fill;
        double latency;
    };
    // Refused specs expect the defaults, a fill of 0.9 and a latency of 1. In
    // "fill=0.5,latency=-1" the first pair is valid, yet fill must stay 0.9 because the second is
    // refused.
    const Case cases[] = {
        {"", true, 0.9f, 1},
        {"fill=0.5,latency=2", true, 0.5f, 2},
        {"fill=0", true, 0, 1},
        {"fill=1.5", false, 0.9f, 1},
        {"fill=0.5,latency=-1", false, 0.9f, 1},
        {"fill=abc", false, 0.9f, 1},
        {"colour=red", false, 0.9f, 1},
        {"fill", false, 0.9f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        AdsStackConfig config;
        std::string refusal = ApplyAdsSpec(config, c.spec);
        EXPECT_EQ(refusal.empty(), c.applies) << refusal;
        EXPECT_FLOAT_EQ(config.mediation.fillRate, c.fill);
        // One fill key sets both the mediation and the mobile ads configuration.
        EXPECT_FLOAT_EQ(config.mobileAds.fillRate, c.fill);
        EXPECT_DOUBLE_EQ(config.mediation.loadLatencySeconds, c.latency);
    }
    AdsStackConfig config;
    ASSERT_EQ(ApplyAdsSpec(config, "viewer=watch,rewarded=close,shows=fail"), "");
    EXPECT_EQ(config.mediation.viewer, sdk::ViewerBehaviour::WatchToEnd);
    EXPECT_EQ(config.mobileAds.viewer, sdk::ViewerBehaviour::WatchToEnd);
    // The rewarded key overrides the viewer for rewarded ads alone; the general viewer stays at
    // WatchToEnd.
    EXPECT_EQ(config.mediation.rewardedViewer, sdk::ViewerBehaviour::CloseEarly);
    EXPECT_TRUE(config.mediation.failShows);
    EXPECT_NE(ApplyAdsSpec(config, "sdk_key="), "") << "an empty key";
    ASSERT_EQ(ApplyAdsSpec(config, "sdk_key=k-91"), "");
    EXPECT_EQ(config.mediation.sdkKey, "k-91");
}

TEST(AdsSpec, TheCommandLineGoesOverTheDataDirectorysFile) {
    engine::testing::Harness h;
    ASSERT_TRUE(engine::WriteFileAtomic(engine::DataPath(kAdsSimulatorFile),
                                        R"({"fill": 0.25, "latency": 3})"));
    SetAdsCommandLine("fill=0.75");
    AdsStackConfig config = LoadAdsStackConfig();
    // Settings merge key by key: the command line's 0.75 replaces the file's 0.25, while latency 3
    // survives from the file.
    EXPECT_FLOAT_EQ(config.mediation.fillRate, 0.75f);
    EXPECT_DOUBLE_EQ(config.mediation.loadLatencySeconds, 3);

    ASSERT_TRUE(engine::WriteFileAtomic(engine::DataPath(kAdsSimulatorFile), R"({"fill": [1]})"));
    // The command line is remembered between loads, so the earlier fill=0.75 has to be replaced or
    // it would hide the default expected below.
    SetAdsCommandLine("");
    config = LoadAdsStackConfig();
    EXPECT_FLOAT_EQ(config.mediation.fillRate, 0.9f) << "a file that cannot be used is left out";
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning, "is left out"));
}

}  // namespace
