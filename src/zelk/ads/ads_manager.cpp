/*
 * Runs the game's ads: starts the mediation adapter after consent, keeps the full-screen kinds
 * loaded, answers show requests and reports events as notifications. Loader attaches handlers to
 * the adapter's callback slots and then initialises it; OnAdsInitialized sets isAdsReady, which
 * the load and view routines poll. The handlers update the retry counters and the skip flag, start
 * the next load and post on the manager's own centre. Full-screen shows are queued on the
 * main-thread dispatcher, so true from them means accepted, not yet shown.
 */
#include "zelk/ads/ads_manager.h"

#include <algorithm>
#include <any>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/notification_center.h"

namespace zelk {

namespace {

using Events = IAdsManagerObserver::Events;

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// Unlock times are absolute moments on this clock, not durations: to hold interstitials back for
// 30 from a reading of 100, the caller sets 130.
float GameClock() {
    return static_cast<float>(engine::Time::fixedTime);
}

// The log prefix and the notification of each callback slot of one kind; a null prefix marks a
// slot the manager does not listen to.
struct Row {
    // attach tests the prefix alone and then posts the notification, so a row that has a prefix
    // must have a notification too; an empty {} leaves both null.
    const char* prefix = nullptr;
    const char* notification = nullptr;
};
struct KindRows {
    Row loaded, loadFailed, displayed, failedToDisplay, clicked, impression, closed, reward,
        expanded, collapsed;
    bool logsRevenue = false;  // the impression's record goes on a second line
};

constexpr KindRows kAppOpenRows{
    .loaded = {"AdsManager:OnAppOpenAdLoadSuccessEvent: ", Events::OnAppOpenAdLoadSuccess},
    .loadFailed = {"AdsManager:OnAppOpenAdLoadFailedEvent: ", Events::OnAppOpenAdLoadFailed},
    .displayed = {"AdsManager:OnAppOpenAdShowSuccessEvent: ", Events::OnAppOpenAdShowSuccess},
    .failedToDisplay = {"AdsManager:OnAppOpenAdShowFailedEvent: ", Events::OnAppOpenAdShowFailed},
    .clicked = {"AdsManager:OnAppOpenAdClickedEvent: ", Events::OnAppOpenAdClicked},
    .impression = {"AdsManager:OnAppOpenAdImpressionEvent: ", Events::OnAppOpenAdImpression},
    .closed = {"AdsManager:OnAppOpenAdCloseEvent: ", Events::OnAppOpenAdClose},
    .reward = {},
    .expanded = {},
    .collapsed = {},
    .logsRevenue = true};
constexpr KindRows kBannerRows{
    .loaded = {"AdsManager:OnBannerAdLoadSuccessEvent: ", Events::OnBannerAdLoadSuccess},
    .loadFailed = {"AdsManager:OnBannerAdLoadFailedEvent: ", Events::OnBannerAdLoadFailed},
    .displayed = {},
    .failedToDisplay = {},
    .clicked = {"AdsManager:OnBannerAdClickEvent: ", Events::OnBannerAdClick},
    .impression = {"AdsManager:OnBannerAdImpressionEvent: ", Events::OnBannerAdImpression},
    .closed = {},
    .reward = {},
    .expanded = {"AdsManager:OnBannerAdExpandedEvent: ", Events::OnBannerAdExpanded},
    .collapsed = {"AdsManager:OnBannerAdCollapsedEvent: ", Events::OnBannerAdCollapsed},
    .logsRevenue = true};
constexpr KindRows kInterRows{
    .loaded = {"AdsManager:OnInterAdLoadSuccessEvent: ", Events::OnInterAdLoadSuccess},
    .loadFailed = {"AdsManager:OnInterAdLoadFailedEvent: ", Events::OnInterAdLoadFailed},
    .displayed = {"AdsManager:OnInterShowSuccessEvent ", Events::OnInterAdShowSuccess},
    .failedToDisplay = {"AdsManager:OnInterShowFailedEvent: ", Events::OnInterAdShowFailed},
    .clicked = {"AdsManager:OnInterAdClicked: ", Events::OnInterAdClicked},
    .impression = {"AdsManager:OnInterImpressionEvent: ", Events::OnInterAdImpression},
    .closed = {"AdsManager:OnInterAdClosedEvent: ", Events::OnInterAdClosed},
    .reward = {},
    .expanded = {},
    .collapsed = {},
    .logsRevenue = false};
constexpr KindRows kMRecRows{
    .loaded = {"AdsManager:OnMRecAdLoadSuccessEvent: ", Events::OnMRecAdLoadSuccess},
    .loadFailed = {"AdsManager:OnMRecAdLoadFailedEvent: ", Events::OnMRecAdLoadFailed},
    .displayed = {},
    .failedToDisplay = {},
    .clicked = {"AdsManager:OnMRecAdClickEvent: ", Events::OnMRecAdClick},
    .impression = {"AdsManager:OnMRecAdImpressionEvent: ", Events::OnMRecAdImpression},
    .closed = {},
    .reward = {},
    .expanded = {"AdsManager:OnMRecAdExpandedEvent: ", Events::OnMRecAdExpanded},
    .collapsed = {"AdsManager:OnMRecAdCollapsedEvent: ", Events::OnMRecAdCollapsed},
    .logsRevenue = true};
constexpr KindRows kNativeRows{
    .loaded = {"AdsManager:OnNativeAdLoadSuccessEvent: ", Events::OnNativeAdLoadSuccess},
    .loadFailed = {"AdsManager:HandleNativeAdFailedToLoad: ", Events::OnNativeAdLoadFailed},
    .displayed = {},
    .failedToDisplay = {},
    .clicked = {"AdsManager:OnNativeAdClickedEvent: ", Events::OnNativeAdClicked},
    .impression = {"AdsManager:OnNativeAdImpressionEvent: ", Events::OnNativeAdImpression},
    .closed = {},
    .reward = {},
    .expanded = {},
    .collapsed = {},
    .logsRevenue = true};
constexpr KindRows kRewardedRows{
    .loaded = {"AdsManager:OnRewardedAdLoadSuccessEvent: ", Events::OnRewardedAdLoadSuccess},
    .loadFailed = {"AdsManager:OnRewardedAdLoadFailedEvent: ", Events::OnRewardedAdLoadFailed},
    .displayed = {"AdsManager:OnRewardedAdShowSuccessEvent: ", Events::OnRewardedAdShowSuccess},
    .failedToDisplay = {"AdsManager:OnRewardedAdShowFailedEvent: ", Events::OnRewardedAdShowFailed},
    .clicked = {"AdsManager:OnRewardedAdClickedEvent: ", Events::OnRewardedAdClicked},
    .impression = {"AdsManager:OnRewardedAdImpressionEvent: ", Events::OnRewardedAdImpression},
    .closed = {"AdsManager:OnRewardedAdClosedEvent: ", Events::OnRewardedAdClosed},
    .reward = {"AdsManager:OnRewardedAdReceivedRewardEvent: ", Events::OnRewardedAdReceivedReward},
    .expanded = {},
    .collapsed = {},
    .logsRevenue = false};

}  // namespace

AdsManager::AdsManager() {
    // The ads layer lives for the whole run.
    dontDestroyOnLoad = true;
}

// [SECTION] Start-up

engine::Routine AdsManager::Loader() {
    // A null mediation leaves isLoading false, so a later call can still try; a call that finds
    // isLoading set ends at once.
    if (!adsMediation) {
        engine::LogError("AdsManager: adsMediation is null");
        co_return;
    }
    if (isLoading) co_return;
    // Set before the first suspension, so that a second call during the consent wait cannot attach
    // the handlers twice and have every event posted double.
    isLoading = true;
    while (!ConsentFlow::HasConsentSetting()) {
        engine::Log("AdsManager:Loader:Waiting for consent setting");
        co_await engine::Wait(1);
    }
    // Handlers go in before the adapter is activated and initialised, so its first report already
    // finds them; the currency code is likewise in place by then.
    AttachHandlers();
    adsMediation->currencyCode = currencyCode;
    adsMediation->gameObject().SetActive(true);
    engine::Ref<AdsManager> self = this;
    adsMediation->Initialize([self] {
        if (self) self->OnAdsInitialized();
    });
}

void AdsManager::OnAdsInitialized() {
    // Set first, so that an observer of OnAdsManagerReady that asks for readiness gets true and
    // the routines polling IsAdsReady can go on.
    isAdsReady = true;
    Post(Events::OnAdsManagerReady);
    OnFinished();
    // Reads the stored remove-ads switch and must come before the loads, because each of them asks
    // IsRemoved once, at its start, and would otherwise load a removed kind.
    RemoveAdPackConfigure();
    StartRoutine(LoadAppOpenAd());
    StartRoutine(LoadInterAd());
    StartRoutine(LoadRewardedAd());
}

bool AdsManager::IsAdsReady() const {
    // Each call logs, so a routine waiting for readiness writes one warning per check. The static
    // readiness methods read the field directly and stay quiet.
    if (isAdsReady)
        engine::Log("AdsManager:IsAdsReady: ", BoolText(true));
    else
        engine::LogWarning("AdsManager:IsAdsReady: ", BoolText(false));
    return isAdsReady;
}

// The manager is the sender. When there is data it must hold exactly the type listed for the name,
// since an observer's any_cast does not convert.
void AdsManager::Post(const char* name, std::any data) {
    NotificationCenter().PostNotification(this, name, std::move(data));
}

// Every handler logs, changes what its row says and posts its notification with the report.
// The mediation adapter raises on the main thread; the native adapter on the SDK's thread, so
// the native handlers only log and queue their post and their state change.
void AdsManager::AttachHandlers() {
    engine::Ref<AdsManager> self = this;
    // Off the main thread (the native adapter's reports) the manager itself is not touched: the
    // post is handed to the main thread, where notifications are delivered anyway.
    auto post = [self](const char* name, AdReportInfo report) {
        if (MainThreadDispatcher::IsMainThread()) {
            if (self) self->Post(name, std::move(report));
            return;
        }
        // name is captured as a bare pointer, which stays valid because the Events names are
        // string literals.
        MainThreadDispatcher::RunOnMainThread([self, name, report = std::move(report)] {
            if (self) self->Post(name, report);
        });
    };
    // `effect` is called with the manager on the main thread for the slots that change state.
    auto attach = [post](AdEventCallbacks& c, const KindRows& rows, auto effect) {
        // Builds the handler for slots that carry only the unit id. The effect runs before the
        // post, so on the main thread the retry counter or skip flag is already up to date when
        // observers hear of the event.
        auto plain = [post](Row row, auto then) {
            return [post, row, then](const std::string& unit) {
                engine::Log(row.prefix, unit);
                then();
                post(row.notification, AdReportInfo(unit));
            };
        };
        auto failure = [post](Row row, auto then) {
            return [post, row, then](const std::string& unit, const AdErrorInfo& error) {
                engine::LogWarning(row.prefix, unit);
                engine::LogWarning(error.ToJson());
                then();
                post(row.notification, AdReportInfo(unit, error));
            };
        };
        auto none = [] {};
        // The numbers passed to effect are the slot codes that the closures below test; display,
        // expand and collapse change no state and use none.
        if (rows.loaded.prefix) c._onAdLoadedEvent.Add(plain(rows.loaded, [effect] { effect(0); }));
        if (rows.loadFailed.prefix)
            c._onAdLoadFailedEvent.Add(failure(rows.loadFailed, [effect] { effect(1); }));
        if (rows.displayed.prefix) c._onAdDisplayedEvent.Add(plain(rows.displayed, none));
        if (rows.failedToDisplay.prefix)
            c._onAdFailedToDisplayEvent.Add(failure(rows.failedToDisplay, [effect] { effect(2); }));
        if (rows.clicked.prefix)
            c._onAdClickedEvent.Add(plain(rows.clicked, [effect] { effect(3); }));
        if (rows.closed.prefix) c._onAdClosedEvent.Add(plain(rows.closed, [effect] { effect(4); }));
        if (rows.expanded.prefix) c._onAdExpandedEvent.Add(plain(rows.expanded, none));
        if (rows.collapsed.prefix) c._onAdCollapsedEvent.Add(plain(rows.collapsed, none));
        if (rows.impression.prefix) {
            c._onAdImpressionEvent.Add([post, row = rows.impression, logs = rows.logsRevenue](
                                           const std::string& unit, const AdRevenueInfo& revenue) {
                engine::Log(row.prefix, unit);
                if (logs) engine::Log(revenue.ToJson());
                post(row.notification, AdReportInfo(unit, revenue));
            });
        }
    };
    // What each slot does besides reporting: 0 loaded, 1 load failed, 2 failed to display,
    // 3 clicked, 4 closed.
    auto fullscreen = [self](int* counter, engine::Routine (AdsManager::*load)(),
                             bool reloadOnShowFailure) {
        // counter points into the manager, so it may be touched only after self has been tested.
        return [self, counter, load, reloadOnShowFailure](int slot) {
            if (!self) return;
            AdsManager& m = *self;
            if (slot == 0) *counter = 0;
            // Counted before the load starts, because the load routine derives its delay from the
            // counter.
            if (slot == 1) ++*counter;
            // A close or a failed load starts the next load. A failed show does so for
            // interstitials and rewarded ads but not for app-open ads, which pass false.
            if (slot == 1 || slot == 4 || (slot == 2 && reloadOnShowFailure))
                m.StartRoutine((m.*load)());
        };
    };
    auto skipOnClick = [self](int slot) {
        if (slot == 3 && self) self->skipAppOpenAdOnNextShowRequest = true;
    };
    AdsMediation& mediation = *adsMediation;
    attach(*mediation.AppOpenCallbacks, kAppOpenRows,
           fullscreen(&appOpenAdRetryAttempt, &AdsManager::LoadAppOpenAd, false));
    attach(*mediation.BannerCallbacks, kBannerRows, skipOnClick);
    attach(*mediation.InterCallbacks, kInterRows,
           fullscreen(&interRetryAttempt, &AdsManager::LoadInterAd, true));
    attach(*mediation.MRecCallbacks, kMRecRows, skipOnClick);
    if (_nativeAdsAdapter) {
        attach(*NativeAdCallbacks, kNativeRows, [self](int slot) {
            if (slot != 3) return;
            MainThreadDispatcher::RunOnMainThread([self] {
                if (self) self->skipAppOpenAdOnNextShowRequest = true;
            });
        });
        _nativeAdsAdapter->gameObject().SetActive(true);
        _nativeAdsAdapter->SetData(NativeAdCallbacks);
    }
    attach(*mediation.RewardedAdCallbacks, kRewardedRows,
           fullscreen(&rewardedAdRetryAttempt, &AdsManager::LoadRewardedAd, true));
    // The reward: the stored action runs on the next drain, then the notification.
    mediation.RewardedAdCallbacks->_onAdReceivedRewardEvent.Add(
        [self](const std::string& unit, const AdReward&) {
            engine::Log(kRewardedRows.reward.prefix, unit);
            MainThreadDispatcher::RunOnMainThread([self, unit] {
                if (!self) return;
                // Taken, so that one request pays at most once.
                if (std::function<void()> action = std::exchange(self->rewardAdsAction, nullptr))
                    action();
                self->Post(Events::OnRewardedAdReceivedReward, AdReportInfo(unit));
            });
        });
}

// [SECTION] Loading

int AdsManager::RetryDelay(int attempts, int maxAttempts, bool isAppOpen) {
    // The delay doubles per failed attempt: with a maximum of 6, 3 attempts give 8 and 9 attempts
    // give 64. Zero attempts give 1, except for app-open ads, where the load starts with no wait.
    if (isAppOpen && attempts <= 0) return 0;
    // The clamp keeps the shift between 0 and 30, where the result is a positive 32-bit int; a
    // negative shift would be undefined and 31 would not give a positive delay.
    return 1 << std::clamp(std::min(attempts, maxAttempts), 0, 30);
}

bool AdsManager::IsRemoved(Kind kind) const {
    // Two things must hold: the pack is active and the game settings let it cover this kind. A
    // kind whose setting is off goes on showing with the pack.
    if (!isRemoveAdsPackActive) return false;
    const GameSettings& settings = GameSettings::Instance();
    switch (kind) {
        case Kind::AppOpen:
            return settings.remove_ads_app_open;
        case Kind::Banner:
            return settings.remove_ads_banner;
        case Kind::Inter:
            return settings.remove_ads_inter;
        case Kind::MRec:
            return settings.remove_ads_mrec;
        case Kind::Native:
            return settings.remove_ads_native;
        case Kind::Rewarded:
            return settings.remove_ads_rewarded;
    }
    return false;
}

engine::Routine AdsManager::LoadAppOpenAd() {
    // The three load routines go the same way: leave if the kind is removed, wait for readiness,
    // leave if an ad is already held, sit out the retry delay, then ask the adapter. The outcome
    // comes back through the loaded or load-failed slot, which resets or raises the counter.
    if (IsRemoved(Kind::AppOpen)) {
        engine::Log("AdsManager:LoadAppOpenAd: ads removed");
        co_return;
    }
    while (!IsAdsReady())
        co_await engine::Wait(readyCheckInterval);
    engine::Log("AdsManager:LoadAppOpenAd: start to load");
    if (adsMediation->IsAppOpenAdReady()) co_return;
    if (int delay = RetryDelay(appOpenAdRetryAttempt, appOpenAdMaxRetryAttempt, true); delay > 0)
        co_await engine::Wait(static_cast<float>(delay));
    engine::Log("AdsManager:LoadAppOpenAd: loading");
    adsMediation->LoadAppOpenAd();
}

engine::Routine AdsManager::LoadInterAd() {
    if (IsRemoved(Kind::Inter)) co_return;
    while (!IsAdsReady())
        co_await engine::Wait(readyCheckInterval);
    if (adsMediation->IsInterAdReady()) co_return;
    co_await engine::Wait(
        static_cast<float>(RetryDelay(interRetryAttempt, interAdMaxRetryAttempt, false)));
    engine::Log("AdsManager:LoadInterAd: started to load");
    adsMediation->LoadInterAd();
}

engine::Routine AdsManager::LoadRewardedAd() {
    engine::Log("AdsManager:LoadRewardedAd");
    if (IsRemoved(Kind::Rewarded)) co_return;
    while (!IsAdsReady())
        co_await engine::Wait(readyCheckInterval);
    if (adsMediation->IsRewardedAdReady()) co_return;
    co_await engine::Wait(
        static_cast<float>(RetryDelay(rewardedAdRetryAttempt, rewardedAdMaxRetryAttempt, false)));
    engine::Log("AdsManager:LoadRewardedAd: loading");
    adsMediation->LoadRewardedAd();
}

// [SECTION] App-open ads

bool AdsManager::IsAppOpenAdReady() {
    AdsManager& m = Instance();
    // isAdsReady is tested first, so the adapter is not asked before it is initialised. An unlock
    // time of 130 is met here at a clock of 130, while interstitials and rewarded ads need more
    // than 130.
    return m.isAdsReady && !m.IsRemoved(Kind::AppOpen) && m.adsMediation->IsAppOpenAdReady() &&
           GameClock() >= m.timeToUnlockAppOpenAd && !m.skipAppOpenAdOnNextShowRequest;
}

bool AdsManager::ShowAppOpenAd(std::function<void()> preShowAction) {
    AdsManager& m = Instance();
    // A refusal also uses up the skip. After a banner click the first request returns false and
    // clears the flag; the second can show if the other conditions hold.
    if (!IsAppOpenAdReady()) {
        engine::Log("AdsManager:ShowAppOpenAd: not ready");
        m.skipAppOpenAdOnNextShowRequest = false;
        return false;
    }
    engine::Log("AdsManager:ShowAppOpenAd: ready to show");
    engine::Ref<AdsManager> self = &m;
    // preShowAction runs directly before the show, in the same queued step. It runs even if the
    // manager has gone by then; the show does not.
    MainThreadDispatcher::RunOnMainThread([self, pre = std::move(preShowAction)] {
        if (pre) pre();
        if (self && self->adsMediation) self->adsMediation->ShowAppOpenAd();
    });
    m.skipAppOpenAdOnNextShowRequest = false;
    return true;
}

void AdsManager::SkipAppOpenAdOnNextShowRequest() {
    Instance().skipAppOpenAdOnNextShowRequest = true;
}

bool AdsManager::IsSkipAppOpenAdOnNextShowRequest() {
    return Instance().skipAppOpenAdOnNextShowRequest;
}

void AdsManager::SetTimeToUnlockAppOpenAd(float time) {
    Instance().timeToUnlockAppOpenAd = time;
}

float AdsManager::GetTimeToUnlockAppOpenAd() {
    return Instance().timeToUnlockAppOpenAd;
}

// [SECTION] Interstitials

bool AdsManager::IsInterAdReady() {
    AdsManager& m = Instance();
    return m.isAdsReady && !m.IsRemoved(Kind::Inter) && m.adsMediation->IsInterAdReady() &&
           GameClock() > m.timeToUnlockInterAd;
}

bool AdsManager::ShowInterAd(const std::string& placement, std::function<void()> preShowAction) {
    engine::Log("AdsManager:ShowInterAd");
    // A refused request posts nothing, so OnInterAdCall stands for accepted requests only.
    if (!IsInterAdReady()) return false;
    AdsManager& m = Instance();
    engine::Log("AdsManager:ShowInterAd: ready to show");
    m.Post(Events::OnInterAdCall, placement);
    m.skipAppOpenAdOnNextShowRequest = true;
    engine::Ref<AdsManager> self = &m;
    MainThreadDispatcher::RunOnMainThread([self, pre = std::move(preShowAction)] {
        if (pre) pre();
        if (self && self->adsMediation) self->adsMediation->ShowInterAd();
    });
    return true;
}

void AdsManager::SetTimeToUnlockInterAd(float time) {
    Instance().timeToUnlockInterAd = time;
}

float AdsManager::GetTimeToUnlockInterAd() {
    return Instance().timeToUnlockInterAd;
}

// [SECTION] Rewarded ads

bool AdsManager::IsRewardedAdReady() {
    // Removal is not tested here, because ShowRewardedAd deals with it before asking for
    // readiness. With rewarded ads removed this can be false although ShowRewardedAd would still
    // grant the reward.
    AdsManager& m = Instance();
    return m.isAdsReady && m.adsMediation->IsRewardedAdReady() &&
           GameClock() > m.timeToUnlockRewardedAd;
}

bool AdsManager::ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                                std::function<void()> preShowAction) {
    engine::Log("AdsManager:ShowRewardedAd");
    AdsManager& m = Instance();
    // Posted before any check, so, unlike OnInterAdCall, it is also sent for requests that are
    // then refused or skipped.
    m.Post(Events::OnRewardedAdCall, placement);
    engine::Ref<AdsManager> self = &m;
    // With rewarded ads removed the reward is granted without an ad. This comes before the
    // readiness test, so it works even when no ad is loaded.
    if (m.IsRemoved(Kind::Rewarded)) {
        MainThreadDispatcher::RunOnMainThread(
            [self, pre = std::move(preShowAction), success = std::move(successAction)] {
                if (pre) pre();
                if (success) success();
                if (self) self->Post(Events::OnRewardedAdSkipped);
            });
        return true;
    }
    if (!IsRewardedAdReady()) {
        // The success action is not called here; it travels as the notification's data, so an
        // observer can still decide to run it.
        m.Post(Events::OnRewardedAdNotAvailable, std::move(successAction));
        return false;
    }
    engine::Log("AdsManager:ShowRewardedAd: ready to show");
    m.skipAppOpenAdOnNextShowRequest = true;
    MainThreadDispatcher::RunOnMainThread(
        [self, success = std::move(successAction), pre = std::move(preShowAction)] {
            if (pre) pre();
            if (!self || !self->adsMediation) return;
            // Two requests in one frame both see a ready ad; only the one whose ad really goes up
            // may take the reward.
            if (self->adsMediation->IsRewardedAdReady()) self->rewardAdsAction = success;
            self->adsMediation->ShowRewardedAd();
        });
    return true;
}

void AdsManager::SetTimeToUnlockRewardedAd(float time) {
    Instance().timeToUnlockRewardedAd = time;
}

float AdsManager::GetTimeToUnlockRewardedAd() {
    return Instance().timeToUnlockRewardedAd;
}

// [SECTION] Banner, MREC and native

void AdsManager::ShowBanner(bool isShow) {
    engine::Log("AdsManager:ShowBanner: ", BoolText(isShow));
    Instance().ShowView(false, isShow);
}

void AdsManager::ShowMRec(bool isShow) {
    engine::Log("AdsManager:ShowMRec: ", BoolText(isShow));
    Instance().ShowView(true, isShow);
}

void AdsManager::ShowView(bool isMRec, bool isShow) {
    engine::RoutineHandle& pending = isMRec ? showMRecRoutine : showBannerRoutine;
    // A show request for a removed kind is treated as a hide. Stopping the pending routine
    // matters: ShowBanner(true) and then ShowBanner(false) before the adapter is ready would
    // otherwise bring the banner up later.
    if (!isShow || IsRemoved(isMRec ? Kind::MRec : Kind::Banner)) {
        if (adsMediation) {
            if (isMRec)
                adsMediation->ShowMRec(false);
            else
                adsMediation->ShowBanner(false);
        }
        StopRoutine(pending);
        pending = {};
        return;
    }
    // A show is already waiting for the adapter, and a second routine would only repeat it.
    if (pending) return;
    pending = StartRoutine(ShowViewWhenReady(isMRec));
}

engine::Routine AdsManager::ShowViewWhenReady(bool isMRec) {
    while (!IsAdsReady())
        co_await engine::Wait(readyCheckInterval);
    if (isMRec) {
        adsMediation->ShowMRec(true);
        // While the handle is set ShowView turns new show requests away, so it is cleared once
        // this one has been passed on.
        showMRecRoutine = {};
    } else {
        adsMediation->ShowBanner(true);
        showBannerRoutine = {};
    }
}

void AdsManager::SetBannerPosition(sdk::ViewPosition position) {
    AdsManager& m = Instance();
    if (m.adsMediation)
        m.adsMediation->UpdateBannerPosition(m.adsMediation->androidBannerAdUnitId, position);
}

void AdsManager::ShowNativeAd(NativeAdView& adView, std::function<void()> onLoaded,
                              std::function<void()> onLoadFailed) {
    AdsManager& m = Instance();
    // Neither callback is called when there is no adapter or native ads are removed, so a caller
    // must not wait for one of them.
    if (!m._nativeAdsAdapter || m.IsRemoved(Kind::Native)) return;
    m._nativeAdsAdapter->LoadAd(adView, std::move(onLoaded), std::move(onLoadFailed));
}

// [SECTION] Remove-ads switch

void AdsManager::ActiveRemoveAdsPack() {
    engine::Log("AdsManager:ActiveRemoveAdsPack");
    Instance().isRemoveAdsPackActive = true;
    // Must be written before RemoveAdPackConfigure, which takes the flag from Prefs again and
    // would overwrite the value set just above. A failed save is only logged.
    engine::Prefs::SetInt(AdsManagerRemoveAdsPack, 1);
    if (!engine::Prefs::Save())
        engine::LogError("AdsManager:ActiveRemoveAdsPack: the switch could not be saved");
    RemoveAdPackConfigure();
}

bool AdsManager::HasRemoveAdsPack() {
    return Instance().isRemoveAdsPackActive;
}

void AdsManager::RemoveAdPackConfigure() {
    AdsManager& m = Instance();
    m.isRemoveAdsPackActive = engine::Prefs::GetInt(AdsManagerRemoveAdsPack, 0) != 0;
    if (!m.isRemoveAdsPackActive) return;
    // These views may already be on screen, so removed ones are hidden at once. The full-screen
    // kinds need no step here, as their load and show paths ask IsRemoved themselves.
    if (m.IsRemoved(Kind::Banner)) ShowBanner(false);
    if (m.IsRemoved(Kind::MRec)) ShowMRec(false);
    m.Post(Events::OnRemoveAdsAvailable);
}

// [SECTION] Notifications

zelk::NotificationCenter& AdsManager::NotificationCenter() {
    AdsManager& manager = Instance();
    // Created on first use, so observers can register before the ads are set up. The centre's
    // object is a child of the manager's.
    if (!manager._notificationCenter) {
        engine::GameObject* object =
            engine::GameObject::Create("AdsManager Notification Center", &manager.transform());
        // The zelk:: is needed, since inside the class the bare name means this method.
        manager._notificationCenter = object->AddComponent<zelk::NotificationCenter>();
    }
    return *manager._notificationCenter;
}

}  // namespace zelk
