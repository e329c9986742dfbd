#include "ui/layout_nodes.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/ui/ui.h"

using engine::GameObject;
using engine::Transform;

namespace ui_nodes {

GameObject* Node(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void OnTap(GameObject& root, std::string_view path, std::function<void()> action) {
    if (auto* button = NodeComponent<engine::Button>(root, path)) {
        button->onClick.Add(std::move(action));
    } else {
        engine::LogWarning("UIManager: the layout has no button at ", path);
    }
}

}  // namespace ui_nodes
