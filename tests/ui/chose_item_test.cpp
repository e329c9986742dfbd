/*
 * Builds small cards by hand and checks how selecting, unselecting and the ad switch turn their
 * marks on and off, with and without ad nodes.
 */
#include "ui/chose_item.h"

#include <gtest/gtest.h>

#include "engine/testing/harness.h"

namespace {

struct ChoseItemTest : ::testing::Test {
    engine::testing::Harness h;

    // A card with two selection marks and, when asked, the ad icon and its tap area.
    static ChoseItem* MakeCard(bool withAdMarks) {
        engine::GameObject* card = engine::GameObject::Create("Card");
        for (int i = 0; i < 2; ++i)
            engine::GameObject::Create(ChoseItem::kSelectedNode, &card->transform())
                ->SetActive(false);
        // A child that is neither kind of mark: the count of 2 expected below holds only if it is
        // not taken for one.
        engine::GameObject::Create("Holder", &card->transform());
        if (withAdMarks) {
            engine::GameObject::Create(ChoseItem::kAdIconNode, &card->transform());
            engine::GameObject::Create(ChoseItem::kAdAreaNode, &card->transform());
        }
        auto* control = card->AddComponent<ChoseItem>();
        // Comes after the children are created, since the tests read the marks from the control
        // without ever assigning them.
        control->BindMarks();
        return control;
    }
};

TEST_F(ChoseItemTest, SelectingShowsTheMarksAndHidesTheAdOnes) {
    ChoseItem* card = MakeCard(true);
    // Stops the test here on a wrong count, as the loops below would pass unnoticed over an empty
    // list.
    ASSERT_EQ(card->itemSelected.size(), 2u);
    ASSERT_TRUE(card->adsIcon && card->adsClaimArea);

    card->YouAreSelected();
    for (auto& mark : card->itemSelected)
        EXPECT_TRUE(mark->activeSelf());
    EXPECT_FALSE(card->adsIcon->activeSelf());
    EXPECT_FALSE(card->adsClaimArea->activeSelf());

    // Unselecting leaves the ad marks as they are; only ControlAdsItem brings them back.
    card->YouAreUnSelected();
    for (auto& mark : card->itemSelected)
        EXPECT_FALSE(mark->activeSelf());
    EXPECT_FALSE(card->adsIcon->activeSelf());
    card->ControlAdsItem(true);
    EXPECT_TRUE(card->adsIcon->activeSelf());
    EXPECT_TRUE(card->adsClaimArea->activeSelf());
}

TEST_F(ChoseItemTest, ACardWithoutAdMarksIgnoresThem) {
    ChoseItem* card = MakeCard(false);
    EXPECT_FALSE(card->adsIcon);
    EXPECT_FALSE(card->adsClaimArea);
    // Both ad references are null here, so these two calls must get past them and still light the
    // selection marks.
    card->ControlAdsItem(true);
    card->YouAreSelected();
    EXPECT_TRUE(card->itemSelected[0]->activeSelf());
}

}  // namespace
