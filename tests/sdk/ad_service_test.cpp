/*
 * Runs the ad service inside a small headless game and checks the events it reports, the overlay
 * and strips it draws, and how it pauses the app. The recorder turns each event into a line of
 * text, perhaps on the SDK's own thread, so a test steps frames until a line turns up and never
 * sleeps. The usual path is to start the service and wait for it, load a unit, show it, then wait
 * for the lines of its life. A test that makes a new service must give it the recorder's events
 * again before starting it, since the fixture's set-up gave them only to the first.
 */
#include "sdk/ads/ad_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/platform/worker_queue.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"

namespace engine {
// gtest finds this by the argument's type, so it has to stand in the same namespace as WorkerMode.
// Failure messages then name the mode in words.
void PrintTo(WorkerMode mode, std::ostream* out) {
    *out << (mode == WorkerMode::Thread ? "its own thread" : "drained by the frames");
}
}  // namespace engine

namespace {

using sdk::AdFormat;
using sdk::ViewerBehaviour;
using sdk::ViewPosition;

// Records every event of the service in arrival order, and whether any came on the main thread.
class Recorder {
  public:
    // The callbacks hold this recorder's address, so it has to outlive the service they are given
    // to. Tests compare the lines by their exact text, such as "load failed B 204", so a change of
    // wording here breaks them.
    sdk::AdEvents Events() {
        sdk::AdEvents e;
        e.onLoaded = [this](const sdk::AdInfo& i) { Add("loaded " + i.unitId); };
        e.onLoadFailed = [this](const std::string& unit, const sdk::AdError& error) {
            Add("load failed " + unit + " " + std::to_string(error.code));
        };
        e.onDisplayed = [this](const sdk::AdInfo& i) { Add("displayed " + i.unitId); };
        e.onDisplayFailed = [this](const sdk::AdInfo& i, const sdk::AdError& error) {
            Add("display failed " + i.unitId + " " + std::to_string(error.code));
        };
        e.onClicked = [this](const sdk::AdInfo& i) { Add("clicked " + i.unitId); };
        e.onHidden = [this](const sdk::AdInfo& i) { Add("hidden " + i.unitId); };
        e.onRewardReceived = [this](const sdk::AdInfo& i, const sdk::AdReward&) {
            Add("reward " + i.unitId);
        };
        e.onRevenuePaid = [this](const sdk::AdInfo& i) { Add("revenue " + i.unitId); };
        return e;
    }

    // Returns a copy made under the lock, so the caller can read or edit it while events still
    // arrive.
    std::vector<std::string> Lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    // Whole lines are compared, so "loaded R" does not count "loaded R2".
    int Count(const std::string& line) const {
        std::lock_guard guard(lock_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }
    // Forgets the lines only; whether an event came on the main thread is kept.
    void Clear() {
        std::lock_guard guard(lock_);
        lines_.clear();
    }
    bool CameOnMainThread() const {
        std::lock_guard guard(lock_);
        return onMainThread_;
    }

  private:
    // Runs on whichever thread raised the event, so the lines and the flag change under one lock.
    void Add(std::string line) {
        std::lock_guard guard(lock_);
        lines_.push_back(std::move(line));
        if (std::this_thread::get_id() == main_) onMainThread_ = true;
    }

    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    bool onMainThread_ = false;
    // Taken when the recorder is built, which is on the test's own thread.
    std::thread::id main_ = std::this_thread::get_id();
};

// Counts the app's pause and resume calls.
struct PauseProbe : engine::Component {
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Every test runs with the SDK's thread as a thread of its own and as a queue the main thread
// drains before each frame (a build without threads).
class AdServiceTest : public ::testing::TestWithParam<engine::WorkerMode> {
  protected:
    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            auto* canvas =
                engine::GameObject::Create("Game Canvas")->AddComponent<engine::Canvas>();
            engine::UINode* play = engine::CreateUINode("Play", &canvas->transform(), {400, 200});
            play->gameObject().AddComponent<engine::Image>();
            // The count of taps that got through to the game, by which a test tells whether an
            // overlay was in the way.
            play->gameObject().AddComponent<engine::Button>()->onClick.Add([this] { ++plays; });
            probe = engine::GameObject::Create("Probe")->AddComponent<PauseProbe>();
        });
        // Events are set per format, so each of the four has to be given them.
        for (AdFormat format :
             {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec})
            ads->SetEvents(format, recorder.Events());
    }

    // The latencies are a millisecond, so waits end within a few frames. The seed is fixed, and
    // the tests use fill rates of 0 and 1 only, so no result hangs on chance. By default an ad
    // waits for the test to tap it.
    static sdk::AdServiceConfig Config(float fillRate = 1,
                                       ViewerBehaviour viewer = ViewerBehaviour::Manual) {
        sdk::AdServiceConfig config;
        config.initLatencySeconds = 0.001;
        config.loadLatencySeconds = 0.001;
        config.viewRetrySeconds = 0.001;
        config.fillRate = fillRate;
        config.seed = 7;
        config.interstitialSeconds = 0.5f;
        config.rewardedSeconds = 1;
        config.viewer = viewer;
        return config;
    }

    // Steps frames until `done` holds; false after 10 seconds of virtual time.
    bool Pump(const std::function<bool()>& done) { return h.RunUntil(done, 10); }
    // True at once if the line has come at any time since the last Clear. Waiting for a second
    // event of the same text needs a Clear or a count.
    bool Has(const std::string& line) {
        return Pump([&] { return recorder.Count(line) > 0; });
    }

    void Start(sdk::AdServiceConfig config) {
        // The flag is shared with the callback because the callback may run on the SDK's thread,
        // and may still run after a failed wait has left this function.
        auto initialized = std::make_shared<std::atomic<bool>>(false);
        ads->Initialize(std::move(config), [initialized] { *initialized = true; });
        ASSERT_TRUE(Pump([&] { return initialized->load(); }));
        ASSERT_TRUE(ads->IsInitialized());
    }

    // The ad counts as showing as soon as Show returns, before its "displayed" line need have
    // arrived; a test that depends on that line waits for it. The unit should have no earlier
    // "loaded" line, or the first wait proves nothing.
    void LoadAndShow(AdFormat format, const std::string& unit) {
        ads->Load(format, unit);
        ASSERT_TRUE(Has("loaded " + unit));
        ASSERT_TRUE(ads->IsReady(format, unit));
        ads->Show(format, unit, "test");
        ASSERT_TRUE(ads->IsShowingFullscreenAd());
    }

    std::unique_ptr<sdk::AdService> NewService() {
        return std::make_unique<sdk::AdService>(h.workerQueue());
    }

    // The SDK's latencies pass on the harness's queue, with the frames.
    engine::testing::Harness h{{.workerMode = GetParam()}};
    // Declared before the service, so it is destroyed after it and the callbacks never outlive
    // what they write to.
    Recorder recorder;
    // Made after the harness and gone before it.
    std::unique_ptr<sdk::AdService> ads = NewService();
    PauseProbe* probe = nullptr;
    int plays = 0;
};

TEST_P(AdServiceTest, LoadsFailUntilInitialisedAndThenFillAtTheFillRate) {
    // Nothing has been initialised yet. The load is answered with a failure event, not dropped in
    // silence.
    ads->Load(AdFormat::Interstitial, "EARLY");
    ASSERT_TRUE(Has("load failed EARLY " + std::to_string(sdk::kErrorNotInitialized)));

    struct Case {
        float fillRate;
        int loaded;
    };
    for (Case c : {Case{0, 0}, Case{1, 10}}) {
        SCOPED_TRACE(c.fillRate);
        // The new service is made before the old one is destroyed, so for a moment both use the
        // harness's queue.
        ads = NewService();
        ads->SetEvents(AdFormat::Rewarded, recorder.Events());
        Start(Config(c.fillRate));
        std::vector<std::string> units;
        for (int i = 0; i < 10; ++i) {
            // The fill rate is part of the unit's name because the recorder is not cleared between
            // rounds. Without it the first round's lines would be counted in the second.
            units.push_back(engine::Str("R", c.fillRate, "_", i));
            ads->Load(AdFormat::Rewarded, units.back());
        }
        // Waits until each unit has exactly one answer, filled or not. A unit answered twice makes
        // the sum 2, so the wait runs out and the test fails.
        ASSERT_TRUE(Pump([&] {
            return std::all_of(units.begin(), units.end(), [&](const std::string& u) {
                return recorder.Count("loaded " + u) +
                           recorder.Count("load failed " + u + " " +
                                          std::to_string(sdk::kErrorNoFill)) ==
                       1;
            });
        }));
        int loaded = static_cast<int>(std::count_if(units.begin(), units.end(), [&](auto& u) {
            return ads->IsReady(AdFormat::Rewarded, u);
        }));
        EXPECT_EQ(loaded, c.loaded);
    }
    // On a drained queue the main thread runs the SDK's work, so its events must come there; with
    // a thread of its own not one may. The early failure counts too.
    EXPECT_EQ(recorder.CameOnMainThread(), GetParam() == engine::WorkerMode::Drained)
        << "events arrive on the thread that runs the SDK's queue";
}

TEST_P(AdServiceTest, FullScreenAdsReportTheirLifeByViewer) {
    struct Case {
        AdFormat format;
        ViewerBehaviour viewer;
        std::vector<std::string> events;
    };
    // The reward comes only when a rewarded ad is watched to the end, and before the ad is hidden.
    // Revenue is paid on display, so closing early does not lose it.
    const Case cases[] = {
        {AdFormat::Interstitial,
         ViewerBehaviour::WatchToEnd,
         {"displayed I", "revenue I", "hidden I"}},
        {AdFormat::Interstitial,
         ViewerBehaviour::CloseEarly,
         {"displayed I", "revenue I", "hidden I"}},
        {AdFormat::Rewarded,
         ViewerBehaviour::WatchToEnd,
         {"displayed I", "revenue I", "reward I", "hidden I"}},
        {AdFormat::Rewarded, ViewerBehaviour::CloseEarly, {"displayed I", "revenue I", "hidden I"}},
    };
    for (const Case& c : cases) {
        // Two digits name the case in a failure: the format, then the viewer.
        SCOPED_TRACE(static_cast<int>(c.format) * 10 + static_cast<int>(c.viewer));
        ads = NewService();
        recorder.Clear();
        ads->SetEvents(c.format, recorder.Events());
        probe->pauses.clear();
        // With these viewers the ad ends by itself, so no tap is needed.
        Start(Config(1, c.viewer));
        LoadAndShow(c.format, "I");
        // The ad is used up by its show.
        EXPECT_FALSE(ads->IsReady(c.format, "I"));
        // The hidden event is the last of an ad's life, so once it is in, the list is complete.
        ASSERT_TRUE(Has("hidden I"));
        std::vector<std::string> lines = recorder.Lines();
        ASSERT_EQ(lines.front(), "loaded I");
        // The load's line is dropped, so what is left is the show alone, compared in exact order.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.events);
        EXPECT_FALSE(ads->IsShowingFullscreenAd());
        // The app is paused for the ad and resumed after it; its time scale is its own.
        h.Step();
        // Exactly one pause and one resume, so a repeated call fails as well as a missing one.
        EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
        EXPECT_EQ(engine::Time::timeScale, 1);
    }
}

TEST_P(AdServiceTest, RewardedOverlayCoversTheGameAndClosesOnlyAfterItPaid) {
    Start(Config());
    LoadAndShow(AdFormat::Rewarded, "R");
    ASSERT_TRUE(Has("displayed R"));
    h.Step();
    engine::GameObject* close = engine::FindNode("AdOverlay/CloseButton");
    ASSERT_NE(close, nullptr);
    // The button is there from the start but switched off until the reward is paid.
    EXPECT_FALSE(close->activeSelf());
    EXPECT_FALSE(engine::TapNode("Play", h)) << "the backdrop takes taps meant for the game";
    EXPECT_EQ(plays, 0);
    // One ad at a time; the overlay stays through a scene load.
    ads->Load(AdFormat::Rewarded, "R2");
    // The second ad is loaded first, so its show can fail only because another is up, not because
    // it is not ready.
    ASSERT_TRUE(Has("loaded R2"));
    ads->Show(AdFormat::Rewarded, "R2");
    EXPECT_TRUE(Has("display failed R2 " + std::to_string(sdk::kErrorAdShowing)));
    engine::SceneManager::LoadScene(0);
    ASSERT_NE(engine::FindNode("AdOverlay/CloseButton"), nullptr);

    // The frames so far must add up to less than the ad's one second, or the reward would already
    // be in. The full second that follows is enough to earn it.
    EXPECT_EQ(recorder.Count("reward R"), 0);
    h.RunFor(1);
    ASSERT_TRUE(Has("reward R"));
    auto* countdown = engine::FindNode("AdOverlay/Card/Countdown")->GetComponent<engine::Text>();
    EXPECT_EQ(countdown->text, "Reward earned!");
    EXPECT_TRUE(engine::TapNode("AdOverlay/CloseButton", h));
    ASSERT_TRUE(Has("hidden R"));
    // Still one after the close: closing the ad does not pay again.
    EXPECT_EQ(recorder.Count("reward R"), 1);
    EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
    EXPECT_TRUE(engine::TapNode("Play", h));
    // Exactly one, so the tap made under the overlay was lost, not held back until later.
    EXPECT_EQ(plays, 1);
}

TEST_P(AdServiceTest, InterstitialCanBeClosedAtOnceAndTappedForAClick) {
    Start(Config());
    // Nothing is loaded, so the show fails with an event and leaves no overlay behind.
    ads->Show(AdFormat::Interstitial, "I");
    EXPECT_TRUE(Has("display failed I " + std::to_string(sdk::kErrorNotReady)));
    EXPECT_FALSE(ads->IsShowingFullscreenAd());

    LoadAndShow(AdFormat::Interstitial, "I");
    // A tap on the card is a click and leaves the ad open, as the close button can still be tapped
    // after it.
    EXPECT_TRUE(engine::TapNode("AdOverlay/Card", h));
    EXPECT_TRUE(Has("clicked I"));
    EXPECT_TRUE(engine::TapNode("AdOverlay/CloseButton", h));
    EXPECT_TRUE(Has("hidden I"));
    EXPECT_EQ(recorder.Count("reward I"), 0);
}

TEST_P(AdServiceTest, BannerIsAStripWhereItIsPlacedOnceFilled) {
    Start(Config());
    // Creating a banner also loads it; no call to Load is made.
    ads->CreateBanner("B", ViewPosition::BottomCenter);
    ASSERT_TRUE(Has("loaded B"));
    h.Step();
    EXPECT_FALSE(ads->IsBannerVisible("B")) << "hidden until shown";

    ads->ShowBanner("B");
    EXPECT_TRUE(ads->IsBannerVisible("B"));
    engine::Rect bottom = engine::WorldRect(*engine::FindNode("B"));
    // Positions count from the bottom left of a canvas 1080 by 1920. The strip is 160 high, so at
    // the top it starts at 1920 - 160 = 1760.
    EXPECT_EQ(bottom.min, (engine::Vec2{0, 0}));
    EXPECT_EQ(bottom.max, (engine::Vec2{1080, 160}));
    ads->SetBannerPosition("B", ViewPosition::TopCenter);
    engine::Rect top = engine::WorldRect(*engine::FindNode("B"));
    EXPECT_EQ(top.min, (engine::Vec2{0, 1760}));
    EXPECT_EQ(top.max, (engine::Vec2{1080, 1920}));
    EXPECT_TRUE(engine::TapNode("B", h));
    EXPECT_TRUE(Has("clicked B"));
    // Wherever the strip sits, its badge and message are inside it.
    for (ViewPosition at : {ViewPosition::BottomCenter, ViewPosition::TopCenter}) {
        ads->SetBannerPosition("B", at);
        engine::Rect strip = engine::WorldRect(*engine::FindNode("B"));
        for (const char* part : {"B/Badge", "B/Message"}) {
            SCOPED_TRACE(part);
            engine::Rect r = engine::WorldRect(*engine::FindNode(part));
            EXPECT_GE(r.min.y, strip.min.y);
            EXPECT_LE(r.max.y, strip.max.y);
            EXPECT_GE(r.min.x, strip.min.x);
            EXPECT_LE(r.max.x, strip.max.x);
        }
    }

    ads->HideBanner("B");
    EXPECT_FALSE(ads->IsBannerVisible("B"));
    ads->ShowBanner("B");
    EXPECT_TRUE(ads->IsBannerVisible("B"));
    h.Step();
    // Hiding the strip and showing it again reuses the same fill, so it earns nothing more.
    EXPECT_EQ(recorder.Count("revenue B"), 1) << "one impression per load";

    ads->CreateMRec("M", ViewPosition::Center);
    // Shown before it has filled: the request is remembered and the view appears when its load
    // comes in.
    ads->ShowBanner("M");
    ASSERT_TRUE(Pump([&] { return ads->IsBannerVisible("M"); }));
    engine::Rect mrec = engine::WorldRect(*engine::FindNode("M"));
    // A view of 900 by 750 in the middle: (1080 - 900) / 2 = 90 and (1920 - 750) / 2 = 585, which
    // ends at 585 + 750 = 1335.
    EXPECT_EQ(mrec.min, (engine::Vec2{90, 585}));
    EXPECT_EQ(mrec.max, (engine::Vec2{990, 1335}));
}

TEST_P(AdServiceTest, UnfilledBannerStaysOffScreenAndKeepsTrying) {
    Start(Config(0));
    ads->CreateBanner("B", ViewPosition::BottomCenter);
    ads->ShowBanner("B");
    // The test never asks for a load, so three failures show that the service retries by itself,
    // here a millisecond apart. 204 is the code for no fill, written out.
    ASSERT_TRUE(Pump([&] { return recorder.Count("load failed B 204") >= 3; }));
    EXPECT_FALSE(ads->IsBannerVisible("B"));
    EXPECT_EQ(recorder.Count("revenue B"), 0);
}

INSTANTIATE_TEST_SUITE_P(SdkThread, AdServiceTest,
                         ::testing::Values(engine::WorkerMode::Thread, engine::WorkerMode::Drained),
                         [](const ::testing::TestParamInfo<engine::WorkerMode>& info) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // the words PrintTo writes, with their spaces, would not do.
                             return info.param == engine::WorkerMode::Thread ? "OwnThread"
                                                                             : "Drained";
                         });

}  // namespace
