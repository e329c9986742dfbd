// The reward features' entries on the home screen: a registered entry's button shows when its
// feature is available at the play count and hides otherwise, the entries get the profile, and
// opening a feature's panel logs its first visit once.
#include "ui/entry_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads_game/native_ads.h"
#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"
#include "ui/home_screen.h"

using engine::GameObject;

namespace {

// A feature to come, registered the way it would register itself: open from a play count of
// its own, whatever the settings say.
class ComingFeature : public engine::Component, public HomeEntry {
  public:
    engine::Ref<GameObject> button;
    int openFrom = 0;
    UserData* profile = nullptr;

    GameObject* EntryButton() const override { return button.get(); }
    bool IsAvailable(int playTime, const zelk::GameSettings&) const override {
        return playTime >= openFrom;
    }
    void GetData(UserData& data, GameFlow&) override { profile = &data; }
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }
};

struct EntryPanelTest : GamePlayUITest {
    ComingFeature* coming = nullptr;
    GameObject* panel = nullptr;

    void BeforeFirstFrame() override {
        zelk::GameSettings& settings = zelk::GameSettings::Instance();
        settings.level_active_daily = 2;
        settings.level_active_online = 4;
        settings.level_active_achievement = 6;
        GameObject* button = GameObject::Create("ComingButton", &Node("Home/Features").transform());
        button->SetActive(false);
        coming = GameObject::Create("Coming")->AddComponent<ComingFeature>();
        coming->button = button;
        coming->openFrom = 5;
        ui.homeScreen->AddEntry(*coming);
        panel = GameObject::Create("FeaturePanel");
    }

    // The scene's entry of `name`, or null.
    static EntryPanel* Entry(const std::string& name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<EntryPanel>() : nullptr;
    }
};

TEST_F(EntryPanelTest, ARegisteredEntryShowsOnTheHomeScreenOnlyWhenAvailable) {
    struct Case {
        const char* entry;   // the entry's object
        const char* button;  // its button below Home/Features
        int playTime;
        bool panel;  // the feature's panel is in the scene
        bool shown;
    };
    const Case cases[] = {
        {"DailyReward", "DailyButton", 1, true, false},
        {"DailyReward", "DailyButton", 2, true, true},
        {"DailyReward", "DailyButton", 9, false, false},
        {"OnlineReward", "OnlineButton", 3, true, false},
        {"OnlineReward", "OnlineButton", 4, true, true},
        {"Achievements", "AchievementButton", 5, true, false},
        {"Achievements", "AchievementButton", 6, true, true},
        {"Coming", "ComingButton", 4, false, false},
        {"Coming", "ComingButton", 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entry << " at play " << c.playTime);
        if (EntryPanel* entry = Entry(c.entry)) entry->panel = c.panel ? panel : nullptr;
        GameObject& button = Node(std::string("Home/Features/") + c.button);
        // The button starts the other way round, so that both showing and hiding are seen.
        button.SetActive(!c.shown);
        ui.homeScreen->ShowEntries(c.playTime, zelk::GameSettings::Instance());
        EXPECT_EQ(button.activeSelf(), c.shown);
    }
}

TEST_F(EntryPanelTest, TheHomeScreenHandsItsEntriesTheProfile) {
    ASSERT_EQ(coming->profile, nullptr);
    ui.GetData(profile, *flow, *level, level);
    EXPECT_EQ(coming->profile, &profile);
}

TEST_F(EntryPanelTest, OpeningTheDailyPanelTwiceLogsTheFirstVisitOnce) {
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

TEST_F(EntryPanelTest, AnOpenPanelHidesTheNativeAdAndClosingGivesBackWhatWasThere) {
    auto* native = GameObject::Create("Native")->AddComponent<NativeTraveling>();
    native->nativeUI = GameObject::Create("NativePanel", &native->transform());
    ui.dailyReward->panel = panel;
    panel->SetActive(false);
    for (bool shownBefore : {true, false}) {
        SCOPED_TRACE(shownBefore ? "the native ad showed" : "the native ad was off");
        native->nativeUI->SetActive(shownBefore);
        ui.dailyReward->OnClickEntry(true);
        EXPECT_FALSE(native->nativeUI->activeSelf()) << "hidden under the open panel";
        ui.dailyReward->OnClickEntry(true);  // opened again while open: nothing to give back
        ui.dailyReward->OnClickEntry(false);
        EXPECT_EQ(native->nativeUI->activeSelf(), shownBefore);
    }
}

TEST_F(EntryPanelTest, TheEntryButtonOpensItsPanel) {
    ui.dailyReward->panel = panel;
    panel->SetActive(false);
    ui.homeScreen->ShowEntries(2, zelk::GameSettings::Instance());
    h.Step();
    ASSERT_TRUE(engine::TapNode(Node("Home/Features/DailyButton"), h));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Events("visit_daily_reward"), 1);
}

}  // namespace
