// Offscreen renders through SDL's offscreen video driver (Mesa's software GL): the demo scene,
// UI fills and clips, transparency, blob shadows, the shapes clothes are made of and the
// draw-call budget, checked by the colours of pixels where things should be. Skipped only where no
// GL context can be made at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "accessibility_check.h"
#include "app/demo_scene.h"
#include "app/scripted_player.h"
#include "app/stress_scene.h"
#include "characters/character.h"
#include "core/game_manager.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/assets/prefab.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "scenes/game_scenes.h"
#include "zelk/services/game_settings.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace engine;

namespace {

// [SECTION] Helpers

float ColorDistance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

float Brightness(Color c) {
    return (c.r + c.g + c.b) / 3;
}

// How closely the hue of `c` follows `reference`: 1 when one is a multiple of the other.
float HueSimilarity(Color c, Color reference) {
    float dot = c.r * reference.r + c.g * reference.g + c.b * reference.b;
    float lc = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
    float lr = std::sqrt(reference.r * reference.r + reference.g * reference.g +
                         reference.b * reference.b);
    return lc > 0 && lr > 0 ? dot / (lc * lr) : 0;
}

::testing::AssertionResult Near(Color got, Color want, float tolerance) {
    if (ColorDistance(got, want) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
           << want.g << ", " << want.b << ") within " << tolerance;
}

// A point of a UI node's rectangle, `at` in fractions of it, as a window pixel.
Vec2 NodePixel(GameObject& node, Vec2 at) {
    Rect r = WorldRect(node);
    return Canvas::CanvasToScreen(
        {r.min.x + (r.max.x - r.min.x) * at.x, r.min.y + (r.max.y - r.min.y) * at.y});
}

Color PixelAt(const FrameImage& frame, Vec2 p) {
    return frame.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

// [SECTION] Fixture

// A fresh engine on a virtual clock with an invisible window and the GL renderer. Frames are
// simulated without drawing; Render() draws one and reads it back.
class OffscreenTest : public ::testing::Test {
  protected:
    void SetUpWith(WindowOptions options) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        options.vsync = false;
        if (!platform_.Init(options)) {
            // A machine without GL (a developer's container) may skip on request; everywhere
            // else, CI included, a missing context is a failure, not a silent pass.
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created (Mesa's software GL and "
                      "SDL_VIDEODRIVER=offscreen should give one); set CATWALK_SKIP_GL_TESTS=1 "
                      "to skip these tests on a machine without GL";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
    }
    void SetUp() override { SetUpWith({}); }
    void TearDown() override {
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        // Back to the headless default for the tests that follow in this program.
        Screen::width = 1080;
        Screen::height = 1920;
    }

    FrameImage Render() {
        SetRenderBackend(&renderer_);
        harness_.Step();
        SetRenderBackend(nullptr);
        return renderer_.ReadFrame();
    }

    // A camera at the origin looking down +Z, and a light from above-front.
    static void AddCameraAndLight(Color background) {
        auto* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        auto* camera = cam->AddComponent<Camera>();
        camera->backgroundColor = background;
        GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, 0, 0});
        RenderSettings::Reset();
    }

    static MeshRenderer* AddBox(Vec3 position, Color color, Vec3 size = Vec3::One()) {
        auto* r = GameObject::Create("Box")->AddComponent<MeshRenderer>();
        r->transform().localPosition = position;
        r->mesh = Mesh::Box(size);
        r->material = std::make_shared<Material>();
        r->material->color = color;
        return r;
    }

    Vec2 Project(Vec3 world) const {
        Vec3 p = Camera::main()->WorldToScreenPoint(world, static_cast<float>(Screen::width),
                                                    static_cast<float>(Screen::height));
        return {p.x, p.y};
    }

    engine::testing::Harness harness_;
    SdlPlatform platform_;
    GlRenderer renderer_;
};

// [SECTION] The demo scene

// The same checks on the desktop profile and on OpenGL ES 3, the phone's API.
class DemoSceneTest : public OffscreenTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.gles = GetParam();
        SetUpWith(options);
        if (IsSkipped()) return;
        app::RegisterDemoScene(0);
        harness_.Boot(0);
        harness_.RunFor(2.0);
    }
};

TEST_P(DemoSceneTest, ShowsTheLitShowcaseTheModelAndThePanel) {
    FrameImage frame = Render();
    ASSERT_EQ(frame.width, Screen::width);
    ASSERT_EQ(frame.height, Screen::height);
    ASSERT_TRUE(renderer_.Screenshot(OutputPath(GetParam() ? "demo_gles.png" : "demo.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(),
                                    GetParam() ? "demo_gles.png" : "demo.png");

    // Not blank: a real picture has many colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        colours.insert((frame.rgba[i] >> 3) << 10 | (frame.rgba[i + 1] >> 3) << 5 |
                       (frame.rgba[i + 2] >> 3));
    }
    EXPECT_GT(colours.size(), 200u);

    // The showcase sphere: its material's hue wherever it shows, darker on one side than the
    // other (the directional toon light), and never the sky behind it.
    GameObject* showcase = GameObject::Find(app::kDemoShowcaseName);
    ASSERT_NE(showcase, nullptr);
    auto* sphere = showcase->GetComponent<MeshRenderer>();
    Color teal = sphere->material->color;
    Color sky = Camera::main()->backgroundColor;
    Vec3 c = showcase->transform().position();
    Vec3 right = Camera::main()->transform().right(), up = Camera::main()->transform().up();
    float r = 0.36f * 0.7f;
    float brightest = 0, darkest = 1;
    for (Vec3 offset : {Vec3{}, right * r, right * -r, up * r, up * -r}) {
        Color px = PixelAt(frame, Project(c + offset));
        EXPECT_GT(HueSimilarity(px, teal), 0.97f);
        EXPECT_GT(ColorDistance(px, sky), 0.3f);
        brightest = std::max(brightest, Brightness(px));
        darkest = std::min(darkest, Brightness(px));
    }
    EXPECT_GT(brightest - darkest, 0.08f) << "the sphere is flat: no directional light";

    // The model's dress at her hips.
    GameObject* model = GameObject::Find(app::kDemoModelName);
    ASSERT_NE(model, nullptr);
    Transform* hips = model->transform().Find("Hips");
    ASSERT_NE(hips, nullptr);
    auto* dress = hips->Find("HipsMesh")->gameObject().GetComponent<MeshRenderer>();
    EXPECT_GT(HueSimilarity(PixelAt(frame, Project(hips->position())), dress->material->color),
              0.95f);

    // The panel: its colour over the scene (it is 92% opaque), a bar filled to 60% from the left,
    // and a title drawn in its text colour.
    GameObject* panel = FindNode(app::kDemoPanelPath);
    ASSERT_NE(panel, nullptr);
    Color panelColor = panel->GetComponent<Image>()->color;
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*panel, {0.03f, 0.03f})), panelColor, 0.08f));
    GameObject& fill = panel->transform().Find("FillBar/Fill")->gameObject();
    GameObject& bar = panel->transform().Find("FillBar")->gameObject();
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(fill, {0.3f, 0.5f})),
                     fill.GetComponent<Image>()->color, 0.03f));
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(fill, {0.8f, 0.5f})),
                     bar.GetComponent<Image>()->color, 0.03f));
    GameObject& title = panel->transform().Find("Title")->gameObject();
    Color titleColor = title.GetComponent<Text>()->color;
    int inked = 0;
    for (float x = 0.05f; x < 0.95f; x += 0.01f) {
        for (float y = 0.2f; y < 0.8f; y += 0.05f) {
            if (ColorDistance(PixelAt(frame, NodePixel(title, {x, y})), titleColor) < 0.1f) ++inked;
        }
    }
    EXPECT_GT(inked, 40) << "the title's letters are missing";

    EXPECT_LE(renderer_.stats().drawCalls, 40);
    EXPECT_GT(renderer_.stats().particles, 0);
    EXPECT_EQ(renderer_.stats().blobShadows, 1);  // one disc for the whole model
}

TEST_P(DemoSceneTest, TappingTheButtonFillsTheBarFurther) {
    GameObject* fill = FindNode(std::string(app::kDemoPanelPath) + "/FillBar/Fill");
    ASSERT_NE(fill, nullptr);
    Color fillColor = fill->GetComponent<Image>()->color;
    EXPECT_FALSE(Near(PixelAt(Render(), NodePixel(*fill, {0.7f, 0.5f})), fillColor, 0.05f));
    ASSERT_TRUE(TapNode(std::string(app::kDemoPanelPath) + "/Button", harness_));
    EXPECT_TRUE(Near(PixelAt(Render(), NodePixel(*fill, {0.7f, 0.5f})), fillColor, 0.03f));
}

INSTANTIATE_TEST_SUITE_P(Profiles, DemoSceneTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles3" : "Core33"; });

TEST_F(OffscreenTest, ScreenshotIsAPngOfTheFrame) {
    harness_.Boot([](Scene&) { AddCameraAndLight({0.2f, 0.3f, 0.4f, 1}); });
    std::string path = OutputPath("plain.png");
    std::filesystem::remove(path);
    EXPECT_FALSE(renderer_.Screenshot(path)) << "nothing was drawn yet";
    Render();
    ASSERT_TRUE(renderer_.Screenshot(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return static_cast<int>(
            static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), Screen::width);
    EXPECT_EQ(be32(20), Screen::height);
}

// The file holds the frame exactly: every pixel of a lit scene, shaded and with hard edges,
// comes back from decoding it.
TEST_F(OffscreenTest, ScreenshotFilesDecodeToTheFramesPixels) {
    harness_.Boot([](Scene&) {
        AddCameraAndLight({0.2f, 0.3f, 0.4f, 1});
        AddBox({-0.8f, 0, 5}, {0.9f, 0.3f, 0.2f, 1})->mesh = Mesh::Sphere(0.7f);
        AddBox({0.9f, 0.2f, 6}, {0.2f, 0.8f, 0.4f, 1})->transform().SetEulerAngles({20, 35, 0});
    });
    FrameImage frame = Render();
    std::string path = OutputPath("decoded.png");
    ASSERT_TRUE(renderer_.Screenshot(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageRgba decoded = DecodeImage(bytes);
    ASSERT_EQ(decoded.width, frame.width);
    ASSERT_EQ(decoded.height, frame.height);
    EXPECT_TRUE(decoded.pixels == frame.rgba);
}

// A renderer that presents to a window draws there directly; reading the frame back still
// gives the latest frame, drawn again offscreen, and so does reading it a second time (the
// offscreen target does not outlive a read).
TEST_F(OffscreenTest, WindowFramesCanStillBeReadBack) {
    renderer_.Shutdown();
    int presented = 0;
    ASSERT_TRUE(renderer_.Init([&presented] { ++presented; }));
    const Color background{0.2f, 0.3f, 0.4f, 1};
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        AddBox({0, 0, 5}, {0.9f, 0.1f, 0.1f, 1});
    });
    FrameImage frame = Render();
    EXPECT_EQ(presented, 1);
    ASSERT_EQ(frame.width, Screen::width);
    EXPECT_TRUE(Near(PixelAt(frame, {2, 2}), background, 0.02f));
    EXPECT_GT(PixelAt(frame, Project({0, 0, 4.5f})).r, 0.5f);
    EXPECT_EQ(presented, 1) << "reading a frame back must not present it again";
    EXPECT_EQ(renderer_.ReadFrame().rgba, frame.rgba);
    EXPECT_EQ(presented, 1);
}

// Loading another scene frees the GPU copies of what only the old scene drew.
TEST_F(OffscreenTest, GpuResourcesGoWithTheirScene) {
    SceneManager::AddScene(0, "Dressed", [](Scene&) {
        AddCameraAndLight({0.2f, 0.3f, 0.4f, 1});
        AddBox({0, 0, 5}, {1, 1, 1, 1})->material->texture = "Sprites/UI/panel_white.png";
        AddBox({1, 0, 5}, {1, 1, 1, 1}, {0.5f, 2, 0.5f});
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        CreateUINode("Panel", &canvas->transform(), {300, 300})
            ->gameObject()
            .AddComponent<Image>()
            ->sprite = "Sprites/UI/panel_white.png";
    });
    SceneManager::AddScene(1, "Bare", [](Scene&) { AddCameraAndLight({0, 0, 0, 1}); });
    harness_.Boot(0);
    Render();
    EXPECT_EQ(renderer_.stats().gpuMeshes, 2);
    int texturesWhileDressed = renderer_.stats().gpuTextures;
    EXPECT_GE(texturesWhileDressed, 2);  // the material's and the UI atlas

    SceneManager::LoadScene(1);
    Render();
    EXPECT_EQ(renderer_.stats().gpuMeshes, 0);
    EXPECT_LT(renderer_.stats().gpuTextures, texturesWhileDressed);

    // Coming back uploads them again.
    SceneManager::LoadScene(0);
    FrameImage frame = Render();
    EXPECT_EQ(renderer_.stats().gpuMeshes, 2);
    EXPECT_GT(PixelAt(frame, Project({0, 0, 4.5f})).r, 0.5f);
}

// [SECTION] UI fills and clipping

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<Vec2> filled, empty;  // points in fractions of the image
};

TEST_F(OffscreenTest, FillsCoverTheRightPartOfTheirRectangle) {
    const std::vector<FillCase> cases = {
        {"left 30%", FillMethod::Horizontal, 0, true, 0.3f, {{0.1f, 0.5f}}, {{0.45f, 0.5f}}},
        {"right 30%", FillMethod::Horizontal, 1, true, 0.3f, {{0.9f, 0.5f}}, {{0.55f, 0.5f}}},
        {"bottom half", FillMethod::Vertical, 0, true, 0.5f, {{0.5f, 0.2f}}, {{0.5f, 0.8f}}},
        {"top half", FillMethod::Vertical, 1, true, 0.5f, {{0.5f, 0.8f}}, {{0.5f, 0.2f}}},
        {"top clockwise quarter",
         FillMethod::Radial360,
         2,
         true,
         0.25f,
         {{0.8f, 0.8f}},
         {{0.2f, 0.8f}, {0.8f, 0.2f}, {0.2f, 0.2f}}},
        {"bottom clockwise quarter",
         FillMethod::Radial360,
         0,
         true,
         0.25f,
         {{0.2f, 0.2f}},
         {{0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}}},
        {"bottom anticlockwise quarter",
         FillMethod::Radial360,
         0,
         false,
         0.25f,
         {{0.8f, 0.2f}},
         {{0.2f, 0.2f}, {0.8f, 0.8f}}},
        {"right clockwise half",
         FillMethod::Radial360,
         1,
         true,
         0.5f,
         {{0.5f, 0.15f}, {0.2f, 0.3f}, {0.8f, 0.3f}},
         {{0.5f, 0.85f}}},
        {"left three quarters",
         FillMethod::Radial360,
         3,
         true,
         0.75f,
         {{0.2f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.2f}},
         {{0.2f, 0.2f}}},
        {"empty", FillMethod::Radial360, 0, true, 0.0f, {}, {{0.5f, 0.5f}, {0.2f, 0.2f}}},
    };
    const Color background{0.1f, 0.1f, 0.1f, 1}, ink{1.0f, 0.8f, 0.2f, 1};
    std::vector<GameObject*> images;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        for (size_t i = 0; i < cases.size(); ++i) {
            UINode* node = CreateUINode(cases[i].name, &canvas->transform(), {300, 300});
            node->transform().localPosition = {-360.0f + 360.0f * static_cast<float>(i % 3),
                                               700.0f - 360.0f * static_cast<float>(i / 3), 0};
            auto* image = node->gameObject().AddComponent<Image>();
            image->color = ink;
            image->type = Image::Type::Filled;
            image->fillMethod = cases[i].method;
            image->fillOrigin = cases[i].origin;
            image->fillClockwise = cases[i].clockwise;
            image->SetFillAmount(cases[i].amount);
            images.push_back(&node->gameObject());
        }
    });
    FrameImage frame = Render();
    renderer_.Screenshot(OutputPath("fills.png"));
    for (size_t i = 0; i < cases.size(); ++i) {
        for (Vec2 p : cases[i].filled)
            EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*images[i], p)), ink, 0.02f))
                << cases[i].name << " at " << p.x << ", " << p.y;
        for (Vec2 p : cases[i].empty)
            EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*images[i], p)), background, 0.02f))
                << cases[i].name << " at " << p.x << ", " << p.y;
    }
    // Plain quads and fills share one atlas texture: one draw call for the whole canvas.
    EXPECT_EQ(renderer_.stats().drawCalls, 1);
}

TEST_F(OffscreenTest, ScrollListContentIsClippedToItsViewport) {
    const Color background{0.1f, 0.1f, 0.1f, 1}, ink{0.2f, 0.9f, 0.4f, 1};
    GameObject* viewport = nullptr;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        UINode* view = CreateUINode("View", &canvas->transform(), {400, 400});
        UINode* content = CreateUINode("Content", &view->transform(), {400, 1200});
        content->gameObject().AddComponent<Image>()->color = ink;
        auto* scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->content = &content->gameObject();
        viewport = &view->gameObject();
    });
    FrameImage frame = Render();
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*viewport, {0.5f, 0.5f})), ink, 0.02f));
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*viewport, {0.5f, 1.2f})), background, 0.02f));
    EXPECT_TRUE(Near(PixelAt(frame, NodePixel(*viewport, {0.5f, -0.2f})), background, 0.02f));
}

// A label is shaped once and drawn from the cache until its text changes, and its glyphs stay
// inside its rectangle: a long unwrapped line that may not shrink shows no ink beside its box.
TEST_F(OffscreenTest, TextIsShapedOnceAndClippedToItsBox) {
    const Color background{0.1f, 0.1f, 0.1f, 1}, ink{1, 1, 1, 1};
    Text* label = nullptr;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        UINode* node = CreateUINode("Label", &canvas->transform(), {240, 120});
        label = node->gameObject().AddComponent<Text>();
        label->text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
        label->fontSize = 80;
        label->minFontSize = 80;  // keeps its size however long, so it is cut at the edges
        label->wrap = false;
        label->color = ink;
    });
    FrameImage frame = Render();
    EXPECT_EQ(renderer_.stats().textsShaped, 1);
    GameObject& node = label->gameObject();
    int inside = 0, outside = 0;
    for (float x = 0.05f; x < 1; x += 0.05f) {
        for (float y = 0.1f; y < 1; y += 0.1f) {
            if (ColorDistance(PixelAt(frame, NodePixel(node, {x, y})), background) > 0.3f) ++inside;
            for (float beyond : {-x - 0.02f, 1.02f + x}) {
                if (ColorDistance(PixelAt(frame, NodePixel(node, {beyond, y})), background) > 0.05f)
                    ++outside;
            }
        }
    }
    EXPECT_GT(inside, 20) << "the label's letters are missing";
    EXPECT_EQ(outside, 0) << "letters reach past the label's rectangle";

    Render();
    EXPECT_EQ(renderer_.stats().textsShaped, 0);
    label->text = "WWW";
    Render();
    EXPECT_EQ(renderer_.stats().textsShaped, 1);
}

// The accessibility check itself, on a screen made to fail it: a grey label on a grey panel
// and a small button are named; a plum label on white, a big button with a small part of its
// own, and a faint label under a popup's dimmed backdrop (out of play) are not.
TEST_F(OffscreenTest, TheAccessibilityCheckNamesFaintTextAndSmallTargets) {
    harness_.Boot([&](Scene&) {
        AddCameraAndLight({1, 1, 1, 1});
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto panel = [&](const char* name, Vec2 at, Vec2 size, Color colour) {
            UINode* node = CreateUINode(name, &canvas->transform(), size);
            node->transform().localPosition = {at.x, at.y, 0};
            node->gameObject().AddComponent<Image>()->color = colour;
            return node;
        };
        auto label = [&](UINode* on, const char* text, Color colour) {
            UINode* node = CreateUINode("Label", &on->transform(), on->size);
            Text* t = node->gameObject().AddComponent<Text>();
            t->text = text;
            t->fontSize = 48;
            t->color = colour;
        };
        label(panel("Faint", {0, 700}, {600, 120}, {0.6f, 0.6f, 0.6f, 1}), "GREY",
              {0.75f, 0.75f, 0.75f, 1});
        label(panel("Clear", {0, 500}, {600, 120}, {1, 1, 1, 1}), "PLUM", {0.33f, 0.18f, 0.45f, 1});
        panel("Small", {-200, 300}, {80, 120}, {1, 0.8f, 0.3f, 1})
            ->gameObject()
            .AddComponent<Button>();
        UINode* big = panel("Big", {200, 300}, {200, 200}, {1, 0.8f, 0.3f, 1});
        big->gameObject().AddComponent<Button>();
        // A small part of the big button: a tap that misses it lands on the big one.
        UINode* part = CreateUINode("Part", &big->transform(), {60, 60});
        part->gameObject().AddComponent<Image>()->color = {0.82f, 0.16f, 0.45f, 1};
        part->gameObject().AddComponent<Button>();
        label(panel("Behind", {0, -300}, {600, 120}, {0.6f, 0.6f, 0.6f, 1}), "OUT OF PLAY",
              {0.7f, 0.7f, 0.7f, 1});
        panel("Backdrop", {0, -300}, {1080, 400}, {0.2f, 0.1f, 0.3f, 0.55f});
    });
    std::vector<std::string> problems = accessibility::Problems(Render());
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("Canvas/Faint/Label: text contrast ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "Canvas/Small: tap target 40 x 60 px at 540 x 960 < 48 px");
}

// A label too long for its box is drawn whole at a smaller size: its letters come out shorter
// than a fitting label's of the same font size, and no ink lies beside the box. A label that
// fits is drawn the same whatever size it could have shrunk to.
TEST_F(OffscreenTest, LongLabelsShrinkIntoTheirBoxAndShortOnesKeepTheirSize) {
    const Color background{0.1f, 0.1f, 0.1f, 1}, ink{1, 1, 1, 1};
    Text* longLabel = nullptr;
    Text* shortLabel = nullptr;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        int row = 0;
        for (Text** label : {&longLabel, &shortLabel}) {
            UINode* node = CreateUINode("Label", &canvas->transform(), {480, 160});
            node->transform().localPosition = {0, 200.0f - 400.0f * row++, 0};
            *label = node->gameObject().AddComponent<Text>();
            (*label)->fontSize = 80;
            (*label)->wrap = false;
            (*label)->color = ink;
        }
        longLabel->text = "Catwalk Crown";
        shortLabel->text = "Crown";
    });
    // The rows (fractions of the box) and columns where a label leaves ink, and whether any lies
    // beside the box.
    struct Ink {
        float low = 2, high = -1;
        bool beside = false;
    };
    auto inkOf = [&](const FrameImage& frame, Text* label) {
        Ink found;
        GameObject& node = label->gameObject();
        for (float x = 0.01f; x < 1; x += 0.02f) {
            for (float y = 0.01f; y < 1; y += 0.02f) {
                if (ColorDistance(PixelAt(frame, NodePixel(node, {x, y})), background) > 0.3f) {
                    found.low = std::min(found.low, y);
                    found.high = std::max(found.high, y);
                }
                for (float beyond : {-0.01f - x * 0.1f, 1.01f + x * 0.1f}) {
                    if (ColorDistance(PixelAt(frame, NodePixel(node, {beyond, y})), background) >
                        0.05f)
                        found.beside = true;
                }
            }
        }
        return found;
    };
    FrameImage frame = Render();
    Ink shrunk = inkOf(frame, longLabel), kept = inkOf(frame, shortLabel);
    ASSERT_LT(shrunk.low, shrunk.high) << "the long label draws nothing";
    ASSERT_LT(kept.low, kept.high) << "the short label draws nothing";
    EXPECT_LT(shrunk.high - shrunk.low, (kept.high - kept.low) * 0.9f);
    EXPECT_FALSE(shrunk.beside);

    shortLabel->minFontSize = 80;  // may not shrink
    FrameImage again = Render();
    EXPECT_EQ(again.rgba, frame.rgba);
}

// [SECTION] UI atlas

// A flat PNG of `color` in `dir`, named by `address`.
void WriteFlatPng(const std::string& dir, const std::string& address, int size, Color color) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (size_t p = 0; p < rgba.size(); p += 4) {
        rgba[p] = static_cast<uint8_t>(color.r * 255);
        rgba[p + 1] = static_cast<uint8_t>(color.g * 255);
        rgba[p + 2] = static_cast<uint8_t>(color.b * 255);
        rgba[p + 3] = 255;
    }
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + address).parent_path());
    ASSERT_TRUE(
        stbi_write_png((dir + "/" + address).c_str(), size, size, 4, rgba.data(), size * 4));
}

// More icons than the atlas holds at once: screens of 40 icons of 200 pixels each, shown one
// after the other and then the first again, need more sprite pages than are kept, so pages used
// longest ago are emptied; every icon still draws in its own colour on every screen.
TEST_F(OffscreenTest, IconsDrawRightAcrossAtlasPagesAndEvictions) {
    constexpr int kScreens = 4, kPerScreen = 40;
    engine::testing::TempDir content;
    auto colorOf = [](int i) {
        return Color{static_cast<float>(i % 5) / 4, static_cast<float>((i / 5) % 6) / 5,
                     static_cast<float>(i / 30) / 5, 1};
    };
    auto address = [](int i) { return "Icons/" + std::to_string(i) + ".png"; };
    for (int i = 0; i < kScreens * kPerScreen; ++i)
        WriteFlatPng(content.path(), address(i), 200, colorOf(i));
    Assets::SetContentRoot(content.path());

    std::vector<Image*> icons;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight({0, 0, 0, 1});
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < kPerScreen; ++i) {
            UINode* node = CreateUINode("Icon", &canvas->transform(), {120, 120});
            node->transform().localPosition = {-450.0f + 180.0f * static_cast<float>(i % 6),
                                               800.0f - 200.0f * static_cast<float>(i / 6), 0};
            icons.push_back(node->gameObject().AddComponent<Image>());
        }
    });
    int evictions = 0;
    for (int screen : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(screen);
        for (int i = 0; i < kPerScreen; ++i)
            icons[i]->sprite = address(screen * kPerScreen + i);
        FrameImage frame = Render();
        evictions += renderer_.stats().atlasEvictions;
        for (int i = 0; i < kPerScreen; ++i) {
            EXPECT_TRUE(Near(PixelAt(frame, NodePixel(icons[i]->gameObject(), {0.5f, 0.5f})),
                             colorOf(screen * kPerScreen + i), 0.02f))
                << "icon " << i;
        }
        // Every page is one layer of one texture: the screen is still one draw call.
        EXPECT_EQ(renderer_.stats().drawCalls, 1);
    }
    EXPECT_GT(evictions, 0) << "the screens were meant to outgrow the atlas";
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
}

// The atlas never grows past its cap and takes back the pages of screens left behind. Each case
// shows one screen of icons (200 pixels each, four to a page) and then another: "over the cap"
// needs more sprite pages in one frame than the atlas keeps, so pages it drew from earlier in
// that frame are emptied (after what was batched from them is drawn); "after a pause" shows a
// small screen, then nothing for as many frames as a page may sit idle, then a new small screen,
// whose icons go on the idle pages instead of new ones; "beside a few still shown" is the same
// with one icon of each page shown throughout, so no page is idle but each is mostly pictures
// nobody draws any more. Every icon draws in its own colour.
TEST_F(OffscreenTest, TheAtlasKeepsItsCapAndReusesPagesLeftBehind) {
    struct Case {
        const char* name;
        int icons;       // on each screen
        int idleFrames;  // drawn between the screens
        int stays;       // every stays-th icon is shown throughout with its first picture (0: none)
        int emptiesOn;   // the screen that must empty pages rather than open new ones
    };
    const Case cases[] = {{"over the cap", 80, 0, 0, 0},
                          {"after a pause", 6, 600, 0, 1},
                          {"beside a few still shown", 8, 600, 4, 1}};
    engine::testing::TempDir content;
    auto colorOf = [](int i) {
        return Color{static_cast<float>(i % 5) / 4, static_cast<float>((i / 5) % 6) / 5,
                     static_cast<float>((i / 30) % 6) / 5, 1};
    };
    auto address = [](int i) { return "Icons/" + std::to_string(i) + ".png"; };
    constexpr int kMostIcons = 80;
    for (int i = 0; i < 2 * kMostIcons; ++i)
        WriteFlatPng(content.path(), address(i), 200, colorOf(i));
    Assets::SetContentRoot(content.path());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty atlas.
        renderer_.Shutdown();
        ASSERT_TRUE(renderer_.Init(nullptr));
        std::vector<Image*> icons;
        harness_.Boot([&](Scene&) {
            AddCameraAndLight({0, 0, 0, 1});
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            for (int i = 0; i < c.icons; ++i) {
                UINode* node = CreateUINode("Icon", &canvas->transform(), {90, 90});
                node->transform().localPosition = {-470.0f + 105.0f * static_cast<float>(i % 10),
                                                   800.0f - 105.0f * static_cast<float>(i / 10), 0};
                icons.push_back(node->gameObject().AddComponent<Image>());
            }
        });
        auto stays = [&c](int i) { return c.stays > 0 && i % c.stays == 0; };
        for (int screen : {0, 1}) {
            SCOPED_TRACE(screen);
            auto picture = [&](int i) { return (stays(i) ? 0 : screen) * kMostIcons + i; };
            for (int i = 0; i < c.icons; ++i) {
                icons[i]->sprite = address(picture(i));
                icons[i]->gameObject().SetActive(true);
            }
            FrameImage frame = Render();
            if (screen == c.emptiesOn) {
                EXPECT_GT(renderer_.stats().atlasEvictions, 0)
                    << "no page was emptied: the atlas grew instead";
            }
            for (int i = 0; i < c.icons; ++i) {
                EXPECT_TRUE(Near(PixelAt(frame, NodePixel(icons[i]->gameObject(), {0.5f, 0.5f})),
                                 colorOf(picture(i)), 0.02f))
                    << "icon " << i;
            }
            for (int i = 0; i < c.icons; ++i)
                icons[i]->gameObject().SetActive(stays(i));
            for (int f = 0; f < c.idleFrames; ++f)
                Render();
        }
    }
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
}

// [SECTION] Sliced images

// The game's white panel (corners of radius 44 and a 4-pixel pink rim inside a 48-pixel border,
// tools/gen_ui_art.py) at a small and a large size, and stretched whole beside them. Probes are
// canvas units in from a node's corner or the middle of its edge: at both sliced sizes the very
// corner shows the background, a point well inside the curve and one just past the rim show the
// panel; stretched, the corner swallows the first point and the rim covers the second.
TEST_F(OffscreenTest, SlicedPanelsKeepTheirRoundCornersAtAnySize) {
    struct Case {
        const char* name;
        Vec2 size, position;
        bool sliced;
    };
    const Case cases[] = {
        {"small", {220, 180}, {-300, 600}, true},
        {"large", {820, 520}, {0, 100}, true},
        {"stretched", {820, 520}, {0, -520}, false},
    };
    const Color background{0.1f, 0.1f, 0.1f, 1}, white{1, 1, 1, 1};
    std::vector<GameObject*> panels;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(background);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        for (const Case& c : cases) {
            UINode* node = CreateUINode(c.name, &canvas->transform(), c.size);
            node->transform().localPosition = {c.position.x, c.position.y, 0};
            auto* image = node->gameObject().AddComponent<Image>();
            image->sprite = "Sprites/UI/panel_white.png";
            if (c.sliced) {
                image->type = Image::Type::Sliced;
                image->border = {48, 48, 48, 48};
            }
            panels.push_back(&node->gameObject());
        }
    });
    FrameImage frame = Render();
    renderer_.Screenshot(OutputPath("sliced_panels.png"));
    // A window pixel `inset` canvas units in from corner (cx, cy) of a node (0 left/bottom, 1
    // right/top), or from the middle of an edge when a fraction is 0.5.
    auto probe = [&](GameObject& node, Vec2 corner, Vec2 inset) {
        Rect r = WorldRect(node);
        Vec2 at{r.min.x + r.size().x * corner.x + (corner.x < 0.5f ? inset.x : -inset.x),
                r.min.y + r.size().y * corner.y + (corner.y < 0.5f ? inset.y : -inset.y)};
        if (corner.x == 0.5f) at.x = r.center().x;
        if (corner.y == 0.5f) at.y = r.center().y;
        return PixelAt(frame, Canvas::CanvasToScreen(at));
    };
    const Vec2 corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Vec2 edges[] = {{0.5f, 0}, {0.5f, 1}, {0, 0.5f}, {1, 0.5f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        GameObject& panel = *panels[i];
        for (Vec2 corner : corners) {
            SCOPED_TRACE(::testing::Message() << "corner " << corner.x << ", " << corner.y);
            EXPECT_TRUE(Near(probe(panel, corner, {4, 4}), background, 0.02f));
            Color inside = probe(panel, corner, {24, 24});
            if (cases[i].sliced) {
                EXPECT_TRUE(Near(inside, white, 0.02f));
            } else {
                EXPECT_TRUE(Near(inside, background, 0.02f));
            }
        }
        for (Vec2 edge : edges) {
            SCOPED_TRACE(::testing::Message() << "edge " << edge.x << ", " << edge.y);
            // The thin pink rim right at the edge; stretched whole, the rim grows thick.
            Color rim = probe(panel, edge, {1, 1});
            EXPECT_GT(rim.r, rim.g + 0.15f);
            Color inside = probe(panel, edge, {12, 12});
            if (cases[i].sliced) {
                EXPECT_TRUE(Near(inside, white, 0.02f));
            } else {
                EXPECT_GT(inside.r, inside.g + 0.15f);
            }
        }
    }
    // Every piece of every panel comes from the atlas: one draw call for the canvas.
    EXPECT_EQ(renderer_.stats().drawCalls, 1);
}

// [SECTION] Scene passes

// A map's sky, read from its prefab, fills every pixel nothing covers: the horizon colour at eye
// level and below, turning towards the zenith colour up the frame, with clouds brightening it
// where they cover it. Far things fade into its horizon rather than the camera's background;
// without a live sky the background comes back.
TEST_F(OffscreenTest, TheSkyFillsWhatNothingCoversAndFarThingsFadeIntoItsHorizon) {
    const Color horizon{0.95f, 0.6f, 0.3f, 1}, zenith{0.1f, 0.2f, 0.75f, 1};
    const Color red{0.9f, 0.1f, 0.1f, 1};
    GameObject* skyObject = nullptr;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight({0, 0, 0, 1});
        std::string error;
        auto prefab = Prefab::FromJson("Sky", nlohmann::json::parse(R"({
            "name": "Sky", "children": [],
            "components": [{"type": "Sky", "horizon": [0.95, 0.6, 0.3],
                            "middle": [0.55, 0.5, 0.85], "zenith": [0.1, 0.2, 0.75],
                            "clouds": [1, 1, 1, 0]}]})"),
                                       error);
        ASSERT_NE(prefab, nullptr) << error;
        skyObject = Instantiate(*prefab);
        AddBox({0, -0.4f, 5}, red, {0.6f, 0.6f, 0.6f});
        AddBox({0, 0, 150}, {0.1f, 0.9f, 0.2f, 1}, {30, 4, 1});
    });
    ASSERT_NE(Sky::main(), nullptr);
    FrameImage frame = Render();
    const float w = float(frame.width), h = float(frame.height);
    const Color top = PixelAt(frame, {w * 0.1f, h - 2});
    const Color below = PixelAt(frame, {w * 0.1f, 2});
    EXPECT_TRUE(Near(PixelAt(frame, Project({-40, 0.5f, 150})), horizon, 0.05f));
    EXPECT_TRUE(Near(below, horizon, 0.02f));
    EXPECT_GT(ColorDistance(top, horizon), 0.3f);
    EXPECT_LT(ColorDistance(top, zenith), ColorDistance(top, horizon));
    EXPECT_TRUE(Near(PixelAt(frame, Project({0, 0, 150})), horizon, 0.05f));  // the far box
    EXPECT_TRUE(Near(PixelAt(frame, Project({0, -0.4f, 5})), red, 0.35f));    // over the sky
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("sky.png")));

    // Overcast: the upper sky turns towards the clouds' white.
    auto brightness = [](const FrameImage& f) {
        float sum = 0;
        int n = 0;
        for (int y = f.height * 3 / 4; y < f.height; y += 4) {
            for (int x = 0; x < f.width; x += 4, ++n)
                sum += Brightness(f.PixelAt(x, y));
        }
        return sum / float(n);
    };
    const float clear = brightness(frame);
    Sky::main()->clouds = {1, 1, 1, 1};
    EXPECT_GT(brightness(Render()), clear + 0.1f);

    skyObject->SetActive(false);
    EXPECT_EQ(Sky::main(), nullptr);
    frame = Render();
    EXPECT_TRUE(Near(PixelAt(frame, {w * 0.1f, h - 2}), Color::Black(), 0.02f));
    EXPECT_TRUE(Near(PixelAt(frame, Project({0, 0, 150})), Color::Black(), 0.05f));
}

TEST_F(OffscreenTest, TransparentSurfacesBlendFarthestFirstAndInvisibleOnesDrawNothing) {
    const Color white{1, 1, 1, 1};
    MeshRenderer *nearBlue = nullptr, *farRed = nullptr, *ghost = nullptr, *green = nullptr;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(white);
        // The near one is created first: only sorting puts it over the far one.
        nearBlue = AddBox({-0.6f, 0, 4}, {0, 0, 1, 0.6f}, {1, 1, 0.1f});
        farRed = AddBox({-0.6f, 0, 6}, {1, 0, 0, 0.6f}, {2, 2, 0.1f});
        nearBlue->material->transparent = true;
        farRed->material->transparent = true;
        // An invisible box in front of a green one hides nothing.
        ghost = AddBox({0.8f, 0, 4}, {0, 0, 0, 1}, {0.8f, 0.8f, 0.8f});
        ghost->material->invisible = true;
        green = AddBox({0.8f, 0, 6}, {0.1f, 0.9f, 0.2f, 1});
    });
    FrameImage frame = Render();
    renderer_.Screenshot(OutputPath("transparency.png"));
    Color both = PixelAt(frame, Project({-0.6f, 0, 3.95f}));
    EXPECT_GT(both.b, both.r + 0.15f) << "the far surface was drawn over the near one";
    EXPECT_GT(both.r, 0.15f) << "the far surface does not show through";
    Color onlyFar = PixelAt(frame, Project({-1.4f, 0.8f, 5.95f}));
    EXPECT_GT(onlyFar.r, onlyFar.b + 0.3f);
    EXPECT_GT(onlyFar.g, 0.2f) << "a transparent surface must let the background through";
    EXPECT_GT(HueSimilarity(PixelAt(frame, Project({0.8f, 0, 5.45f})), green->material->color),
              0.97f);
    EXPECT_EQ(renderer_.stats().meshInstances, 3);
}

// Particles take their place among transparent meshes by distance: a dot behind a
// half-transparent pane shows through it tinted, a dot in front of it covers it.
TEST_F(OffscreenTest, ParticlesAndTransparentMeshesBlendFarthestFirst) {
    struct Case {
        const char* name;
        float particleZ;
        bool particleInFront;
    };
    for (Case c : {Case{"dot behind the pane", 8, false}, Case{"dot in front of it", 3, true}}) {
        SCOPED_TRACE(c.name);
        harness_.Boot([&](Scene&) {
            AddCameraAndLight({1, 1, 1, 1});
            AddBox({0, 0, 5}, {1, 0, 0, 0.5f}, {2, 2, 0.1f})->material->transparent = true;
            auto* dots = GameObject::Create("Dots")->AddComponent<ParticleSystem>();
            dots->transform().localPosition = {0, 0, c.particleZ};
            dots->rateOverTime = 0;
            dots->bursts = {{0, 1}};
            dots->radius = 0;
            dots->startSpeed = {0, 0};
            dots->startLifetime = {100, 100};
            dots->startSize = {0.6f, 0.6f};
            dots->startColor = {0, 0, 1, 1};
            dots->simulationSpace = SimulationSpace::World;
        });
        FrameImage frame = Render();
        ASSERT_EQ(renderer_.stats().particles, 1);
        Color centre = PixelAt(frame, Project({0, 0, c.particleZ}));
        if (c.particleInFront) {
            EXPECT_GT(centre.b, 0.9f) << "the pane was drawn over a dot in front of it";
        } else {
            EXPECT_LT(centre.b, 0.8f) << "the dot was drawn over the pane in front of it";
            EXPECT_GT(centre.b, centre.g + 0.1f) << "the dot does not show through the pane";
        }
    }
}

// Transparent pieces of one mesh share a draw, even with another piece between them in depth
// order, as long as that piece covers none of their pixels; where it does, order wins.
TEST_F(OffscreenTest, TransparentPiecesBatchUnlessSomethingBetweenCoversThem) {
    struct Case {
        const char* name;
        float farX, middleX, nearX;
        int drawCalls;
    };
    for (Case c : {Case{"side by side", -1.5f, 0, 1.5f, 2}, Case{"stacked", 0, 0, 0, 3}}) {
        SCOPED_TRACE(c.name);
        harness_.Boot([&](Scene&) {
            AddCameraAndLight({1, 1, 1, 1});
            AddBox({c.farX, 0, 7}, {1, 0, 0, 0.5f}, {0.8f, 0.8f, 0.1f})->material->transparent =
                true;
            MeshRenderer* middle = AddBox({c.middleX, 0, 6}, {0, 1, 0, 0.5f});
            middle->mesh = Mesh::Sphere(0.3f);
            middle->material->transparent = true;
            AddBox({c.nearX, 0, 5}, {0, 0, 1, 0.5f}, {0.8f, 0.8f, 0.1f})->material->transparent =
                true;
        });
        FrameImage frame = Render();
        EXPECT_EQ(renderer_.stats().meshInstances, 3);
        EXPECT_EQ(renderer_.stats().drawCalls, c.drawCalls);
        // Blue nearest, over green, over red: blue leads wherever all three overlap.
        Color centre = PixelAt(frame, Project({c.nearX, 0, 4.9f}));
        EXPECT_GT(centre.b, centre.r) << "a farther piece was drawn over the nearest";
    }
}

// [SECTION] Object trees in one draw

// A figure of rigid parts: a body, a head on it and an arm turned out from it, each its own
// shape and colour. Built as one object tree, or with every part its own tree at the same
// place (drawn one by one); the parts are returned in that order.
std::vector<MeshRenderer*> AddFigure(Vec3 at, bool oneTree) {
    struct Part {
        Vec3 position, euler;
        Color color;
        std::shared_ptr<const Mesh> mesh;
    };
    const Part parts[] = {
        {{0, 0, 0}, {0, 30, 0}, {0.9f, 0.2f, 0.3f, 1}, Mesh::Box({0.8f, 1.2f, 0.5f})},
        {{0, 0.9f, 0}, {0, 0, 0}, {0.95f, 0.8f, 0.6f, 1}, Mesh::Sphere(0.35f)},
        {{0.6f, 0.2f, 0}, {0, 0, 50}, {0.2f, 0.5f, 0.9f, 1}, Mesh::Cylinder(0.12f, 1.0f)},
    };
    GameObject* root = oneTree ? GameObject::Create("Figure") : nullptr;
    if (root) root->transform().localPosition = at;
    std::vector<MeshRenderer*> renderers;
    for (const Part& part : parts) {
        auto* r = GameObject::Create("Part")->AddComponent<MeshRenderer>();
        Transform& t = r->transform();
        if (root) {
            t.SetParent(&root->transform(), false);
            t.localPosition = part.position;
        } else {
            t.localPosition = at + part.position;
        }
        t.SetEulerAngles(part.euler);
        r->mesh = part.mesh;
        r->material = std::make_shared<Material>();
        r->material->color = part.color;
        renderers.push_back(r);
    }
    return renderers;
}

// Pixels of `a` and `b` whose channels differ by more than 1 of 255.
int PixelsApart(const FrameImage& a, const FrameImage& b) {
    int apart = 0;
    for (size_t i = 0; i + 3 < std::min(a.rgba.size(), b.rgba.size()); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            if (std::abs(a.rgba[i + k] - b.rgba[i + k]) > 1) {
                ++apart;
                break;
            }
        }
    }
    return apart + static_cast<int>(std::max(a.rgba.size(), b.rgba.size()) -
                                    std::min(a.rgba.size(), b.rgba.size())) /
                       4;
}

// A tree's parts drawn in one call show what drawing them one by one shows, after a part is
// hidden (which takes it out of the merged mesh) or moved (its matrix follows every frame).
TEST_F(OffscreenTest, AnObjectTreeDrawsInOneCallWithThePictureOfItsParts) {
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> change;  // done to the arm after a first frame
        bool armShows;
    };
    const Case cases[] = {
        {"as built", [](MeshRenderer&) {}, true},
        {"the arm's renderer disabled", [](MeshRenderer& r) { r.SetEnabled(false); }, false},
        {"the arm's material invisible", [](MeshRenderer& r) { r.material->invisible = true; },
         false},
        {"the arm's object inactive", [](MeshRenderer& r) { r.gameObject().SetActive(false); },
         false},
        {"the arm turned down",
         [](MeshRenderer& r) {
             r.transform().SetEulerAngles({0, 0, -40});
         },
         true},
    };
    const Vec3 at{0, -0.2f, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> tree;
        harness_.Boot([&](Scene&) {
            AddCameraAndLight({0.1f, 0.1f, 0.1f, 1});
            tree = AddFigure(at, true);
        });
        Render();
        EXPECT_EQ(renderer_.stats().drawCalls, 1);
        c.change(*tree[2]);
        FrameImage merged = Render();
        EXPECT_EQ(renderer_.stats().drawCalls, 1);
        EXPECT_EQ(renderer_.stats().meshInstances, c.armShows ? 3 : 2);
        EXPECT_EQ(renderer_.stats().gpuMeshes, 1) << "the merge of the tree as it was is freed";

        harness_.Boot([&](Scene&) {
            AddCameraAndLight({0.1f, 0.1f, 0.1f, 1});
            std::vector<MeshRenderer*> parts = AddFigure(at, false);
            c.change(*parts[2]);
            // One by one, the arm turned in its own tree: the same world pose as in the figure.
        });
        FrameImage oneByOne = Render();
        EXPECT_EQ(renderer_.stats().drawCalls, c.armShows ? 3 : 2);
        EXPECT_EQ(PixelsApart(merged, oneByOne), 0);
        Color arm = PixelAt(merged, Project(at + Vec3{0.6f, 0.2f, -0.2f}));
        EXPECT_EQ(HueSimilarity(arm, {0.2f, 0.5f, 0.9f, 1}) > 0.97f, c.armShows);
    }
}

// Trees of the same parts are instances of one draw; a tree of other parts draws on its own.
TEST_F(OffscreenTest, TreesOfTheSamePartsShareOneDraw) {
    std::vector<MeshRenderer*> left, right;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight({0.1f, 0.1f, 0.1f, 1});
        left = AddFigure({-1.2f, -0.2f, 6}, true);
        right = AddFigure({1.2f, -0.2f, 6}, true);
        right[0]->material->color = {0.2f, 0.9f, 0.3f, 1};
    });
    FrameImage frame = Render();
    EXPECT_EQ(renderer_.stats().drawCalls, 1);
    EXPECT_GT(HueSimilarity(PixelAt(frame, Project({-1.2f, -0.2f, 5.7f})), {0.9f, 0.2f, 0.3f, 1}),
              0.97f);
    EXPECT_GT(HueSimilarity(PixelAt(frame, Project({1.2f, -0.2f, 5.7f})), {0.2f, 0.9f, 0.3f, 1}),
              0.97f);

    right[1]->mesh = Mesh::Box(Vec3::One() * 0.5f);  // the right figure gets a square head
    Render();
    EXPECT_EQ(renderer_.stats().drawCalls, 2);
}

TEST_F(OffscreenTest, FlaggedObjectsCastASoftShadowOnTheGround) {
    const Color sky{0.6f, 0.7f, 0.9f, 1};
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(sky);
        Transform& cam = Camera::main()->transform();
        cam.localPosition = {0, 3, -4};
        cam.LookAt({0, 0, 2});
        AddBox({0, -0.05f, 2}, {0.9f, 0.9f, 0.9f, 1}, {10, 0.1f, 10});
        AddBox({-1.2f, 0.6f, 2}, {0.9f, 0.3f, 0.3f, 1}, {0.4f, 0.4f, 0.4f})->castsBlobShadow = true;
        AddBox({1.2f, 0.6f, 2}, {0.3f, 0.3f, 0.9f, 1}, {0.4f, 0.4f, 0.4f});
    });
    FrameImage frame = Render();
    renderer_.Screenshot(OutputPath("shadow.png"));
    // The boxes hover 0.4 above the floor: the floor under the flagged one is darker than under
    // the other (at the mirrored spot, so it sees the same light), which matches open floor.
    Color underFlagged = PixelAt(frame, Project({-1.2f, 0, 2}));
    Color underOther = PixelAt(frame, Project({1.2f, 0, 2}));
    Color open = PixelAt(frame, Project({1.2f, 0, 2.6f}));
    EXPECT_LT(Brightness(underFlagged), Brightness(underOther) - 0.1f);
    EXPECT_TRUE(Near(underOther, open, 0.03f));
    EXPECT_EQ(renderer_.stats().blobShadows, 1);
}

// [SECTION] Shapes for clothes

MeshRenderer* AddShape(const char* name, std::shared_ptr<const Mesh> mesh, Vec3 position,
                       Color color, float scale = 1) {
    auto* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
    r->transform().localPosition = position;
    r->transform().localScale = {scale, scale, scale};
    r->mesh = std::move(mesh);
    r->material = std::make_shared<Material>();
    r->material->color = color;
    return r;
}

TEST_F(OffscreenTest, ClothesShapesShowTheirOutlines) {
    const Color sky{0.85f, 0.88f, 0.95f, 1};
    const Color rose{0.9f, 0.3f, 0.5f, 1}, gold{0.95f, 0.75f, 0.2f, 1}, teal{0.1f, 0.7f, 0.7f, 1},
        violet{0.5f, 0.3f, 0.9f, 1};
    // A star, tips at 0.6 and notches at 0.25, its first tip straight up.
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + kPi * static_cast<float>(i) / 5;
        float r = i % 2 ? 0.25f : 0.6f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const Vec3 skirtAt{-0.75f, -1.1f, 5}, starAt{0.75f, 0.9f, 5}, archAt{-0.75f, 0.5f, 5},
        cubeAt{0.75f, -1.1f, 5};
    std::string gltfPath = std::string(CATWALK_TEST_FIXTURES) + "/assets/Models/cube.glb";
    std::string error;
    auto cube = Mesh::FromGltf(ReadFile(gltfPath).value_or(""), gltfPath, error);
    ASSERT_NE(cube, nullptr) << error;
    harness_.Boot([&](Scene&) {
        AddCameraAndLight(sky);
        // Seen from above its waist: a skirt narrow at the top, flaring to its hem.
        AddShape("Skirt",
                 Mesh::Lathe({{0.12f, 0.45f}, {0.2f, 0.25f}, {0.42f, -0.3f}, {0.5f, -0.45f}}),
                 skirtAt, rose);
        AddShape("Star", Mesh::Extrude(star, 0.15f, 0.03f, 3), starAt, gold);
        AddShape("Arch",
                 Mesh::Tube(
                     {{-0.5f, 0, 0}, {-0.5f, 0.5f, 0}, {0, 0.8f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0, 0}},
                     0.07f),
                 archAt, teal);
        // The file's cube spans (-1.5, 0.5, -0.5) to (0.5, 1.5, 0.5); shrunk and centred here.
        AddShape("Cube", cube, cubeAt - Vec3{-0.5f, 1, 0} * 0.4f, violet, 0.4f);
    });
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("clothes_shapes.png")));

    struct Probe {
        const char* where;
        Vec3 at;
        Color want;  // the sky where the shape must leave a gap
    };
    const Probe probes[] = {
        {"skirt's front near the hem", skirtAt + Vec3{0, -0.3f, -0.45f}, rose},
        {"skirt's side at the hem", skirtAt + Vec3{0.42f, -0.38f, 0}, rose},
        {"beside the skirt's waist", skirtAt + Vec3{0.42f, 0.38f, 0}, sky},
        {"star's middle", starAt, gold},
        {"star's top tip", starAt + Vec3{0, 0.5f, 0}, gold},
        {"between two tips",
         starAt + Vec3{0.5f * std::cos(0.7f * kPi), 0.5f * std::sin(0.7f * kPi), 0}, sky},
        {"arch's top", archAt + Vec3{0, 0.8f, 0}, teal},
        {"arch's left foot", archAt + Vec3{-0.5f, 0.05f, 0}, teal},
        {"under the arch", archAt + Vec3{0, 0.35f, 0}, sky},
        {"cube's middle", cubeAt + Vec3{0, 0, -0.2f}, violet},
        {"beside the cube", cubeAt + Vec3{0, 0.4f, 0}, sky},
    };
    for (const Probe& p : probes) {
        Color px = PixelAt(frame, Project(p.at));
        if (p.want == sky) {
            EXPECT_TRUE(Near(px, sky, 0.02f)) << p.where;
        } else {
            EXPECT_GT(HueSimilarity(px, p.want), 0.97f) << p.where;
            EXPECT_GT(ColorDistance(px, sky), 0.2f) << p.where;
        }
    }
    EXPECT_EQ(renderer_.stats().meshInstances, 4);
}

// [SECTION] Outfit items

// Shipped item templates worn on the demo rig in place of its own pieces: each item shows, in
// its own colours, where the rig wears it. Three looks stand side by side: plain cards, middle
// cards and showpieces. The picture is items.png.
TEST_F(OffscreenTest, ShippedItemsDressTheRigWhereTheyAreWorn) {
    struct Worn {
        const char* address;
        const char* node;  // the rig node it is worn on
        Vec3 probe;        // a point of the item in that node's frame, seen from the front
    };
    struct Look {
        float x;
        std::vector<Worn> items;
    };
    const std::vector<Look> looks = {
        {-0.75f,
         {{"Shirt/street_graphic_tee.prefab", "Hips", {0, 0.27f, 0.16f}},
          {"Skirt/idol_tennis_skirt.prefab", "Hips", {0.08f, -0.15f, 0.16f}},
          {"Hat/street_beanie.prefab", "Head", {0, 0.22f, 0.11f}},
          {"Hair/beach_wet_bob.prefab", "Head", {0.13f, 0.12f, 0.04f}},
          {"Glass/beach_round_shades.prefab", "Head", {}},
          {"Shoe/street_canvas_sneakers.prefab", "", {}}}},
        {0,
         {{"FullDress/garden_floral_sundress.prefab", "Hips", {0.1f, -0.4f, 0.24f}},
          {"Hair/beach_beach_waves.prefab", "Head", {0, 0.23f, 0.06f}},
          {"Glass/beach_heart_shades.prefab", "Head", {}},
          {"Effect/beach_bubble_trail.prefab", "Hips", {}},
          {"Neck/gala_pearl_strand.prefab", "Neck", {0, -0.03f - 0.08f, 0.165f}},
          {"Shoe/fairy_ribbon_flats.prefab", "", {}}}},
        {0.75f,
         {{"FullDress/gala_diamond_ballgown.prefab", "Hips", {0.2f, -0.75f, 0.38f}},
          {"Hat/royal_imperial_crown.prefab", "Head", {0, 0.24f, 0.1f}},
          {"Neck/gala_diamond_riviere.prefab", "Neck", {}},
          {"Wing/gala_firebird_wings.prefab", "Chest", {}},
          {"Hair/gala_tiara_chignon.prefab", "Head", {}},
          {"Effect/idol_fireworks.prefab", "Hips", {}},
          {"Shoe/gala_crystal_slippers.prefab", "", {}}}},
    };
    harness_.Boot([](Scene&) {});
    auto* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 1.1f, 5.0f};
    cam->transform().LookAt({0, 0.95f, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 45;
    camera->backgroundColor = {0.99f, 0.83f, 0.87f, 1};
    GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 200, 0});
    RenderSettings::Reset();

    struct Probe {
        std::string address;
        Vec3 at;
        Color want;
    };
    std::vector<Probe> probes;
    for (const Look& look : looks) {
        GameObject* model = app::CreateModel("Model", {look.x, 0, 0}, 0);
        // At rest, so that the probes stay where the items are authored.
        if (auto* animator = model->GetComponent<Animator>()) DestroyImmediate(animator);
        // The rig's own worn pieces make room for the items.
        for (const char* own : {"Skirt", "Belt", "Hair", "Ponytail", "Shoe", "Crown", "CrownPoint",
                                "Necklace", "Earring", "Bracelet"})
            for (auto* r : model->GetComponentsInChildren<MeshRenderer>())
                if (r->gameObject().name == own) r->gameObject().SetActive(false);
        for (const Worn& worn : look.items) {
            auto handle = Assets::LoadAsync<Prefab>(worn.address);
            ASSERT_TRUE(harness_.RunUntil([&] { return handle.IsDone(); }, 5)) << worn.address;
            ASSERT_EQ(handle.Status(), AsyncStatus::Succeeded) << worn.address;
            if (*worn.node == 0) {
                // Shoes: each of the pair goes to its shin.
                GameObject* pair = Instantiate(*handle.Result(), &model->transform());
                for (const char* side : {"L", "R"}) {
                    Transform* shoe = pair->transform().Find(std::string("shoes/shoe_") +
                                                             (*side == 'L' ? "left" : "right"));
                    ASSERT_NE(shoe, nullptr) << worn.address;
                    shoe->SetParent(
                        model->transform().Find(std::string("Hips/Leg_") + side + "/Shin_" + side),
                        false);
                }
                continue;
            }
            Transform* anchor = nullptr;
            for (Transform* t :
                 {model->transform().Find("Hips"), model->transform().Find("Hips/Spine/Chest"),
                  model->transform().Find("Hips/Spine/Chest/Neck"),
                  model->transform().Find("Hips/Spine/Chest/Neck/Head")})
                if (t && t->gameObject().name == worn.node) anchor = t;
            ASSERT_NE(anchor, nullptr) << worn.node;
            GameObject* item = Instantiate(*handle.Result(), anchor);
            auto renderers = item->GetComponentsInChildren<MeshRenderer>();
            ASSERT_FALSE(renderers.empty()) << worn.address;
            if (worn.probe != Vec3::Zero())
                probes.push_back({worn.address,
                                  anchor->localToWorldMatrix().MultiplyPoint(worn.probe),
                                  renderers.front()->material->color});
        }
    }
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("items.png")));
    for (const Probe& p : probes) {
        Color px = PixelAt(frame, Project(p.at));
        EXPECT_GT(HueSimilarity(px, p.want), 0.95f) << p.address;
    }
}

// [SECTION] Budget

TEST_F(OffscreenTest, LevelSizedSceneStaysWithinTheDrawCallBudget) {
    app::RegisterStressScene(0);
    harness_.Boot(0);
    harness_.RunFor(0.5);
    FrameImage frame = Render();
    renderer_.Screenshot(OutputPath("stress.png"));
    const RenderStats& stats = renderer_.stats();
    EXPECT_EQ(stats.meshInstances, RenderWorld::liveRendererCount());
    EXPECT_GT(stats.meshInstances, app::kStressRigs * 13 + app::kStressDecorations);
    EXPECT_EQ(stats.particles, app::kStressParticles);
    EXPECT_GE(stats.uiQuads, app::kStressUiNodes);
    EXPECT_LE(stats.drawCalls, 150);
    EXPECT_EQ(RenderStats::Last().drawCalls, stats.drawCalls);
}

// [SECTION] The game-play scene

// Distinct colours (5 bits a channel) among the window pixels of `r` (canvas units), and how
// many of those pixels differ from `background`.
struct Patch {
    size_t colours = 0;
    int pixels = 0;
    int unlikeBackground = 0;
};
Patch LookAt(const FrameImage& frame, Rect r, Color background) {
    Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
    std::set<uint32_t> colours;
    Patch patch;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); y += 2) {
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); x += 2) {
            Color c = frame.PixelAt(x, y);
            colours.insert(static_cast<uint32_t>(c.r * 31) << 10 |
                           static_cast<uint32_t>(c.g * 31) << 5 | static_cast<uint32_t>(c.b * 31));
            ++patch.pixels;
            if (ColorDistance(c, background) > 0.1f) ++patch.unlikeBackground;
        }
    }
    patch.colours = colours.size();
    return patch;
}

// A fresh profile booted into the game, played by the scripted player through the taps a
// person makes (consent, start, a card a round) and looked at as the player sees it.
class GamePlayScreenshotTest : public OffscreenTest {
  protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zelk::GameSettings::ResetInstance();
        RegisterGameScenes();
        harness_.Boot(0);
    }
    void TearDown() override {
        OffscreenTest::TearDown();
        zelk::GameSettings::ResetInstance();
    }

    app::ScriptedPlayer Player(app::ScriptedPlayer::Goal goal) {
        return app::ScriptedPlayer([this] { harness_.Step(); }, goal);
    }

    // Lets `player` play until `done`; fails once the game's clock passes `limit` seconds.
    ::testing::AssertionResult PlayUntil(app::ScriptedPlayer& player,
                                         const std::function<bool()>& done, double limit) {
        while (!done()) {
            if (harness_.clock().now() >= limit)
                return ::testing::AssertionFailure()
                       << "not there after " << limit
                       << " s; consent answers: " << player.consentAnswers()
                       << ", start tapped: " << player.startTapped()
                       << ", cards: " << player.cardsPicked();
            if (!player.Act()) harness_.Step();
        }
        return ::testing::AssertionSuccess();
    }

    // The level, once the game-play scene has one.
    static GamePlayManager* Level() {
        GameManager* gm = GameManager::FindInstance();
        return gm ? gm->gamePlayManager.get() : nullptr;
    }
};

// The home screen of a first play, once consent is answered and the loading screen has gone,
// before the start tap: the play button, the ruby counter and the player's figure on the
// runway. The picture is home.png.
TEST_F(GamePlayScreenshotTest, HomeShowsThePlayButtonTheRubiesAndTheFigure) {
    app::ScriptedPlayer player = Player(app::ScriptedPlayer::Goal::Consent);
    auto startTappable = [] {
        GameObject* start = app::FindControl(app::kStartButtonPath);
        return start && IsTappable(*start);
    };
    ASSERT_TRUE(PlayUntil(player, startTappable, 60));
    harness_.RunFor(1);  // the home screen settles
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("home.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "home.png");
    Color sky = Camera::main()->backgroundColor;

    for (const char* path : {app::kStartButtonPath, "Ruby"}) {
        SCOPED_TRACE(path);
        GameObject* node = app::FindControl(path);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->activeInHierarchy());
        EXPECT_GT(LookAt(frame, WorldRect(*node), sky).colours, 30u);
    }
    EXPECT_GE(player.consentAnswers(), 1);
    GamePlayManager* level = Level();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->fakeLoadingDone);
    ASSERT_NE(level->characterManager, nullptr);
    Character* figure = level->characterManager->Contestant(0);
    ASSERT_NE(figure, nullptr);
    Transform* hips = figure->transform().Find("Hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_GT(ColorDistance(PixelAt(frame, Project(hips->position())), sky), 0.2f);
}

// The same first level in the middle of its third round: the runway with the contestants on
// it, the four cards and the round timer. The picture is gameplay.png.
TEST_F(GamePlayScreenshotTest, GamePlayMidRoundShowsTheRunwayAndTheCards) {
    app::ScriptedPlayer player = Player(app::ScriptedPlayer::Goal::Rounds);
    // The player picks as soon as a round's cards are in reach; half a round (4.5 s) later is
    // the middle of the round.
    ASSERT_TRUE(PlayUntil(
        player, [&] { return player.cardsPicked() == 3; }, 120));
    harness_.RunFor(4.5);
    ASSERT_GT(app::RoundTimeLeft(), 0) << "round 3 is over";
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("gameplay.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "gameplay.png");
    Color sky = Camera::main()->backgroundColor;

    // The cards: on the canvas, each showing a picture rather than a flat rectangle.
    for (int k = 0; k < app::kCardCount; ++k) {
        SCOPED_TRACE(k);
        GameObject* card = app::FindControl(app::CardPath(k));
        ASSERT_NE(card, nullptr);
        Rect r = WorldRect(*card);
        EXPECT_GE(r.min.x, 0);
        EXPECT_LE(r.max.x, kCanvasWidth);
        EXPECT_GT(LookAt(frame, r, sky).colours, 20u);
    }
    // The runway and the contestants on it, between the top bar and the cards: many colours,
    // and mostly not the sky.
    Patch stage =
        LookAt(frame, {{0, 0.35f * kCanvasHeight}, {kCanvasWidth, 0.75f * kCanvasHeight}}, sky);
    EXPECT_GT(stage.colours, 150u);
    EXPECT_GT(stage.unlikeBackground, stage.pixels / 2);
    EXPECT_GT(LookAt(frame, {{0, 0}, {kCanvasWidth, kCanvasHeight}}, sky).colours, 400u);
}

// The whole level played a card a round, until the rating show has placed the contestants:
// the four on their podiums, each with its score panel up, above the result screen. The picture
// is podium.png.
TEST_F(GamePlayScreenshotTest, AfterTheRatingShowTheContestantsStandOnTheirPodiums) {
    app::ScriptedPlayer player = Player(app::ScriptedPlayer::Goal::Rounds);
    ASSERT_TRUE(PlayUntil(
        player, [] { return Level() && Level()->ratingShowDone; }, 240));
    EXPECT_EQ(player.cardsPicked(), 6);
    harness_.RunFor(3);  // the last score panel counts up
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("podium.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "podium.png");
    Color sky = Camera::main()->backgroundColor;

    GamePlayManager& level = *Level();
    ASSERT_NE(level.characterManager, nullptr);
    ASSERT_NE(level.mapManager, nullptr);
    // The podiums stand under their contestants: their tops are drawn, not the sky, and the
    // stretch of screen they span has many colours.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (int k = 0; k < CharacterManager::kContestants; ++k) {
        SCOPED_TRACE(k);
        GameObject* podium = level.mapManager->rankingPodium[size_t(k)].get();
        ASSERT_NE(podium, nullptr);
        Vec2 at = Project(podium->transform().position());
        EXPECT_GT(ColorDistance(PixelAt(frame, at), sky), 0.1f);
        lo = {std::min(lo.x, at.x), std::min(lo.y, at.y)};
        hi = {std::max(hi.x, at.x), std::max(hi.y, at.y)};
        // The contestant's score panel over its head, with its number drawn.
        Character* who = level.characterManager->Contestant(k);
        ASSERT_NE(who, nullptr);
        ASSERT_TRUE(who->uiLastGame && who->uiLastGame->activeInHierarchy());
        EXPECT_GT(LookAt(frame, WorldRect(*who->uiLastGame), sky).colours, 12u);
    }
    const Vec2 margin{40, 40};
    Patch podiums = LookAt(
        frame, {Canvas::ScreenToCanvas(lo - margin), Canvas::ScreenToCanvas(hi + margin)}, sky);
    EXPECT_GT(podiums.colours, 120u);
    EXPECT_GT(podiums.unlikeBackground, podiums.pixels / 2);
}

// The same level played on to its result: the win screen over the podiums, then the rubies on
// their way to the wallet once collected, then the map progress bar. The pictures are
// result_win.png, result_rubies.png and result_map.png.
TEST_F(GamePlayScreenshotTest, AWonLevelShowsTheWinScreenThenTheRubiesFlyToTheWallet) {
    app::ScriptedPlayer player = Player(app::ScriptedPlayer::Goal::Levels);
    ASSERT_TRUE(PlayUntil(
        player, [] { return Level() && Level()->ratingShowDone; }, 240));
    GamePlayManager& level = *Level();
    ASSERT_NE(level.characterManager, nullptr);
    ASSERT_TRUE(level.characterManager->playerIsWinner) << "the first level of seed 1 is won";
    harness_.RunFor(1);
    FrameImage win = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("result_win.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "result_win.png");
    Color sky = Camera::main()->backgroundColor;
    GameObject* panel = app::FindControl("Win");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(LookAt(win, WorldRect(*panel), sky).colours, 40u);

    // Collected: the rubies fly from the result screen's ruby label to the wallet counter.
    ASSERT_TRUE(PlayUntil(
        player, [&] { return level.results->rubiesInFlight > 0; }, 260));
    harness_.RunFor(0.4);
    ASSERT_GT(level.results->rubiesInFlight, 0);
    FrameImage flight = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("result_rubies.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "result_rubies.png");
    int flying = 0;
    GameObject* spawn = app::FindControl("RubyFlight/Spawn");
    ASSERT_NE(spawn, nullptr);
    for (engine::Transform* ruby : spawn->transform().children()) {
        Rect r = WorldRect(ruby->gameObject());
        flying += LookAt(flight, r, sky).colours > 4;
    }
    EXPECT_GE(flying, 5);

    ASSERT_TRUE(PlayUntil(
        player,
        [] {
            GameObject* bar = app::FindControl("NextMap/Fill");
            auto* fill = bar ? bar->GetComponent<engine::Image>() : nullptr;
            return fill && fill->fillAmount() >= 0.99f;
        },
        280));
    FrameImage map = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("result_map.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "result_map.png");
    EXPECT_GT(LookAt(map, WorldRect(*app::FindControl("NextMap")), sky).colours, 30u);
}

}  // namespace
