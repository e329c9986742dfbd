// The round's interface on the shipped layout: the map-progress ruler, the card and equip-now
// taps that reach the level, and the three-score board.
#include "ui/round_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"
#include "ui/home_screen.h"

namespace {

using RoundInterfaceTest = GamePlayUITest;

TEST_F(RoundInterfaceTest, TheMapRulerHasAMarkPerStepLabelledDownwards) {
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
        ui.roundInterface->RenderNextMapProgress(c.likeRequire, 0);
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

TEST_F(RoundInterfaceTest, TapsReachTheLevel) {
    // The cards are on screen while a round runs, the equip-now button with them.
    Node("Cards").transform().localPosition.x -= 500;
    ui.roundInterface->ShowEquipNow(true);
    h.Step();
    ASSERT_TRUE(engine::TapNode(Node("Home/StartButton"), h));
    // The home screen goes once the level starts.
    ui.homeScreen->HideHomeUI();
    for (const char* path :
         {"Cards/Card_0", "Cards/Card_2", "Cards/Card_3/AdArea", "EquipNowButton"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(engine::TapNode(Node(path), h));
    }
    // The ad card's question, once it is up, answers yes with its own index.
    Node("Cards/Card_3/AdConfirm").SetActive(true);
    EXPECT_TRUE(engine::TapNode(Node("Cards/Card_3/AdConfirm"), h));
    EXPECT_EQ(level->calls,
              (std::vector<std::string>{"StartGame", "OnClickItem 0", "OnClickItem 2",
                                        "OnClickItem 4", "EquipItemNow", "OnClickItem 5"}));
}

TEST_F(RoundInterfaceTest, TheScoreBoardShowsTheThreeScoresAndGoesAway) {
    ui.roundInterface->ShowPoint(3, 5, 4);
    EXPECT_EQ(TextAt("Score/Points/Point_1/Text"), "3");
    EXPECT_EQ(TextAt("Score/Points/Point_2/Text"), "5");
    EXPECT_EQ(TextAt("Score/Points/Point_3/Text"), "4");
    h.RunFor(0.5);
    EXPECT_NEAR(Node("Score/Points").transform().localPosition.y, -500, 0.01);
    h.RunFor(2.1);
    EXPECT_NEAR(Node("Score/Points").transform().localPosition.y, -940, 0.01);
    EXPECT_NEAR(Node("Score/Points/Point_3").transform().localEulerAngles().y, 180, 0.5);
}

}  // namespace
