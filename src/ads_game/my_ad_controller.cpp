#include "ads_game/my_ad_controller.h"

#include <utility>

#include "ads_game/game_ads.h"
#include "engine/core/log.h"
#include "records/game_events.h"
#include "sdk/ads/ad_service.h"
#include "zelk/ads/ads_manager.h"

bool MyAdController::ShowRewardedAd(const std::string& placement,
                                    std::function<void()> successAction,
                                    std::function<void()> preShowAction) {
    return zelk::AdsManager::ShowRewardedAd(placement, std::move(successAction),
                                            std::move(preShowAction));
}

bool MyAdController::ShowInterAd(const std::string& placement,
                                 std::function<void()> preShowAction) {
    return zelk::AdsManager::ShowInterAd(placement, std::move(preShowAction));
}

void MyAdController::ToggleBanner(bool bannerState) {
    zelk::AdsManager::ShowBanner(bannerState);
    isBannerShowing = bannerState;
}

void MyAdController::UpdateBannerPosition(int position) {
    if (position < static_cast<int>(sdk::ViewPosition::TopLeft) ||
        position > static_cast<int>(sdk::ViewPosition::BottomRight)) {
        engine::LogWarning("MyAdController:UpdateBannerPosition: no banner position ", position);
        return;
    }
    zelk::AdsManager::SetBannerPosition(static_cast<sdk::ViewPosition>(position));
}

// [SECTION] GameAds

std::string_view PlacementName(AdPlacement placement) {
    switch (placement) {
        case AdPlacement::ClaimDoubleRuby:
            return "GamePlay Claim x2 Ruby";
        case AdPlacement::ClaimWinReward:
            return "UI Call Claim Win Reward";
        case AdPlacement::UpgradeRubyBonus:
            return "Upgrade Ruby Bonus";
        case AdPlacement::UpgradeLikeBonus:
            return "Upgrade Like Bonus";
        case AdPlacement::ClickAdsItem:
            return "Click Ads Item";
        case AdPlacement::NoInternetRecall:
            return "No internet connection recall";
        case AdPlacement::ClaimDailyReward:
            return "Claim Daily Reward";
        case AdPlacement::ClaimOnlineReward:
            return "Claim Online Reward";
    }
    return "";
}

namespace {

// GameAds through the controller of the moment: it is made on demand and lives for the run.
class ControllerAds final : public GameAds {
  public:
    bool ShowRewarded(AdPlacement placement, std::function<void()> onReward) override {
        const std::string name(PlacementName(placement));
        // A recall repeats a refused request with that request's own action, which tells of
        // the reward already.
        if (placement == AdPlacement::NoInternetRecall)
            return MyAdController::Instance().ShowRewardedAd(name, std::move(onReward));
        return MyAdController::Instance().ShowRewardedAd(
            name, [placement, onReward = std::move(onReward)] {
                game_events::Raise(AdRewardEarned{PlacementName(placement)});
                if (onReward) onReward();
            });
    }
    bool ShowInterstitial(AdPlacement placement, std::function<void()> preShow) override {
        return MyAdController::Instance().ShowInterAd(std::string(PlacementName(placement)),
                                                      std::move(preShow));
    }
};

}  // namespace

GameAds& GameAds::Default() {
    static ControllerAds ads;
    return ads;
}
