// The window backend: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3 when core is
// not offered), its events turned into input, focus and quit, and the frame pacing.
//
// With SDL_VIDEODRIVER=offscreen (Mesa's software GL through EGL) the window is invisible and
// everything else works the same, which is how screenshots are taken without a display.
#pragma once

#include <string>

#include "engine/core/engine.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Catwalk Crown";
    int width = 540;  // window size in screen points; the drawable may hold more pixels
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    // Skips the core profile and asks for OpenGL ES 3 straight away (the phone's API), so the
    // ES path can be exercised on the desktop.
    bool gles = false;
};

class SdlPlatform : public PlatformBackend {
  public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window and makes its GL context current; Screen::width/height follow the
    // drawable size from here on. False (with the reason logged) when SDL video, the window or
    // every GL context fails.
    bool Init(const WindowOptions& options = {});
    void Shutdown();

    void PollEvents() override;
    // Shows the frame just drawn (the buffer swap).
    void Present();
    // Sleeps what is left of this frame's share of Time::targetFrameRate (no pacing when it is
    // 0 or below); returns the real seconds since the previous call.
    double PaceFrame();

    bool isOpen() const { return window_ != nullptr; }
    bool isGles() const { return gles_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...); "" before Init.
    std::string videoDriver() const;
    // True when no real display shows the window (the offscreen or dummy driver).
    bool isHeadlessDisplay() const;

  private:
    void UpdateDrawableSize();
    void SetPaused(bool paused);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    int touchFinger_ = -1;     // the finger that drives the pointer, or -1
    bool gles_ = false;
    bool paused_ = false;
    bool fullScreen_ = false;  // what the window was last set to (Screen::fullScreen)
    // The arrow, and the hand shown over what can be tapped (SDL_Cursor).
    void* arrowCursor_ = nullptr;
    void* handCursor_ = nullptr;
    bool handShown_ = false;
    bool videoStarted_ = false;
    unsigned long long lastFrameCounter_ = 0;
};

}  // namespace engine
