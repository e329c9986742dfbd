// A simulated mobile ads SDK: the client a phone's app uses for app-open and native ads, with a
// local backend of the game's own house ads. It starts asynchronously, loads fill or fail by a
// set rate after a latency, and raises every event on the SDK's own thread (a worker queue), as
// a real one may: whoever handles an event hands its game work to the main thread. Revenue is
// paid in millionths of the currency unit.
//
//   sdk::MobileAds ads;                                        // on the main thread
//   ads.Initialize(config, [](const sdk::InitializationStatus* status) { /* SDK thread */ });
//   ads.LoadAppOpenAd("APPOPEN", [](std::shared_ptr<sdk::AppOpenAd> ad, const sdk::LoadAdError* e)
//   {}); auto loader = ads.CreateNativeAdLoader("NATIVE"); loader->SetEvents({.onNativeAdLoaded =
//   ..., .onAdFailedToLoad = ...}); loader->LoadAd();
//
// A shown app-open ad is an overlay above every canvas, closeable at once, with the focus-lost
// pause while it is up and a hold on the game clock, like the mediation SDK's full-screen ads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/ad_service.h"

namespace engine {
class GameObject;
class WorkerQueue;
}  // namespace engine

namespace sdk {

namespace detail {
struct MobileAdsCore;
}  // namespace detail

// [SECTION] Records

struct MobileAdsConfig {
    // Latencies in seconds of the SDK queue's clock.
    double initLatencySeconds = 0.5;
    double loadLatencySeconds = 1;
    float fillRate = 0.9f;  // clamped to 0..1
    std::optional<uint64_t> seed;
    // The initialisation answers with no status (the SDK is then never usable).
    bool failInitialization = false;
    // How long a shown app-open ad runs, in unscaled seconds, and how the viewer treats it.
    float appOpenSeconds = 5;
    ViewerBehaviour viewer = ViewerBehaviour::Manual;
};

// The network name revenue records of this SDK carry.
inline constexpr const char* kMobileAdsNetworkName = "HouseMobileAds";

// One mediation adapter of the SDK, as its initialisation reports it.
struct AdapterStatus {
    std::string name;
    bool ready = false;
    std::string description;
};
struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
};

struct LoadAdError {
    int code = 0;
    std::string message;
    // "Code: <code>, Message: <message>, Domain: house-mobile-ads"
    std::string ToString() const;
};

// A payment for one impression: `valueMicros` millionths of `currencyCode`.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

// [SECTION] App-open ads

class AppOpenAd {
  public:
    // Raised on the SDK's thread.
    struct Events {
        std::function<void(const AdValue&)> onAdPaid;
        std::function<void()> onAdImpressionRecorded;
        std::function<void()> onAdClicked;
        std::function<void()> onAdFullScreenContentOpened;
        std::function<void()> onAdFullScreenContentClosed;
        std::function<void(const LoadAdError&)> onAdFullScreenContentFailed;
    };

    AppOpenAd(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId);
    ~AppOpenAd();
    AppOpenAd(const AppOpenAd&) = delete;
    AppOpenAd& operator=(const AppOpenAd&) = delete;

    void SetEvents(Events events);
    // Not shown yet and not destroyed.
    bool CanShowAd() const;
    // Main thread. Puts the ad's overlay up; an ad that cannot show raises the failed event.
    void Show();
    // Takes the ad down if it is up (closed event) and makes it unusable.
    void Destroy();
    const std::string& unitId() const { return unitId_; }

  private:
    friend struct detail::MobileAdsCore;
    std::shared_ptr<detail::MobileAdsCore> core_;
    std::string unitId_;
    bool shown_ = false;
    bool destroyed_ = false;
    std::shared_ptr<Events> events_;
};

// [SECTION] Native ads

// The parts of a native panel the SDK counts taps on.
enum class NativeAdPart {
    Icon,
    Headline,
    AdChoicesLogo,
    CallToAction,
    Advertiser,
    Body,
    Store,
    Price,
    Image
};

class NativeAd {
  public:
    NativeAd(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId, int houseAd);
    ~NativeAd();
    NativeAd(const NativeAd&) = delete;
    NativeAd& operator=(const NativeAd&) = delete;

    // What the ad shows; sprite addresses under the content root.
    std::string GetHeadlineText() const;
    std::string GetAdvertiserText() const;
    std::string GetBodyText() const;
    std::string GetCallToActionText() const;
    std::string GetStore() const;
    std::string GetPrice() const;
    std::string GetIconTexture() const;
    // Empty when the ad has no ad-choices logo.
    std::string GetAdChoicesLogoTexture() const;
    double GetStarRating() const;
    // "NativeAd(<unit>: <headline>)"
    std::string ToString() const;

    // Raised on the SDK's thread once the ad was seen (its first part registered).
    void SetPaidHandler(std::function<void(const AdValue&)> onPaid);
    // Registers `part` so that taps on it count as clicks of the ad. Refused (false) when the
    // object has no click area (an engine::BoxCollider) or the ad was destroyed. Main thread.
    bool RegisterPart(NativeAdPart part, engine::GameObject& object);
    void Destroy();
    bool destroyed() const { return destroyed_; }

  private:
    std::shared_ptr<detail::MobileAdsCore> core_;
    std::string unitId_;
    int houseAd_;
    bool destroyed_ = false;
    bool seen_ = false;
    std::shared_ptr<std::function<void(const AdValue&)>> onPaid_;
    std::shared_ptr<std::function<void()>> onClicked_;
    friend class NativeAdLoader;
};

class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
  public:
    // Raised on the SDK's thread.
    struct Events {
        std::function<void(std::shared_ptr<NativeAd>)> onNativeAdLoaded;
        std::function<void(const LoadAdError&)> onAdFailedToLoad;
        std::function<void()> onNativeAdClicked;
    };

    NativeAdLoader(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId);
    void SetEvents(Events events);
    // Loads one ad; one of the two load events follows.
    void LoadAd();
    const std::string& unitId() const { return unitId_; }

  private:
    std::shared_ptr<detail::MobileAdsCore> core_;
    std::string unitId_;
    std::shared_ptr<Events> events_;
};

// [SECTION] MobileAds

// Construct, initialise and show on the main thread; loads may come from any thread.
class MobileAds {
  public:
    MobileAds();
    explicit MobileAds(engine::WorkerQueue& queue);
    // No event arrives after this returns; a shown app-open ad is taken down.
    ~MobileAds();
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    // `onComplete` runs on the SDK's thread with the status, or with null when the start failed.
    // A second call only answers again once the first has finished.
    void Initialize(MobileAdsConfig config,
                    std::function<void(const InitializationStatus*)> onComplete);
    bool IsInitialized() const;

    // One of the two arguments of `onLoaded` is set, on the SDK's thread.
    void LoadAppOpenAd(
        const std::string& unitId,
        std::function<void(std::shared_ptr<AppOpenAd>, const LoadAdError*)> onLoaded);
    std::shared_ptr<NativeAdLoader> CreateNativeAdLoader(const std::string& unitId);

  private:
    std::unique_ptr<engine::WorkerQueue> ownQueue_;
    std::shared_ptr<detail::MobileAdsCore> core_;
};

}  // namespace sdk
