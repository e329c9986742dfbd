// The framework's ads layer: the one way the game reaches advertising. Once the player has
// answered the consent question it starts the mediation adapter, keeps one interstitial, one
// rewarded and one app-open ad loaded (with a doubling back-off after failures), shows them on
// request when they are ready and no unlock time or remove-ads setting forbids it, shows and
// hides the banner and the MREC, forwards native requests to the native adapter, and posts
// every adapter event as a named notification (IAdsManagerObserver::Events) on its centre.
//
// Capping is not decided here: the game's controller moves the unlock times, which are
// absolute times on the game clock (engine::Time::fixedTime). The public operations are
// static and act on the one instance. Shows answer at once; the show itself (with its pre-show
// action) runs on the next dispatcher drain.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "sdk/ads/ad_service.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/ads/network_adapters.h"
#include "zelk/services/singleton.h"

namespace zelk {

class NotificationCenter;

class AdsManager : public SingletonManager<AdsManager> {
  public:
    static constexpr const char* kClassName = "AdsManager";
    static constexpr bool kCreateOnDemand = true;
    // Preference-store key of the remove-ads switch: 1 when active.
    static constexpr const char* AdsManagerRemoveAdsPack = "AdsManager_removeAdsPack";
    // Names other screens observe (IAdsManagerObserver::Events has all 44).
    static constexpr const char* kOnAdsManagerReady =
        IAdsManagerObserver::Events::OnAdsManagerReady;
    static constexpr const char* kOnRemoveAdsAvailable =
        IAdsManagerObserver::Events::OnRemoveAdsAvailable;
    static constexpr const char* kOnRewardedAdNotAvailable =
        IAdsManagerObserver::Events::OnRewardedAdNotAvailable;

    // Kept for the whole run.
    AdsManager();

    // [SECTION] Operations

    // Not removed, the adapter holds an ad, the clock is at or past the unlock time and the
    // skip flag is clear.
    static bool IsAppOpenAdReady();
    // True: the ad goes up on the next drain after `preShowAction`. Clears the skip flag
    // either way.
    static bool ShowAppOpenAd(std::function<void()> preShowAction = {});
    static void SkipAppOpenAdOnNextShowRequest();
    static bool IsSkipAppOpenAdOnNextShowRequest();
    static void SetTimeToUnlockAppOpenAd(float time);
    static float GetTimeToUnlockAppOpenAd();

    // Shows or hides the banner. A show before the ads are ready waits for them; a hide (or a
    // show while banners are removed) cancels such a wait.
    static void ShowBanner(bool isShow);
    // Moves the banner (the game's controller places it; kept for a banner made later).
    static void SetBannerPosition(sdk::ViewPosition position);

    // Not removed, the adapter holds one, and the clock is strictly past the unlock time.
    static bool IsInterAdReady();
    // True: the interstitial goes up on the next drain, after `preShowAction`.
    static bool ShowInterAd(const std::string& placement, std::function<void()> preShowAction = {});
    static void SetTimeToUnlockInterAd(float time);
    static float GetTimeToUnlockInterAd();

    // As the banner.
    static void ShowMRec(bool isShow);

    // Asks the native adapter to load an ad into `adView`; without an adapter, or with native
    // ads removed, nothing happens and neither action runs.
    static void ShowNativeAd(NativeAdView& adView, std::function<void()> onLoaded,
                             std::function<void()> onLoadFailed);

    // The adapter holds one and the clock is strictly past the unlock time (the remove-ads
    // switch is not part of this).
    static bool IsRewardedAdReady();
    // True: the ad goes up on the next drain after `preShowAction`, and `successAction` runs
    // once, on the main thread, when the reward is earned (closing early runs nothing). With
    // rewarded ads removed both actions run on the next drain, no ad shows and
    // OnRewardedAdSkipped is posted. False: no ad is ready, nothing of this request runs, and
    // OnRewardedAdNotAvailable is posted with `successAction` as its data.
    static bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                               std::function<void()> preShowAction = {});
    static void SetTimeToUnlockRewardedAd(float time);
    static float GetTimeToUnlockRewardedAd();

    // Turns the remove-ads switch on for good: stored, flushed to disk and applied at once.
    static void ActiveRemoveAdsPack();
    // The switch as held in memory: read from the store when the ads become ready (false
    // before that after a launch), set at once by ActiveRemoveAdsPack.
    static bool HasRemoveAdsPack();
    // Reloads the switch from the store and applies it to what is showing.
    static void RemoveAdPackConfigure();

    // The centre on which the manager posts: `_notificationCenter`, or an object of the
    // manager's own made on first use.
    static zelk::NotificationCenter& NotificationCenter();

    // The retry delay in seconds after `attempts` failed loads (2^min(attempts, max); the
    // app-open delay is 0 before any failure).
    static int RetryDelay(int attempts, int maxAttempts, bool isAppOpen);

    // [SECTION] Fields

    float timeToUnlockAppOpenAd = 0;
    bool skipAppOpenAdOnNextShowRequest = false;
    int appOpenAdRetryAttempt = 0;
    int appOpenAdMaxRetryAttempt = 6;
    engine::RoutineHandle showBannerRoutine;
    engine::Ref<AdsMediation> adsMediation;  // required
    engine::Ref<zelk::NotificationCenter> _notificationCenter;
    std::string currencyCode = "USD";
    bool isLoading = false;
    bool isAdsReady = false;
    bool isRemoveAdsPackActive = false;
    float readyCheckInterval = 1;
    float timeToUnlockInterAd = 0;
    int interRetryAttempt = 0;
    int interAdMaxRetryAttempt = 6;
    engine::RoutineHandle showMRecRoutine;
    engine::Ref<NetworkNativeAdsAdapter> _nativeAdsAdapter;  // optional
    std::shared_ptr<AdEventCallbacks> NativeAdCallbacks = std::make_shared<AdEventCallbacks>();
    float timeToUnlockRewardedAd = 0;
    int rewardedAdRetryAttempt = 0;
    int rewardedAdMaxRetryAttempt = 6;
    // The success action of the rewarded ad on the screen; taken when its reward arrives.
    std::function<void()> rewardAdsAction;

  protected:
    engine::Routine Loader() override;

  private:
    enum class Kind { AppOpen, Banner, Inter, MRec, Native, Rewarded };
    bool IsRemoved(Kind kind) const;
    // Logs "AdsManager:IsAdsReady: <flag>" and answers it.
    bool IsAdsReady() const;
    void AttachHandlers();
    void OnAdsInitialized();
    void Post(const char* name, std::any data = {});
    engine::Routine LoadAppOpenAd();
    engine::Routine LoadInterAd();
    engine::Routine LoadRewardedAd();
    engine::Routine ShowViewWhenReady(bool isMRec);
    void ShowView(bool isMRec, bool isShow);
};

}  // namespace zelk
