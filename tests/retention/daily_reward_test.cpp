// The daily reward calendar on the shipped layout: the days a load promotes and selects, the
// cards' states with tomorrow's countdown, the badge, claims for free and by ad with what they
// pay, report and tell, the midnight switch of a pop-up left open, month ends, the new cycle past
// the calendar's last day, and a clock set back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/wallclock.h"
#include "engine/ui/ui.h"
#include "retention_fixture.h"

namespace {

using engine::DateTime;

class DailyRewardTest : public RetentionTest {
  protected:
    DailyRewardManager& manager() { return *features.daily; }
    DailyState StateOf(int k) { return manager().dailyRewardDays[size_t(k)]->currentState; }
    std::string Card(int k) { return "DailyReward/Panel/Days/Day_" + std::to_string(k); }
    bool Badge() { return Shown("Home/Features/DailyButton/Badge"); }
    // A scene load on `now`.
    void LoadAt(DateTime now) {
        h.wallClock().Set(now);
        Launch();
        Load();
        ui.dailyReward->OnClickEntry(true);
    }
};

TEST_F(DailyRewardTest, AFirstLaunchOffersDayOneAndCountsDownToMidnightForDayTwo) {
    // 10:00 on the harness's clock: tomorrow comes in 14 hours.
    LoadAt(DateTime::FromParts(2026, 12, 30, 10, 0, 0));
    ASSERT_EQ(manager().dailyRewardDays.size(), 7u);
    EXPECT_EQ(StateOf(0), DailyState::Claim);
    EXPECT_EQ(StateOf(1), DailyState::Waiting);
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(StateOf(k), DailyState::None) << k;
    EXPECT_EQ(profile.dailyRewardClaimState[0], 1);
    EXPECT_EQ(profile.dailyRewardClaimState[1], 0);
    EXPECT_EQ(TextAt(Card(0) + "/Name"), "DAY1");
    EXPECT_TRUE(Shown(Card(0) + "/ClaimButton"));
    EXPECT_TRUE(Shown(Card(1) + "/ClaimIn"));
    EXPECT_EQ(TextAt(Card(1) + "/Time"), "14:00:00");
    h.wallClock().Advance(3600 + 61);
    h.Step(0.02);
    EXPECT_EQ(TextAt(Card(1) + "/Time"), "12:58:59");
    // Day 1 is selected and its rubies previewed.
    EXPECT_EQ(manager().selectedDay, 0);
    EXPECT_TRUE(Shown(Card(0) + "/Selected"));
    EXPECT_FALSE(Shown(Card(1) + "/Selected"));
    engine::Transform& preview = Node("DailyReward/Panel/Preview/Items").transform();
    ASSERT_EQ(preview.childCount(), 1);
    EXPECT_EQ(
        preview.GetChild(0)->Find("RubyAmount")->gameObject().GetComponent<engine::Text>()->text,
        "10");
    EXPECT_EQ(
        preview.GetChild(0)->Find("KindLabel")->gameObject().GetComponent<engine::Text>()->text,
        "Diamonds");
    EXPECT_TRUE(Badge());
}

TEST_F(DailyRewardTest, DaysMissedStayClaimableAndTheFirstUnclaimedIsSelected) {
    struct Case {
        const char* what;
        std::vector<int> stored;  // days 1 to 4 before the load
        int selected;
    };
    for (const Case& c :
         {Case{"nothing claimed", {0, 0, 0, 0}, 0}, Case{"day 1 claimed", {3, 0, 0, 0}, 1},
          Case{"days 1 and 2 claimed", {3, 3, 0, 0}, 2}}) {
        SCOPED_TRACE(c.what);
        profile.loginFirstTimeDate = DateTime::FromParts(2026, 12, 30, 9, 0, 0);
        std::fill(profile.dailyRewardClaimState.begin(), profile.dailyRewardClaimState.end(), 0);
        std::copy(c.stored.begin(), c.stored.end(), profile.dailyRewardClaimState.begin());
        // Three days away: the 2nd of January is day 4.
        LoadAt(DateTime::FromParts(2027, 1, 2, 8, 0, 0));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(StateOf(k),
                      c.stored[size_t(k)] == 3 ? DailyState::Received : DailyState::Claim)
                << k;
        }
        EXPECT_EQ(StateOf(4), DailyState::Waiting);
        EXPECT_EQ(manager().selectedDay, c.selected);
        EXPECT_TRUE(Badge());
    }
}

TEST_F(DailyRewardTest, ClaimingTodayHidesTheBadgeEvenWithAnEarlierDayUnclaimed) {
    profile.loginFirstTimeDate = DateTime::FromParts(2026, 12, 29, 9, 0, 0);
    LoadAt(DateTime::FromParts(2026, 12, 30, 10, 0, 0));
    EXPECT_TRUE(Badge());
    EXPECT_TRUE(Tap(Card(1) + "/ClaimButton"));
    EXPECT_EQ(profile.dailyRewardClaimState[1], 3);
    EXPECT_EQ(StateOf(1), DailyState::Received);
    EXPECT_FALSE(Badge());
    EXPECT_EQ(StateOf(0), DailyState::Claim);
}

TEST_F(DailyRewardTest, TheCalendarCountsLocalCalendarDaysAcrossMonthAndYearEnds) {
    struct Case {
        DateTime first, now;
        int today;
    };
    for (const Case& c : {
             Case{DateTime::FromParts(2027, 3, 30, 12), DateTime::FromParts(2027, 4, 2, 0, 0, 1),
                  3},
             Case{DateTime::FromParts(2026, 12, 30, 23, 59, 59), DateTime::FromParts(2027, 1, 2, 9),
                  3},
             Case{DateTime::FromParts(2028, 2, 28, 8), DateTime::FromParts(2028, 3, 1, 8), 2},
             Case{DateTime::FromParts(2027, 2, 28, 8), DateTime::FromParts(2027, 3, 1, 8), 1},
             Case{DateTime::FromParts(2027, 1, 1, 23, 59, 50),
                  DateTime::FromParts(2027, 1, 2, 0, 0, 10), 1},
             Case{DateTime::FromParts(2027, 1, 1, 0, 0, 10),
                  DateTime::FromParts(2027, 1, 1, 23, 59, 50), 0},
         }) {
        SCOPED_TRACE(c.first.ToString() + " to " + c.now.ToString());
        profile.loginFirstTimeDate = c.first;
        EXPECT_EQ(daily_calendar::Today(profile, c.now), c.today);
    }
    // On the screen: first launch on the 30th of March, back on the 2nd of April.
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 3, 30, 20);
    LoadAt(DateTime::FromParts(2027, 4, 2, 7));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(StateOf(k), DailyState::Claim) << k;
    EXPECT_EQ(StateOf(4), DailyState::Waiting);
}

TEST_F(DailyRewardTest, APopupLeftOpenOverMidnightTurnsTheWaitingDayIntoAFreeClaim) {
    // Day 2 asks for an ad; once its day has come on the open pop-up it is a free claim.
    daily = Calendar(7, {1});
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 3, 31, 12);
    LoadAt(DateTime::FromParts(2027, 3, 31, 23, 59, 50));
    ASSERT_EQ(StateOf(1), DailyState::Waiting);
    EXPECT_EQ(TextAt(Card(1) + "/Time"), "00:00:10");
    // Claiming the waiting day before midnight pays nothing.
    EXPECT_FALSE(manager().ClickClaimReward(1));
    h.wallClock().Advance(9);
    h.Step(0.02);
    EXPECT_EQ(StateOf(1), DailyState::Waiting);
    h.wallClock().Advance(1);
    h.Step(0.02);
    EXPECT_EQ(StateOf(1), DailyState::Claim);
    EXPECT_TRUE(Shown(Card(1) + "/ClaimButton"));
    EXPECT_FALSE(Shown(Card(1) + "/Time"));
    EXPECT_EQ(profile.dailyRewardClaimState[1], 0);  // stored as it was until the claim
    EXPECT_TRUE(Tap(Card(1) + "/ClaimButton"));
    EXPECT_TRUE(ads.rewarded.empty());
    EXPECT_EQ(profile.dailyRewardClaimState[1], 3);
    EXPECT_EQ(profile.currentRuby, 20);
}

TEST_F(DailyRewardTest, TheBadgeShowsAtMidnightWithThePopupClosed) {
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 3, 31, 12);
    LoadAt(DateTime::FromParts(2027, 3, 31, 23, 59, 0));
    EXPECT_TRUE(Tap(Card(0) + "/ClaimButton"));
    EXPECT_TRUE(Tap("DailyReward/RewardPopup/Panel/OkButton"));
    EXPECT_TRUE(Tap("DailyReward/Panel/CloseButton"));
    EXPECT_FALSE(Badge());
    h.wallClock().Advance(59);
    h.Step(0.02);
    EXPECT_FALSE(Badge());
    h.wallClock().Advance(1);
    h.Step(0.02);
    EXPECT_TRUE(Badge());
    // The day waits for its claim on the pop-up.
    ui.dailyReward->OnClickEntry(true);
    h.Step(0.02);
    EXPECT_EQ(StateOf(1), DailyState::Claim);
}

TEST_F(DailyRewardTest, AClaimPaysReportsAndListsTheDay) {
    daily.dayRewards[0].itemRewardInDays = {Rubies(100), Item("beach_giant_sunhat")};
    profile.inventoryNameList = {"beach_giant_sunhat"};  // owned already
    std::vector<std::string> told;
    game_events::Subscription granted = game_events::Subscribe<ItemGranted>(
        [&](const ItemGranted& e) { told.push_back(e.itemName); });
    LoadAt(DateTime::FromParts(2026, 12, 30, 10));
    const int saves = flow->saves;
    EXPECT_TRUE(Tap(Card(0) + "/ClaimButton"));
    EXPECT_EQ(profile.currentRuby, 100);
    EXPECT_EQ(EarnSources(), std::vector<std::string>{"DailyReward"});
    // The item owned already is not added again, and the listeners hear of it all the same.
    EXPECT_EQ(profile.inventoryNameList, std::vector<std::string>{"beach_giant_sunhat"});
    EXPECT_EQ(told, std::vector<std::string>{"beach_giant_sunhat"});
    EXPECT_EQ(Events("daily_reward_ads_unlock"),
              (std::vector<std::vector<sdk::Parameter>>{{{"day", std::string("day_unlock_0")}}}));
    EXPECT_GT(flow->saves, saves);
    EXPECT_EQ(profile.dailyRewardClaimState[0], 3);
    EXPECT_EQ(StateOf(0), DailyState::Received);
    EXPECT_TRUE(Shown(Card(0) + "/ReceivedMark"));
    // The reward pop-up lists what came; closing it empties the list.
    ASSERT_TRUE(Shown("DailyReward/RewardPopup"));
    EXPECT_EQ(Node("DailyReward/RewardPopup/Panel/Items").transform().childCount(), 2);
    h.RunFor(2);
    EXPECT_TRUE(Tap("DailyReward/RewardPopup/Panel/OkButton"));
    EXPECT_FALSE(Shown("DailyReward/RewardPopup"));
    EXPECT_EQ(Node("DailyReward/RewardPopup/Panel/Items").transform().childCount(), 0);
    // A claimed day is never paid again.
    EXPECT_FALSE(manager().ClickClaimReward(0));
    EXPECT_EQ(profile.currentRuby, 100);
}

TEST_F(DailyRewardTest, ADayThatAsksForAnAdIsPaidOnlyWhenTheAdsRewardIsEarned) {
    daily = Calendar(7, {0});
    LoadAt(DateTime::FromParts(2026, 12, 30, 10));
    ASSERT_EQ(StateOf(0), DailyState::Reward);
    EXPECT_EQ(profile.dailyRewardClaimState[0], 2);
    EXPECT_TRUE(Tap(Card(0) + "/AdButton"));
    EXPECT_EQ(ads.rewarded, std::vector<std::string>{"Claim Daily Reward"});
    EXPECT_EQ(profile.currentRuby, 0);
    EXPECT_EQ(StateOf(0), DailyState::Reward);
    ads.Reward();
    EXPECT_EQ(profile.currentRuby, 10);
    EXPECT_EQ(StateOf(0), DailyState::Received);
    EXPECT_EQ(Events("daily_reward_ads_unlock").size(), 1u);
    // No ad to show: the day stays claimable.
    ads.available = false;
    h.wallClock().Advance(86400);
    Launch();
    Load();
    ASSERT_EQ(StateOf(1), DailyState::Claim);
}

TEST_F(DailyRewardTest, PastTheLastDayANewCycleStartsOnceEveryDayIsClaimed) {
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 1, 1, 9);
    // A week later with day 7 unclaimed: nothing is lost and nothing starts over.
    std::fill(profile.dailyRewardClaimState.begin(), profile.dailyRewardClaimState.begin() + 6, 3);
    LoadAt(DateTime::FromParts(2027, 1, 10, 9));
    EXPECT_EQ(StateOf(6), DailyState::Claim);
    EXPECT_EQ(manager().selectedDay, 6);
    EXPECT_TRUE(Badge());
    EXPECT_TRUE(Tap(Card(6) + "/ClaimButton"));
    EXPECT_FALSE(Badge());
    EXPECT_EQ(profile.dailyRewardIndex, 0);
    // The next load begins the next cycle on its own day.
    LoadAt(DateTime::FromParts(2027, 1, 10, 12));
    EXPECT_EQ(profile.dailyRewardIndex, 9);
    EXPECT_EQ(profile.loginFirstTimeDate, DateTime::FromParts(2027, 1, 1, 9));
    EXPECT_EQ(StateOf(0), DailyState::Claim);
    EXPECT_EQ(StateOf(1), DailyState::Waiting);
    EXPECT_EQ(profile.dailyRewardClaimState[6], 0);
    EXPECT_TRUE(Badge());
    // Its days count from its own first day.
    LoadAt(DateTime::FromParts(2027, 1, 12, 12));
    EXPECT_EQ(daily_calendar::Today(profile, h.wallClock().Now()), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(StateOf(k), DailyState::Claim) << k;
}

TEST_F(DailyRewardTest, ALongerCalendarThanTheStoredStatesStopsAtTwentyDays) {
    daily = Calendar(25);
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 1, 1, 9);
    LoadAt(DateTime::FromParts(2027, 3, 1, 9));
    ASSERT_EQ(manager().dailyRewardDays.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(StateOf(k), DailyState::Claim) << k;
    EXPECT_TRUE(Tap(Card(19) + "/ClaimButton"));
    EXPECT_EQ(profile.currentRuby, 200);
}

TEST_F(DailyRewardTest, AClockSetBackGrantsNothingTwice) {
    profile.loginFirstTimeDate = DateTime::FromParts(2027, 1, 5, 9);
    LoadAt(DateTime::FromParts(2027, 1, 6, 9));
    EXPECT_TRUE(Tap(Card(0) + "/ClaimButton"));
    EXPECT_TRUE(Tap("DailyReward/RewardPopup/Panel/OkButton"));
    EXPECT_TRUE(Tap(Card(1) + "/ClaimButton"));
    EXPECT_EQ(profile.currentRuby, 30);
    // Back before the first day: no day is considered, none can be claimed.
    std::vector<int> before = profile.dailyRewardClaimState;
    LoadAt(DateTime::FromParts(2027, 1, 2, 9));
    EXPECT_EQ(profile.dailyRewardClaimState, before);
    EXPECT_EQ(manager().selectedDay, -1);
    for (int k = 0; k < 7; ++k)
        EXPECT_FALSE(manager().ClickClaimReward(k)) << k;
    // Back to the first day: the days claimed stay claimed.
    LoadAt(DateTime::FromParts(2027, 1, 5, 12));
    EXPECT_EQ(StateOf(0), DailyState::Received);
    EXPECT_EQ(StateOf(1), DailyState::Received);
    EXPECT_FALSE(manager().ClickClaimReward(0));
    EXPECT_FALSE(manager().ClickClaimReward(1));
    EXPECT_FALSE(manager().ClickClaimReward(2));
    EXPECT_EQ(profile.currentRuby, 30);
    EXPECT_EQ(Events("daily_reward_ads_unlock").size(), 2u);
}

}  // namespace
