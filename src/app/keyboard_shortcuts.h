// Keys for what a desktop player would otherwise click: 1 to 4 pick the round's four cards,
// Space taps "equip now", and Escape goes back, tapping the topmost back button on screen (any
// node named "CloseButton", "BackButton" or "HomeButton": a screen that names its way back so
// gets the key for free). A key taps the control the way a finger does, down on the control's
// middle in one frame and up in the next, so the control, its sound and a recording of the run
// see a tap; a control that cannot be tapped now (not on screen, covered, greyed out) is
// skipped. A window session has one for the run.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace app {

class KeyboardShortcuts : public engine::Component {
  public:
    struct Shortcut {
        engine::KeyCode key;
        // Node paths (FindControl) tried in order; the first one tappable now is tapped.
        std::vector<std::string> paths;
        // Names of back buttons: the topmost tappable node of one of these names.
        std::vector<std::string> names;
    };
    // The game's keys.
    static std::vector<Shortcut> GameShortcuts();

    // A new object that lives across scene loads and answers the game's keys.
    static KeyboardShortcuts* Create();

    std::vector<Shortcut> shortcuts = GameShortcuts();

    void Update() override;

  private:
    engine::GameObject* Target(const Shortcut& shortcut) const;

    bool tapping_ = false;  // the pointer went down last frame: it goes up now
    engine::Vec2 tapAt_;
};

}  // namespace app
