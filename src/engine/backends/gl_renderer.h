// The OpenGL renderer: draws the active scenes from Camera::main with soft toon lighting, blob
// shadows, particles as camera-facing quads, then every live UI canvas on top. Runs on an
// OpenGL 3.3 core or OpenGL ES 3 context that the caller made current (SdlPlatform does).
//
// Draw calls: the opaque renderers of one object tree that share a texture are one draw, their
// meshes merged into one whose vertices carry their part's number, the parts' matrices and
// colours read from a palette texture each frame, so parts move freely; a part shown, hidden or
// given another mesh makes the tree merge again, and a merge no tree drew in a frame is freed at
// its end. Trees of the same meshes, and single meshes used more than once, are instances of
// one draw. Transparent renderers are not merged: they blend farthest first.
//
// With a window (a `present` callback) whose buffer has depth, a frame is drawn straight into
// the window's back buffer; otherwise into an offscreen framebuffer of Screen::width ×
// Screen::height, copied to the window when there is one. The latest frame can always be read
// back: after a frame that went to the window, ReadFrame draws the same moment again offscreen,
// into a target it frees once read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace engine {

// RGBA8 pixels, rows from the top of the image down.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (x, y) with y counted from the bottom, as screen positions are.
    Color PixelAt(int x, int y) const;
};

// The folder the UI font's files are read from: the build's copy unless an installed game
// names the one it ships. Set it before a renderer starts.
void SetFontDirectory(std::string directory);

class GlRenderer : public RenderBackend {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles shaders and makes the buffers; the GL context must be current. `present` is
    // called at the end of every frame (the window's buffer swap), after the frame's commands
    // were flushed to the GL; may be empty. False (with the reason logged) when a shader does
    // not build.
    bool Init(std::function<void()> present);
    // Frees the GL objects; call it while the context is still current (the destructor calls it
    // too, and does nothing when Shutdown already ran).
    void Shutdown();

    void RenderFrame() override;
    // Waits until the GL has finished every frame submitted so far.
    void Finish() const;

    // Figures of the latest frame (also published to RenderStats::Last()).
    const RenderStats& stats() const;
    FrameImage ReadFrame() const;
    // Writes the latest frame to `path` as PNG. False (logged) when nothing was drawn yet or
    // the file cannot be written.
    bool Screenshot(const std::string& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
