// The desktop's habit of a phone's: while the game's window is in the background, unfocused or
// minimised, the game stands still (the game clock is held) and is silent (the listener's
// master volume is 0), as a phone pauses an app it no longer shows; when the window is back
// both return as they were. A player who wants the game to go on behind other windows turns
// the settings panel's "Keep playing" switch on (desktop_settings::kKeepRunningKey); it is read
// whenever the window goes to the background. A window session has one for as long as the engine
// runs.
#pragma once

#include "engine/core/time_holds.h"

namespace app {

class BackgroundPause {
  public:
    // Listens to the window from now on (engine::Application::windowFocusChanged); the engine
    // must be up.
    BackgroundPause();
    // Gives the clock and the sound back, and stops listening.
    ~BackgroundPause();
    BackgroundPause(const BackgroundPause&) = delete;
    BackgroundPause& operator=(const BackgroundPause&) = delete;

    // The game stands still because its window is in the background.
    bool paused() const { return paused_; }

  private:
    void OnWindowFocus(bool focused);
    void Pause();
    void Resume();

    engine::TimeHold hold_{"window in the background"};
    int listener_ = 0;
    bool paused_ = false;
    float volumeBefore_ = 1;
};

}  // namespace app
