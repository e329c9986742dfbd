// Popup: a two-button message box on the UI canvas. Its object is the popup: Show() and Hide()
// switch it on and off. Bind text, btnPrimary and btnSecondary before the object is first
// active: the popup attaches its click handlers then (in Awake).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace zelk {

class Popup : public engine::Component {
  public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> btnPrimary;
    engine::Ref<engine::Button> btnSecondary;
    std::function<void()> PrimaryAction;
    std::function<void()> SecondaryAction;

    // Attaches OnPrimaryClick to btnPrimary and OnSecondaryClick to btnSecondary, once each
    // however often it runs; a missing button is skipped.
    void Awake() override;
    // Hides the popup, then runs PrimaryAction (if any).
    virtual void OnPrimaryClick();
    // Runs SecondaryAction (if any), then hides the popup.
    virtual void OnSecondaryClick();

    // Sets the label to `msg` (without one the label keeps its text) and stores the actions.
    void SetData(std::optional<std::string> msg, std::function<void()> primary,
                 std::function<void()> secondary);
    void Show();
    void Hide();

  private:
    // The buttons the handlers were attached to and the ids to remove them by.
    engine::Ref<engine::Button> primaryBound_;
    engine::Ref<engine::Button> secondaryBound_;
    int primaryListener_ = 0;
    int secondaryListener_ = 0;
};

}  // namespace zelk
