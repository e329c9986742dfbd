// The game's own ad controller: the object through which the game's screens ask for rewarded
// ads and interstitials, switch the banner and place it. It hands each request to the ads
// manager (zelk::AdsManager), which decides whether an ad can show. Made on demand and kept for
// the whole run.
#pragma once

#include <functional>
#include <string>

#include "zelk/services/singleton.h"

class MyAdController : public zelk::SingletonComponent<MyAdController> {
  public:
    static constexpr const char* kClassName = "MyAdController";
    static constexpr bool kCreateOnDemand = true;
    MyAdController() { dontDestroyOnLoad = true; }

    // True: an ad is on its way (or rewarded ads are removed); `successAction` then runs once,
    // on the main thread, when the player has earned the reward, or on the next frame when
    // rewarded ads are removed; closing the ad early runs nothing. False: nothing shows, no
    // action of this request runs, and the ads manager posts OnRewardedAdNotAvailable with
    // `successAction` as its data. `preShowAction` runs on the main thread just before the ad.
    // `placement` names where the ad was asked for; it has no effect on what is shown.
    bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                        std::function<void()> preShowAction = {});
    // True: an interstitial shows over the current screen, after `preShowAction`. False when
    // none is loaded or interstitials are removed.
    bool ShowInterAd(const std::string& placement, std::function<void()> preShowAction = {});

    // Shows or hides the banner; isBannerShowing becomes `bannerState`.
    void ToggleBanner(bool bannerState);
    // 1 = top centre, 7 = bottom centre (the banner position codes of the ad SDK, 0 to 8).
    void UpdateBannerPosition(int position);

    // The banner state last requested.
    bool isBannerShowing = false;
};
