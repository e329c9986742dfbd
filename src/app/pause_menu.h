// The player's own pause, for a desktop's keyboard: P stands the game still behind a "Paused"
// panel (Layouts/Pause.json, on a canvas above every screen), and P again, its "Play on" button
// or Escape (it is a "CloseButton", KeyboardShortcuts) lets it go on. The game clock is held
// while the panel is up (the sounds play on, as in any pause of the game). A window session has
// one for the run.
#pragma once

#include "engine/core/object.h"
#include "engine/core/time_holds.h"

namespace app {

class PauseMenu : public engine::Component {
  public:
    static constexpr const char* kLayout = "Layouts/Pause.json";
    // Above the consent popup (100) and every screen.
    static constexpr int kCanvasSortOrder = 200;

    // A new object that lives across scene loads, its panel built and hidden.
    static PauseMenu* Create();

    void Awake() override;
    void Update() override;

    void Pause();
    void Resume();
    bool paused() const { return hold_.IsHeld(); }

  private:
    engine::TimeHold hold_{"paused by the player"};
    engine::Ref<engine::GameObject> panel_;
};

}  // namespace app
