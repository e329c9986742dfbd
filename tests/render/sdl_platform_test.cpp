// The window backend's events, pushed into SDL's queue as the OS would: pointer input in
// bottom-left pixels, focus changes heard once each, and the close button quitting.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/backends/sdl_platform.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Runs the window backend against a real SDL window on the offscreen driver. The fixture opens the
// window, registers the backend and boots a scene holding a pause log. A test then pushes SDL
// events, steps the harness so they are handled, and reads Input, Application or the log.
struct PauseLog : Component {
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when video starts, so this must precede Init; the 1 replaces
        // a value already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        if (!platform_.Init(options)) {
            // Only the variable's presence counts, so setting it to 0 skips too.
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no window can be opened on this machine";
            FAIL() << "no offscreen window could be opened; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        Input::Reset();
        SetPlatformBackend(&platform_);
        harness_.Boot(
            [this](Scene&) { log_ = GameObject::Create("Log")->AddComponent<PauseLog>(); });
    }
    void TearDown() override {
        // Unregistered first, so the engine holds no pointer to a backend that is shut down and
        // then destroyed with the fixture.
        SetPlatformBackend(nullptr);
        platform_.Shutdown();
        Input::Reset();
        // Screen's size is static and would otherwise carry over into later tests.
        Screen::width = 1080;
        Screen::height = 1920;
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    engine::testing::Harness harness_;
    SdlPlatform platform_;
    PauseLog* log_ = nullptr;
};

TEST_F(SdlPlatformTest, PointerArrivesInBottomLeftDrawablePixels) {
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    ASSERT_GT(w, 0);
    // Drawable pixels per window unit; above 1 on a high-density display.
    float sx = static_cast<float>(Screen::width) / w, sy = static_cast<float>(Screen::height) / h;

    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    harness_.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Vec2 p = Input::mousePosition();
    EXPECT_FLOAT_EQ(p.x, 10.5f * sx);
    // The half aims at the pixel's centre and the subtraction flips y: with h 600 and sy 2, y 20
    // becomes 1159.
    EXPECT_FLOAT_EQ(p.y, (static_cast<float>(h) - 20.5f) * sy);

    // A touch the mouse synthesised from is not a second press.
    SDL_Event synthetic = Mouse(SDL_MOUSEBUTTONUP, 200, 300);
    // Were this release counted, button 0 would no longer be held below.
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Push(synthetic);
    harness_.Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    Push(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    harness_.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlPlatformTest, FocusChangesAreHeardOnceAndClosingQuits) {
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));  // the same pause, reported twice by the OS
    harness_.Step();
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    harness_.Step();
    // Four events leave two entries, since only a change of state is logged.
    EXPECT_EQ(log_->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Application::QuitRequested());

    Push(Window(SDL_WINDOWEVENT_CLOSE));
    harness_.Step();
    EXPECT_TRUE(Application::QuitRequested());
}

}  // namespace
