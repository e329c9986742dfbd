// The achievements on the shipped layout: a card per topic with the unlocked topics first, the
// play-count gift after a topic's third level with its label and bar, the badge's count, the
// collection gift that a daily reward's item opens while the list is on screen (once, however
// often the item comes), claims with what they pay and report, and the lock caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "retention_fixture.h"

namespace {

// Topic t's six featured items are "item_<t>_0" to "item_<t>_5".
std::string ItemName(int topic, int k) {
    return "item_" + std::to_string(topic) + "_" + std::to_string(k);
}

class AchievementsTest : public RetentionTest {
  protected:
    void SetUp() override {
        RetentionTest::SetUp();
        for (int t = 0; t < 4; ++t) {
            Achievement a;
            a.topicName = "Topic " + std::to_string(t);
            a.modelImg = "Sprites/Models/ava.png";
            for (int k = 0; k < 6; ++k) {
                a.collectItemName.push_back(ItemName(t, k));
                a.collectItem.push_back("Sprites/Items/beach_giant_sunhat.png");
            }
            a.giftPlayTime.itemRewardInDays = {Rubies(200)};
            a.giftCollectItem.itemRewardInDays = {Rubies(500), Item(ItemName(t, 0))};
            achievements.achievements.push_back(a);
        }
        MapData paris;
        paris.name = "Paris";
        paris.topicInMap = {0, 1, 2};
        topics.topicInMap = {paris};
        profile.topicUnlockList = {0, 2};
    }
    AchievementManager& manager() { return *features.achievements; }
    std::string Card(int t) { return "Achievements/Panel/List/Content/Card_" + std::to_string(t); }
    bool Badge() { return Shown("Home/Features/AchievementButton/Badge"); }
    void LoadAndOpen() {
        Launch();
        Load();
        ui.achievements->OnClickEntry(true);
        h.Step();
    }
    float Fill(int t) {
        return Node(Card(t) + "/Progress/Fill").GetComponent<engine::Image>()->fillAmount();
    }
};

TEST_F(AchievementsTest, TheListShowsTheUnlockedTopicsFirstAndNamesTheMapOfALockedOne) {
    LoadAndOpen();
    engine::Transform& list = Node("Achievements/Panel/List/Content").transform();
    std::vector<std::string> order;
    for (engine::Transform* card : list.children())
        order.push_back(card->gameObject().name);
    EXPECT_EQ(order, (std::vector<std::string>{"Card_0", "Card_2", "Card_1", "Card_3"}));
    EXPECT_FALSE(Shown(Card(0) + "/Lock"));
    EXPECT_TRUE(Shown(Card(1) + "/Lock"));
    EXPECT_EQ(TextAt(Card(1) + "/Lock/Text"), "unlock map Paris");
    EXPECT_EQ(TextAt(Card(3) + "/Lock/Text"), "play more to unlock");
    EXPECT_EQ(TextAt(Card(2) + "/Name"), "Topic 2");
    EXPECT_FALSE(Badge());
}

TEST_F(AchievementsTest, AThirdLevelOfATopicReadiesItsPlayGiftAndAClaimPaysIt) {
    struct Case {
        int plays;
        const char* label;
        float fill;
        bool ready;
    };
    for (const Case& c : {Case{2, "2/3", 2.0f / 3, false}, Case{3, "3/3", 1, true},
                          Case{4, "4/3", 4.0f / 3, true}}) {
        SCOPED_TRACE(c.label);
        profile.achievementPlayTimeStates[0] = c.plays;
        LoadAndOpen();
        EXPECT_EQ(TextAt(Card(0) + "/Progress/Text"), c.label);
        EXPECT_FLOAT_EQ(Fill(0), std::min(c.fill, 1.0f));
        EXPECT_EQ(Shown(Card(0) + "/PlayGift/Ready"), c.ready);
        EXPECT_EQ(Shown(Card(0) + "/PlayGift/Normal"), !c.ready);
        EXPECT_EQ(Badge(), c.ready);
        if (c.ready) {
            EXPECT_EQ(TextAt("Home/Features/AchievementButton/Badge/Text"), "1");
        }
    }
    // Claimed: stored -1, paid, reported; the card keeps reading 3/3 with a full bar.
    ASSERT_TRUE(Tap(Card(0) + "/PlayGift/Ready"));
    EXPECT_EQ(profile.achievementPlayTimeStates[0], -1);
    EXPECT_EQ(profile.currentRuby, 200);
    EXPECT_EQ(EarnSources(), std::vector<std::string>{"AchievementReward"});
    EXPECT_EQ(Events("achievement_ads_unlock"),
              (std::vector<std::vector<sdk::Parameter>>{
                  {{"topic", std::string("unlock_by_Topic 0")},
                   {"unlock_by", std::string("unlock_by_PlayTime")}}}));
    EXPECT_TRUE(Shown(Card(0) + "/PlayGift/Claimed"));
    EXPECT_FALSE(Badge());
    EXPECT_TRUE(Shown("Achievements/RewardPopup"));
    EXPECT_FALSE(manager().ClaimReward(0, WhatIsAchievementReward::PlayTime));
    EXPECT_EQ(profile.currentRuby, 200);
    LoadAndOpen();
    EXPECT_EQ(TextAt(Card(0) + "/Progress/Text"), "3/3");
    EXPECT_FLOAT_EQ(Fill(0), 1);
    EXPECT_TRUE(Shown(Card(0) + "/PlayGift/Claimed"));
}

TEST_F(AchievementsTest, TheSixthItemFromTheDailyRewardOpensTheCollectionGiftOnScreen) {
    for (int k = 0; k < 5; ++k)
        profile.inventoryNameList.push_back(ItemName(2, k));
    daily.dayRewards[0].itemRewardInDays = {Item(ItemName(2, 5))};
    LoadAndOpen();
    int open = 0;
    for (int k = 0; k < 6; ++k)
        open += !Shown(Card(2) + "/Slots/Slot_" + std::to_string(k) + "/Lock");
    EXPECT_EQ(open, 5);
    EXPECT_FALSE(Shown(Card(2) + "/CollectGift/Ready"));
    // Claimed from the daily reward while the achievements list is up.
    ASSERT_TRUE(features.daily->ClickClaimReward(0));
    EXPECT_FALSE(Shown(Card(2) + "/Slots/Slot_5/Lock"));
    EXPECT_TRUE(Shown(Card(2) + "/CollectGift/Ready"));
    EXPECT_EQ(manager().rewardCount, 1);
    EXPECT_TRUE(Badge());
    // The same item again opens nothing more.
    game_events::Raise(ItemGranted{GrantedKind::Item, -1, ItemName(2, 5)});
    game_events::Raise(ItemGranted{GrantedKind::Item, -1, ItemName(2, 4)});
    EXPECT_EQ(manager().rewardCount, 1);
    EXPECT_EQ(TextAt("Home/Features/AchievementButton/Badge/Text"), "1");
    // Its claim: the item of the gift is owned already and is not added again.
    const size_t owned = profile.inventoryNameList.size();
    ASSERT_TRUE(Tap(Card(2) + "/CollectGift/Ready"));
    EXPECT_EQ(profile.achievementItemColectStates[2], -1);
    EXPECT_EQ(profile.currentRuby, 500);
    EXPECT_EQ(profile.inventoryNameList.size(), owned);
    EXPECT_EQ(Events("achievement_ads_unlock").back()[1],
              (sdk::Parameter{"unlock_by", std::string("unlock_by_ItemCollect")}));
    EXPECT_FALSE(Badge());
    // A claimed collection gift stays claimed whatever comes.
    game_events::Raise(ItemGranted{GrantedKind::Item, -1, ItemName(2, 5)});
    EXPECT_TRUE(Shown(Card(2) + "/CollectGift/Claimed"));
    EXPECT_EQ(manager().rewardCount, 0);
}

TEST_F(AchievementsTest, AnAchievementsItemGiftIsAddedOnceAndTellsNoCard) {
    profile.achievementPlayTimeStates[1] = 3;
    achievements.achievements[1].giftPlayTime.itemRewardInDays = {Item(ItemName(0, 0))};
    for (int k = 1; k < 6; ++k)
        profile.inventoryNameList.push_back(ItemName(0, k));
    LoadAndOpen();
    manager().ClaimReward(1, WhatIsAchievementReward::PlayTime);
    EXPECT_EQ(std::count(profile.inventoryNameList.begin(), profile.inventoryNameList.end(),
                         ItemName(0, 0)),
              1);
    // Topic 0's card opens its last slot at the next load, from the inventory.
    EXPECT_FALSE(Shown(Card(0) + "/CollectGift/Ready"));
    LoadAndOpen();
    EXPECT_TRUE(Shown(Card(0) + "/CollectGift/Ready"));
}

}  // namespace
