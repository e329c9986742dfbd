// Controls: what buttons, toggles, dropdowns and input fields do with a tap.
#include <algorithm>

#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the top bits 10, so a byte that fails this test starts a code
// point.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Drops control characters (a one-line field) and cuts `text` after `limit` code points.
std::string Sanitize(std::string text, int limit) {
    // Runs before the count, so dropped characters use up none of the limit. The unsigned cast
    // keeps bytes from 0x80 up, which belong to multi-byte characters, from comparing as negative
    // and being erased.
    std::erase_if(text, [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    // Zero or a negative limit means unlimited length.
    if (limit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // Cuts at the first byte of the code point past the limit, so no sequence is split: with
        // limit 2, "aéb" has starts at 0, 1 and 3, and resize(3) keeps "aé".
        if (++count > limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

}  // namespace

// Starts at the control's own node and climbs to the root; one enabled, non-interactable group on
// the way is enough to block it, while a disabled group has no say.
bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        auto* group = t->gameObject().GetComponent<CanvasGroup>();
        if (group && group->enabled() && !group->interactable) return false;
    }
    return true;
}

// [SECTION] Button

Component* Button::CopyTo(GameObject& target) const {
    // Listeners on onClick are not carried over to the copy.
    auto* copy = target.AddComponent<Button>();
    copy->interactable = interactable;
    copy->pressedColor = pressedColor;
    copy->disabledColor = disabledColor;
    return copy;
}

// [SECTION] Toggle

void Toggle::SetIsOn(bool on) {
    bool changed = on != isOn_;
    SetIsOnWithoutNotify(on);
    if (changed) onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (GameObject* mark = graphic.get()) mark->SetActive(on);
}

// [SECTION] Dropdown

void Dropdown::SetValue(int value) {
    // Compared after clamping: with three options and value 2, SetValue(9) lands on 2 again and
    // raises no event.
    int before = value_;
    SetValueWithoutNotify(value);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int value) {
    // The cast comes before the subtraction because an unsigned size of 0 would wrap; an empty
    // list gives 0, a valid clamp range.
    int last = std::max(0, static_cast<int>(options.size()) - 1);
    value_ = std::clamp(value, 0, last);
    if (Text* caption = captionText.get())
        caption->text = options.empty() ? std::string() : options[value_];
}

void Dropdown::OnClick() {
    if (isExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (isExpanded() || options.empty()) return;
    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    if (!canvas) return;
    Rect own = WorldRect(gameObject());
    Vec2 itemSize = own.size();
    Vec2 origin = Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}}.center();

    // The list covers the whole canvas on top of everything: a tap outside the items lands on it
    // and closes the list.
    UINode* list = CreateUINode("Dropdown List", &canvas->transform());
    list->stretch = true;
    list->gameObject().AddComponent<Image>()->color = Color::Clear();
    // The callbacks hold a Ref and test it, since the dropdown may be gone when a tap arrives.
    Ref<Dropdown> self(this);
    list->gameObject().AddComponent<Button>()->onClick.Add([self] {
        if (self) self->Hide();
    });
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        UINode* item = CreateUINode(Str("Item ", i), &list->transform(), itemSize);
        // Items stack downwards from the control's lower edge: with own.min.y 500 and height 60,
        // item 0 is centred at 470 and item 1 at 410.
        Vec2 center{own.center().x, own.min.y - (static_cast<float>(i) + 0.5f) * itemSize.y};
        item->transform().localPosition = {center.x - origin.x, center.y - origin.y, 0};
        item->gameObject().AddComponent<Image>();
        item->gameObject().AddComponent<Button>()->onClick.Add([self, i] {
            if (!self) return;
            self->SetValue(i);
            self->Hide();
        });
        UINode* label = CreateUINode("Label", &item->transform());
        label->stretch = true;
        Text* text = label->gameObject().AddComponent<Text>();
        text->text = options[i];
        text->color = Color::Black();
        text->fontSize = itemSize.y * 0.5f;
    }
    list_ = &list->gameObject();
}

void Dropdown::Hide() {
    GameObject* list = list_.get();
    if (!list) return;
    // Cleared first, so a repeated Hide returns early.
    list_.Reset();
    // Deferred: Hide often runs inside a click on one of the list's own buttons.
    list->SetActive(false);
    Destroy(list);
}

// [SECTION] InputField

void InputField::SetText(std::string text) {
    // Cleaned before comparing, so input differing only in dropped characters raises no event.
    text = Sanitize(std::move(text), characterLimit);
    if (text == text_) return;
    text_ = std::move(text);
    Refresh();
    onValueChanged.Invoke(text_);
}

bool InputField::isFocused() const {
    return detail::PointerEvents::Get().focused == this;
}

void InputField::ActivateInputField() {
    auto& events = detail::PointerEvents::Get();
    if (events.focused == this) return;
    if (InputField* other = events.focused.get()) other->DeactivateInputField();
    events.focused = this;
}

void InputField::DeactivateInputField() {
    auto& events = detail::PointerEvents::Get();
    if (events.focused != this) return;
    // Focus is released before listeners run, so they see this field as unfocused and can focus
    // another.
    events.focused.Reset();
    onEndEdit.Invoke(text_);
}

// Drops focus without raising onEndEdit, unlike DeactivateInputField.
void InputField::OnDisable() {
    if (isFocused()) detail::PointerEvents::Get().focused.Reset();
}

void InputField::Refresh() {
    if (Text* shown = textComponent.get()) shown->text = text_;
    if (GameObject* hint = placeholder.get()) hint->SetActive(text_.empty());
}

}  // namespace engine
