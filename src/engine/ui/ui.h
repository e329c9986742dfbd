// The UI canvas: screens built from rectangles in canvas units (1080 x 1920, origin bottom-left,
// y up), scaled to fit the window and centred in it. A UI node is a GameObject with a UINode;
// images, texts, buttons, toggles, dropdowns, input fields, groups, layouts and scroll lists are
// components on it. Once a frame, before Update, the pointer is hit-tested against the canvases,
// topmost first, and press, release, click and drag go to the topmost node that takes the
// pointer. The renderer asks each canvas for a flat, back-to-front draw list (ui_draw.h).
//
// Geometry, in canvas units:
//   - a node's pivot sits at its parent's pivot point plus transform().localPosition (x, y),
//     the offset scaled by the parent's accumulated scale;
//   - its rectangle is `size` around that pivot (`pivot` 0..1 says where the pivot lies in it),
//     scaled by transform().localScale (x, y) times every ancestor's;
//   - a `stretch` node takes its parent's size; it is then placed by its pivot inside the
//     parent's rectangle (plus localPosition), so a default stretch node covers its parent.
// The canvas object itself is the root: the whole 1080 x 1920 rectangle, pivot at its centre.
// Transform tweens (LocalMove, Scale) therefore move and scale UI nodes. Rotation is ignored.
// An object without a UINode counts as a node of size 0 with a centred pivot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_draw.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class LayoutGroup;
class ScrollRect;
class Selectable;
class Text;
class UINode;
namespace detail {
struct PointerEvents;
void ApplyLayoutIfChanged(LayoutGroup& group);

// What the canvas reads on a node, found once per change of its component list.
struct NodeParts {
    struct GraphicPart {
        Graphic* graphic;
        Image* image;  // one of these two, or neither
        Text* text;
    };
    uint32_t version = 0;
    bool found = false;
    LayoutGroup* layout = nullptr;
    ScrollRect* scroll = nullptr;
    CanvasGroup* group = nullptr;
    Selectable* control = nullptr;
    bool takesPointerAlways = false;  // a Selectable or ScrollRect, enabled or not
    std::vector<GraphicPart> graphics;
};
// `node` is the object's UINode, or null.
const NodeParts& PartsOf(GameObject& object, UINode* node);
}  // namespace detail

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;

struct Rect {
    Vec2 min;
    Vec2 max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    // Half-open, so an empty rectangle contains nothing.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

// [SECTION] Canvas

class Canvas : public Component {
  public:
    ~Canvas() override;

    // Higher draws later, on top, and takes the pointer first. A canvas on a node inside another
    // canvas is a canvas of its own: it covers the whole screen in its own turn, by its own
    // sortOrder (a pop-up that must show over other screens), and its parent leaves it out.
    int sortOrder = 0;

    // Live (active and enabled) canvases in draw order: by sortOrder, then by when they went live.
    static std::vector<Canvas*> All();

    // Window pixels per canvas unit: min(Screen::width / 1080, Screen::height / 1920).
    static float ScaleFactor();
    // Window pixels (origin bottom-left) to canvas units and back; the canvas is centred.
    static Vec2 ScreenToCanvas(Vec2 pixels);
    static Vec2 CanvasToScreen(Vec2 canvas);

    // Appends the visible items of this canvas, back to front: parents before children, siblings
    // in order. Inactive nodes and nodes under a CanvasGroup of alpha 0 are left out. Layout
    // groups and scroll clamps are applied on the way.
    void BuildDrawList(UIDrawList& out);

    void OnEnable() override;
    void OnDisable() override;
};

// [SECTION] Nodes

class UINode : public Component {
  public:
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool stretch = false;  // size follows the parent's size

    Component* CopyTo(GameObject& target) const override;

  private:
    friend const detail::NodeParts& detail::PartsOf(GameObject& object, UINode* node);
    detail::NodeParts parts_;
};

// Creates a GameObject with a UINode of `size` under `parent`.
UINode* CreateUINode(std::string name, Transform* parent, Vec2 size = {100, 100});

// The rectangle of `node` in canvas units, with layouts and scroll clamps applied; empty when it
// is not under a canvas.
Rect WorldRect(GameObject& node);

// The node at "/"-separated `path` below the root of a live canvas, topmost canvas first
// ("Popup/Buttons/Ok"); null when none has it. Transform::Find does the same below any node.
GameObject* FindNode(std::string_view path);

// [SECTION] Graphics

// Something drawn on a node. A raycast target takes the pointer (and blocks what lies below).
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
};

// Simple stretches the sprite over the node. Sliced keeps `border` (sprite pixels, drawn at
// borderScale canvas units each) at its size and stretches the rest, so one small rounded
// picture makes panels and pills of any size. Filled shows the fillAmount part of the node; with
// a border and a linear fill the filled part is drawn sliced, so a bar keeps its round ends.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };

    std::string sprite;  // address; "" draws plain colour
    Type type = Type::Simple;
    SpriteBorder border;
    float borderScale = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // see UIFill
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN counts as 0 (a ratio over an empty range).
    void SetFillAmount(float amount);

    Component* CopyTo(GameObject& target) const override;

  private:
    float fillAmount_ = 1;
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    std::string text;  // UTF-8
    float fontSize = 36;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    // Text too big for the node (after wrapping) shrinks, down to this size; 0 means 60% of
    // fontSize, and fontSize or more keeps the size (the text is then cut at the node's edges).
    float minFontSize = 0;

    // Every text is drawn this much larger (the player's larger text), shrinking to fit its node
    // as far as its own floor (ShrinkFloor), so it never comes out smaller than at 1.
    static inline float sizeScale = 1;

    // The floor the text may shrink to, in the text's own units.
    float ShrinkFloor() const {
        if (minFontSize <= 0) return fontSize * 0.6f;
        return minFontSize < fontSize ? minFontSize : fontSize;
    }

    Component* CopyTo(GameObject& target) const override;
};

// Multiplies its alpha into everything below it; can switch off interaction and hit tests of
// its subtree. A subtree at alpha 0 is not drawn but still takes the pointer unless
// blocksRaycasts is off.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// [SECTION] Controls

// A control that reacts to taps. The tap goes to the nearest control on or above the node the
// pointer hit, so a button's label or icon passes taps to the button. A control takes the pointer
// on its own rectangle even without a Graphic. While pressed, Graphics on its node are tinted by
// pressedColor; while not interactable, by disabledColor.
class Selectable : public Component {
  public:
    bool interactable = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // interactable, enabled, and no CanvasGroup above says otherwise.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

  protected:
    // A tap that pressed and released over this control while it was interactable.
    virtual void OnClick() = 0;

  private:
    friend struct detail::PointerEvents;
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    Event<> onClick;

    // The copy starts without listeners: each belongs to whoever added it.
    Component* CopyTo(GameObject& target) const override;

  protected:
    void OnClick() override { onClick.Invoke(); }
};

// A tap flips isOn. `graphic` (a checkmark node) is shown while on.
class Toggle : public Selectable {
  public:
    Ref<GameObject> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void Start() override { SetIsOnWithoutNotify(isOn_); }

  protected:
    void OnClick() override { SetIsOn(!isOn_); }

  private:
    bool isOn_ = false;
};

// A tap opens a list of its options below it, on top of the canvas ("Dropdown List", items
// "Item 0", "Item 1", ...); tapping an option picks it, tapping anywhere else closes the list.
class Dropdown : public Selectable {
  public:
    std::vector<std::string> options;
    Ref<Text> captionText;  // shows the picked option
    Event<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when the value changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(list_); }

    void Start() override { SetValueWithoutNotify(value_); }
    void OnDisable() override { Hide(); }

  protected:
    void OnClick() override;

  private:
    int value_ = 0;
    Ref<GameObject> list_;
};

// A one-line text entry. A tap focuses it; while focused it takes typed text, Backspace removes
// the last character, and Enter or a press anywhere else ends the edit (raising onEndEdit).
// `textComponent` shows the text; `placeholder` is shown while the text is empty.
class InputField : public Selectable {
  public:
    Ref<Text> textComponent;
    Ref<GameObject> placeholder;
    int characterLimit = 0;  // in characters (UTF-8 code points); 0 = none
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to characterLimit, control characters dropped; raises onValueChanged on a change.
    void SetText(std::string text);

    bool isFocused() const;
    void ActivateInputField();
    // Ends the edit (raising onEndEdit) when focused.
    void DeactivateInputField();

    void Start() override { Refresh(); }
    // Hiding a focused field drops the focus without onEndEdit: its listeners may be going too.
    void OnDisable() override;

  protected:
    void OnClick() override { ActivateInputField(); }

  private:
    void Refresh();
    std::string text_;
};

// [SECTION] Layout groups

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the node's active children inside its rectangle less the padding; children that
// stretch are left alone. childAlignment says where the block of children sits when it is
// smaller than the room. With fitContent the node's own size along the stacking direction
// (height for vertical lists and grids, width for horizontal lists) follows the children.
// The canvas applies layouts before every hit test and draw, but lays a group out again only
// when something it reads has changed: its node's size and pivot, its settings, or its
// children's order, activity, sizes, pivots and positions (a child moved by hand is put back).
// Apply does it now, whatever changed.
class LayoutGroup : public Component {
  public:
    Padding padding;
    TextAlign childAlignment = TextAlign::UpperLeft;
    bool fitContent = false;

    virtual void Apply() = 0;

  protected:
    // Appends the group's own settings that its placement reads (spacing, cells, ...) as bits;
    // true when it did. A group that returns false is laid out before every hit test and draw.
    virtual bool AppendLayoutSettings(std::vector<uint32_t>& out) const;

  private:
    friend void detail::ApplyLayoutIfChanged(LayoutGroup& group);
    std::vector<uint32_t> laidOutInputs_;  // what the last pass read; empty before the first
};

// Children stacked top to bottom (vertical) or left to right (horizontal), by their sizes.
// expandChildren gives every child the full inner width (vertical) or height (horizontal).
class VerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool expandChildren = false;
    void Apply() override;

  protected:
    bool AppendLayoutSettings(std::vector<uint32_t>& out) const override;
};

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool expandChildren = false;
    void Apply() override;

  protected:
    bool AppendLayoutSettings(std::vector<uint32_t>& out) const override;
};

// Children as cells of cellSize, row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    int columns = 0;  // 0: as many as fit the inner width
    void Apply() override;

  protected:
    bool AppendLayoutSettings(std::vector<uint32_t>& out) const override;
};

// [SECTION] Scroll lists

// A viewport that scrolls its `content` child by pointer drags on the allowed axes. What the
// content draws and hit tests is clipped to this node's rectangle. The content is clamped so it
// covers the viewport; content smaller than the viewport sits at its top (vertical) or left
// (horizontal) edge.
class ScrollRect : public Component {
  public:
    Ref<GameObject> content;
    bool horizontal = false;
    bool vertical = true;

    // Moves the content by `delta` canvas units, as a drag does, then clamps it.
    void ScrollBy(Vec2 delta);
};

// [SECTION] Layout files

// Builds the node tree of the layout file at `address` ("Layouts/Demo.json") under `parent` and
// returns its root, or null (with one line logged) when the file is missing or malformed; then
// nothing is built. A node is a JSON object, every member optional:
//   {"name": "Panel", "active": true, "position": [x, y], "size": [w, h], "pivot": [x, y],
//    "scale": s or [x, y], "stretch": false, "components": [{"type": "Image", ...}],
//    "children": [ ...nodes... ]}
// Component entries and their members (references name a node by its path from the node
// that holds the component; "" is the node itself):
//   Image       sprite, color [r, g, b(, a)], raycastTarget,
//               border [left, top, right, bottom] (sprite pixels, 0 or more; makes the image
//                     Sliced), borderScale (above 0),
//               fill {"method": "horizontal" | "vertical" | "radial360", "origin", "clockwise",
//                     "amount"} (makes the image Filled, sliced too when it has a border)
//   Text        text, fontSize, minFontSize, color, align ("UpperLeft" ... "LowerRight"), wrap,
//               bold, raycastTarget
//   Button      interactable
//   Toggle      interactable, isOn, graphic (reference)
//   Dropdown    interactable, options [...], value, caption (reference to a Text node)
//   InputField  interactable, text, characterLimit, textComponent (reference to a Text node),
//               placeholder (reference)
//   CanvasGroup alpha, interactable, blocksRaycasts
//   VerticalLayoutGroup, HorizontalLayoutGroup  spacing, expandChildren, padding [l, r, t, b],
//               childAlignment, fitContent
//   GridLayoutGroup  cellSize [w, h], spacing [x, y], columns, padding, childAlignment,
//               fitContent
//   ScrollRect  content (reference), horizontal, vertical
// Any other type is looked up among the component types readable from prefabs; an unknown one
// is warned about and skipped.
GameObject* LoadLayout(std::string_view address, Transform* parent);
// What LoadLayout would log against the layout text `text` of the file at `address`, or ""
// when it builds. The tree is built and destroyed at once under an inactive holder in the
// active scene, so no component wakes and nothing stays behind (the content check).
std::string CheckLayout(std::string_view address, std::string_view text);

// [SECTION] Taps by code (tests, the scripted player)

// Whether a tap at the centre of `node` would reach a control now: the node is active under a
// live canvas and drawn (no group above makes it transparent or switches interaction off), its
// centre lies on the canvas, the topmost node taking the pointer there is `node` or inside it,
// and the nearest control on that node or above it is interactable. What a player sees before
// tapping: a panel still off screen, a button under a popup or a greyed-out one is not tappable.
bool IsTappable(GameObject& node);

// True when the pointer is over a control a tap would reach now (an interactable one): what a
// desktop's hand cursor shows.
bool PointerOverControl();

// Taps `node` the way a finger does: the pointer goes down at the node's centre, `stepFrame`
// runs a frame, the pointer goes up, another frame runs; the real hit test decides. True when
// the tap's click reached a control on the node or above it; false when the node is inactive or
// not under a canvas, something above it took the tap, or the control ignored it.
bool TapNode(GameObject& node, const std::function<void()>& stepFrame);
// The same for the node FindNode(path) finds; false when there is none.
bool TapNode(std::string_view path, const std::function<void()>& stepFrame);

}  // namespace engine
