// Internals of the OpenGL renderer shared by its .cpp files; promises nothing to anyone else.
#pragma once

// The one place the GL header is chosen: epoxy's loader natively, the browser's WebGL 2 (as
// OpenGL ES 3.0) in the web build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/image.h"
#include "engine/core/math.h"
#include "engine/render/render.h"
#include "engine/ui/ui_draw.h"

namespace engine::gl {

// True on a desktop OpenGL context, false on OpenGL ES (and WebGL 2).
inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// [SECTION] Shaders

// Builds a program from shader bodies written for both GLSL 3.30 core and GLSL ES 3.00: the
// version line (and the ES precision line) is prepended. 0, with the log line written, on
// failure.
GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody);

// [SECTION] Images

// Pictures are read and decoded by engine/assets/image.h (ImageRgba, LoadImage).

// PNG bytes of an image.
std::string EncodePng(const ImageRgba& image);

// Textures of material images by address, with mipmaps and repeat wrapping. Missing images
// are reported once and drawn white.
class TextureCache {
  public:
    void Init();
    void Shutdown();
    GLuint white() const { return white_; }
    // Marks what Get hands out from now on as used in `frame`.
    void BeginFrame(int64_t frame) { frame_ = frame; }
    GLuint Get(const std::string& address);
    // Frees the textures not asked for since the last BeginFrame (a scene went).
    void ReleaseUnused();
    int count() const { return static_cast<int>(textures_.size()); }

  private:
    struct Entry {
        GLuint id;
        int64_t lastUsed;
    };
    GLuint white_ = 0;
    int64_t frame_ = 0;
    std::map<std::string, Entry, std::less<>> textures_;
};

// [SECTION] Text

// One glyph's place in the UI atlas and how it sits on the pen, in pixels.
struct GlyphInfo {
    Vec2 uvMin, uvMax;
    float width = 0, height = 0;  // the bitmap
    float offsetX = 0;            // bitmap left edge relative to the pen
    float advance = 0;
    bool valid = false;
    int layer = -1;      // the atlas page holding the bitmap; -1: none (a space, or no bitmap)
    int generation = 0;  // that page's generation when the bitmap was placed
    int slot = -1;       // the bitmap's place among the page's pictures
};

// The game's font, regular and bold, read from files the game ships (no system font lookup: a
// browser build has none) and opened through SDL2_ttf at the pixel sizes the UI asks for.
class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The folder SetFontDirectory named, else the one the build copies the font files into.
    static std::string DefaultDirectory();
    static void SetDefaultDirectory(std::string directory);
    // Starts SDL2_ttf with the font files in `directory`. False, with one line logged naming the
    // missing files, when either is not there: text is then not drawn.
    bool Init(const std::string& directory = DefaultDirectory());
    void Shutdown();
    bool ready() const { return ready_; }

    struct Metrics {
        float ascent = 0, descent = 0, lineSkip = 0, height = 0;
    };
    // The font at `pixelSize` (clamped to 4..256), or null.
    void* Font(int pixelSize, bool bold);
    Metrics FontMetrics(void* font) const;
    float Advance(void* font, uint32_t codepoint) const;
    float Kerning(void* font, uint32_t previous, uint32_t codepoint) const;
    // The glyph's coverage as RGBA (white, alpha = coverage), a bitmap as tall as the font.
    ImageRgba RenderGlyph(void* font, uint32_t codepoint, float& offsetX) const;

  private:
    struct Key {
        int size;
        bool bold;
        auto operator<=>(const Key&) const = default;
    };
    std::string regularPath_, boldPath_;
    std::map<Key, void*> fonts_;
    bool ready_ = false;
    bool ttfStarted_ = false;
};

// Splits UTF-8 into code points; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

// A label as the UI pass lays it out at `pixelsPerUnit` window pixels per canvas unit: the pixel
// size its text is drawn at (its own, or smaller down to the item's minFontSize when it does not
// fit its rectangle otherwise) and the size in pixels of its lines there. Text that still does
// not fit at the floor is cut at the rectangle's edges when drawn.
struct TextFit {
    int pixelSize = 0;
    Vec2 size;
};
TextFit FitText(FontLibrary& fonts, const UIDrawItem& item, float pixelsPerUnit);

// [SECTION] UI pass

// Draws UI draw lists: quads, fills and text from one paged atlas texture (white texels, glyph
// pages, small-sprite pages), larger sprites from textures of their own, batched into as few draw
// calls as texture and clip changes allow.
class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init();
    void Shutdown();
    // Draws `items` (canvas units) on a `width` × `height` pixel target.
    void Draw(const UIDrawList& items, int width, int height, RenderStats& stats);
    // Frees what the latest Draw did not use: sprites' own textures, their atlas places and
    // shaped texts (a scene went). Atlas pages stay for the next pictures.
    void ReleaseUnused();
    // Textures held: the atlas and the sprites' own.
    int textureCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::gl
