// A GameAds for tests: records every request, and keeps the reward of the last rewarded one
// until the test has the player earn it (Reward) — or refuses requests when `available` is off.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads_game/game_ads.h"

class FakeAds final : public GameAds {
  public:
    bool available = true;
    std::vector<std::string> rewarded;       // placement names, in request order
    std::vector<std::string> interstitials;  // placement names, in request order
    std::function<void()> pendingReward;

    bool ShowRewarded(AdPlacement placement, std::function<void()> onReward) override {
        rewarded.emplace_back(PlacementName(placement));
        if (!available) return false;
        pendingReward = std::move(onReward);
        return true;
    }
    bool ShowInterstitial(AdPlacement placement, std::function<void()> preShow) override {
        interstitials.emplace_back(PlacementName(placement));
        if (!available) return false;
        if (preShow) preShow();
        return true;
    }
    // The player watches the ad to its end: the pending reward runs once.
    void Reward() {
        if (auto reward = std::exchange(pendingReward, {})) reward();
    }
};
