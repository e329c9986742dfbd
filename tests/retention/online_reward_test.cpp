// The online gifts on the shipped layout: the wait from launch on the wall clock with its two
// countdowns, the ready state saved and kept over a relaunch, a relaunch that restarts a wait,
// the claim by ad with what it pays and reports, the claimed mark until the pop-up closes, the
// next wait from the claim, and the all-claimed display after the last gift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/wallclock.h"
#include "retention_fixture.h"

namespace {

class OnlineRewardTest : public RetentionTest {
  protected:
    OnlineRewardManager& manager() { return *features.online; }
    bool Badge() { return Shown("Home/Features/OnlineButton/Badge"); }
    void Open() { ui.onlineReward->OnClickEntry(true); }
    void Close() { EXPECT_TRUE(Tap("OnlineReward/Panel/CloseButton")); }
    // `seconds` of wall-clock time pass, on the fixed steps of a few frames.
    void Wait(double seconds) {
        h.wallClock().Advance(seconds);
        h.Step(0.02);
    }
    void ClaimByAd() {
        ASSERT_TRUE(Tap("OnlineReward/Panel/ClaimButton"));
        ads.Reward();
    }
};

TEST_F(OnlineRewardTest, AFiveMinuteGiftIsReadyFiveMinutesAfterLaunchAndStaysReady) {
    Launch();
    Load();
    Open();
    EXPECT_FALSE(Badge());
    EXPECT_FALSE(Shown("OnlineReward/Panel/ClaimButton"));
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimIn"));
    Wait(60);
    EXPECT_EQ(TextAt("OnlineReward/Panel/Time"), "00:04:00");
    EXPECT_EQ(TextAt("Home/Features/OnlineButton/Time"), "00:04:00");
    Wait(239);
    EXPECT_EQ(TextAt("OnlineReward/Panel/Time"), "00:00:01");
    EXPECT_FALSE(profile.onlineCountdownDone);
    const int saves = flow->saves;
    Wait(1);
    EXPECT_TRUE(Badge());
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimButton"));
    EXPECT_FALSE(Shown("OnlineReward/Panel/Time"));
    EXPECT_FALSE(Shown("OnlineReward/Panel/ClaimIn"));
    EXPECT_FALSE(Shown("Home/Features/OnlineButton/Time"));
    EXPECT_TRUE(profile.onlineCountdownDone);
    EXPECT_GT(flow->saves, saves);
    // A later launch finds it ready at once.
    Wait(3600);
    Launch();
    Load();
    EXPECT_TRUE(Badge());
    EXPECT_FALSE(Shown("Home/Features/OnlineButton/Time"));
}

TEST_F(OnlineRewardTest, ALaunchBeforeTheGiftIsReadyStartsItsWaitAgain) {
    Launch();
    Load();
    Wait(180);
    EXPECT_FALSE(profile.onlineCountdownDone);
    Launch();  // the app starts again three minutes in
    Load();
    Wait(4 * 60);
    EXPECT_FALSE(profile.onlineCountdownDone);
    EXPECT_EQ(TextAt("Home/Features/OnlineButton/Time"), "00:01:00");
    Wait(60);
    EXPECT_TRUE(profile.onlineCountdownDone);
    // Entering the scene again within the run keeps the wait it had.
    profile.onlineCountdownDone = false;
    Launch();
    Wait(120);
    BuildScene();
    Load();
    EXPECT_EQ(TextAt("Home/Features/OnlineButton/Time"), "00:03:00");
}

TEST_F(OnlineRewardTest, AClaimPaysTheGiftAndTheNextWaitRunsFromTheClaim) {
    Launch();
    Load();
    Open();
    Wait(5 * 60);
    ASSERT_TRUE(profile.onlineCountdownDone);
    ClaimByAd();
    EXPECT_EQ(ads.rewarded, std::vector<std::string>{"Claim Online Reward"});
    EXPECT_EQ(profile.currentRuby, 100);
    EXPECT_EQ(EarnSources(), std::vector<std::string>{"OnlineReward"});
    EXPECT_EQ(Events("online_reward_ads_unlock"),
              (std::vector<std::vector<sdk::Parameter>>{
                  {{"count_down_time", std::string("count_down_time_5_minute")}}}));
    EXPECT_EQ(profile.onlineRewardSessionIndex, 1);
    // The claimed mark stays while the pop-up is open; the next gift is saved as waiting.
    EXPECT_TRUE(Shown("OnlineReward/Panel/Claimed"));
    EXPECT_FALSE(Shown("OnlineReward/Panel/ClaimButton"));
    EXPECT_FALSE(profile.onlineCountdownDone);
    Wait(2 * 60);
    EXPECT_TRUE(Shown("OnlineReward/Panel/Claimed"));
    // An ad's reward that comes again pays nothing more.
    EXPECT_FALSE(manager().ClickClaimReward(0));
    EXPECT_FALSE(manager().ClickClaimReward(1));
    EXPECT_EQ(profile.currentRuby, 100);
    Close();
    h.Step();
    EXPECT_FALSE(Badge());
    EXPECT_EQ(TextAt("Home/Features/OnlineButton/Time"), "00:08:00");
    Open();
    EXPECT_FALSE(Shown("OnlineReward/Panel/Claimed"));
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimIn"));
    ASSERT_EQ(Node("OnlineReward/Panel/Items").transform().childCount(), 1);
    // The clock set back before the claim: the wait grows, and nothing is ready.
    Wait(-3600);
    EXPECT_EQ(TextAt("OnlineReward/Panel/Time"), "01:08:00");
    EXPECT_FALSE(manager().ClickClaimReward(1));
    EXPECT_EQ(profile.currentRuby, 100);
}

TEST_F(OnlineRewardTest, TheClaimsEventNamesTheMinutesOfTheGiftsWait) {
    struct Case {
        RewardTime wait;
        const char* text;
    };
    for (const Case& c : {Case{{0, 2.5f, 0}, "count_down_time_2.5_minute"},
                          Case{{1, 0, 0}, "count_down_time_0_minute"},
                          Case{{0, 15, 30}, "count_down_time_15_minute"}}) {
        SCOPED_TRACE(c.text);
        sdk::Analytics::Recorder().Clear();
        online = Gifts({1});
        online.onceOnlineReward[0].rewardTime = c.wait;
        profile.onlineRewardSessionIndex = 0;
        profile.onlineCountdownDone = true;
        Launch();
        Load();
        ASSERT_TRUE(manager().ClickClaimReward(0));
        EXPECT_EQ(
            Events("online_reward_ads_unlock"),
            (std::vector<std::vector<sdk::Parameter>>{{{"count_down_time", std::string(c.text)}}}));
    }
}

TEST_F(OnlineRewardTest, AGiftWhoseAdIsNotEarnedStaysReady) {
    Launch();
    Load();
    Open();
    Wait(5 * 60);
    ads.available = false;
    EXPECT_TRUE(Tap("OnlineReward/Panel/ClaimButton"));
    EXPECT_EQ(profile.onlineRewardSessionIndex, 0);
    EXPECT_TRUE(profile.onlineCountdownDone);
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimButton"));
    EXPECT_EQ(profile.currentRuby, 0);
}

TEST_F(OnlineRewardTest, AfterTheLastGiftThePopupShowsEverythingClaimed) {
    profile.onlineRewardSessionIndex = 1;
    profile.onlineCountdownDone = true;
    Launch();
    Load();
    Open();
    EXPECT_TRUE(Badge());
    ClaimByAd();
    EXPECT_EQ(profile.onlineRewardSessionIndex, -1);
    EXPECT_EQ(profile.currentRuby, 101);
    EXPECT_FALSE(Shown("OnlineReward/Panel/ClaimAll"));
    Close();
    h.Step();
    Open();
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimAll"));
    EXPECT_FALSE(Shown("OnlineReward/Panel/Time"));
    EXPECT_FALSE(Shown("OnlineReward/Panel/ClaimIn"));
    EXPECT_FALSE(Shown("Home/Features/OnlineButton/Time"));
    EXPECT_FALSE(Badge());
    // And at the next launch, with no countdown anywhere.
    Launch();
    Load();
    Open();
    Wait(3600);
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimAll"));
    EXPECT_FALSE(Shown("Home/Features/OnlineButton/Time"));
    EXPECT_FALSE(profile.onlineCountdownDone);
}

TEST_F(OnlineRewardTest, AnIndexPastAShorterChainMeansEverythingIsClaimed) {
    profile.onlineRewardSessionIndex = 2;  // the chain holds two gifts
    Launch();
    Load();
    EXPECT_EQ(profile.onlineRewardSessionIndex, -1);
    Open();
    EXPECT_TRUE(Shown("OnlineReward/Panel/ClaimAll"));
}

TEST_F(OnlineRewardTest, TheWaitReadsTheGiftsHoursMinutesAndSeconds) {
    const engine::DateTime t0 = engine::DateTime::FromParts(2027, 1, 1, 23, 30, 0);
    struct Case {
        float hours, minutes, seconds;
        engine::DateTime end;
    };
    for (const Case& c :
         {Case{0, 5, 0, t0.AddSeconds(300)}, Case{1, 0, 0, t0.AddSeconds(3600)},
          Case{0, 2.5f, 30, t0.AddSeconds(180)}, Case{0.5f, 0, 1, t0.AddSeconds(1801)}}) {
        EXPECT_EQ(OnlineRewardManager::AddedTime(t0, c.hours, c.minutes, c.seconds), c.end)
            << c.hours << " h " << c.minutes << " min " << c.seconds << " s";
    }
}

}  // namespace
