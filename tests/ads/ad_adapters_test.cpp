/*
 * Runs the ad adapters, the ads manager and the game's ad controller inside a test harness,
 * against SDKs whose latency and fill rate the tests set. A fixture builds the scene objects in
 * Boot, then pumps frames with RunUntil until the SDK side is ready. From there a test loads or
 * shows an ad, or posts a notification, and reads the outcome from callback records, the log, the
 * overlay node or the attribution recorder. GameSettings, the recorder and the controller's static
 * fields outlive a single test, so they are reset around the tests that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "records/user_data.h"
#include "sdk/attribution/attribution.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/ads/network_adapters.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"

namespace {

using zelk::AdsManager;
using Events = zelk::IAdsManagerObserver::Events;

// [SECTION] Records and callback slots

TEST(AdEvents, SlotsRunEveryHandlerAddedAndAnEmptySlotDoesNothing) {
    zelk::AdEventCallbacks callbacks;
    // Raised before a handler exists: the call has to return without effect, and `ran` starts
    // empty after it.
    callbacks._onAdClosedEvent.Raise("INTER");
    std::vector<std::string> ran;
    auto handler = [&](const std::string& unit) { ran.push_back(unit); };
    callbacks._onAdClosedEvent.Add(handler);
    // The same handler goes in twice on purpose: a slot keeps duplicates, so one Raise gives two
    // entries.
    callbacks._onAdClosedEvent.Add(handler);
    callbacks._onAdClosedEvent.Raise("INTER");
    EXPECT_EQ(ran, (std::vector<std::string>{"INTER", "INTER"}));
}

TEST(AdEvents, TheObserverSetNamesFortyFourNotificationsAfterThemselves) {
    const auto& names = zelk::IAdsManagerObserver::AllEvents();
    // An ASSERT, so a wrong count ends the test before front() and back() touch a list that might
    // be empty.
    ASSERT_EQ(names.size(), 44u);
    EXPECT_EQ(names.front(), "OnAdsManagerReady");
    EXPECT_EQ(names.back(), "OnNativeAdImpression");
    EXPECT_EQ(std::string_view(Events::OnRewardedAdNotAvailable), "OnRewardedAdNotAvailable");
    // An observer without its own handler of a name takes it and does nothing.
    struct Quiet : zelk::IAdsManagerObserver {
    } quiet;
    EXPECT_TRUE(quiet.HandleNotification("OnInterAdClosed", zelk::Notification{}));
    // The return value tells the two cases apart: true for a name of the set even when nothing
    // handles it, false for a name outside it.
    EXPECT_FALSE(quiet.HandleNotification("OnSomethingElse", zelk::Notification{}));
}

TEST(AdEvents, TheMediationSdksRecordsConvert) {
    EXPECT_EQ(zelk::ToReward(sdk::AdReward{"Coins", 5}).Amount, 5.0);
    sdk::AdInfo info{
        "INTER", sdk::AdFormat::Interstitial, "Local Test Network", "BtnHome", 0.012, "estimated"};
    // The SDK record is filled here without a currency, so the caller supplies it and it has to
    // come out unchanged.
    zelk::AdRevenueInfo revenue = zelk::ToRevenueInfo(info, "EUR");
    EXPECT_EQ(revenue.AdPlatform, AdMediationNetworkList::HouseMediation);
    EXPECT_EQ(revenue.AdSource, "Local Test Network");
    EXPECT_EQ(revenue.AdFormat, "INTER");
    EXPECT_EQ(revenue.Currency, "EUR");
    EXPECT_EQ(revenue.Placement, "BtnHome");
    // The mobile ads SDK pays in millionths.
    zelk::AdRevenueInfo paid = zelk::ToRevenueInfo(sdk::AdValue{2500, "USD"}, "NATIVE", "NATIVE");
    // 2500 / 1,000,000 = 0.0025 of the currency; the comparison allows for the rounding of the
    // division.
    EXPECT_DOUBLE_EQ(paid.Value, 0.0025);
    EXPECT_EQ(paid.AdPlatform, "HouseMobileAds");
    EXPECT_EQ(paid.AdSource, "HOUSEMOBILEADS");
}

// [SECTION] The mobile ads SDK's adapters

// A native panel whose parts each have a click area unless a test takes it away.
class TestNativeView : public zelk::NativeAdView {
  public:
    int imageRenders = 0;

  protected:
    void ImageViewRender() override { ++imageRenders; }
    void RatingViewRender() override {}
};

// Adds a child with a UI node under `parent`. With `clickArea` false the child gets no
// BoxCollider, which is what the view reports as MissingBoxCollider for its headline and price.
engine::GameObject* Part(engine::GameObject& parent, const char* name, bool clickArea = true) {
    engine::GameObject* part = engine::GameObject::Create(name, &parent.transform());
    part->AddComponent<engine::UINode>();
    if (clickArea) part->AddComponent<engine::BoxCollider>();
    return part;
}

// Builds a view with its parts bound and returns it still inactive. The caller activates it and
// steps a frame before loading, so that the view's start check has run; the two flags leave out
// the collider of the headline or the price to make that check find something.
TestNativeView* MakeView(const char* name, bool headlineClickArea = true,
                         bool priceClickArea = true) {
    engine::GameObject* root = engine::GameObject::Create(name);
    // Switched off before the view is added: on an active object the component would wake at once,
    // with its part pointers still null.
    root->SetActive(false);
    auto* view = root->AddComponent<TestNativeView>();
    view->icon = Part(*root, "Icon")->AddComponent<engine::Image>();
    view->headline = Part(*root, "Headline", headlineClickArea)->AddComponent<engine::Text>();
    view->adChoises = Part(*root, "AdChoices")->AddComponent<engine::Image>();
    view->callToAction = Part(*root, "Cta");
    // The label has no click area of its own; the collider sits on its parent, the call-to-action
    // part.
    view->callToActionText =
        Part(*view->callToAction, "Label", false)->AddComponent<engine::Text>();
    view->advertiser = Part(*root, "Advertiser")->AddComponent<engine::Text>();
    view->price = Part(*root, "Price", priceClickArea)->AddComponent<engine::Text>();
    return view;
}

// Boots the SDK's manager with both adapters and records what they report. A test body starts with
// both adapters initialized and no load requested by the fixture.
class NetworkAdaptersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            network = engine::GameObject::Create("NetworkAdapterManager")
                          ->AddComponent<zelk::NetworkAdapterManager>();
            // The SDK works on the harness's worker queue, so its callbacks can arrive away from
            // the main thread; hence the lock around the records.
            network->serviceQueue = &h.workerQueue();
            network->sdkConfig.initLatencySeconds = 0.01;
            network->sdkConfig.loadLatencySeconds = 0.01;
            // The tests wait for each load they start to succeed, which a lower fill rate would
            // leave to chance.
            network->sdkConfig.fillRate = 1;
            network->sdkConfig.seed = 1;
            appOpen = engine::GameObject::Create("AppOpen")
                          ->AddComponent<zelk::NetworkAppOpenAdAdapter>();
            native =
                engine::GameObject::Create("Native")->AddComponent<zelk::NetworkNativeAdsAdapter>();
        });
        // Both adapters report into the same slots, so `paid` and `displayFailures` do not say
        // which adapter an entry came from.
        appOpen->SetData("APPOPEN", callbacks);
        native->SetData(callbacks);
        callbacks->_onAdLoadedEvent.Add([this](const std::string& unit) {
            std::lock_guard guard(lock);
            loaded.push_back(unit);
        });
        callbacks->_onAdImpressionEvent.Add(
            [this](const std::string&, const zelk::AdRevenueInfo& revenue) {
                std::lock_guard guard(lock);
                paid.push_back(revenue.Value);
            });
        callbacks->_onAdFailedToDisplayEvent.Add(
            [this](const std::string&, const zelk::AdErrorInfo& error) {
                std::lock_guard guard(lock);
                displayFailures.push_back(error.Message);
            });
        // Initialization finishes some frames after the boot. As a fatal assertion in SetUp, a
        // time-out here keeps the test body from running against adapters that are not ready.
        ASSERT_TRUE(
            h.RunUntil([this] { return appOpen->IsInitialized() && native->networkReady; }, 3));
    }

    // These three point at components owned by their scene objects; they are null until Boot has
    // run its callback.
    zelk::NetworkAdapterManager* network = nullptr;
    zelk::NetworkAppOpenAdAdapter* appOpen = nullptr;
    zelk::NetworkNativeAdsAdapter* native = nullptr;
    std::shared_ptr<zelk::AdEventCallbacks> callbacks = std::make_shared<zelk::AdEventCallbacks>();
    // Held by each recording callback while it appends to its vector.
    std::mutex lock;
    std::vector<std::string> loaded;
    std::vector<double> paid;
    std::vector<std::string> displayFailures;
    // Last, so it goes first: the SDK's thread (its worker queue) stops while the records its
    // callbacks write to are still there.
    engine::testing::Harness h;
};

TEST_F(NetworkAdaptersTest, AnAppOpenAdExpiresAfterFourHoursAndIsDestroyedBeforeTheNextLoad) {
    EXPECT_TRUE(h.log().Contains("NetworkAdapterManager: initialization complete"));
    appOpen->LoadAd();
    ASSERT_TRUE(h.RunUntil([this] { return appOpen->IsAdReady(); }, 2));
    EXPECT_EQ(loaded, std::vector<std::string>{"APPOPEN"});
    // 4 * 3600 - 1 = 14,399 s, one second short of the limit, so the ad still counts as ready. The
    // next 2 s bring its age to 14,401 s, past the limit, without a frame being run.
    h.wallClock().Advance(4 * 3600 - 1);
    EXPECT_TRUE(appOpen->IsAdReady());
    h.wallClock().Advance(2);
    EXPECT_FALSE(appOpen->IsAdReady()) << "4 hours and 1 second after its load";
    // Cleared so that the first two lines below are the ones LoadAd writes.
    h.log().Clear();
    appOpen->LoadAd();
    // Read with no frame in between: the expired ad must be destroyed, and the new load begun,
    // within the LoadAd call itself.
    auto lines = h.log().Lines();
    // Fatal, because the next checks index the first two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("destroying"), std::string::npos);
    EXPECT_NE(lines[1].text.find("loading"), std::string::npos);
    ASSERT_TRUE(h.RunUntil([this] { return appOpen->IsAdReady(); }, 2));
}

TEST_F(NetworkAdaptersTest, ShownAppOpenAdPaysInCurrencyUnitsAndClosesWithItsButton) {
    appOpen->LoadAd();
    ASSERT_TRUE(h.RunUntil([this] { return appOpen->IsAdReady(); }, 2));
    appOpen->ShowAd();
    // The overlay is looked up without stepping a frame, so ShowAd has to build it before it
    // returns.
    ASSERT_TRUE(engine::FindNode("AdOverlay/CloseButton"));
    // The payment comes with the impression callback, which may take some frames after the show.
    ASSERT_TRUE(h.RunUntil([this] { return !paid.empty(); }, 1));
    EXPECT_DOUBLE_EQ(paid[0], 0.009);
    // Showing consumes the ad: readiness is gone although no new load has been asked for.
    EXPECT_FALSE(appOpen->IsAdReady()) << "used up";
}

TEST_F(NetworkAdaptersTest, TwoNativeLoadsInFlightRenderEachIntoItsOwnView) {
    TestNativeView* first = MakeView("First");
    TestNativeView* second = MakeView("Second");
    first->gameObject().SetActive(true);
    second->gameObject().SetActive(true);
    // One frame lets both views wake and pass their start check before an ad is rendered into
    // them.
    h.Step();
    int loadedCalls = 0;
    native->LoadAd(*first, [&] { ++loadedCalls; }, {});
    native->LoadAd(*second, [&] { ++loadedCalls; }, {});
    // No frame has run since the two calls, so neither load may have been completed or have
    // replaced the other.
    EXPECT_EQ(native->PendingLoads(), 2u);
    // Waits for both views, since the test does not depend on which load finishes first.
    ASSERT_TRUE(h.RunUntil([&] { return second->_nativeAd && first->_nativeAd; }, 2));
    EXPECT_EQ(native->PendingLoads(), 0u);
    EXPECT_EQ(loadedCalls, 2);
    // Different ads and different headlines rule out one ad being rendered into both views; the
    // two lines after this one tie each headline to its own view's ad.
    EXPECT_NE(first->_nativeAd, second->_nativeAd);
    EXPECT_EQ(first->headline->text, first->_nativeAd->GetHeadlineText());
    EXPECT_EQ(second->headline->text, second->_nativeAd->GetHeadlineText());
    EXPECT_NE(first->headline->text, second->headline->text);
    EXPECT_FALSE(first->callToActionText->text.empty());
    // Seen, each pays its impression: 2,500 millionths.
    ASSERT_TRUE(h.RunUntil([&] { return paid.size() == 2; }, 1));
    EXPECT_DOUBLE_EQ(paid[0], 0.0025);
}

TEST_F(NetworkAdaptersTest, APriceWithoutAClickAreaIsLeftOutAndAHeadlineWithoutOneStopsTheView) {
    TestNativeView* noPrice = MakeView("NoPrice", true, false);
    TestNativeView* noHeadline = MakeView("NoHeadline", false, true);
    noPrice->gameObject().SetActive(true);
    noHeadline->gameObject().SetActive(true);
    // The click-area checks run in this frame, before any load, so the two outcomes below do not
    // depend on an ad.
    h.Step();
    // A missing price area costs the view just that part: its object is switched off with a
    // warning, and the view goes on. A missing headline area is an error that stops the view.
    EXPECT_FALSE(noPrice->price->gameObject().activeSelf());
    EXPECT_TRUE(
        h.log().Contains(engine::LogLevel::Warning, "NativeAdView: MissingBoxCollider in price"));
    EXPECT_TRUE(noHeadline->stopped());
    EXPECT_TRUE(
        h.log().Contains(engine::LogLevel::Error, "NativeAdView: MissingBoxCollider in title"));

    native->LoadAd(*noPrice, {}, {});
    native->LoadAd(*noHeadline, {}, {});
    // Waits for the working view alone; the stopped one is expected to stay without an ad, so
    // waiting for it would run into the time limit.
    ASSERT_TRUE(h.RunUntil([&] { return noPrice->_nativeAd != nullptr; }, 2));
    // Extra time for the second load to arrive, so that the null check at the end is not met
    // merely because it was still under way.
    h.RunFor(0.2);
    EXPECT_TRUE(noPrice->price->text.empty());
    EXPECT_FALSE(noPrice->headline->text.empty());
    // Leaving out the price is not a display failure, so nothing may reach that callback.
    EXPECT_TRUE(displayFailures.empty());
    EXPECT_EQ(noHeadline->_nativeAd, nullptr) << "a stopped view never renders";
}

TEST_F(NetworkAdaptersTest, ARefusedPartIsReportedAsAFailedDisplay) {
    TestNativeView* view = MakeView("View");
    view->gameObject().SetActive(true);
    h.Step();
    // Taken after the start check: the SDK refuses the call to action.
    engine::DestroyImmediate(view->callToAction->GetComponent<engine::BoxCollider>());
    native->LoadAd(*view, {}, {});
    // The collider was present at the start check, so the refusal comes later, when the loaded ad
    // is rendered, and has to be awaited.
    ASSERT_TRUE(h.RunUntil([&] { return !displayFailures.empty(); }, 2));
    // The same text goes to the callback and to the error log; both are checked because the
    // callback is what the rest of the ad code can react to.
    EXPECT_EQ(displayFailures[0], "Can't register callToAction view");
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, "Can't register callToAction view"));
}

// [SECTION] The mediation adapter

TEST(PrimaryMediationTest, UsesTheAndroidUnitsAndABannerFailureIsAlsoAFailedDisplay) {
    engine::testing::Harness h;
    zelk::PrimaryMediation* mediation = nullptr;
    h.Boot([&](engine::Scene&) {
        mediation = engine::GameObject::Create("Mediation")->AddComponent<zelk::PrimaryMediation>();
    });
    // The component can be configured after the boot here because the test itself starts it, with
    // Initialize() below.
    mediation->serviceQueue = &h.workerQueue();
    // The two platforms get different ids so that the reported unit shows which one was picked.
    mediation->iosBannerAdUnitId = "IOS_BANNER";
    mediation->androidBannerAdUnitId = "ANDROID_BANNER";
    // With a fill rate of 0 the banner load fails by itself, with no show needed to provoke it.
    mediation->serviceConfig.fillRate = 0;
    mediation->serviceConfig.initLatencySeconds = 0.01;
    mediation->serviceConfig.loadLatencySeconds = 0.01;
    mediation->sdkKey = "key-7f3a9c";
    mediation->isCustomMRecPos = true;
    mediation->mRecCustomPos = {100, -200};
    // Both callbacks append to one list, which makes their relative order visible: the load
    // failure first, then the failed display.
    std::vector<std::string> order;
    mediation->BannerCallbacks->_onAdLoadFailedEvent.Add(
        [&](const std::string& unit, const zelk::AdErrorInfo&) {
            order.push_back("failed " + unit);
        });
    mediation->BannerCallbacks->_onAdFailedToDisplayEvent.Add(
        [&](const std::string& unit, const zelk::AdErrorInfo&) {
            order.push_back("not displayed " + unit);
        });
    bool ready = false;
    mediation->Initialize([&] { ready = true; });
    ASSERT_TRUE(h.RunUntil([&] { return ready; }, 2));
    EXPECT_EQ(mediation->BannerAdUnitId, "ANDROID_BANNER");
    // Waits for at least two entries; any further ones are accepted and left unchecked.
    ASSERT_TRUE(h.RunUntil([&] { return order.size() >= 2; }, 2));
    EXPECT_EQ(order[0], "failed ANDROID_BANNER");
    EXPECT_EQ(order[1], "not displayed ANDROID_BANNER");
    // A rewarded show without an ad is dropped: nothing is reported.
    int shown = 0;
    mediation->RewardedAdCallbacks->_onAdFailedToDisplayEvent.Add(
        [&](const std::string&, const zelk::AdErrorInfo&) { ++shown; });
    mediation->ShowRewardedAd();
    // Gives a late report time to arrive before the count is taken as zero.
    h.RunFor(0.2);
    EXPECT_EQ(shown, 0);
    // The MREC sits at its custom point.
    engine::GameObject* mrec = engine::FindNode("MREC");
    ASSERT_TRUE(mrec);
    EXPECT_EQ(mrec->transform().localPosition.x, 100);
    EXPECT_EQ(mrec->transform().localPosition.y, -200);
    // The start line must be present, so the absence of the key in the next check cannot come from
    // an empty log.
    EXPECT_TRUE(h.log().Contains("started with its SDK key"));
    EXPECT_FALSE(h.log().Contains("key-7f3a9c")) << "the key is never logged";
}

// [SECTION] The game's ad controller

class ControllerTest : public ::testing::Test {
  protected:
    // Boots AdsManager with a mediation child and the ad controller. The settings and the stored
    // consent are put in place before the boot, because the components may read them as they
    // start.
    void SetUp() override {
        // Drops values an earlier test may have written into the shared record, such as
        // inter_ad_game_play.
        zelk::GameSettings::ResetInstance();
        engine::Prefs::SetInt(zelk::ConsentFlow::consentKey, 1);
        h.Boot([this](engine::Scene&) {
            engine::GameObject* object = engine::GameObject::Create("AdsManager");
            auto* ads = object->AddComponent<AdsManager>();
            engine::GameObject* adapter =
                engine::GameObject::Create("Mediation", &object->transform());
            // Kept inactive while it is configured, so that it does not wake with the default
            // service settings. The fixture does not switch it on again; AdsManager gets it
            // through `adsMediation`.
            adapter->SetActive(false);
            auto* mediation = adapter->AddComponent<zelk::PrimaryMediation>();
            mediation->serviceQueue = &h.workerQueue();
            mediation->serviceConfig.initLatencySeconds = 0.01;
            mediation->serviceConfig.loadLatencySeconds = 0.01;
            mediation->serviceConfig.fillRate = 1;
            mediation->serviceConfig.seed = 1;
            mediation->serviceConfig.viewer = sdk::ViewerBehaviour::WatchToEnd;
            // Keeps an interstitial short enough for a test to wait until it has closed.
            mediation->serviceConfig.interstitialSeconds = 0.2f;
            ads->adsMediation = mediation;
            engine::GameObject::Create("MyAdController")->AddComponent<MyAdController>();
        });
        // The recorder is shared between tests; clearing it after the boot also removes events
        // sent during start-up.
        sdk::Attribution::Recorder().Clear();
    }
    // Reset afterwards too, for tests outside this fixture that run later in the same process.
    void TearDown() override { zelk::GameSettings::ResetInstance(); }

    engine::testing::Harness h;
};

TEST_F(ControllerTest, AShownInterstitialSendsItsAttributionEventsInOrderAndClosesTheWindows) {
    ASSERT_TRUE(h.RunUntil([] { return AdsManager::Instance().isAdsReady; }, 3));
    // The first minute is closed to interstitials.
    ASSERT_TRUE(
        h.RunUntil([] { return AdsManager::Instance().adsMediation->IsInterAdReady(); }, 5));
    // The mediation already holds an interstitial here, so the refusal comes from the time window
    // and not from a missing ad.
    EXPECT_FALSE(MyAdController::Instance().ShowInterAd("BtnHome"));
    // A refused show leaves no trace, not even the event for passing the capping time.
    EXPECT_TRUE(sdk::Attribution::Recorder().events().empty());
    // The limit of 70 leaves room for the closed first minute.
    ASSERT_TRUE(h.RunUntil([] { return AdsManager::IsInterAdReady(); }, 70));

    int preShows = 0;
    ASSERT_TRUE(MyAdController::Instance().ShowInterAd("BtnHome", [&] { ++preShows; }));
    // The first event is sent inside ShowInterAd; the other three follow over the next frames.
    EXPECT_EQ(sdk::Attribution::Recorder().events(),
              std::vector<std::string>{"af_inters_passed_capping_time"});
    ASSERT_TRUE(h.RunUntil([] { return sdk::Attribution::Recorder().events().size() >= 4; }, 2));
    EXPECT_EQ(sdk::Attribution::Recorder().events(),
              (std::vector<std::string>{"af_inters_passed_capping_time", "af_inters_call_show",
                                        "af_inters_available", "af_inters_displayed"}));
    // The callback passed to ShowInterAd runs once for the show.
    EXPECT_EQ(preShows, 1);
    // Closed: no interstitial and no app-open ad for their countdowns; a rewarded ad at once.
    ASSERT_TRUE(h.RunUntil([] { return !engine::FindNode("AdOverlay"); }, 2));
    h.RunFor(0.5);
    // The windows are counted from the moment of closing, slightly before `now`. Closed at 70.0
    // and read at 70.5, the unlock time is 85 against an expected 85.5, which the tolerance of 1
    // absorbs.
    const float now = static_cast<float>(engine::Time::fixedTime);
    EXPECT_NEAR(AdsManager::GetTimeToUnlockInterAd(), now + 15, 1);
    EXPECT_NEAR(AdsManager::GetTimeToUnlockAppOpenAd(), now + 15, 1);
    EXPECT_FALSE(AdsManager::IsInterAdReady());
    EXPECT_TRUE(h.RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 3));
}

TEST_F(ControllerTest, RevenueIsReportedByNetworkCodeAndAnUnlistedNetworkIsDropped) {
    // The controller has to be registered for its 13 notifications first; a notification posted
    // earlier would find no observer and the reported cases would fail.
    ASSERT_TRUE(
        h.RunUntil([] { return MyAdController::Instance().observerEvents.size() == 13; }, 5));
    struct Case {
        const char* platform;
        bool reported;
        sdk::MediationNetwork code;
    };
    // The platform name must match exactly: the lower-case spelling of a listed network is dropped
    // just like an empty name.
    const Case cases[] = {{"HouseMobileAds", true, sdk::MediationNetwork::HouseMobileAds},
                          {"Custom", true, sdk::MediationNetwork::Custom},
                          {"housemobileads", false, {}},
                          {"", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        // Recorder and log are cleared for each case, so the count belongs to this case alone and
        // the message of the third case cannot satisfy the fourth.
        sdk::Attribution::Recorder().Clear();
        h.log().Clear();
        zelk::AdRevenueInfo revenue;
        revenue.AdPlatform = c.platform;
        revenue.AdSource = "HOUSEMOBILEADS";
        revenue.Value = 0.0025;
        revenue.Currency = "USD";
        // Posted straight on the ads notification centre, so the case can use a platform name that
        // no loaded ad would need to carry.
        AdsManager::NotificationCenter().PostNotification(nullptr, Events::OnNativeAdImpression,
                                                          zelk::AdReportInfo("NATIVE", revenue));
        h.Step();
        auto revenues = sdk::Attribution::Recorder().revenues();
        // Fatal, because the reported cases go on to read the first entry.
        ASSERT_EQ(revenues.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(revenues[0].mediationNetwork, c.code);
            EXPECT_EQ(revenues[0].monetizationNetwork, "HOUSEMOBILEADS");
            EXPECT_DOUBLE_EQ(revenues[0].revenue, 0.0025);
        } else {
            EXPECT_TRUE(h.log().Contains("network type not supported"));
        }
    }
}

TEST_F(ControllerTest, ReturningToTheAppShowsNoAppOpenAdBeforeTheSecondLevel) {
    UserData profile;
    // The controller's pointer is static and aims at a local here, so it is set back to null
    // before `profile` goes out of scope.
    MyAdController::userData = &profile;
    ASSERT_TRUE(
        h.RunUntil([] { return AdsManager::Instance().adsMediation->IsAppOpenAdReady(); }, 5));
    // 0 and 1 must show nothing, 2 must show an ad. The showing round comes last, so its overlay
    // cannot be mistaken for the result of another round.
    for (int playTime : {0, 1, 2}) {
        SCOPED_TRACE(playTime);
        profile.playTime = playTime;
        // Opens the app-open window in each round; otherwise a closed window could explain a
        // missing ad as well as the play time does.
        AdsManager::SetTimeToUnlockAppOpenAd(0);
        // The pair stands for leaving the app and coming back to it.
        MyAdController::Instance().OnApplicationPause(true);
        MyAdController::Instance().OnApplicationPause(false);
        // The ad need not appear within the call, and the quiet rounds need time in which a wrong
        // one would show up.
        h.RunFor(0.6);
        EXPECT_EQ(engine::FindNode("AdOverlay") != nullptr, playTime > 1);
    }
    MyAdController::userData = nullptr;
}

}  // namespace

namespace {

// [SECTION] The interstitial button

TEST_F(ControllerTest, AnInterstitialButtonWaitsOutTheLoginCountdownAndTheCappingWindow) {
    // An interstitial is loaded before the cases begin, so a click that shows nothing was held
    // back by a rule.
    ASSERT_TRUE(
        h.RunUntil([] { return AdsManager::Instance().adsMediation->IsInterAdReady(); }, 5));
    engine::GameObject* object = engine::GameObject::Create("BtnCustomize");
    object->AddComponent<engine::UINode>();
    object->AddComponent<engine::Button>();
    auto* inter = object->AddComponent<OnClickInterAds>();
    // Makes the click depend on a GameSettings switch, which the cases set through
    // inter_ad_game_play.
    inter->useRemoteconfig = true;
    h.Step();
    MyAdController::loginAppTime = h.wallClock().Now();
    struct Case {
        double sinceLogin;
        bool windowOpen;
        bool remoteOn;
        bool shows;
    };
    // Each of the first three cases breaks a single condition and the fourth meets them all. The
    // showing case is last, so no overlay is left open for another case.
    const Case cases[] = {
        {10, true, true, false},   // inside the login countdown of 15 s
        {20, false, true, false},  // the interstitial window is still closed
        {20, true, false, false},  // switched off for the home scene
        {20, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceLogin);
        // Moves the login into the past instead of running the clock: 10 s ago is inside the 15 s
        // countdown, 20 s ago is past it.
        MyAdController::loginAppTime = h.wallClock().Now().AddSeconds(-c.sinceLogin);
        zelk::GameSettings::Instance().inter_ad_game_play = c.remoteOn;
        // An unlock time of 0 has already passed; 1e6 lies far beyond the time this test runs for.
        AdsManager::SetTimeToUnlockInterAd(c.windowOpen ? 0 : 1e6f);
        sdk::Attribution::Recorder().Clear();
        inter->OnClick();
        h.Step();
        const auto events = sdk::Attribution::Recorder().events();
        EXPECT_EQ(engine::FindNode("AdOverlay") != nullptr, c.shows);
        // The capping event has to go together with the overlay: a click refused for whichever
        // reason sends none.
        EXPECT_EQ(std::find(events.begin(), events.end(), "af_inters_passed_capping_time") !=
                      events.end(),
                  c.shows);
    }
    // The login time is static, so it is emptied for the tests that follow.
    MyAdController::loginAppTime.reset();
}

// Builds its own scene with a mediation whose shows fail, and without the ad controller, so
// AdsManager is called directly.
TEST(AdsManagerFailedShows, AFailedShowReloadsAndPaysNothing) {
    engine::testing::Harness h;
    engine::Prefs::SetInt(zelk::ConsentFlow::consentKey, 1);
    h.Boot([&](engine::Scene&) {
        engine::GameObject* object = engine::GameObject::Create("AdsManager");
        auto* ads = object->AddComponent<AdsManager>();
        engine::GameObject* adapter = engine::GameObject::Create("Mediation", &object->transform());
        adapter->SetActive(false);
        auto* mediation = adapter->AddComponent<zelk::PrimaryMediation>();
        mediation->serviceQueue = &h.workerQueue();
        mediation->serviceConfig.initLatencySeconds = 0.01;
        mediation->serviceConfig.loadLatencySeconds = 0.01;
        mediation->serviceConfig.fillRate = 1;
        // Loads still fill, so the ad becomes ready first and the failure comes at the show.
        mediation->serviceConfig.failShows = true;
        ads->adsMediation = mediation;
    });
    ASSERT_TRUE(h.RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 5));
    int paid = 0;
    // True means that the show was started; its failure arrives afterwards through the callback
    // logged below.
    EXPECT_TRUE(AdsManager::ShowRewardedAd("Claim Daily Reward", [&] { ++paid; }));
    h.RunFor(0.2);
    EXPECT_EQ(engine::FindNode("AdOverlay"), nullptr);
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning,
                                 "AdsManager:OnRewardedAdShowFailedEvent: REWARDED"));
    EXPECT_TRUE(h.RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 5)) << "reloaded";
    // Checked after the reload, so a reward paid late would be counted too.
    EXPECT_EQ(paid, 0);
}

}  // namespace
