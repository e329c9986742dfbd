// The desktop's keys on a screen of the game's names, on the virtual clock: each key taps the
// control it stands for, as a finger would, or nothing when that control cannot be tapped now.
#include "app/keyboard_shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"

namespace app {
namespace {

using engine::GameObject;
using engine::KeyCode;

struct KeyboardShortcutsTest : ::testing::Test {
    engine::testing::Harness h;
    std::vector<std::string> clicked;
    GameObject* popup = nullptr;

    engine::Button* AddButton(const char* name, engine::Transform* parent, engine::Vec2 at) {
        engine::UINode* node = engine::CreateUINode(name, parent, {160, 160});
        node->transform().localPosition = {at.x, at.y, 0};
        node->gameObject().AddComponent<engine::Image>();
        auto* button = node->gameObject().AddComponent<engine::Button>();
        std::string path = parent->gameObject().name + "/" + name;
        button->onClick.Add([this, path] { clicked.push_back(path); });
        return button;
    }

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            engine::UINode* root = engine::CreateUINode("GamePlay", &canvas->transform());
            root->stretch = true;
            engine::UINode* cards = engine::CreateUINode("Cards", &root->transform());
            cards->stretch = true;
            for (int i = 0; i < 4; ++i)
                AddButton(("Card_" + std::to_string(i)).c_str(), &cards->transform(),
                          {-300.0f + 200 * i, -400});
            AddButton("EquipNowButton", &root->transform(), {0, -700});
            engine::UINode* panel = engine::CreateUINode("Panel", &root->transform(), {600, 600});
            AddButton("CloseButton", &panel->transform(), {0, 200});
            // A popup over the panel, with its own way back where the panel's is.
            engine::UINode* over = engine::CreateUINode("Popup", &root->transform(), {700, 700});
            over->gameObject().AddComponent<engine::Image>();
            AddButton("CloseButton", &over->transform(), {0, 200});
            popup = &over->gameObject();
            KeyboardShortcuts::Create();
        });
        h.Step();
    }

    // Presses and lets go of `key`, then runs the frames a tap takes.
    void Press(KeyCode key) {
        engine::Input::FeedKey(key, true);
        h.Step();
        engine::Input::FeedKey(key, false);
        h.RunFor(0.1);
    }
};

TEST_F(KeyboardShortcutsTest, EachKeyTapsItsControlAndBackTapsTheTopmostWayBack) {
    struct Case {
        const char* what;
        KeyCode key;
        std::vector<std::string> clicked;
    };
    const Case cases[] = {
        {"3 picks the third card", KeyCode::Alpha3, {"Cards/Card_2"}},
        {"1 picks the first card", KeyCode::Alpha1, {"Cards/Card_0"}},
        {"space equips now", KeyCode::Space, {"GamePlay/EquipNowButton"}},
        {"escape closes the popup on top", KeyCode::Escape, {"Popup/CloseButton"}},
        {"a key of no shortcut does nothing", KeyCode::Q, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        Press(c.key);
        EXPECT_EQ(clicked, c.clicked);
    }
    // With the popup gone, back is the panel's button.
    popup->SetActive(false);
    clicked.clear();
    Press(KeyCode::Escape);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Panel/CloseButton"}));
}

TEST_F(KeyboardShortcutsTest, AControlThatCannotBeTappedIsSkipped) {
    GameObject* node = engine::FindNode("GamePlay/Cards/Card_1");
    ASSERT_NE(node, nullptr);
    engine::Transform* card = &node->transform();
    // Under the popup, greyed out, and off screen: no tap.
    card->localPosition = {0, 0, 0};
    Press(KeyCode::Alpha2);
    EXPECT_TRUE(clicked.empty());
    card->localPosition = {-100, -400, 0};
    card->gameObject().GetComponent<engine::Button>()->interactable = false;
    Press(KeyCode::Alpha2);
    EXPECT_TRUE(clicked.empty());
    card->gameObject().SetActive(false);
    Press(KeyCode::Alpha2);
    EXPECT_TRUE(clicked.empty());
    // The control back as it was answers its key again.
    card->gameObject().SetActive(true);
    card->gameObject().GetComponent<engine::Button>()->interactable = true;
    Press(KeyCode::Alpha2);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Cards/Card_1"}));
}

}  // namespace
}  // namespace app
