// The interface's helpers over the nodes of its layout: finding a node or its component by
// path, and hooking a button.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/object.h"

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

// Hooks the button at `path` to `action`; a layout without it keeps working (and says so).
void OnTap(engine::GameObject& root, std::string_view path, std::function<void()> action);

}  // namespace ui_nodes
