// Canvas geometry: the screen mapping, node placement, layout groups, scroll clamps and the draw
// list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/screen.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// Turns a tree of UI objects into rectangles in canvas units and then into a draw list.
// CanvasRootState seeds the walk, and ChildState derives a node's state from its parent's, so a
// parent has to be placed before its children. ChildState also runs the node's layout group before
// placing it, and clamps the content of a scroll list, so asking for a state can write sizes and
// local positions. Passes share three kinds of memory: the list of enabled canvases, the component
// lookup kept on a UINode, and the inputs recorded by a group's last layout.
std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Where the canvas's bottom-left corner lies in the window, in pixels.
Vec2 CanvasOrigin(float scale) {
    return {(static_cast<float>(Screen::width) - kCanvasWidth * scale) * 0.5f,
            (static_cast<float>(Screen::height) - kCanvasHeight * scale) * 0.5f};
}

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Disjoint rectangles give an empty result, not an inverted one: x ranges 0..10 and 20..30 yield
// min 20 and max 10, and max is then raised to 20, for a width of 0.
Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
           {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
    r.max = {std::max(r.max.x, r.min.x), std::max(r.max.y, r.min.y)};
    return r;
}

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Puts the pivot and rectangle of a node with `node` (may be null) and transform `t` into `s`.
void Place(const detail::NodeState& parent, const UINode* node, const Transform& t,
           detail::NodeState& s) {
    Vec2 pivot = node ? node->pivot : Vec2{0.5f, 0.5f};
    s.size = node ? node->size : Vec2{};
    s.scale = Mul(parent.scale, {t.localScale.x, t.localScale.y});
    // A stretched node anchors at its own pivot fraction of the parent's rectangle, so with pivot
    // 0.5 and local position 0 it sits on the parent's centre. Any other node is measured from the
    // parent's pivot point.
    Vec2 anchor = node && node->stretch ? parent.rect.min + Mul(parent.rect.size(), pivot)
                                        : parent.pivotPoint;
    // The offset uses the parent's scale, not the node's own: a local x of 10 under a parent scale
    // of 2 moves the pivot by 20. The node's own scale only affects its extent, around that pivot.
    s.pivotPoint = anchor + Mul({t.localPosition.x, t.localPosition.y}, parent.scale);
    Vec2 extent = Mul(s.size, s.scale);
    Vec2 a = s.pivotPoint - Mul(pivot, extent);
    Vec2 b = a + extent;
    // A negative scale mirrors the rectangle; keep min below max.
    s.rect = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// How far the content must move (canvas units) to cover the viewport on the scrolling axes.
Vec2 ClampShift(const ScrollRect& scroll, const Rect& viewport, const Rect& content) {
    // Content at least as large as the viewport may move anywhere that leaves no gap. With a
    // viewport of 0..100 and content at 20..220, the allowed shift is -120..-20, so 0 is clamped
    // to -20; content at -30..170 allows -70..30 and stays put. Smaller content is pinned to the
    // left or top edge, since the range would be reversed for it.
    Vec2 shift;
    Vec2 v = viewport.size(), c = content.size();
    if (scroll.horizontal) {
        shift.x = c.x >= v.x
                      ? Clamp(0, viewport.max.x - content.max.x, viewport.min.x - content.min.x)
                      : viewport.min.x - content.min.x;
    }
    if (scroll.vertical) {
        shift.y = c.y >= v.y
                      ? Clamp(0, viewport.max.y - content.max.y, viewport.min.y - content.min.y)
                      : viewport.max.y - content.max.y;
    }
    return shift;
}

// [SECTION] Layout helpers

struct LaidOut {
    Transform* transform;
    UINode* node;  // may be null: a size-0 child
    // A working copy of the node's size. A pass that resizes a child must write both this and the
    // node, because PlaceChild reads only the copy.
    Vec2 size;
    Vec2 pivot;
};

// Collects the children a group arranges, in child order. Inactive children take no room, and
// stretched ones are left out because ChildState sizes them from their parent.
std::vector<LaidOut> LaidOutChildren(GameObject& group) {
    std::vector<LaidOut> out;
    for (Transform* t : group.transform().children()) {
        GameObject& child = t->gameObject();
        if (!child.activeSelf()) continue;
        UINode* node = child.GetComponent<UINode>();
        if (node && node->stretch) continue;
        out.push_back({t, node, node ? node->size : Vec2{}, node ? node->pivot : Vec2{0.5f, 0.5f}});
    }
    return out;
}

// The room inside a group's node, in its local units (origin at its pivot).
struct Room {
    float left, right, top, bottom;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

// Example: a width of 200 with pivot 0.5 and paddings of 10 gives left -90 and right 90. Padding
// larger than the node makes width() or height() negative.
Room InnerRoom(const UINode& node, const Padding& p) {
    return {-node.pivot.x * node.size.x + p.left, (1 - node.pivot.x) * node.size.x - p.right,
            (1 - node.pivot.y) * node.size.y - p.top, -node.pivot.y * node.size.y + p.bottom};
}

// Where the block of children sits in spare room: x 0 left .. 1 right, y 0 top .. 1 bottom.
Vec2 AlignFractions(TextAlign align) {
    // Relies on TextAlign listing its values in rows of three, left to right and top to bottom:
    // value 5 gives column 2 and row 1, so (1, 0.5), right and middle. The integer division is
    // intended.
    int i = static_cast<int>(align);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

// Sets the local position that puts a child's upper-left corner at (left, top).
void PlaceChild(const LaidOut& c, float left, float top) {
    // A child 100 wide with pivot 0.5 placed at left 0 gets x 50. Only x and y are written, and
    // the child's local scale plays no part.
    c.transform->localPosition.x = left + c.pivot.x * c.size.x;
    c.transform->localPosition.y = top - (1 - c.pivot.y) * c.size.y;
}

// Shared by the vertical and horizontal groups: sums the children along the main axis, fits the
// group to them if asked, then places them one after another from the top or left. Without a
// UINode on the group there is no room to lay out in, so nothing happens.
void ApplyLinear(LayoutGroup& group, bool vertical, float spacing, bool expand) {
    UINode* self = group.gameObject().GetComponent<UINode>();
    if (!self) return;
    std::vector<LaidOut> kids = LaidOutChildren(group.gameObject());
    // The empty case is split off because size() - 1 is unsigned and would wrap round. Three
    // children of 20 with spacing 5 total 70.
    float total = kids.empty() ? 0 : spacing * static_cast<float>(kids.size() - 1);
    for (const LaidOut& c : kids)
        total += vertical ? c.size.y : c.size.x;
    const Padding& p = group.padding;
    if (group.fitContent) {
        if (vertical)
            self->size.y = total + p.top + p.bottom;
        else
            self->size.x = total + p.left + p.right;
    }
    // Taken after fitContent has resized the node, since the edges depend on its size. Once
    // fitted, the main axis has no spare room and alignment moves nothing along it.
    Room room = InnerRoom(*self, p);
    Vec2 align = AlignFractions(group.childAlignment);
    if (vertical) {
        // In a room 100 high, a block of 70 aligned to the middle starts 0.5 * 30 = 15 below the
        // top. If the block is larger than the room, the spare is negative and the block sticks
        // out according to the alignment.
        float top = room.top - align.y * (room.height() - total);
        for (LaidOut& c : kids) {
            // Expansion works across the main axis only. A child without a UINode has no size to
            // store, so it stays at 0.
            if (expand && c.node) c.size.x = c.node->size.x = room.width();
            PlaceChild(c, room.left + align.x * (room.width() - c.size.x), top);
            top -= c.size.y + spacing;
        }
    } else {
        float left = room.left + align.x * (room.width() - total);
        for (LaidOut& c : kids) {
            if (expand && c.node) c.size.y = c.node->size.y = room.height();
            PlaceChild(c, left, room.top - align.y * (room.height() - c.size.y));
            left += c.size.x + spacing;
        }
    }
}

}  // namespace

// [SECTION] Canvas

Canvas::~Canvas() {
    // Also done in OnDisable; erasing an absent pointer does nothing, and a pointer left in the
    // list would dangle.
    std::erase(LiveCanvases(), this);
}

void Canvas::OnEnable() {
    // The order of enabling decides the order among canvases with equal sortOrder, since All()
    // sorts this list stably.
    LiveCanvases().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(LiveCanvases(), this);
}

// Returns a sorted copy, so a caller can enable or disable canvases while going through it.
std::vector<Canvas*> Canvas::All() {
    // A handful of canvases, nearly always in order already: an insertion sort (stable, as the
    // order of equal sort orders matters) without the merge sort's buffer.
    std::vector<Canvas*> out = LiveCanvases();
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && c->sortOrder < out[j - 1]->sortOrder; --j)
            out[j] = out[j - 1];
        out[j] = c;
    }
    return out;
}

// The smaller ratio, so the whole canvas fits in the window. A window twice as wide and three
// times as high as the canvas gives 2, and CanvasOrigin splits the height left over evenly between
// bottom and top.
float Canvas::ScaleFactor() {
    return std::min(static_cast<float>(Screen::width) / kCanvasWidth,
                    static_cast<float>(Screen::height) / kCanvasHeight);
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixels) {
    float scale = ScaleFactor();
    // A window without area has scale 0 and no usable mapping; returning here avoids the division
    // below.
    if (scale <= 0) return {};
    return (pixels - CanvasOrigin(scale)) * (1 / scale);
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) {
    float scale = ScaleFactor();
    return CanvasOrigin(scale) + canvas * scale;
}

void Canvas::BuildDrawList(UIDrawList& out) {
    // Nothing draws outside the canvas: a window of another shape than the canvas (a tall
    // phone, a landscape desktop) shows the space around it, where panels wait off screen until
    // they slide in. (Taps are not cut: a panel sliding in takes them as it comes.)
    const Rect canvasRect{{0, 0}, {kCanvasWidth, kCanvasHeight}};
    // Items are appended to `out`, which is not cleared here, in the order the walk reaches the
    // nodes.
    detail::Walk(*this, true, [&out, &canvasRect](GameObject& go, const detail::NodeState& s) {
        Vec2 extent = s.rect.size();
        // Also drops plain objects below the canvas, as a node without a UINode is placed with
        // size 0.
        if (extent.x <= 0 || extent.y <= 0) return;
        const Rect clip = s.clipped ? Intersect(s.clip, canvasRect) : canvasRect;
        if (!Overlaps(s.rect, clip)) return;
        const detail::NodeParts& parts = detail::PartsOf(go, s.node);
        if (parts.graphics.empty()) return;
        Color tint = Color::White();
        if (Selectable* control = parts.control; control && control->enabled()) {
            // Disabled wins over pressed. A control counts as disabled by its own flag or through
            // a canvas group on it or above it.
            if (!control->interactable || !s.interactable)
                tint = control->disabledColor;
            else if (control->isPressed())
                tint = control->pressedColor;
        }
        for (const detail::NodeParts::GraphicPart& part : parts.graphics) {
            Graphic* graphic = part.graphic;
            if (!graphic->enabled()) continue;
            UIDrawItem item;
            item.min = s.rect.min;
            item.max = s.rect.max;
            const Color& c = graphic->color;
            // Alpha is the product of graphic, tint and groups: 0.8 * 1 * 0.5 gives 0.4. The tint
            // applies to every graphic on the control's object, but not to its children.
            item.color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * s.alpha};
            if (item.color.a <= 0) continue;
            // Set even for nodes outside any scroll list, which are cut at the canvas edge.
            item.clip = true;
            item.clipMin = clip.min;
            item.clipMax = clip.max;
            if (Image* image = part.image) {
                item.sprite = image->sprite;
                item.fill.filled = image->type == Image::Type::Filled;
                item.fill.method = image->fillMethod;
                item.fill.origin = image->fillOrigin;
                item.fill.clockwise = image->fillClockwise;
                item.fill.amount = image->fillAmount();
                // A radial fill cuts the whole sprite; slicing applies to the other kinds.
                bool radial = item.fill.filled && image->fillMethod == FillMethod::Radial360;
                item.slice.sliced = image->type == Image::Type::Sliced ||
                                    (item.fill.filled && !radial && !image->border.IsZero());
                item.slice.border = image->border;
                // Corners grow and shrink with the node, as its text does.
                item.slice.scale =
                    image->borderScale * std::min(std::abs(s.scale.x), std::abs(s.scale.y));
            } else if (Text* text = part.text) {
                if (text->text.empty()) continue;
                item.kind = UIDrawItem::Kind::Text;
                item.text = text->text;
                // Text follows the vertical scale alone, as an absolute value, so a mirrored node
                // still gets a positive font size.
                item.fontSize = text->fontSize * Text::sizeScale * std::abs(s.scale.y);
                item.minFontSize = text->ShrinkFloor() * std::abs(s.scale.y);
                item.align = text->align;
                item.wrap = text->wrap;
                item.bold = text->bold;
            }
            out.push_back(std::move(item));
        }
    });
}

// [SECTION] Nodes

UINode* CreateUINode(std::string name, Transform* parent, Vec2 size) {
    UINode* node = GameObject::Create(std::move(name), parent)->AddComponent<UINode>();
    node->size = size;
    return node;
}

// Not a plain read: ComputeState brings the layouts from the canvas down to the node up to date
// first. A node under no canvas gives an empty rectangle.
Rect WorldRect(GameObject& node) {
    auto state = detail::ComputeState(node);
    return state ? state->rect : Rect{};
}

GameObject* FindNode(std::string_view path) {
    auto canvases = Canvas::All();
    // All() sorts upwards, so going backwards lets the canvas with the highest sortOrder win when
    // several contain the path.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (Transform* t = (*it)->transform().Find(path)) return &t->gameObject();
    }
    return nullptr;
}

// The cached parts_ are left out on purpose: they point at components of the source object, and
// the copy must look up its own.
Component* UINode::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<UINode>();
    copy->size = size;
    copy->pivot = pivot;
    copy->stretch = stretch;
    return copy;
}

Component* Image::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<Image>();
    copy->color = color;
    copy->raycastTarget = raycastTarget;
    copy->sprite = sprite;
    copy->type = type;
    copy->border = border;
    copy->borderScale = borderScale;
    copy->fillMethod = fillMethod;
    copy->fillOrigin = fillOrigin;
    copy->fillClockwise = fillClockwise;
    copy->fillAmount_ = fillAmount_;
    return copy;
}

Component* Text::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<Text>();
    copy->color = color;
    copy->raycastTarget = raycastTarget;
    copy->text = text;
    copy->fontSize = fontSize;
    copy->align = align;
    copy->wrap = wrap;
    copy->bold = bold;
    copy->minFontSize = minFontSize;
    return copy;
}

void Image::SetFillAmount(float amount) {
    // NaN is turned into 0 before clamping; 1.5 becomes 1.
    fillAmount_ = std::isnan(amount) ? 0 : Clamp01(amount);
}

// [SECTION] Layout groups

void VerticalLayoutGroup::Apply() {
    ApplyLinear(*this, true, spacing, expandChildren);
}

void HorizontalLayoutGroup::Apply() {
    ApplyLinear(*this, false, spacing, expandChildren);
}

void GridLayoutGroup::Apply() {
    UINode* self = gameObject().GetComponent<UINode>();
    if (!self) return;
    std::vector<LaidOut> kids = LaidOutChildren(gameObject());
    int count = static_cast<int>(kids.size());
    Room room = InnerRoom(*self, padding);
    int perRow = columns;
    if (perRow <= 0) {
        float step = cellSize.x + spacing.x;
        // One spacing is added to the width because the last cell needs no gap after it. Width
        // 320, cells of 100 and spacing 10 give 330 / 110 = 3 columns, where 320 / 110 would give
        // only 2.
        perRow = step > 0 ? static_cast<int>(std::floor((room.width() + spacing.x) / step)) : 1;
        // A room narrower than one cell still gets one column, which also keeps the divisions by
        // perRow valid.
        perRow = std::max(perRow, 1);
    }
    // Rounds up: 7 children at 3 per row need 3 rows, and no children need none.
    int rows = (count + perRow - 1) / perRow;
    // With less than one full row, the block is only as wide as the cells present, so alignment
    // centres or right-aligns what is really there.
    int used = std::min(count, perRow);
    float blockWidth = used > 0 ? used * cellSize.x + (used - 1) * spacing.x : 0;
    float blockHeight = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
    // Only the height is fitted, as the column count may have come from the width. The room is
    // then taken again because its top and bottom moved with the size.
    if (fitContent) {
        self->size.y = blockHeight + padding.top + padding.bottom;
        room = InnerRoom(*self, padding);
    }
    Vec2 align = AlignFractions(childAlignment);
    float left = room.left + align.x * (room.width() - blockWidth);
    float top = room.top - align.y * (room.height() - blockHeight);
    // Child 4 at 3 per row lands in column 1 of row 1. A short last row starts at the same left
    // edge as the others, and every child takes the cell size, whatever its own was.
    for (int i = 0; i < count; ++i) {
        LaidOut& c = kids[i];
        if (c.node) c.node->size = cellSize;
        c.size = cellSize;
        PlaceChild(c, left + (i % perRow) * (cellSize.x + spacing.x),
                   top - (i / perRow) * (cellSize.y + spacing.y));
    }
}

namespace {

// Appends bits to a vector.
struct BitsWriter {
    std::vector<uint32_t>& out;
    void operator()(uint32_t v) { out.push_back(v); }
};

// Compares bits with what a vector holds from `at` on, writing nothing.
struct BitsChecker {
    const std::vector<uint32_t>& in;
    size_t at;
    bool same = true;
    void operator()(uint32_t v) {
        // `at` keeps counting after a mismatch or past the end, so the caller can compare it with
        // the recorded length afterwards.
        same = same && at < in.size() && in[at] == v;
        ++at;
    }
};

template <class Sink>
void Bits(Sink& sink, float v) {
    // Comparing bit patterns makes a NaN equal to itself, so it does not force a new layout each
    // time. 0 and -0 count as different, which costs no more than an extra pass.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    sink(bits);
}

template <class Sink>
void Bits(Sink& sink, Vec2 v) {
    Bits(sink, v.x);
    Bits(sink, v.y);
}

template <class Sink>
void Bits(Sink& sink, const void* p) {
    // Widened to 64 bits first, so that a pointer is two words on any platform and the shift by 32
    // stays defined where pointers have 32 bits.
    uint64_t bits = reinterpret_cast<uintptr_t>(p);
    sink(static_cast<uint32_t>(bits));
    sink(static_cast<uint32_t>(bits >> 32));
}

// What a layout pass reads besides the group's own settings, as bits: its padding, alignment
// and node, and its children in order.
template <class Sink>
void LayoutReads(const LayoutGroup& group, Sink& sink) {
    // Writer and checker both run through this one function, so recorded and current words line
    // up. Anything new that an Apply reads has to be added here or in AppendLayoutSettings, or a
    // change to it would not trigger a layout.
    const Padding& p = group.padding;
    for (float v : {p.left, p.right, p.top, p.bottom})
        Bits(sink, v);
    sink(static_cast<uint32_t>(group.childAlignment));
    sink(group.fitContent ? 1 : 0);
    const UINode* self = group.gameObject().GetComponent<UINode>();
    Bits(sink, self);
    if (self) {
        Bits(sink, self->size);
        Bits(sink, self->pivot);
    }
    for (const Transform* t : group.transform().children()) {
        const GameObject& child = t->gameObject();
        Bits(sink, t);
        // The flag is recorded even for an inactive child, so switching it on triggers a layout.
        // Its other values are skipped, as no pass reads them.
        sink(child.activeSelf() ? 1 : 0);
        if (!child.activeSelf()) continue;
        const UINode* node = child.GetComponent<UINode>();
        Bits(sink, node);
        if (node) {
            sink(node->stretch ? 1 : 0);
            Bits(sink, node->size);
            Bits(sink, node->pivot);
        }
        // Positions are results of the pass, but recording them means that a child moved by other
        // code is noticed and put back.
        Bits(sink, Vec2{t->localPosition.x, t->localPosition.y});
    }
}

void AppendBits(std::vector<uint32_t>& out, float v) {
    BitsWriter w{out};
    Bits(w, v);
}

void AppendBits(std::vector<uint32_t>& out, Vec2 v) {
    BitsWriter w{out};
    Bits(w, v);
}

}  // namespace

// False means that the settings cannot be reported, so ApplyLayoutIfChanged runs Apply on every
// call. A group type that overrides this must append every setting its Apply reads beyond those in
// LayoutReads.
bool LayoutGroup::AppendLayoutSettings(std::vector<uint32_t>& /*out*/) const {
    return false;
}

bool VerticalLayoutGroup::AppendLayoutSettings(std::vector<uint32_t>& out) const {
    AppendBits(out, spacing);
    out.push_back(expandChildren ? 1 : 0);
    return true;
}

bool HorizontalLayoutGroup::AppendLayoutSettings(std::vector<uint32_t>& out) const {
    AppendBits(out, spacing);
    out.push_back(expandChildren ? 1 : 0);
    return true;
}

bool GridLayoutGroup::AppendLayoutSettings(std::vector<uint32_t>& out) const {
    AppendBits(out, cellSize);
    AppendBits(out, spacing);
    out.push_back(static_cast<uint32_t>(columns));
    return true;
}

// [SECTION] Scroll lists

void ScrollRect::ScrollBy(Vec2 delta) {
    GameObject* target = content.get();
    if (!target) return;
    auto viewport = detail::ComputeState(gameObject());
    if (!viewport) return;
    Transform& t = target->transform();
    // `delta` is in canvas units and the local position in the viewport's: 30 at scale 2 moves the
    // content by 15. An axis with scale 0 is skipped, as it cannot be converted.
    if (horizontal && viewport->scale.x != 0) t.localPosition.x += delta.x / viewport->scale.x;
    if (vertical && viewport->scale.y != 0) t.localPosition.y += delta.y / viewport->scale.y;
    // Placing the content applies the clamp.
    detail::ChildState(gameObject(), *viewport, *target);
}

// [SECTION] Node states

namespace detail {

namespace {

// Records components whether or not they are enabled; the users of the record test enabled() at
// the time of use. The graphics keep component order, which becomes their draw order within the
// node.
void FindParts(const GameObject& object, NodeParts& p) {
    p.layout = object.GetComponent<LayoutGroup>();
    p.scroll = object.GetComponent<ScrollRect>();
    p.group = object.GetComponent<CanvasGroup>();
    p.control = object.GetComponent<Selectable>();
    p.graphics.clear();
    for (const auto& component : object.components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()))
            p.graphics.push_back(
                {graphic, dynamic_cast<Image*>(graphic), dynamic_cast<Text*>(graphic)});
    }
}

const ScrollRect* EnabledScroll(const NodeParts& parts) {
    return parts.scroll && parts.scroll->enabled() ? parts.scroll : nullptr;
}

// Alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25, while the two flags can only be
// turned off: a group cannot restore what one above it took away. For the root, the incoming
// values are ignored.
void ApplyGroup(const CanvasGroup* group, NodeState& s, bool root) {
    if (!group || !group->enabled()) return;
    s.alpha = root ? Clamp01(group->alpha) : s.alpha * Clamp01(group->alpha);
    s.interactable = (root || s.interactable) && group->interactable;
    s.blocksRaycasts = (root || s.blocksRaycasts) && group->blocksRaycasts;
}

}  // namespace

// The result for an object without a UINode is overwritten by the next such call, so copy what is
// needed before anything else is looked up.
const NodeParts& PartsOf(GameObject& object, UINode* node) {
    if (!node) {
        // Rare (a plain object in a canvas): looked up every time, into one scratch record.
        static NodeParts scratch;
        FindParts(object, scratch);
        return scratch;
    }
    NodeParts& p = node->parts_;
    // The lookup is repeated only when components were added or removed since, as told by the
    // version of the object's component list.
    if (!p.found || p.version != object.componentListVersion()) {
        FindParts(object, p);
        p.version = object.componentListVersion();
        p.found = true;
    }
    return p;
}

// The root always covers the full canvas area; the canvas object's own transform and node size are
// not consulted.
NodeState CanvasRootState(GameObject& canvasObject) {
    NodeState s;
    s.rect = {{0, 0}, {kCanvasWidth, kCanvasHeight}};
    s.pivotPoint = s.rect.center();
    s.size = s.rect.size();
    s.node = canvasObject.GetComponent<UINode>();
    const NodeParts& parts = PartsOf(canvasObject, s.node);
    ApplyGroup(parts.group, s, true);
    s.scroll = EnabledScroll(parts);
    return s;
}

NodeState ChildState(GameObject& /*parentObject*/, const NodeState& parent, GameObject& child) {
    UINode* node = child.GetComponent<UINode>();
    // Copied: a layout pass may look up other nodes, and a node without a UINode has its parts
    // in a scratch record.
    const NodeParts& found = PartsOf(child, node);
    LayoutGroup* layout = found.layout;
    CanvasGroup* group = found.group;
    ScrollRect* ownScroll = found.scroll;
    // Must come before the layout, which reads this size to find its room.
    if (node && node->stretch) node->size = parent.size;
    // Must come before Place, as fitContent may change the node's size. It also sets the
    // children's local positions, which are read when they are placed in turn.
    if (layout && layout->enabled()) ApplyLayoutIfChanged(*layout);

    // Starting from a copy passes down the alpha, the flags and the clip.
    NodeState s = parent;
    s.node = node;
    Transform& t = child.transform();
    Place(parent, node, t, s);
    // The parent's scroll list was looked up when the parent was placed: still current, since
    // laying out this child adds and removes no components.
    if (const ScrollRect* scroll = parent.scroll) {
        // Nested lists clip to the common part of their viewports. The list's own node is not cut
        // by its own rectangle, only what lies below it.
        s.clip = parent.clipped ? Intersect(parent.clip, parent.rect) : parent.rect;
        s.clipped = true;
        // The shift is in canvas units, so it is divided by the parent's scale (-20 at scale 2 is
        // -10 locally) and stored in the transform, where it persists. The second Place is needed
        // because the rectangle was computed from the old position.
        if (scroll->content == &child) {
            Vec2 shift = ClampShift(*scroll, parent.rect, s.rect);
            if (parent.scale.x != 0) t.localPosition.x += shift.x / parent.scale.x;
            if (parent.scale.y != 0) t.localPosition.y += shift.y / parent.scale.y;
            Place(parent, node, t, s);
        }
    }
    ApplyGroup(group, s, false);
    // Replaces the value copied from the parent. Otherwise grandchildren would be treated as
    // children of the outer list and clipped to the wrong rectangle.
    s.scroll = ownScroll && ownScroll->enabled() ? ownScroll : nullptr;
    return s;
}

void ApplyLayoutIfChanged(LayoutGroup& group) {
    // Reused between calls: only the main thread lays out.
    static std::vector<uint32_t> inputs;
    inputs.clear();
    if (!group.AppendLayoutSettings(inputs)) {
        group.Apply();
        return;
    }
    // Checked in place against what the last pass read: nothing is written when nothing changed.
    std::vector<uint32_t>& last = group.laidOutInputs_;
    // The settings form the front of the record, so they are compared first and the children are
    // only read if they match.
    if (last.size() >= inputs.size() && std::equal(inputs.begin(), inputs.end(), last.begin())) {
        BitsChecker check{last, inputs.size()};
        LayoutReads(group, check);
        // Both tests are needed: if the last child was removed, the words still read may all
        // match, but fewer are read than were recorded.
        if (check.same && check.at == last.size()) return;
    }
    group.Apply();
    // What the pass wrote (positions, sizes) is part of what the next one would read.
    last.clear();
    group.AppendLayoutSettings(last);
    BitsWriter write{last};
    LayoutReads(group, write);
}

// Climbs to the nearest canvas, then places every node on the way back down, so that layouts and
// scroll clamps above the node are applied before its own state is taken. Empty if there is no
// canvas on the way up.
std::optional<NodeState> ComputeState(GameObject& node) {
    std::vector<GameObject*> chain;
    for (Transform* t = &node.transform(); t; t = t->parent()) {
        chain.push_back(&t->gameObject());
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    if (!chain.back()->GetComponent<Canvas>()) return std::nullopt;
    NodeState s = CanvasRootState(*chain.back());
    // Counts down safely with an unsigned index: a chain of 3 places entries 1 and 0, and a chain
    // holding just the canvas places nothing.
    for (size_t i = chain.size() - 1; i-- > 0;)
        s = ChildState(*chain[i + 1], s, *chain[i]);
    return s;
}

// A graphic counts only if it is a raycast target, while an enabled control or scroll list takes
// the pointer even with nothing to draw. Canvas groups are not considered here; their
// blocksRaycasts result is in the NodeState.
bool TakesPointer(const GameObject& object) {
    for (const auto& component : object.components()) {
        Component* c = component.get();
        if (!c->enabled()) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c)) {
            if (graphic->raycastTarget) return true;
        } else if (dynamic_cast<Selectable*>(c) || dynamic_cast<ScrollRect*>(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace detail
}  // namespace engine
