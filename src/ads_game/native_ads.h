// The game's native ad placements. NativeAdHandler loads native ads straight from the mobile ads
// SDK, fills the native panel's parts and keeps it fresh: a new ad every 30 s while loads
// succeed, and after a failure a retry that waits 4, 8, 16, then 32 s. MyNativeAdView is the
// game's native view for the ad controller's own refresh: it shows neither a main image nor a
// star rating.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "sdk/ads/mobile_ads.h"
#include "zelk/ads/network_adapters.h"
#include "zelk/services/singleton.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class NativeAdHandler : public zelk::SingletonComponent<NativeAdHandler> {
  public:
    static constexpr const char* kClassName = "NativeAdHandler";
    static constexpr bool kCreateOnDemand = false;
    // Seconds between refreshes while loads succeed.
    static constexpr float kRefreshSeconds = 30;

    // [SECTION] Configuration
    std::string AndroidNativeAdUnitId = "house-native-test";
    engine::Ref<engine::GameObject> nativeAdObject;  // the ad's content, shown once loaded
    engine::Ref<engine::Image> AdIconTexture;
    engine::Ref<engine::Text> AdHeadline;
    engine::Ref<engine::Text> AdAdvertiser;
    engine::Ref<engine::Text> ctaTxt;
    engine::Ref<engine::Image> AdChoice;
    engine::Ref<engine::GameObject> AdLoaded;   // shown while an ad is loaded
    engine::Ref<engine::GameObject> AdLoading;  // shown until the first ad is loaded
    engine::Ref<engine::Image> AdverRaw;        // the advertiser's click area
    engine::Ref<engine::Image> CtaRaw;          // the call to action's click area

    // [SECTION] State
    std::string NativeAdUnitId;
    std::shared_ptr<sdk::NativeAd> nativeAd;
    std::shared_ptr<sdk::NativeAdLoader> adLoader;  // of the last request
    bool isInitSdk = false;
    bool isShowNative = false;
    int retryDelay = 2;

    void Start() override;

  private:
    engine::Routine WaitForSdkThenRequest();
    engine::Routine RequestAfter(float seconds);
    void RequestNativeAd();
    void OnLoadFailed(const sdk::LoadAdError& error);
    void OnLoaded(std::shared_ptr<sdk::NativeAd> ad);
    engine::RoutineHandle next_;
};

class MyNativeAdView : public zelk::NativeAdView {
  protected:
    void ImageViewRender() override {}
    void RatingViewRender() override {}
};
