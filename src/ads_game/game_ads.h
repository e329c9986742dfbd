// GameAds: the one way the game's screens ask for a rewarded ad or an interstitial. Every
// place that asks is a named placement in one table; the screens hold a GameAds (the game's
// ad controller unless a test gives a fake) and never talk to the ads manager themselves.
//
//   ads->ShowRewarded(AdPlacement::UpgradeRubyBonus, [self] { if (self) self->Upgrade(); });
#pragma once

#include <functional>
#include <string_view>

// Where the game asks for an ad. The names are what the ads manager and analytics see.
enum class AdPlacement : int {
    ClaimDoubleRuby,   // the win screen's bonus buttons
    ClaimWinReward,    // a card of the reward offer
    UpgradeRubyBonus,  // the home screen's upgrades, paid by an ad
    UpgradeLikeBonus,
    ClickAdsItem,      // the ad-unlocked item card of a round
    NoInternetRecall,  // the retry of a rewarded ad refused for want of a connection

    // The daily reward's days that ask for an ad, and the online gifts.
    ClaimDailyReward,
    ClaimOnlineReward,

    // The wardrobe's unlocks: a model, a win or walk animation, an effect.
    UnlockModelByAds,
    UnlockWinAnim,
    UnlockWalkAnim,
    UnlockEffectByAds,
};

// The placement's name: "GamePlay Claim x2 Ruby", "Upgrade Ruby Bonus", ...
std::string_view PlacementName(AdPlacement placement);

class GameAds {
  public:
    // True: an ad is on its way, and `onReward` runs once on the main thread when the player
    // has earned the reward (raising AdRewardEarned first). False: nothing shows and
    // `onReward` never runs; the ads manager tells its observers that no ad was available.
    virtual bool ShowRewarded(AdPlacement placement, std::function<void()> onReward) = 0;
    // True: an interstitial shows over the current screen, after `preShow`. False when none
    // is loaded or interstitials are removed.
    virtual bool ShowInterstitial(AdPlacement placement, std::function<void()> preShow) = 0;

    // The game's ad controller (MyAdController), reached at each request.
    static GameAds& Default();

  protected:
    ~GameAds() = default;
};
