// The reward features in the real game, headless: a player back on the calendar's second day
// finds the daily pop-up open as the game-play scene's loading screen closes, with the second
// day to claim, and the best scripted player claims it, closes what it opened and starts the
// level.
#include <gtest/gtest.h>

#include "app/scripted_player.h"
#include "core/game_manager.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "records/profile_store.h"
#include "records/user_data.h"
#include "scenes/game_scenes.h"
#include "zelk/services/game_settings.h"

namespace {

using app::ScriptedPlayer;

bool Shown(const char* path) {
    engine::GameObject* node = app::FindControl(path);
    return node && node->activeInHierarchy();
}

TEST(RetentionGameTest, TheDailyPopupOpensByItselfOnTheSecondDayAndIsClaimed) {
    engine::testing::Harness harness;
    zelk::GameSettings::ResetInstance();
    UserData saved = UserData::CreateDefault();
    saved.playTime = 4;
    saved.loginFirstTimeDate = harness.wallClock().Now().AddDays(-1);
    saved.dailyRewardClaimState[0] = 3;
    SaveProfile(saved);
    ASSERT_TRUE(FlushProfile());
    RegisterGameScenes();
    harness.Boot(0);
    ScriptedPlayer consent([&harness] { harness.Step(); }, ScriptedPlayer::Goal::Consent);
    ASSERT_TRUE(harness.RunUntil(
        [&] {
            consent.Act();
            return Shown("DailyReward");
        },
        60));
    const UserData& profile = *GameManager::FindInstance()->userData;
    EXPECT_EQ(profile.dailyRewardClaimState[1], 1);
    EXPECT_TRUE(Shown("DailyReward/Panel/Days/Day_1/ClaimButton"));
    EXPECT_TRUE(Shown("Home/Features/DailyButton/Badge"));

    ScriptedPlayer player([&harness] { harness.Step(); }, ScriptedPlayer::Goal::Levels);
    const double rubies = profile.currentRuby;
    ASSERT_TRUE(harness.RunUntil(
        [&] {
            if (!player.Act()) harness.Step();
            return player.startTaps() > 0;
        },
        60));
    EXPECT_EQ(profile.dailyRewardClaimState[1], 3);
    EXPECT_GT(profile.currentRuby, rubies);
    EXPECT_FALSE(Shown("DailyReward"));
    EXPECT_GE(player.rewardClaimTaps(), 3);  // the claim, the reward list, the pop-up
}

}  // namespace
