// Pointer events: once a frame the pointer is hit-tested against the canvases and its press,
// release, click and drag go to the controls it landed on; typed text goes to the focused field.
#include <cmath>

#include "engine/core/frame_hooks.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// How far (canvas units) a press must travel inside a scroll list before it becomes a drag and
// stops being a tap.
constexpr float kDragThreshold = 20;
// How far (canvas units) one notch of the mouse wheel scrolls a list.
constexpr float kWheelNotch = 120;

// The topmost node under `at` that takes the pointer: canvases from the top, and inside one the
// last node drawn.
GameObject* Raycast(Vec2 at) {
    auto canvases = Canvas::All();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* hit = nullptr;
        detail::Walk(**it, false, [&](GameObject& go, const detail::NodeState& s) {
            if (!s.blocksRaycasts || !s.rect.Contains(at)) return;
            if (s.clipped && !s.clip.Contains(at)) return;
            if (detail::TakesPointer(go)) hit = &go;
        });
        if (hit) return hit;
    }
    return nullptr;
}

// The nearest enabled T on `node` or above it, up to its canvas.
template <class T>
T* NearestUp(GameObject* node) {
    for (Transform* t = node ? &node->transform() : nullptr; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (auto* c = go.GetComponent<T>(); c && c->enabled()) return c;
        if (go.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Removes the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty()) text.pop_back();
}

}  // namespace

namespace detail {

PointerEvents& PointerEvents::Get() {
    static PointerEvents events;
    return events;
}

void PointerEvents::Dispatch() {
    Vec2 at = Canvas::ScreenToCanvas(Input::mousePosition());
    // A press and its release may arrive in the same frame: handle them in that order.
    if (Input::GetMouseButtonDown(0)) Press(at);
    if (Input::GetMouseButton(0)) Move(at);
    if (Input::GetMouseButtonUp(0)) Release(at);
    // The wheel scrolls the list under the pointer as a drag the other way would: turned away,
    // the list goes back towards its top.
    if (Vec2 wheel = Input::mouseScrollDelta(); wheel.x != 0 || wheel.y != 0) {
        if (ScrollRect* list = NearestUp<ScrollRect>(Raycast(at)))
            list->ScrollBy({wheel.x * -kWheelNotch, wheel.y * -kWheelNotch});
    }
    Type();
}

void PointerEvents::Press(Vec2 at) {
    GameObject* hit = Raycast(at);
    pressHit = hit;
    pressed = NearestUp<Selectable>(hit);
    dragged = NearestUp<ScrollRect>(hit);
    down = true;
    dragging = false;
    pressPosition = lastPosition = at;
    // A press anywhere but on the focused field ends its edit.
    if (InputField* field = focused.get(); field && pressed != field) field->DeactivateInputField();
    if (Selectable* control = pressed.get(); control && control->IsInteractable())
        control->pressed_ = true;
}

void PointerEvents::Move(Vec2 at) {
    if (!down || !dragged) return;
    if (!dragging) {
        Vec2 d = at - pressPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y) <= kDragThreshold) return;
        // The finger is scrolling the list, not tapping what it started on.
        dragging = true;
        if (Selectable* control = pressed.get()) control->pressed_ = false;
        pressed.Reset();
    }
    dragged->ScrollBy(at - lastPosition);
    lastPosition = at;
}

void PointerEvents::Release(Vec2 at) {
    if (!down) return;
    down = false;
    dragging = false;
    dragged.Reset();
    Ref<GameObject> hitAtPress = pressHit;
    pressHit.Reset();
    Selectable* control = pressed.get();
    pressed.Reset();
    if (!control) return;
    control->pressed_ = false;
    // A click is a release over the same control that got the press.
    if (NearestUp<Selectable>(Raycast(at)) != control || !control->IsInteractable()) return;
    if (GameObject* node = tapNode.get(); node && hitAtPress) {
        tapLanded = hitAtPress->transform().IsChildOf(node->transform()) &&
                    node->transform().IsChildOf(control->transform());
    }
    control->OnClick();
}

void PointerEvents::Type() {
    InputField* field = focused.get();
    if (!field) return;
    if (!field->IsInteractable()) {
        field->DeactivateInputField();
        return;
    }
    const std::string& typed = Input::inputString();
    bool erase = Input::GetKeyDown(KeyCode::Backspace);
    if (!typed.empty() || erase) {
        std::string text = field->text() + typed;
        if (erase) EraseLastCharacter(text);
        field->SetText(std::move(text));
    }
    if (Input::GetKeyDown(KeyCode::Return)) field->DeactivateInputField();
}

void DispatchUIEvents() {
    PointerEvents::Get().Dispatch();
}

}  // namespace detail

// [SECTION] Taps by code (tests, the scripted player)

bool PointerOverControl() {
    Selectable* control =
        NearestUp<Selectable>(Raycast(Canvas::ScreenToCanvas(Input::mousePosition())));
    return control && control->IsInteractable();
}

bool IsTappable(GameObject& node) {
    if (!node.activeInHierarchy()) return false;
    auto state = detail::ComputeState(node);
    if (!state || state->alpha <= 0 || !state->interactable || !state->blocksRaycasts) return false;
    Vec2 at = state->rect.center();
    if (!Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}}.Contains(at)) return false;
    GameObject* hit = Raycast(at);
    if (!hit || !hit->transform().IsChildOf(node.transform())) return false;
    Selectable* control = NearestUp<Selectable>(hit);
    return control && node.transform().IsChildOf(control->transform()) && control->IsInteractable();
}

bool TapNode(GameObject& node, const std::function<void()>& stepFrame) {
    if (!node.activeInHierarchy()) return false;
    auto state = detail::ComputeState(node);
    if (!state) return false;
    Vec2 at = Canvas::CanvasToScreen(state->rect.center());
    auto& events = detail::PointerEvents::Get();
    events.tapNode = &node;
    events.tapLanded = false;
    Input::FeedPointer(at, true);
    stepFrame();
    Input::FeedPointer(at, false);
    stepFrame();
    events.tapNode.Reset();
    return events.tapLanded;
}

bool TapNode(std::string_view path, const std::function<void()>& stepFrame) {
    GameObject* node = FindNode(path);
    return node && TapNode(*node, stepFrame);
}

}  // namespace engine
