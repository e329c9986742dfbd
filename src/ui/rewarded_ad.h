// How a presenter asks for a rewarded ad: through a request a test may give, or else the game's
// ad controller.
#pragma once

#include <functional>
#include <string>

// Asks for a rewarded ad at `placement`: true when one is on its way, and then `onReward` runs
// once the player has earned it.
using RewardedAdRequest =
    std::function<bool(const std::string& placement, std::function<void()> onReward)>;

// Asks `request` for the ad, or the game's ad controller when `request` is empty.
bool ShowRewardedAd(const RewardedAdRequest& request, const std::string& placement,
                    std::function<void()> onReward);
