// The ruby counter on the shipped layout: the amount in millions and billions, and the wallet's
// changes as they come.
#include "ui/ruby_counter.h"

#include <gtest/gtest.h>

#include <limits>

#include "game_play_ui_test.h"
#include "records/wallet.h"

namespace {

using RubyCounterTest = GamePlayUITest;

TEST_F(RubyCounterTest, RubiesReadInMillionsAndBillions) {
    struct Case {
        float rubys;
        const char* text;
    };
    const Case cases[] = {{999999, "999999"}, {1000000, "1M"},
                          {1999999, "1M"},    {1.5e9f, "1B"},
                          {3e9f, "2B"},       {std::numeric_limits<float>::infinity(), "2B"},
                          {12.9f, "12"},      {-0.5f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.rubyCounter->RenderRuby(c.rubys);
        EXPECT_EQ(TextAt("Ruby/Text"), c.text);
    }
}

// The counter follows the wallet: a spend, an earning, and the pieces of a delivery as they land;
// the stars leave it alone.
TEST_F(RubyCounterTest, TheCounterShowsTheWalletsRubiesAsTheyChange) {
    profile.currentRuby = 100;
    Wallet& wallet = flow->GetWallet();
    ASSERT_TRUE(wallet.Spend(Currency::Ruby, 52, {}));
    EXPECT_EQ(TextAt("Ruby/Text"), "48");
    wallet.Earn(Currency::Ruby, 2, {});
    EXPECT_EQ(TextAt("Ruby/Text"), "50");
    wallet.BeginDelivery(30, {});
    EXPECT_EQ(TextAt("Ruby/Text"), "50");
    wallet.DeliverPiece(10);
    EXPECT_EQ(TextAt("Ruby/Text"), "60");
    wallet.Earn(Currency::Star, 7, {});
    EXPECT_EQ(TextAt("Ruby/Text"), "60");
    wallet.DeliverPiece(20);
    wallet.CompleteDelivery();
    EXPECT_EQ(TextAt("Ruby/Text"), "80");
}

}  // namespace
