// The game-play interface on the shipped layout: counters and labels, the map-progress ruler,
// the first-play home, the entry panels' analytics, and taps forwarded to the level.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"
#include "zelk/ads/ads_manager.h"

using engine::GameObject;

namespace {

// Stands in for the level: records what the interface asks of it.
class RecordingLevel : public engine::Component, public GamePlayActions {
  public:
    std::vector<std::string> calls;

    void StartGame() override { calls.push_back("StartGame"); }
    void EquipItemNow() override { calls.push_back("EquipItemNow"); }
    void OnClickItem(int index) override { calls.push_back(engine::Str("OnClickItem ", index)); }
    void ChangeSoundState(bool state) override {
        calls.push_back(state ? "sound on" : "sound off");
    }
    void ChangeMusicState(bool state) override {
        calls.push_back(state ? "music on" : "music off");
    }
    void ShowSuggestCustomizeDone() override { calls.push_back("ShowSuggestCustomizeDone"); }
    void RemoveAds() override { calls.push_back("RemoveAds"); }
    void MarkHadInternet() override { calls.push_back("MarkHadInternet"); }
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }
};

struct UIManagerTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    GameObject* root = nullptr;
    UIManager* ui = nullptr;
    RecordingLevel* level = nullptr;

    void SetUp() override {
        sdk::Analytics::Recorder().Clear();
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
            level = GameObject::Create("Level")->AddComponent<RecordingLevel>();
        });
        ASSERT_TRUE(root);
        ui->BindLayout(*root);
        ui->userData = &profile;
        ui->gamePlayManager = level;
        h.Step();
    }

    // What was logged is written before the data directory goes.
    void TearDown() override { sdk::Analytics::Flush(); }

    GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }
    int Events(const std::string& name) {
        int n = 0;
        for (const auto& e : sdk::Analytics::Recorder().events())
            n += e.name == name;
        return n;
    }
};

TEST_F(UIManagerTest, RubiesReadInMillionsAndBillions) {
    struct Case {
        float rubys;
        const char* text;
    };
    const Case cases[] = {{999999, "999999"}, {1000000, "1M"}, {1999999, "1M"}, {1.5e9f, "1B"},
                          {3e9f, "2B"},       {12.9f, "12"},   {-0.5f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui->RenderRuby(c.rubys);
        EXPECT_EQ(TextAt("Ruby/Text"), c.text);
    }
}

TEST_F(UIManagerTest, TheBattleCountShowsFromTheSecondPlayOn) {
    profile.playTime = 1;
    ui->RenderUserData(profile);
    EXPECT_EQ(TextAt("Home/Battle"), "");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "");
    profile.playTime = 2;
    ui->RenderUserData(profile);
    EXPECT_EQ(TextAt("Home/Battle"), "BATTLE 2");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "BATTLE 2");
}

TEST_F(UIManagerTest, TheMapRulerHasAMarkPerStepLabelledDownwards) {
    struct Case {
        int likeRequire;
        std::vector<std::string> labels;  // mark 0 shows none
    };
    const Case cases[] = {
        {5000, {"", "4500", "4000", "3500", "3000", "2500", "2000", "1500", "1000", "500"}},
        {100, {"", "50"}},
        {49, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.likeRequire);
        engine::Transform& marks = Node("MapProgress/Marks").transform();
        while (marks.childCount() > 0)
            engine::DestroyImmediate(&marks.GetChild(0)->gameObject());
        ui->RenderNextMapProgress(c.likeRequire, 0);
        ASSERT_EQ(marks.childCount(), int(c.labels.size()));
        for (int i = 0; i < marks.childCount(); ++i) {
            engine::Transform* label = marks.GetChild(i)->GetChild(1);
            bool shown = label->gameObject().activeSelf();
            EXPECT_EQ(shown ? label->gameObject().GetComponent<engine::Text>()->text : "",
                      c.labels[size_t(i)]);
        }
    }
    EXPECT_EQ(Node("MapProgress").GetComponent<engine::UINode>()->size, (engine::Vec2{256, 5000}));
}

TEST_F(UIManagerTest, TheFirstPlayHomeKeepsTheStartButtonAndThePrompt) {
    ui->ShowUIFirstTime();
    engine::Transform& home = Node("Home").transform();
    for (int i = 0; i < home.childCount(); ++i) {
        SCOPED_TRACE(home.GetChild(i)->gameObject().name);
        EXPECT_EQ(home.GetChild(i)->gameObject().activeSelf(), i < 2);
    }
    EXPECT_TRUE(Node("Home/StartButton/Finger").activeInHierarchy());
    h.RunFor(1.0);
    float y = Node("Home/TapToPlay").transform().localPosition.y;
    EXPECT_GT(y, -250);
    EXPECT_LE(y, -235);
}

TEST_F(UIManagerTest, OpeningTheDailyPanelTwiceLogsTheFirstVisitOnce) {
    GameObject* panel = GameObject::Create("DailyPanel");
    ui->uiDailyReward = panel;
    ui->OnClickDailyReward(true);
    ui->OnClickDailyReward(false);
    ui->OnClickDailyReward(true);
    EXPECT_EQ(Events("visit_daily_reward_first_time"), 1);
    EXPECT_EQ(Events("visit_daily_reward"), 2);
    EXPECT_TRUE(profile.visitDailyRewardFirstTime);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(UIManagerTest, TapsReachTheLevel) {
    // The cards are on screen while a round runs, the equip-now button with them.
    Node("Cards").transform().localPosition.x -= 500;
    ui->ShowEquipNow(true);
    h.Step();
    for (const char* path : {"Home/StartButton", "Cards/Card_0", "Cards/Card_2",
                             "Cards/Card_3/AdArea", "EquipNowButton"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(engine::TapNode(Node(path), h));
    }
    EXPECT_EQ(level->calls, (std::vector<std::string>{"StartGame", "OnClickItem 0", "OnClickItem 2",
                                                      "OnClickItem 4", "EquipItemNow"}));
}

TEST_F(UIManagerTest, TheSettingsTogglesSwitchSoundAndMusic) {
    ui->ShowSetting(true, false);
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_TRUE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    ASSERT_TRUE(Node("Settings").activeSelf());
    for (const char* path : {"Settings/Sound", "Settings/Sound", "Settings/Music"})
        EXPECT_TRUE(engine::TapNode(Node(path), h)) << path;
    EXPECT_EQ(level->calls, (std::vector<std::string>{"sound off", "sound on", "music on"}));
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_FALSE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Settings/CloseButton"), h));
    EXPECT_FALSE(Node("Settings").activeSelf());
}

TEST_F(UIManagerTest, ATapAfterTheLevelHasGoneDoesNothing) {
    engine::DestroyImmediate(&level->gameObject());
    EXPECT_TRUE(engine::TapNode(Node("Home/StartButton"), h));
    EXPECT_FALSE(ui->gamePlayManager);
}

TEST_F(UIManagerTest, ARefusedRewardedAdShowsTheNoVideoPopup) {
    zelk::AdsManager::NotificationCenter().PostNotification(
        nullptr, zelk::AdsManager::kOnRewardedAdNotAvailable);
    ASSERT_TRUE(h.RunUntil([&] { return Node("NoVideo").activeSelf(); }, 1));
    EXPECT_TRUE(h.log().Contains("Video ad not available"));
    EXPECT_TRUE(engine::TapNode(Node("NoVideo/OkButton"), h));
    EXPECT_FALSE(Node("NoVideo").activeSelf());
}

TEST_F(UIManagerTest, TheConnectivityCheckOpensTheGateEveryFiveSeconds) {
    ui->StartCheckingInternet();
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
    h.RunFor(5.1);
    EXPECT_EQ(level->calls.size(), 2u);
}

}  // namespace
