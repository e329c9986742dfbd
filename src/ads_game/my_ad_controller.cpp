#include "ads_game/my_ad_controller.h"

#include <utility>

#include "engine/core/log.h"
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
