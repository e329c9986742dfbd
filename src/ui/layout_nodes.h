// The presenters' helpers over the nodes of their layout: finding a node or its component by
// path, showing and hiding a panel, filling a picture, and hooking a button.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/object.h"

namespace engine {
class Image;
class Tween;
}  // namespace engine
class GamePlayActions;

namespace ui_nodes {

// The node at `path` below `root`, or null.
engine::GameObject* Node(engine::GameObject& root, std::string_view path);

template <class T>
T* NodeComponent(engine::GameObject& root, std::string_view path) {
    engine::GameObject* node = Node(root, path);
    return node ? node->GetComponent<T>() : nullptr;
}

inline void SetActive(const engine::Ref<engine::GameObject>& node, bool active) {
    if (node) node->SetActive(active);
}

// A panel shows by coming on at scale 1 and goes by snapping to scale 0 and switching off, so a
// panel that is away is neither drawn nor tappable. Both skip a null panel.
void Show(engine::GameObject* panel);
void Hide(engine::GameObject* panel);

// A tween of `image`'s fill amount to `amount` over `seconds`, owned by the image.
engine::Tween FillTo(const engine::Ref<engine::Image>& image, float amount, float seconds);

// Hooks the button at `path` to `action`; a layout without it keeps working (and says so).
void OnTap(engine::GameObject& root, std::string_view path, std::function<void()> action);

// Hooks the button at `path` to run `action(level)` on the level `presenter` holds in its
// gamePlayManager (a member of GamePlayActions or a callable); a tap does nothing once the
// presenter or its level has gone, or before the presenter has a level.
template <class Presenter, class Action>
void OnTapLevel(engine::GameObject& root, std::string_view path, Presenter* presenter,
                Action action) {
    engine::Ref<Presenter> self(presenter);
    OnTap(root, path, [self, action = std::move(action)] {
        if (self && self->gamePlayManager) std::invoke(action, *self->gamePlayManager);
    });
}

}  // namespace ui_nodes
