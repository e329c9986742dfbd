// The reward features' entries on the home screen: opening a feature's panel logs its first
// visit once.
#include "ui/entry_panel.h"

#include <gtest/gtest.h>

#include "game_play_ui_test.h"

using engine::GameObject;

namespace {

using EntryPanelTest = GamePlayUITest;

TEST_F(EntryPanelTest, OpeningTheDailyPanelTwiceLogsTheFirstVisitOnce) {
    GameObject* panel = GameObject::Create("DailyPanel");
    ui.dailyReward->panel = panel;
    ui.dailyReward->OnClickEntry(true);
    ui.dailyReward->OnClickEntry(false);
    ui.dailyReward->OnClickEntry(true);
    EXPECT_EQ(Events("visit_daily_reward_first_time"), 1);
    EXPECT_EQ(Events("visit_daily_reward"), 2);
    EXPECT_TRUE(profile.visitDailyRewardFirstTime);
    EXPECT_EQ(flow->saves, 1);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
