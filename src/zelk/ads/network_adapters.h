// The adapters over the mobile ads SDK (sdk::MobileAds) for the two kinds the framework gets
// from it directly. NetworkAdapterManager starts the SDK once; NetworkAppOpenAdAdapter loads,
// expires (after 4 hours), shows and destroys app-open ads; NetworkNativeAdsAdapter loads
// native ads on request, each into the NativeAdView that asked; NativeAdView binds an ad's
// texts and images to a panel's parts and registers them, so that taps on them count.
//
// Revenue of both adapters is paid in millionths by the SDK and reported in currency units.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/wallclock.h"
#include "sdk/ads/mobile_ads.h"
#include "zelk/ads/ad_events.h"
#include "zelk/services/singleton.h"

namespace engine {
class Image;
class Text;
class WorkerQueue;
}  // namespace engine

namespace zelk {

// The revenue record of a mobile ads SDK payment for `format` ("APPOPEN", "NATIVE").
AdRevenueInfo ToRevenueInfo(const sdk::AdValue& value, const std::string& unitId,
                            const std::string& format);
// The mobile ads SDK's error as the framework's: code, message and its full text.
AdErrorInfo ToErrorInfo(const sdk::LoadAdError& error);

// [SECTION] NetworkAdapterManager

class NetworkAdapterManager : public SingletonManager<NetworkAdapterManager> {
  public:
    static constexpr const char* kClassName = "NetworkAdapterManager";
    static constexpr bool kCreateOnDemand = true;
    NetworkAdapterManager() { dontDestroyOnLoad = true; }

    // The SDK reported a completed initialisation. Main thread.
    static inline bool IsInitialized = false;

    // The simulated SDK's settings, and its thread (null: the default ads queue).
    sdk::MobileAdsConfig sdkConfig;
    engine::WorkerQueue* serviceQueue = nullptr;

    // The SDK, made on first use.
    sdk::MobileAds& Sdk();

  protected:
    engine::Routine Loader() override;

  private:
    std::unique_ptr<sdk::MobileAds> sdk_;
};

// Both adapters: every 0.5 s of real time, whether the manager has finished; then its answer.
engine::Routine WaitForNetworkAdapterManager(std::function<void(bool)> ready);

// [SECTION] NetworkAppOpenAdAdapter

class NetworkAppOpenAdAdapter : public engine::Component {
  public:
    static constexpr double TIMEOUT = 4 * 60 * 60;  // seconds a loaded ad may be shown

    bool _networkReady = false;
    std::string _adUnitId;
    engine::DateTime _expireTime;
    std::shared_ptr<AdEventCallbacks> _appOpenCallbacks = std::make_shared<AdEventCallbacks>();
    std::shared_ptr<sdk::AppOpenAd> _appOpenAd;

    void Start() override;

    void SetData(std::string adUnitId, std::shared_ptr<AdEventCallbacks> callbacks);
    bool IsInitialized() const { return _networkReady; }
    // An ad is held, the SDK can show it and it has not expired.
    bool IsAdReady() const;
    // Destroys the held ad, then loads one; the outcome is reported through the callbacks.
    void LoadAd();
    void ShowAd();
    void DestroyAd();

  private:
    // Raises on the main thread, while this adapter lives.
    void Report(std::function<void(AdEventCallbacks&)> raise);
    void OnLoaded(std::shared_ptr<sdk::AppOpenAd> ad);
};

// [SECTION] NativeAdView

class NativeAdView : public engine::Component {
  public:
    // A part the SDK refused to register.
    struct RegisterNativeAdviewException : std::runtime_error {
        explicit RegisterNativeAdviewException(std::string partName)
            : std::runtime_error("Can't register " + partName + " view"),
              part(std::move(partName)) {}
        std::string part;
    };

    std::shared_ptr<sdk::NativeAd> _nativeAd;
    // Required; each tappable part needs a click area (an engine::BoxCollider).
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> headline;
    engine::Ref<engine::Image> adChoises;
    engine::Ref<engine::GameObject> callToAction;
    engine::Ref<engine::Text> callToActionText;
    // Optional.
    std::vector<engine::Ref<engine::GameObject>> imageViews;
    engine::Ref<engine::Text> advertiser;
    engine::Ref<engine::Text> bodyText;
    engine::Ref<engine::Text> store;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::GameObject> ratingView;

    // Checks the parts: a required one without a click area stops the view (it never renders);
    // an optional one without is switched off.
    void Start() override;
    void OnDestroy() override;

    // Shows `nativeAd` (destroying the one shown before) and registers its parts in order;
    // throws RegisterNativeAdviewException at the first refused part. Main thread.
    void AdRender(std::shared_ptr<sdk::NativeAd> nativeAd);
    // The start check stopped the view.
    bool stopped() const { return stopped_; }

  protected:
    virtual void ImageViewRender() = 0;
    virtual void RatingViewRender() = 0;

  private:
    bool stopped_ = false;
};

// [SECTION] NetworkNativeAdsAdapter

class NetworkNativeAdsAdapter : public engine::Component {
  public:
    bool networkReady = false;
    std::string iosNativeAdUnitId = "house-native-test";
    std::string androidNativeAdUnitId = "house-native-test";
    std::string NativeAdUnitId;
    std::shared_ptr<AdEventCallbacks> AdCallbacks = std::make_shared<AdEventCallbacks>();

    void Start() override;
    void SetData(std::shared_ptr<AdEventCallbacks> callbacks) {
        AdCallbacks = std::move(callbacks);
    }
    // Loads one ad into `adView`; several loads may be under way, each with its own view. The
    // reports and the two actions run on the SDK's thread; the rendering on the main thread.
    void LoadAd(NativeAdView& adView, std::function<void()> onLoaded,
                std::function<void()> onLoadFailed);
    // Loads under way.
    size_t PendingLoads() const;

  private:
    void Render(engine::Ref<NativeAdView> view, std::shared_ptr<sdk::NativeAd> ad);

    // Each outstanding loader and the view that asked; shared with the loaders' events, which
    // may outlive the adapter on the SDK's thread.
    struct ViewsMap {
        std::mutex lock;
        std::map<const sdk::NativeAdLoader*, engine::Ref<NativeAdView>> views;
    };
    std::shared_ptr<ViewsMap> viewsMap = std::make_shared<ViewsMap>();
};

}  // namespace zelk
