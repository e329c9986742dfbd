/*
 * Finds nodes by path and shows, hides, fills or hooks them, passing over what a layout lacks.
 */
#include "ui/layout_nodes.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

using engine::GameObject;
using engine::Transform;

namespace ui_nodes {

GameObject* Node(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void Show(GameObject* panel) {
    if (!panel) return;
    // Hide leaves the scale at zero, so it must be put back or the panel would come on invisible.
    panel->transform().localScale = engine::Vec3::One();
    panel->SetActive(true);
}

void Hide(GameObject* panel) {
    if (!panel) return;
    panel->transform().localScale = engine::Vec3::Zero();
    panel->SetActive(false);
}

engine::Tween FillTo(const engine::Ref<engine::Image>& image, float amount, float seconds) {
    // The tween runs on after this call, so its callbacks hold their own Ref and test it on each
    // use.
    engine::Ref<engine::Image> fill = image;
    return engine::tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
                             [fill](float v) {
                                 if (fill) fill->SetFillAmount(v);
                             },
                             amount, seconds)
        .SetTarget(fill.get());
}

void OnTap(GameObject& root, std::string_view path, std::function<void()> action) {
    if (auto* button = NodeComponent<engine::Button>(root, path)) {
        // The listener number that Add returns is dropped, so the action itself must cope with its
        // presenter being gone.
        button->onClick.Add(std::move(action));
    } else {
        engine::LogWarning("Layout: no button at ", path);
    }
}

}  // namespace ui_nodes
