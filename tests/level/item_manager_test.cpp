/*
 * Plays the choosing rounds of ItemManager on four cards. SetUp hands GetData a six-round topic,
 * the cards and their panel, a bare level and the list of owned items. Most tests then repeat one
 * cycle: LoadRound spawns the round's items, OnClickItem picks a card or asks for an ad, and
 * ResetItem closes the round, so that the next load takes the next topic entry. A pick shows in
 * the level's tempItemScore, an unlocked item in the profile's inventory, and an ad request in the
 * fake's list, where it waits until the test grants the reward.
 */
#include "level/item_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "characters/item.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level_test_support.h"
#include "records/user_data.h"
#include "ui/chose_item.h"

namespace {

// The index is the card number. The file name without folder and extension is the item's name
// everywhere else: "Hat/giant_sunhat.prefab" spawns "giant_sunhat", shows
// "Sprites/Items/giant_sunhat.png" and is owned as "giant_sunhat".
constexpr const char* kHats[] = {"Hat/straw_cap.prefab", "Hat/bucket_hat.prefab",
                                 "Hat/sun_visor.prefab", "Hat/giant_sunhat.prefab"};

// Six rounds: hats; glasses on two cards only; hats with card 1 missing; then hats again.
Topic SmallTopic() {
    Topic topic;
    topic.topicName = "Beach";
    const std::vector<std::string> hats(std::begin(kHats), std::end(kHats));
    // The tests depend on this order. Round 1 has no item for card 3, and round 2 offers
    // giant_sunhat there again, which is where the unlock test finds it free.
    topic.topicItem = {
        {WhatIsItem::Hat, hats},
        {WhatIsItem::Glass, {"Glass/round_shades.prefab", "Glass/sport_shades.prefab"}},
        {WhatIsItem::Hat, {kHats[0], "Hat/missing.prefab", kHats[2], kHats[3]}},
        {WhatIsItem::Hat, hats},
        {WhatIsItem::Hat, hats},
        {WhatIsItem::Hat, hats},
    };
    return topic;
}

struct ItemManagerTest : ::testing::Test {
    level_test::FixtureContent content;
    engine::testing::Harness h;
    Topic topic = SmallTopic();
    UserData profile;
    // A reference into profile, which must be declared before it. A test makes an item owned by
    // pushing its name here, and sees here what a reward added.
    std::vector<std::string>& inventory = profile.inventoryNameList;
    GamePlayManager* level = nullptr;
    ItemManager* items = nullptr;
    std::array<engine::Ref<engine::GameObject>, ItemManager::kCards> holders, cards;
    FakeAds ads;
    // Holds the placement name of each rewarded ad asked for, so an empty list means that no ad
    // was requested.
    std::vector<std::string>& adPlacements = ads.rewarded;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            // A bare level controller: it takes the picks and keeps the owned items.
            level = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            AddLevelParts(*level);
            level->userData = &profile;
            items = engine::GameObject::Create("ItemManager")->AddComponent<ItemManager>();
            items->ads = &ads;
            engine::GameObject* panel = engine::GameObject::Create("Cards");
            for (int k = 0; k < ItemManager::kCards; ++k) {
                engine::GameObject* card =
                    engine::GameObject::Create("Card_" + std::to_string(k), &panel->transform());
                engine::GameObject::Create("Holder", &card->transform())
                    ->AddComponent<engine::Image>();
                engine::GameObject::Create("Selected", &card->transform())->SetActive(false);
                // Only card 3 can be locked behind an ad, so only it gets the ad marks. The
                // question, AdConfirm, starts hidden.
                if (k == 3) {
                    engine::GameObject::Create("AdIcon", &card->transform());
                    engine::GameObject::Create("AdArea", &card->transform());
                    engine::GameObject::Create("AdConfirm", &card->transform())->SetActive(false);
                }
                card->AddComponent<ChoseItem>()->BindMarks();
                cards[static_cast<size_t>(k)] = card;
                holders[static_cast<size_t>(k)] = &card->transform().Find("Holder")->gameObject();
            }
            // The four places are 200 apart. RandomItemPos deals them out among the cards, and the
            // last test expects exactly these x values back.
            items->GetData(topic, holders, *panel, *level,
                           {{-300, 0}, {-100, 0}, {100, 0}, {300, 0}}, cards, inventory);
        });
    }

    // Loads the current round and lets the loads complete.
    void LoadRound() {
        items->CallLoadItem();
        h.RunFor(0.1);
    }
    Item* CardItem(int k) {
        engine::GameObject* object = items->itemsSpawner[static_cast<size_t>(k)].get();
        // Null when the card has no object yet, or when its object carries no Item.
        return object ? object->GetComponent<Item>() : nullptr;
    }
    std::string CardPicture(int k) {
        return holders[static_cast<size_t>(k)]->GetComponent<engine::Image>()->sprite;
    }
    bool Active(int card, const char* mark) {
        engine::Transform* node = cards[static_cast<size_t>(card)]->transform().Find(mark);
        // A mark the card does not have counts as inactive, so a misspelt name would pass an
        // EXPECT_FALSE unnoticed.
        return node && node->gameObject().activeSelf();
    }
};

TEST_F(ItemManagerTest, CardValuesAreFixedByPositionAndCardTwoIsDrawnPerRound) {
    EXPECT_EQ(ItemManager::itemScore(0), 1);
    EXPECT_EQ(ItemManager::itemScore(1), 2);
    EXPECT_EQ(ItemManager::itemScore(3), 5);
    // Indexes on either side of the four cards are worth 0. Card 2 is left out here because its
    // value is drawn anew for each round.
    EXPECT_EQ(ItemManager::itemScore(4), 0);
    EXPECT_EQ(ItemManager::itemScore(-1), 0);

    int threes = 0;
    const int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        // Going back to the first entry makes all 100 loads offer four hats. Moving on would reach
        // the glasses, which leave cards 2 and 3 with their old items.
        items->currentChoseCount = 0;
        LoadRound();
        ASSERT_TRUE(CardItem(0) && CardItem(1) && CardItem(2) && CardItem(3));
        EXPECT_EQ(CardItem(0)->sessionScore, 1);
        EXPECT_EQ(CardItem(1)->sessionScore, 2);
        EXPECT_EQ(CardItem(3)->sessionScore, 5);
        const int card2 = CardItem(2)->sessionScore;
        ASSERT_TRUE(card2 == 3 || card2 == 4) << card2;
        threes += card2 == 3;
    }
    // If 3 and 4 are equally likely, 50 threes are expected with a standard deviation of 5, so
    // both bounds lie four deviations away and a fair draw hardly ever fails.
    EXPECT_GT(threes, 30);
    EXPECT_LT(threes, 70);
}

TEST_F(ItemManagerTest, LoadedItemsWaitOutOfSightWithTheirPictures) {
    LoadRound();
    EXPECT_EQ(items->whatIsItem, WhatIsItem::Hat);
    for (int k = 0; k < ItemManager::kCards; ++k) {
        engine::GameObject* object = items->itemsSpawner[static_cast<size_t>(k)].get();
        ASSERT_NE(object, nullptr);
        const std::string name = object->name;
        EXPECT_EQ(std::string(kHats[k]), "Hat/" + name + ".prefab");
        EXPECT_EQ(object->transform().position(), ItemManager::kHiddenItemPosition);
        EXPECT_EQ(CardPicture(k), "Sprites/Items/" + name + ".png");
    }
    EXPECT_FALSE(items->freeThisTime);
    EXPECT_TRUE(Active(3, "AdIcon"));
}

TEST_F(ItemManagerTest, AnOwnedCardThreeIsFreeAndAPlainTapPicksIt) {
    // Ownership goes by the bare item name, not the address. The name is in the list before the
    // load, so the round opens with card 3 already free.
    inventory.push_back("giant_sunhat");
    LoadRound();
    EXPECT_TRUE(items->freeThisTime);
    EXPECT_FALSE(Active(3, "AdIcon"));
    EXPECT_FALSE(Active(3, "AdArea"));

    items->OnClickItem(3);
    EXPECT_TRUE(adPlacements.empty());
    EXPECT_EQ(items->tempChoseItem.get(), cards[3]->GetComponent<ChoseItem>());
    EXPECT_TRUE(Active(3, "Selected"));
    EXPECT_EQ(level->rounds->tempItemScore, 5);

    // The next round locks card 3 again until its item is known to be owned.
    items->ResetItem();
    EXPECT_FALSE(items->freeThisTime);
    EXPECT_TRUE(Active(3, "AdIcon"));
    EXPECT_FALSE(Active(3, "Selected"));
    EXPECT_EQ(items->tempChoseItem.get(), nullptr);
}

TEST_F(ItemManagerTest, TheAdAreaPicksCardThreeOnlyOnceTheRewardIsEarned) {
    // Past the first levels the ad area asks for the ad at once.
    profile.playTime = ItemManager::kAskBeforeAdPlays + 1;
    LoadRound();
    // A pick worth 2 points is made first, to show that asking for the ad leaves it standing until
    // the reward arrives.
    items->OnClickItem(1);
    EXPECT_TRUE(Active(1, "Selected"));
    EXPECT_EQ(level->rounds->tempItemScore, 2);

    items->OnClickItem(ItemManager::kAdAreaIndex);
    ASSERT_EQ(adPlacements, std::vector<std::string>{"Click Ads Item"});
    EXPECT_TRUE(Active(1, "Selected")) << "nothing changes before the reward";
    EXPECT_TRUE(Active(3, "AdIcon"));
    EXPECT_EQ(level->rounds->tempItemScore, 2);

    // The reward does three things at once: the pick moves from card 1 to card 3, the score goes
    // from 2 to 5, and the item's name enters the inventory.
    ads.Reward();
    EXPECT_FALSE(Active(1, "Selected"));
    EXPECT_TRUE(Active(3, "Selected"));
    EXPECT_FALSE(Active(3, "AdIcon"));
    EXPECT_FALSE(Active(3, "AdArea"));
    EXPECT_EQ(items->tempChoseItem.get(), cards[3]->GetComponent<ChoseItem>());
    EXPECT_EQ(level->rounds->tempItemScore, 5);
    EXPECT_EQ(inventory, std::vector<std::string>{"giant_sunhat"});

    // Unlocked for good: the next time it is offered as card 3 it is free.
    items->ResetItem();
    // This load is round 1, whose glasses fill only cards 0 and 1. The second load below is round
    // 2, where card 3 is giant_sunhat again.
    LoadRound();
    items->ResetItem();
    LoadRound();
    EXPECT_EQ(items->itemsSpawner[3]->name, "giant_sunhat");
    EXPECT_TRUE(items->freeThisTime);
    EXPECT_FALSE(Active(3, "AdArea"));
    items->OnClickItem(ItemManager::kAdAreaIndex);
    // Still the one request from before: on an owned item the ad area works as a plain tap on card
    // 3.
    EXPECT_EQ(adPlacements.size(), 1u);
    EXPECT_TRUE(Active(3, "Selected"));
}

TEST_F(ItemManagerTest, InTheFirstLevelsTheAdCardAsksBeforeAnyAdIsRequested) {
    struct Case {
        int play;
        bool asks;
    };
    // The last two cases sit on either side of the limit: play kAskBeforeAdPlays still asks, and
    // the one after it goes straight to the ad.
    for (Case c : {Case{1, true}, Case{ItemManager::kAskBeforeAdPlays, true},
                   Case{ItemManager::kAskBeforeAdPlays + 1, false}}) {
        SCOPED_TRACE(c.play);
        profile.playTime = c.play;
        adPlacements.clear();
        LoadRound();
        items->OnClickItem(ItemManager::kAdAreaIndex);
        EXPECT_EQ(Active(3, "AdConfirm"), c.asks);
        EXPECT_EQ(adPlacements.size(), c.asks ? 0u : 1u);
        if (c.asks) {
            // A yes asks for the ad, once; the question goes.
            items->OnClickItem(ItemManager::kAdConfirmIndex);
            EXPECT_EQ(adPlacements, std::vector<std::string>{"Click Ads Item"});
            EXPECT_FALSE(Active(3, "AdConfirm"));
            // With no question open, a further yes must do nothing, so the count stays at 1. The
            // same tap is repeated below after each way of taking the question back.
            items->OnClickItem(ItemManager::kAdConfirmIndex);
            EXPECT_EQ(adPlacements.size(), 1u);

            // A tap on another card takes the question back and picks that card.
            items->OnClickItem(ItemManager::kAdAreaIndex);
            ASSERT_TRUE(Active(3, "AdConfirm"));
            items->OnClickItem(0);
            EXPECT_FALSE(Active(3, "AdConfirm"));
            EXPECT_TRUE(Active(0, "Selected"));
            items->OnClickItem(ItemManager::kAdConfirmIndex);
            EXPECT_EQ(adPlacements.size(), 1u);

            // The end of the round takes it back too.
            items->OnClickItem(ItemManager::kAdAreaIndex);
            items->ResetItem();
            EXPECT_FALSE(Active(3, "AdConfirm"));
            items->OnClickItem(ItemManager::kAdConfirmIndex);
            EXPECT_EQ(adPlacements.size(), 1u);
        } else {
            items->ResetItem();
        }
        // The reward is dropped without being granted, so giant_sunhat stays unowned and card 3 is
        // still locked in the next case.
        ads.pendingReward = nullptr;
    }
}

TEST_F(ItemManagerTest, MissingAddressesAndFailedLoadsKeepTheCardsAsTheyWere) {
    LoadRound();
    // Addresses of the objects are kept, not names, so the checks below tell an untouched item
    // from a new one spawned under the same name.
    std::array<engine::GameObject*, 4> round0{};
    for (size_t k = 0; k < 4; ++k)
        round0[k] = items->itemsSpawner[k].get();

    // Round 1 offers two glasses: cards 2 and 3 keep their hats.
    items->ResetItem();
    LoadRound();
    EXPECT_EQ(items->whatIsItem, WhatIsItem::Glass);
    EXPECT_EQ(items->itemsSpawner[0]->name, "round_shades");
    EXPECT_EQ(items->itemsSpawner[1]->name, "sport_shades");
    EXPECT_EQ(items->itemsSpawner[2].get(), round0[2]);
    EXPECT_EQ(items->itemsSpawner[3].get(), round0[3]);
    EXPECT_EQ(CardPicture(3), "Sprites/Items/giant_sunhat.png");

    // Round 2's card 1 does not load: it keeps the glasses, the others show hats again.
    engine::GameObject* glasses = items->itemsSpawner[1].get();
    // The log is emptied first, so that the failure message found below can only come from this
    // round.
    h.log().Clear();
    items->ResetItem();
    LoadRound();
    EXPECT_TRUE(h.log().Contains("Failed to load!"));
    EXPECT_EQ(items->itemsSpawner[1].get(), glasses);
    EXPECT_EQ(CardPicture(1), "Sprites/Items/sport_shades.png");
    EXPECT_EQ(items->itemsSpawner[0]->name, "straw_cap");
}

TEST_F(ItemManagerTest, AfterTheSixthRoundNothingLoads) {
    for (int round = 0; round < 6; ++round) {
        LoadRound();
        items->ResetItem();
    }
    // The topic's entries are 0 to 5, so at 6 there is no entry left to read, and the next load
    // must leave the cards' objects as they are.
    EXPECT_EQ(items->currentChoseCount, 6);
    std::array<engine::GameObject*, 4> last{};
    for (size_t k = 0; k < 4; ++k)
        last[k] = items->itemsSpawner[k].get();
    LoadRound();
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(items->itemsSpawner[k].get(), last[k]);
}

TEST_F(ItemManagerTest, TheCardPanelSlidesInAndOutAndTheCardsTakeEveryPosition) {
    engine::Transform& panel = items->uiItemPanel->transform();
    items->RenderItem();
    // The slide is still running after 0.3 s and over by 0.6 s. Taps are refused until the panel
    // rests at x -500, so a card cannot be picked while it moves.
    h.RunFor(0.3);
    EXPECT_FALSE(items->CardsTakeTaps()) << "sliding in";
    h.RunFor(0.3);
    EXPECT_NEAR(panel.localPosition.x, -500.0f, 1e-3f);
    EXPECT_TRUE(items->CardsTakeTaps()) << "at rest";
    EXPECT_EQ(items->choseTime, 1);
    items->ResetItem();
    h.RunFor(0.6);
    EXPECT_NEAR(panel.localPosition.x, 0.0f, 1e-3f);
    EXPECT_FALSE(items->CardsTakeTaps()) << "put away";
    // A round closed while the panel still slides in sends it back to rest all the same.
    items->RenderItem();
    // At 0.1 s the slide-in is unfinished. If it kept running after ResetItem, the panel could end
    // at -500 with the round already closed.
    h.RunFor(0.1);
    items->ResetItem();
    h.RunFor(0.6);
    EXPECT_NEAR(panel.localPosition.x, 0.0f, 1e-3f);

    for (int draw = 0; draw < 20; ++draw) {
        items->RandomItemPos();
        std::vector<float> xs;
        for (auto& card : cards)
            xs.push_back(card->transform().localPosition.x);
        // The order is random, so the places are sorted before comparing: each of the four must
        // appear exactly once, with no two cards on the same spot.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{-300, -100, 100, 300}));
    }
}

}  // namespace
