// The wardrobe drawn offscreen as a player sees it: each main tab (models, effects, walks, wins)
// and a draw in progress, saved as PNGs in the tests' output folder (customize_*.png) and checked
// to draw what they should: the figure on its stand above the panel, the open tab's face, and
// the marks of the current choice (a draw's highlight while it runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "accessibility_check.h"
#include "customize_test_support.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/ui_test_tap.h"
#include "zelk/services/notification_center.h"

using namespace engine;

namespace {

std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

bool Near(Color a, Color b, float tolerance = 0.08f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

class CustomizeScreenshotTest : public CustomizeTest {
  protected:
    void SetUp() override {
        CustomizeTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        if (!platform_.Init(options)) {
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
    }
    void TearDown() override {
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        Screen::width = 1080;
        Screen::height = 1920;
        CustomizeTest::TearDown();
    }

    FrameImage Render(const std::string& picture) {
        SetRenderBackend(&renderer_);
        h.Step();
        SetRenderBackend(nullptr);
        EXPECT_TRUE(renderer_.Screenshot(OutputPath(picture)));
        FrameImage frame = renderer_.ReadFrame();
        // Every text a player sees stands out, every control is big enough to tap.
        accessibility::ExpectAccessible(frame, picture);
        return frame;
    }
    Color PixelAt(const FrameImage& frame, GameObject& node) {
        Vec2 p = Canvas::CanvasToScreen(WorldRect(node).center());
        return frame.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    SdlPlatform platform_;
    GlRenderer renderer_;
};

TEST_F(CustomizeScreenshotTest, EachTabAndADrawReadAsTheWardrobe) {
    profile.currentRuby = 12500;
    profile.activeEffectBody[0] = 1;
    profile.currentEffectBody = 0;
    profile.walkAnimState[2] = 1;
    Open();
    const Color backdrop{0.98f, 0.86f, 0.95f, 1};
    struct Case {
        const char* picture;
        const char* tab;
    };
    const Case cases[] = {{"customize_models.png", "Models"},
                          {"customize_effects.png", "Effects"},
                          {"customize_walks.png", "Walks"},
                          {"customize_wins.png", "Wins"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(engine::TapNode(Node(std::string("Panel/TabBar/") + c.tab), h));
        h.RunFor(0.5);
        FrameImage frame = Render(c.picture);
        // The figure stands in the middle of the stage, over the backdrop.
        Vec2 figure = Canvas::CanvasToScreen({kCanvasWidth / 2, kCanvasHeight / 2 + 420});
        EXPECT_FALSE(Near(frame.PixelAt(int(figure.x), int(figure.y)), backdrop));
        // The open tab shows its berry face beside its label; a closed one its lavender.
        for (const Case& other : cases) {
            Rect tab = WorldRect(Node(std::string("Panel/TabBar/") + other.tab));
            Vec2 p = Canvas::CanvasToScreen({tab.min.x + 24, tab.center().y});
            Color face = frame.PixelAt(int(p.x), int(p.y));
            EXPECT_EQ(face.r > face.b + 0.2f, other.tab == c.tab) << other.tab;
        }
    }

    // A draw in progress on the draw tab: one card of the pool carries the highlight.
    ASSERT_TRUE(engine::TapNode(Node("Panel/TabBar/Models"), h));
    ASSERT_TRUE(engine::TapNode(Node("Panel/Pages/ModelsPage/SubTabs/Draw"), h));
    ASSERT_TRUE(engine::TapNode(Node(std::string(kDrawBar) + "RandomBuyButton"), h));
    ASSERT_TRUE(manager->IsDrawing());
    h.RunFor(0.75);
    FrameImage frame = Render("customize_draw.png");
    int lit = 0;
    for (const auto& card : manager->rubyModelList)
        lit += card->IsSelectedShown();
    EXPECT_EQ(lit, 1);
    FinishDraw();
    h.RunFor(0.3);
    FrameImage drawn = Render("customize_drawn.png");
    // The prize's panel is drawn beside the figure, over the backdrop.
    ASSERT_TRUE(Node("Stage/DrawReveal").activeInHierarchy());
    EXPECT_FALSE(Near(PixelAt(drawn, Node("Stage/DrawReveal")), backdrop));
    EXPECT_EQ(TextAt(std::string(kDrawBar) + "RandomBuyButton/Price"), "1000");
}

TEST_F(CustomizeScreenshotTest, TheVideoModelsAndTheRetryPopUpRead) {
    Open();
    ASSERT_TRUE(engine::TapNode(Node("Panel/Pages/ModelsPage/SubTabs/Video"), h));
    h.RunFor(0.3);
    FrameImage video = Render("customize_video.png");
    // The ad button of the first Ads model shows its gold face beside its label.
    const ModelData& model = FirstModel(ModelType::Ads);
    Rect button = WorldRect(*ModelCard(model.modelID)->btnUnlockAds);
    Vec2 face = Canvas::CanvasToScreen({button.max.x - 16, button.center().y});
    Color gold = video.PixelAt(int(face.x), int(face.y));
    EXPECT_GT(gold.r, gold.b + 0.2f);

    zelk::Notification refused;
    ui->OnRewardedAdNotAvailable(refused);
    h.RunFor(0.1);
    FrameImage popup = Render("customize_retry.png");
    EXPECT_FALSE(IsTappable(Node("Header/HomeButton"))) << "the pop-up stands over the screen";
    Color box = PixelAt(popup, Node("LostInternet/Box"));
    EXPECT_GT(box.r + box.g + box.b, 2.4f) << "a white box";
}

}  // namespace
