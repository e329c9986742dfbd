/*
 * Drives one mediation SDK for five kinds of ad and turns its events into callback events on the
 * main thread. Initialization builds the SDK service once, copies the unit ids, wires the events
 * and then starts the SDK; when the SDK answers, the banner and MREC views are created and the
 * caller's callback runs. The presence of the service is the shared state: without it, readiness
 * is false and loads and shows do nothing. The derived mediation replaces the app-open path with a
 * separate adapter and holds the ready callback back until that adapter is initialised too.
 */
#include "zelk/ads/ads_mediation.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/worker_queue.h"
#include "zelk/ads/network_adapters.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/main_thread_dispatcher.h"

namespace zelk {

// [SECTION] Conversions

AdErrorInfo ToErrorInfo(const sdk::AdError& error) {
    return AdErrorInfo{error.code, error.message, error.adLoadFailureInfo};
}

AdReward ToReward(const sdk::AdReward& reward) {
    return AdReward{reward.label, static_cast<double>(reward.amount)};
}

// The platform is fixed to the mediation SDK, while the source is the network that filled this ad.
// The value is passed on unscaled, and the currency is the caller's because it is not read from
// the SDK record.
AdRevenueInfo ToRevenueInfo(const sdk::AdInfo& info, const std::string& currencyCode) {
    AdRevenueInfo revenue;
    revenue.AdPlatform = AdMediationNetworkList::HouseMediation;
    revenue.AdSource = info.networkName;
    revenue.AdUnitName = info.unitId;
    revenue.AdFormat = std::string(sdk::AdFormatName(info.format));
    revenue.Value = info.revenue;
    revenue.RevenuePrecision = info.revenuePrecision;
    revenue.Placement = info.placement;
    revenue.Currency = currencyCode;
    return revenue;
}

// [SECTION] AdsMediation

void AdsMediation::SetupAds() {
    // The ids are copied before the setup calls because a setup may pass its id on at once: the
    // direct app-open variant hands AppOpenAdUnitId to its adapter there and would otherwise hand
    // over the old value.
    AppOpenAdUnitId = androidAppOpenAdUnitId;
    BannerAdUnitId = androidBannerAdUnitId;
    InterAdUnitId = androidInterAdUnitId;
    MRecAdUnitId = androidMRecAdUnitId;
    RewardedAdUnitId = androidRewardedAdUnitId;
    SetupAppOpenAds();
    SetupBannerAds();
    SetupInterAds();
    SetupMRecAds();
    SetupRewardedAds();
}

// [SECTION] PrimaryMediation

namespace {
// Not owned. It is read when an SDK object is created, so setting another queue later does not
// move services that already exist.
engine::WorkerQueue* defaultServiceQueue = nullptr;
}  // namespace

void PrimaryMediation::SetDefaultServiceQueue(engine::WorkerQueue* queue) {
    defaultServiceQueue = queue;
}

engine::WorkerQueue* PrimaryMediation::DefaultServiceQueue() {
    return defaultServiceQueue;
}

void PrimaryMediation::Initialize(std::function<void()> callback) {
    // The service doubles as the "already started" flag. The callback of a repeated call is
    // dropped, not queued behind the first one.
    if (service_) {
        engine::LogWarning("PrimaryMediation:Initialize: called again; ignored");
        return;
    }
    // The dispatcher must exist before the SDK's thread hands it work.
    MainThreadDispatcher::Instance();
    // The adapter's own queue wins over the default one; with neither, the service is constructed
    // without a queue.
    engine::WorkerQueue* queue = serviceQueue ? serviceQueue : defaultServiceQueue;
    service_ =
        queue ? std::make_unique<sdk::AdService>(*queue) : std::make_unique<sdk::AdService>();
    // A copy is filled in, so serviceConfig stays as configured. Consent is read at this moment
    // and goes to the SDK with the start.
    sdk::AdServiceConfig config = serviceConfig;
    config.sdkKey = sdkKey;
    config.hasUserConsent = ConsentFlow::GetConsentSetting();
    // This needs the service to exist, since Wire uses it without a null test, and it comes before
    // the start so that the handlers are in place when the SDK begins to work.
    SetupAds();
    engine::Ref<PrimaryMediation> self = this;
    // The component may be destroyed between the SDK's answer and the next main-thread step, so
    // the reference is tested inside the queued work; in that case the callback does not run.
    // OnSdkInitialized is virtual, which lets a subclass lengthen the start.
    service_->Initialize(std::move(config), [self, callback = std::move(callback)] {
        MainThreadDispatcher::RunOnMainThread([self, callback] {
            if (self) self->StartRoutine(self->OnSdkInitialized(callback));
        });
    });
}

engine::Routine PrimaryMediation::OnSdkInitialized(std::function<void()> callback) {
    engine::Log("PrimaryMediation:OnSdkInitialized: the mediation SDK is initialised");
    // Both views are made before the callback runs, so a callback that shows the banner finds it
    // created. The position is the latest one stored by UpdateBannerPosition.
    service_->CreateBanner(BannerAdUnitId, bannerPosition);
    if (isCustomMRecPos)
        service_->CreateMRec(MRecAdUnitId, mRecCustomPos.x, mRecCustomPos.y);
    else
        service_->CreateMRec(MRecAdUnitId, mRecPosition);
    // An empty callback is allowed: the direct app-open variant passes one in order to announce
    // readiness later itself.
    if (callback) callback();
    co_return;
}

void PrimaryMediation::OnDestroy() {
    service_.reset();
}

// Every SDK event of `format` is raised on `callbacks` on the main thread, while this adapter
// lives. A view's failed load is also a failed display, and its load a display.
void PrimaryMediation::Wire(sdk::AdFormat format,
                            const std::shared_ptr<AdEventCallbacks>& callbacks, bool isView) {
    // Events cross threads in two steps. The SDK handler copies what it needs out of its
    // arguments, which are references belonging to the call, and the queued step then raises the
    // event from those copies.
    engine::Ref<PrimaryMediation> self = this;
    auto onMain = [self, callbacks](std::function<void(AdEventCallbacks&)> raise) {
        MainThreadDispatcher::RunOnMainThread([self, callbacks, raise = std::move(raise)] {
            if (self) raise(*callbacks);
        });
    };
    // Copied while wiring, so a change to currencyCode after Initialize does not reach the revenue
    // records of this service.
    const std::string currency = currencyCode;
    sdk::AdEvents events;
    events.onLoaded = [onMain, isView](const sdk::AdInfo& info) {
        onMain([unit = info.unitId, isView](AdEventCallbacks& c) {
            c._onAdLoadedEvent.Raise(unit);
            // Both events are raised in one main-thread step, in this order: a banner that loads
            // as unit "BANNER" gives loaded("BANNER"), then displayed("BANNER").
            if (isView) c._onAdDisplayedEvent.Raise(unit);
        });
    };
    events.onLoadFailed = [onMain, isView](const std::string& unit, const sdk::AdError& error) {
        onMain([unit, error = ToErrorInfo(error), isView](AdEventCallbacks& c) {
            c._onAdLoadFailedEvent.Raise(unit, error);
            if (isView) c._onAdFailedToDisplayEvent.Raise(unit, error);
        });
    };
    events.onClicked = [onMain](const sdk::AdInfo& info) {
        onMain([unit = info.unitId](AdEventCallbacks& c) { c._onAdClickedEvent.Raise(unit); });
    };
    events.onRevenuePaid = [onMain, currency](const sdk::AdInfo& info) {
        onMain([unit = info.unitId, revenue = ToRevenueInfo(info, currency)](AdEventCallbacks& c) {
            c._onAdImpressionEvent.Raise(unit, revenue);
        });
    };
    // Full-screen ads report display, display failure and closing themselves. These handlers stay
    // unset for views, whose display events are already derived from their loads.
    if (!isView) {
        events.onDisplayed = [onMain](const sdk::AdInfo& info) {
            onMain(
                [unit = info.unitId](AdEventCallbacks& c) { c._onAdDisplayedEvent.Raise(unit); });
        };
        events.onDisplayFailed = [onMain](const sdk::AdInfo& info, const sdk::AdError& error) {
            onMain([unit = info.unitId, error = ToErrorInfo(error)](AdEventCallbacks& c) {
                c._onAdFailedToDisplayEvent.Raise(unit, error);
            });
        };
        events.onHidden = [onMain](const sdk::AdInfo& info) {
            onMain([unit = info.unitId](AdEventCallbacks& c) { c._onAdClosedEvent.Raise(unit); });
        };
    }
    if (format == sdk::AdFormat::Rewarded) {
        events.onRewardReceived = [onMain](const sdk::AdInfo& info, const sdk::AdReward& reward) {
            onMain([unit = info.unitId, reward = ToReward(reward)](AdEventCallbacks& c) {
                c._onAdReceivedRewardEvent.Raise(unit, reward);
            });
        };
    }
    service_->SetEvents(format, std::move(events));
}

void PrimaryMediation::SetupAppOpenAds() {
    Wire(sdk::AdFormat::AppOpen, AppOpenCallbacks, false);
}
bool PrimaryMediation::IsAppOpenAdReady() {
    return service_ && service_->IsReady(sdk::AdFormat::AppOpen, AppOpenAdUnitId);
}
void PrimaryMediation::ShowAppOpenAd() {
    if (service_) service_->Show(sdk::AdFormat::AppOpen, AppOpenAdUnitId);
}
void PrimaryMediation::LoadAppOpenAd() {
    // An ad that is already held is kept, so repeated load requests do not start another load
    // while it is ready.
    if (service_ && !IsAppOpenAdReady()) service_->Load(sdk::AdFormat::AppOpen, AppOpenAdUnitId);
}

void PrimaryMediation::SetupBannerAds() {
    Wire(sdk::AdFormat::Banner, BannerCallbacks, true);
}
void PrimaryMediation::ShowBanner(bool isShow) {
    if (!service_) return;
    if (isShow)
        service_->ShowBanner(BannerAdUnitId);
    else
        service_->HideBanner(BannerAdUnitId);
}
void PrimaryMediation::UpdateBannerPosition(const std::string& unitId, sdk::ViewPosition position) {
    // The position is stored even when the SDK cannot take it yet: before initialization only this
    // field changes, and the banner is later created with it.
    bannerPosition = position;
    if (service_ && service_->IsInitialized()) service_->SetBannerPosition(unitId, position);
}

void PrimaryMediation::SetupInterAds() {
    Wire(sdk::AdFormat::Interstitial, InterCallbacks, false);
}
bool PrimaryMediation::IsInterAdReady() {
    return service_ && service_->IsReady(sdk::AdFormat::Interstitial, InterAdUnitId);
}
void PrimaryMediation::ShowInterAd() {
    if (service_) service_->Show(sdk::AdFormat::Interstitial, InterAdUnitId);
}
void PrimaryMediation::LoadInterAd() {
    if (service_ && !IsInterAdReady()) service_->Load(sdk::AdFormat::Interstitial, InterAdUnitId);
}

void PrimaryMediation::SetupMRecAds() {
    Wire(sdk::AdFormat::MRec, MRecCallbacks, true);
}
void PrimaryMediation::ShowMRec(bool isShow) {
    if (!service_) return;
    // The service's banner calls serve the MREC too; the unit id tells the two views apart.
    if (isShow)
        service_->ShowBanner(MRecAdUnitId);
    else
        service_->HideBanner(MRecAdUnitId);
}

void PrimaryMediation::SetupRewardedAds() {
    Wire(sdk::AdFormat::Rewarded, RewardedAdCallbacks, false);
}
bool PrimaryMediation::IsRewardedAdReady() {
    return service_ && service_->IsReady(sdk::AdFormat::Rewarded, RewardedAdUnitId);
}
void PrimaryMediation::ShowRewardedAd() {
    // The ads manager tested readiness already: a show without an ad is dropped here.
    if (IsRewardedAdReady()) service_->Show(sdk::AdFormat::Rewarded, RewardedAdUnitId);
}
void PrimaryMediation::LoadRewardedAd() {
    if (service_ && !IsRewardedAdReady()) service_->Load(sdk::AdFormat::Rewarded, RewardedAdUnitId);
}

// [SECTION] PrimaryMediationWithDirectAppOpen

void PrimaryMediationWithDirectAppOpen::SetupAppOpenAds() {
    // Without an adapter nothing is wired and readiness stays false, so this kind is simply off.
    // The mediation service is not used as a substitute.
    if (!appOpenAdAdapter) return;
    appOpenAdAdapter->gameObject().SetActive(true);
    appOpenAdAdapter->SetData(AppOpenAdUnitId, AppOpenCallbacks);
}

bool PrimaryMediationWithDirectAppOpen::IsAppOpenAdReady() {
    return appOpenAdAdapter && appOpenAdAdapter->IsAdReady();
}

void PrimaryMediationWithDirectAppOpen::ShowAppOpenAd() {
    // Readiness is tested again at the show because the adapter's ad has an expiry time and may
    // have passed it since the caller asked.
    if (IsAppOpenAdReady()) appOpenAdAdapter->ShowAd();
}

void PrimaryMediationWithDirectAppOpen::LoadAppOpenAd() {
    if (appOpenAdAdapter && !IsAppOpenAdReady()) appOpenAdAdapter->LoadAd();
}

engine::Routine PrimaryMediationWithDirectAppOpen::OnSdkInitialized(
    std::function<void()> callback) {
    // The base step gets an empty callback, so the views are created but the owner is not told
    // yet.
    co_await PrimaryMediation::OnSdkInitialized({});
    // The adapter is tested on each pass, so its removal ends the wait. With 0.5 s steps, an
    // adapter that becomes ready after 0.7 s is noticed at about 1.0 s.
    while (appOpenAdAdapter && !appOpenAdAdapter->IsInitialized())
        co_await engine::Wait(0.5f);
    if (callback) callback();
}

void PrimaryMediationWithDirectAppOpen::OnApplicationQuit() {
    engine::Log("PrimaryMediationWithDirectAppOpen:OnApplicationQuit: the app is quitting");
    if (appOpenAdAdapter) appOpenAdAdapter->DestroyAd();
}

}  // namespace zelk
