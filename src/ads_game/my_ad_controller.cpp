/*
 * Carries the game's ad requests to AdsManager, reports attribution events and sets the times from
 * which the manager may show ads again. StartUp waits for the consent answer before it registers
 * for the manager's notifications; the handlers then send events or move those times through the
 * main-thread dispatcher. A return to the app starts a routine that may cover the screen and ask
 * for an app-open ad. Screens come in through GameAds and plain buttons through OnClickInterAds,
 * and both end at the one controller.
 */
#include "ads_game/my_ad_controller.h"

#include <algorithm>
#include <utility>

#include "ads_game/game_ads.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "sdk/ads/ad_service.h"
#include "sdk/attribution/attribution.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"

namespace {

using Events = zelk::IAdsManagerObserver::Events;
using zelk::AdsManager;

// The unlock times below are points on this clock, not durations: a window is the clock's present
// value plus its seconds.
float GameClock() {
    return static_cast<float>(engine::Time::fixedTime);
}

}  // namespace

// [SECTION] Start-up

engine::Routine MyAdController::StartUp() {
    sdk::Attribution::StartAdRevenueReporting();
    co_await AdController::StartUp();
    if (!zelk::ConsentFlow::HasConsentSetting()) {
        // The consent screens belong to the start-up scene: without them the controller only
        // waits for the answer (a controller made on demand must not put a popup up).
        if (zelk::ConsentFlow::HasInstance())
            co_await zelk::ConsentFlow::ShowConsentFlowUI();
        else
            co_await engine::WaitUntil([] { return zelk::ConsentFlow::HasConsentSetting(); });
        // This extra second passes only when the answer had to be waited for; a run with a stored
        // consent setting goes straight on.
        co_await engine::Wait(1);
    }
    // The names have to be in observerEvents before RegisterObserverEvents, which takes no
    // arguments. Registering in turn comes before the banner request, so that the first banner's
    // impression can be heard.
    for (const char* name :
         {Events::OnInterAdCall, Events::OnInterAdShowSuccess, Events::OnRewardedAdCall,
          Events::OnRewardedAdShowSuccess, Events::OnAppOpenAdImpression,
          Events::OnRewardedAdImpression, Events::OnInterAdImpression, Events::OnMRecAdImpression,
          Events::OnBannerAdImpression, Events::OnNativeAdImpression})
        observerEvents.emplace_back(name);
    RegisterObserverEvents();
    AdsManager::ShowBanner(true);
    // No interstitial in the first minute; rewarded ads are never capped.
    AdsManager::SetTimeToUnlockInterAd(GameClock() + 60);
    AdsManager::SetTimeToUnlockRewardedAd(0);
    // Started as a routine of its own because it never ends; awaiting it would keep StartUp from
    // finishing. The countdown is read once here, so a later change of the setting does not reach
    // the running loop.
    StartRoutine(NativeRefresh(
        static_cast<float>(zelk::GameSettings::Instance().native_ad_reload_countdown)));
}

// Reloads at once and then after each wait. An interval of 30 waits 30 seconds, one of 0 waits 1.
engine::Routine MyAdController::NativeRefresh(float interval) {
    for (;;) {
        ReloadNative();
        // A non-positive interval would spin: one refresh a second at most.
        co_await engine::Wait(std::max(1.0f, interval));
    }
}

// Without a view this round is skipped, but NativeRefresh keeps looping, so a view assigned later
// is picked up at the next round.
void MyAdController::ReloadNative() {
    if (!nativeAdView) return;
    // The callbacks hold a Ref, not a plain pointer, because the view may be gone by the time the
    // SDK answers; it is tested again on the main thread, just before use.
    engine::Ref<zelk::NativeAdView> view = nativeAdView;
    // The adapter calls back on the SDK's thread; the view is touched on the main thread.
    auto setActive = [view](bool active) {
        // setActive(true) switches nothing itself: it returns the callback that will queue the
        // switch. A load that succeeds shows the view and one that fails hides it.
        return [view, active] {
            zelk::MainThreadDispatcher::RunOnMainThread([view, active] {
                if (view) view->gameObject().SetActive(active);
            });
        };
    };
    ShowNativeAd(*nativeAdView, setActive(true), setActive(false));
}

// [SECTION] Requests

bool MyAdController::ShowInterAd(const std::string& placement,
                                 std::function<void()> preShowAction) {
    engine::LogWarning(kPartnerReminder);
    // Sent on readiness alone, before the request is made. The "available" event waits for the
    // pre-show callback, so the two can differ in number.
    if (AdsManager::IsInterAdReady()) SendAttribution("af_inters_passed_capping_time");
    return AdsManager::ShowInterAd(placement, [pre = std::move(preShowAction)] {
        SendAttribution("af_inters_available");
        if (pre) pre();
    });
}

bool MyAdController::ShowRewardedAd(const std::string& placement,
                                    std::function<void()> successAction,
                                    std::function<void()> preShowAction) {
    engine::LogWarning(kPartnerReminder);
    // The reward action goes to the manager unchanged; only the pre-show action is wrapped, to
    // send its event first. Either may be left out by the caller, hence the test before `pre`
    // runs.
    return AdsManager::ShowRewardedAd(placement, std::move(successAction),
                                      [pre = std::move(preShowAction)] {
                                          SendAttribution("af_rewarded_available");
                                          if (pre) pre();
                                      });
}

bool MyAdController::CanShowInterAd() {
    return AdsManager::IsInterAdReady();
}

bool MyAdController::CanShowAppOpenAd() {
    return AdsManager::IsAppOpenAdReady();
}

void MyAdController::ShowNativeAd(zelk::NativeAdView& adView, std::function<void()> onLoaded,
                                  std::function<void()> onLoadFailed) {
    engine::LogWarning(kPartnerReminder);
    AdsManager::ShowNativeAd(adView, std::move(onLoaded), std::move(onLoadFailed));
}

// Sets the state it is given and does not flip it, unlike ToggleMRec. The field records what was
// last asked for here, not whether a banner has loaded.
void MyAdController::ToggleBanner(bool bannerState) {
    AdsManager::ShowBanner(bannerState);
    isBannerShowing = bannerState;
}

void MyAdController::ToggleMRec() {
    AdsManager::ShowMRec(!isMRecShowing);
    isMRecShowing = !isMRecShowing;
}

// The number is checked before the cast, since a cast to the enum accepts values that name no
// position. The test relies on TopLeft being the lowest value and BottomRight the highest.
void MyAdController::UpdateBannerPosition(int position) {
    if (position < static_cast<int>(sdk::ViewPosition::TopLeft) ||
        position > static_cast<int>(sdk::ViewPosition::BottomRight)) {
        engine::LogWarning("MyAdController:UpdateBannerPosition: no banner position ", position);
        return;
    }
    AdsManager::SetBannerPosition(static_cast<sdk::ViewPosition>(position));
}

// [SECTION] Capping windows and attribution

void MyAdController::SendAttribution(const char* eventName) {
    sdk::Attribution::TrackEvent(eventName);
}

// Queued: the ends of ads are reported by the SDKs.
void MyAdController::UpdateInterWindow() {
    // The clock and the countdown are read when the queued action runs. With a countdown of 30 and
    // a clock at 100 by then, interstitials unlock at 130.
    zelk::MainThreadDispatcher::RunOnMainThread([] {
        AdsManager::SetTimeToUnlockInterAd(
            GameClock() + static_cast<float>(zelk::GameSettings::Instance().inter_ad_countdown));
    });
}

void MyAdController::UpdateAppOpenWindow() {
    zelk::MainThreadDispatcher::RunOnMainThread([] {
        AdsManager::SetTimeToUnlockAppOpenAd(
            GameClock() + static_cast<float>(zelk::GameSettings::Instance().appopen_ad_countdown));
    });
}

// The end of one full-screen ad moves both windows, so that an app-open ad is not followed at once
// by an interstitial, or the other way round.
void MyAdController::OnAppOpenAdClose(const zelk::Notification&) {
    engine::Log("AdScenario: OnAppOpenAdClose");
    UpdateAppOpenWindow();
    UpdateInterWindow();
}

void MyAdController::OnInterAdClosed(const zelk::Notification&) {
    UpdateInterWindow();
    UpdateAppOpenWindow();
}

// For rewarded ads it is the reward that moves the windows here, not the closing of the ad.
void MyAdController::OnRewardedAdReceivedReward(const zelk::Notification&) {
    SendAttribution("af_rewarded_ad_completed");
    UpdateAppOpenWindow();
    UpdateInterWindow();
}

void MyAdController::OnInterAdCall(const zelk::Notification&) {
    SendAttribution("af_inters_call_show");
}

void MyAdController::OnInterAdShowSuccess(const zelk::Notification&) {
    SendAttribution("af_inters_displayed");
}

void MyAdController::OnRewardedAdCall(const zelk::Notification&) {
    SendAttribution("af_rewarded_call_show");
}

void MyAdController::OnRewardedAdShowSuccess(const zelk::Notification&) {
    SendAttribution("af_rewarded_ad_displayed");
}

// Passes an ad's revenue on only when its platform name exactly equals an entry of
// AdMediationNetworkList::kAll; a notification without revenue data, or with another name, is
// logged and dropped.
void MyAdController::ReportRevenue(const zelk::Notification& n) {
    const zelk::AdReportInfo* report = zelk::ReportOf(n);
    const zelk::AdRevenueInfo* revenue =
        report && report->adRevenueInfo ? &*report->adRevenueInfo : nullptr;
    const std::string platform = revenue ? revenue->AdPlatform : "";
    const auto& names = AdMediationNetworkList::kAll;
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [&](const char* name) { return platform == name; });
    if (!revenue || found == std::end(names)) {
        engine::Log("MyAdController:ReportRevenue: network type not supported: ", platform);
        return;
    }
    sdk::AdRevenueReport out;
    out.monetizationNetwork = revenue->AdSource;
    // The enum value comes from the name's place in kAll plus one: the first name gives 1, the
    // third gives 3. The list must keep the order of sdk::MediationNetwork, or revenue is credited
    // to the wrong network.
    out.mediationNetwork = static_cast<sdk::MediationNetwork>(found - std::begin(names) + 1);
    out.revenue = revenue->Value;
    out.currency = revenue->Currency;
    sdk::Attribution::LogAdRevenue(out);
}

// [SECTION] Return to the app

void MyAdController::OnApplicationPause(bool paused) {
    // Only the return to the app acts. A routine still pending from an earlier return is stopped
    // first, so quick switches away and back do not lead to several app-open requests.
    engine::Log("MyAdController:OnApplicationPause: ", paused ? "True" : "False");
    if (paused) return;
    StopRoutine(resume_);
    resume_ = StartRoutine(ResumeRoutine());
}

// After half a second it shows the cover if an ad is ready, waits for the cover to finish, and
// then asks for the ad. The request needs a profile whose playTime is above 1: a value of 1 asks
// for nothing, 2 does.
engine::Routine MyAdController::ResumeRoutine() {
    co_await engine::Wait(0.5f);
    if (CanShowAppOpenAd()) co_await ShowPopupAdLoading();
    if (userData && userData->playTime > 1) AdsManager::ShowAppOpenAd();
    // Clears the handle as the last step, so that the next return does not try to stop a routine
    // that has already ended.
    resume_ = {};
}

// Does nothing unless an app-open ad is ready and there is a cover. The cover is tested again
// after the wait because it may have been destroyed meanwhile; a negative duration counts as zero.
engine::Routine MyAdController::ShowPopupAdLoading() {
    if (!AdsManager::IsAppOpenAdReady() || !popupAdLoading) co_return;
    popupAdLoading->SetActive(true);
    co_await engine::Wait(std::max(0.0f, popupAdLoadingShowDuration));
    if (popupAdLoading) popupAdLoading->SetActive(false);
}

// [SECTION] OnClickInterAds

void OnClickInterAds::Start() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) {
        engine::LogWarning("OnClickInterAds: ", gameObject().name, " has no button");
        return;
    }
    // The listener sits in the button's list and may outlive this component, so it holds a Ref and
    // checks it at each tap.
    engine::Ref<OnClickInterAds> self = this;
    button->onClick.Add([self] {
        if (self) self->OnClick();
    });
}

// A tap must pass three checks in turn: the time since login, the remote switch and the
// removed-ads flag. With a login at 10:00:00 and a countdown of 30, taps before 10:00:30 show
// nothing and one at 10:00:30 goes on. An unset login time skips the first check.
void OnClickInterAds::OnClick() {
    const zelk::GameSettings& settings = zelk::GameSettings::Instance();
    if (MyAdController::loginAppTime &&
        engine::WallClock::Now() <
            MyAdController::loginAppTime->AddSeconds(settings.inter_ad_countdown))
        return;
    if (useRemoteconfig) {
        // Home answers to the game-play switch and Customize to its own; another scene value has
        // no switch and passes.
        if (whatIsScene == WhatIsScene::Home && !settings.inter_ad_game_play) return;
        if (whatIsScene == WhatIsScene::Customize && !settings.inter_ad_customize) return;
    }
    const UserData* profile = MyAdController::userData;
    if (profile && profile->removeAds) return;
    // The object's name serves as the placement, so renaming a button in its layout changes the
    // name the ads manager receives. A missing profile counts as ads not removed.
    MyAdController::Instance().ShowInterAd(gameObject().name);
}

// [SECTION] GameAds

std::string_view PlacementName(AdPlacement placement) {
    // There is no default case, which lets the compiler warn when a new placement has no name. The
    // names are literals, so the returned views stay valid for the whole run.
    switch (placement) {
        case AdPlacement::ClaimDoubleRuby:
            return "GamePlay Claim x2 Ruby";
        case AdPlacement::ClaimWinReward:
            return "UI Call Claim Win Reward";
        case AdPlacement::UpgradeRubyBonus:
            return "Upgrade Ruby Bonus";
        case AdPlacement::UpgradeLikeBonus:
            return "Upgrade Like Bonus";
        case AdPlacement::ClickAdsItem:
            return "Click Ads Item";
        case AdPlacement::NoInternetRecall:
            return "No internet connection recall";
        case AdPlacement::ClaimDailyReward:
            return "Claim Daily Reward";
        case AdPlacement::ClaimOnlineReward:
            return "Claim Online Reward";
        case AdPlacement::UnlockModelByAds:
            return "Unlock Model By Ads";
        case AdPlacement::UnlockWinAnim:
            return "Unlock Win Anim";
        case AdPlacement::UnlockWalkAnim:
            return "Unlock Walk Anim";
        case AdPlacement::UnlockEffectByAds:
            return "Unlock Effect By Ads";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "";
}

namespace {

// GameAds through the controller of the moment: it is made on demand and lives for the run.
class ControllerAds final : public GameAds {
  public:
    bool ShowRewarded(AdPlacement placement, std::function<void()> onReward) override {
        const std::string name(PlacementName(placement));
        // A recall repeats a refused request with that request's own action, which tells of
        // the reward already.
        if (placement == AdPlacement::NoInternetRecall)
            return MyAdController::Instance().ShowRewardedAd(name, std::move(onReward));
        return MyAdController::Instance().ShowRewardedAd(
            name, [placement, onReward = std::move(onReward)] {
                // Runs after ShowRewarded has returned, so the name is looked up again from the
                // captured placement and not viewed through the local string. The event is raised
                // before the caller's own action.
                game_events::Raise(AdRewardEarned{PlacementName(placement)});
                if (onReward) onReward();
            });
    }
    // None of OnClickInterAds's checks are made on this path; whether an ad shows is left to the
    // manager.
    bool ShowInterstitial(AdPlacement placement, std::function<void()> preShow) override {
        return MyAdController::Instance().ShowInterAd(std::string(PlacementName(placement)),
                                                      std::move(preShow));
    }
};

}  // namespace

GameAds& GameAds::Default() {
    // Made at the first call and shared by all callers, which works because it holds no state and
    // looks the controller up at each request.
    static ControllerAds ads;
    return ads;
}
