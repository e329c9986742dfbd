// The window in the background, on the virtual clock and the recording sound backend: the game
// stands still and is silent until the window is back, unless the player keeps it running.
#include "app/background_pause.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/testing/harness.h"
#include "records/desktop_settings.h"

namespace app {
namespace {

using engine::Application;

struct BackgroundPauseTest : ::testing::Test {
    engine::testing::Harness h;

    void SetUp() override {
        h.Boot([](engine::Scene&) {
            engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = "music";
            clip->channels = 1;
            clip->sampleRate = 1000;
            clip->samples.resize(10000);
            auto* music = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
            music->clip = clip;
            music->loop = true;
            music->volume = 0.4f;
        });
        h.Step();
    }

    // The music's volume at the backend now.
    static float MusicVolume() {
        auto live = engine::RecordingAudioBackend::Get().live();
        return live.empty() ? -1.0f : live.front().currentVolume;
    }
};

TEST_F(BackgroundPauseTest, TheGameStandsStillAndIsSilentUntilTheWindowIsBack) {
    BackgroundPause pause;
    engine::AudioListener::volume = 0.8f;
    h.RunFor(1);
    ASSERT_FLOAT_EQ(MusicVolume(), 0.4f * 0.8f);

    // The frame that hears of it is the last one the clock moves in.
    Application::SendWindowFocus(false);
    h.Step();
    double before = engine::Time::time;
    h.RunFor(2);
    EXPECT_TRUE(pause.paused());
    EXPECT_EQ(engine::Time::time, before) << "the game clock ran in the background";
    EXPECT_EQ(MusicVolume(), 0.0f);
    EXPECT_EQ(engine::TimeHolds::Owners(), std::vector<std::string>{"window in the background"});

    // Focus lost and the window minimised come as two events; the window back is one.
    Application::SendWindowFocus(false);
    h.Step();
    Application::SendWindowFocus(true);
    h.RunFor(1);
    EXPECT_FALSE(pause.paused());
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    EXPECT_NEAR(engine::Time::time, before + 1, 0.02);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.4f * 0.8f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.8f);
}

TEST_F(BackgroundPauseTest, APlayerWhoKeepsItRunningHearsItPlayOnAndTheAdPauseIsNoWindow) {
    struct Case {
        const char* what;
        bool keepRunning;
        void (*background)();
    };
    const Case cases[] = {
        {"kept running", true, [] { Application::SendWindowFocus(false); }},
        // A full-screen ad pauses the app; the ad's own code decides what stops.
        {"a full-screen ad", false, [] { Application::SendPause(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop_settings::Set(desktop_settings::kKeepRunningKey, c.keepRunning);
        BackgroundPause pause;
        double before = engine::Time::time;
        c.background();
        h.RunFor(1);
        EXPECT_FALSE(pause.paused());
        EXPECT_NEAR(engine::Time::time, before + 1, 0.02);
        EXPECT_FLOAT_EQ(MusicVolume(), 0.4f);
        Application::SendWindowFocus(true);
        Application::SendPause(false);
        h.Step();
    }
}

TEST_F(BackgroundPauseTest, GoingAwayInTheBackgroundGivesTheClockAndTheSoundBack) {
    {
        BackgroundPause pause;
        Application::SendWindowFocus(false);
        h.Step();
        ASSERT_TRUE(pause.paused());
    }
    h.Step();
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.4f);
}

}  // namespace
}  // namespace app
