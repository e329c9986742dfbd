/*
 * Turns a key press into a pointer tap spread over two calls of Update. The first finds a shortcut
 * whose key went down, has Target resolve it to a control, and feeds the press; the next feeds the
 * release. tapping_ and tapAt_ carry the tap between them, so only one is in flight at a time.
 */
#include "app/keyboard_shortcuts.h"

#include "app/scripted_player.h"
#include "engine/ui/ui.h"

namespace app {

std::vector<KeyboardShortcuts::Shortcut> KeyboardShortcuts::GameShortcuts() {
    std::vector<Shortcut> keys;
    // Paired with cards by index: Alpha1 picks card 0, Alpha4 card 3. A larger kCardCount would
    // still compile, leaving the extra entries zero.
    const engine::KeyCode digits[kCardCount] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2,
                                                engine::KeyCode::Alpha3, engine::KeyCode::Alpha4};
    for (int card = 0; card < kCardCount; ++card)
        keys.push_back({digits[card], {CardPath(card)}, {}});
    keys.push_back({engine::KeyCode::Space, {"EquipNowButton"}, {}});
    keys.push_back({engine::KeyCode::Escape, {}, {"CloseButton", "BackButton", "HomeButton"}});
    return keys;
}

KeyboardShortcuts* KeyboardShortcuts::Create() {
    engine::GameObject* object = engine::GameObject::Create("KeyboardShortcuts");
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<KeyboardShortcuts>();
}

namespace {

// The topmost tappable node below `node` (itself included) whose name is one of `names`: the
// last one drawn, as the pointer would find it.
engine::GameObject* TopmostNamed(engine::GameObject& node, const std::vector<std::string>& names) {
    if (!node.activeInHierarchy()) return nullptr;
    const auto& children = node.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (engine::GameObject* found = TopmostNamed((*it)->gameObject(), names)) return found;
    // Tested after the children, so a match deeper in the tree wins over its ancestor, whatever
    // the order of the names.
    for (const std::string& name : names)
        if (node.name == name && engine::IsTappable(node)) return &node;
    return nullptr;
}

}  // namespace

engine::GameObject* KeyboardShortcuts::Target(const Shortcut& shortcut) const {
    for (const std::string& path : shortcut.paths) {
        engine::GameObject* node = FindControl(path);
        if (node && engine::IsTappable(*node)) return node;
    }
    if (shortcut.names.empty()) return nullptr;
    auto canvases = engine::Canvas::All();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (engine::GameObject* found = TopmostNamed((*it)->gameObject(), shortcut.names))
            return found;
    return nullptr;
}

void KeyboardShortcuts::Update() {
    // The release goes to the stored point, even if the control has since moved or gone. Keys that
    // go down in this frame are not looked at.
    if (tapping_) {
        engine::Input::FeedPointer(tapAt_, false);
        tapping_ = false;
        return;
    }
    for (const Shortcut& shortcut : shortcuts) {
        if (!engine::Input::GetKeyDown(shortcut.key)) continue;
        engine::GameObject* target = Target(shortcut);
        if (!target) continue;
        tapAt_ = engine::Canvas::CanvasToScreen(engine::WorldRect(*target).center());
        engine::Input::FeedPointer(tapAt_, true);
        tapping_ = true;
        // One tap per frame: if 1 and 2 go down together and card 0 is tappable, the 2 is dropped.
        return;
    }
}

}  // namespace app
