// The shipped screens, read as a player on a 540 x 960 phone would: every picture a layout names
// exists, every text is at least 13 px tall (its size, and its capitals as the game's font draws
// them at the size the label is laid out at) and stands out from what lies under it by 4.5:1 or
// more, and every control is a tap target of 48 px or more. What lies under a text is worked
// out from the draw list: the pictures drawn before it, sampled where its glyphs go. On the
// 1080 x 1920 reference canvas, with the game's own font, every label fits its box at the size it
// is drawn at, and no two labels of one panel draw over each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/figure.h"
#include "engine/assets/image.h"
#include "engine/backends/gl_internal.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

constexpr int kPhoneWidth = 540, kPhoneHeight = 960;
constexpr float kMinTextPixels = 13;
constexpr float kMinContrast = 4.5f;
constexpr float kMinTapPixels = 48;
// What a text the game fills at run time is checked with.
constexpr const char* kStandIn = "Ad ends in 5";

// Relative luminance of an sRGB colour, and the contrast ratio of two.
float Luminance(Color c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float Contrast(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// How many pixel rows a capital H of the game's font covers at `pixelSize`: its capital height.
int CapitalPixels(gl::FontLibrary& fonts, int pixelSize, bool bold) {
    float offsetX = 0;
    ImageRgba glyph = fonts.RenderGlyph(fonts.Font(pixelSize, bold), 'H', offsetX);
    int rows = 0;
    for (int y = 0; y < glyph.height; ++y) {
        bool inked = false;
        for (int x = 0; x < glyph.width && !inked; ++x)
            inked = glyph.pixels[(size_t(y) * glyph.width + x) * 4 + 3] >= 128;
        rows += inked;
    }
    return rows;
}

Color Over(Color top, Color below) {
    float a = top.a;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1};
}

// The shipped layouts, by address.
std::vector<std::string> ShippedLayouts() {
    const std::string folder = std::string(CATWALK_CONTENT_DIR) + "/Layouts";
    std::vector<std::string> layouts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        layouts.push_back("Layouts/" + entry.path().filename().string());
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}

// Every node of the tree under `root`, the root included (children in reverse order).
std::vector<Transform*> NodesUnder(Transform& root) {
    std::vector<Transform*> nodes, open{&root};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        nodes.push_back(t);
        for (Transform* child : t->children())
            open.push_back(child);
    }
    return nodes;
}

// Where a label's lines of `size` lie in its rectangle, placed by its alignment.
Rect DrawnTextRect(const UIDrawItem& item, Vec2 size) {
    int column = static_cast<int>(item.align) % 3;  // left, centre, right
    int row = static_cast<int>(item.align) / 3;     // upper, middle, lower
    float left = column == 0   ? item.min.x
                 : column == 1 ? (item.min.x + item.max.x - size.x) * 0.5f
                               : item.max.x - size.x;
    float top = row == 0   ? item.max.y
                : row == 1 ? (item.min.y + item.max.y + size.y) * 0.5f
                           : item.min.y + size.y;
    return {{left, top - size.y}, {left + size.x, top}};
}

// The panel a label belongs to: its nearest ancestor that draws a picture or colour, else the
// layout's root.
GameObject* PanelOf(GameObject& label, GameObject& root) {
    for (Transform* t = label.transform().parent(); t; t = t->parent()) {
        if (&t->gameObject() == &root || t->gameObject().GetComponent<Image>())
            return &t->gameObject();
    }
    return &root;
}

class LayoutLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::width = kPhoneWidth;
        Screen::height = kPhoneHeight;
        h.Boot([this](Scene&) { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); });
    }
    void TearDown() override {
        Screen::width = 1080;
        Screen::height = 1920;
    }

    const ImageRgba& Picture(const std::string& address) {
        auto it = pictures.find(address);
        if (it == pictures.end()) it = pictures.emplace(address, LoadImage(address)).first;
        return it->second;
    }

    // The colour `item` lays at canvas point `p`: its picture's texel there (sliced, filled or
    // stretched as the renderer draws it) times its colour; alpha 0 where it does not reach.
    Color ColorAt(const UIDrawItem& item, Vec2 p) {
        const ImageRgba* picture = item.sprite.empty() ? nullptr : &Picture(item.sprite);
        Vec2 size =
            picture ? Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)}
                    : Vec2{};
        std::array<UISlicePiece, 9> pieces;
        size_t count = 0;
        if (item.slice.sliced) {
            count = SliceQuad(item, size, pieces);
        } else if (!item.fill.filled || item.fill.amount >= 1) {
            pieces[0] = {item.min, item.max};
            count = 1;
        }
        for (size_t i = 0; i < count; ++i) {
            const UISlicePiece& piece = pieces[i];
            if (p.x < piece.min.x || p.x >= piece.max.x || p.y < piece.min.y || p.y >= piece.max.y)
                continue;
            Color c = item.color;
            if (picture && !picture->pixels.empty()) {
                float tx = (p.x - piece.min.x) / (piece.max.x - piece.min.x);
                float ty = (piece.max.y - p.y) / (piece.max.y - piece.min.y);
                float u = piece.u0 + (piece.u1 - piece.u0) * tx;
                float v = piece.vTop + (piece.vBottom - piece.vTop) * ty;
                int x = std::clamp(static_cast<int>(u * size.x), 0, picture->width - 1);
                int y = std::clamp(static_cast<int>(v * size.y), 0, picture->height - 1);
                const uint8_t* texel = &picture->pixels[(size_t(y) * picture->width + x) * 4];
                c = {c.r * texel[0] / 255.0f, c.g * texel[1] / 255.0f, c.b * texel[2] / 255.0f,
                     c.a * texel[3] / 255.0f};
            }
            return c;
        }
        return {0, 0, 0, 0};
    }

    engine::testing::Harness h;
    Canvas* canvas = nullptr;
    std::map<std::string, ImageRgba> pictures;
};

TEST_F(LayoutLookTest, ShippedScreensAreReadableOnAPhone) {
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_GE(layouts.size(), 10u);
    gl::FontLibrary fonts;
    ASSERT_TRUE(fonts.Init());
    // The check measures: a capital of the smallest allowed size is 13 rows or more.
    EXPECT_LT(CapitalPixels(fonts, 13, true), kMinTextPixels);
    EXPECT_GE(CapitalPixels(fonts, 20, true), kMinTextPixels);

    const float pixelsPerUnit = Canvas::ScaleFactor();
    for (const std::string& address : layouts) {
        SCOPED_TRACE(address);
        GameObject* root = LoadLayout(address, &canvas->transform());
        ASSERT_NE(root, nullptr);
        // Texts the game fills at run time ("" in the file) are checked with a stand-in.
        std::vector<Selectable*> controls;
        for (Transform* t : NodesUnder(root->transform())) {
            if (auto* text = t->gameObject().GetComponent<Text>(); text && text->text.empty())
                text->text = kStandIn;
            if (auto* control = t->gameObject().GetComponent<Selectable>())
                controls.push_back(control);
        }
        for (Selectable* control : controls) {
            SCOPED_TRACE(control->gameObject().name);
            Vec2 size = WorldRect(control->gameObject()).size() * pixelsPerUnit;
            EXPECT_GE(size.x, kMinTapPixels);
            EXPECT_GE(size.y, kMinTapPixels);
        }

        UIDrawList list;
        canvas->BuildDrawList(list);
        for (size_t i = 0; i < list.size(); ++i) {
            const UIDrawItem& item = list[i];
            if (item.kind == UIDrawItem::Kind::Quad) {
                if (!item.sprite.empty()) {
                    EXPECT_FALSE(Picture(item.sprite).pixels.empty()) << item.sprite;
                }
                continue;
            }
            SCOPED_TRACE(item.text);
            EXPECT_GE(item.fontSize * pixelsPerUnit, kMinTextPixels);
            // A stand-in may be longer than what the game writes there: it is measured at the
            // label's own size, an authored text at the size it is laid out at.
            const int drawnSize = item.text == kStandIn
                                      ? static_cast<int>(std::lround(item.fontSize * pixelsPerUnit))
                                      : gl::FitText(fonts, item, pixelsPerUnit).pixelSize;
            EXPECT_GE(CapitalPixels(fonts, drawnSize, item.bold), kMinTextPixels)
                << "capitals at " << drawnSize << " px";
            // Along the middle of the text's box, over a black and over a white screen below
            // the canvas (an overlay may lie on either).
            for (float fx : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) {
                Vec2 p{item.min.x + (item.max.x - item.min.x) * fx,
                       (item.min.y + item.max.y) * 0.5f};
                for (Color base : {Color{0, 0, 0, 1}, Color::White()}) {
                    Color below = base;
                    for (size_t k = 0; k < i; ++k) {
                        if (list[k].kind == UIDrawItem::Kind::Quad)
                            below = Over(ColorAt(list[k], p), below);
                    }
                    EXPECT_GE(Contrast(Over(item.color, below), below), kMinContrast)
                        << "at " << fx << " of the text, over (" << below.r << ", " << below.g
                        << ", " << below.b << ")";
                }
            }
        }
        DestroyImmediate(root);
    }
}

// The panels that wait inactive (settings, rewards, pop-ups) are not drawn above; every label of
// every layout, shown or not, has capitals of 13 px or more at its own size on the phone.
TEST_F(LayoutLookTest, EveryLabelShownOrWaitingHasCapitalsOfThirteenPixels) {
    gl::FontLibrary fonts;
    ASSERT_TRUE(fonts.Init());
    const float pixelsPerUnit = Canvas::ScaleFactor();
    for (const std::string& address : ShippedLayouts()) {
        SCOPED_TRACE(address);
        GameObject* root = LoadLayout(address, &canvas->transform());
        ASSERT_NE(root, nullptr);
        for (Transform* t : NodesUnder(root->transform())) {
            const Text* text = t->gameObject().GetComponent<Text>();
            if (!text) continue;
            SCOPED_TRACE(t->gameObject().name + " \"" + text->text + "\"");
            const int size = static_cast<int>(std::lround(text->fontSize * pixelsPerUnit));
            EXPECT_GE(CapitalPixels(fonts, size, text->bold), kMinTextPixels)
                << "at " << size << " px";
        }
        DestroyImmediate(root);
    }
}

// A contestant's name plate over its head, seen by the game's runway camera from the rating
// show's distance out to the runway's far end: its capitals stay 13 px or more on the phone, and
// the plate's least size is no larger than that needs (larger, the plates of the four lanes
// would run into each other).
TEST_F(LayoutLookTest, NamePlatesOverHeadsReadAcrossTheRunway) {
    gl::FontLibrary fonts;
    ASSERT_TRUE(fonts.Init());
    const int leastSize = static_cast<int>(kOverheadNameMinPixels);
    EXPECT_GE(CapitalPixels(fonts, leastSize, true), kMinTextPixels);
    EXPECT_LT(CapitalPixels(fonts, leastSize - 1, true), kMinTextPixels);

    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->fieldOfView = 55;
    auto* contestant = GameObject::Create("Contestant")->AddComponent<Character>();
    GameObject* plate = BuildOverheadUI(*contestant, canvas->gameObject(), camera);
    ASSERT_NE(plate, nullptr);
    contestant->SetCharacterName("Harper");
    const float pixelsPerUnit = Canvas::ScaleFactor();
    for (float distance : {9.0f, 14.0f, 24.0f}) {
        SCOPED_TRACE(distance);
        contestant->transform().localPosition = {0.8f, 0, distance};
        plate->GetComponent<OverheadAnchor>()->Place();
        UIDrawList list;
        canvas->BuildDrawList(list);
        auto name = std::find_if(list.begin(), list.end(), [](const UIDrawItem& item) {
            return item.kind == UIDrawItem::Kind::Text && item.text == "Harper";
        });
        ASSERT_NE(name, list.end());
        const int drawnSize = gl::FitText(fonts, *name, pixelsPerUnit).pixelSize;
        EXPECT_GE(CapitalPixels(fonts, drawnSize, true), kMinTextPixels)
            << "capitals at " << drawnSize << " px";
    }
}

// Labels the file fills in: texts the game sets at run time ("" in the file) are not drawn here.
TEST_F(LayoutLookTest, LabelsFitTheirBoxesAndDoNotOverlapInAPanel) {
    Screen::width = 1080;
    Screen::height = 1920;
    gl::FontLibrary fonts;
    ASSERT_TRUE(fonts.Init());
    for (const std::string& address : ShippedLayouts()) {
        SCOPED_TRACE(address);
        GameObject* root = LoadLayout(address, &canvas->transform());
        ASSERT_NE(root, nullptr);
        // The labels by their drawn text and rectangle, to find a draw item's node.
        std::vector<GameObject*> labels;
        for (Transform* t : NodesUnder(root->transform())) {
            if (t->gameObject().GetComponent<Text>()) labels.push_back(&t->gameObject());
        }
        UIDrawList list;
        canvas->BuildDrawList(list);
        struct Drawn {
            std::string name;
            GameObject* panel;
            Rect rect;
        };
        std::vector<Drawn> drawn;
        for (const UIDrawItem& item : list) {
            if (item.kind != UIDrawItem::Kind::Text) continue;
            GameObject* node = nullptr;
            for (GameObject* label : labels) {
                Rect r = WorldRect(*label);
                if (label->GetComponent<Text>()->text == item.text && r.min == item.min &&
                    r.max == item.max)
                    node = label;
            }
            ASSERT_NE(node, nullptr) << item.text;
            SCOPED_TRACE(node->name + " \"" + item.text + "\"");
            gl::TextFit fit = gl::FitText(fonts, item, 1);
            Vec2 box = item.max - item.min;
            EXPECT_LE(fit.size.x, box.x + 0.5f) << "wider than its box at " << fit.pixelSize;
            EXPECT_LE(fit.size.y, box.y + 0.5f) << "taller than its box at " << fit.pixelSize;
            drawn.push_back({node->name, PanelOf(*node, *root), DrawnTextRect(item, fit.size)});
        }
        // Touching edges are fine; a unit of shared width and height is not.
        for (size_t i = 0; i < drawn.size(); ++i) {
            for (size_t k = i + 1; k < drawn.size(); ++k) {
                if (drawn[i].panel != drawn[k].panel) continue;
                const Rect &a = drawn[i].rect, &b = drawn[k].rect;
                float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
                float hgt = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
                EXPECT_FALSE(w > 1 && hgt > 1) << drawn[i].name << " and " << drawn[k].name
                                               << " overlap in " << drawn[i].panel->name;
            }
        }
        DestroyImmediate(root);
    }
}

}  // namespace
}  // namespace engine
