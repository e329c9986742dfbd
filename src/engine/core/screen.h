// The window's drawable size in pixels, kept current by the window backend. Headless runs
// keep the portrait default, so UI and camera code behave the same with and without a window.
#pragma once

namespace engine {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static float aspect() { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

}  // namespace engine
