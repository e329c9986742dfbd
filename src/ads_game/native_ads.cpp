/*
 * Keeps one native ad panel alive across scenes and supplied with ads. NativeAdHandler runs a
 * loop: once the SDK is initialised it requests an ad, and the answer, moved to the main thread,
 * fills the panel and schedules the next request. NativeTraveling decides at scene loads whether
 * the panel shows and where. The two control different objects, the handler the content inside the
 * panel and the owner the panel itself, so an ad can load while the panel is hidden.
 * BuildNativePanel wires both onto one canvas and must finish before the canvas is activated.
 */
#include "ads_game/native_ads.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/notification_center.h"

namespace {

// Optional parts may be missing from the layout, so a null reference is skipped here instead of
// being tested by each caller.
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
    // The callbacks hold a Ref and test it on the main thread, because the handler may be gone by
    // the time the SDK answers.
    engine::Ref<NativeAdHandler> self = this;
    network.Sdk().Initialize(network.sdkConfig, [self](const sdk::InitializationStatus*) {
        zelk::MainThreadDispatcher::RunOnMainThread([self] {
            engine::Log("init native");
            if (self) self->isInitSdk = true;
        });
    });
    // Read once, after SDK initialisation has been asked for: with the switch off no request is
    // made, and turning it on later does not start the loop for this handler.
    if (!zelk::GameSettings::Instance().native_ad) return;
    engine::Log("ie_RequestNativeAd");
    StartRoutine(WaitForSdkThenRequest());
}

engine::Routine NativeAdHandler::WaitForSdkThenRequest() {
    // Polls the flag set by the callback in Start, so the first request cannot go out before the
    // SDK has reported back.
    co_await engine::WaitUntil([this] { return isInitSdk; });
    engine::Log("finish waiting now init");
    RequestNativeAd();
}

engine::Routine NativeAdHandler::RequestAfter(float seconds) {
    co_await engine::Wait(seconds);
    // This routine is the one next_ refers to. Clearing the handle first keeps the answer's
    // StopRoutine(next_) from being aimed at a routine that has already done its waiting.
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
    // The events are attached before LoadAd so that an early answer still finds its handlers.
    adLoader->SetEvents(std::move(events));
    adLoader->LoadAd();
}

void NativeAdHandler::OnLoadFailed(const sdk::LoadAdError& error) {
    engine::Log("Native ad failed to load: ", error.message);
    zelk::GAManager::LogEvent("ads_native_load_fail");
    // Doubling comes before the wait: from 2 the first failure waits 4 s, and at 32 the test
    // fails, so the delay stays there. The panel is left untouched, so an ad loaded earlier stays
    // up during the retries.
    if (retryDelay < 32) retryDelay *= 2;
    // One pending request at a time: any earlier timer is dropped before the new one takes its
    // handle.
    StopRoutine(next_);
    next_ = StartRoutine(RequestAfter(static_cast<float>(retryDelay)));
}

void NativeAdHandler::OnLoaded(std::shared_ptr<sdk::NativeAd> ad) {
    engine::Log("Native ad loaded.");
    nativeAd = ad;
    isShowNative = true;
    // A success restarts the back-off, so the next failure waits 4 s again.
    retryDelay = 2;
    const std::string unit = NativeAdUnitId;
    // Captures only a copy of the unit id, so a payment reported late does not depend on the
    // handler still existing. The posted event is the one MyAdController turns into attribution
    // revenue.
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
    // An ad without a logo leaves the sprite already in place rather than blanking it.
    if (std::string logo = ad->GetAdChoicesLogoTexture(); AdChoice && !logo.empty())
        AdChoice->sprite = logo;
    if (ctaTxt) ctaTxt->text = ad->GetCallToActionText();
    zelk::GAManager::LogEvent("ads_native_load_success");
    // Registers the object behind a component as a clickable part of this ad. Missing components
    // are skipped, and a null message means that a refusal goes unlogged. It runs for each new ad,
    // since registration is made on the ad object.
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
    // Revealed only after texts, images and parts are set, so the first ad never appears half
    // filled. AdLoading is turned on in Start alone, so later refreshes replace the ad without
    // going back to the loading state.
    SetActive(nativeAdObject, true);
    SetActive(AdLoaded, true);
    SetActive(AdLoading, false);
}

// [SECTION] NativeTraveling

void NativeTraveling::Awake() {
    // A later scene's panel owner gives way to the first at once.
    if (instance_ && instance_.get() != this) {
        gameObject().SetActive(false);
        engine::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(&gameObject());
}

void NativeTraveling::OnEnable() {
    // A duplicate turned away in Awake must not listen to scene loads, or it would act beside the
    // live owner.
    if (instance_.get() != this) return;
    listener_ = engine::SceneManager::sceneLoaded.Add(
        [this](engine::Scene& scene) { OnSceneLoaded(scene.buildIndex()); });
}

void NativeTraveling::OnDisable() {
    if (listener_ != 0) engine::SceneManager::sceneLoaded.Remove(listener_);
    // Zero means no listener. Resetting it lets the canvas be switched off and on, as
    // BuildNativePanel does, without removing the same listener twice.
    listener_ = 0;
}

void NativeTraveling::OnDestroy() {
    // A duplicate is destroyed while the first owner lives on, so only the registered owner may
    // clear the shared reference.
    if (instance_.get() == this) instance_.Reset();
}

// Settings are read at each load, so a changed switch takes effect with the next scene. For
// example, index 1 with native_game_play on shows the panel at homeWayPoint[0], (0, 548, 0); with
// it off the panel is hidden and not moved.
void NativeTraveling::OnSceneLoaded(int buildIndex) {
    const zelk::GameSettings& settings = zelk::GameSettings::Instance();
    switch (buildIndex) {
        case 4:
            TurnOffNative();
            break;
        case 1:
            if (!settings.native_game_play) return TurnOffNative();
            TurnOnNative();
            HomeSceneTraveling(0);
            break;
        case 2:
            if (!settings.native_customize) return TurnOffNative();
            TurnOnNative();
            CustomizeSceneTraveling(0);
            break;
        case 3:
            if (!settings.native_queen) return TurnOffNative();
            TurnOnNative();
            QueenEventSceneTraveling(0);
            break;
        // Other scenes leave the panel as the previous one had it, both visibility and position.
        default:
            break;
    }
}

// Checks no settings switch; those are applied in OnSceneLoaded, so a direct call shows the panel
// whatever they say.
void NativeTraveling::TurnOnNative() {
    SetActive(nativeUI, true);
}

void NativeTraveling::TurnOffNative() {
    SetActive(nativeUI, false);
}

void NativeTraveling::MoveTo(const std::vector<engine::Vec3>& wayPoints, int step) {
    // A bad step leaves the panel where it is. With the two home way-points, step 1 moves it to
    // (-222, -612, 0), while step 2 or -1 only logs. The sign is tested before the cast to size_t,
    // which would turn -1 into a huge index.
    if (!nativeUI || step < 0 || step >= static_cast<int>(wayPoints.size())) {
        engine::LogWarning("NativeTraveling: no way-point ", step);
        return;
    }
    nativeUI->transform().localPosition = wayPoints[size_t(step)];
}

void NativeTraveling::HomeSceneTraveling(int whatIsStep) {
    MoveTo(homeWayPoint, whatIsStep);
}

void NativeTraveling::CustomizeSceneTraveling(int whatIsStep) {
    MoveTo(customizeWayPoint, whatIsStep);
}

void NativeTraveling::QueenEventSceneTraveling(int whatIsStep) {
    MoveTo(queenEventWayPoint, whatIsStep);
}

// [SECTION] The panel

namespace {

constexpr const char* kNativeLayout = "Layouts/NativeAd.json";
// Between the game's screens and the ad SDK's own views.
constexpr int kNativeSortOrder = 30000;

}  // namespace

void BuildNativePanel() {
    if (NativeTraveling::Instance()) return;
    engine::GameObject* canvas = engine::GameObject::Create("Native Ad Canvas");
    canvas->AddComponent<engine::Canvas>()->sortOrder = kNativeSortOrder;
    engine::GameObject* panel = engine::LoadLayout(kNativeLayout, &canvas->transform());
    auto* traveling = canvas->AddComponent<NativeTraveling>();
    // Without the layout the owner stays with a null nativeUI: showing and hiding do nothing,
    // moves log a warning, and further calls to this function return at the top while it lives.
    if (!panel) return;
    // Kept inactive while the handler is added and wired, so that its Start runs with the
    // references filled and can hide the content and show the loading part.
    canvas->SetActive(false);
    auto node = [panel](const char* path) -> engine::GameObject* {
        engine::Transform* t = panel->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    // The parts a tap counts on get their click areas.
    for (engine::GameObject* part :
         {panel, node("Content/Icon"), node("Content/Headline"), node("Content/Advertiser"),
          node("Content/AdChoice"), node("Content/Cta")}) {
        if (part) part->AddComponent<engine::BoxCollider>()->isTrigger = true;
    }
    traveling->nativeUI = panel;
    // Home: under the battle count, clear of the side buttons; in play, over the left of the
    // item cards; in the wardrobe and on the rank road, at the top.
    traveling->homeWayPoint = {{0, 548, 0}, {-222, -612, 0}};
    traveling->customizeWayPoint = {{0, 700, 0}};
    traveling->queenEventWayPoint = {{0, 700, 0}};

    // Hidden until a scene shows it; the handler, on the canvas, loads ads meanwhile.
    panel->SetActive(false);
    auto* handler = canvas->AddComponent<NativeAdHandler>();
    auto image = [&node](const char* path) {
        engine::GameObject* o = node(path);
        return o ? o->GetComponent<engine::Image>() : nullptr;
    };
    auto text = [&node](const char* path) {
        engine::GameObject* o = node(path);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    };
    handler->nativeAdObject = node("Content");
    // The logo's object doubles as the loaded marker, so it stays hidden until an ad arrives, even
    // one that brings no logo.
    handler->AdLoaded = node("Content/AdChoice");
    handler->AdLoading = node("Loading");
    handler->AdIconTexture = image("Content/Icon");
    handler->AdHeadline = text("Content/Headline");
    handler->AdAdvertiser = text("Content/Advertiser");
    handler->ctaTxt = text("Content/Cta/Label");
    handler->AdChoice = image("Content/AdChoice");
    // The image on the panel's root, so OnLoaded registers the whole panel object as the
    // Advertiser part.
    handler->AdverRaw = panel->GetComponent<engine::Image>();
    handler->CtaRaw = image("Content/Cta");
    canvas->SetActive(true);
}
