/*
 * Sells the next level of two profile bonuses, for rubies or for a rewarded ad, and keeps their
 * buttons and labels in step. BindLayout hooks the taps and GetData hands over the profile; until
 * then a tap or refresh returns early. Both offers meet in Purchase, which settles the payment,
 * and then in Upgrade, which raises the level, saves and redraws. A pointer to a UserData member
 * tells them which bonus is meant, so one path serves both.
 */
#include "ui/home_upgrades.h"

#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "ui/game_play_sound.h"
#include "ui/layout_nodes.h"
#include "ui/ruby_counter.h"

using engine::GameObject;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::SetActive;

namespace {

// An upgrade offer: its pay button with the price, or its watch-an-ad button, and its level.
void ShowUpgrade(const engine::Ref<GameObject>& pay, const engine::Ref<GameObject>& ad,
                 const engine::Ref<Text>& price, const engine::Ref<Text>& levelLabel,
                 bool rubyEnough, int ruby, int level) {
    if (rubyEnough) {
        SetActive(ad, false);
        if (price) price->text = engine::Str(ruby);
    } else {
        SetActive(pay, false);
        SetActive(ad, true);
    }
    if (levelLabel) levelLabel->text = engine::Str("LEVEL: ", level);
}

}  // namespace

// [SECTION] Binding

void HomeUpgrades::BindLayout(GameObject& root) {
    // The taps hold a Ref and test it, since a button may be tapped after this component has gone.
    engine::Ref<HomeUpgrades> self(this);
    upgradeRubyRuby = Node(root, "Home/Upgrades/Ruby/PayButton");
    upgradeRubyAds = Node(root, "Home/Upgrades/Ruby/AdButton");
    upgradeRubyTmp = NodeComponent<Text>(root, "Home/Upgrades/Ruby/PayButton/Price");
    bonusRubyLevel = NodeComponent<Text>(root, "Home/Upgrades/Ruby/Level");
    upgradeLikeRuby = Node(root, "Home/Upgrades/Like/PayButton");
    upgradeLikeAds = Node(root, "Home/Upgrades/Like/AdButton");
    upgradeLikeTmp = NodeComponent<Text>(root, "Home/Upgrades/Like/PayButton/Price");
    bonusLikeLevel = NodeComponent<Text>(root, "Home/Upgrades/Like/Level");

    // Each upgrade has its pay button and its watch-an-ad button.
    for (bool ads : {false, true}) {
        const char* button = ads ? "AdButton" : "PayButton";
        OnTap(root, engine::Str("Home/Upgrades/Ruby/", button), [self, ads] {
            if (self) self->UpgradeRubyBonus(ads);
        });
        OnTap(root, engine::Str("Home/Upgrades/Like/", button), [self, ads] {
            if (self) self->UpgradeLikeBonus(ads);
        });
    }
}

void HomeUpgrades::GetData(UserData& profile, GameFlow& flow, GamePlayActions& level) {
    // A plain pointer, unlike the two Refs beside it: the profile must outlive the last tap,
    // refresh or ad reward.
    userData_ = &profile;
    gameFlow_ = &flow;
    level_ = &level;
}

// [SECTION] The offers

void HomeUpgrades::ShowUpgradeRuby() {
    if (!userData_) return;
    // The field holds the bonus's level, which the price is worked out from: level 3 costs 10 * 3
    // + 50 = 80.
    int price = RubyBonusPrice(userData_->bonusRubyCost);
    // The comparison is strict: at a price of 80, 81 rubies show the price and 80 show the ad
    // button.
    ShowUpgrade(upgradeRubyRuby, upgradeRubyAds, upgradeRubyTmp, bonusRubyLevel,
                userData_->currentRuby > price, price, userData_->bonusRubyCost);
}

void HomeUpgrades::ShowUpgradeLike() {
    if (!userData_) return;
    int price = LikeBonusPrice(userData_->bonusLikeCost);
    ShowUpgrade(upgradeLikeRuby, upgradeLikeAds, upgradeLikeTmp, bonusLikeLevel,
                userData_->currentRuby > price, price, userData_->bonusLikeCost);
}

void HomeUpgrades::UpgradeRubyBonus(bool adsReward) {
    if (!userData_) return;
    Purchase(adsReward, AdPlacement::UpgradeRubyBonus, RubyBonusPrice(userData_->bonusRubyCost),
             "openRandomModel", &UserData::bonusRubyCost, ClipName::UpgradeRuby);
}

void HomeUpgrades::UpgradeLikeBonus(bool adsReward) {
    if (!userData_) return;
    // The analytics plan reports no spend for the like bonus.
    Purchase(adsReward, AdPlacement::UpgradeLikeBonus, LikeBonusPrice(userData_->bonusLikeCost), {},
             &UserData::bonusLikeCost, ClipName::UpgradeLike);
}

void HomeUpgrades::Purchase(bool adsReward, AdPlacement placement, int price,
                            std::string_view spendSource, int UserData::*bonus, ClipName sound) {
    // An ad purchase leaves price and spendSource unused. The level goes up only when the reward
    // callback runs.
    if (adsReward) {
        engine::Ref<HomeUpgrades> self(this);
        if (ads)
            ads->ShowRewarded(placement, [self, bonus, sound] {
                if (self) self->Upgrade(bonus, sound);
            });
        return;
    }
    // The pay button stays up once shown: a wallet that no longer covers the price buys nothing.
    if (!gameFlow_ || !gameFlow_->GetWallet().Spend(Currency::Ruby, price, spendSource)) return;
    Upgrade(bonus, sound);
}

void HomeUpgrades::Upgrade(int UserData::*bonus, ClipName sound) {
    if (!userData_) return;
    // Raised before the save and the refresh, so that both see the new level.
    userData_->*bonus += 1;
    if (gameFlow_) gameFlow_->SaveUserData();
    // Both offers refresh, as rubies spent on one can put the other out of reach: with 100 rubies
    // and both at level 1 (60 and 52), buying the ruby bonus leaves 40, and the like offer turns
    // to its ad.
    ShowUpgradeRuby();
    ShowUpgradeLike();
    if (bonus == &UserData::bonusRubyCost && level_) level_->ShowUpgradeEffect();
    if (gamePlaySound) gamePlaySound->TriggerSound(sound);
}
