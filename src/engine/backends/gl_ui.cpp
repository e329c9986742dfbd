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
layout(location = 1) in vec3 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec3 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
uniform mediump sampler2DArray uTex;
in vec3 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

struct UiVertex {
    float x, y, u, v, layer;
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
    float layer = 0;  // the texture array layer
    UiVertex At(float x, float y, const uint8_t* rgba) const {
        float tx = x1 > x0 ? (x - x0) / (x1 - x0) : 0;
        float ty = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
        return {x,
                y,
                uv.u0 + (uv.u1 - uv.u0) * tx,
                uv.vBottom + (uv.vTop - uv.vBottom) * ty,
                layer,
                rgba[0],
                rgba[1],
                rgba[2],
                rgba[3]};
    }
};

// A texture array a page per layer, glyph pages and sprite pages apart, each packed in shelves
// after a white texel block in its corner (plain colour quads use page 0's). Each entry has a
// one-texel border copied from its edge so linear filtering never reaches a neighbour.
//
// A page that is full stays as it is; a new picture goes on a page with room, else on a page of
// its kind that nothing has drawn from for kIdleFrames frames (a screen left behind), or whose
// pictures drawn in that time cover at most half of it (the cards of rounds gone by beside one
// still shown, glyphs of a label that grew), emptied first; else on a new page while its
// kind has fewer than kMaxPages, else on the page of its kind used longest ago, emptied first.
// A page drawn from in the current frame is emptied only after the frame's batched vertices that
// point into it have been drawn (`drawPending`), so a frame never loses what it already drew and
// the cap holds. Entries remember their page's generation, which grows when it is emptied, and
// are placed again when they are next drawn.
//
// Pages are small (1 MB each), so the atlas grows with what is shown: the game's screens fill
// one glyph page and one or two sprite pages, where a single large page each would hold mostly
// nothing. Growing copies the array, so reusing the pages of screens left behind also spares
// the copies. At most 8 MB of glyph pages and 16 MB of sprite pages, whatever is drawn.
class Atlas {
  public:
    static constexpr int kPageSize = 512;  // holds the largest atlas sprite with its border
    static constexpr int kPad = 1;
    enum Kind { kGlyphs = 0, kSprites = 1 };
    static constexpr int kMaxPages[2] = {8, 16};
    static constexpr int64_t kIdleFrames = 600;  // ten seconds at 60 frames a second

    struct Entry {
        int layer = -1;  // -1: not in the atlas
        int generation = 0;
        int slot = -1;  // its place among the page's pictures
        UvRect uv;
    };

    void Init() {
        AddPage(kGlyphs);
        AddPage(kSprites);
    }
    void Shutdown() {
        if (texture) glDeleteTextures(1, &texture);
        texture = 0;
        pages.clear();
    }

    bool IsCurrent(const Entry& e) const {
        return e.layer >= 0 && e.layer < static_cast<int>(pages.size()) &&
               pages[e.layer].generation == e.generation;
    }
    // Marks the entry, and its page, as drawn from in `frame`.
    void Touch(const Entry& e, int64_t frame) {
        if (e.layer < 0) return;
        Page& p = pages[e.layer];
        p.lastUsed = frame;
        if (p.generation == e.generation && e.slot >= 0) p.slots[e.slot].lastUsed = frame;
    }

    // Places `image` on a page of `kind` (see above); false when it is larger than a page.
    // `evictions` counts the pages emptied for it; `drawPending` draws what the current frame
    // has batched so far, before a page it drew from is emptied.
    template <typename DrawPending>
    bool Insert(Kind kind, const ImageRgba& image, int64_t frame, Entry& out, int& evictions,
                DrawPending&& drawPending) {
        int w = image.width + 2 * kPad, h = image.height + 2 * kPad;
        if (w > kPageSize || h > kPageSize) return false;
        int count = 0, oldest = -1, leastShown = -1;
        int64_t leastShownArea = 0;
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            if (pages[i].kind != kind) continue;
            ++count;
            if (Fits(pages[i], w, h)) return Put(i, image, frame, out);
            if (oldest < 0 || pages[i].lastUsed < pages[oldest].lastUsed) oldest = i;
            int64_t area = ShownArea(pages[i], frame);
            if (leastShown < 0 || area < leastShownArea) {
                leastShown = i;
                leastShownArea = area;
            }
        }
        int reuse = -1;
        if (oldest >= 0 && frame - pages[oldest].lastUsed >= kIdleFrames) {
            reuse = oldest;
        } else if (leastShown >= 0 && leastShownArea * 2 <= int64_t(kPageSize) * kPageSize) {
            reuse = leastShown;
        } else if (count < kMaxPages[kind]) {
            return Put(AddPage(kind), image, frame, out);
        } else {
            reuse = oldest;
        }
        if (pages[reuse].lastUsed >= frame) drawPending();
        Empty(reuse);
        ++evictions;
        return Put(reuse, image, frame, out);
    }

    int pageCount() const { return static_cast<int>(pages.size()); }

    GLuint texture = 0;
    Vec2 whiteUv;  // page 0's white block

  private:
    // A picture on a page: its size with the border, and when it was last drawn.
    struct Slot {
        int width, height;
        int64_t lastUsed;
    };
    struct Page {
        Kind kind;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        int generation = 0;
        int64_t lastUsed = -1;
        std::vector<Slot> slots;
    };

    // The area of the page's pictures drawn in the last kIdleFrames frames.
    static int64_t ShownArea(const Page& p, int64_t frame) {
        int64_t area = 0;
        for (const Slot& slot : p.slots) {
            if (frame - slot.lastUsed < kIdleFrames) area += int64_t(slot.width) * slot.height;
        }
        return area;
    }

    static bool Fits(const Page& p, int w, int h) {
        if (p.shelfX + w <= kPageSize) return p.shelfY + std::max(p.shelfHeight, h) <= kPageSize;
        return p.shelfY + p.shelfHeight + h <= kPageSize;
    }

    // A new layer at the end: the array is made again one layer longer and the old layers are
    // copied across on the GL, so nothing is read back.
    int AddPage(Kind kind) {
        int layer = static_cast<int>(pages.size());
        GLuint grown = 0;
        glGenTextures(1, &grown);
        glBindTexture(GL_TEXTURE_2D_ARRAY, grown);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kPageSize, kPageSize, layer + 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (texture) {
            GLint readFramebuffer = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            GLuint copy = 0;
            glGenFramebuffers(1, &copy);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, copy);
            for (int i = 0; i < layer; ++i) {
                glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, i);
                glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, 0, 0, kPageSize, kPageSize);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
            glDeleteFramebuffers(1, &copy);
            glDeleteTextures(1, &texture);
        }
        texture = grown;
        Page page;
        page.kind = kind;
        pages.push_back(std::move(page));
        Empty(layer);
        return layer;
    }

    // Forgets every entry of the page and puts its white block back.
    void Empty(int layer) {
        Page& p = pages[layer];
        p.shelfX = p.shelfY = p.shelfHeight = 0;
        p.slots.clear();
        ++p.generation;
        ImageRgba white{4, 4, std::vector<uint8_t>(4 * 4 * 4, 255)};
        Entry e;
        Put(layer, white, p.lastUsed, e);
        // The centre of the block: filtering sees white all around.
        whiteUv = {(e.uv.u0 + e.uv.u1) * 0.5f, (e.uv.vTop + e.uv.vBottom) * 0.5f};
    }

    bool Put(int layer, const ImageRgba& image, int64_t frame, Entry& out) {
        Page& p = pages[layer];
        int w = image.width + 2 * kPad, h = image.height + 2 * kPad;
        if (p.shelfX + w > kPageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        int x = p.shelfX, y = p.shelfY;
        p.shelfX += w;
        p.shelfHeight = std::max(p.shelfHeight, h);
        p.lastUsed = std::max(p.lastUsed, frame);

        std::vector<uint8_t> padded(static_cast<size_t>(w) * h * 4);
        for (int py = 0; py < h; ++py) {
            int sy = std::clamp(py - kPad, 0, image.height - 1);
            for (int px = 0; px < w; ++px) {
                int sx = std::clamp(px - kPad, 0, image.width - 1);
                std::memcpy(&padded[(static_cast<size_t>(py) * w + px) * 4],
                            &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4], 4);
            }
        }
        glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, x, y, layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        padded.data());
        float s = 1.0f / kPageSize;
        out.layer = layer;
        out.generation = p.generation;
        out.slot = static_cast<int>(p.slots.size());
        p.slots.push_back({w, h, frame});
        out.uv = {(x + kPad) * s, (y + kPad) * s, (x + kPad + image.width) * s,
                  (y + kPad + image.height) * s};
        return true;
    }

    std::vector<Page> pages;
};

// Sprites small enough go into the atlas; larger ones get a texture of their own.
constexpr int kAtlasSpriteLimit = 256;
static_assert(kAtlasSpriteLimit + 2 * Atlas::kPad <= Atlas::kPageSize);

struct Line {
    size_t begin, end;  // code point range
    float width;
};

// The width of code points [begin, end), kerning included.
float Width(const FontLibrary& fonts, void* font, const std::vector<uint32_t>& cps, size_t begin,
            size_t end) {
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
std::vector<Line> BreakLines(const FontLibrary& fonts, void* font, const std::vector<uint32_t>& cps,
                             bool wrap, float maxWidth) {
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
        lines.push_back({begin, newline, Width(fonts, font, cps, begin, newline)});
        lineStart = newline + 1;
    }
    return lines;
}

// The block `lines` fill: the widest line, and the lines' height.
Vec2 LinesSize(const FontLibrary& fonts, void* font, const std::vector<Line>& lines) {
    FontLibrary::Metrics m = fonts.FontMetrics(font);
    float width = 0;
    for (const Line& line : lines)
        width = std::max(width, line.width);
    return {width, m.lineSkip * static_cast<float>(lines.size() - 1) + m.height};
}

// The pixel size, from `pixelSize` down to `minPixelSize`, at which the lines of `cps` (wrapped
// when `wrap`) fit a `box` of pixels; `minPixelSize` when none does.
int FittingPixelSize(FontLibrary& fonts, const std::vector<uint32_t>& cps, int pixelSize,
                     int minPixelSize, bool bold, bool wrap, Vec2 box) {
    return FitTextSize(pixelSize, minPixelSize, [&](int candidate) {
        void* font = fonts.Font(candidate, bold);
        if (!font) return true;
        Vec2 size = LinesSize(fonts, font, BreakLines(fonts, font, cps, wrap, box.x));
        return size.x <= box.x && size.y <= box.y;
    });
}

// The smallest pixel size an item's text may shrink to; `pixelSize` when it keeps its size.
int MinPixelSize(const UIDrawItem& item, int pixelSize, float pixelsPerUnit) {
    if (item.minFontSize <= 0 || item.minFontSize >= item.fontSize) return pixelSize;
    return std::max(1, static_cast<int>(std::ceil(item.minFontSize * pixelsPerUnit)));
}

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uScreen = -1, uTex = -1;
    Atlas atlas;
    FontLibrary fonts;

    struct SpriteEntry {
        GLuint texture = 0;  // a texture of its own (a one-layer array), or 0: in the atlas
        Atlas::Entry place;  // where in the atlas
        Vec2 size;           // pixels; a sliced quad's border is measured in them
        bool missing = false;
        int64_t lastUsed = 0;
    };
    std::map<std::string, SpriteEntry, std::less<>> sprites;
    struct GlyphKey {
        void* font;
        uint32_t codepoint;
        auto operator<=>(const GlyphKey&) const = default;
    };
    std::map<GlyphKey, GlyphInfo> glyphs;
    int64_t frame = 0;

    // A batch's texture: a sprite's own, or kAtlasTexture for the atlas (whose GL name changes
    // when it grows a page, even within a frame).
    static constexpr GLuint kAtlasTexture = 0;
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
            glBindTexture(GL_TEXTURE_2D_ARRAY,
                          b.texture == kAtlasTexture ? atlas.texture : b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++stats->drawCalls;
        }
        glDisable(GL_SCISSOR_TEST);
        vertices.clear();
        batches.clear();
    }

    bool AtlasInsert(Atlas::Kind kind, const ImageRgba& image, Atlas::Entry& place) {
        return atlas.Insert(kind, image, frame, place, stats->atlasEvictions, [this] { Flush(); });
    }

    // [SECTION] Quads and fills

    SpriteEntry Sprite(const std::string& address) {
        auto it = sprites.find(address);
        if (it != sprites.end() &&
            (it->second.missing || it->second.texture || atlas.IsCurrent(it->second.place))) {
            atlas.Touch(it->second.place, frame);
            it->second.lastUsed = frame;
            return it->second;
        }
        ImageRgba image = LoadImage(address);
        SpriteEntry entry;
        entry.lastUsed = frame;
        entry.size = {static_cast<float>(image.width), static_cast<float>(image.height)};
        if (image.pixels.empty()) {
            entry.missing = true;  // reported once by LoadImage; drawn as plain colour
        } else if (image.width > kAtlasSpriteLimit || image.height > kAtlasSpriteLimit ||
                   !AtlasInsert(Atlas::kSprites, image, entry.place)) {
            // Kept until the renderer shuts down.
            glGenTextures(1, &entry.texture);
            glBindTexture(GL_TEXTURE_2D_ARRAY, entry.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, image.width, image.height, 1, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image.pixels.data());
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        sprites[address] = entry;
        return entry;
    }

    void DrawQuadItem(const UIDrawItem& item) {
        const UIFill& fill = item.fill;
        if (fill.filled && fill.amount <= 0) return;
        GLuint texture = kAtlasTexture;
        UvRect uv{atlas.whiteUv.x, atlas.whiteUv.y, atlas.whiteUv.x, atlas.whiteUv.y};
        float layer = 0;  // page 0's white block
        Vec2 spriteSize;  // stays 0 for plain colour
        if (!item.sprite.empty()) {
            SpriteEntry sprite = Sprite(item.sprite);
            if (!sprite.missing) {
                texture = sprite.texture ? sprite.texture : kAtlasTexture;
                uv = sprite.texture ? UvRect{} : sprite.place.uv;
                layer = sprite.texture ? 0 : static_cast<float>(sprite.place.layer);
                spriteSize = sprite.size;
            }
        }
        uint8_t rgba[4];
        ToBytes(item.color, rgba);
        BeginBatch(texture, item);
        if (item.slice.sliced) {
            SlicedQuad(item, spriteSize, uv, layer, rgba);
            return;
        }
        Vec2 lo = ToPixels(item.min), hi = ToPixels(item.max);
        TexturedRect rect{lo.x, lo.y, hi.x, hi.y, uv, layer};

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
    void SlicedQuad(const UIDrawItem& item, Vec2 spriteSize, const UvRect& uv, float layer,
                    const uint8_t* rgba) {
        std::array<UISlicePiece, 9> pieces;
        size_t count = SliceQuad(item, spriteSize, pieces);
        for (size_t i = 0; i < count; ++i) {
            const UISlicePiece& p = pieces[i];
            Vec2 lo = ToPixels(p.min), hi = ToPixels(p.max);
            UvRect part{uv.u0 + (uv.u1 - uv.u0) * p.u0, uv.vTop + (uv.vBottom - uv.vTop) * p.vTop,
                        uv.u0 + (uv.u1 - uv.u0) * p.u1,
                        uv.vTop + (uv.vBottom - uv.vTop) * p.vBottom};
            Quad({lo.x, lo.y, hi.x, hi.y, part, layer}, rgba);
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
        if (auto it = glyphs.find(key); it != glyphs.end() && IsCurrent(it->second)) {
            atlas.Touch(AtlasEntry(it->second), frame);
            return it->second;
        }
        GlyphInfo info;
        info.advance = fonts.Advance(font, codepoint);
        info.valid = true;
        if (codepoint > ' ') {
            float offsetX = 0;
            ImageRgba bitmap = fonts.RenderGlyph(font, codepoint, offsetX);
            Atlas::Entry place;
            if (bitmap.width > 0 && bitmap.height > 0 &&
                AtlasInsert(Atlas::kGlyphs, bitmap, place)) {
                const UvRect& uv = place.uv;
                info.uvMin = {uv.u0, uv.vTop};
                info.uvMax = {uv.u1, uv.vBottom};
                info.layer = place.layer;
                info.generation = place.generation;
                info.slot = place.slot;
                info.width = static_cast<float>(bitmap.width);
                info.height = static_cast<float>(bitmap.height);
                info.offsetX = offsetX;
            }
        }
        return glyphs[key] = info;
    }

    // Whether the glyph's bitmap is still where it says (a glyph without one always is).
    static Atlas::Entry AtlasEntry(const GlyphInfo& g) {
        return {g.layer, g.generation, g.slot, {}};
    }
    bool IsCurrent(const GlyphInfo& g) const {
        return g.valid && (g.layer < 0 || atlas.IsCurrent(AtlasEntry(g)));
    }

    // [SECTION] Shaped text cache

    // A label's text broken into lines with every glyph's pen position, at the size that fits
    // its box, kept while the same text is drawn with the same font and box, and dropped after
    // kShapeIdleFrames frames unused.
    static constexpr int64_t kShapeIdleFrames = 120;
    struct ShapedGlyph {
        uint32_t codepoint;
        float pen;        // from the line's start, kerning applied
        GlyphInfo glyph;  // a copy, refreshed when its atlas page was emptied
    };
    struct ShapedLine {
        size_t first, count;
        float width;
    };
    struct ShapedText {
        std::vector<ShapedGlyph> glyphs;
        std::vector<ShapedLine> lines;
        void* font = nullptr;  // the size the text fits its box at
        int64_t lastUsed = 0;
    };
    struct ShapeKey {
        std::string text;
        void* font;
        bool wrap;
        float maxWidth;
        float maxHeight;
        int minPixelSize;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const {
            size_t h = std::hash<std::string>{}(k.text);
            h ^= std::hash<void*>{}(k.font) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h ^= std::hash<float>{}(k.maxWidth) + (k.wrap ? 1 : 0) + (h << 6) + (h >> 2);
            h ^= std::hash<float>{}(k.maxHeight) + static_cast<size_t>(k.minPixelSize) + (h << 6) +
                 (h >> 2);
            return h;
        }
    };
    std::unordered_map<ShapeKey, ShapedText, ShapeKeyHash> shaped;
    ShapeKey lookupKey;  // reused so a cache hit allocates nothing

    // `font` is the text's own size; the text is shaped at the size that fits its box.
    ShapedText& Shape(const UIDrawItem& item, void* font, int pixelSize, float maxWidth,
                      float maxHeight) {
        int minPixelSize = MinPixelSize(item, pixelSize, scale);
        lookupKey.text = item.text;
        lookupKey.font = font;
        lookupKey.wrap = item.wrap;
        lookupKey.maxWidth = item.wrap || minPixelSize < pixelSize ? maxWidth : 0;
        lookupKey.maxHeight = minPixelSize < pixelSize ? maxHeight : 0;
        lookupKey.minPixelSize = minPixelSize;
        auto it = shaped.find(lookupKey);
        if (it == shaped.end()) {
            ShapedText text;
            std::vector<uint32_t> cps = DecodeUtf8(item.text);
            if (minPixelSize < pixelSize) {
                int fitted = FittingPixelSize(fonts, cps, pixelSize, minPixelSize, item.bold,
                                              item.wrap, {maxWidth, maxHeight});
                if (void* smaller = fonts.Font(fitted, item.bold)) font = smaller;
            }
            text.font = font;
            for (const Line& line : BreakLines(fonts, font, cps, item.wrap, maxWidth)) {
                text.lines.push_back({text.glyphs.size(), line.end - line.begin, line.width});
                float pen = 0;
                uint32_t previous = 0;
                for (size_t i = line.begin; i < line.end; ++i) {
                    pen += fonts.Kerning(font, previous, cps[i]);
                    previous = cps[i];
                    text.glyphs.push_back({cps[i], pen, {}});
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

    // Text stays inside its node's rectangle: it shrinks to fit (down to its item's
    // minFontSize), and glyphs still reaching past the rectangle are cut at its edges.
    void DrawTextItem(const UIDrawItem& item) {
        if (item.text.empty() || !fonts.ready()) return;
        int pixelSize = static_cast<int>(std::lround(item.fontSize * scale));
        void* font = fonts.Font(pixelSize, item.bold);
        if (!font) return;
        Vec2 lo = ToPixels(item.min), hi = ToPixels(item.max);
        ShapedText& text = Shape(item, font, pixelSize, hi.x - lo.x, hi.y - lo.y);
        font = text.font;
        FontLibrary::Metrics m = fonts.FontMetrics(font);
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
                if (IsCurrent(sg.glyph)) {
                    atlas.Touch(AtlasEntry(sg.glyph), frame);
                } else {
                    sg.glyph = Glyph(font, sg.codepoint);
                }
                const GlyphInfo& g = sg.glyph;
                if (g.width > 0) {
                    BeginBatch(kAtlasTexture, item);
                    float x0 = start + sg.pen + g.offsetX;
                    TexturedRect r{x0,
                                   lineTop - g.height,
                                   x0 + g.width,
                                   lineTop,
                                   UvRect{g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y},
                                   static_cast<float>(g.layer)};
                    ClippedQuad(r, box, rgba);
                }
            }
        }
    }
};

TextFit FitText(FontLibrary& fonts, const UIDrawItem& item, float pixelsPerUnit) {
    TextFit fit;
    int pixelSize = static_cast<int>(std::lround(item.fontSize * pixelsPerUnit));
    Vec2 box = (item.max - item.min) * pixelsPerUnit;
    std::vector<uint32_t> cps = DecodeUtf8(item.text);
    fit.pixelSize =
        FittingPixelSize(fonts, cps, pixelSize, MinPixelSize(item, pixelSize, pixelsPerUnit),
                         item.bold, item.wrap, box);
    void* font = fonts.Font(fit.pixelSize, item.bold);
    if (font) fit.size = LinesSize(fonts, font, BreakLines(fonts, font, cps, item.wrap, box.x));
    return fit;
}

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
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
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
    ++s.frame;
    s.EvictIdleShapes();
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
}

void UiRenderer::ReleaseUnused() {
    Impl& s = *impl_;
    std::erase_if(s.sprites, [&s](const auto& item) {
        const Impl::SpriteEntry& e = item.second;
        if (e.lastUsed == s.frame) return false;
        if (e.texture) glDeleteTextures(1, &e.texture);
        return true;
    });
    std::erase_if(s.shaped, [&s](const auto& item) { return item.second.lastUsed != s.frame; });
}

int UiRenderer::textureCount() const {
    int count = impl_->atlas.texture ? 1 : 0;
    for (const auto& [address, sprite] : impl_->sprites)
        count += sprite.texture ? 1 : 0;
    return count;
}

}  // namespace engine::gl
