/*
 * Runs the wallet against a plain profile and follows each operation to four places: the profile's
 * fields, the save callback, the CurrencyChanged listeners and the analytics recorder. The fixture
 * wires one wallet to all of them, so a refused operation shows up as no save and no event. The
 * recorder is shared by the whole process and has to be cleared before a case reads it. A delivery
 * runs in a fixed order, begin, pieces, complete, and its rubies reach the balance at the last
 * step.
 */
#include "records/wallet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/game_events.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"

namespace {

struct WalletTest : ::testing::Test {
    // Declaration order matters here: the wallet is built on the profile, and the vector exists
    // before the subscription that pushes into it.
    UserData profile;
    int saves = 0;
    Wallet wallet{profile, [this] { ++saves; }};
    std::vector<CurrencyChanged> changes;
    game_events::Subscription listening = game_events::Subscribe<CurrencyChanged>(
        [this](const CurrencyChanged& e) { changes.push_back(e); });

    void SetUp() override { sdk::Analytics::Recorder().Clear(); }
    static std::vector<std::string> CurrencyEvents() {
        std::vector<std::string> names;
        for (const auto& e : sdk::Analytics::Recorder().events()) {
            // The substring matches both the earn and the spend event, so other analytics traffic
            // does not disturb the comparison.
            if (e.name.find("virtual_currency") != std::string::npos) names.push_back(e.name);
        }
        return names;
    }
};

TEST_F(WalletTest, EarningAndSpendingSaveOnceReportRubiesAndTellTheListeners) {
    struct Case {
        const char* what;
        Currency currency;
        double amount;
        bool spend;
        const char* source;
        bool done;
        double balance;
        std::vector<std::string> events;
    };
    // Each row starts from 100 rubies and 7 new stars: 100 + 210 = 310, 100 - 52 = 48, 7 + 14 =
    // 21. Asking for 101 of 100 is refused whole, and an empty source keeps a spend out of
    // analytics while it still saves.
    const Case cases[] = {
        {"rubies earned",
         Currency::Ruby,
         210,
         false,
         "levelCompleted",
         true,
         310,
         {"earn_virtual_currency"}},
        {"rubies spent",
         Currency::Ruby,
         52,
         true,
         "openRandomModel",
         true,
         48,
         {"spend_virtual_currency"}},
        {"rubies spent, not reported", Currency::Ruby, 52, true, "", true, 48, {}},
        {"more than the wallet holds",
         Currency::Ruby,
         101,
         true,
         "openRandomModel",
         false,
         100,
         {}},
        {"stars are never reported", Currency::Star, 14, false, "levelCompleted", true, 21, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile.currentRuby = 100;
        profile.newStar = 7;
        saves = 0;
        changes.clear();
        sdk::Analytics::Recorder().Clear();
        // Earn gives no result to check, so an earning row counts as done.
        bool done = true;
        if (c.spend)
            done = wallet.Spend(c.currency, c.amount, c.source);
        else
            wallet.Earn(c.currency, c.amount, c.source);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(wallet.Balance(c.currency), c.balance);
        EXPECT_EQ(saves, c.done ? 1 : 0);
        EXPECT_EQ(CurrencyEvents(), c.events);
        // Fatal, because changes[0] is read next.
        ASSERT_EQ(changes.size(), c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(changes[0].balance, c.balance);
            EXPECT_EQ(changes[0].change, c.spend ? -c.amount : c.amount);
        }
    }
}

TEST_F(WalletTest, BankingStarsMovesTheWaitingOnesToTheRoadInOneSaveOrNotAtAll) {
    profile.newStar = 27;
    profile.currentStar = 100;
    EXPECT_FALSE(wallet.BankStars(28)) << "more than are waiting";
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(wallet.BankStars(27));
    EXPECT_EQ(profile.newStar, 0);
    EXPECT_EQ(profile.currentStar, 127);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].currency, Currency::Star);
    // Banking is announced once, as the 27 leaving newStar; the gain in currentStar raises no
    // second event.
    EXPECT_EQ(changes[0].change, -27);
    EXPECT_TRUE(CurrencyEvents().empty()) << "stars have no analytics currency event";
}

TEST_F(WalletTest, ADeliveryIsOnRecordAtOnceAndInTheWalletWithItsLastPiece) {
    profile.currentRuby = 5;
    wallet.BeginDelivery(30, "levelCompleted");
    EXPECT_EQ(profile.rubyInFlight, 30);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(CurrencyEvents(), std::vector<std::string>{"earn_virtual_currency"});
    for (int piece = 1; piece <= 3; ++piece) {
        wallet.DeliverPiece(10);
        // The shown balance climbs 15, 25, 35 while the stored one stays at 5 and nothing is
        // saved.
        EXPECT_EQ(wallet.ShownBalance(Currency::Ruby), 5 + 10 * piece);
        EXPECT_EQ(profile.currentRuby, 5);
    }
    EXPECT_EQ(saves, 1);
    wallet.CompleteDelivery();
    EXPECT_EQ(profile.currentRuby, 35);
    EXPECT_EQ(profile.rubyInFlight, 0);
    EXPECT_EQ(saves, 2);
    // The listeners saw three pieces of 10 and nothing more at the end.
    std::vector<double> seen;
    for (const CurrencyChanged& e : changes)
        seen.push_back(e.change);
    // Completion still raises an event, with a change of 0, because the pieces have already
    // announced all 30.
    EXPECT_EQ(seen, (std::vector<double>{10, 10, 10, 0}));
    EXPECT_EQ(changes.back().shown, 35);
    EXPECT_EQ(CurrencyEvents().size(), 1u);
}

}  // namespace
