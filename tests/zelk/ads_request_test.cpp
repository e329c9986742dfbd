/*
 * Sends ad requests through the game's controller and its ads interface to a simulated ad service,
 * and checks what is shown, which callbacks run and how often. A test boots a scene with the
 * service settings it needs, then steps frames until a state is reached. Consent goes straight
 * into the preferences, so no popup takes part. Request counts the callbacks, NoAdObserver catches
 * refusals, and the AdOverlay node tells whether an ad is on screen. Settings and preferences are
 * shared across scenes, so they have to be put in order before a boot.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ads_game/game_ads.h"
#include "ads_game/my_ad_controller.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "records/game_events.h"
#include "sdk/ads/ad_service.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/notification_center.h"

namespace {

using sdk::ViewerBehaviour;
using zelk::AdsManager;
using zelk::GameSettings;

// Keeps the success actions of the refused rewarded requests it was told about.
struct NoAdObserver : engine::Component, zelk::NotificationObserver {
    // Kept in arrival order, so the size tells how often a refusal was posted.
    std::vector<std::function<void()>> received;
    // The cast needs data that holds exactly a std::function<void()>; a bare lambda in the
    // std::any would throw std::bad_any_cast here.
    bool HandleNotification(std::string_view handler, const zelk::Notification& n) override {
        if (handler != AdsManager::kOnRewardedAdNotAvailable) return false;
        received.push_back(std::any_cast<std::function<void()>>(n.data));
        return true;
    }
};

// What the actions of one request saw.
struct Request {
    // A counter rather than a flag, so that a reward paid twice shows up as 2.
    int successes = 0;
    int preShows = 0;
    bool overlayAtPreShow = false;
    // Stays true once any callback has run on another thread, so one check at the end of a test
    // covers them all.
    bool offMainThread = false;
    // Taken when the object is built, so a Request has to be created on the test's own thread.
    std::thread::id main = std::this_thread::get_id();

    // The action captures this: the Request has to stay in place and outlive every callback that
    // may still be waiting.
    std::function<void()> Success() {
        return [this] {
            ++successes;
            if (std::this_thread::get_id() != main) offMainThread = true;
        };
    }
    // Looks for the overlay at the moment it runs, so a pre-show that comes before the ad leaves
    // overlayAtPreShow false.
    std::function<void()> PreShow() {
        return [this] {
            ++preShows;
            overlayAtPreShow = engine::FindNode("AdOverlay") != nullptr;
            if (std::this_thread::get_id() != main) offMainThread = true;
        };
    }
};

class AdsRequestTest : public ::testing::Test {
  protected:
    // The settings object outlives a test, so a removal flag set by one test would otherwise carry
    // over into the next.
    void SetUp() override { GameSettings::ResetInstance(); }
    void TearDown() override { GameSettings::ResetInstance(); }

    // The ads manager and the game's controller, as the start-up scene holds them; the SDK's
    // thread is the harness's queue, so its latencies pass with the frames.
    void Boot(float fillRate, ViewerBehaviour viewer = ViewerBehaviour::Manual,
              double initLatency = 0.001) {
        h.Boot([this, fillRate, viewer, initLatency](engine::Scene&) {
            engine::GameObject* object = engine::GameObject::Create("AdsManager");
            auto* ads = object->AddComponent<AdsManager>();
            engine::GameObject* adapter =
                engine::GameObject::Create("PrimaryMediation", &object->transform());
            // The object is switched off before its component is added, and the queue and service
            // settings are written while it is still off, so nothing that waits for activation can
            // meet a half-filled configuration.
            adapter->SetActive(false);
            auto* mediation = adapter->AddComponent<zelk::PrimaryMediation>();
            ads->adsMediation = mediation;
            mediation->serviceQueue = &h.workerQueue();
            sdk::AdServiceConfig& config = mediation->serviceConfig;
            config.initLatencySeconds = initLatency;
            config.loadLatencySeconds = 0.001;
            // The tests pass either 0, where no load finds an ad, or 1, where each load does, so
            // no result hangs on chance.
            config.fillRate = fillRate;
            config.seed = 3;
            config.interstitialSeconds = 0.3f;
            config.rewardedSeconds = 0.5f;
            config.viewer = viewer;
            ads->readyCheckInterval = 0.05f;
            // Created last, so the manager is already in the scene when the controller is added.
            engine::GameObject::Create("MyAdController")->AddComponent<MyAdController>();
        });
    }
    // Stores the answer 1, which means yes. Given before Boot it is there from the start; given
    // afterwards, the waiting manager picks it up on a later frame.
    void GiveConsent() { engine::Prefs::SetInt(zelk::ConsentFlow::consentKey, 1); }

    // Steps frames until `done` holds; false after 30 seconds of virtual time.
    bool Pump(const std::function<bool()>& done) { return h.RunUntil(done, 30); }
    // The controller keeps interstitials away for the first minute.
    bool PumpUntilInterAdShowable() {
        // Pump would give up after 30 seconds, half of that minute, hence the longer limit of 90.
        return h.RunUntil([] { return AdsManager::IsInterAdReady(); }, 90);
    }
    bool PumpUntilReady() {
        // Readiness does not mean that an ad has loaded: it comes true with a fill rate of 0 as
        // well.
        return Pump([] { return AdsManager::Instance().isAdsReady; });
    }
    bool PumpUntilRewardedAdLoaded() {
        return Pump([] { return AdsManager::IsRewardedAdReady(); });
    }
    // Lets events still under way arrive.
    void Settle() {
        // Twenty frames. Checks that something did not happen, or did not happen twice, would
        // prove little if made right after the request.
        for (int i = 0; i < 20; ++i)
            h.Step();
    }
    bool BannerVisible() {
        // False both when there is no banner node and when the node is switched off, so a false
        // result does not tell the two apart.
        engine::GameObject* banner = engine::FindNode("BANNER");
        return banner && banner->activeSelf();
    }
    // Needs the node to exist, so use it once BannerVisible has returned true.
    engine::Rect BannerRect() { return engine::WorldRect(*engine::FindNode("BANNER")); }

    MyAdController& Controller() { return MyAdController::Instance(); }

    // GoogleTest builds a new fixture for each test, so each one starts with its own harness,
    // already there when SetUp runs.
    engine::testing::Harness h;
};

// With a fill rate of 0 the ads become ready but there is no rewarded ad. The request returns
// false, runs neither action itself, and hands the success action to the observers instead.
TEST_F(AdsRequestTest, RewardedRequestWithoutAnAdRunsNothingAndPostsItsSuccessActionOnce) {
    GiveConsent();
    Boot(0);
    ASSERT_TRUE(PumpUntilReady());
    auto* observer = engine::GameObject::Create("Screen")->AddComponent<NoAdObserver>();
    // Registered under the same name with the default centre, so a post to the wrong centre would
    // be seen.
    auto* elsewhere = engine::GameObject::Create("Other")->AddComponent<NoAdObserver>();
    AdsManager::NotificationCenter().AddObserver(observer, AdsManager::kOnRewardedAdNotAvailable);
    zelk::NotificationCenter::DefaultCenter().AddObserver(elsewhere,
                                                          AdsManager::kOnRewardedAdNotAvailable);

    Request request;
    EXPECT_FALSE(
        Controller().ShowRewardedAd("Claim Daily Reward", request.Success(), request.PreShow()));
    Settle();
    EXPECT_EQ(request.successes, 0);
    EXPECT_EQ(request.preShows, 0);
    EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
    ASSERT_EQ(observer->received.size(), 1u);
    EXPECT_TRUE(elsewhere->received.empty()) << "posted on the manager's own centre only";
    // The data is the request's success action: a retry can hand it on.
    observer->received[0]();
    EXPECT_EQ(request.successes, 1);
}

// Follows one ad from request to payment: the call only queues the show, the next frame runs the
// pre-show and opens the overlay, and the reward comes after the close button has been tapped.
TEST_F(AdsRequestTest, WatchedRewardedAdPaysOnceOnTheMainThreadAfterItsPreShow) {
    GiveConsent();
    Boot(1);
    ASSERT_TRUE(PumpUntilRewardedAdLoaded());

    Request request;
    EXPECT_TRUE(Controller().ShowRewardedAd("GamePlay Claim x2 Ruby", request.Success(),
                                            request.PreShow()));
    EXPECT_EQ(request.preShows, 0) << "the show waits for the next drain";
    h.Step();
    EXPECT_EQ(request.preShows, 1);
    // The pre-show found no overlay, yet the overlay exists by the end of the same frame, which
    // fixes the order of the two.
    EXPECT_FALSE(request.overlayAtPreShow);
    ASSERT_NE(engine::FindNode("AdOverlay"), nullptr);

    engine::GameObject* close = engine::FindNode("AdOverlay/CloseButton");
    // The button node is there before it is active, so the tap has to wait. With the Manual viewer
    // the test closes the ad itself.
    ASSERT_TRUE(Pump([&] { return close->activeSelf(); }));
    ASSERT_TRUE(engine::TapNode("AdOverlay/CloseButton", h));
    // The reward may come some frames after the tap, so it is waited for rather than checked at
    // once.
    ASSERT_TRUE(Pump([&] { return request.successes > 0; }));
    // Closing reloads the ad; the reward is not paid again meanwhile.
    ASSERT_TRUE(PumpUntilRewardedAdLoaded());
    Settle();
    EXPECT_EQ(request.successes, 1);
    EXPECT_EQ(request.preShows, 1);
    EXPECT_FALSE(request.offMainThread);
    EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
}

// The game's ads interface asks the controller under the placement's own name and tells the
// game of a watched ad's reward once, before the reward itself.
TEST_F(AdsRequestTest, TheGamesAdsNameThePlacementAndTellOfTheRewardOnce) {
    GiveConsent();
    Boot(1);
    ASSERT_TRUE(PumpUntilRewardedAdLoaded());
    std::vector<std::string> told;
    game_events::Subscription earned = game_events::Subscribe<AdRewardEarned>(
        [&](const AdRewardEarned& e) { told.emplace_back(e.placement); });
    int paid = 0;
    std::vector<std::string> toldAtPay;
    EXPECT_TRUE(GameAds::Default().ShowRewarded(AdPlacement::UpgradeRubyBonus, [&] {
        ++paid;
        // Copying the list at the moment of payment proves the order: had the event come later,
        // this copy would be empty although told ends up with one entry.
        toldAtPay = told;
    }));
    h.Step();
    engine::GameObject* close = engine::FindNode("AdOverlay/CloseButton");
    ASSERT_TRUE(close);
    ASSERT_TRUE(Pump([&] { return close->activeSelf(); }));
    ASSERT_TRUE(engine::TapNode("AdOverlay/CloseButton", h));
    ASSERT_TRUE(Pump([&] { return paid > 0; }));
    EXPECT_EQ(toldAtPay, std::vector<std::string>{"Upgrade Ruby Bonus"});
    EXPECT_EQ(told, std::vector<std::string>{"Upgrade Ruby Bonus"});
}

// The simulated viewer closes the ad, so nothing is tapped. The pre-show has run by then and
// counts 1, while the reward stays at 0.
TEST_F(AdsRequestTest, RewardedAdClosedEarlyRunsNoSuccessAction) {
    GiveConsent();
    Boot(1, ViewerBehaviour::CloseEarly);
    ASSERT_TRUE(PumpUntilRewardedAdLoaded());

    Request request;
    EXPECT_TRUE(
        Controller().ShowRewardedAd("Unlock Model By Ads", request.Success(), request.PreShow()));
    h.Step();
    ASSERT_NE(engine::FindNode("AdOverlay"), nullptr);
    // The next ad is loaded only once this one has closed.
    ASSERT_TRUE(PumpUntilRewardedAdLoaded());
    Settle();
    EXPECT_EQ(request.preShows, 1);
    EXPECT_EQ(request.successes, 0);
}

// The pack pays for a request only if rewarded ads are among the kinds it removes. With the flag
// set, the call returns true and both actions run once; without it, the call returns false and
// neither runs.
TEST_F(AdsRequestTest, RemovedRewardedAdsPayAtOnceWithoutAnAd) {
    struct Case {
        bool removeRewarded;
        bool shown;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.removeRewarded);
        engine::Init();
        // Activating the pack stores this key, so the pack of the first case would still be in
        // force in the second.
        engine::Prefs::DeleteKey(AdsManager::AdsManagerRemoveAdsPack);
        // The flag says which kind the pack covers, not that the player has the pack; that comes
        // with the activation below.
        GameSettings::Instance().remove_ads_rewarded = c.removeRewarded;
        GiveConsent();
        // No ad can load, so only the removal can pay.
        Boot(0);
        ASSERT_TRUE(PumpUntilReady());
        AdsManager::ActiveRemoveAdsPack();

        Request request;
        EXPECT_EQ(Controller().ShowRewardedAd("Unlock Effect By Ads", request.Success(),
                                              request.PreShow()),
                  c.shown);
        h.Step();
        EXPECT_EQ(request.successes, c.shown ? 1 : 0);
        EXPECT_EQ(request.preShows, c.shown ? 1 : 0);
        EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
        Settle();
        // Checked again after more frames, so a second payment that came late would be caught.
        EXPECT_EQ(request.successes, c.shown ? 1 : 0);
    }
}

TEST_F(AdsRequestTest, RemoveAdsPackHoldsForTheRunAndAfterARelaunchOnceTheAdsAreReady) {
    GameSettings::Instance().remove_ads_banner = true;
    GiveConsent();
    Boot(1);
    Controller().ToggleBanner(true);
    ASSERT_TRUE(Pump([&] { return BannerVisible(); }));

    EXPECT_FALSE(AdsManager::HasRemoveAdsPack());
    AdsManager::ActiveRemoveAdsPack();
    EXPECT_TRUE(AdsManager::HasRemoveAdsPack());
    EXPECT_FALSE(BannerVisible()) << "banners are among the removed kinds";
    // Reads the file rather than the store. A missing file counts as empty text, in which the key
    // is not found, so the check fails instead of crashing.
    EXPECT_NE(engine::ReadFile(engine::DataPath("prefs.json"))
                  .value_or("")
                  .find(AdsManager::AdsManagerRemoveAdsPack),
              std::string::npos)
        << "flushed to disk at once";

    // A relaunch: a fresh engine and store read back from disk.
    engine::Init();
    engine::Prefs::Reload();
    // A start-up latency of 0.3 seconds instead of 0.001 leaves a time in which the manager exists
    // but is not ready; the single step below ends within it.
    Boot(1, ViewerBehaviour::Manual, 0.3);
    h.Step();
    ASSERT_FALSE(AdsManager::Instance().isAdsReady);
    // The key is on disk, yet the answer is false until the ads are ready, so an early false is
    // not final.
    EXPECT_FALSE(AdsManager::HasRemoveAdsPack());
    // Asked for before the pack is reported; once the ads are ready the pack wins and the banner
    // stays away.
    Controller().ToggleBanner(true);
    ASSERT_TRUE(PumpUntilReady());
    EXPECT_TRUE(AdsManager::HasRemoveAdsPack());
    Settle();
    EXPECT_FALSE(BannerVisible());
    EXPECT_TRUE(Controller().isBannerShowing) << "the state last requested";
}

// Both the show and the position are requested before there is consent. They are remembered and
// take effect once the ads are ready.
TEST_F(AdsRequestTest, BannerShowWaitsForTheAdsAndFollowsTheController) {
    Boot(1);
    Controller().ToggleBanner(true);
    Controller().UpdateBannerPosition(1);
    EXPECT_TRUE(Controller().isBannerShowing);
    Settle();
    EXPECT_FALSE(BannerVisible());
    EXPECT_TRUE(h.log().Contains("AdsManager:Loader:Waiting for consent setting"));

    GiveConsent();
    ASSERT_TRUE(Pump([&] { return BannerVisible(); }));
    EXPECT_EQ(BannerRect().max.y, engine::kCanvasHeight) << "top centre, as asked before";
    EXPECT_EQ(BannerRect().size(), (engine::Vec2{1080, 160}));
    Controller().UpdateBannerPosition(7);
    EXPECT_EQ(BannerRect().min.y, 0) << "bottom centre";
    // A number with no position of its own leaves the banner at the bottom edge, where 7 had put
    // it.
    Controller().UpdateBannerPosition(42);
    EXPECT_EQ(BannerRect().min.y, 0);

    // Hiding takes effect within the call, as no frame is stepped before the checks.
    Controller().ToggleBanner(false);
    EXPECT_FALSE(Controller().isBannerShowing);
    EXPECT_FALSE(BannerVisible());
}

TEST_F(AdsRequestTest, NothingShowsWithoutConsentAndAWaitingBannerShowCanBeCancelled) {
    Boot(1);
    Controller().ToggleBanner(true);
    Controller().ToggleBanner(false);
    // Three seconds is far more than the start-up latency of 0.001, so it is the missing consent
    // that holds the ads back.
    h.RunFor(3);
    Request request;
    EXPECT_FALSE(Controller().ShowInterAd("BtnPlay", request.PreShow()));
    EXPECT_FALSE(AdsManager::Instance().isAdsReady);

    GiveConsent();
    ASSERT_TRUE(PumpUntilReady());
    EXPECT_FALSE(BannerVisible()) << "the cancelled wait shows nothing";
    // This wait runs past the controller's first minute, long enough for its own banner show,
    // which is separate from the request cancelled above.
    ASSERT_TRUE(PumpUntilInterAdShowable());
    Settle();
    EXPECT_TRUE(BannerVisible()) << "the controller's own start-up shows the banner";
    EXPECT_EQ(request.preShows, 0);
}

TEST_F(AdsRequestTest, InterstitialShowsAfterItsPreShowUnlessRemoved) {
    GiveConsent();
    Boot(1, ViewerBehaviour::WatchToEnd);
    ASSERT_TRUE(PumpUntilInterAdShowable());

    Request request;
    EXPECT_TRUE(Controller().ShowInterAd("BtnHome", request.PreShow()));
    // Set by the request itself, before the frame that opens the ad.
    EXPECT_TRUE(AdsManager::IsSkipAppOpenAdOnNextShowRequest());
    h.Step();
    EXPECT_EQ(request.preShows, 1);
    EXPECT_FALSE(request.overlayAtPreShow);
    EXPECT_NE(engine::FindNode("AdOverlay"), nullptr);
    ASSERT_TRUE(Pump([] { return AdsManager::IsInterAdReady(); })) << "reloaded after closing";

    // An interstitial is loaded again at this point, so the refusal below is not for want of an
    // ad. Unlike a removed rewarded ad, a removed interstitial returns false and its pre-show does
    // not run.
    GameSettings::Instance().remove_ads_inter = true;
    AdsManager::ActiveRemoveAdsPack();
    EXPECT_FALSE(Controller().ShowInterAd("BtnHome", request.PreShow()));
    Settle();
    EXPECT_EQ(request.preShows, 1);
    EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
}

}  // namespace
