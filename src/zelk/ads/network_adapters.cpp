/*
 * Connects the game to the mobile ads SDK for app-open and native ads. One manager starts the SDK;
 * both adapters poll until it has finished, keep its result as a flag, and answer loads made
 * without that flag with a failure event. The app-open adapter holds a single ad with an expiry
 * time and queues its events for the main thread. The native adapter gives each request its own
 * loader and remembers the target view in a locked table under that loader. When the ad arrives,
 * the view is taken out of the table and filled on the main thread, and it then owns the ad until
 * the next one or its own destruction.
 */
#include "zelk/ads/network_adapters.h"

#include <cctype>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/worker_queue.h"
#include "engine/ui/ui.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/main_thread_dispatcher.h"

namespace zelk {

namespace {

std::string Upper(std::string text) {
    // The cast to unsigned char is required: std::toupper is undefined for negative values other
    // than EOF, and a plain char may be negative.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// No SDK error exists in this case, so code 0 is used and the same text serves as both the message
// and the detail.
AdErrorInfo NotReadyError() {
    const char* message = "The ads network service is not ready";
    return AdErrorInfo{0, message, message};
}

}  // namespace

// The SDK gives amounts in millionths of the currency unit: 2,500,000 micros become 2.5. The value
// is converted to double before dividing, so small payments survive: 1,250 micros give 0.00125,
// where integer division would give 0. Fields not set here keep their defaults.
AdRevenueInfo ToRevenueInfo(const sdk::AdValue& value, const std::string& unitId,
                            const std::string& format) {
    AdRevenueInfo revenue;
    revenue.AdPlatform = AdMediationNetworkList::HouseMobileAds;
    revenue.AdSource = Upper(AdMediationNetworkList::HouseMobileAds);
    revenue.AdUnitName = unitId;
    revenue.AdFormat = format;
    revenue.Value = static_cast<double>(value.valueMicros) / 1'000'000.0;
    revenue.Currency = value.currencyCode;
    return revenue;
}

AdErrorInfo ToErrorInfo(const sdk::LoadAdError& error) {
    return AdErrorInfo{error.code, error.message, error.ToString()};
}

// [SECTION] NetworkAdapterManager

sdk::MobileAds& NetworkAdapterManager::Sdk() {
    // Created on first use and then kept, so serviceQueue and the default queue count only if they
    // are set before the first call. The adapters reach the SDK through here and thus share one
    // instance.
    if (!sdk_) {
        engine::WorkerQueue* queue =
            serviceQueue ? serviceQueue : PrimaryMediation::DefaultServiceQueue();
        sdk_ =
            queue ? std::make_unique<sdk::MobileAds>(*queue) : std::make_unique<sdk::MobileAds>();
    }
    return *sdk_;
}

engine::Routine NetworkAdapterManager::Loader() {
    // The flag is static and could still hold the result of an earlier manager, so it is cleared
    // before the SDK is started.
    IsInitialized = false;
    // The dispatcher must exist before the SDK's thread hands it work.
    MainThreadDispatcher::Instance();
    engine::Ref<NetworkAdapterManager> self = this;
    Sdk().Initialize(sdkConfig, [self](const sdk::InitializationStatus* status) {
        // The status is copied because the main-thread step runs after this call may have
        // returned. A null status becomes an empty optional, which stands for a failed start.
        std::optional<sdk::InitializationStatus> answer;
        if (status) answer = *status;
        MainThreadDispatcher::RunOnMainThread([self, answer] {
            if (!self) return;
            if (answer) {
                for (const sdk::AdapterStatus& adapter : answer->adapters)
                    engine::Log("NetworkAdapterManager: adapter ", adapter.name, ": ",
                                adapter.ready ? "ready" : "not ready", " (", adapter.description,
                                ")");
                engine::Log("NetworkAdapterManager: initialization complete");
                // Set before OnFinished, because the waiting routines read this flag as soon as
                // they see the finished status.
                IsInitialized = true;
            } else {
                engine::LogError("NetworkAdapterManager: initialization failed");
            }
            // Called after a failure as well: otherwise the routines that wait for the finished
            // status would keep polling. They tell the two results apart by IsInitialized.
            self->OnFinished();
        });
    });
    // The routine ends without waiting for the SDK; the manager counts as finished only when the
    // queued step above has run.
    co_return;
}

// Calls `ready` once, with the SDK's result, after the manager has finished; a false result
// therefore means a failed start, not an unfinished one. A manager that does not exist yet is
// treated like one still loading, so the adapters may start before it.
engine::Routine WaitForNetworkAdapterManager(std::function<void(bool)> ready) {
    for (;;) {
        NetworkAdapterManager* manager = NetworkAdapterManager::FindInstance();
        if (manager &&
            manager->GetManagerStatus() == NetworkAdapterManager::ManagerStatus::Finished) {
            ready(NetworkAdapterManager::IsInitialized);
            co_return;
        }
        // Waits in real time, so pausing or slowing the game clock does not delay the adapters.
        co_await engine::WaitRealtime(0.5f);
    }
}

// [SECTION] NetworkAppOpenAdAdapter

void NetworkAppOpenAdAdapter::Start() {
    // Until the manager has finished, the ready flag keeps its earlier value. The reference is
    // tested because the answer may come after this adapter is gone.
    engine::Ref<NetworkAppOpenAdAdapter> self = this;
    StartRoutine(WaitForNetworkAdapterManager([self](bool ready) {
        if (self) self->_networkReady = ready;
    }));
}

void NetworkAppOpenAdAdapter::SetData(std::string adUnitId,
                                      std::shared_ptr<AdEventCallbacks> callbacks) {
    _adUnitId = std::move(adUnitId);
    _appOpenCallbacks = std::move(callbacks);
}

bool NetworkAppOpenAdAdapter::IsAdReady() const {
    // An ad past its expiry time counts as absent even if the SDK would still show it. The
    // mediation then asks for a new load, which replaces it.
    return _appOpenAd && _appOpenAd->CanShowAd() && engine::WallClock::Now() < _expireTime;
}

// Raises an event on the main thread. The callback set is looked up when the queued step runs, so
// a set replaced by SetData in the meantime receives the event, and with no set the event is
// dropped.
void NetworkAppOpenAdAdapter::Report(std::function<void(AdEventCallbacks&)> raise) {
    engine::Ref<NetworkAppOpenAdAdapter> self = this;
    MainThreadDispatcher::RunOnMainThread([self, raise = std::move(raise)] {
        if (self && self->_appOpenCallbacks) raise(*self->_appOpenCallbacks);
    });
}

void NetworkAppOpenAdAdapter::LoadAd() {
    if (!_networkReady) {
        // The failure goes through the ordinary event, so listeners can treat it like a load the
        // SDK refused. An ad already held is not touched on this path.
        Report([unit = _adUnitId](AdEventCallbacks& c) {
            c._onAdLoadFailedEvent.Raise(unit, NotReadyError());
        });
        return;
    }
    // The old ad is released before the request, so the adapter is not ready from here until the
    // new ad arrives.
    DestroyAd();
    engine::Log("NetworkAppOpenAdAdapter:LoadAd: loading an app-open ad");
    engine::Ref<NetworkAppOpenAdAdapter> self = this;
    NetworkAdapterManager::Instance().Sdk().LoadAppOpenAd(
        _adUnitId, [self](std::shared_ptr<sdk::AppOpenAd> ad, const sdk::LoadAdError* error) {
            // The error is copied on the SDK's thread because the pointer belongs to this call,
            // while the answer is handled later. The shared pointer captured below keeps the ad
            // alive until then.
            std::optional<AdErrorInfo> failure;
            if (error) failure = ToErrorInfo(*error);
            MainThreadDispatcher::RunOnMainThread([self, ad, failure] {
                if (!self) return;
                if (failure) {
                    self->Report([unit = self->_adUnitId, failure](AdEventCallbacks& c) {
                        c._onAdLoadFailedEvent.Raise(unit, *failure);
                    });
                } else if (ad) {
                    self->OnLoaded(ad);
                } else {
                    // An answer with neither result is still reported as a failed load, so whoever
                    // waits for the outcome is not left without one.
                    engine::LogError(
                        "NetworkAppOpenAdAdapter:LoadAd: the load answered with neither an ad "
                        "nor an error");
                    const char* message = "The app-open ad failed to load for no stated reason";
                    self->Report([unit = self->_adUnitId, message](AdEventCallbacks& c) {
                        c._onAdLoadFailedEvent.Raise(unit, AdErrorInfo{0, message, message});
                    });
                }
            });
        });
}

void NetworkAppOpenAdAdapter::OnLoaded(std::shared_ptr<sdk::AppOpenAd> ad) {
    // A copy of the id goes into the handlers, so this ad's events keep the unit it was loaded for
    // even if SetData changes the adapter's id later.
    const std::string unit = _adUnitId;
    Report([unit](AdEventCallbacks& c) { c._onAdLoadedEvent.Raise(unit); });
    _appOpenAd = ad;
    // The lifetime is counted from the arrival of the ad on the main thread, not from the request.
    _expireTime = engine::WallClock::Now().AddSeconds(TIMEOUT);
    engine::Ref<NetworkAppOpenAdAdapter> self = this;
    // The ad's events arrive on the SDK's thread; each is raised on the main thread.
    auto report = [self](std::function<void(AdEventCallbacks&)> raise) {
        MainThreadDispatcher::RunOnMainThread([self, raise] {
            if (self && self->_appOpenCallbacks) raise(*self->_appOpenCallbacks);
        });
    };
    sdk::AppOpenAd::Events events;
    events.onAdPaid = [report, unit](const sdk::AdValue& value) {
        report([unit, revenue = ToRevenueInfo(value, unit, "APPOPEN")](AdEventCallbacks& c) {
            c._onAdImpressionEvent.Raise(unit, revenue);
        });
    };
    // Only logged. The impression event of the callback set is raised from the paid event, which
    // carries the revenue, so raising it here too would report one impression twice.
    events.onAdImpressionRecorded = [unit] {
        engine::Log("NetworkAppOpenAdAdapter: impression recorded for ", unit);
    };
    events.onAdClicked = [report, unit] {
        report([unit](AdEventCallbacks& c) { c._onAdClickedEvent.Raise(unit); });
    };
    events.onAdFullScreenContentOpened = [report, unit] {
        report([unit](AdEventCallbacks& c) { c._onAdDisplayedEvent.Raise(unit); });
    };
    events.onAdFullScreenContentClosed = [report, unit] {
        report([unit](AdEventCallbacks& c) { c._onAdClosedEvent.Raise(unit); });
    };
    events.onAdFullScreenContentFailed = [report, unit](const sdk::LoadAdError& error) {
        report([unit, info = ToErrorInfo(error)](AdEventCallbacks& c) {
            c._onAdFailedToDisplayEvent.Raise(unit, info);
        });
    };
    ad->SetEvents(std::move(events));
}

void NetworkAppOpenAdAdapter::ShowAd() {
    engine::Log("NetworkAppOpenAdAdapter:ShowAd: showing the app-open ad");
    // Only a missing ad is ruled out here; expiry and CanShowAd are left to IsAdReady, which the
    // mediation tests just before this call.
    if (_appOpenAd) _appOpenAd->Show();
}

void NetworkAppOpenAdAdapter::DestroyAd() {
    if (!_appOpenAd) return;
    engine::Log("NetworkAppOpenAdAdapter:DestroyAd: destroying the app-open ad");
    _appOpenAd->Destroy();
    // Dropping the pointer makes IsAdReady false and turns a repeated call into a no-op, so
    // loading and quitting may both call this without checking first.
    _appOpenAd.reset();
}

// [SECTION] NativeAdView

namespace {

// A part can be clicked only if it has a box collider; the checks in Start rest on this test.
bool HasClickArea(const engine::GameObject& object) {
    return object.GetComponent<engine::BoxCollider>() != nullptr;
}

void LogMissing(bool isError, const char* label) {
    if (isError)
        engine::LogError("NativeAdView: MissingBoxCollider in ", label);
    else
        engine::LogWarning("NativeAdView: MissingBoxCollider in ", label);
}

}  // namespace

void NativeAdView::Start() {
    struct Required {
        engine::GameObject* object;
        const char* label;
    };
    // The parts an ad cannot be shown without. A null object is treated like one without a
    // collider.
    const Required required[] = {
        {icon ? &icon->gameObject() : nullptr, "Icon"},
        {headline ? &headline->gameObject() : nullptr, "title"},
        {adChoises ? &adChoises->gameObject() : nullptr, "adChoises"},
        {callToAction.get(), "callToAction"},
    };
    for (const Required& part : required) {
        if (!part.object || !HasClickArea(*part.object)) {
            LogMissing(true, part.label);
            // The mark is not cleared in this file, so AdRender ignores later ads for this view.
            // The check stops at the first bad part, so only that one is logged.
            stopped_ = true;
            return;
        }
    }
    // Images may be missing: null entries are passed over, and one without a collider is hidden,
    // which makes AdRender leave it out of registration.
    for (const engine::Ref<engine::GameObject>& image : imageViews) {
        if (image && !HasClickArea(*image)) {
            LogMissing(false, "imageView");
            image->SetActive(false);
        }
    }
    struct Optional {
        engine::Text* text;
        const char* label;
    };
    for (Optional part :
         {Optional{advertiser.get(), "advertiser"}, Optional{bodyText.get(), "bodyText"},
          Optional{store.get(), "store"}, Optional{price.get(), "price"}}) {
        // An optional text without a collider is hidden rather than stopping the view. AdRender
        // skips hidden texts, so a view where only the price lacks one still shows the advertiser,
        // body and store.
        if (part.text && !HasClickArea(part.text->gameObject())) {
            LogMissing(false, part.label);
            part.text->gameObject().SetActive(false);
        }
    }
}

void NativeAdView::OnDestroy() {
    // The view owns the ad it shows, so the ad has to be released together with it.
    if (_nativeAd) _nativeAd->Destroy();
    _nativeAd.reset();
}

void NativeAdView::AdRender(std::shared_ptr<sdk::NativeAd> nativeAd) {
    if (stopped_) return;
    // The view may be reused for another ad; the previous one is released before its parts are
    // registered for the new one.
    if (_nativeAd) _nativeAd->Destroy();
    _nativeAd = std::move(nativeAd);
    sdk::NativeAd& ad = *_nativeAd;
    // A refused part ends the rendering with an exception that NetworkNativeAdsAdapter::Render
    // catches. Parts filled before it keep their new content, but Render has not activated the
    // view at that point.
    auto need = [&ad](sdk::NativeAdPart part, engine::GameObject& object, const char* name) {
        if (!ad.RegisterPart(part, object)) throw RegisterNativeAdviewException(name);
    };
    icon->sprite = ad.GetIconTexture();
    need(sdk::NativeAdPart::Icon, icon->gameObject(), "icon");
    headline->text = ad.GetHeadlineText();
    need(sdk::NativeAdPart::Headline, headline->gameObject(), "headline");
    // With an empty logo the sprite already set in the view stays, yet the part is registered
    // either way because it is required.
    if (std::string logo = ad.GetAdChoicesLogoTexture(); !logo.empty()) adChoises->sprite = logo;
    need(sdk::NativeAdPart::AdChoicesLogo, adChoises->gameObject(), "adChoises");
    callToActionText->text = ad.GetCallToActionText();
    need(sdk::NativeAdPart::CallToAction, *callToAction, "callToAction");
    // Images are registered without `need`: a refused image does not fail the ad, unlike the other
    // parts.
    if (!imageViews.empty()) {
        ImageViewRender();
        for (const engine::Ref<engine::GameObject>& image : imageViews)
            if (image && image->activeSelf()) ad.RegisterPart(sdk::NativeAdPart::Image, *image);
    }
    struct Optional {
        engine::Text* text;
        std::string value;
        sdk::NativeAdPart part;
        const char* name;
    };
    for (const Optional& part :
         {Optional{advertiser.get(), ad.GetAdvertiserText(), sdk::NativeAdPart::Advertiser,
                   "advertiser"},
          Optional{bodyText.get(), ad.GetBodyText(), sdk::NativeAdPart::Body, "bodyText"},
          Optional{store.get(), ad.GetStore(), sdk::NativeAdPart::Store, "store"},
          Optional{price.get(), ad.GetPrice(), sdk::NativeAdPart::Price, "price"}}) {
        // A part that is absent or hidden is skipped entirely. One that is visible counts like a
        // required part: if its registration is refused, the whole rendering fails.
        if (!part.text || !part.text->gameObject().activeSelf()) continue;
        part.text->text = part.value;
        need(part.part, part.text->gameObject(), part.name);
    }
    if (ratingView && ratingView->activeSelf()) RatingViewRender();
}

// [SECTION] NetworkNativeAdsAdapter

void NetworkNativeAdsAdapter::Start() {
    NativeAdUnitId = androidNativeAdUnitId;
    engine::Ref<NetworkNativeAdsAdapter> self = this;
    StartRoutine(WaitForNetworkAdapterManager([self](bool ready) {
        if (self) self->networkReady = ready;
    }));
}

size_t NetworkNativeAdsAdapter::PendingLoads() const {
    // Locked because the loaders' handlers remove entries on the SDK's thread while this may be
    // called from another. The count falls when a load is answered, not when its ad has been
    // rendered.
    std::lock_guard guard(viewsMap->lock);
    return viewsMap->views.size();
}

void NetworkNativeAdsAdapter::LoadAd(NativeAdView& adView, std::function<void()> onLoaded,
                                     std::function<void()> onLoadFailed) {
    // The callback set and the unit id are copied for the handlers, so they need not read this
    // adapter's fields on the SDK's thread.
    std::shared_ptr<AdEventCallbacks> callbacks = AdCallbacks;
    const std::string unit = NativeAdUnitId;
    if (!networkReady) {
        callbacks->_onAdLoadFailedEvent.Raise(unit, NotReadyError());
        return;
    }
    std::shared_ptr<sdk::NativeAdLoader> loader =
        NetworkAdapterManager::Instance().Sdk().CreateNativeAdLoader(unit);
    engine::Ref<NetworkNativeAdsAdapter> self = this;
    // The address serves only as the table key that tells this request from others; it is not
    // dereferenced through the table.
    const sdk::NativeAdLoader* key = loader.get();
    // The loader's events arrive on the SDK's thread; this adapter's table is locked, and
    // whatever touches the view is queued for the main thread.
    auto takeView = [map = viewsMap, key]() -> std::optional<engine::Ref<NativeAdView>> {
        std::lock_guard guard(map->lock);
        auto entry = map->views.find(key);
        if (entry == map->views.end()) return std::nullopt;
        engine::Ref<NativeAdView> view = entry->second;
        map->views.erase(entry);
        return view;
    };
    sdk::NativeAdLoader::Events events;
    events.onAdFailedToLoad = [takeView, callbacks, unit,
                               onLoadFailed](const sdk::LoadAdError& error) {
        // The view is not needed after a failure, but its entry must go or PendingLoads would keep
        // counting this request.
        takeView();
        callbacks->_onAdLoadFailedEvent.Raise(unit, ToErrorInfo(error));
        if (onLoadFailed) onLoadFailed();
    };
    events.onNativeAdLoaded = [self, takeView, callbacks, unit,
                               onLoaded](std::shared_ptr<sdk::NativeAd> ad) {
        callbacks->_onAdLoadedEvent.Raise(unit);
        if (std::optional<engine::Ref<NativeAdView>> view = takeView()) {
            // The paid handler is attached before the rendering is queued, so it is in place by
            // the time the ad can be seen. Here the native ad's revenue is raised as the
            // impression event.
            ad->SetPaidHandler([callbacks, unit](const sdk::AdValue& value) {
                callbacks->_onAdImpressionEvent.Raise(unit, ToRevenueInfo(value, unit, "NATIVE"));
            });
            // Both the adapter and the view may be destroyed before this step runs: the adapter is
            // tested here, the view in Render.
            MainThreadDispatcher::RunOnMainThread([self, view = *view, ad] {
                if (self) self->Render(view, ad);
            });
        }
        if (onLoaded) onLoaded();
    };
    events.onNativeAdClicked = [callbacks, unit] { callbacks->_onAdClickedEvent.Raise(unit); };
    loader->SetEvents(std::move(events));
    {
        // The entry must exist before LoadAd, since the answer may come at once on another thread
        // and would find no view. The lock ends with this block, so a handler called from within
        // LoadAd could still take it.
        std::lock_guard guard(viewsMap->lock);
        viewsMap->views[key] = engine::Ref<NativeAdView>(&adView);
    }
    loader->LoadAd();
}

void NetworkNativeAdsAdapter::Render(engine::Ref<NativeAdView> view,
                                     std::shared_ptr<sdk::NativeAd> ad) {
    // Nothing will take ownership of the ad any more, so it is released here.
    if (!view) {
        engine::LogWarning("NetworkNativeAdsAdapter: the ad view was destroyed");
        ad->Destroy();
        return;
    }
    try {
        view->AdRender(std::move(ad));
        // Activated only after AdRender returns, so a view that was inactive does not appear with
        // a refused ad.
        view->gameObject().SetActive(true);
    } catch (const NativeAdView::RegisterNativeAdviewException& refused) {
        const std::string text = refused.what();
        engine::LogError("NetworkNativeAdsAdapter: ", text);
        // The loaded event has already been raised for this ad, so a refused part is reported as a
        // failed display, not a failed load. The text names the part through the exception and
        // fills both text fields.
        AdCallbacks->_onAdFailedToDisplayEvent.Raise(NativeAdUnitId, AdErrorInfo{0, text, text});
    }
}

}  // namespace zelk
