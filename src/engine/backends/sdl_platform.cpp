/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into the engine's own input,
 * pause, quit and screen-size state. Init has to succeed before the per-frame calls do useful
 * work; it tries a desktop core context first and falls back to OpenGL ES. PollEvents drains the
 * event queue, converting mouse and touch positions into one pointer in drawable pixels, so its
 * results depend on the sizes UpdateDrawableSize keeps in Screen. PaceFrame measures from a
 * counter that Init starts and each call moves on. Shutdown undoes whatever part of Init was
 * reached and resets the state, so Init can run again.
 */
#include "engine/backends/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Letters and digits are mapped by their offset, which relies on KeyCode keeping A to Z and Alpha0
// to Alpha9 consecutive and in order: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. Keys
// without a mapping give None, which PollEvents drops.
KeyCode ToKeyCode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    }
    switch (sym) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the phone's back button
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Opens the window and a context of the profile set up by the caller; both or neither.
bool OpenWindow(const WindowOptions& options, SDL_Window*& window, SDL_GLContext& context) {
    // With high-DPI allowed, the drawable may have more pixels than the window has points, so the
    // two sizes are queried separately and must not be mixed.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // The canvas follows the page's size (and, high-DPI, its device pixel ratio).
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // The window was created for the profile that just failed. It is destroyed and the pointer
        // cleared so that the caller can try again with other attributes, and Shutdown has no
        // stale window to destroy.
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() {
    Shutdown();
}

bool SdlPlatform::Init(const WindowOptions& options) {
    // A second Init keeps the existing window and ignores the new options.
    if (window_) return true;
    // Touch drives the pointer itself; SDL's synthesised mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse direction is turned off too, or a mouse click would also arrive as a finger and
    // feed the pointer twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError("Window: SDL video did not start: ", SDL_GetError());
        return false;
    }
    // Set before the window is attempted, so that Shutdown balances SDL_InitSubSystem even when no
    // context can be made.
    videoStarted_ = true;

    SDL_GLContext context = nullptr;
    // SDL reads these attributes when the window and context are created, so they have to be set
    // before OpenWindow. Double buffering and the depth size stay in force for the ES attempt
    // below, which changes only the profile and version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws straight into the window's buffer when it has depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    bool opened = !options.gles && OpenWindow(options, window_, context);
    if (!opened) {
        // The error text is copied now because the second attempt may overwrite it, and the final
        // message reports both reasons.
        std::string coreError = options.gles ? "not asked for" : SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        opened = OpenWindow(options, window_, context);
        if (!opened) {
            LogError("Window: no OpenGL 3.3 core context (", coreError,
                     ") and no OpenGL ES 3 context (", SDL_GetError(), ")");
            Shutdown();
            return false;
        }
        gles_ = true;
    }
    context_ = context;
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) {
        Log("Window: no vsync; frames are paced by the clock");
    }
    UpdateDrawableSize();
    // The first PaceFrame measures from here, so the time spent opening the window is not counted
    // as part of a frame.
    lastFrameCounter_ = SDL_GetPerformanceCounter();
    arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    Log("Window: ", Screen::width, "x", Screen::height, " pixels, ",
        gles_ ? "OpenGL ES 3" : "OpenGL 3.3 core", " on the '", videoDriver(), "' video driver");
    return true;
}

void SdlPlatform::Shutdown() {
    // Teardown runs in reverse: cursors and context go while the window and video subsystem they
    // depend on still exist. Each step checks its own handle or flag, so this works after a
    // partial Init, and a repeated call does nothing more.
    for (void* cursor : {arrowCursor_, handCursor_})
        if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    arrowCursor_ = handCursor_ = nullptr;
    handShown_ = false;
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
    gles_ = false;
    paused_ = false;
    fullScreen_ = false;
    touchFinger_ = -1;
}

std::string SdlPlatform::videoDriver() const {
    // SDL may also return null here, and a std::string must not be built from a null pointer.
    const char* driver = videoStarted_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

bool SdlPlatform::isHeadlessDisplay() const {
    std::string driver = videoDriver();
    return driver == "offscreen" || driver == "dummy";
}

void SdlPlatform::UpdateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A zero size is ignored and the last usable one stays in Screen.
    if (w > 0 && h > 0) {
        Screen::width = w;
        Screen::height = h;
    }
}

void SdlPlatform::SetPaused(bool paused) {
    // Focus and minimise events come in pairs and overlap; the game hears each change once.
    if (paused == paused_) return;
    // Stored before the callbacks run, so a handler that leads back here with the same value
    // returns at once.
    paused_ = paused;
    Application::SendPause(paused);
    Application::SendWindowFocus(!paused);
}

void SdlPlatform::PollEvents() {
    if (!window_) return;
    if (Screen::fullScreen != fullScreen_) {
        // The desktop's own resolution: no mode switch, the drawable just grows.
        if (SDL_SetWindowFullscreen(window_,
                                    Screen::fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            LogWarning("Window: cannot ",
                       Screen::fullScreen ? "fill the screen" : "leave full screen", ": ",
                       SDL_GetError());
        // Recorded even if the switch failed; otherwise the same request would be retried, and the
        // warning logged, on every call.
        fullScreen_ = Screen::fullScreen;
        UpdateDrawableSize();
    }
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    // Window points (origin top-left) to drawable pixels (origin bottom-left), at pixel centres.
    auto toPixels = [&](float x, float y) {
        // The lambda captures by reference and reads Screen on each call, so a resize in the
        // middle of the queue applies to the events after it. With an 800x600 window and a
        // 1600x1200 drawable, the point (0, 0) becomes (1, 1199): half a point in from the
        // top-left corner, with y counted from the bottom.
        float sx = static_cast<float>(Screen::width) / windowW;
        float sy = static_cast<float>(Screen::height) / windowH;
        return Vec2{(x + 0.5f) * sx, (windowH - y - 0.5f) * sy};
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                Application::Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateDrawableSize();
                        SDL_GetWindowSize(window_, &windowW, &windowH);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        SetPaused(false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        Application::Quit();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // The button state travels with each motion event, so a drag keeps the pointer
                // down between press and release.
                Input::FeedPointer(
                    toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                    (e.motion.state & SDL_BUTTON_LMASK) != 0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                Input::FeedPointer(
                    toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // One finger is the pointer: the first down until it lifts.
                auto finger = static_cast<int>(e.tfinger.fingerId);
                // A second finger is ignored while the first is down, and does not take over when
                // the first lifts. If finger 5 is held, 7 lands and 5 lifts, touchFinger_ returns
                // to -1 and 7's motion still fails the test below; only a new touch starts the
                // pointer again.
                if (e.type == SDL_FINGERDOWN && touchFinger_ < 0) touchFinger_ = finger;
                if (finger != touchFinger_) break;
                bool down = e.type != SDL_FINGERUP;
                // SDL gives finger positions as fractions of the window, so they are scaled to
                // window points first and then take the same path as the mouse.
                Input::FeedPointer(toPixels(e.tfinger.x * windowW, e.tfinger.y * windowH), down);
                if (!down) touchFinger_ = -1;
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (KeyCode key = ToKeyCode(e.key.keysym.sym); key != KeyCode::None) {
                    // Key repeats are not filtered out: a held key arrives as further downs.
                    Input::FeedKey(key, e.type == SDL_KEYDOWN);
                }
                break;
            case SDL_TEXTINPUT:
                Input::FeedText(e.text.text);
                break;
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports its values with the opposite sign; multiplying by -1
                // gives both settings the same direction.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::FeedScroll({sign * float(e.wheel.x), sign * float(e.wheel.y)});
                break;
            }
            default:
                break;
        }
    }
    // A hand over what can be tapped, the arrow elsewhere; set only when it changes.
    bool hand = PointerOverControl();
    // If either system cursor could not be created, the shape is left alone.
    if (hand != handShown_ && arrowCursor_ && handCursor_) {
        SDL_SetCursor(static_cast<SDL_Cursor*>(hand ? handCursor_ : arrowCursor_));
        handShown_ = hand;
    }
}

void SdlPlatform::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

double SdlPlatform::PaceFrame() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto elapsed = [&] {
        return static_cast<double>(SDL_GetPerformanceCounter() - lastFrameCounter_) / frequency;
    };
#ifndef __EMSCRIPTEN__
    // A page is not paced here: the browser calls each frame when the display wants one.
    if (Time::targetFrameRate > 0) {
        double target = 1.0 / Time::targetFrameRate;
        double left = target - elapsed();
        // Sleep most of what is left, then yield the last millisecond away in small steps.
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
        while (elapsed() < target)
            SDL_Delay(0);
    }
#endif
    // Taken after the wait, so the result is the whole time since the previous call, sleep
    // included, and can exceed the target when the frame itself ran long.
    double seconds = elapsed();
    lastFrameCounter_ = SDL_GetPerformanceCounter();
    return seconds;
}

}  // namespace engine
