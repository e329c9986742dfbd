/*
 * Forwards one ad request and returns the chosen handler's answer unchanged, moving the reward
 * callback on to it.
 */
#include "ui/rewarded_ad.h"

#include <utility>

#include "ads_game/my_ad_controller.h"

bool ShowRewardedAd(const RewardedAdRequest& request, const std::string& placement,
                    std::function<void()> onReward) {
    if (request) return request(placement, std::move(onReward));
    return MyAdController::Instance().ShowRewardedAd(placement, std::move(onReward));
}
