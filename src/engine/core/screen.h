// The window's drawable size in pixels, kept current by the window backend. Headless runs
// keep the portrait default, so UI and camera code behave the same with and without a window.
#pragma once

namespace engine {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    // The window fills the screen (true) or is a window of its own; the window backend follows a
    // change at the next frame's events. Headless runs have no window to change.
    static inline bool fullScreen = false;
    static float aspect() { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

}  // namespace engine
