#include "ui/layout_nodes.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "ui/button_sound.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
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

GameObject* CloneNode(const GameObject& from, Transform* parent) {
    GameObject* to = GameObject::Create(from.name, parent);
    to->SetActive(from.activeSelf());
    to->transform().localPosition = from.transform().localPosition;
    to->transform().localScale = from.transform().localScale;
    if (auto* node = from.GetComponent<engine::UINode>()) {
        auto* copy = to->AddComponent<engine::UINode>();
        copy->size = node->size;
        copy->pivot = node->pivot;
        copy->stretch = node->stretch;
    }
    if (auto* image = from.GetComponent<Image>()) {
        auto* copy = to->AddComponent<Image>();
        copy->sprite = image->sprite;
        copy->color = image->color;
        copy->raycastTarget = image->raycastTarget;
        copy->type = image->type;
        copy->border = image->border;
        copy->borderScale = image->borderScale;
        copy->fillMethod = image->fillMethod;
        copy->fillOrigin = image->fillOrigin;
        copy->fillClockwise = image->fillClockwise;
        copy->SetFillAmount(image->fillAmount());
    }
    if (auto* text = from.GetComponent<Text>()) {
        auto* copy = to->AddComponent<Text>();
        copy->text = text->text;
        copy->color = text->color;
        copy->raycastTarget = text->raycastTarget;
        copy->fontSize = text->fontSize;
        copy->minFontSize = text->minFontSize;
        copy->align = text->align;
        copy->wrap = text->wrap;
        copy->bold = text->bold;
    }
    if (auto* button = from.GetComponent<engine::Button>()) {
        auto* copy = to->AddComponent<engine::Button>();
        copy->interactable = button->interactable;
        copy->pressedColor = button->pressedColor;
        copy->disabledColor = button->disabledColor;
    }
    if (auto* sound = from.GetComponent<ButtonSound>())
        to->AddComponent<ButtonSound>()->clipName = sound->clipName;
    for (engine::Transform* child : from.transform().children())
        CloneNode(child->gameObject(), &to->transform());
    return to;
}

}  // namespace ui_nodes
