// The result screens on the shipped layout: the win screen's late collect button and its bonus
// ads, the lose screen's replay, the topic progress card and the map bar, each raising the step
// the level's results await.
#include "ui/result_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/str.h"
#include "engine/testing/ui_test_tap.h"
#include "fake_ads.h"
#include "game_play_ui_test.h"

using engine::GameObject;

namespace {

using WinChoice = ResultScreens::WinChoice;
using NextScene = ResultScreens::NextScene;

// Runs the result screens against fake ads, so a test decides whether an ad is available and when
// its reward arrives. The tests call the screens as the level would, tap the real buttons, and
// read the signals the screens raise.
struct ResultScreensTest : GamePlayUITest {
    FakeAds ads;

    void BeforeFirstFrame() override { ui.resultScreens->ads = &ads; }
};

TEST_F(ResultScreensTest, TheWinScreenShowsItsRewardAndTheCollectButtonComesLate) {
    ui.resultScreens->ThrowUIWinData(17, 210);
    ui.resultScreens->ShowUIWin();
    EXPECT_TRUE(Shown("Win"));
    EXPECT_EQ(TextAt("Win/Stars/Text"), "17");
    EXPECT_EQ(TextAt("Win/Rubies/Text"), "+210");
    GameObject& collect = Node("Win/CollectButton");
    // The two waits bracket the delay: the button must still refuse taps at 2.4 seconds and accept
    // them by 3.1.
    h.RunFor(2.4);
    EXPECT_FALSE(engine::IsTappable(collect));
    h.RunFor(0.7);
    ASSERT_TRUE(engine::IsTappable(collect));
    ASSERT_TRUE(engine::TapNode(collect, h));
    // The tap only raises the choice. Hiding the screen is left to whoever awaits it, here the
    // HideUIWin call below.
    EXPECT_EQ(ui.resultScreens->winChoice.Value(), WinChoice::Collect);
    // The level pays, then puts the screen away.
    EXPECT_TRUE(Shown("Win"));
    ui.resultScreens->HideUIWin();
    EXPECT_FALSE(Shown("Win"));
}

TEST_F(ResultScreensTest, ABonusButtonPaysItsRewardOnlyAfterAWatchedAd) {
    struct Case {
        int button;
        bool shows, watched;
        std::optional<WinChoice> choice;
    };
    // Button 0 stands for double rubies and button 1 for double stars; an empty choice means the
    // signal must stay unraised.
    const Case cases[] = {
        {0, true, true, WinChoice::DoubleRubies},
        {1, true, true, WinChoice::DoubleStars},
        {0, true, false, std::nullopt},   // closed before its end
        {1, false, false, std::nullopt},  // no ad to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Str("button ", c.button, c.watched ? " watched" : " no reward"));
        ads.rewarded.clear();
        ads.available = c.shows;
        // The screen is still up from the case before, so both buttons are hidden first and only
        // the one ShowBtnBonus brings up can be tapped.
        Node("Win/BonusButton_0").SetActive(false);
        Node("Win/BonusButton_1").SetActive(false);
        ui.resultScreens->ShowUIWin();
        ui.resultScreens->ShowBtnBonus(c.button);
        h.Step();
        ASSERT_TRUE(engine::TapNode(Node(engine::Str("Win/BonusButton_", c.button)), h));
        // Both buttons ask for the ad under the same name, and the request is recorded even when
        // no ad is available.
        EXPECT_EQ(ads.rewarded, std::vector<std::string>{"GamePlay Claim x2 Ruby"});
        // The first case leaves a choice raised, so from the second on this also checks that
        // showing the screen again clears it.
        EXPECT_FALSE(ui.resultScreens->winChoice.IsRaised()) << "before the ad has ended";
        if (c.watched) ads.Reward();
        EXPECT_EQ(ui.resultScreens->winChoice.Value(), c.choice);
        // Without the reward the screen stays as it was, its buttons there to tap again.
        EXPECT_TRUE(Shown("Win"));
    }
}

TEST_F(ResultScreensTest, ReplayPutsTheLoseScreenAwayAndTellsTheLevel) {
    ui.resultScreens->ThrowUILoseData(4, 130);
    ui.resultScreens->ShowUILost();
    EXPECT_EQ(TextAt("Lose/Rubies/Text"), "+130");
    EXPECT_FALSE(ui.resultScreens->replayTapped.IsRaised());
    // Unlike the win screen's collect button, this tap hides the screen itself as well as raising
    // its signal.
    ASSERT_TRUE(engine::TapNode(Node("Lose/ReplayButton"), h));
    EXPECT_FALSE(Shown("Lose"));
    EXPECT_TRUE(ui.resultScreens->replayTapped.IsRaised());
}

TEST_F(ResultScreensTest, TheTopicCardOpensAStepBackFillsAndRevealsAtAHundred) {
    struct Case {
        int progress;
        const char* opens;
        float opensAt;
        const char* ends;
        bool reveals;
    };
    // The card opens 20 points below the progress it is given, so 60 starts at 40% and fills to
    // 60%. Only the case that reaches 100 reveals the next topic.
    const Case cases[] = {{60, "40%", 0.4f, "60%", false}, {100, "80%", 0.8f, "100%", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        sounds.clear();
        // The earlier case leaves the card on show, which would spoil the check that it stays
        // hidden at first. The placeholder name below shows whether the reveal wrote a new one.
        Node("NextTopic").SetActive(false);
        Node("NextTopic/Name").GetComponent<engine::Text>()->text = "MYSTERY";
        ui.resultScreens->ShowUINextTopicProgress(c.progress, "Sprites/Topics/party.png", "Party");
        auto* fill = Node("NextTopic/Progress/Fill").GetComponent<engine::Image>();
        // The opening fill and label are set by the call itself, before the card appears, so they
        // are read without running any frames.
        EXPECT_NEAR(fill->fillAmount(), c.opensAt, 1e-5);
        EXPECT_EQ(TextAt("NextTopic/Progress/Text"), c.opens);
        // The card must still be hidden at 0.9 seconds and be up by 1.1; the fill then has until
        // 2.6 seconds to finish.
        h.RunFor(0.9);
        EXPECT_FALSE(Shown("NextTopic"));
        h.RunFor(0.2);
        EXPECT_TRUE(Shown("NextTopic"));
        h.RunFor(1.5);
        EXPECT_NEAR(fill->fillAmount(), c.progress / 100.0f, 1e-5);
        EXPECT_EQ(TextAt("NextTopic/Progress/Text"), c.ends);
        h.RunFor(0.9);  // the reveal's three steps
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::UnlockNewConcept),
                  c.reveals ? 1 : 0);
        EXPECT_EQ(TextAt("NextTopic/Name"), c.reveals ? "Party" : "MYSTERY");
        // The next topic's picture stays at scale zero until the reveal grows it to full size.
        EXPECT_EQ(Node("NextTopic/NextImage").transform().localScale.x, c.reveals ? 1 : 0);
    }
    EXPECT_EQ(Node("NextTopic/NextImage").GetComponent<engine::Image>()->sprite,
              "Sprites/Topics/party.png");
    EXPECT_TRUE(MyAdController::Instance().isBannerShowing);
    const std::pair<const char*, NextScene> buttons[] = {{"HomeButton", NextScene::Home},
                                                         {"CustomizeButton", NextScene::Customize},
                                                         {"QueenButton", NextScene::QueenEvent}};
    for (auto [button, scene] : buttons) {
        // Starting each button from an unraised signal means the value read below can only come
        // from its own tap. The card stays up after a tap, so all three can be tried in a row.
        ui.resultScreens->nextScene.Reset();
        EXPECT_TRUE(engine::TapNode(Node(engine::Str("NextTopic/", button)), h)) << button;
        EXPECT_EQ(ui.resultScreens->nextScene.Value(), scene) << button;
    }
}

TEST_F(ResultScreensTest, TheMapBarFillsThenTellsTheLevelAndThePopupTellsWhenClosed) {
    // The caller gets a signal for this one showing of the bar. It must still be unraised at 2.3
    // seconds, with the fill already complete, and raised by 3.3.
    std::shared_ptr<engine::Signal<>> shown =
        ui.resultScreens->ShowNextMapProgress(0.75f, "Sprites/Maps/rome.png");
    EXPECT_EQ(Node("NextMap/City").GetComponent<engine::Image>()->sprite, "Sprites/Maps/rome.png");
    h.RunFor(2.3);
    // On screen and filled, and nothing yet of what comes next.
    const engine::Rect bar = engine::WorldRect(Node("NextMap"));
    // Both edges are compared with the canvas, so a bar that is only partly on screen sideways
    // fails.
    EXPECT_GE(bar.min.x, 0);
    EXPECT_LE(bar.max.x, engine::kCanvasWidth);
    EXPECT_NEAR(Node("NextMap/Fill").GetComponent<engine::Image>()->fillAmount(), 0.75f, 1e-5);
    EXPECT_FALSE(shown->IsRaised());
    h.RunFor(1.0);
    EXPECT_TRUE(shown->IsRaised());
    // The end of the bar does not open the popup; the caller does that with a separate call.
    EXPECT_FALSE(Node("NewMapPopup").activeInHierarchy());

    ui.resultScreens->ShowNextMapPopup("Sprites/Maps/rome_popup.png", "Rome");
    ASSERT_TRUE(Shown("NewMapPopup"));
    EXPECT_EQ(TextAt("NewMapPopup/Text"), "unlock Rome");
    EXPECT_EQ(Node("NewMapPopup/City").GetComponent<engine::Image>()->sprite,
              "Sprites/Maps/rome_popup.png");
    EXPECT_FALSE(ui.resultScreens->newMapPopupClosed.IsRaised());
    // Closing the popup both hides it and raises its signal, which must not be raised while the
    // popup is merely on show.
    ASSERT_TRUE(engine::TapNode(Node("NewMapPopup/CloseButton"), h));
    EXPECT_FALSE(Shown("NewMapPopup"));
    EXPECT_TRUE(ui.resultScreens->newMapPopupClosed.IsRaised());
}

}  // namespace
