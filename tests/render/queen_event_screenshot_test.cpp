// The queen road drawn offscreen as a player sees it: before the move (the added stars over the
// player's tile), during the walk, and at a milestone's congratulation; and a visit without stars
// with the progress panel and its medals. Each is saved in the tests' output folder
// (queen_*.png) and checked to show what it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "accessibility_check.h"
#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_event_scene.h"
#include "queen_event/queen_event_ui.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "test_flow.h"

using namespace engine;

namespace {

std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

// How many distinct colours (5 bits a channel) the frame has inside `node`'s rectangle.
size_t ColoursIn(const FrameImage& frame, GameObject& node) {
    // The rectangle is in canvas units and the frame in pixels, so both corners are converted
    // before the loops walk between them.
    Rect r = WorldRect(node);
    Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
    std::set<uint32_t> colours;
    // Every second pixel in both directions is sampled, a quarter of the area, which is enough for
    // a count that is compared with a low threshold. A rectangle of one flat colour gives 1.
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); y += 2) {
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); x += 2) {
            Color p = frame.PixelAt(x, y);
            // Each channel becomes 0 to 31 and gets its own five bits, so different colours cannot
            // share a key: white is 31 << 10 | 31 << 5 | 31 = 32767.
            colours.insert(static_cast<uint32_t>(p.r * 31) << 10 |
                           static_cast<uint32_t>(p.g * 31) << 5 | static_cast<uint32_t>(p.b * 31));
        }
    }
    return colours.size();
}

// Owns a real window and renderer, but time passes in the harness without drawing. Visit boots the
// scene and starts it, then RenderAt moves the clock on and draws a single frame.
class QueenEventScreenshotTest : public ::testing::Test {
  protected:
    // The window comes first because the renderer builds its shaders in the window's OpenGL
    // context. A fatal failure or a skip here keeps the test body from running, but TearDown still
    // runs.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        if (!platform_.Init(options)) {
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
        content_.queenEventData = std::make_shared<const QueenEventData>(LoadQueenEventData());
        content_.allModelData = std::make_shared<const AllModelData>(LoadAllModelData());
    }
    void TearDown() override {
        // The backend is detached before the renderer goes, and the renderer shuts down while the
        // platform's context still exists. The screen size is shared by the whole process, so it
        // is put back for later tests.
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        Screen::width = 1080;
        Screen::height = 1920;
    }

    // The flow is created before the scene is built, and the manager gets its data before it is
    // started. A failed assertion in here returns from Visit alone, so callers check
    // HasFatalFailure before they use manager_.
    void Visit(int rank, int newStar) {
        profile_.currentRank = rank;
        profile_.newStar = newStar;
        profile_.currentStar = 120;
        profile_.currentRuby = 12500;
        profile_.userName = "You";
        profile_.triggerQueenEvent = true;
        profile_.nameTagIndex = 0;
        harness_.Boot(
            [this](Scene&) {
                flow_ = GameObject::Create("Flow")->AddComponent<TestFlow>();
                BuildQueenEventScene(content_);
            },
            kQueenEventScene);
        flow_->Use(profile_);
        harness_.Step();
        manager_ = SceneController::Find<QueenEventManager>(kQueenEventScene);
        ASSERT_NE(manager_, nullptr);
        manager_->ReceiveData(profile_, *flow_);
        manager_->StartScene();
    }

    // `seconds` is a time on the harness clock, not a duration: after a call with 2.5, a call with
    // 4.0 runs about 1.5 seconds more. Calls in one test therefore go forward in time.
    FrameImage RenderAt(double seconds, const std::string& name) {
        harness_.RunFor(seconds - harness_.clock().now());
        // The backend is attached for this one step, so the frames run above cost no drawing and
        // the picture shows the state at the requested time.
        SetRenderBackend(&renderer_);
        harness_.Step();
        SetRenderBackend(nullptr);
        EXPECT_TRUE(renderer_.Screenshot(OutputPath(name)));
        FrameImage frame = renderer_.ReadFrame();
        accessibility::ExpectAccessible(frame, name);
        return frame;
    }

    engine::testing::Harness harness_;
    SdlPlatform platform_;
    GlRenderer renderer_;
    QueenEventContent content_;
    UserData profile_;
    // Both pointers are set by Visit and belong to the scene's objects; the fixture does not
    // delete them.
    TestFlow* flow_ = nullptr;
    QueenEventManager* manager_ = nullptr;
};

}  // namespace

TEST_F(QueenEventScreenshotTest, TheRoadBeforeDuringAndAfterAMilestoneMove) {
    Visit(90, 100);
    if (HasFatalFailure()) return;
    QueenEventUIManager& ui = *manager_->uiManager;
    FrameImage before = RenderAt(2.5, "queen_before_move.png");
    EXPECT_TRUE(manager_->fakeLoadingDone);
    ASSERT_TRUE(manager_->addStarEffect);
    EXPECT_TRUE(manager_->addStarEffect->activeInHierarchy()) << "the added stars show";
    FrameImage walk = RenderAt(4.0, "queen_walk.png");
    // Together with the check at 8.5 seconds this brackets the end of the walk: still going at
    // 4.0, finished by then.
    EXPECT_FALSE(manager_->moveDone);
    FrameImage congrats = RenderAt(8.5, "queen_congratulation.png");
    EXPECT_TRUE(manager_->moveDone);
    EXPECT_GT(ColoursIn(congrats, *ui.uiCongratsHeader), 20u);
    EXPECT_TRUE(IsTappable(*ui.uiCongratsBtn));
    EXPECT_GT(ColoursIn(congrats, *ui.uiCongratsBtn), 10u);
    // The tap comes last because it asks to leave the scene. Comparing the whole list also catches
    // a button that asks for a scene twice.
    ASSERT_TRUE(engine::TapNode(*ui.uiCongratsBtn, harness_));
    EXPECT_EQ(flow_->scenes, std::vector<int>{kGamePlayScene}) << "the button goes home";
}

TEST_F(QueenEventScreenshotTest, AVisitWithoutStarsShowsTheProgressAndHome) {
    Visit(350, 0);
    if (HasFatalFailure()) return;
    QueenEventUIManager& ui = *manager_->uiManager;
    FrameImage frame = RenderAt(3.5, "queen_progress.png");
    EXPECT_GT(ColoursIn(frame, *ui.uiNormalProgress), 20u);
    GameObject* home = &ui.uiNormalBtn->transform().Find("HomeButton")->gameObject();
    EXPECT_TRUE(IsTappable(*home));
    // Neighbouring medals are checked so that a shift by one shows: at rank 350 the fourth is full
    // and the fifth still empty.
    EXPECT_FLOAT_EQ(manager_->triggerMedals[3]->fillAmount(), 1);
    EXPECT_FLOAT_EQ(manager_->triggerMedals[4]->fillAmount(), 0);
}
