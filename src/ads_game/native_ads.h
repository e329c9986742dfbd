// The game's native ad placements. NativeAdHandler loads native ads straight from the mobile ads
// SDK, fills the native panel's parts and keeps it fresh: a new ad every 30 s while loads
// succeed, and after a failure a retry that waits 4, 8, 16, then 32 s. MyNativeAdView is the
// game's native view for the ad controller's own refresh: it shows neither a main image nor a
// star rating.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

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

// The native panel's owner: one for the whole run. It shows or hides the panel by the scene
// loaded (with the game settings' switches) and puts it at the way-point of a scene's step;
// game screens turn it off and on.
class NativeTraveling : public engine::Component {
  public:
    engine::Ref<engine::GameObject> nativeUI;
    // Local positions of the panel, by step.
    std::vector<engine::Vec3> homeWayPoint, customizeWayPoint, queenEventWayPoint;

    // The live owner, or null.
    static NativeTraveling* Instance() { return instance_.get(); }

    void TurnOnNative();
    void TurnOffNative();
    void HomeSceneTraveling(int whatIsStep);
    void CustomizeSceneTraveling(int whatIsStep);
    void QueenEventSceneTraveling(int whatIsStep);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnSceneLoaded(int buildIndex);
    void MoveTo(const std::vector<engine::Vec3>& wayPoints, int step);
    static inline engine::Ref<NativeTraveling> instance_;
    int listener_ = 0;
};

// The native panel on a canvas of its own above the game's screens, with its handler and its
// owner; kept across scene loads. Nothing is built when one is live.
void BuildNativePanel();

class MyNativeAdView : public zelk::NativeAdView {
  protected:
    void ImageViewRender() override {}
    void RatingViewRender() override {}
};
