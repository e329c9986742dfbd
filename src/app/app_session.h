// One run of the engine from bring-up to tear-down, the same for every mode that plays: a
// window, headless, or one offscreen frame for a screenshot. The modes differ only in the
// backends a session plugs in and in the clock that drives its frames; the order in which
// things come up and go down is written once, in app_session.cpp.
//
//   app::AppSession session(app::AppSession::Kind::Headless);
//   session.Init();
//   session.LoadScenes(RegisterGameScenes);   // registers the scenes, loads build index 0
//   while (...) session.Step();               // frames of the virtual clock
//   session.Quit();                           // the frame that says goodbye
//   session.Shutdown();                       // or let the destructor do it
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"

namespace engine {
struct FrameImage;
class ManualClock;
class WorkerQueue;
class GlRenderer;
class SdlAudio;
class SdlPlatform;
}  // namespace engine

namespace app {

class BackgroundPause;

// The frame length of every virtual-clock session.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

class AppSession {
  public:
    // What the session plugs into the engine, and which clock drives it.
    enum class Kind {
        // A window (SDL platform, GL renderer, SDL sound); real frames paced to
        // Time::targetFrameRate (or unpaced frames on the game's clock: SetUnpaced). The game
        // stands still while the window is in the background (BackgroundPause), and keys stand
        // in for clicks (KeyboardShortcuts).
        Window,
        // The null backends (no window, nothing drawn, sounds recorded); the virtual clock.
        Headless,
        // An invisible window whose GL renderer draws only when asked (DrawFrame); no input, no
        // sound; the virtual clock.
        Screenshot,
    };
    enum class InitResult {
        Ready,
        NoDisplay,  // a window session found no display to show a window on
        Failed,     // the window or the renderer could not start (the reason was logged)
    };

    // The SDK stand-ins (the ads SDK) work on a thread of the session's own whose clock is the
    // frames' seconds: before each frame the clock moves by the frame's length and the session
    // waits until the SDK has done what is due by then. So the SDK's answers reach the game at
    // the same frames in every run with the same frame times (a replay), as in the test harness.
    explicit AppSession(Kind kind);
    // Shutdown(), when it has not run.
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Brings up the backends of the session's kind and a fresh engine with them plugged in.
    // Anything but Ready leaves nothing running and the engine untouched.
    InitResult Init();
    // Window sessions: a display on which no window can be seen (the offscreen video driver)
    // is accepted instead of reported as NoDisplay. For runs that end by themselves (a timed run
    // of the scripted player). Call it before Init.
    void AcceptInvisibleWindow() { acceptInvisibleWindow_ = true; }
    // Window sessions: frames are not paced. Each is kFrameSeconds of game time and runs as soon
    // as the one before it is done, vsync off; nothing waits in real time. The window shows the
    // run as a fast-forward does: a frame is drawn whenever the last drawn one is a display
    // frame (kFrameSeconds of real time) old, the frames between are played undrawn. Drawing
    // changes nothing the game plays, so a run (a test's) plays the same as when paced, only in
    // less time. Call it before Init.
    void SetUnpaced() { unpaced_ = true; }
    // Registers the scenes (`registerScenes` adds scene builders) and loads build index 0 at
    // once. Call it after Init; what must see the first scene load (a sceneLoaded listener)
    // is added between the two.
    void LoadScenes(const std::function<void()>& registerScenes);

    // [SECTION] Frames
    //
    // Once a stop signal has come (engine::CatchStopSignals), the next frame of any kind asks
    // the game to quit and delivers OnApplicationQuit: a loop that ends on
    // engine::Application::QuitRequested() ends as after a closed window.

    // Called before every frame that Step, Frame and RunUntilQuit run, with the seconds the
    // frame is given (a recording of the run writes them down).
    void SetFrameObserver(std::function<void(double seconds)> observer) {
        frameObserver_ = std::move(observer);
    }
    // Virtual-clock sessions: one frame of `seconds`.
    void Step(double seconds = kFrameSeconds);
    // The virtual time run so far, seconds.
    double now() const { return clock_.now(); }
    // One frame on the session's own clock: a paced real frame in a window, a frame of
    // kFrameSeconds otherwise. What drives the game by taps (ScriptedPlayer) steps with it.
    void Frame();
    // Window sessions: runs paced real frames until the game asks to quit; the last frame
    // delivers OnApplicationQuit. In a browser page the browser calls the frames and this never
    // returns (the session must outlive its caller's frame).
    void RunUntilQuit();
    // Virtual-clock sessions: asks the game to quit and runs the one frame that delivers
    // OnApplicationQuit and saves what is dirty, as a window's last frame does.
    void Quit();
    // Screenshot sessions: runs one frame of `seconds` with the renderer plugged in, then
    // writes that frame to `path` as PNG. False (logged) when it cannot be written.
    bool DrawFrame(double seconds, const std::string& path);
    // Screenshot sessions: runs one frame of `seconds` with the renderer plugged in and hands
    // back that frame's pixels (empty when nothing could be drawn).
    engine::FrameImage DrawImage(double seconds);

    // Takes down what Init brought up, in the reverse order. Runs once; later calls do nothing.
    void Shutdown();

  private:
    // What comes before every frame of `seconds`: the observer, then the SDK's due work.
    void BeforeFrame(double seconds);

    Kind kind_;
    bool engineUp_ = false;
    bool acceptInvisibleWindow_ = false;
    bool unpaced_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;  // unpaced: when a frame was last drawn
    std::function<void(double)> frameObserver_;
    std::unique_ptr<engine::ManualClock> sdkClock_;
    std::unique_ptr<engine::WorkerQueue> sdkQueue_;
    engine::VirtualClock clock_;
    // Only a session with a window has these; a headless one links them but never starts them.
    std::unique_ptr<engine::SdlPlatform> platform_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::SdlAudio> audio_;
    // A window in the background stands the game still (background_pause.h).
    std::unique_ptr<BackgroundPause> backgroundPause_;
};

}  // namespace app
