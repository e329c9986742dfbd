#include "zelk/ads/ads_manager.h"

#include <any>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/notification_center.h"

namespace zelk {

namespace {

using sdk::AdFormat;

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

AdsManager::AdsManager() {
    // The ads layer lives for the whole run.
    dontDestroyOnLoad = true;
}

// [SECTION] Start-up

namespace {
engine::WorkerQueue* defaultServiceQueue = nullptr;
}  // namespace

void AdsManager::SetDefaultServiceQueue(engine::WorkerQueue* queue) {
    defaultServiceQueue = queue;
}

engine::Routine AdsManager::Loader() {
    if (isLoading) co_return;
    isLoading = true;
    while (!ConsentFlow::HasConsentSetting()) {
        engine::Log("AdsManager:Loader:Waiting for consent setting");
        co_await engine::Wait(1);
    }
    // The dispatcher must exist before SDK threads hand it work.
    MainThreadDispatcher::Instance();
    self_ = this;
    engine::WorkerQueue* queue = serviceQueue ? serviceQueue : defaultServiceQueue;
    service_ =
        queue ? std::make_unique<sdk::AdService>(*queue) : std::make_unique<sdk::AdService>();
    AttachServiceEvents();
    sdk::AdServiceConfig config = serviceConfig;
    config.hasUserConsent = ConsentFlow::GetConsentSetting();
    service_->Initialize(std::move(config), [self = self_] {
        OnMainThread(self, [](AdsManager& manager) { manager.OnServiceInitialized(); });
    });
}

void AdsManager::OnServiceInitialized() {
    isAdsReady = true;
    service_->CreateBanner(bannerAdUnitId, bannerPosition);
    NotificationCenter().PostNotification(this, kOnAdsManagerReady);
    OnFinished();
    RemoveAdPackConfigure();
    StartRoutine(LoadAd(AdFormat::Interstitial));
    StartRoutine(LoadAd(AdFormat::Rewarded));
}

void AdsManager::OnMainThread(const engine::Ref<AdsManager>& self,
                              std::function<void(AdsManager&)> work) {
    MainThreadDispatcher::RunOnMainThread([self, work = std::move(work)] {
        if (self) work(*self);
    });
}

namespace {

// A failure's prefix line is followed by the error on a line of its own.
void LogAdError(std::string_view prefix, const std::string& unit, const sdk::AdError& error) {
    engine::LogWarning(prefix, unit);
    engine::LogWarning("error ", error.code, ": ", error.message);
}

// A load that found no ad is an ordinary outcome (the load is asked again): log file only.
void LogAdLoadFailure(std::string_view prefix, const std::string& unit, const sdk::AdError& error) {
    engine::Log(prefix, unit, ": error ", error.code, ": ", error.message);
}

// The log prefixes of one full-screen kind's events.
struct EventNames {
    const char* loaded;
    const char* loadFailed;
    const char* showFailed;
    const char* closed;
};

constexpr EventNames kInterNames{
    "AdsManager:OnInterAdLoadSuccessEvent: ", "AdsManager:OnInterAdLoadFailedEvent: ",
    "AdsManager:OnInterShowFailedEvent: ", "AdsManager:OnInterAdClosedEvent: "};
constexpr EventNames kRewardedNames{
    "AdsManager:OnRewardedAdLoadSuccessEvent: ", "AdsManager:OnRewardedAdLoadFailedEvent: ",
    "AdsManager:OnRewardedAdShowFailedEvent: ", "AdsManager:OnRewardedAdClosedEvent: "};

}  // namespace

// Every handler runs on the SDK's thread and only queues its work for the main thread. A load
// failure, a failed show and a close each start a new load.
void AdsManager::AttachServiceEvents() {
    engine::Ref<AdsManager> self = self_;
    auto fullscreen = [self](AdFormat format, EventNames names) {
        sdk::AdEvents events;
        events.onLoaded = [self, names](const sdk::AdInfo& info) {
            OnMainThread(self, [names, unit = info.unitId](AdsManager&) {
                engine::Log(names.loaded, unit);
            });
        };
        events.onLoadFailed = [self, names, format](const std::string& unit,
                                                    const sdk::AdError& error) {
            OnMainThread(self, [names, format, unit, error](AdsManager& manager) {
                LogAdLoadFailure(names.loadFailed, unit, error);
                manager.StartRoutine(manager.LoadAd(format));
            });
        };
        events.onDisplayFailed = [self, names, format](const sdk::AdInfo& info,
                                                       const sdk::AdError& error) {
            OnMainThread(self, [names, format, unit = info.unitId, error](AdsManager& manager) {
                LogAdError(names.showFailed, unit, error);
                manager.StartRoutine(manager.LoadAd(format));
            });
        };
        events.onHidden = [self, names, format](const sdk::AdInfo& info) {
            OnMainThread(self, [names, format, unit = info.unitId](AdsManager& manager) {
                engine::Log(names.closed, unit);
                manager.StartRoutine(manager.LoadAd(format));
            });
        };
        return events;
    };

    service_->SetEvents(AdFormat::Interstitial, fullscreen(AdFormat::Interstitial, kInterNames));

    sdk::AdEvents rewarded = fullscreen(AdFormat::Rewarded, kRewardedNames);
    rewarded.onRewardReceived = [self](const sdk::AdInfo& info, const sdk::AdReward&) {
        OnMainThread(self, [unit = info.unitId](AdsManager& manager) {
            engine::Log("AdsManager:OnRewardedAdReceivedRewardEvent: ", unit);
            // Taken, so that one request pays at most once.
            if (std::function<void()> action = std::exchange(manager.rewardAdsAction, nullptr))
                action();
        });
    };
    service_->SetEvents(AdFormat::Rewarded, std::move(rewarded));

    sdk::AdEvents banner;
    banner.onLoaded = [self](const sdk::AdInfo& info) {
        OnMainThread(self, [unit = info.unitId](AdsManager&) {
            engine::Log("AdsManager:OnBannerAdLoadSuccessEvent: ", unit);
        });
    };
    banner.onLoadFailed = [self](const std::string& unit, const sdk::AdError& error) {
        OnMainThread(self, [unit, error](AdsManager&) {
            LogAdLoadFailure("AdsManager:OnBannerAdLoadFailedEvent: ", unit, error);
        });
    };
    service_->SetEvents(AdFormat::Banner, std::move(banner));
}

// [SECTION] Loading

bool AdsManager::IsRemoved(AdFormat format) const {
    if (!isRemoveAdsPackActive) return false;
    const GameSettings& settings = GameSettings::Instance();
    switch (format) {
        case AdFormat::Interstitial:
            return settings.remove_ads_inter;
        case AdFormat::Rewarded:
            return settings.remove_ads_rewarded;
        case AdFormat::Banner:
            return settings.remove_ads_banner;
        case AdFormat::MRec:
            return settings.remove_ads_mrec;
        case AdFormat::AppOpen:
            return settings.remove_ads_app_open;
    }
    return false;
}

const std::string& AdsManager::UnitOf(AdFormat format) const {
    return format == AdFormat::Rewarded ? rewardedAdUnitId : interAdUnitId;
}

engine::Routine AdsManager::LoadAd(AdFormat format) {
    if (IsRemoved(format)) co_return;
    co_await engine::Wait(loadRetryDelay);
    if (service_->IsReady(format, UnitOf(format))) co_return;
    engine::Log(format == AdFormat::Rewarded ? "AdsManager:LoadRewardedAd: loading"
                                             : "AdsManager:LoadInterAd: started to load");
    service_->Load(format, UnitOf(format));
}

// [SECTION] Full-screen ads

bool AdsManager::IsInterAdReady() {
    AdsManager& manager = Instance();
    return manager.isAdsReady && !manager.IsRemoved(AdFormat::Interstitial) &&
           manager.service_->IsReady(AdFormat::Interstitial, manager.interAdUnitId);
}

bool AdsManager::ShowInterAd(const std::string& placement, std::function<void()> preShowAction) {
    engine::Log("AdsManager:ShowInterAd");
    if (!IsInterAdReady()) return false;
    AdsManager& manager = Instance();
    engine::Log("AdsManager:ShowInterAd: ready to show");
    manager.skipAppOpenAdOnNextShowRequest = true;
    OnMainThread(manager.self_, [placement, pre = std::move(preShowAction)](AdsManager& m) {
        if (pre) pre();
        m.service_->Show(AdFormat::Interstitial, m.interAdUnitId, placement);
    });
    return true;
}

bool AdsManager::IsRewardedAdReady() {
    AdsManager& manager = Instance();
    return manager.isAdsReady &&
           manager.service_->IsReady(AdFormat::Rewarded, manager.rewardedAdUnitId);
}

bool AdsManager::ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                                std::function<void()> preShowAction) {
    engine::Log("AdsManager:ShowRewardedAd");
    AdsManager& manager = Instance();
    if (manager.IsRemoved(AdFormat::Rewarded)) {
        MainThreadDispatcher::RunOnMainThread(
            [pre = std::move(preShowAction), success = std::move(successAction)] {
                if (pre) pre();
                if (success) success();
            });
        return true;
    }
    if (!IsRewardedAdReady()) {
        NotificationCenter().PostNotification(&manager, kOnRewardedAdNotAvailable,
                                              std::any(std::move(successAction)));
        return false;
    }
    engine::Log("AdsManager:ShowRewardedAd: ready to show");
    manager.skipAppOpenAdOnNextShowRequest = true;
    OnMainThread(manager.self_, [placement, success = std::move(successAction),
                                 pre = std::move(preShowAction)](AdsManager& m) {
        if (pre) pre();
        // Two requests in one frame both see a ready ad; only the one whose ad really goes up
        // may take the reward.
        if (m.service_->IsReady(AdFormat::Rewarded, m.rewardedAdUnitId))
            m.rewardAdsAction = success;
        m.service_->Show(AdFormat::Rewarded, m.rewardedAdUnitId, placement);
    });
    return true;
}

// [SECTION] Banner

void AdsManager::ShowBanner(bool isShow) {
    AdsManager& manager = Instance();
    engine::Log("AdsManager:ShowBanner: ", BoolText(isShow));
    if (!isShow || manager.IsRemoved(AdFormat::Banner)) {
        if (manager.isAdsReady) manager.service_->HideBanner(manager.bannerAdUnitId);
        manager.StopRoutine(manager.showBannerRoutine);
        return;
    }
    if (manager.showBannerRoutine) return;
    manager.showBannerRoutine = manager.StartRoutine(manager.ShowBannerWhenReady());
}

engine::Routine AdsManager::ShowBannerWhenReady() {
    while (!isAdsReady)
        co_await engine::Wait(readyCheckInterval);
    service_->ShowBanner(bannerAdUnitId);
    showBannerRoutine = {};
}

void AdsManager::SetBannerPosition(sdk::ViewPosition position) {
    AdsManager& manager = Instance();
    manager.bannerPosition = position;
    if (manager.isAdsReady) manager.service_->SetBannerPosition(manager.bannerAdUnitId, position);
}

// [SECTION] Remove-ads switch

void AdsManager::ActiveRemoveAdsPack() {
    engine::Log("AdsManager:ActiveRemoveAdsPack");
    Instance().isRemoveAdsPackActive = true;
    engine::Prefs::SetInt(AdsManagerRemoveAdsPack, 1);
    if (!engine::Prefs::Save())
        engine::LogError("AdsManager:ActiveRemoveAdsPack: the switch could not be saved");
    RemoveAdPackConfigure();
}

bool AdsManager::HasRemoveAdsPack() {
    return Instance().isRemoveAdsPackActive;
}

void AdsManager::RemoveAdPackConfigure() {
    AdsManager& manager = Instance();
    manager.isRemoveAdsPackActive = engine::Prefs::GetInt(AdsManagerRemoveAdsPack, 0) != 0;
    if (!manager.isRemoveAdsPackActive) return;
    if (manager.IsRemoved(AdFormat::Banner)) ShowBanner(false);
    NotificationCenter().PostNotification(&manager, kOnRemoveAdsAvailable);
}

// [SECTION] App-open and notifications

void AdsManager::SkipAppOpenAdOnNextShowRequest() {
    Instance().skipAppOpenAdOnNextShowRequest = true;
}

bool AdsManager::IsSkipAppOpenAdOnNextShowRequest() {
    return Instance().skipAppOpenAdOnNextShowRequest;
}

zelk::NotificationCenter& AdsManager::NotificationCenter() {
    AdsManager& manager = Instance();
    if (!manager._notificationCenter) {
        engine::GameObject* object =
            engine::GameObject::Create("AdsManager Notification Center", &manager.transform());
        manager._notificationCenter = object->AddComponent<zelk::NotificationCenter>();
    }
    return *manager._notificationCenter;
}

}  // namespace zelk
