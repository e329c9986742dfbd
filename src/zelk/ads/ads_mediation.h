// The mediation adapter: what the ads manager drives instead of an ad SDK. An AdsMediation hides
// one mediation SDK behind a fixed set of operations and reports every SDK event through five
// callback sets, always on the main thread. PrimaryMediation does this over the mediation SDK
// (sdk::AdService) for all five kinds; PrimaryMediationWithDirectAppOpen takes its app-open ads
// from the mobile ads SDK through a NetworkAppOpenAdAdapter.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "sdk/ads/ad_service.h"
#include "zelk/ads/ad_events.h"

namespace engine {
class WorkerQueue;
}  // namespace engine

// The ad networks revenue records can come from; the game's ad controller maps each to the
// attribution service's network code.
struct AdMediationNetworkList {
    static constexpr const char* HouseMediation = "HouseMediation";  // the mediation SDK's maker
    static constexpr const char* HouseMobileAds = "HouseMobileAds";  // the mobile ads SDK
    static constexpr const char* BrightBid = "BrightBid";
    static constexpr const char* CloudLane = "CloudLane";
    static constexpr const char* PixelRow = "PixelRow";
    static constexpr const char* NorthStage = "NorthStage";
    static constexpr const char* OrbitYield = "OrbitYield";
    static constexpr const char* Lantern = "Lantern";
    static constexpr const char* Meadow = "Meadow";
    static constexpr const char* Harbor = "Harbor";
    static constexpr const char* Custom = "Custom";
    // The eleven names, in the order of the attribution service's codes 1 to 11.
    static constexpr const char* kAll[] = {HouseMediation, HouseMobileAds, BrightBid,  CloudLane,
                                           PixelRow,       NorthStage,     OrbitYield, Lantern,
                                           Meadow,         Harbor,         Custom};
};

namespace zelk {

class NetworkAppOpenAdAdapter;

// [SECTION] AdsMediation

class AdsMediation : public engine::Component {
  public:
    // The mediation SDK's application key: configuration, handed to the SDK and never logged.
    std::string sdkKey;
    std::string iosAppOpenAdUnitId = "APPOPEN", iosBannerAdUnitId = "BANNER",
                iosInterAdUnitId = "INTER", iosMRecAdUnitId = "MREC",
                iosRewardedAdUnitId = "REWARDED";
    std::string androidAppOpenAdUnitId = "APPOPEN", androidBannerAdUnitId = "BANNER",
                androidInterAdUnitId = "INTER", androidMRecAdUnitId = "MREC",
                androidRewardedAdUnitId = "REWARDED";
    // The units in use, filled by SetupAds.
    std::string AppOpenAdUnitId, BannerAdUnitId, InterAdUnitId, MRecAdUnitId, RewardedAdUnitId;
    // Where SDK events are reported, on the main thread; the ads manager attaches its handlers.
    std::shared_ptr<AdEventCallbacks> AppOpenCallbacks = std::make_shared<AdEventCallbacks>();
    std::shared_ptr<AdEventCallbacks> BannerCallbacks = std::make_shared<AdEventCallbacks>();
    std::shared_ptr<AdEventCallbacks> InterCallbacks = std::make_shared<AdEventCallbacks>();
    std::shared_ptr<AdEventCallbacks> MRecCallbacks = std::make_shared<AdEventCallbacks>();
    std::shared_ptr<AdEventCallbacks> RewardedAdCallbacks = std::make_shared<AdEventCallbacks>();
    // Written into every revenue record; the ads manager sets its own before Initialize.
    std::string currencyCode = "USD";

    // Starts the SDK once; `callback` runs on the main thread when it is usable.
    virtual void Initialize(std::function<void()> callback) = 0;
    // Copies the Android units into the units in use, then sets up each kind in the order
    // app-open, banner, interstitial, MREC, rewarded.
    virtual void SetupAds();
    virtual void SetupAppOpenAds() = 0;
    virtual bool IsAppOpenAdReady() = 0;
    virtual void ShowAppOpenAd() = 0;
    virtual void LoadAppOpenAd() = 0;
    virtual void SetupBannerAds() = 0;
    virtual void ShowBanner(bool isShow) = 0;
    virtual void SetupInterAds() = 0;
    virtual bool IsInterAdReady() = 0;
    virtual void ShowInterAd() = 0;
    virtual void LoadInterAd() = 0;
    virtual void SetupMRecAds() = 0;
    virtual void ShowMRec(bool isShow) = 0;
    virtual void SetupRewardedAds() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void ShowRewardedAd() = 0;
    virtual void LoadRewardedAd() = 0;
    // Moves the banner view of `unitId` (the game's controller places it).
    virtual void UpdateBannerPosition(const std::string& unitId, sdk::ViewPosition position) = 0;
};

// [SECTION] PrimaryMediation

class PrimaryMediation : public AdsMediation {
  public:
    sdk::ViewPosition bannerPosition = sdk::ViewPosition::BottomCenter;
    sdk::ViewPosition mRecPosition = sdk::ViewPosition::Center;
    bool isCustomMRecPos = false;
    engine::Vec2 mRecCustomPos;  // canvas units from the centre, when isCustomMRecPos
    // The simulated SDK's settings (fill, latency, viewer); the consent flag and the key are
    // filled in by Initialize.
    sdk::AdServiceConfig serviceConfig;
    // The SDK's thread; null: the default queue (SetDefaultServiceQueue), else one of its own.
    engine::WorkerQueue* serviceQueue = nullptr;
    // The queue of adapters whose serviceQueue is null (the app's, which runs the SDKs on the
    // game's clock); it must outlive them.
    static void SetDefaultServiceQueue(engine::WorkerQueue* queue);
    static engine::WorkerQueue* DefaultServiceQueue();

    void Initialize(std::function<void()> callback) override;
    void SetupAppOpenAds() override;
    bool IsAppOpenAdReady() override;
    void ShowAppOpenAd() override;
    void LoadAppOpenAd() override;
    void SetupBannerAds() override;
    void ShowBanner(bool isShow) override;
    void SetupInterAds() override;
    bool IsInterAdReady() override;
    void ShowInterAd() override;
    void LoadInterAd() override;
    void SetupMRecAds() override;
    void ShowMRec(bool isShow) override;
    void SetupRewardedAds() override;
    bool IsRewardedAdReady() override;
    void ShowRewardedAd() override;
    void LoadRewardedAd() override;
    void UpdateBannerPosition(const std::string& unitId, sdk::ViewPosition position) override;
    // Runs once the SDK reports that it is initialised: creates the banner and MREC views, then
    // calls `callback`.
    virtual engine::Routine OnSdkInitialized(std::function<void()> callback);

    // The SDK, for tests and tools; null before Initialize.
    sdk::AdService* service() { return service_.get(); }

  protected:
    void OnDestroy() override;

  private:
    // Forwards the events of one kind to `callbacks` on the main thread.
    void Wire(sdk::AdFormat format, const std::shared_ptr<AdEventCallbacks>& callbacks,
              bool isView);
    std::unique_ptr<sdk::AdService> service_;
};

// [SECTION] PrimaryMediationWithDirectAppOpen

class PrimaryMediationWithDirectAppOpen : public PrimaryMediation {
  public:
    engine::Ref<NetworkAppOpenAdAdapter> appOpenAdAdapter;  // may be absent

    void SetupAppOpenAds() override;
    bool IsAppOpenAdReady() override;
    void ShowAppOpenAd() override;
    void LoadAppOpenAd() override;
    // The same, then it waits (0.5 s of game time at a time) until the app-open adapter is
    // absent or its SDK is ready.
    engine::Routine OnSdkInitialized(std::function<void()> callback) override;
    void OnApplicationQuit() override;
};

// [SECTION] Conversions

// The mediation SDK's records as the framework's.
AdErrorInfo ToErrorInfo(const sdk::AdError& error);
AdReward ToReward(const sdk::AdReward& reward);
AdRevenueInfo ToRevenueInfo(const sdk::AdInfo& info, const std::string& currencyCode);

}  // namespace zelk
