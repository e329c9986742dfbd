// The game's own ad controller: the object through which the game's screens ask for rewarded
// ads and interstitials, switch the banner and the MREC and place the banner. It sits on the
// ads manager (zelk::AdsManager) and adds what is this game's own: the start-up order of the ad
// services, the capping windows after every full-screen ad (on the game clock), the app-open
// ad on return to the window behind a short loading cover, the attribution events around each
// interstitial and rewarded ad, the revenue of every impression reported to attribution, and
// the refresh of its native view. Made on demand (or by the start-up scene) and kept for the
// whole run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/wallclock.h"
#include "zelk/ads/ad_controller.h"

struct UserData;
namespace zelk {
class NativeAdView;
}  // namespace zelk

class MyAdController : public zelk::AdController<MyAdController> {
  public:
    static constexpr const char* kClassName = "MyAdController";
    static constexpr bool kCreateOnDemand = true;
    // Logged at warning level before every show.
    static constexpr const char* kPartnerReminder =
        "Nhớ thêm các action của SDK đối tác trước khi show quảng cáo!";
    MyAdController() { dontDestroyOnLoad = true; }

    // What the controller reads of the game's flow, set by it once the profile is loaded: the
    // profile (its playTime gates the app-open ad) and the time of the login.
    static inline const UserData* userData = nullptr;
    static inline std::optional<engine::DateTime> loginAppTime;

    // [SECTION] Configuration

    engine::Ref<engine::GameObject> popupAdLoading;  // optional cover before an app-open ad
    float popupAdLoadingShowDuration = 1;            // negative counts as 0
    engine::Ref<zelk::NativeAdView> nativeAdView;    // refreshed by the controller
    std::string androidBannerAdUnitId = "BANNER";

    // [SECTION] Requests

    // True: an ad is on its way (or rewarded ads are removed); `successAction` then runs once,
    // on the main thread, when the player has earned the reward, or on the next frame when
    // rewarded ads are removed; closing the ad early runs nothing. False: nothing shows, no
    // action of this request runs, and the ads manager posts OnRewardedAdNotAvailable with
    // `successAction` as its data. `preShowAction` runs on the main thread just before the ad.
    // `placement` names where the ad was asked for; it has no effect on what is shown.
    bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                        std::function<void()> preShowAction = {}) override;
    // True: an interstitial shows over the current screen, after `preShowAction`. False when
    // none is loaded, its capping window is still closed, or interstitials are removed.
    bool ShowInterAd(const std::string& placement,
                     std::function<void()> preShowAction = {}) override;
    bool CanShowInterAd() override;
    bool CanShowRewardedAd() override { return true; }
    bool CanShowAppOpenAd() override;
    // Logs the reminder, then asks the ads manager.
    void ShowNativeAd(zelk::NativeAdView& adView, std::function<void()> onLoaded,
                      std::function<void()> onLoadFailed);

    // Shows or hides the banner; isBannerShowing becomes `bannerState`.
    void ToggleBanner(bool bannerState);
    // Shows the MREC when it is hidden, hides it when shown.
    void ToggleMRec();
    // 1 = top centre, 7 = bottom centre (the banner position codes of the ad SDK, 0 to 8).
    void UpdateBannerPosition(int position);
    // The cover: shown for popupAdLoadingShowDuration when an app-open ad is ready.
    engine::Routine ShowPopupAdLoading();

    // The banner state last requested; the MREC's.
    bool isBannerShowing = false;
    bool isMRecShowing = false;

    // [SECTION] Ads manager notifications

    void OnAppOpenAdClose(const zelk::Notification& n) override;
    void OnInterAdClosed(const zelk::Notification& n) override;
    void OnRewardedAdReceivedReward(const zelk::Notification& n) override;
    void OnInterAdCall(const zelk::Notification& n) override;
    void OnInterAdShowSuccess(const zelk::Notification& n) override;
    void OnRewardedAdCall(const zelk::Notification& n) override;
    void OnRewardedAdShowSuccess(const zelk::Notification& n) override;
    void OnAppOpenAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }
    void OnRewardedAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }
    void OnInterAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }
    void OnMRecAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }
    void OnBannerAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }
    void OnNativeAdImpression(const zelk::Notification& n) override { ReportRevenue(n); }

    // Return to the app: a resume after the pause may show an app-open ad.
    void OnApplicationPause(bool paused) override;

  protected:
    engine::Routine StartUp() override;

  private:
    static void SendAttribution(const char* eventName);
    void ReportRevenue(const zelk::Notification& n);
    void UpdateInterWindow();
    void UpdateAppOpenWindow();
    void ReloadNative();
    engine::Routine NativeRefresh(float interval);
    engine::Routine ResumeRoutine();
    engine::RoutineHandle resume_;
};

// Puts an interstitial behind a button: add it to the button's object.
class OnClickInterAds : public engine::Component {
  public:
    enum class WhatIsScene { Home = 0, Customize = 1 };
    bool useRemoteconfig = false;
    WhatIsScene whatIsScene = WhatIsScene::Home;

    void Start() override;
    // What a click does (the button's own action is not affected).
    void OnClick();
};
