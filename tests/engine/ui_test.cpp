/*
 * Boots a headless-style scene through the harness for each test and checks the UI from outside:
 * node trees are built in code or read from layout files, driven by fed input and stepped frames,
 * then judged by click counts, world rectangles and the draw list. The fixture supplies the root
 * canvas and the builders the tests share. Input, screen size, content root and text scale are
 * static state that outlives a test, so whatever changes them has to put them back. Positions are
 * in canvas units, 1080 by 1920 with y upwards, and a node placed at (0, 0) under the canvas sits
 * at (540, 960).
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/str.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// Gives each test a freshly booted scene holding one empty canvas. The tests rely on that
// emptiness: several count draw items or children of the canvas and would fail if the fixture
// added a node of its own.
class UITest : public ::testing::Test {
  protected:
    // Input is cleared before the boot, so a pointer or key left down by an earlier test is not
    // seen by the first step. The boot callback creates the canvas, which means Root() and the
    // helpers may be used only after this has run.
    void SetUp() override {
        Input::Reset();
        h.Boot([this](Scene&) { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); });
    }
    // Puts back the static state that tests here change: CanvasFitsAndCentresInTheWindow resizes
    // the screen and the layout tests switch the content root. Without this a later test would map
    // its taps with the wrong scale or look for its files in the fixtures folder.
    void TearDown() override {
        Input::Reset();
        Screen::width = 1080;
        Screen::height = 1920;
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    }

    Transform* Root() { return &canvas->transform(); }
    // Adds a node under `parent`, with `position` measured from the parent's pivot to the node's
    // own. With the defaults and a centred pivot it lies in the middle of its parent: size {300,
    // 120} under the canvas covers x 390 to 690 and y 900 to 1020.
    UINode* Node(const std::string& name, Transform* parent, Vec2 size, Vec2 position = {}) {
        UINode* node = CreateUINode(name, parent, size);
        node->transform().localPosition = {position.x, position.y, 0};
        return node;
    }
    // Builds a 300 by 120 button whose Image also puts one item in the draw list. The handler
    // keeps a reference to `clicks`, so the counter must live as long as the button can be
    // clicked; tests that declare it inside a loop destroy the button before the pass ends.
    Button* MakeButton(const std::string& name, Transform* parent, int& clicks) {
        UINode* node = Node(name, parent, {300, 120});
        node->gameObject().AddComponent<Image>();
        auto* button = node->gameObject().AddComponent<Button>();
        button->onClick.Add([&clicks] { ++clicks; });
        return button;
    }
    // The pointer goes down at `from` (canvas units), moves to each of `path`, and goes up.
    void Drag(Vec2 from, const std::vector<Vec2>& path) {
        Input::FeedPointer(Canvas::CanvasToScreen(from), true);
        h.Step();
        for (Vec2 p : path) {
            Input::FeedPointer(Canvas::CanvasToScreen(p), true);
            h.Step();
        }
        Input::FeedPointer(Canvas::CanvasToScreen(path.back()), false);
        h.Step();
    }

    engine::testing::Harness h;
    Canvas* canvas = nullptr;
};

// Follows one button through the things that decide who gets a tap: draw order, the raycast
// settings of what lies above, and whether its branch is active. The click count is checked next
// to TapNode's result, so a tap reported as landed must also have run the handler once.
TEST_F(UITest, TapReachesTheButtonUnlessSomethingAboveTakesIt) {
    int clicks = 0;
    UINode* popup = Node("Popup", Root(), {800, 600});
    UINode* buttons = Node("Buttons", &popup->transform(), {800, 200});
    Button* ok = MakeButton("Ok", &buttons->transform(), clicks);
    // The label is drawn above the button but passes taps on to it.
    Text* label = Node("Label", &ok->transform(), {300, 120})->gameObject().AddComponent<Text>();
    // Makes the label a target in its own right. It has no control, so the tap is handed up to the
    // nearest one among its parents, the button.
    label->raycastTarget = true;

    EXPECT_TRUE(TapNode("Popup/Buttons/Ok", h));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(TapNode("Popup/Buttons/Ok/Label", h));
    EXPECT_EQ(clicks, 2);

    // A full-screen veil drawn later (a sibling after the popup) takes the tap.
    UINode* veil = Node("Veil", Root(), {});
    veil->stretch = true;
    // The veil is fully transparent and still takes the tap: being hit depends on the node and its
    // raycast settings, not on whether its colour can be seen.
    veil->gameObject().AddComponent<Image>()->color = Color::Clear();
    EXPECT_FALSE(TapNode("Popup/Buttons/Ok", h));
    EXPECT_EQ(clicks, 2);

    // Once its group stops blocking raycasts, taps go through again.
    veil->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_TRUE(TapNode("Popup/Buttons/Ok", h));
    EXPECT_EQ(clicks, 3);

    // A path that names no node and a node under an inactive parent both come back as false, so a
    // false from TapNode does not by itself tell which of the two happened.
    EXPECT_FALSE(TapNode("Popup/Buttons/Missing", h));
    popup->gameObject().SetActive(false);
    EXPECT_FALSE(TapNode("Popup/Buttons/Ok", h));
    EXPECT_EQ(clicks, 3);
}

// A pop-up that must show over another screen carries a canvas of its own: it draws and takes
// taps in its own turn, by its sortOrder, and its parent's pass leaves it out.
TEST_F(UITest, ACanvasInsideACanvasDrawsAndTakesTapsInItsOwnTurn) {
    int clicks = 0;
    UINode* gate = Node("Gate", Root(), {});
    gate->stretch = true;
    gate->gameObject().AddComponent<Image>()->sprite = "Sprites/gate.png";
    MakeButton("Retry", &gate->transform(), clicks);
    // A screen on a canvas above the first one, covering all of it.
    auto* cover = GameObject::Create("Cover")->AddComponent<Canvas>();
    cover->sortOrder = 10;
    UINode* screen = Node("Loading", &cover->transform(), {});
    screen->stretch = true;
    screen->gameObject().AddComponent<Image>();
    // With Retry still drawn by the first canvas, the cover of order 10 lies over it and takes the
    // tap. This is the control for the second half: the same tap must land once the gate has a
    // canvas of order 20.
    EXPECT_FALSE(TapNode("Gate/Retry", h));

    auto* own = gate->gameObject().AddComponent<Canvas>();
    own->sortOrder = 20;
    EXPECT_TRUE(TapNode("Gate/Retry", h));
    EXPECT_EQ(clicks, 1);
    // Both canvases are asked for their lists, since an item drawn twice, once by each, would look
    // right in either list alone.
    UIDrawList parentList, gateList;
    canvas->BuildDrawList(parentList);
    own->BuildDrawList(gateList);
    // The gate was all that the parent canvas held, so leaving out its branch must leave nothing.
    // The two items in the other list are the gate's own image followed by the button's.
    EXPECT_TRUE(parentList.empty());
    ASSERT_EQ(gateList.size(), 2u);
    EXPECT_EQ(gateList[0].sprite, "Sprites/gate.png");
}

// The button covers x 390 to 690 and y 900 to 1020. The first drag presses inside and lets go at y
// 1500, well outside, so nothing is clicked; the second moves to (560, 970), still inside, and a
// small move like that does not cancel the click.
TEST_F(UITest, ClickNeedsReleaseOverTheControlThatGotThePress) {
    int clicks = 0;
    MakeButton("Ok", Root(), clicks);
    Drag({540, 960}, {{540, 1500}});
    EXPECT_EQ(clicks, 0);
    Drag({540, 960}, {{560, 970}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, NonInteractableControlsIgnoreTaps) {
    struct Case {
        const char* what;
        bool buttonInteractable;
        bool groupInteractable;
    };
    // One switch is off at a time, so each case shows that its own switch is enough: the button's
    // flag alone, or that of a group on a parent alone.
    for (const Case& c : {Case{"button off", false, true}, Case{"group off", true, false}}) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        UINode* panel = Node("Panel", Root(), {600, 600});
        panel->gameObject().AddComponent<CanvasGroup>()->interactable = c.groupInteractable;
        MakeButton("Ok", &panel->transform(), clicks)->interactable = c.buttonInteractable;
        EXPECT_FALSE(TapNode("Panel/Ok", h));
        EXPECT_EQ(clicks, 0);
        // Both passes build a "Panel/Ok". Were the first panel left in place, the path could lead
        // to the old button, and the old handler would refer to a counter that has gone out of
        // scope.
        DestroyImmediate(&panel->gameObject());
    }
}

// IsTappable tells beforehand whether a tap would land, and is stricter than the tap itself
// where a finger would not aim: at a control nobody can see.
TEST_F(UITest, IsTappableSaysWhetherATapWouldLand) {
    struct Case {
        const char* what;
        std::function<void(GameObject& panel, Button& ok)> change;
        // The expected answers are kept apart because they differ in two cases: a transparent
        // panel and one outside the canvas are not tappable by this measure, yet TapNode still
        // lands on the button.
        bool tappable;
        bool tapLands;
    };
    // In the last case the panel's centre moves to x 540 + 900 = 1440, so the button covers 1290
    // to 1590, wholly past the right edge at 1080. The veil is made under the canvas, not under
    // the panel, which puts it over the panel as a later sibling.
    const Case cases[] = {
        {"shown", [](GameObject&, Button&) {}, true, true},
        {"inactive", [](GameObject& panel, Button&) { panel.SetActive(false); }, false, false},
        {"not interactable", [](GameObject&, Button& ok) { ok.interactable = false; }, false,
         false},
        {"under a veil",
         [this](GameObject&, Button&) {
             UINode* veil = Node("Veil", Root(), {});
             veil->stretch = true;
             veil->gameObject().AddComponent<Image>()->color = Color::Clear();
         },
         false, false},
        {"transparent",
         [](GameObject& panel, Button&) { panel.AddComponent<CanvasGroup>()->alpha = 0; }, false,
         true},
        {"beyond the canvas's edge (a panel still sliding in)",
         [](GameObject& panel, Button&) { panel.transform().localPosition.x = 900; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        UINode* panel = Node("Panel", Root(), {600, 600});
        Button* ok = MakeButton("Ok", &panel->transform(), clicks);
        c.change(panel->gameObject(), *ok);
        // Asked before the tap, while nothing has been pressed yet, so the answer is about the
        // state that `change` left and not about the effects of a click.
        EXPECT_EQ(IsTappable(ok->gameObject()), c.tappable);
        EXPECT_EQ(TapNode("Panel/Ok", h), c.tapLands);
        EXPECT_EQ(clicks, c.tapLands ? 1 : 0);
        DestroyImmediate(&panel->gameObject());
        // The veil is not a child of the panel and does not go away with it. Left behind, it would
        // cover the buttons of the cases that follow.
        if (GameObject* veil = FindNode("Veil")) DestroyImmediate(veil);
    }
    // A node with no control on it or above it takes no tap.
    EXPECT_FALSE(IsTappable(Node("Plain", Root(), {200, 200})->gameObject()));
}

// Values out of range are clamped to the nearer end, and NaN counts as empty. NaN needs a rule of
// its own, because every ordered comparison with it is false and a plain clamp could let it
// through to the renderer.
TEST_F(UITest, FillAmountStaysInsideZeroToOne) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{-0.5f, 0},
                          {0.25f, 0.25f},
                          {1.5f, 1},
                          {std::numeric_limits<float>::infinity(), 1},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    Image* image = Node("Bar", Root(), {400, 40})->gameObject().AddComponent<Image>();
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        image->SetFillAmount(c.in);
        EXPECT_EQ(image->fillAmount(), c.out);
        // The draw list must carry the clamped amount as well. An image filled to 0 still has its
        // item there: dropping the empty quad is left to SliceQuad or whatever draws the item.
        UIDrawList list;
        canvas->BuildDrawList(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].fill.filled);
        EXPECT_EQ(list[0].fill.amount, c.out);
    }
}

// [SECTION] Sliced images

// What the draw list says about slicing, by image type: sliced images and linear fills with a
// border are sliced, radial fills and simple images stretch the whole sprite.
TEST_F(UITest, DrawListCarriesTheBorderOfSlicedImages) {
    struct Case {
        const char* what;
        Image::Type type;
        FillMethod method;
        SpriteBorder border;
        bool sliced;
    };
    // The four widths differ, in the order left, top, right, bottom, so a side read from the wrong
    // place shows up in the checks of left and bottom below.
    const SpriteBorder round{48, 40, 32, 24};
    // The pair of fills with and without a border shows that a linear fill is sliced because of
    // its border, not because of its type. A simple image keeps its border unused.
    const Case cases[] = {
        {"sliced", Image::Type::Sliced, FillMethod::Horizontal, round, true},
        {"simple with a border", Image::Type::Simple, FillMethod::Horizontal, round, false},
        {"linear fill with a border", Image::Type::Filled, FillMethod::Vertical, round, true},
        {"linear fill without one", Image::Type::Filled, FillMethod::Horizontal, {}, false},
        {"radial fill with a border", Image::Type::Filled, FillMethod::Radial360, round, false},
    };
    UINode* node = Node("Panel", Root(), {400, 200});
    // Uneven on purpose, so that the scale tested at the end can tell the smaller factor from the
    // larger: borderScale 0.5 times 2 gives 1, while 0.5 times 3 would give 1.5.
    node->transform().localScale = {2, 3, 1};
    Image* image = node->gameObject().AddComponent<Image>();
    image->borderScale = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->type = c.type;
        image->fillMethod = c.method;
        image->border = c.border;
        UIDrawList list;
        canvas->BuildDrawList(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].slice.sliced, c.sliced);
        if (!c.sliced) continue;
        // The border stays in the sprite's own units in the draw item; the factor that turns it
        // into canvas units travels beside it in slice.scale.
        EXPECT_EQ(list[0].slice.border.left, 48);
        EXPECT_EQ(list[0].slice.border.bottom, 24);
        // The border grows with the node's smaller scale, as the corners of a scaled panel do.
        EXPECT_FLOAT_EQ(list[0].slice.scale, 1);
    }
}

// Works on SliceQuad alone, without a scene. Pieces come row by row from the bottom left, so the
// first is the bottom left corner and the last the top right one, and checking those two fixes all
// four outer edges and their borders.
TEST(SliceQuadTest, CornersKeepTheirSizeAndTheRestStretches) {
    struct Piece {
        Vec2 min, max;
        // Texture coordinates run from 0 at the sprite's top to 1 at its bottom, against the
        // quad's upward y. That is why the bottom left piece has vBottom 1 and a vTop of 80 / 128.
        float u0, vTop, u1, vBottom;
    };
    struct Case {
        const char* what;
        Vec2 size;  // the quad, from (0, 0)
        SpriteBorder border;
        float scale;
        Vec2 sprite;
        UIFill fill;
        std::vector<Piece> pieces;  // the first and last pieces, or all of them when fewer
    };
    // Where the two inner cuts fall in a 128-unit sprite with borders of 48: q = 0.375 from one
    // side, r = 0.625 before the other.
    const float q = 48.0f / 128, r = 80.0f / 128;
    const UIFill none;
    // In the narrow pill the borders need 48 + 48 = 96 across but have 60, so all shrink by 60 /
    // 96 to 30 and the middle column vanishes, leaving 2 columns of 3 rows. In the oversized
    // border 100 + 100 exceeds the sprite's 128, so the cuts in the sprite move to 64 each, u =
    // 0.5, while the corners on the quad stay 100 wide. A fill is cut first and then sliced: half
    // of 400 is 200, so its last corner starts at 200 - 32 = 168.
    const Case cases[] = {
        {"roomy panel: nine pieces, corners at sprite size",
         {400, 200},
         {48, 48, 48, 48},
         1,
         {128, 128},
         none,
         {{{0, 0}, {48, 48}, 0, r, q, 1}, {{352, 152}, {400, 200}, r, 0, 1, q}}},
        {"half scale: corners half as big, same part of the sprite",
         {400, 200},
         {48, 48, 48, 48},
         0.5f,
         {128, 128},
         none,
         {{{0, 0}, {24, 24}, 0, r, q, 1}, {{376, 176}, {400, 200}, r, 0, 1, q}}},
        {"narrow pill: every side shrinks by the same factor, no middle column",
         {60, 200},
         {48, 48, 48, 48},
         1,
         {128, 128},
         none,
         {{{0, 0}, {30, 30}, 0, r, q, 1}, {{30, 170}, {60, 200}, r, 0, 1, q}}},
        {"horizontal fill: the filled half is sliced, round end included",
         {400, 100},
         {32, 32, 32, 32},
         1,
         {96, 64},
         {true, FillMethod::Horizontal, 0, true, 0.5f},
         {{{0, 0}, {32, 32}, 0, 0.5f, 1.0f / 3, 1}, {{168, 68}, {200, 100}, 2.0f / 3, 0, 1, 0.5f}}},
        {"top-down fill: from the top edge",
         {100, 400},
         {10, 10, 10, 10},
         1,
         {40, 40},
         {true, FillMethod::Vertical, 1, true, 0.25f},
         {{{0, 300}, {10, 310}, 0, 0.75f, 0.25f, 1}, {{90, 390}, {100, 400}, 0.75f, 0, 1, 0.25f}}},
        {"border past the sprite: cut down in proportion",
         {400, 400},
         {100, 0, 100, 0},
         1,
         {128, 128},
         none,
         {{{0, 0}, {100, 400}, 0, 0, 0.5f, 1}, {{300, 0}, {400, 400}, 0.5f, 0, 1, 1}}},
        {"plain colour: one piece",
         {400, 200},
         {48, 48, 48, 48},
         1,
         {0, 0},
         none,
         {{{0, 0}, {400, 200}, 0, 0, 1, 1}}},
        {"empty fill: nothing",
         {400, 200},
         {48, 48, 48, 48},
         1,
         {128, 128},
         {true, FillMethod::Horizontal, 0, true, 0},
         {}},
    };
    // Matched to the cases by position, so a case added or moved above needs its count in the same
    // place here. A row or column is dropped when it has no size on the quad: top and bottom
    // borders of 0 leave 1 row of 3.
    const size_t counts[] = {9, 9, 6, 9, 9, 3, 1, 0};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        UIDrawItem item;
        item.max = c.size;
        item.slice = {true, c.border, c.scale};
        item.fill = c.fill;
        // Nine is the most a 3 by 3 cut can give. Entries from `count` on hold no result and must
        // not be read.
        std::array<UISlicePiece, 9> pieces;
        size_t count = SliceQuad(item, c.sprite, pieces);
        ASSERT_EQ(count, counts[i]);
        std::vector<size_t> checked;
        // With a single piece the first and the last are the same one, so it is listed once; with
        // none the list stays empty, to match a case that expects no pieces.
        if (count > 0) checked = {0, count - 1};
        if (count == 1) checked = {0};
        ASSERT_EQ(checked.size(), c.pieces.size());
        for (size_t k = 0; k < checked.size(); ++k) {
            const UISlicePiece& got = pieces[checked[k]];
            const Piece& want = c.pieces[k];
            EXPECT_EQ(got.min, want.min) << "piece " << checked[k];
            EXPECT_EQ(got.max, want.max) << "piece " << checked[k];
            EXPECT_FLOAT_EQ(got.u0, want.u0) << "piece " << checked[k];
            EXPECT_FLOAT_EQ(got.vTop, want.vTop) << "piece " << checked[k];
            EXPECT_FLOAT_EQ(got.u1, want.u1) << "piece " << checked[k];
            EXPECT_FLOAT_EQ(got.vBottom, want.vBottom) << "piece " << checked[k];
        }
        // The pieces tile the quad's shown part without gaps or overlaps.
        float area = 0;
        for (size_t k = 0; k < count; ++k)
            area += (pieces[k].max - pieces[k].min).x * (pieces[k].max - pieces[k].min).y;
        // Only the filled share of the quad is covered: the half fill of 400 by 100 must add up to
        // 20000. An image without a fill covers the whole.
        float amount = c.fill.filled ? c.fill.amount : 1;
        EXPECT_NEAR(area, c.size.x * c.size.y * amount, 1e-2f);
    }
}

// The scale is the smaller of width / 1080 and height / 1920, so the whole canvas fits in any
// window. For 1920 by 1080 that is 1080 / 1920 = 0.5625; the canvas is then 607.5 pixels wide and
// starts at (1920 - 607.5) / 2 = 656.25.
TEST_F(UITest, CanvasFitsAndCentresInTheWindow) {
    struct Case {
        int width, height;
        float scale;
        Vec2 pixel, canvasPoint;
    };
    const Case cases[] = {
        {1080, 1920, 1, {0, 0}, {0, 0}},
        {540, 960, 0.5f, {270, 480}, {540, 960}},
        // Landscape: height decides, bars left and right.
        {1920, 1080, 0.5625f, {656.25f, 0}, {0, 0}},
        // A taller phone: width decides, bars above and below.
        {1080, 2400, 1, {540, 240}, {540, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // The conversions read these static sizes at the time of the call, so setting them is
        // enough and no step is needed.
        Screen::width = c.width;
        Screen::height = c.height;
        EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), c.scale);
        Vec2 p = Canvas::ScreenToCanvas(c.pixel);
        EXPECT_NEAR(p.x, c.canvasPoint.x, 1e-3f);
        EXPECT_NEAR(p.y, c.canvasPoint.y, 1e-3f);
        // Centred: the bars on either side are equal.
        Vec2 low = Canvas::CanvasToScreen({0, 0});
        Vec2 high = Canvas::CanvasToScreen({kCanvasWidth, kCanvasHeight});
        // If the bars are equal, the canvas's low edge is as far from 0 as its high edge is from
        // the window's width, so the two add up to the width: 656.25 + 1263.75 = 1920.
        EXPECT_NEAR(low.x + high.x, static_cast<float>(c.width), 1e-3f);
        EXPECT_NEAR(low.y + high.y, static_cast<float>(c.height), 1e-3f);
        // Going there and back must return the starting pixel, which ties the two conversions to
        // each other and not just to the table.
        Vec2 back = Canvas::CanvasToScreen(p);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3f);
    }
}

// Five nodes carry something to draw or a group, but two items are expected. The inactive image is
// left out, and so is the child of the group with alpha 0, where an item multiplied down to
// nothing would only cost a draw.
TEST_F(UITest, DrawListGoesBackToFrontWithGroupAlphaMultiplied) {
    UINode* outer = Node("Outer", Root(), {600, 600});
    outer->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    outer->gameObject().AddComponent<Image>()->sprite = "Sprites/panel.png";
    UINode* inner = Node("Inner", &outer->transform(), {200, 100}, {100, 50});
    inner->transform().localScale = {2, 2, 1};
    inner->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    Text* label = inner->gameObject().AddComponent<Text>();
    label->text = "Hi";
    label->fontSize = 30;
    label->color = {1, 1, 1, 0.8f};
    Node("Off", &outer->transform(), {50, 50})->gameObject().AddComponent<Image>();
    outer->transform().Find("Off")->gameObject().SetActive(false);
    UINode* faded = Node("Faded", Root(), {50, 50});
    faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0;
    Node("Child", &faded->transform(), {50, 50})->gameObject().AddComponent<Image>();

    UIDrawList list;
    canvas->BuildDrawList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sprite, "Sprites/panel.png");
    // An outer group of 0.5 over an opaque image gives 0.5. For the label below, both groups and
    // its own colour multiply: 0.5 x 0.5 x 0.8 = 0.2.
    EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);
    // The panel of 600 by 600 is centred on (540, 960), hence 540 - 300 and 960 - 300.
    EXPECT_EQ(list[0].min, (Vec2{240, 660}));
    EXPECT_EQ(list[1].kind, UIDrawItem::Kind::Text);
    EXPECT_FLOAT_EQ(list[1].color.a, 0.2f);
    // Pivot at the canvas centre plus (100, 50); the rectangle twice its size around it.
    EXPECT_EQ(list[1].min, (Vec2{440, 910}));
    EXPECT_EQ(list[1].max, (Vec2{840, 1110}));
    // The font size takes the node's scale along with the rectangle: 30 x 2.
    EXPECT_FLOAT_EQ(list[1].fontSize, 60);
}

// A label drawn at the largest size its box holds, with a stand-in font: every character half
// the size wide, lines 1.2 sizes tall, no wrapping. The floor is 60% of the size unless the label
// names its own, and it scales with the node as the size does.
TEST_F(UITest, LongLabelsShrinkToFitTheirBoxAndShortOnesKeepTheirSize) {
    struct Case {
        const char* text;
        float minFontSize;
        float expected;
    };
    const Case cases[] = {
        {"Win", 0, 40},                   // fits: keeps its size
        {"Fashion week is here", 0, 30},  // 20 characters: 600 / 10 at twice the scale
        {"A very long label that will not fit at all", 0, 24},   // the 60% floor
        {"A very long label that will not fit at all", 10, 14},  // its own floor: 600 / 21
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UINode* node = Node("Label", Root(), {300, 60});
        Text* label = node->gameObject().AddComponent<Text>();
        label->text = c.text;
        label->fontSize = 40;
        label->minFontSize = c.minFontSize;
        // Doubles the box to 600 by 120, the size to 80 and the floor with it, which is why the
        // expected sizes in the table are doubled before they are compared.
        node->transform().localScale = {2, 2, 1};
        UIDrawList list;
        canvas->BuildDrawList(list);
        ASSERT_EQ(list.size(), 1u);
        const UIDrawItem& item = list[0];
        EXPECT_FLOAT_EQ(item.fontSize, 80);
        Vec2 box = item.max - item.min;
        // size() counts bytes, which equals the number of characters here because the samples are
        // plain ASCII.
        float length = static_cast<float>(item.text.size());
        // The search is over whole sizes, and the floor is rounded up so that the result cannot
        // fall below it. Width decides in these cases: 42 characters at half the size need 21 x
        // size, and 600 / 21 gives 28, or 14 before scaling. With the default floor of 48 the text
        // still does not fit, and the floor is what comes back.
        int fitted = FitTextSize(static_cast<int>(std::lround(item.fontSize)),
                                 static_cast<int>(std::ceil(item.minFontSize)), [&](int size) {
                                     return length * size * 0.5f <= box.x && size * 1.2f <= box.y;
                                 });
        EXPECT_EQ(fitted, static_cast<int>(c.expected * 2));
        DestroyImmediate(&node->gameObject());
    }
}

TEST_F(UITest, GridPlacesCellsRowByRow) {
    UINode* grid = Node("Grid", Root(), {400, 400});
    auto* layout = grid->gameObject().AddComponent<GridLayoutGroup>();
    layout->cellSize = {100, 50};
    layout->spacing = {10, 20};
    layout->padding = {10, 10, 10, 10};
    layout->fitContent = true;
    std::vector<GameObject*> cells;
    // The cells ask for 1 by 1, so finding them at 100 by 50 later shows that the group sets the
    // size of its children.
    for (int i = 0; i < 5; ++i)
        cells.push_back(&Node("Cell", &grid->transform(), {1, 1})->gameObject());
    cells[1]->transform().localScale = {0.5f, 0.5f, 1};  // a pulsing card keeps its slot

    // 380 inner units hold three 100-unit cells with 10 between; the grid shrinks to two rows.
    struct Case {
        int cell;
        Vec2 min;
    };
    // Nothing has been drawn or stepped since the group was set up, so WorldRect has to bring the
    // layout up to date before it answers.
    Rect gridRect = WorldRect(grid->gameObject());
    // Padding, two rows with one gap between, and padding again make 140, in place of the 400 the
    // node was created with.
    EXPECT_FLOAT_EQ(gridRect.size().y, 10 + 50 + 20 + 50 + 10);
    Vec2 topLeft{gridRect.min.x + 10, gridRect.max.y - 10};
    // Offsets are from the inner top left corner to each cell's lower left. Column 2 starts at 2 x
    // (100 + 10) = 220; row 1 ends at -(50 + 20 + 50) = -120. A fourth column would need 430 of
    // the 380 units, so cell 3 begins the second row.
    for (Case c :
         {Case{0, {0, -50}}, Case{2, {220, -50}}, Case{3, {0, -120}}, Case{4, {110, -120}}}) {
        SCOPED_TRACE(c.cell);
        Rect r = WorldRect(*cells[c.cell]);
        EXPECT_FLOAT_EQ(r.min.x, topLeft.x + c.min.x);
        EXPECT_FLOAT_EQ(r.min.y, topLeft.y + c.min.y);
        EXPECT_EQ(r.size(), (Vec2{100, 50}));
    }
    // The shrunken cell is checked by its centre, since its rectangle is half the slot's size: the
    // slot starts at 110 and is 100 wide, so the middle is at 110 + 50.
    EXPECT_EQ(WorldRect(*cells[1]).center(), (Vec2{topLeft.x + 110 + 50, topLeft.y - 25}));
}

// A vertical list that counts its layout passes.
struct CountingList : VerticalLayoutGroup {
    int passes = 0;
    void Apply() override {
        ++passes;
        VerticalLayoutGroup::Apply();
    }
};

// Layouts are retained: drawing again lays nothing out, and a change lays out only the group
// whose node or children it touched.
TEST_F(UITest, OnlyTheChangedBranchIsLaidOutAgain) {
    struct Branch {
        CountingList* list;
        std::vector<UINode*> rows;
        std::vector<Text*> labels;
    };
    auto makeBranch = [&](const char* name, float x) {
        Branch b;
        UINode* node = Node(name, Root(), {400, 600}, {x, 0});
        b.list = node->gameObject().AddComponent<CountingList>();
        b.list->spacing = 10;
        for (int i = 0; i < 3; ++i) {
            // The labels sit one level below the rows. The list lays out its direct children, so a
            // change to a label leaves the list's own inputs as they were.
            UINode* row = Node("Row", &node->transform(), {400, 100});
            b.rows.push_back(row);
            b.labels.push_back(
                Node("Label", &row->transform(), {380, 80})->gameObject().AddComponent<Text>());
            b.labels.back()->text = "row";
        }
        return b;
    };
    Branch a = makeBranch("A", -250), b = makeBranch("B", 250);
    UIDrawList list;
    auto draw = [&] {
        list.clear();
        canvas->BuildDrawList(list);
    };
    draw();
    // The first draw has to lay out both lists once. The later counts are differences from here,
    // and an assertion stops the test if that start is off.
    ASSERT_EQ(a.list->passes, 1);
    ASSERT_EQ(b.list->passes, 1);

    struct Case {
        const char* name;
        std::function<void()> change;
        int passesOfA;
    };
    // A row moved by hand counts as a change although the list owns that position: the pass it
    // causes puts the row back in its slot.
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0},
        {"a label's text", [&] { a.labels[1]->text = "a longer row label"; }, 0},
        {"a label's size", [&] { a.labels[0]->gameObject().GetComponent<UINode>()->size.x = 9; },
         0},
        {"a row's height", [&] { a.rows[0]->size.y = 150; }, 1},
        {"a row switched off", [&] { a.rows[1]->gameObject().SetActive(false); }, 1},
        {"a row moved by hand", [&] { a.rows[2]->transform().localPosition.y = 999; }, 1},
        {"a row added",
         [&] {
             Node("Row", &a.list->transform(), {400, 50});
         },
         1},
        {"the list's spacing", [&] { a.list->spacing = 30; }, 1},
        {"the list's node", [&] { a.list->gameObject().GetComponent<UINode>()->size.y = 700; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int before = a.list->passes;
        c.change();
        // The second draw catches a pass that marks its own result as a change. Moving the rows
        // during a layout would then cause another pass, and the difference would be 2.
        draw();
        draw();
        EXPECT_EQ(a.list->passes - before, c.passesOfA);
        EXPECT_EQ(b.list->passes, 1);
    }
    // What the passes left is what a fresh pass would give: rows stacked from the top.
    Rect listRect = WorldRect(a.list->gameObject());
    Rect first = WorldRect(a.rows[0]->gameObject());
    Rect third = WorldRect(a.rows[2]->gameObject());
    EXPECT_FLOAT_EQ(first.max.y, listRect.max.y);
    // The row between them was switched off and takes no room, not even a gap, so the third row
    // follows the first by a single spacing, by now 30. Its hand-set y of 999 is gone as well.
    EXPECT_FLOAT_EQ(third.max.y, first.min.y - 30);
}

// Reads one fixture with many kinds of component and checks that the fields arrive on the built
// objects. Paths start at the layout's own root; the canvas it hangs under is not part of them.
TEST_F(UITest, LayoutFileBuildsATreeFoundByPath) {
    Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/ui");
    GameObject* root = LoadLayout("Layouts/Panel.json", Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(FindNode("Panel"), root);

    GameObject* title = FindNode("Panel/Title");
    // An assertion rather than an expectation, because the lines after it go through the pointer.
    ASSERT_NE(title, nullptr);
    Text* text = title->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Daily Reward");
    EXPECT_FLOAT_EQ(text->minFontSize, 30);
    EXPECT_EQ(text->align, TextAlign::UpperLeft);
    // Pivot at its top edge, 400 above the panel's centre.
    EXPECT_FLOAT_EQ(WorldRect(*title).max.y, 960 + 400);

    Image* progress = FindNode("Panel/Progress")->GetComponent<Image>();
    EXPECT_EQ(progress->type, Image::Type::Filled);
    EXPECT_EQ(progress->fillMethod, FillMethod::Vertical);
    EXPECT_EQ(progress->fillOrigin, 1);
    EXPECT_FLOAT_EQ(progress->fillAmount(), 0.25f);

    // A border makes an image sliced; with a fill too it stays filled, and keeps the border.
    Image* frame = FindNode("Panel/Frame")->GetComponent<Image>();
    EXPECT_EQ(frame->type, Image::Type::Sliced);
    EXPECT_EQ(frame->border.left, 48);
    EXPECT_EQ(frame->border.top, 40);
    EXPECT_EQ(frame->border.right, 32);
    EXPECT_EQ(frame->border.bottom, 24);
    EXPECT_FLOAT_EQ(frame->borderScale, 0.5f);
    Image* meter = FindNode("Panel/Meter")->GetComponent<Image>();
    EXPECT_EQ(meter->type, Image::Type::Filled);
    EXPECT_EQ(meter->border.right, 20);

    EXPECT_FALSE(root->transform().Find("Hidden")->gameObject().activeSelf());
    // The file can name a node by path; after loading, the component must hold the very object
    // that FindNode returns, not a copy.
    EXPECT_EQ(FindNode("Panel/List")->GetComponent<ScrollRect>()->content.get(),
              FindNode("Panel/List/Content"));

    // The buttons row is scaled to half and laid out left to right.
    Rect ok = WorldRect(*FindNode("Panel/Buttons/Ok"));
    // World size includes the row's scale of one half, so the button is 200 wide in its own units.
    EXPECT_FLOAT_EQ(ok.size().x, 100);
    EXPECT_FLOAT_EQ(ok.min.x, 540 - 150);
    int clicks = 0;
    FindNode("Panel/Buttons/Ok")->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
    EXPECT_TRUE(TapNode("Panel/Buttons/Ok", h));
    EXPECT_FALSE(TapNode("Panel/Buttons/Cancel", h));
    EXPECT_EQ(clicks, 1);
}

// A layout is built whole or not at all. The faults lie at different depths, from a missing file
// to a bad field three nodes down, and after each one the canvas must have no child left over from
// the part that had already been read.
TEST_F(UITest, BadLayoutFilesBuildNothing) {
    Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/ui");
    struct Case {
        const char* address;
        const char* logged;
    };
    const Case cases[] = {
        {"Layouts/BadField.json", "Broken/Row/Label: \"fontSize\" must be a number"},
        {"Layouts/BadReference.json", "Broken: \"content\": no fitting node \"Missing\""},
        {"Layouts/NotJson.json", "not valid JSON"},
        {"Layouts/Missing.json", "Layouts/Missing.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Cleared for each case, so an error logged by an earlier file cannot satisfy the check of
        // this one.
        h.log().Clear();
        EXPECT_EQ(LoadLayout(c.address, Root()), nullptr);
        EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.logged));
        EXPECT_EQ(Root()->childCount(), 0);
    }
}

// Feeds CheckLayout layout text made on the spot, so no fixture is needed for each bad value. The
// message is compared whole, because it has to name the node and the field the writer must
// correct.
TEST_F(UITest, SliceBordersThatDoNotReadBuildNothing) {
    struct Case {
        // Spliced into an otherwise valid Image, which leaves this member as the one thing that
        // can be wrong.
        const char* members;  // of the Frame's Image
        const char* problem;
    };
    const Case cases[] = {
        {R"("border": [48, 48, 48])",
         "Frame: \"border\" must be [left, top, right, bottom], each 0 or more"},
        {R"("border": [48, -1, 48, 48])",
         "Frame: \"border\" must be [left, top, right, bottom], each 0 or more"},
        {R"("border": 48)", "Frame: \"border\" must be [left, top, right, bottom], each 0 or more"},
        {R"("borderScale": 0)", "Frame: \"borderScale\" must be a number above 0"},
        {R"("borderScale": "big")", "Frame: \"borderScale\" must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        std::string text =
            Str(R"({"name": "Frame", "components": [{"type": "Image", )", c.members, "}]}");
        EXPECT_EQ(CheckLayout("Layouts/Frame.json", text), c.problem);
    }
    // The accepting side of the same rules: zeros and fractions are valid border widths, a scale
    // above 1 is allowed, and the root may go without a name. An empty string means no problem was
    // found.
    EXPECT_EQ(CheckLayout("Layouts/Frame.json", R"({"components": [{"type": "Image",
                                                    "border": [0, 8, 16.5, 0],
                                                    "borderScale": 2}]})"),
              "");
}

// The content check's dry run: the same verdict as LoadLayout, and nothing left in the scene.
TEST_F(UITest, CheckLayoutSaysWhatLoadLayoutWouldLogAndLeavesNothing) {
    Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/ui");
    struct Case {
        const char* address;
        const char* problem;  // "" when the layout builds
    };
    const Case cases[] = {
        {"Layouts/Panel.json", ""},
        {"Layouts/BadField.json", "Broken/Row/Label: \"fontSize\" must be a number"},
        {"Layouts/BadReference.json", "Broken: \"content\": no fitting node \"Missing\""},
        {"Layouts/NotJson.json", "not valid JSON: parse error at line 2"},
    };
    // Taken once before the loop, with just the booted scene there. Every case must come back to
    // this number, so objects leaked by any earlier case show up too.
    const size_t objectsBefore = SceneManager::GetActiveScene().objectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::optional<std::string> text = Assets::LoadSettingsText(c.address);
        // Stops here if the fixture cannot be read, since the next line takes the value out of the
        // optional.
        ASSERT_TRUE(text);
        std::string problem = CheckLayout(c.address, *text);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            // A part of the message is enough, because a JSON parse error goes on with detail from
            // the parser after the line number.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
        EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), objectsBefore);
        EXPECT_EQ(FindNode("Panel"), nullptr);

        h.log().Clear();
        GameObject* built = LoadLayout(c.address, Root());
        // Ties the two together: the layout builds exactly when the check reported no problem, and
        // otherwise the same text is what the log must hold.
        EXPECT_EQ(built == nullptr, !problem.empty());
        if (!problem.empty()) {
            EXPECT_TRUE(h.log().Contains(LogLevel::Error, problem));
        }
        // The layout that did build has to go before the next case, which again expects the
        // starting object count and no "Panel".
        DestroyImmediate(built);
    }
}

// Sets no content root of its own, so a fixtures folder left over from another test would make the
// load fail. The nodes tested are those that code using the demo looks up by path.
TEST_F(UITest, DemoLayoutHasItsButton) {
    GameObject* demo = LoadLayout("Layouts/Demo.json", Root());
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(FindNode("Demo/Title"), nullptr);
    EXPECT_NE(FindNode("Demo/Title")->GetComponent<Text>(), nullptr);
    ASSERT_NE(FindNode("Demo/FillBar/Fill"), nullptr);
    EXPECT_EQ(FindNode("Demo/FillBar/Fill")->GetComponent<Image>()->type, Image::Type::Filled);
    int clicks = 0;
    FindNode("Demo/Button")->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
    EXPECT_TRUE(TapNode("Demo/Button", h));
    EXPECT_EQ(clicks, 1);
}

// Walks one field through a full edit: text before focus is dropped, a tap gives focus, and Return
// or a press elsewhere ends the edit and raises onEndEdit. The label and the placeholder must
// follow the text all along.
TEST_F(UITest, InputFieldTakesTypedTextWhileFocused) {
    UINode* node = Node("Name", Root(), {600, 100}, {0, 300});
    auto* field = node->gameObject().AddComponent<InputField>();
    field->characterLimit = 5;
    field->textComponent =
        Node("Text", &node->transform(), {600, 100})->gameObject().AddComponent<Text>();
    field->placeholder = &Node("Hint", &node->transform(), {600, 100})->gameObject();
    std::vector<std::string> ended;
    field->onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });

    // The step makes the field see this frame's input while it has no focus. Without it the text
    // would still be waiting when the tap comes.
    Input::FeedText("ignored");  // not focused yet
    h.Step();
    EXPECT_EQ(field->text(), "");

    EXPECT_TRUE(TapNode("Name", h));
    EXPECT_TRUE(field->isFocused());
    Input::FeedText("Zo\xC3\xAB");  // "Zoë": three characters, four bytes
    h.Step();
    // Must remove the whole "ë", both of its bytes, leaving "Zo". Taking one byte would leave
    // broken UTF-8 in front of the text typed next.
    Input::FeedKey(KeyCode::Backspace, true);
    h.Step();
    Input::FeedKey(KeyCode::Backspace, false);
    // "Zo" plus "e!" makes four characters, the newline does not count, and "L" is the fifth;
    // "ong" is past the limit.
    Input::FeedText("e!\nLong");
    h.Step();
    EXPECT_EQ(field->text(), "Zoe!L");  // the newline dropped, cut at five characters
    EXPECT_EQ(field->textComponent->text, "Zoe!L");
    EXPECT_FALSE(field->placeholder->activeSelf());

    Input::FeedKey(KeyCode::Return, true);
    h.Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Zoe!L"});

    // A press elsewhere ends the edit too.
    EXPECT_TRUE(TapNode("Name", h));
    // (100, 100) is far from the field, which covers x 240 to 840 and y 1210 to 1310. The second
    // event comes even though the text was not changed in this edit.
    Drag({100, 100}, {{100, 100}});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);

    // Emptying the field from code brings the hint back at once, without focus or a step.
    field->SetText("");
    EXPECT_TRUE(field->placeholder->activeSelf());
}

// The open list is a node tree of its own, found as "Dropdown List", with items numbered from 0
// like the options, so "Item 2" stands for "L".
TEST_F(UITest, DropdownPicksATappedOption) {
    UINode* node = Node("Size", Root(), {400, 100});
    auto* dropdown = node->gameObject().AddComponent<Dropdown>();
    dropdown->options = {"S", "M", "L"};
    dropdown->captionText = node->gameObject().AddComponent<Text>();
    // Starts at a number that is no option's index, so a 2 afterwards can only have come from the
    // event.
    int changed = -1;
    dropdown->onValueChanged.Add([&](int v) { changed = v; });

    EXPECT_TRUE(TapNode("Size", h));
    EXPECT_TRUE(dropdown->isExpanded());
    EXPECT_TRUE(TapNode("Dropdown List/Item 2", h));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(dropdown->captionText->text, "L");
    EXPECT_FALSE(dropdown->isExpanded());

    // A tap beside the list closes it and changes nothing.
    EXPECT_TRUE(TapNode("Size", h));
    // The point lies outside both the control and its list. The press is used up by closing the
    // list, and the value picked before stays.
    Drag({50, 1800}, {{50, 1800}});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 2);
}

// The viewport covers y 760 to 1160. The content is 1000 tall, hangs by its top edge from y 1160
// and can therefore move up by 1000 - 400 = 600 before its bottom meets the viewport's.
TEST_F(UITest, ScrollListFollowsDragsWithinItsContent) {
    UINode* view = Node("View", Root(), {400, 400});
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    UINode* content = Node("Content", &view->transform(), {400, 1000}, {0, 200});
    // With the pivot on the top edge, changing the height later leaves the top where it is, and
    // the card's y of -100 is measured down from that edge.
    content->pivot = {0.5f, 1};
    scroll->content = &content->gameObject();
    int clicks = 0;
    Button* card = MakeButton("Card", &content->transform(), clicks);
    card->transform().localPosition = {0, -100, 0};

    Rect viewRect = WorldRect(view->gameObject());
    Vec2 onCard = WorldRect(card->gameObject()).center();
    // Dragging up far beyond the end stops with the content's bottom on the viewport's bottom.
    Drag(onCard, {{540, 1300}, {540, 2000}});
    EXPECT_FLOAT_EQ(WorldRect(content->gameObject()).min.y, viewRect.min.y);
    EXPECT_EQ(clicks, 0);  // the drag started on the card but was no tap
    // A tap on the card, now scrolled out of the viewport, lands on nothing.
    EXPECT_FALSE(TapNode("View/Content/Card", h));

    // 950 units down, again more than the 600 needed, so the end position is set by the limit at
    // the top and not by the length of the drag.
    Drag({540, 960}, {{540, 700}, {540, 10}});
    EXPECT_FLOAT_EQ(WorldRect(content->gameObject()).max.y, viewRect.max.y);
    EXPECT_TRUE(TapNode("View/Content/Card", h));

    // Content shorter than the viewport sits at its top, whatever was dragged.
    content->size.y = 100;
    // The move goes sideways as well as down. The list scrolls in y alone here, so x has to stay
    // at 0.
    Drag({540, 960}, {{700, 600}});
    EXPECT_FLOAT_EQ(WorldRect(content->gameObject()).max.y, viewRect.max.y);
    EXPECT_FLOAT_EQ(content->transform().localPosition.x, 0);
}

TEST_F(UITest, TheWheelScrollsTheListUnderThePointerAndTheHandShowsOverControls) {
    UINode* view = Node("View", Root(), {400, 400});
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    UINode* content = Node("Content", &view->transform(), {400, 1000}, {0, 200});
    content->pivot = {0.5f, 1};
    scroll->content = &content->gameObject();
    int clicks = 0;
    Button* card = MakeButton("Card", &content->transform(), clicks);
    card->transform().localPosition = {0, -100, 0};
    const Rect viewRect = WorldRect(view->gameObject());
    // A lambda and not a stored value, as the content moves between the checks.
    auto top = [&] { return WorldRect(content->gameObject()).max.y; };
    // The pointer is placed with the button up, then the wheel is fed, and both are seen in the
    // same step: the list that scrolls is the one under the pointer in that frame.
    auto wheel = [&](Vec2 pointer, float notches) {
        Input::FeedPointer(Canvas::CanvasToScreen(pointer), false);
        Input::FeedScroll({0, notches});
        h.Step();
    };
    struct Case {
        const char* what;
        Vec2 pointer;
        float notches;
        float top;  // the content's top edge after, above the viewport's
    };
    // Each case goes on from where the last one stopped. A notch moves the content by 120, so 1
    // and then 2 more give 360; ten more are held at 1000 - 400 = 600, and one back gives 480.
    const Case cases[] = {
        {"one notch towards the player", viewRect.center(), -1, 120},
        {"two more", viewRect.center(), -2, 360},
        {"past the end stops at the end", viewRect.center(), -10, 600},
        {"away from the player goes back", viewRect.center(), 1, 480},
        {"beside the list nothing moves", {100, 100}, 3, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wheel(c.pointer, c.notches);
        EXPECT_FLOAT_EQ(top() - viewRect.max.y, c.top);
    }
    EXPECT_EQ(clicks, 0) << "the wheel taps nothing";

    // Back to the top, so that the card is inside the viewport again and can be pointed at.
    wheel(viewRect.center(), 10);
    Input::FeedPointer(Canvas::CanvasToScreen(WorldRect(card->gameObject()).center()), false);
    h.Step();
    EXPECT_TRUE(PointerOverControl());
    // No step between this and the next check: PointerOverControl has to look at the control's
    // present state, so the hand goes away as soon as the button is switched off.
    card->interactable = false;
    EXPECT_FALSE(PointerOverControl());
    Input::FeedPointer(Canvas::CanvasToScreen({100, 100}), false);
    h.Step();
    EXPECT_FALSE(PointerOverControl());
}

// The text scale raises the starting size but not the floor. With 1.25 a label of 40 starts at 50
// and may still shrink to 24, so a long label that fitted its box before can fit it again.
TEST_F(UITest, LargerTextStartsLargerAndShrinksNoSmallerThanBefore) {
    struct Case {
        float minFontSize;
        float floor;  // the size it may shrink to, scaled or not
    };
    // Its own floor (60% of its size), one set lower, and one that keeps its size.
    for (const Case& c : {Case{0, 24}, Case{20, 20}, Case{40, 40}}) {
        SCOPED_TRACE(c.minFontSize);
        UINode* node = Node("Label", Root(), {300, 80});
        Text* text = node->gameObject().AddComponent<Text>();
        text->text = "Settings";
        text->fontSize = 40;
        text->minFontSize = c.minFontSize;
        for (float scale : {1.0f, 1.25f}) {
            Text::sizeScale = scale;
            UIDrawList list;
            canvas->BuildDrawList(list);
            // Put back before the assertion below, which leaves the test at once when it fails.
            // The scale is static, and a leftover 1.25 would change the font sizes that other
            // tests expect.
            Text::sizeScale = 1;
            ASSERT_EQ(list.size(), 1u);
            EXPECT_FLOAT_EQ(list[0].fontSize, 40 * scale);
            EXPECT_FLOAT_EQ(list[0].minFontSize, c.floor);
        }
        DestroyImmediate(&node->gameObject());
    }
}

}  // namespace
}  // namespace engine
