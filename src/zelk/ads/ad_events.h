// The vocabulary the ads layer shares between its adapters, its manager and its observers: the
// records of an ad unit's errors, revenue and rewards, the ten callback slots through which an
// adapter reports SDK events, and the 44 notifications the ads manager posts with the observer
// handler set named after them.
//
//   struct Shop : engine::Component, zelk::IAdsManagerObserver {
//       void OnRewardedAdReceivedReward(const zelk::Notification& n) override { ... }
//   };
//   AdsManager::NotificationCenter().AddObserver(shop,
//   IAdsManagerObserver::Events::OnRewardedAdReceivedReward);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelk/services/ga_manager.h"
#include "zelk/services/notification_center.h"

namespace zelk {

// [SECTION] Records

struct AdErrorInfo {
    int Code = 0;  // the SDK's code; 0 for errors of the framework itself
    std::string Message;
    std::string AdLoadFailureInfo;

    // {"Code":..,"Message":..,"AdLoadFailureInfo":..}
    std::string ToJson() const;
};

struct AdRevenueInfo {
    std::string AdPlatform;  // a name of AdMediationNetworkList
    std::string AdSource;    // the network that served the ad
    std::string AdUnitName;
    std::string AdFormat;
    double Value = 0;  // in currency units
    std::string Currency;
    std::string Placement;
    std::string RevenuePrecision;

    std::string ToJson() const;
};

struct AdReward {
    std::string Label;
    double Amount = 0;
};

// The data of most ad notifications.
struct AdReportInfo {
    std::string adUnitId;
    std::optional<AdErrorInfo> errorInfo;
    std::optional<AdRevenueInfo> adRevenueInfo;

    explicit AdReportInfo(std::string unit) : adUnitId(std::move(unit)) {}
    AdReportInfo(std::string unit, AdErrorInfo error)
        : adUnitId(std::move(unit)), errorInfo(std::move(error)) {}
    AdReportInfo(std::string unit, AdRevenueInfo revenue)
        : adUnitId(std::move(unit)), adRevenueInfo(std::move(revenue)) {}
};

// [SECTION] Callback slots

// Any number of handlers, added one by one and run in that order; raising an empty slot does
// nothing. Handlers are added while the ads are set up (main thread); a slot is raised on the
// thread its adapter reports on.
template <class... Args>
class AdEventSlot {
  public:
    void Add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void Raise(const Args&... args) const {
        for (const auto& handler : handlers_)
            handler(args...);
    }
    bool empty() const { return handlers_.empty(); }

  private:
    std::vector<std::function<void(Args...)>> handlers_;
};

struct AdEventCallbacks {
    AdEventSlot<std::string> _onAdLoadedEvent;
    AdEventSlot<std::string, AdErrorInfo> _onAdLoadFailedEvent;
    AdEventSlot<std::string> _onAdDisplayedEvent;
    AdEventSlot<std::string, AdErrorInfo> _onAdFailedToDisplayEvent;
    AdEventSlot<std::string> _onAdClickedEvent;
    AdEventSlot<std::string, AdRevenueInfo> _onAdImpressionEvent;  // revenue was paid
    AdEventSlot<std::string> _onAdClosedEvent;
    AdEventSlot<std::string, AdReward> _onAdReceivedRewardEvent;
    AdEventSlot<std::string> _onAdExpandedEvent;
    AdEventSlot<std::string> _onAdCollapsedEvent;
};

// [SECTION] Notifications

// The 44 notifications, in order. Data: none (OnAdsManagerReady, OnRemoveAdsAvailable,
// OnRewardedAdSkipped); the placement text, a std::string (OnInterAdCall, OnRewardedAdCall);
// the refused request's success action, a std::function<void()> (OnRewardedAdNotAvailable);
// every other one an AdReportInfo (with errorInfo for ...Failed, adRevenueInfo for
// ...Impression).
#define ZELK_AD_NOTIFICATIONS(X)  \
    X(OnAdsManagerReady)          \
    X(OnRemoveAdsAvailable)       \
    X(OnAppOpenAdLoadFailed)      \
    X(OnAppOpenAdLoadSuccess)     \
    X(OnAppOpenAdShowFailed)      \
    X(OnAppOpenAdShowSuccess)     \
    X(OnAppOpenAdClicked)         \
    X(OnAppOpenAdImpression)      \
    X(OnAppOpenAdClose)           \
    X(OnBannerAdLoadFailed)       \
    X(OnBannerAdLoadSuccess)      \
    X(OnBannerAdClick)            \
    X(OnBannerAdExpanded)         \
    X(OnBannerAdCollapsed)        \
    X(OnBannerAdImpression)       \
    X(OnInterAdCall)              \
    X(OnInterAdLoadFailed)        \
    X(OnInterAdLoadSuccess)       \
    X(OnInterAdShowFailed)        \
    X(OnInterAdShowSuccess)       \
    X(OnInterAdClicked)           \
    X(OnInterAdClosed)            \
    X(OnInterAdImpression)        \
    X(OnMRecAdLoadFailed)         \
    X(OnMRecAdLoadSuccess)        \
    X(OnMRecAdClick)              \
    X(OnMRecAdExpanded)           \
    X(OnMRecAdCollapsed)          \
    X(OnMRecAdImpression)         \
    X(OnRewardedAdCall)           \
    X(OnRewardedAdSkipped)        \
    X(OnRewardedAdLoadFailed)     \
    X(OnRewardedAdLoadSuccess)    \
    X(OnRewardedAdShowFailed)     \
    X(OnRewardedAdShowSuccess)    \
    X(OnRewardedAdClicked)        \
    X(OnRewardedAdClosed)         \
    X(OnRewardedAdReceivedReward) \
    X(OnRewardedAdImpression)     \
    X(OnRewardedAdNotAvailable)   \
    X(OnNativeAdLoadFailed)       \
    X(OnNativeAdLoadSuccess)      \
    X(OnNativeAdClicked)          \
    X(OnNativeAdImpression)

// One handler per notification, named like it; each does nothing unless the observer supplies
// its own. An observer registers on AdsManager::NotificationCenter() for the names it handles.
class IAdsManagerObserver : public NotificationObserver {
  public:
    struct Events {
#define ZELK_AD_EVENT_NAME(name) static constexpr const char* name = #name;
        ZELK_AD_NOTIFICATIONS(ZELK_AD_EVENT_NAME)
#undef ZELK_AD_EVENT_NAME
    };
    // Every name of Events, in order.
    static const std::vector<std::string_view>& AllEvents();

#define ZELK_AD_HANDLER(name) \
    virtual void name(const Notification&) {}
    ZELK_AD_NOTIFICATIONS(ZELK_AD_HANDLER)
#undef ZELK_AD_HANDLER

    bool HandleNotification(std::string_view handlerName,
                            const Notification& notification) override;
};

// The report carried by `notification`, or null when it carries none.
const AdReportInfo* ReportOf(const Notification& notification);
// What the ad analytics read of `notification`'s report (GAManager::ObserveAdEvents), or none
// when it carries none.
std::optional<AdAnalyticsReport> AnalyticsReportOf(const Notification& notification);

}  // namespace zelk
