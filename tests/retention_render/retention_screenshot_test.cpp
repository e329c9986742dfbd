// The reward features drawn offscreen over the game's sky as a player sees them, from the shipped
// catalogues: the home screen's entries with their badges and the online gift's countdown, the
// daily calendar on its third day and over a month end, the rewards a claim gives, the online
// gift waiting, ready and claimed to its end, and the achievements list. Each is saved as a PNG
// in the tests' output folder (retention_*.png) and checked to draw a panel of many colours with
// its title's colour among them, covering the sky where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "accessibility_check.h"
#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "retention/achievements.h"
#include "retention/daily_reward.h"
#include "retention/online_reward.h"
#include "retention/retention_features.h"
#include "test_flow.h"
#include "ui/entry_panel.h"
#include "ui/game_play_interface.h"
#include "ui/home_screen.h"
#include "ui/ruby_counter.h"
#include "zelk/services/game_settings.h"

using namespace engine;

namespace {

// The camera clears to this colour, so a pixel close to it means nothing was drawn there. Check
// and the home screen's test both measure their distance from it.
constexpr Color kSky{0.98f, 0.86f, 0.95f, 1};

// The folder is made on demand. create_directories does nothing when it already exists, so each
// picture can ask for its path this way.
std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

// A test sets the profile's fields and, where the online gift matters, launch_, then calls Boot,
// opens a pop-up and calls Check. Boot may run several times in one test: it replaces the scene
// and the pointers into it, but profile_ and launch_ carry over, so a loop over cases has to set
// again whatever an earlier case could have changed.
class RetentionScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it has to be set before Init. The last
        // argument overwrites a value the machine already has.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        // Both branches return from SetUp, and gtest then leaves out the test's body but still
        // runs TearDown. The test is skipped only when the variable is set, whatever its value;
        // otherwise a machine without OpenGL fails, so that lost coverage is noticed.
        if (!platform_.Init(options)) {
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
        zelk::GameSettings::ResetInstance();
        catalogues_ = LoadCatalogues(CATWALK_CONTENT_DIR);
        profile_.playTime = 6;
        profile_.currentRuby = 1250;
        profile_.topicUnlockList = {0, 1, 2, 3, 4};
        profile_.achievementPlayTimeStates[0] = 3;
        profile_.achievementPlayTimeStates[1] = 2;
        profile_.achievementPlayTimeStates[2] = -1;
        // The first four of the first achievement's items are put in the inventory, so the list
        // has a collection in progress to draw. This needs a catalogue with at least one
        // achievement, and at least four item names in it.
        const Achievement& beach = catalogues_.achievementData.achievements.at(0);
        profile_.inventoryNameList.assign(beach.collectItemName.begin(),
                                          beach.collectItemName.begin() + 4);
    }
    void TearDown() override {
        // The order matters: the engine lets go of the renderer before it shuts down, and the
        // renderer shuts down while the platform that made its OpenGL context is still up.
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        zelk::GameSettings::ResetInstance();
    }

    // The game-play layout over the sky with the features built on it and handed the profile,
    // as a load of the scene on the clock's `now` does.
    void Boot(DateTime now) {
        // The clock is set before anything is built, so the features see `now` from their first
        // look at the time.
        harness_.wallClock().Set(now);
        harness_.Boot([this](Scene&) {
            auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
            camera->gameObject().tag = "MainCamera";
            camera->backgroundColor = kSky;
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            root_ = LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui_ = BuildGamePlayInterface(root_);
            flow_ = GameObject::Create("Flow")->AddComponent<TestFlow>();
            flow_->Use(profile_);
            RetentionContent content;
            content.dailyRewardData =
                std::make_shared<const DailyRewardData>(catalogues_.dailyRewardData);
            content.onlineRewardData =
                std::make_shared<const OnlineRewardData>(catalogues_.onlineRewardData);
            content.achievementData =
                std::make_shared<const AchievementData>(catalogues_.achievementData);
            content.topicData = std::make_shared<const TopicData>(catalogues_.topicData);
            // The online gift's start time lives in launch_, which the features can read and also
            // write. A test picks how long the gift has waited by setting launch_ before Boot.
            content.getRequireTime = [this] { return launch_; };
            content.setRequireTime = [this](DateTime t) { launch_ = t; };
            content.ads = &ads_;
            features_ = BuildRetentionFeatures(*root_, ui_, content);
        });
        // A fatal failure here leaves Boot only, not the test that called it. A test that must
        // stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(root_, nullptr);
        for (const Ref<EntryPanel>& entry : {ui_.dailyReward, ui_.onlineReward, ui_.achievements})
            entry->GetData(profile_, *flow_);
        ui_.homeScreen->RenderUserData(profile_);
        ui_.homeScreen->ShowEntries(profile_.playTime, zelk::GameSettings::Instance());
        ui_.rubyCounter->RenderRuby(profile_.currentRuby);
        harness_.Step();
    }

    // The renderer is attached for a single frame, so the other frames a test steps through cost
    // no drawing. The pixels are read back from that one frame.
    FrameImage Render() {
        SetRenderBackend(&renderer_);
        harness_.Step();
        SetRenderBackend(nullptr);
        return renderer_.ReadFrame();
    }

    GameObject& Node(const std::string& path) {
        Transform* t = root_->transform().Find(path);
        // ASSERT cannot be used in a function that returns a value, so a wrong path is recorded as
        // a failure and the root stands in for the node, which keeps the reference valid.
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : *root_;
    }

    // Saves the frame as `picture` and checks the panel at `panel` draws a real panel whose
    // title (the label at `title`) shows in its colour.
    void Check(const char* picture, const char* panel, const char* title) {
        FrameImage frame = Render();
        // The picture is saved before the panel is checked, so a failing panel can still be looked
        // at.
        ASSERT_TRUE(renderer_.Screenshot(OutputPath(picture)));
        accessibility::ExpectAccessible(frame, picture);
        GameObject& node = Node(panel);
        ASSERT_TRUE(node.activeInHierarchy());
        Rect r = WorldRect(node);
        // The panel's corners go from canvas units to screen pixels, because the frame is sampled
        // by pixel.
        Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
        std::set<uint32_t> colours;
        int sky = 0, pixels = 0;
        bool titleColour = false;
        const Color colour = Node(title).GetComponent<Text>()->color;
        // Every second pixel is taken both ways, about a quarter of the panel.
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); y += 2) {
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); x += 2) {
                Color p = frame.PixelAt(x, y);
                // Each channel is cut to 32 levels and packed into 15 bits, so shades that barely
                // differ count as one colour. A grey of 0.5 gives 15 in each channel: 15360 + 480
                // + 15 = 15855.
                colours.insert(static_cast<uint32_t>(p.r * 31) << 10 |
                               static_cast<uint32_t>(p.g * 31) << 5 |
                               static_cast<uint32_t>(p.b * 31));
                ++pixels;
                sky += std::abs(p.r - kSky.r) + std::abs(p.g - kSky.g) + std::abs(p.b - kSky.b) <
                       0.05f;
                // One matching pixel is enough. The edges of letters blend with what is behind
                // them, so only their inside is sure to hold the title's colour.
                titleColour |=
                    std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) <
                    0.06f;
            }
        }
        EXPECT_GT(colours.size(), 150u);
        // Fewer than a tenth of the samples may look like sky. An empty or off-screen rectangle
        // fails too: with no pixels, 0 is not less than 0.
        EXPECT_LT(sky, pixels / 10);
        EXPECT_TRUE(titleColour);
    }

    engine::testing::Harness harness_;
    SdlPlatform platform_;
    GlRenderer renderer_;
    Catalogues catalogues_;
    UserData profile_;
    FakeAds ads_;
    DateTime launch_;
    // These point into the scene of the latest Boot, which owns the objects; a pointer kept from
    // before another Boot must not be used.
    GameObject* root_ = nullptr;
    GamePlayInterface ui_;
    TestFlow* flow_ = nullptr;
    RetentionFeatures features_;
};

TEST_F(RetentionScreenshotTest, TheHomeScreenShowsTheEntriesWithTheirBadgesAndCountdown) {
    profile_.loginFirstTimeDate = DateTime::FromParts(2027, 5, 10, 9);
    launch_ = DateTime::FromParts(2027, 5, 12, 18, 0, 0);
    Boot(launch_.AddSeconds(35));
    harness_.Step(0.02);
    for (const char* badge :
         {"Home/Features/DailyButton/Badge", "Home/Features/AchievementButton/Badge"})
        EXPECT_TRUE(Node(badge).activeInHierarchy()) << badge;
    // The countdown is the gift's wait less the time since launch: 35 seconds gone and 85 left
    // make a wait of 120 seconds.
    EXPECT_EQ(Node("Home/Features/OnlineButton/Time").GetComponent<Text>()->text, "00:01:25");
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("retention_home.png")));
    accessibility::ExpectAccessible(frame, "retention_home.png");
    // The badges and the countdown's pill are drawn where they stand, over the sky.
    for (const char* node :
         {"Home/Features/DailyButton/Badge", "Home/Features/AchievementButton/Badge",
          "Home/Features/OnlineButton/Time"}) {
        Vec2 p = Canvas::CanvasToScreen(WorldRect(Node(node)).center());
        Color c = frame.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
        // The centre pixel is enough to tell that something was drawn there. The limit is twice
        // the distance Check still takes for sky.
        EXPECT_GT(std::abs(c.r - kSky.r) + std::abs(c.g - kSky.g) + std::abs(c.b - kSky.b), 0.1f)
            << node;
    }
}

TEST_F(RetentionScreenshotTest, TheDailyCalendarOnItsThirdDayAndOverAMonthEnd) {
    struct Case {
        const char* picture;
        DateTime first, now;
    };
    // Days are counted by date. From the 10th to the 12th of May is the third day, index 2; from
    // the 30th of March to the 2nd of April is the fourth, index 3, across a month of 31 days.
    for (const Case& c : {Case{"retention_daily.png", DateTime::FromParts(2027, 5, 10, 9),
                               DateTime::FromParts(2027, 5, 12, 20, 15, 0)},
                          Case{"retention_daily_month_end.png", DateTime::FromParts(2027, 3, 30, 9),
                               DateTime::FromParts(2027, 4, 2, 23, 59, 30)}}) {
        SCOPED_TRACE(c.picture);
        profile_.loginFirstTimeDate = c.first;
        // The states are set afresh for each case, since the scene before worked on the same
        // profile. Only the first day is marked as claimed.
        profile_.dailyRewardClaimState.assign(20, 0);
        profile_.dailyRewardClaimState[0] = 3;
        ASSERT_NO_FATAL_FAILURE(Boot(c.now));
        ui_.dailyReward->OnClickEntry(true);
        harness_.RunFor(0.3);
        Check(c.picture, "DailyReward/Panel", "DailyReward/Panel/Title");
    }
    // The month end's waiting day: the 3rd of April comes in 30 seconds.
    EXPECT_EQ(features_.daily->dailyRewardDays.at(4)->currentState, DailyState::Waiting);
    // This reads the scene left by the last case, so the month end has to stay last in the list.
    // The wait runs to midnight, not to the hour of the first login: from 23:59:30 that is 30
    // seconds, while 9 o'clock would be over nine hours away.
    EXPECT_EQ(Node("DailyReward/Panel/Days/Day_4/Time").GetComponent<Text>()->text, "00:00:30");
}

TEST_F(RetentionScreenshotTest, ADailyClaimShowsWhatItGave) {
    profile_.loginFirstTimeDate = DateTime::FromParts(2027, 5, 10, 9);
    profile_.dailyRewardClaimState[0] = 3;
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime::FromParts(2027, 5, 11, 12)));
    ui_.dailyReward->OnClickEntry(true);
    // The claim is made by a direct call, with no tap. It is the second day, index 1, which the
    // clock has just reached: first login on the 10th, now the 11th.
    ASSERT_TRUE(features_.daily->ClickClaimReward(1));
    harness_.RunFor(0.45);
    Check("retention_daily_claimed.png", "DailyReward/RewardPopup/Panel",
          "DailyReward/RewardPopup/Panel/Title");
}

TEST_F(RetentionScreenshotTest, TheOnlineGiftWaitingReadyAndClaimedToItsEnd) {
    struct Case {
        const char* picture;
        int index;
        bool ready;
    };
    // An index of -1 stands for the end, with no gift left to claim. The ready case needs its flag
    // as well as its index.
    for (const Case& c :
         {Case{"retention_online.png", 1, false}, Case{"retention_online_ready.png", 3, true},
          Case{"retention_online_all.png", -1, false}}) {
        SCOPED_TRACE(c.picture);
        profile_.onlineRewardSessionIndex = c.index;
        profile_.onlineCountdownDone = c.ready;
        // Set again for each case, because the features can move the start time through
        // setRequireTime.
        launch_ = DateTime::FromParts(2027, 5, 12, 18, 0, 0);
        ASSERT_NO_FATAL_FAILURE(Boot(launch_.AddSeconds(100)));
        ui_.onlineReward->OnClickEntry(true);
        harness_.Step(0.02);
        Check(c.picture, "OnlineReward/Panel", "OnlineReward/Panel/Title");
    }
}

TEST_F(RetentionScreenshotTest, TheAchievementsListAndAClaimedGift) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime::FromParts(2027, 5, 12, 18)));
    ui_.achievements->OnClickEntry(true);
    harness_.Step();
    Check("retention_achievements.png", "Achievements/Panel", "Achievements/Panel/Title");
    // The claim is made in the scene already open, so the reward pop-up is drawn over the list
    // pictured above.
    ASSERT_TRUE(features_.achievements->ClaimReward(0, WhatIsAchievementReward::PlayTime));
    harness_.RunFor(0.45);
    Check("retention_achievements_claimed.png", "Achievements/RewardPopup/Panel",
          "Achievements/RewardPopup/Panel/Title");
}

}  // namespace
