#include "app/app_session.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/background_pause.h"
#include "app/keyboard_shortcuts.h"
#include "app/pause_menu.h"
#include "engine/audio/audio.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_audio.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/check.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"
#include "records/desktop_settings.h"
#include "zelk/ads/ads_manager.h"

namespace app {

AppSession::AppSession(Kind kind) : kind_(kind) {}

AppSession::~AppSession() {
    Shutdown();
}

// Bring-up, in the order each step needs the ones before it:
//  1. The window with its GL context: the renderer compiles its shaders in that context.
//  2. The renderer; a window presents every frame, a screenshot only reads its frame back.
//  3. A fresh engine (no scenes, time at zero). It owns none of the backends, so it comes
//     up after them and goes down before them.
//  4. Sound. The engine keeps its sound backend across restarts, so the session installs the
//     mixer itself and takes it out again before the window goes.
//  5. Input and drawing, last: from here on every frame polls the window and draws into it.
// A screenshot plugs in neither input nor drawing: the moment it shows is chosen by virtual
// time alone, and the frames before it are simulated without drawing.
AppSession::InitResult AppSession::Init() {
    CATWALK_ASSERT(!engineUp_, "AppSession::Init: the session is already up; Shutdown first");
    if (kind_ != Kind::Headless) {
        engine::WindowOptions window;
        if (kind_ == Kind::Screenshot) {
            // No window shows: Mesa's software GL renders into an invisible surface, display
            // or not.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            window.vsync = false;
        }
        if (unpaced_) window.vsync = false;
        platform_ = std::make_unique<engine::SdlPlatform>();
        if (!platform_->Init(window)) {
            platform_.reset();
            return kind_ == Kind::Window ? InitResult::NoDisplay : InitResult::Failed;
        }
        if (kind_ == Kind::Window && platform_->isHeadlessDisplay() && !acceptInvisibleWindow_) {
            platform_.reset();
            return InitResult::NoDisplay;
        }
        renderer_ = std::make_unique<engine::GlRenderer>();
        std::function<void()> present;
        if (kind_ == Kind::Window) {
            // On a display the swap waits for the frame to be drawn. The offscreen driver's swap
            // waits for nothing, so the frame is waited for here: otherwise frames queue up in
            // the driver faster than it draws them, and its memory grows with the queue.
            bool swapWaits = !platform_->isHeadlessDisplay();
            present = [platform = platform_.get(), renderer = renderer_.get(), swapWaits] {
                platform->Present();
                if (!swapWaits) renderer->Finish();
            };
        }
        if (!renderer_->Init(std::move(present))) {
            renderer_.reset();
            platform_.reset();
            return InitResult::Failed;
        }
    }

    engine::Init();
    engineUp_ = true;
    sdkClock_ = std::make_unique<engine::ManualClock>();
    // Off the window the service's work runs on the main thread between frames: the same tasks
    // at the same game times, without waking a thread every frame.
    sdkQueue_ = std::make_unique<engine::WorkerQueue>(engine::WorkerQueueOptions{
        .mode = kind_ == Kind::Window ? engine::WorkerMode::Thread : engine::WorkerMode::Drained,
        .now = sdkClock_->Function()});
    zelk::PrimaryMediation::SetDefaultServiceQueue(sdkQueue_.get());

    if (kind_ == Kind::Window) {
        audio_ = std::make_unique<engine::SdlAudio>();
        // Without a sound device the game plays silently: the engine keeps its recording backend.
        engine::SetAudioBackend(audio_.get());
        engine::SetPlatformBackend(platform_.get());
        engine::SetRenderBackend(renderer_.get());
        backgroundPause_ = std::make_unique<BackgroundPause>();
    }
    // What the player set shows in a window and in a screenshot alike: the text size, the
    // motion, and full screen or a window (a window changes at the first frame).
    if (kind_ != Kind::Headless) desktop_settings::Apply();
    return InitResult::Ready;
}

void AppSession::LoadScenes(const std::function<void()>& registerScenes) {
    CATWALK_ASSERT(engineUp_, "AppSession::LoadScenes: call Init first");
    registerScenes();
    engine::SceneManager::LoadScene(0);
    // A window's keys stand in for clicks (keyboard_shortcuts.h) and P pauses (pause_menu.h); a
    // headless run, a replay included, plays only the taps it is given.
    if (kind_ == Kind::Window) {
        KeyboardShortcuts::Create();
        PauseMenu::Create();
    }
}

void AppSession::Step(double seconds) {
    CATWALK_ASSERT(
        engineUp_ && kind_ != Kind::Window,
        "AppSession::Step: only an initialised headless or screenshot session steps frames; "
        "a window session runs RunUntilQuit");
    BeforeFrame(seconds);
    clock_.Step(seconds);
}

void AppSession::BeforeFrame(double seconds) {
    // A stop signal ends the run as a closed window does: this frame delivers the quit.
    if (engine::StopSignal() != 0) engine::Application::Quit();
    if (frameObserver_) frameObserver_(seconds);
    sdkClock_->Advance(std::chrono::duration<double>(std::max(0.0, seconds)));
    sdkQueue_->WaitIdle();
}

void AppSession::Frame() {
    CATWALK_ASSERT(engineUp_, "AppSession::Frame: call Init first");
    if (kind_ == Kind::Window && unpaced_) {
        auto now = std::chrono::steady_clock::now();
        bool draw = now - lastDrawn_ >= std::chrono::duration<double>(kFrameSeconds);
        if (draw) lastDrawn_ = now;
        engine::SetRenderBackend(draw ? renderer_.get() : nullptr);
        BeforeFrame(kFrameSeconds);
        engine::RunFrame(kFrameSeconds);
    } else if (kind_ == Kind::Window) {
        double seconds = platform_->PaceFrame();
        BeforeFrame(seconds);
        engine::RunFrame(seconds);
    } else {
        Step(kFrameSeconds);
    }
}

void AppSession::RunUntilQuit() {
    CATWALK_ASSERT(
        engineUp_ && kind_ == Kind::Window,
        "AppSession::RunUntilQuit: only an initialised window session runs paced frames");
#ifdef __EMSCRIPTEN__
    // A page must not block: the browser calls each frame (requestAnimationFrame), and the
    // threadless worker queues are drained with it. This never returns; the page lives on.
    emscripten_set_main_loop_arg(
        [](void* self) {
            if (engine::Application::QuitRequested()) {
                emscripten_cancel_main_loop();
                return;
            }
            static_cast<AppSession*>(self)->Frame();
            engine::WorkerQueue::RunThreadless();
        },
        this, 0, 1);
#else
    while (!engine::Application::QuitRequested()) {
        Frame();
    }
#endif
}

void AppSession::Quit() {
    engine::Application::Quit();
    Step();
}

bool AppSession::DrawFrame(double seconds, const std::string& path) {
    CATWALK_ASSERT(
        engineUp_ && kind_ == Kind::Screenshot,
        "AppSession::DrawFrame: only an initialised screenshot session draws on request");
    engine::SetRenderBackend(renderer_.get());
    BeforeFrame(seconds);
    clock_.Step(seconds);
    engine::SetRenderBackend(nullptr);
    return renderer_->Screenshot(path);
}

engine::FrameImage AppSession::DrawImage(double seconds) {
    CATWALK_ASSERT(
        engineUp_ && kind_ == Kind::Screenshot,
        "AppSession::DrawImage: only an initialised screenshot session draws on request");
    engine::SetRenderBackend(renderer_.get());
    BeforeFrame(seconds);
    clock_.Step(seconds);
    engine::SetRenderBackend(nullptr);
    return renderer_->ReadFrame();
}

// Tear-down, the reverse of bring-up:
//  1. Input and drawing come out first, so nothing reaches the window while the game goes.
//  2. The engine shuts down while sound is still plugged in: destroyed components stop their
//     voices on the backend that plays them.
//  3. Sound closes before the window, as engine/audio asks of the app.
//  4. The renderer frees its GL objects while the window's context is still current.
//  5. The window, last.
void AppSession::Shutdown() {
    if (engineUp_) {
        backgroundPause_.reset();
        engine::SetRenderBackend(nullptr);
        engine::SetPlatformBackend(nullptr);
        engine::Shutdown();
        if (audio_) engine::SetAudioBackend(nullptr);
        engineUp_ = false;
        // The ads SDK went with the engine's objects; its queue goes after it.
        zelk::PrimaryMediation::SetDefaultServiceQueue(nullptr);
        sdkQueue_.reset();
        sdkClock_.reset();
    }
    audio_.reset();
    if (renderer_) renderer_->Shutdown();
    renderer_.reset();
    platform_.reset();
}

}  // namespace app
