// The UI pass: canvas draw lists turned into batched, textured triangles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/backends/gl_internal.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace engine::gl {

namespace {

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

struct UiVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Texture coordinates of an image's corners: v runs from the image's top row down.
struct UvRect {
    float u0 = 0, vTop = 0, u1 = 1, vBottom = 1;
};

// A pixel rectangle with its texture coordinates, and the point-to-uv map inside it.
struct TexturedRect {
    float x0, y0, x1, y1;  // y0 bottom, y1 top
    UvRect uv;
    UiVertex At(float x, float y, const uint8_t* rgba) const {
        float tx = x1 > x0 ? (x - x0) / (x1 - x0) : 0;
        float ty = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
        return {x,
                y,
                uv.u0 + (uv.u1 - uv.u0) * tx,
                uv.vBottom + (uv.vTop - uv.vBottom) * ty,
                rgba[0],
                rgba[1],
                rgba[2],
                rgba[3]};
    }
};

// A square texture packed in shelves: a white texel block, glyphs and small sprites. Each entry
// has a one-texel border copied from its edge so linear filtering never reaches a neighbour.
class Atlas {
  public:
    static constexpr int kSize = 2048;
    static constexpr int kPad = 1;

    void Init() {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        Reset();
    }
    void Shutdown() {
        if (texture) glDeleteTextures(1, &texture);
        texture = 0;
    }

    // Forgets every entry; the caller has drawn everything that used them.
    void Reset() {
        shelfX = shelfY = shelfHeight = 0;
        ImageRgba white{4, 4, std::vector<uint8_t>(4 * 4 * 4, 255)};
        UvRect uv;
        Insert(white, uv);
        // The centre of the block: filtering sees white all around.
        whiteUv = {(uv.u0 + uv.u1) * 0.5f, (uv.vTop + uv.vBottom) * 0.5f};
        ++generation;
    }

    // Places `image`; false when it does not fit in what is left.
    bool Insert(const ImageRgba& image, UvRect& uv) {
        int w = image.width + 2 * kPad, h = image.height + 2 * kPad;
        if (w > kSize || h > kSize) return false;
        if (shelfX + w > kSize) {
            shelfY += shelfHeight;
            shelfX = 0;
            shelfHeight = 0;
        }
        if (shelfY + h > kSize) return false;
        int x = shelfX, y = shelfY;
        shelfX += w;
        shelfHeight = std::max(shelfHeight, h);

        std::vector<uint8_t> padded(static_cast<size_t>(w) * h * 4);
        for (int py = 0; py < h; ++py) {
            int sy = std::clamp(py - kPad, 0, image.height - 1);
            for (int px = 0; px < w; ++px) {
                int sx = std::clamp(px - kPad, 0, image.width - 1);
                std::memcpy(&padded[(static_cast<size_t>(py) * w + px) * 4],
                            &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4], 4);
            }
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
        float s = 1.0f / kSize;
        uv = {(x + kPad) * s, (y + kPad) * s, (x + kPad + image.width) * s,
              (y + kPad + image.height) * s};
        return true;
    }

    GLuint texture = 0;
    Vec2 whiteUv;
    int generation = 0;  // grows with every reset; entries of older generations are gone

  private:
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

// Sprites small enough go into the atlas; larger ones get a texture of their own.
constexpr int kAtlasSpriteLimit = 256;

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uScreen = -1, uTex = -1;
    Atlas atlas;
    FontLibrary fonts;

    struct SpriteEntry {
        GLuint texture = 0;  // 0: in the atlas
        UvRect uv;
        Vec2 size;            // pixels; a sliced quad's border is measured in them
        int generation = -1;  // atlas generation of an atlas entry
        bool missing = false;
    };
    std::map<std::string, SpriteEntry, std::less<>> sprites;
    struct GlyphKey {
        void* font;
        uint32_t codepoint;
        auto operator<=>(const GlyphKey&) const = default;
    };
    std::map<GlyphKey, GlyphInfo> glyphs;
    int glyphGeneration = 0;

    struct Batch {
        GLuint texture;
        bool clip;
        int sx, sy, sw, sh;
        size_t first, count;
    };
    std::vector<UiVertex> vertices;
    std::vector<Batch> batches;
    int width = 0, height = 0;
    float scale = 1;
    Vec2 offset;
    RenderStats* stats = nullptr;

    // [SECTION] Frame state

    Vec2 ToPixels(Vec2 canvas) const {
        return {offset.x + canvas.x * scale, offset.y + canvas.y * scale};
    }

    void BeginBatch(GLuint texture, const UIDrawItem& item) {
        int sx = 0, sy = 0, sw = 0, sh = 0;
        if (item.clip) {
            Vec2 lo = ToPixels(item.clipMin), hi = ToPixels(item.clipMax);
            sx = static_cast<int>(std::floor(lo.x));
            sy = static_cast<int>(std::floor(lo.y));
            sw = std::max(0, static_cast<int>(std::ceil(hi.x)) - sx);
            sh = std::max(0, static_cast<int>(std::ceil(hi.y)) - sy);
        }
        if (!batches.empty()) {
            const Batch& b = batches.back();
            bool sameClip = b.clip == item.clip &&
                            (!item.clip || (b.sx == sx && b.sy == sy && b.sw == sw && b.sh == sh));
            if (b.texture == texture && sameClip) return;
        }
        batches.push_back({texture, item.clip, sx, sy, sw, sh, vertices.size(), 0});
    }

    void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
        vertices.insert(vertices.end(), {a, b, c});
        batches.back().count += 3;
    }

    void Quad(const TexturedRect& r, const uint8_t* rgba) {
        UiVertex a = r.At(r.x0, r.y0, rgba), b = r.At(r.x1, r.y0, rgba);
        UiVertex c = r.At(r.x1, r.y1, rgba), d = r.At(r.x0, r.y1, rgba);
        Triangle(a, b, c);
        Triangle(a, c, d);
        ++stats->uiQuads;
    }

    // Draws what was batched so far.
    void Flush() {
        if (vertices.empty()) {
            batches.clear();
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        for (const Batch& b : batches) {
            if (b.count == 0) continue;
            if (b.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.sx, b.sy, b.sw, b.sh);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++stats->drawCalls;
        }
        glDisable(GL_SCISSOR_TEST);
        vertices.clear();
        batches.clear();
    }

    // Places `image` in the atlas, starting it afresh (after drawing what used it) when full.
    bool AtlasInsert(const ImageRgba& image, UvRect& uv) {
        if (atlas.Insert(image, uv)) return true;
        Flush();
        atlas.Reset();
        glyphs.clear();
        ++stats->atlasEvictions;
        return atlas.Insert(image, uv);
    }

    // [SECTION] Quads and fills

    SpriteEntry Sprite(const std::string& address) {
        auto it = sprites.find(address);
        if (it != sprites.end() && (it->second.missing || it->second.texture ||
                                    it->second.generation == atlas.generation)) {
            return it->second;
        }
        ImageRgba image = LoadImage(address);
        SpriteEntry entry;
        entry.size = {static_cast<float>(image.width), static_cast<float>(image.height)};
        if (image.pixels.empty()) {
            entry.missing = true;  // reported once by LoadImage; drawn as plain colour
        } else if (image.width <= kAtlasSpriteLimit && image.height <= kAtlasSpriteLimit &&
                   AtlasInsert(image, entry.uv)) {
            entry.generation = atlas.generation;
        } else {
            glGenTextures(1, &entry.texture);
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        sprites[address] = entry;
        return entry;
    }

    void DrawQuadItem(const UIDrawItem& item) {
        const UIFill& fill = item.fill;
        if (fill.filled && fill.amount <= 0) return;
        GLuint texture = atlas.texture;
        UvRect uv{atlas.whiteUv.x, atlas.whiteUv.y, atlas.whiteUv.x, atlas.whiteUv.y};
        Vec2 spriteSize;  // stays 0 for plain colour
        if (!item.sprite.empty()) {
            SpriteEntry sprite = Sprite(item.sprite);
            if (!sprite.missing) {
                texture = sprite.texture ? sprite.texture : atlas.texture;
                uv = sprite.texture ? UvRect{} : sprite.uv;
                spriteSize = sprite.size;
            }
        }
        uint8_t rgba[4];
        ToBytes(item.color, rgba);
        BeginBatch(texture, item);
        if (item.slice.sliced) {
            SlicedQuad(item, spriteSize, uv, rgba);
            return;
        }
        Vec2 lo = ToPixels(item.min), hi = ToPixels(item.max);
        TexturedRect rect{lo.x, lo.y, hi.x, hi.y, uv};

        float amount = Clamp01(fill.amount);
        if (!fill.filled || amount >= 1) {
            Quad(rect, rgba);
            return;
        }
        if (fill.method == FillMethod::Radial360) {
            RadialFill(rect, fill, amount, rgba);
            return;
        }
        // A linear fill is the same quad cut short; the texture is cut, not squeezed.
        TexturedRect part = rect;
        if (fill.method == FillMethod::Horizontal) {
            float w = (rect.x1 - rect.x0) * amount;
            if (fill.origin == 1) {
                part.x0 = rect.x1 - w;
            } else {
                part.x1 = rect.x0 + w;
            }
        } else {
            float h = (rect.y1 - rect.y0) * amount;
            if (fill.origin == 1) {
                part.y0 = rect.y1 - h;
            } else {
                part.y1 = rect.y0 + h;
            }
        }
        UiVertex a = rect.At(part.x0, part.y0, rgba), b = rect.At(part.x1, part.y0, rgba);
        UiVertex c = rect.At(part.x1, part.y1, rgba), d = rect.At(part.x0, part.y1, rgba);
        Triangle(a, b, c);
        Triangle(a, c, d);
        ++stats->uiQuads;
    }

    // The pieces of a sliced quad, each a quad of the sprite's part it shows (`uv` is where the
    // whole sprite lies in its texture); they share the batch with everything else of the atlas.
    void SlicedQuad(const UIDrawItem& item, Vec2 spriteSize, const UvRect& uv,
                    const uint8_t* rgba) {
        std::array<UISlicePiece, 9> pieces;
        size_t count = SliceQuad(item, spriteSize, pieces);
        for (size_t i = 0; i < count; ++i) {
            const UISlicePiece& p = pieces[i];
            Vec2 lo = ToPixels(p.min), hi = ToPixels(p.max);
            UvRect part{uv.u0 + (uv.u1 - uv.u0) * p.u0, uv.vTop + (uv.vBottom - uv.vTop) * p.vTop,
                        uv.u0 + (uv.u1 - uv.u0) * p.u1,
                        uv.vTop + (uv.vBottom - uv.vTop) * p.vBottom};
            Quad({lo.x, lo.y, hi.x, hi.y, part}, rgba);
        }
    }

    // A pie of the rectangle: a fan from its centre through the boundary points at the start
    // angle, every corner swept past, and the end angle. Angles live in the rectangle's own
    // square space, so a quarter fill always reaches a corner.
    void RadialFill(const TexturedRect& rect, const UIFill& fill, float amount,
                    const uint8_t* rgba) {
        static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
        float start = kOriginAngle[std::clamp(fill.origin, 0, 3)];
        float sweep = 360 * amount * (fill.clockwise ? -1.0f : 1.0f);
        float end = start + sweep;
        std::vector<float> angles{start};
        float lo = std::min(start, end), hi = std::max(start, end);
        std::vector<float> corners;
        for (int k = -8; k <= 8; ++k) {
            float c = 45.0f + 90.0f * k;
            if (c > lo && c < hi) corners.push_back(c);
        }
        if (fill.clockwise) std::reverse(corners.begin(), corners.end());
        angles.insert(angles.end(), corners.begin(), corners.end());
        angles.push_back(end);

        float cx = (rect.x0 + rect.x1) * 0.5f, cy = (rect.y0 + rect.y1) * 0.5f;
        float hw = (rect.x1 - rect.x0) * 0.5f, hh = (rect.y1 - rect.y0) * 0.5f;
        auto boundary = [&](float degrees) {
            float dx = std::cos(degrees * kDeg2Rad), dy = std::sin(degrees * kDeg2Rad);
            float m = std::max(std::abs(dx), std::abs(dy));
            return rect.At(cx + dx / m * hw, cy + dy / m * hh, rgba);
        };
        UiVertex center = rect.At(cx, cy, rgba);
        UiVertex previous = boundary(angles[0]);
        for (size_t i = 1; i < angles.size(); ++i) {
            UiVertex next = boundary(angles[i]);
            Triangle(center, previous, next);
            previous = next;
        }
        ++stats->uiQuads;
    }

    static void ToBytes(Color c, uint8_t* out) {
        out[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
        out[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
        out[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
        out[3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255));
    }

    // [SECTION] Text

    const GlyphInfo& Glyph(void* font, uint32_t codepoint) {
        GlyphKey key{font, codepoint};
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        GlyphInfo info;
        info.advance = fonts.Advance(font, codepoint);
        info.valid = true;
        if (codepoint > ' ') {
            float offsetX = 0;
            ImageRgba bitmap = fonts.RenderGlyph(font, codepoint, offsetX);
            UvRect uv;
            if (bitmap.width > 0 && bitmap.height > 0 && AtlasInsert(bitmap, uv)) {
                info.uvMin = {uv.u0, uv.vTop};
                info.uvMax = {uv.u1, uv.vBottom};
                info.width = static_cast<float>(bitmap.width);
                info.height = static_cast<float>(bitmap.height);
                info.offsetX = offsetX;
            }
        }
        return glyphs[key] = info;
    }

    struct Line {
        size_t begin, end;  // code point range
        float width;
    };

    float Width(void* font, const std::vector<uint32_t>& cps, size_t begin, size_t end) {
        float w = 0;
        uint32_t previous = 0;
        for (size_t i = begin; i < end; ++i) {
            w += fonts.Kerning(font, previous, cps[i]) + fonts.Advance(font, cps[i]);
            previous = cps[i];
        }
        return w;
    }

    // Breaks at newlines, and at spaces when a line would pass `maxWidth` (a word longer than
    // the line stays whole): at the last space where the line still fits, else at the first
    // one. One pass per line, which reads the line and the word after it: widths only grow
    // along a line, so no later space fits once one has not.
    std::vector<Line> BreakLines(void* font, const std::vector<uint32_t>& cps, bool wrap,
                                 float maxWidth) {
        std::vector<Line> lines;
        size_t lineStart = 0;
        while (lineStart <= cps.size()) {
            size_t newline = lineStart;
            while (newline < cps.size() && cps[newline] != '\n')
                ++newline;
            size_t begin = lineStart;
            while (wrap && begin < newline) {
                float w = 0;
                uint32_t previous = 0;
                size_t fit = begin, first = begin;
                float fitWidth = 0, firstWidth = 0;
                size_t i = begin;
                for (; i < newline; ++i) {
                    if (i > begin && cps[i] == ' ') {
                        if (first == begin) {
                            first = i;
                            firstWidth = w;
                        }
                        if (w > maxWidth) break;
                        fit = i;
                        fitWidth = w;
                    }
                    w += fonts.Kerning(font, previous, cps[i]) + fonts.Advance(font, cps[i]);
                    previous = cps[i];
                }
                if (i == newline && w <= maxWidth) break;  // the rest fits
                size_t cut = fit != begin ? fit : first;
                if (cut == begin) break;  // one word wider than the line
                lines.push_back({begin, cut, fit != begin ? fitWidth : firstWidth});
                begin = cut + 1;
            }
            lines.push_back({begin, newline, Width(font, cps, begin, newline)});
            lineStart = newline + 1;
        }
        return lines;
    }

    // [SECTION] Shaped text cache

    // A label's text broken into lines with every glyph's pen position, kept while the same
    // text is drawn with the same font and box width, and dropped after kShapeIdleFrames
    // frames unused.
    static constexpr int64_t kShapeIdleFrames = 120;
    struct ShapedGlyph {
        uint32_t codepoint;
        float pen;  // from the line's start, kerning applied
        GlyphInfo glyph;
        int generation = -1;  // the atlas generation `glyph` was copied in
    };
    struct ShapedLine {
        size_t first, count;
        float width;
    };
    struct ShapedText {
        std::vector<ShapedGlyph> glyphs;
        std::vector<ShapedLine> lines;
        int64_t lastUsed = 0;
    };
    struct ShapeKey {
        std::string text;
        void* font;
        bool wrap;
        float maxWidth;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const {
            size_t h = std::hash<std::string>{}(k.text);
            h ^= std::hash<void*>{}(k.font) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h ^= std::hash<float>{}(k.maxWidth) + (k.wrap ? 1 : 0) + (h << 6) + (h >> 2);
            return h;
        }
    };
    std::unordered_map<ShapeKey, ShapedText, ShapeKeyHash> shaped;
    ShapeKey lookupKey;  // reused so a cache hit allocates nothing
    int64_t frame = 0;

    ShapedText& Shape(const UIDrawItem& item, void* font, float maxWidth) {
        lookupKey.text = item.text;
        lookupKey.font = font;
        lookupKey.wrap = item.wrap;
        lookupKey.maxWidth = item.wrap ? maxWidth : 0;
        auto it = shaped.find(lookupKey);
        if (it == shaped.end()) {
            ShapedText text;
            std::vector<uint32_t> cps = DecodeUtf8(item.text);
            for (const Line& line : BreakLines(font, cps, item.wrap, maxWidth)) {
                text.lines.push_back({text.glyphs.size(), line.end - line.begin, line.width});
                float pen = 0;
                uint32_t previous = 0;
                for (size_t i = line.begin; i < line.end; ++i) {
                    pen += fonts.Kerning(font, previous, cps[i]);
                    previous = cps[i];
                    text.glyphs.push_back({cps[i], pen, {}, -1});
                    pen += fonts.Advance(font, cps[i]);
                }
            }
            ++stats->textsShaped;
            it = shaped.emplace(lookupKey, std::move(text)).first;
        }
        it->second.lastUsed = frame;
        return it->second;
    }

    void EvictIdleShapes() {
        if (frame % kShapeIdleFrames != 0) return;
        std::erase_if(shaped, [this](const auto& entry) {
            return frame - entry.second.lastUsed >= kShapeIdleFrames;
        });
    }

    // [SECTION] Text drawing

    // Draws the part of `r` inside `box` (pixels), its texture cut to match.
    void ClippedQuad(const TexturedRect& r, const TexturedRect& box, const uint8_t* rgba) {
        float x0 = std::max(r.x0, box.x0), x1 = std::min(r.x1, box.x1);
        float y0 = std::max(r.y0, box.y0), y1 = std::min(r.y1, box.y1);
        if (x0 >= x1 || y0 >= y1) return;
        if (x0 == r.x0 && x1 == r.x1 && y0 == r.y0 && y1 == r.y1) {
            Quad(r, rgba);
            return;
        }
        UiVertex a = r.At(x0, y0, rgba), b = r.At(x1, y0, rgba);
        UiVertex c = r.At(x1, y1, rgba), d = r.At(x0, y1, rgba);
        Triangle(a, b, c);
        Triangle(a, c, d);
        ++stats->uiQuads;
    }

    // Text stays inside its node's rectangle: glyphs reaching past it are cut at its edges.
    void DrawTextItem(const UIDrawItem& item) {
        if (item.text.empty() || !fonts.ready()) return;
        int pixelSize = static_cast<int>(std::lround(item.fontSize * scale));
        void* font = fonts.Font(pixelSize, item.bold);
        if (!font) return;
        FontLibrary::Metrics m = fonts.FontMetrics(font);
        Vec2 lo = ToPixels(item.min), hi = ToPixels(item.max);
        ShapedText& text = Shape(item, font, hi.x - lo.x);
        TexturedRect box{lo.x, lo.y, hi.x, hi.y, {}};

        int column = static_cast<int>(item.align) % 3;  // left, centre, right
        int row = static_cast<int>(item.align) / 3;     // upper, middle, lower
        float blockHeight = m.lineSkip * static_cast<float>(text.lines.size() - 1) + m.height;
        float top = row == 0   ? hi.y
                    : row == 1 ? (lo.y + hi.y + blockHeight) * 0.5f
                               : lo.y + blockHeight;
        uint8_t rgba[4];
        ToBytes(item.color, rgba);
        for (size_t li = 0; li < text.lines.size(); ++li) {
            const ShapedLine& line = text.lines[li];
            // Whole pixels keep glyph edges crisp.
            float lineTop = std::round(top - m.lineSkip * static_cast<float>(li));
            float start = column == 0   ? lo.x
                          : column == 1 ? (lo.x + hi.x - line.width) * 0.5f
                                        : hi.x - line.width;
            start = std::round(start);
            for (size_t i = line.first; i < line.first + line.count; ++i) {
                ShapedGlyph& sg = text.glyphs[i];
                // Glyph() may start the atlas afresh, so a copy is good for its generation only,
                // and the batch is chosen after it.
                if (sg.generation != atlas.generation) {
                    sg.glyph = Glyph(font, sg.codepoint);
                    sg.generation = atlas.generation;
                }
                const GlyphInfo& g = sg.glyph;
                if (g.width > 0) {
                    BeginBatch(atlas.texture, item);
                    float x0 = start + sg.pen + g.offsetX;
                    TexturedRect r{x0, lineTop - g.height, x0 + g.width, lineTop,
                                   UvRect{g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y}};
                    ClippedQuad(r, box, rgba);
                }
            }
        }
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

bool UiRenderer::Init() {
    Impl& s = *impl_;
    s.program = BuildProgram("ui", kUiVertex, kUiFragment);
    if (!s.program) return false;
    s.uScreen = glGetUniformLocation(s.program, "uScreen");
    s.uTex = glGetUniformLocation(s.program, "uTex");
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    s.atlas.Init();
    s.fonts.Init();  // without fonts the UI still draws, without text
    return true;
}

void UiRenderer::Shutdown() {
    Impl& s = *impl_;
    for (auto& [address, sprite] : s.sprites) {
        if (sprite.texture) glDeleteTextures(1, &sprite.texture);
    }
    s.sprites.clear();
    s.glyphs.clear();
    s.shaped.clear();
    s.fonts.Shutdown();
    s.atlas.Shutdown();
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.program) glDeleteProgram(s.program);
    s.vbo = s.vao = s.program = 0;
}

void UiRenderer::Draw(const UIDrawList& items, int width, int height, RenderStats& stats) {
    Impl& s = *impl_;
    if (items.empty() || !s.program) return;
    s.width = width;
    s.height = height;
    // The canvas fits the target and is centred in it.
    s.scale = std::min(width / kCanvasWidth, height / kCanvasHeight);
    s.offset = {(width - kCanvasWidth * s.scale) * 0.5f, (height - kCanvasHeight * s.scale) * 0.5f};
    s.stats = &stats;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.program);
    glUniform2f(s.uScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(s.uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(s.vao);

    for (const UIDrawItem& item : items) {
        if (item.clip && (item.clipMax.x <= item.clipMin.x || item.clipMax.y <= item.clipMin.y)) {
            continue;
        }
        if (item.kind == UIDrawItem::Kind::Text) {
            s.DrawTextItem(item);
        } else {
            s.DrawQuadItem(item);
        }
    }
    s.Flush();
    glBindVertexArray(0);
    ++s.frame;
    s.EvictIdleShapes();
}

}  // namespace engine::gl
