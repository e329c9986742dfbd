#include "ads_game/native_ads.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/notification_center.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void NativeAdHandler::Start() {
    NativeAdUnitId = AndroidNativeAdUnitId;
    SetActive(nativeAdObject, false);
    SetActive(AdLoaded, false);
    SetActive(AdLoading, true);
    zelk::NetworkAdapterManager& network = zelk::NetworkAdapterManager::Instance();
    engine::Ref<NativeAdHandler> self = this;
    network.Sdk().Initialize(network.sdkConfig, [self](const sdk::InitializationStatus*) {
        zelk::MainThreadDispatcher::RunOnMainThread([self] {
            engine::Log("init native");
            if (self) self->isInitSdk = true;
        });
    });
    if (!zelk::GameSettings::Instance().native_ad) return;
    engine::Log("ie_RequestNativeAd");
    StartRoutine(WaitForSdkThenRequest());
}

engine::Routine NativeAdHandler::WaitForSdkThenRequest() {
    co_await engine::WaitUntil([this] { return isInitSdk; });
    engine::Log("finish waiting now init");
    RequestNativeAd();
}

engine::Routine NativeAdHandler::RequestAfter(float seconds) {
    co_await engine::Wait(seconds);
    next_ = {};
    RequestNativeAd();
}

void NativeAdHandler::RequestNativeAd() {
    adLoader = zelk::NetworkAdapterManager::Instance().Sdk().CreateNativeAdLoader(NativeAdUnitId);
    engine::Ref<NativeAdHandler> self = this;
    // The loader answers on the SDK's thread; the panel is touched on the main thread.
    sdk::NativeAdLoader::Events events;
    events.onNativeAdLoaded = [self](std::shared_ptr<sdk::NativeAd> ad) {
        zelk::MainThreadDispatcher::RunOnMainThread([self, ad] {
            if (self) self->OnLoaded(ad);
        });
    };
    events.onAdFailedToLoad = [self](const sdk::LoadAdError& error) {
        zelk::MainThreadDispatcher::RunOnMainThread([self, error] {
            if (self) self->OnLoadFailed(error);
        });
    };
    adLoader->SetEvents(std::move(events));
    adLoader->LoadAd();
}

void NativeAdHandler::OnLoadFailed(const sdk::LoadAdError& error) {
    engine::Log("Native ad failed to load: ", error.message);
    zelk::GAManager::LogEvent("ads_native_load_fail");
    if (retryDelay < 32) retryDelay *= 2;
    StopRoutine(next_);
    next_ = StartRoutine(RequestAfter(static_cast<float>(retryDelay)));
}

void NativeAdHandler::OnLoaded(std::shared_ptr<sdk::NativeAd> ad) {
    engine::Log("Native ad loaded.");
    nativeAd = ad;
    isShowNative = true;
    retryDelay = 2;
    const std::string unit = NativeAdUnitId;
    ad->SetPaidHandler([unit](const sdk::AdValue& value) {
        zelk::AdRevenueInfo revenue = zelk::ToRevenueInfo(value, unit, "NATIVE");
        revenue.RevenuePrecision = std::to_string(value.valueMicros);
        revenue.Placement = "Dynamic";
        revenue.Currency.clear();
        zelk::NotificationCenter::DefaultCenter().PostNotification(
            nullptr, zelk::IAdsManagerObserver::Events::OnNativeAdImpression,
            zelk::AdReportInfo(unit, std::move(revenue)));
    });
    engine::Log("is this null: ", ad->ToString());
    if (AdIconTexture) AdIconTexture->sprite = ad->GetIconTexture();
    if (AdHeadline) AdHeadline->text = ad->GetHeadlineText();
    if (AdAdvertiser) AdAdvertiser->text = ad->GetAdvertiserText();
    if (std::string logo = ad->GetAdChoicesLogoTexture(); AdChoice && !logo.empty())
        AdChoice->sprite = logo;
    if (ctaTxt) ctaTxt->text = ad->GetCallToActionText();
    zelk::GAManager::LogEvent("ads_native_load_success");
    auto registerPart = [&ad](sdk::NativeAdPart part, engine::Component* on, const char* refused) {
        if (on && !ad->RegisterPart(part, on->gameObject()) && refused) engine::Log(refused);
    };
    registerPart(sdk::NativeAdPart::Icon, AdIconTexture.get(), "error registering icon");
    registerPart(sdk::NativeAdPart::Headline, AdHeadline.get(), "error registering headline");
    registerPart(sdk::NativeAdPart::Body, AdAdvertiser.get(), "error registering description");
    registerPart(sdk::NativeAdPart::Icon, AdIconTexture.get(), nullptr);
    registerPart(sdk::NativeAdPart::AdChoicesLogo, AdChoice.get(), nullptr);
    registerPart(sdk::NativeAdPart::Advertiser, AdverRaw.get(), nullptr);
    registerPart(sdk::NativeAdPart::CallToAction, CtaRaw.get(), nullptr);
    StopRoutine(next_);
    next_ = StartRoutine(RequestAfter(kRefreshSeconds));
    engine::Log("Active loaded: ", ad->GetHeadlineText());
    SetActive(nativeAdObject, true);
    SetActive(AdLoaded, true);
    SetActive(AdLoading, false);
}
