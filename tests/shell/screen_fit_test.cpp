// The screen-fit helpers against the window's shape: the factor k, the uniform scale, the grid's
// gaps, the scale reset, the scene switch by name and the particle button.
#include "shell/screen_fit.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"

using engine::GameObject;
using engine::Screen;

namespace {

struct Window {
    int width, height;
};

struct ScreenFitTest : ::testing::Test {
    engine::testing::Harness h;
    // An empty scene is enough: the tests create their objects directly in their bodies.
    void SetUp() override {
        h.Boot([](engine::Scene&) {});
    }
    // The window size is static state shared by the whole test program, so the design's 1080 x
    // 1920 is put back for whichever test runs next.
    void TearDown() override {
        Screen::width = 1080;
        Screen::height = 1920;
    }
    void Use(Window w) {
        Screen::width = w.width;
        Screen::height = w.height;
    }
};

// The factor is the window's width over height, divided by the design's. For 1080 x 2340 that is
// 0.4615 / 0.5625 = 0.8205; for 1280 x 720 it is 1.7778 / 0.5625 = 3.1605. A zero width or a zero
// design ratio gives 1, which leaves sizes as they are.
TEST(SceneRatioFactor, ComparesTheWindowsShapeWithTheDesigns) {
    struct Case {
        Window window;
        float expected;
    };
    const float design = 1080.0f / 1920.0f;
    const Case cases[] = {
        {{1080, 2340}, 0.8205f},  // a tall phone: narrower than the design
        {{1080, 1920}, 1.0f},     // the design's own shape
        {{540, 960}, 1.0f},      {{720, 1280}, 1.0f},
        {{1280, 720}, 3.1605f},  // a landscape desktop: much wider
        {{0, 1920}, 1.0f},       // no window yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << " x " << c.window.height);
        // The expected values are rounded to four decimals, so an exact comparison would fail.
        EXPECT_NEAR(SceneRatioFactor(design, c.window.width, c.window.height), c.expected, 1e-3);
    }
    EXPECT_EQ(SceneRatioFactor(0, 1080, 2340), 1.0f);
}

TEST_F(ScreenFitTest, AnObjectScalesByTheWindowsShapeEachTimeItIsEnabled) {
    // The window is set before the component is added, because adding it already enables it: the
    // ratio is checked below before any frame has run.
    Use({1080, 2340});
    GameObject* object = GameObject::Create("Scaled");
    auto* scaling = object->AddComponent<ScallingBySceneRatio>();
    EXPECT_FLOAT_EQ(scaling->defaultSceneRatio, 1080.0f / 1920.0f) << "derived when enabled";
    h.Step();
    EXPECT_NEAR(object->transform().localScale.x, 0.8205f, 1e-3);
    EXPECT_NEAR(object->transform().localScale.z, 0.8205f, 1e-3);
    // The window turned to its design's shape: the next enabling follows it.
    Use({720, 1280});
    // Switching the object off and on is what triggers the new fit. 720 / 1280 equals the design's
    // 0.5625, so the factor is 1. The scale must be set from it, not multiplied into the old one,
    // which would leave 0.8205.
    object->SetActive(false);
    object->SetActive(true);
    h.Step();
    EXPECT_FLOAT_EQ(object->transform().localScale.y, 1.0f);
}

TEST_F(ScreenFitTest, AGridsGapsShrinkByWhatItsCellsWouldLose) {
    struct Case {
        Window window;
        engine::Vec2 spacing;
    };
    // Each gap loses what its cell would lose by scaling. At 1080 x 2340 a 200-wide cell would
    // lose 35.9, so the gap of 20 becomes about -15.9; vertically 10 - 17.95 gives about -7.95.
    // Gaps may therefore turn negative.
    const Case cases[] = {
        {{1080, 2340}, {20 - (200 - 200 * 0.82051f), 10 - (100 - 100 * 0.82051f)}},
        {{1080, 1920}, {20, 10}},
    };
    for (const Case& c : cases) {
        Use(c.window);
        GameObject* object = GameObject::Create("Grid");
        object->AddComponent<engine::UINode>();
        auto* grid = object->AddComponent<engine::GridLayoutGroup>();
        // Cell size and gaps are filled in before the fitting component joins the object, as its
        // result is derived from both.
        grid->cellSize = {200, 100};
        grid->spacing = {20, 10};
        object->AddComponent<ScallingGridBySceneRatio>();
        h.Step();
        EXPECT_NEAR(grid->spacing.x, c.spacing.x, 1e-2);
        EXPECT_NEAR(grid->spacing.y, c.spacing.y, 1e-2);
        // The cells themselves keep their size; only the gaps absorb the difference.
        EXPECT_FLOAT_EQ(grid->cellSize.x, 200);
    }
}

TEST_F(ScreenFitTest, TheSmallButtonsResetAScaleSwitchSceneAndPlayAnEffect) {
    GameObject* object = GameObject::Create("Reset");
    object->transform().localScale = {3, 2, 1};
    object->AddComponent<ResetScale>();
    h.Step();
    EXPECT_FLOAT_EQ(object->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(object->transform().localScale.y, 1);

    GameObject* sparkle = GameObject::Create("Sparkle");
    auto* particles = sparkle->AddComponent<engine::ParticleSystem>();
    // With automatic play off, the effect stays still through the first frame, so the click alone
    // can account for it playing afterwards.
    particles->playOnAwake = false;
    auto* button = sparkle->AddComponent<OnClickParticle>();
    h.Step();
    EXPECT_FALSE(particles->isPlaying());
    button->OnClickPlayParticle();
    EXPECT_TRUE(particles->isPlaying());

    engine::SceneManager::AddScene(7, "Showroom",
                                   [](engine::Scene&) { GameObject::Create("Here"); });
    // An unknown name must only log a warning. The known name is tried next, and its scene is
    // already the active one without another step.
    UIMenu::StartScene("Nowhere");
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning, "no scene named Nowhere"));
    UIMenu::StartScene("Showroom");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Showroom");
}

}  // namespace
