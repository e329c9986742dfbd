// The screens at the window sizes the game fits: a portrait phone (540 x 960, 720 x 1280), a tall
// phone (1080 x 2340) and a landscape desktop (1280 x 720). At each, offscreen on Mesa's software
// GL, the first home screen with its rating pop-up, the feedback panel, the home screen, a level
// under way and the model showcase are saved under the build tree (tests/output/sizes/) and
// checked: the canvas keeps its shape inside the window, every control of the screen lies inside
// the window and can be tapped, and the panels are drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "accessibility_check.h"
#include "app/scripted_player.h"
#include "core/game_manager.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "scenes/game_scenes.h"
#include "scenes/shell_scenes.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;

namespace {

struct WindowSize {
    int width, height;
};

std::string OutputPath(const WindowSize& size, const std::string& screen) {
    const std::string dir = std::string(CATWALK_TEST_OUTPUT) + "/sizes";
    std::filesystem::create_directories(dir);
    return dir + "/" + screen + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + ".png";
}

class WindowSizeTest : public ::testing::TestWithParam<WindowSize> {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.vsync = false;
        if (!platform_.Init(options)) {
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created";
        }
        ASSERT_TRUE(renderer_.Init(nullptr));
        zelk::GameSettings::ResetInstance();
    }
    void TearDown() override {
        engine::SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
        zelk::GameSettings::ResetInstance();
    }

    // Draws a frame and saves it as `screen` of this size.
    void Save(const std::string& screen) {
        engine::SetRenderBackend(&renderer_);
        h.Step();
        engine::SetRenderBackend(nullptr);
        frame_ = renderer_.ReadFrame();
        ASSERT_TRUE(renderer_.Screenshot(OutputPath(GetParam(), screen)));
        accessibility::ExpectAccessible(frame_, screen);
    }

    // The node at `path` lies wholly inside the window and a tap reaches it.
    void ExpectInWindowAndTappable(const std::string& path) {
        SCOPED_TRACE(path);
        GameObject* node = app::FindControl(path);
        ASSERT_NE(node, nullptr);
        const engine::Rect r = engine::WorldRect(*node);
        const engine::Vec2 low = engine::Canvas::CanvasToScreen(r.min);
        const engine::Vec2 high = engine::Canvas::CanvasToScreen(r.max);
        EXPECT_GE(low.x, -0.5f);
        EXPECT_GE(low.y, -0.5f);
        EXPECT_LE(high.x, float(engine::Screen::width) + 0.5f);
        EXPECT_LE(high.y, float(engine::Screen::height) + 0.5f);
        EXPECT_TRUE(engine::IsTappable(*node));
    }

    // Runs the scripted player until `done`; false after `limit` seconds of game time.
    bool PlayUntil(app::ScriptedPlayer& player, const std::function<bool()>& done, double limit) {
        while (!done()) {
            if (h.clock().now() >= limit) return false;
            if (!player.Act()) h.Step();
        }
        return true;
    }

    engine::testing::Harness h;
    engine::SdlPlatform platform_;
    engine::GlRenderer renderer_;
    engine::FrameImage frame_;
};

TEST_P(WindowSizeTest, EveryScreenKeepsItsLayoutInTheWindow) {
    EXPECT_EQ(engine::Screen::width, GetParam().width);
    EXPECT_EQ(engine::Screen::height, GetParam().height);
    // The canvas keeps the design's shape, whole, inside the window.
    const float scale = engine::Canvas::ScaleFactor();
    EXPECT_LE(1080 * scale, float(GetParam().width) + 0.5f);
    EXPECT_LE(1920 * scale, float(GetParam().height) + 0.5f);

    RegisterGameScenes();
    h.Boot(kStartupScene);
    // Consent, then the first home screen opens the rating pop-up.
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameObject* agree = engine::FindNode(app::kConsentAgreePath);
            return agree && agree->activeInHierarchy();
        },
        5));
    ASSERT_TRUE(engine::TapNode(app::kConsentAgreePath, h));
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            GameObject* close = engine::FindNode(app::kRatingClosePath);
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone && close &&
                   engine::IsTappable(*close);
        },
        60));
    h.RunFor(0.5);
    Save("rating_popup");
    for (int k = 0; k < 5; ++k)
        ExpectInWindowAndTappable("RatingPopup/Panel/Voting/Stars/Star_" + std::to_string(k));
    ExpectInWindowAndTappable(app::kRatingClosePath);

    ASSERT_TRUE(engine::TapNode("RatingPopup/Panel/Voting/Stars/Star_2", h));
    h.RunFor(0.3);
    Save("feedback_panel");
    ExpectInWindowAndTappable("RatingPopup/Panel/HighRate/SubmitButton");
    ExpectInWindowAndTappable(app::kRatingClosePath);

    ASSERT_TRUE(engine::TapNode(app::kRatingClosePath, h));
    h.RunFor(1);
    Save("home");
    // A first play's home keeps only its start button and the battle count.
    ExpectInWindowAndTappable(app::kStartButtonPath);

    app::ScriptedPlayer player([this] { h.Step(); }, app::ScriptedPlayer::Goal::Rounds);
    ASSERT_TRUE(PlayUntil(
        player, [&] { return player.cardsPicked() >= 2; }, 120));
    h.RunFor(0.5);
    Save("level");
    for (int k = 0; k < 4; ++k) {
        GameObject* card = app::FindControl(app::CardPath(k));
        ASSERT_NE(card, nullptr);
        const engine::Rect r = engine::WorldRect(*card);
        EXPECT_GE(engine::Canvas::CanvasToScreen(r.min).x, -0.5f) << k;
        EXPECT_LE(engine::Canvas::CanvasToScreen(r.max).x, float(GetParam().width) + 0.5f) << k;
    }
}

TEST_P(WindowSizeTest, TheShowcaseKeepsItsControlsInTheWindow) {
    RegisterShowcaseScene(0);
    h.Boot(0);
    h.RunFor(1.5);
    Save("showcase");
    for (const char* path : {"Showcase/PageDropDown", "Showcase/Anims/Win 3",
                             "Showcase/Controls/NameField", "Showcase/Controls/SkinButton",
                             "Showcase/Controls/ModelButton", "Showcase/Controls/IdleField"})
        ExpectInWindowAndTappable(path);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{720, 1280},
                                           WindowSize{1080, 2340}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
