// Internals of the UI module shared by its .cpp files; promises nothing to anyone else.
#pragma once

#include <optional>

#include "engine/ui/ui.h"

namespace engine::detail {

// Where a node ends up once its ancestors are placed, and what its groups allow.
struct NodeState {
    Rect rect;
    Vec2 pivotPoint;   // canvas units
    Vec2 scale{1, 1};  // accumulated local scales
    Vec2 size;         // unscaled
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
    UINode* node = nullptr;              // the node's UINode, if it has one
    const ScrollRect* scroll = nullptr;  // the node's enabled scroll list, which clips its children
};

NodeState CanvasRootState(GameObject& canvasObject);
// The state of `child` under `parentObject`: the child's layout group and its parent's scroll
// clamp are applied first, since both move or resize what is being placed.
NodeState ChildState(GameObject& parentObject, const NodeState& parent, GameObject& child);
// Through the parent chain from the nearest canvas; nullopt when there is none.
std::optional<NodeState> ComputeState(GameObject& node);

// Visits the active nodes of `canvas` in draw order. With skipTransparent, a subtree whose alpha
// reaches 0 is left out. A node that carries a canvas of its own is left out with its subtree:
// that canvas draws and takes the pointer in its own turn.
template <class Fn>
void WalkNode(GameObject& object, const NodeState& state, bool skipTransparent, Fn& visit) {
    if (skipTransparent && state.alpha <= 0) return;
    visit(object, state);
    for (Transform* t : object.transform().children()) {
        GameObject& child = t->gameObject();
        if (!child.activeSelf() || child.GetComponent<Canvas>()) continue;
        WalkNode(child, ChildState(object, state, child), skipTransparent, visit);
    }
}

template <class Fn>
void Walk(Canvas& canvas, bool skipTransparent, Fn&& visit) {
    GameObject& root = canvas.gameObject();
    WalkNode(root, CanvasRootState(root), skipTransparent, visit);
}

// The pointer's progress through a tap or drag, and the focused input field.
struct PointerEvents {
    static PointerEvents& Get();

    Ref<GameObject> pressHit;  // the node the press landed on
    Ref<Selectable> pressed;   // the control that got the press
    Ref<ScrollRect> dragged;   // the scroll list a drag would move
    Vec2 pressPosition;        // canvas units
    Vec2 lastPosition;
    bool down = false;
    bool dragging = false;
    Ref<InputField> focused;
    // TapNode's node, and whether a click reached a control on or above it from a press that
    // landed on it or inside it. Judged when the click happens: the click may destroy both.
    Ref<GameObject> tapNode;
    bool tapLanded = false;

    void Dispatch();
    void Press(Vec2 at);
    void Move(Vec2 at);
    void Release(Vec2 at);
    void Type();
};

// Whether the pointer can land on this node itself (not counting its groups or clip).
bool TakesPointer(const GameObject& object);

}  // namespace engine::detail
