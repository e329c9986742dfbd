// The home screen's upgrade offers on the shipped layout: the price or the ad button as the
// wallet allows, a purchase with rubies or with a rewarded ad and everything it changes, in its
// order (the ruby bonus's upgrade effect included), and the purchases that buy nothing.
#include "ui/home_upgrades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/str.h"
#include "engine/testing/ui_test_tap.h"
#include "fake_ads.h"
#include "game_play_ui_test.h"

namespace {

struct HomeUpgradesTest : GamePlayUITest {
    FakeAds ads;

    void BeforeFirstFrame() override { ui.upgrades->ads = &ads; }

    // The analytics spends, each as its value and item name.
    static std::vector<std::string> Spends() {
        std::vector<std::string> spends;
        for (const auto& e : sdk::Analytics::Recorder().events()) {
            if (e.name != "spend_virtual_currency") continue;
            std::string value, item;
            for (const auto& p : e.parameters) {
                if (p.name == "value") value = ParamText(p.value);
                if (p.name == "item_name") item = ParamText(p.value);
            }
            spends.push_back(value + " " + item);
        }
        return spends;
    }
    template <class Value>
    static std::string ParamText(const Value& value) {
        if (auto* s = std::get_if<std::string>(&value)) return *s;
        if (auto* d = std::get_if<double>(&value)) return engine::Str(*d);
        return engine::Str(std::get<int64_t>(value));
    }
    int Played(ClipName clip) const { return int(std::count(sounds.begin(), sounds.end(), clip)); }
    // How often the level was asked to show the player's upgrade effect.
    int Effects() const {
        return int(std::count(level->calls.begin(), level->calls.end(), "ShowUpgradeEffect"));
    }
    // Puts up one of an offer's two buttons, which lie on the same spot: "PayButton" or
    // "AdButton" of `offer` ("Ruby" or "Like"). Returns its node.
    engine::GameObject& PutUp(const std::string& offer, const std::string& button) {
        const std::string base = "Home/Upgrades/" + offer + "/";
        Node(base + "PayButton").SetActive(button == "PayButton");
        Node(base + "AdButton").SetActive(button == "AdButton");
        return Node(base + button);
    }
};

TEST_F(HomeUpgradesTest, TheOffersShowThePriceOrTheAdButton) {
    // The ruby bonus's first level costs 60 and the wallet holds more; the like bonus's third
    // costs 72 and the wallet holds less.
    profile.currentRuby = 61;
    profile.bonusRubyCost = 1;
    profile.bonusLikeCost = 3;
    ui.upgrades->ShowUpgradeRuby();
    ui.upgrades->ShowUpgradeLike();
    EXPECT_EQ(TextAt("Home/Upgrades/Ruby/PayButton/Price"), "60");
    EXPECT_EQ(TextAt("Home/Upgrades/Ruby/Level"), "LEVEL: 1");
    EXPECT_TRUE(Node("Home/Upgrades/Ruby/PayButton").activeSelf());
    EXPECT_FALSE(Node("Home/Upgrades/Ruby/AdButton").activeSelf());
    EXPECT_EQ(TextAt("Home/Upgrades/Like/Level"), "LEVEL: 3");
    EXPECT_FALSE(Node("Home/Upgrades/Like/PayButton").activeSelf());
    EXPECT_TRUE(Node("Home/Upgrades/Like/AdButton").activeSelf());
    // A pay button once hidden stays hidden.
    profile.currentRuby = 1000;
    ui.upgrades->ShowUpgradeLike();
    EXPECT_FALSE(Node("Home/Upgrades/Like/PayButton").activeSelf());
    EXPECT_FALSE(Node("Home/Upgrades/Like/AdButton").activeSelf());
}

TEST_F(HomeUpgradesTest, AnOfferNeedsMoreThanThePrice) {
    struct Case {
        float ruby;
        int level;
        bool payShown;
    };
    const Case cases[] = {{250, 20, false}, {251, 20, true}, {0, 0, false}, {51, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruby);
        profile.currentRuby = c.ruby;
        profile.bonusRubyCost = c.level;
        Node("Home/Upgrades/Ruby/PayButton").SetActive(true);
        ui.upgrades->ShowUpgradeRuby();
        EXPECT_EQ(Node("Home/Upgrades/Ruby/PayButton").activeSelf(), c.payShown);
        EXPECT_EQ(Node("Home/Upgrades/Ruby/AdButton").activeSelf(), !c.payShown);
    }
}

TEST_F(HomeUpgradesTest, APurchaseWithRubiesSpendsSavesRefreshesAndSounds) {
    struct Case {
        const char* offer;
        float ruby;
        int level;
        ClipName sound;
        std::vector<std::string> spends;  // the ruby bonus's spend is reported, the like's not
        int effects;                      // the ruby bonus shows the player's upgrade effect
    };
    const Case cases[] = {
        {"Ruby", 251, 20, ClipName::UpgradeRuby, {"250 openRandomModel"}, 1},
        {"Like", 53, 1, ClipName::UpgradeLike, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        int& bought =
            c.sound == ClipName::UpgradeRuby ? profile.bonusRubyCost : profile.bonusLikeCost;
        profile.currentRuby = c.ruby;
        profile.bonusRubyCost = profile.bonusLikeCost = 1;
        bought = c.level;
        engine::GameObject& button = PutUp(c.offer, "PayButton");
        flow->saves = 0;
        sounds.clear();
        level->calls.clear();
        sdk::Analytics::Recorder().Clear();
        // When the sound plays, everything else of the purchase has happened.
        struct Seen {
            int saves = -1, level = -1, effects = -1;
            std::string counter, rubyLevel, likeLevel;
        } atSound;
        int listener = SoundManager::OnPlaySound.Add([&](ClipName clip) {
            if (clip == c.sound)
                atSound = {flow->saves,
                           bought,
                           Effects(),
                           TextAt("Ruby/Text"),
                           TextAt("Home/Upgrades/Ruby/Level"),
                           TextAt("Home/Upgrades/Like/Level")};
        });
        EXPECT_TRUE(engine::TapNode(button, h));
        SoundManager::OnPlaySound.Remove(listener);

        EXPECT_EQ(profile.currentRuby, 1);
        EXPECT_EQ(bought, c.level + 1);
        EXPECT_EQ(Spends(), c.spends);
        EXPECT_EQ(Played(c.sound), 1);
        // The wallet saves the spend, the upgrade its level; both offers and the counter show
        // the new state before the sound.
        EXPECT_EQ(atSound.saves, 2);
        EXPECT_EQ(atSound.level, c.level + 1);
        EXPECT_EQ(atSound.effects, c.effects);
        EXPECT_EQ(Effects(), c.effects);
        EXPECT_EQ(atSound.counter, "1");
        EXPECT_EQ(atSound.rubyLevel, engine::Str("LEVEL: ", profile.bonusRubyCost));
        EXPECT_EQ(atSound.likeLevel, engine::Str("LEVEL: ", profile.bonusLikeCost));
        EXPECT_FALSE(button.activeSelf()) << "the wallet no longer covers the next level";
    }
}

TEST_F(HomeUpgradesTest, APurchaseByAnAdCostsNothingAndComesWithTheReward) {
    struct Case {
        const char* offer;
        const char* placement;
        ClipName sound;
        int effects;
    };
    const Case cases[] = {
        {"Ruby", "Upgrade Ruby Bonus", ClipName::UpgradeRuby, 1},
        {"Like", "Upgrade Like Bonus", ClipName::UpgradeLike, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        int& bought =
            c.sound == ClipName::UpgradeRuby ? profile.bonusRubyCost : profile.bonusLikeCost;
        profile.currentRuby = 1;
        bought = 2;
        engine::GameObject& button = PutUp(c.offer, "AdButton");
        flow->saves = 0;
        sounds.clear();
        ads.rewarded.clear();
        level->calls.clear();
        sdk::Analytics::Recorder().Clear();
        EXPECT_TRUE(engine::TapNode(button, h));
        EXPECT_EQ(ads.rewarded, std::vector<std::string>{c.placement});
        // Nothing until the ad has paid.
        EXPECT_EQ(bought, 2);
        EXPECT_EQ(flow->saves, 0);
        EXPECT_EQ(Effects(), 0);
        ads.Reward();
        EXPECT_EQ(bought, 3);
        EXPECT_EQ(profile.currentRuby, 1);
        EXPECT_EQ(flow->saves, 1);
        EXPECT_EQ(Played(c.sound), 1);
        EXPECT_EQ(Effects(), c.effects);
        EXPECT_TRUE(Spends().empty());
    }
}

TEST_F(HomeUpgradesTest, APurchaseThatIsNotPaidBuysNothing) {
    profile.currentRuby = 59;
    profile.bonusRubyCost = 1;
    profile.bonusLikeCost = 2;
    // The pay button still up, but the wallet holds less than the price of 60.
    EXPECT_TRUE(engine::TapNode(PutUp("Ruby", "PayButton"), h));
    // The ad is refused.
    ads.available = false;
    ui.upgrades->UpgradeLikeBonus(true);
    // The ad pays after the offers have gone with their scene.
    ads.available = true;
    ui.upgrades->UpgradeRubyBonus(true);
    engine::DestroyImmediate(&ui.upgrades->gameObject());
    ads.Reward();

    EXPECT_EQ(profile.currentRuby, 59);
    EXPECT_EQ(profile.bonusRubyCost, 1);
    EXPECT_EQ(profile.bonusLikeCost, 2);
    EXPECT_EQ(flow->saves, 0);
    EXPECT_EQ(Played(ClipName::UpgradeRuby) + Played(ClipName::UpgradeLike), 0);
    EXPECT_EQ(Effects(), 0);
    EXPECT_TRUE(Spends().empty());
}

}  // namespace
