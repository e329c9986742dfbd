// The player's pause on the virtual clock: P stands the game still behind its panel, and P, the
// panel's button or Escape let it go on.
#include "app/pause_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/keyboard_shortcuts.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"

namespace app {
namespace {

using engine::KeyCode;

struct PauseMenuTest : ::testing::Test {
    engine::testing::Harness h;
    PauseMenu* menu = nullptr;

    // The shortcuts are booted beside the menu for the Escape case: Escape is their key for the
    // topmost CloseButton, which here is the panel's.
    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            menu = PauseMenu::Create();
            KeyboardShortcuts::Create();
        });
        h.Step();
    }
    // The key stays down for one whole frame so that the frame reads it, and the 0.1 s after its
    // release lets a tap finish.
    void Press(KeyCode key) {
        engine::Input::FeedKey(key, true);
        h.Step();
        engine::Input::FeedKey(key, false);
        h.RunFor(0.1);
    }
    // Has to find the panel while it is switched off too, since the test reads activeSelf() after
    // play goes on.
    engine::GameObject* Panel() { return engine::FindNode("Pause"); }
};

TEST_F(PauseMenuTest, PStandsTheGameStillUntilThePlayerPlaysOn) {
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* what;
        // An ASSERT inside one of these leaves only the lambda, so the checks after the call still
        // run.
        std::function<void()> playOn;
    };
    const Case cases[] = {
        {"P again", [this] { Press(KeyCode::P); }},
        {"the play-on button",
         [this] { ASSERT_TRUE(engine::TapNode("Pause/Panel/CloseButton", h)); }},
        {"Escape", [this] { Press(KeyCode::Escape); }},
    };
    // All cases share one menu, so each must end unpaused or the next P would close the panel
    // instead of opening it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(KeyCode::P);
        ASSERT_TRUE(menu->paused());
        ASSERT_NE(Panel(), nullptr);
        EXPECT_TRUE(Panel()->activeSelf());
        EXPECT_TRUE(engine::IsTappable(*engine::FindNode("Pause/Panel/CloseButton")));
        EXPECT_EQ(engine::TimeHolds::Owners(), std::vector<std::string>{"paused by the player"});
        double before = engine::Time::time;
        // Frames go on during these 2 s; only the game's time is held.
        h.RunFor(2);
        EXPECT_EQ(engine::Time::time, before) << "the game clock ran while paused";

        c.playOn();
        EXPECT_FALSE(menu->paused());
        EXPECT_FALSE(Panel()->activeSelf()) << "the panel is still up";
        EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
        before = engine::Time::time;
        h.RunFor(1);
        EXPECT_NEAR(engine::Time::time, before + 1, 0.02);
    }
}

}  // namespace
}  // namespace app
