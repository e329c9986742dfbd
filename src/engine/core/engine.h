// The running engine: start-up, the frame loop, and the application's life events.
//
// Init() gives a fresh engine (no scenes, time at zero); RunFrame(seconds) runs one frame of
// the loop in the fixed order every component relies on; Shutdown() destroys everything.
// The app drives RunFrame from a real clock; tests drive it from a VirtualClock.
#pragma once

#include <string>

#include "engine/core/event.h"

namespace engine {

// What the app plugs in for a window. Headless runs have none.
class PlatformBackend {
  public:
    virtual ~PlatformBackend() = default;
    // Pumps the OS event queue: input goes to the input module, focus and quit to Application.
    virtual void PollEvents() = 0;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Draws the active scenes, then the UI canvases.
    virtual void RenderFrame() = 0;
};

void Init();
void Shutdown();
// One frame: events, fixed steps, Update, routines, tweens, animation, LateUpdate, render,
// end of frame. `realSeconds` is the real time since the previous frame.
void RunFrame(double realSeconds);
void SetPlatformBackend(PlatformBackend* backend);
void SetRenderBackend(RenderBackend* backend);

struct Application {
    static inline std::string productName = "Catwalk Crown";
    static inline std::string version = CATWALK_VERSION;  // the build's project version
#ifdef __EMSCRIPTEN__
    static inline std::string platform = "Web";
#else
    static inline std::string platform = "Linux";
#endif
    static inline bool isFocused = true;
    static inline bool isPlaying = true;

    // Asks the loop to stop after this frame; components get OnApplicationQuit first.
    static void Quit();
    static bool QuitRequested();
    // Raised by backends (and tests): focus lost/minimised (true) and regained (false).
    static void SendPause(bool paused);

    static inline Event<bool> focusChanged;  // true when focus is gained
    // Raised by the window backend (and tests) when the game's window goes to the background,
    // unfocused or minimised (false), and when it is back (true); delivered after the pauses at
    // the start of the next frame. Only the window raises it: a full-screen ad's pause does not.
    static void SendWindowFocus(bool focused);
    static inline Event<bool> windowFocusChanged;
    static inline Event<> quitting;
};

// A clock for tests and headless runs: time moves only when the caller says so.
class VirtualClock {
  public:
    double now() const { return now_; }
    // Runs one frame of `seconds`.
    void Step(double seconds);

  private:
    double now_ = 0;
};

}  // namespace engine
