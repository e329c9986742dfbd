// The framework's ads layer: the one way the game reaches advertising. Once the player has
// answered the consent question it starts the ad SDK, keeps an interstitial and a rewarded ad
// loaded, shows them on request, switches and places the banner and holds the remove-ads switch.
// SDK events reach the manager's state only through the main-thread dispatcher; what screens
// observe is posted on the manager's own notification centre.
//
// The public operations are static, act on the one instance and are for the main thread. Shows
// answer at once; the show itself (with its pre-show action) runs on the next dispatcher drain.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "sdk/ads/ad_service.h"
#include "zelk/services/singleton.h"

namespace zelk {

class NotificationCenter;

class AdsManager : public SingletonManager<AdsManager> {
  public:
    static constexpr const char* kClassName = "AdsManager";
    static constexpr bool kCreateOnDemand = true;
    // Preference-store key of the remove-ads switch: 1 when active.
    static constexpr const char* AdsManagerRemoveAdsPack = "AdsManager_removeAdsPack";

    // Notifications posted on NotificationCenter().
    static constexpr const char* kOnAdsManagerReady = "OnAdsManagerReady";        // no data
    static constexpr const char* kOnRemoveAdsAvailable = "OnRemoveAdsAvailable";  // no data
    // Data: the refused request's success action, a std::function<void()>.
    static constexpr const char* kOnRewardedAdNotAvailable = "OnRewardedAdNotAvailable";

    // Kept for the whole run.
    AdsManager();

    // [SECTION] Operations

    // Shows or hides the banner. A show before the ads are ready waits for them; a hide (or a
    // show while banners are removed) cancels such a wait.
    static void ShowBanner(bool isShow);
    // Moves the banner; kept for the banner that is created when the ads become ready.
    static void SetBannerPosition(sdk::ViewPosition position);

    // Ready, not removed, and the SDK holds a loaded interstitial.
    static bool IsInterAdReady();
    // True: the interstitial goes up on the next drain, after `preShowAction`.
    static bool ShowInterAd(const std::string& placement, std::function<void()> preShowAction = {});

    // Ready and the SDK holds a loaded rewarded ad (the remove-ads switch is not part of this).
    static bool IsRewardedAdReady();
    // True: the ad goes up on the next drain after `preShowAction`, and `successAction` runs
    // once, on the main thread, when the reward is earned (closing early runs nothing). With
    // rewarded ads removed both actions run on the next drain and no ad shows. False: no ad is
    // ready, nothing of this request runs, and kOnRewardedAdNotAvailable is posted.
    static bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                               std::function<void()> preShowAction = {});

    // Turns the remove-ads switch on for good: stored, flushed to disk and applied at once.
    static void ActiveRemoveAdsPack();
    // The switch as held in memory: read from the store when the ads become ready (false
    // before that after a launch), set at once by ActiveRemoveAdsPack.
    static bool HasRemoveAdsPack();
    // Reloads the switch from the store and applies it to what is showing.
    static void RemoveAdPackConfigure();

    // The next app-open show request shows nothing.
    static void SkipAppOpenAdOnNextShowRequest();
    static bool IsSkipAppOpenAdOnNextShowRequest();

    // The centre on which the manager posts: `_notificationCenter`, or an object of the
    // manager's own made on first use.
    static zelk::NotificationCenter& NotificationCenter();

    // [SECTION] Configuration (set by the scene before the manager starts)

    sdk::AdServiceConfig serviceConfig;  // the consent flag is filled in from the player's answer
    engine::WorkerQueue* serviceQueue = nullptr;  // the SDK's thread; null: the default below
    // The queue of managers whose serviceQueue is null (the app's, which runs the SDK on the
    // game's clock); null: each has one of its own on real time. It must outlive the managers.
    static void SetDefaultServiceQueue(engine::WorkerQueue* queue);
    std::string interAdUnitId = "INTER";
    std::string rewardedAdUnitId = "REWARDED";
    std::string bannerAdUnitId = "BANNER";
    sdk::ViewPosition bannerPosition = sdk::ViewPosition::BottomCenter;
    float readyCheckInterval = 1;  // seconds between readiness polls of a waiting banner show
    float loadRetryDelay = 1;      // seconds of game time before each load request
    engine::Ref<zelk::NotificationCenter> _notificationCenter;

    // [SECTION] State

    bool isLoading = false;
    bool isAdsReady = false;
    bool isRemoveAdsPackActive = false;
    bool skipAppOpenAdOnNextShowRequest = false;
    engine::RoutineHandle showBannerRoutine;
    // The success action of the rewarded ad on the screen; taken when its reward arrives.
    std::function<void()> rewardAdsAction;

  protected:
    engine::Routine Loader() override;

  private:
    // Queues `work` for the main thread, where it runs if the manager is still alive.
    static void OnMainThread(const engine::Ref<AdsManager>& self,
                             std::function<void(AdsManager&)> work);
    void AttachServiceEvents();
    void OnServiceInitialized();
    bool IsRemoved(sdk::AdFormat format) const;
    const std::string& UnitOf(sdk::AdFormat format) const;
    // Loads one ad of `format` after loadRetryDelay, unless that kind is removed or loaded.
    engine::Routine LoadAd(sdk::AdFormat format);
    engine::Routine ShowBannerWhenReady();

    // Read by SDK-thread handlers; set once before the service exists.
    engine::Ref<AdsManager> self_;
    // Declared last: it goes first, so no SDK event runs while the rest is torn down.
    std::unique_ptr<sdk::AdService> service_;
};

}  // namespace zelk
