// HomeUpgrades: the home screen's two upgrade offers (the Home/Upgrades subtree of
// content/Layouts/GamePlay.json): the ruby bonus, which raises the rubies a place pays, and the
// like bonus, which raises the likes a pick earns. Each offer has a pay button with its price in
// rubies, a watch-an-ad button and its level. A purchase spends through the wallet, or waits for
// the reward of a rewarded ad (the ruby counter shows the spend as the wallet tells it); then,
// in this order, the bonus goes up a level, the profile is saved, both offers refresh, the
// player's figure shows the upgrade effect (the ruby bonus only) and the offer's sound plays.
// Nothing happens before the level has handed over the profile (GetData).
#pragma once

#include <string_view>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "ui/game_play_actions.h"

struct UserData;
enum class ClipName : int;
class GameFlow;
class GamePlaySound;
namespace engine {
class Text;
}

class HomeUpgrades : public engine::Component {
  public:
    // The price of the next level of each bonus, from the bonus's current level.
    static int RubyBonusPrice(int bonusRubyCost) { return 10 * bonusRubyCost + 50; }
    static int LikeBonusPrice(int bonusLikeCost) { return 10 * bonusLikeCost + 42; }

    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes under Home/Upgrades of the game-play layout `root` and hooks
    // the four buttons. A node the layout lacks leaves its field empty; it is skipped.
    void BindLayout(engine::GameObject& root);
    // The level has its profile: the offers read it and the purchases change it and save it
    // through `flow`; `level` shows the ruby bonus's upgrade effect.
    void GetData(UserData& profile, GameFlow& flow, GamePlayActions& level);

    // [SECTION] The offers

    // Refresh an offer: the price when the wallet holds more than it, else the watch-an-ad
    // button; a pay button hidden once stays hidden. Nothing before GetData.
    void ShowUpgradeRuby();
    void ShowUpgradeLike();
    // A purchase of the next level: paid with rubies (a wallet that does not cover the price
    // buys nothing), or with `adsReward` by a rewarded ad at `ads`, bought when the reward comes.
    // The ruby bonus's spend is reported to analytics as "openRandomModel"; the like bonus's is
    // not reported.
    void UpgradeRubyBonus(bool adsReward);
    void UpgradeLikeBonus(bool adsReward);

    // [SECTION] Fields (bound by the scene)

    // Pay-with-rubies and watch-an-ad buttons, price and level labels (BindLayout).
    engine::Ref<engine::GameObject> upgradeLikeRuby, upgradeRubyRuby, upgradeLikeAds,
        upgradeRubyAds;
    engine::Ref<engine::Text> upgradeLikeTmp, upgradeRubyTmp, bonusRubyLevel, bonusLikeLevel;
    // The level's sounds, through which the purchase sounds play.
    engine::Ref<GamePlaySound> gamePlaySound;
    // Where the rewarded ads are asked for; tests give a fake.
    GameAds* ads = &GameAds::Default();

  private:
    // Pays `price` rubies (reported under `spendSource` unless it is empty) and buys, or asks
    // for an ad at `placement` and buys on its reward.
    void Purchase(bool adsReward, AdPlacement placement, int price, std::string_view spendSource,
                  int UserData::*bonus, ClipName sound);
    // The bonus goes up a level, the profile is saved, the offers show it, the ruby bonus's
    // upgrade effect shows and `sound` plays.
    void Upgrade(int UserData::*bonus, ClipName sound);

    UserData* userData_ = nullptr;
    engine::Ref<GameFlow> gameFlow_;
    engine::Ref<GamePlayActions> level_;
};
