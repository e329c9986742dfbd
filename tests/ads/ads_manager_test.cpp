/*
 * Drives AdsManager through its static calls against a fake mediation adapter, then checks the
 * calls the adapter recorded, the notifications a listener received, the manager's own fields and
 * the log. The harness advances game time, so retry delays are measured on the engine clock. A
 * typical test calls Ready(), which gives consent, waits until the manager has handed the adapter
 * its callback and then invokes it. Accepted shows and posted notifications are queued, so a test
 * must step the harness before counting them.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/notification_center.h"

namespace {

using zelk::AdsManager;
using zelk::GameSettings;
using Events = zelk::IAdsManagerObserver::Events;

// A mediation adapter the test drives: it holds ads when told, records what it was asked and
// when (on the game's scaled clock), and raises its callbacks when the test says so.
class FakeMediation : public zelk::AdsMediation {
  public:
    struct Call {
        std::string what;
        double time;
    };
    // Grows for the whole test and is not cleared, so counts are cumulative and the order of
    // entries is the order of requests.
    std::vector<Call> calls;
    // Empty until the manager calls Initialize, so testing it as a bool tells whether the adapter
    // has been asked to start.
    std::function<void()> initialized;
    // Set by hand only: showing or loading an ad does not change these flags, so an ad stays ready
    // until the test clears it.
    bool interReady = false, rewardedReady = false, appOpenReady = false;
    bool bannerShown = false;

    // Keeps the callback instead of running it, which leaves the test to choose the moment the SDK
    // counts as initialised.
    void Initialize(std::function<void()> callback) override {
        SetupAds();
        initialized = std::move(callback);
    }
    void SetupAppOpenAds() override {}
    bool IsAppOpenAdReady() override { return appOpenReady; }
    void ShowAppOpenAd() override { Record("show app-open"); }
    void LoadAppOpenAd() override { Record("load app-open"); }
    void SetupBannerAds() override {}
    // The flag holds the latest state while the record keeps each request, so a test can tell "not
    // visible now" from "never asked for".
    void ShowBanner(bool isShow) override {
        bannerShown = isShow;
        Record(isShow ? "show banner" : "hide banner");
    }
    void SetupInterAds() override {}
    bool IsInterAdReady() override { return interReady; }
    void ShowInterAd() override { Record("show inter"); }
    void LoadInterAd() override { Record("load inter"); }
    void SetupMRecAds() override {}
    void ShowMRec(bool isShow) override { Record(isShow ? "show mrec" : "hide mrec"); }
    void SetupRewardedAds() override {}
    bool IsRewardedAdReady() override { return rewardedReady; }
    void ShowRewardedAd() override { Record("show rewarded"); }
    void LoadRewardedAd() override { Record("load rewarded"); }
    void UpdateBannerPosition(const std::string&, sdk::ViewPosition) override {}

    // The times of the calls named `what`.
    std::vector<double> TimesOf(std::string_view what) const {
        std::vector<double> times;
        for (const Call& call : calls)
            if (call.what == what) times.push_back(call.time);
        return times;
    }
    int Count(std::string_view what) const { return static_cast<int>(TimesOf(what).size()); }

  private:
    void Record(std::string what) { calls.push_back({std::move(what), engine::Time::time}); }
};

// Every notification it was told of, by name, with its data.
struct Listener : engine::Component, zelk::IAdsManagerObserver {
    std::vector<zelk::Notification> received;
    // Stores a copy, so the notification can be examined after dispatch has ended. The name
    // argument is ignored because Count matches the name inside the notification.
    bool HandleNotification(std::string_view, const zelk::Notification& n) override {
        received.push_back(n);
        return true;
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& r : received)
            n += r.name == name;
        return n;
    }
};

// Boots a scene holding the manager, a fake adapter on a child object and a listener. The three
// pointers are filled in during Boot and the fixture does not delete them.
class AdsManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs before Boot so that the manager does not start with settings changed by an earlier
        // test.
        GameSettings::ResetInstance();
        h.Boot([this](engine::Scene&) {
            engine::GameObject* object = engine::GameObject::Create("AdsManager");
            manager = object->AddComponent<AdsManager>();
            engine::GameObject* adapter = engine::GameObject::Create("Fake", &object->transform());
            // Switched off before the component is added, so FakeMediation joins an object that is
            // already inactive.
            adapter->SetActive(false);
            mediation = adapter->AddComponent<FakeMediation>();
            // Without this link the manager logs an error and never becomes ready, as the last
            // test in this file shows.
            manager->adsMediation = mediation;
            listener = engine::GameObject::Create("Listener")->AddComponent<Listener>();
        });
        // Subscribes to each event by name. It has to follow Boot, since the listener is created
        // inside the boot callback.
        for (std::string_view name : zelk::IAdsManagerObserver::AllEvents())
            AdsManager::NotificationCenter().AddObserver(listener, std::string(name));
    }
    void TearDown() override { GameSettings::ResetInstance(); }

    void GiveConsent() { engine::Prefs::SetInt(zelk::ConsentFlow::consentKey, 1); }
    // Consent, then the adapter reports its SDK initialised; returns the game time of that.
    double Ready() {
        GiveConsent();
        // Allows 5 seconds of game time for the manager to notice the consent and call Initialize.
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(h.RunUntil([this] { return bool(mediation->initialized); }, 5));
        mediation->initialized();
        // Lets the manager act on the callback before the time is read, so the returned time may
        // be slightly later than the callback itself. Callers compare against it with a tolerance.
        h.Step();
        return engine::Time::time;
    }
    // Raises the failure through the adapter's event, which is how the manager learns of it and
    // counts a retry.
    void FailInterLoad() {
        mediation->InterCallbacks->_onAdLoadFailedEvent.Raise(
            "INTER", zelk::AdErrorInfo{204, "No fill", ""});
    }

    engine::testing::Harness h;
    AdsManager* manager = nullptr;
    FakeMediation* mediation = nullptr;
    Listener* listener = nullptr;
};

TEST_F(AdsManagerTest, ShowInterAdIsRefusedUntilInitialisedAndLoadedAndForEverWithoutConsent) {
    // An ad is reported as ready from the start, so the refusal below can only come from the
    // missing consent and start-up.
    mediation->interReady = true;
    h.RunFor(20);
    EXPECT_FALSE(AdsManager::ShowInterAd("BtnPlay"));
    EXPECT_FALSE(mediation->initialized) << "no start without consent";
    // Twenty seconds must give at least 19 messages, so the consent check repeats about once a
    // second, with one repeat of slack.
    EXPECT_GE(h.log().Count("AdsManager:Loader:Waiting for consent setting"), 19);

    mediation->interReady = false;
    Ready();
    EXPECT_FALSE(AdsManager::ShowInterAd("BtnPlay")) << "initialised, nothing loaded";
    mediation->interReady = true;
    // True means the request was accepted, not that the ad is on screen: the adapter is asked only
    // during the next step.
    EXPECT_TRUE(AdsManager::ShowInterAd("BtnPlay"));
    EXPECT_EQ(mediation->Count("show inter"), 0) << "shown on the next drain";
    h.Step();
    EXPECT_EQ(mediation->Count("show inter"), 1);
    ASSERT_EQ(listener->Count(Events::OnInterAdCall), 1);
    EXPECT_EQ(listener->Count(Events::OnAdsManagerReady), 1);
}

TEST_F(AdsManagerTest, FailedInterstitialLoadsBackOffByDoubling) {
    double ready = Ready();
    ASSERT_TRUE(h.RunUntil([&] { return mediation->Count("load inter") == 1; }, 5));
    EXPECT_NEAR(mediation->TimesOf("load inter")[0] - ready, 1, 0.05);
    // Failure n is followed by a load after 2^min(n, 6) seconds.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64, 64, 64};
    for (int failure = 1; failure <= 10; ++failure) {
        SCOPED_TRACE(failure);
        FailInterLoad();
        double failedAt = engine::Time::time;
        // The expected count is failure + 1 because the first load happened before any failure.
        // The 70 second limit leaves room for the longest wait of 64.
        ASSERT_TRUE(h.RunUntil([&] { return mediation->Count("load inter") == failure + 1; }, 70));
        EXPECT_NEAR(mediation->TimesOf("load inter").back() - failedAt, expected[failure - 1],
                    0.05);
    }
    // Only the delay is capped; the counter itself goes on past 6.
    EXPECT_EQ(manager->interRetryAttempt, 10);
    mediation->InterCallbacks->_onAdLoadedEvent.Raise("INTER");
    EXPECT_EQ(manager->interRetryAttempt, 0) << "a load resets the count";
}

TEST_F(AdsManagerTest, TheFirstAppOpenLoadIsAtOnceTheFirstInterstitialAndRewardedAfterASecond) {
    double ready = Ready();
    // No further stepping is needed: the load was already recorded by the time Ready returned.
    EXPECT_EQ(mediation->Count("load app-open"), 1);
    // Waits for the rewarded load alone, yet the interstitial entry is read below as well. Both
    // are due one second after ready, so the interstitial load must have been recorded by then.
    ASSERT_TRUE(h.RunUntil([&] { return mediation->Count("load rewarded") == 1; }, 5));
    EXPECT_NEAR(mediation->TimesOf("load app-open")[0], ready, 0.02);
    EXPECT_NEAR(mediation->TimesOf("load inter")[0] - ready, 1, 0.05);
    EXPECT_NEAR(mediation->TimesOf("load rewarded")[0] - ready, 1, 0.05);
    EXPECT_TRUE(h.log().Contains("AdsManager:LoadAppOpenAd: loading"));
}

TEST_F(AdsManagerTest, AnAppOpenAdRightAfterAnInterstitialIsRefusedOnceAndTheFlagCleared) {
    Ready();
    mediation->interReady = mediation->appOpenReady = true;
    ASSERT_TRUE(AdsManager::ShowInterAd("BtnHome"));
    // The flag is raised as soon as the interstitial is accepted, before any step has passed the
    // show to the adapter.
    EXPECT_TRUE(AdsManager::IsSkipAppOpenAdOnNextShowRequest());
    // This refusal uses up the flag, so the same call two lines later succeeds although the
    // adapter's state has not changed.
    EXPECT_FALSE(AdsManager::ShowAppOpenAd());
    EXPECT_FALSE(AdsManager::IsSkipAppOpenAdOnNextShowRequest());
    EXPECT_TRUE(AdsManager::ShowAppOpenAd());
    h.Step();
    EXPECT_EQ(mediation->Count("show app-open"), 1);
}

TEST_F(AdsManagerTest, UnlockTimesAreStrictForInterstitialsAndInclusiveForAppOpenAds) {
    Ready();
    mediation->interReady = mediation->appOpenReady = mediation->rewardedReady = true;
    // Unlock times are compared with the fixed clock, not the scaled one the fake records. No step
    // follows this read, so the clock still equals now when the checks run.
    const float now = static_cast<float>(engine::Time::fixedTime);
    // An unlock time equal to the present separates the two comparisons: interstitial and rewarded
    // ads need the clock to be past it, while app-open ads accept equality. Moving the
    // interstitial's time back by 0.01 satisfies the strict one.
    AdsManager::SetTimeToUnlockInterAd(now);
    AdsManager::SetTimeToUnlockAppOpenAd(now);
    AdsManager::SetTimeToUnlockRewardedAd(now);
    EXPECT_FALSE(AdsManager::IsInterAdReady());
    EXPECT_FALSE(AdsManager::IsRewardedAdReady());
    EXPECT_TRUE(AdsManager::IsAppOpenAdReady());
    AdsManager::SetTimeToUnlockInterAd(now - 0.01f);
    EXPECT_TRUE(AdsManager::IsInterAdReady());
}

TEST_F(AdsManagerTest, RemovedRewardedAdsPayOnTheNextDrainWithoutAskingTheAdapter) {
    // The pack affects rewarded ads only when this setting is on. rewardedReady stays false, so
    // the accepted request below cannot be due to a loaded ad.
    GameSettings::Instance().remove_ads_rewarded = true;
    Ready();
    AdsManager::ActiveRemoveAdsPack();
    std::vector<std::string> ran;
    EXPECT_TRUE(AdsManager::ShowRewardedAd(
        "Unlock Model By Ads", [&] { ran.push_back("success"); }, [&] { ran.push_back("pre"); }));
    // Neither callback may run inside ShowRewardedAd itself; the next step runs both, the
    // pre-callback first.
    EXPECT_TRUE(ran.empty());
    h.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"pre", "success"}));
    // Gives notifications posted during the previous step time to reach the listener.
    h.Step();
    EXPECT_EQ(listener->Count(Events::OnRewardedAdSkipped), 1);
    EXPECT_EQ(listener->Count(Events::OnRewardedAdCall), 1);
    EXPECT_EQ(mediation->Count("show rewarded"), 0);
}

TEST_F(AdsManagerTest, ARewardPaysTheShownRequestOnceAndARefusedOnePostsItsAction) {
    Ready();
    int paid = 0;
    // Refused because no ad is loaded. Its callback must be dropped: if it were kept, paid would
    // end above 1.
    EXPECT_FALSE(AdsManager::ShowRewardedAd("GamePlay Claim x2 Ruby", [&] { ++paid; }));
    h.Step();
    ASSERT_EQ(listener->Count(Events::OnRewardedAdNotAvailable), 1);
    mediation->rewardedReady = true;
    ASSERT_TRUE(AdsManager::ShowRewardedAd("GamePlay Claim x2 Ruby", [&] { ++paid; }));
    h.Step();
    // Both events are passed on as notifications, hence the count of 2, but the success callback
    // is used up by the first.
    for (int i = 0; i < 2; ++i)
        mediation->RewardedAdCallbacks->_onAdReceivedRewardEvent.Raise("REWARDED",
                                                                       zelk::AdReward{"Reward", 1});
    h.Step();
    h.Step();
    EXPECT_EQ(paid, 1) << "a second reward event of one ad pays nothing";
    EXPECT_EQ(listener->Count(Events::OnRewardedAdReceivedReward), 2);
}

TEST_F(AdsManagerTest, APendingBannerShowWaitsForTheAdsAndAHideCancelsIt) {
    // Shortens the wait between readiness checks, so the 0.3 second run at the end covers several
    // of them.
    manager->readyCheckInterval = 0.1f;
    AdsManager::ShowBanner(true);
    // Asking twice must not leave a second pending routine behind. The single hide has to cancel
    // everything, which the zero count after Ready and a further second confirms.
    AdsManager::ShowBanner(true);
    AdsManager::ShowBanner(false);
    EXPECT_FALSE(manager->showBannerRoutine);
    Ready();
    h.RunFor(1);
    EXPECT_FALSE(mediation->bannerShown);
    EXPECT_EQ(mediation->Count("show banner"), 0);

    AdsManager::ShowBanner(true);
    AdsManager::ShowMRec(true);
    h.RunFor(0.3);
    EXPECT_EQ(mediation->Count("show banner"), 1);
    EXPECT_EQ(mediation->Count("show mrec"), 1);
}

TEST_F(AdsManagerTest, TheRemoveAdsSwitchHidesWhatItRemovesAndAlwaysTellsItsObservers) {
    struct Case {
        bool removeBanner;
        bool bannerAfter;
    };
    // Both cases use the same manager, so the settings, the stored preference and the manager's
    // field are reset by hand on each pass.
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.removeBanner);
        GameSettings::ResetInstance();
        GameSettings::Instance().remove_ads_banner = c.removeBanner;
        // Owning the pack is recorded both in this preference and in isRemoveAdsPackActive, so
        // both are cleared before the pack is activated again.
        engine::Prefs::DeleteKey(AdsManager::AdsManagerRemoveAdsPack);
        // Only the first pass needs this; by the second the ads are already ready and the adapter
        // must not be initialised again.
        if (!manager->isAdsReady) Ready();
        manager->isRemoveAdsPackActive = false;
        AdsManager::ShowBanner(true);
        h.RunFor(1.1);
        ASSERT_TRUE(mediation->bannerShown);
        // The listener keeps its notifications across both passes, so the check is for one more
        // than before, not for a total of 1.
        const int before = listener->Count(Events::OnRemoveAdsAvailable);
        AdsManager::ActiveRemoveAdsPack();
        // With remove_ads_banner on, the banner is hidden; with it off, the banner stays although
        // the pack is owned. The notification is sent in both cases.
        EXPECT_EQ(mediation->bannerShown, c.bannerAfter);
        EXPECT_TRUE(AdsManager::HasRemoveAdsPack());
        EXPECT_EQ(engine::Prefs::GetInt(AdsManager::AdsManagerRemoveAdsPack, 0), 1);
        h.Step();
        EXPECT_EQ(listener->Count(Events::OnRemoveAdsAvailable), before + 1);
    }
}

TEST_F(AdsManagerTest, AdapterCallbacksBecomeNotificationsWithTheirReports) {
    Ready();
    // Holds the retry count before the failure, not a time, so the check below looks for a rise of
    // exactly one.
    const int clock = static_cast<int>(manager->appOpenAdRetryAttempt);
    mediation->AppOpenCallbacks->_onAdLoadFailedEvent.Raise("APPOPEN",
                                                            zelk::AdErrorInfo{3, "No fill", "x"});
    mediation->BannerCallbacks->_onAdClickedEvent.Raise("BANNER");
    zelk::AdRevenueInfo revenue;
    revenue.AdPlatform = "HouseMediation";
    revenue.Value = 0.5;
    mediation->MRecCallbacks->_onAdImpressionEvent.Raise("MREC", revenue);
    h.Step();
    EXPECT_EQ(manager->appOpenAdRetryAttempt, clock + 1);
    EXPECT_TRUE(AdsManager::IsSkipAppOpenAdOnNextShowRequest()) << "a banner click";
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning,
                                 "AdsManager:OnAppOpenAdLoadFailedEvent: APPOPEN"));
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning, "\"Message\":\"No fill\""));
    EXPECT_TRUE(h.log().Contains("AdsManager:OnMRecAdImpressionEvent: MREC"));
    // Filled after the last step, when the listener's list no longer grows. Each of the two events
    // was raised once, so the loop finds a single match for each.
    const zelk::AdReportInfo* failed = nullptr;
    const zelk::AdReportInfo* impression = nullptr;
    for (const zelk::Notification& n : listener->received) {
        if (n.name == Events::OnAppOpenAdLoadFailed) failed = zelk::ReportOf(n);
        if (n.name == Events::OnMRecAdImpression) impression = zelk::ReportOf(n);
    }
    // Stops the test if the notification or its error details are absent, since the next lines
    // dereference both.
    ASSERT_TRUE(failed && failed->errorInfo);
    EXPECT_EQ(failed->adUnitId, "APPOPEN");
    EXPECT_EQ(failed->errorInfo->Code, 3);
    ASSERT_TRUE(impression && impression->adRevenueInfo);
    EXPECT_EQ(impression->adRevenueInfo->Value, 0.5);
    EXPECT_EQ(listener->Count(Events::OnBannerAdClick), 1);
}

// Does not use the fixture, because its SetUp always assigns an adapter. Consent is stored before
// Boot, so the missing adapter is what keeps the manager from becoming ready, and each show must
// return false.
TEST(AdsManagerMissingAdapter, NeverBecomesReadyAndRefusesEveryShow) {
    engine::testing::Harness h;
    engine::Prefs::SetInt(zelk::ConsentFlow::consentKey, 1);
    h.Boot([](engine::Scene&) {
        engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    });
    h.RunFor(2);
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, "AdsManager: adsMediation is null"));
    EXPECT_FALSE(AdsManager::IsInterAdReady());
    EXPECT_FALSE(AdsManager::ShowInterAd("BtnPlay"));
    EXPECT_FALSE(AdsManager::ShowAppOpenAd());
    EXPECT_FALSE(AdsManager::ShowRewardedAd("Claim Daily Reward", [] {}));
}

}  // namespace
