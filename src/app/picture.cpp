/*
 * Builds pictures from captured frames and drawn cards, lays them out on sheets and writes them as
 * PNG files. Pixels are floats with colour already multiplied by alpha, which lets averaging and
 * compositing treat all four channels alike; only the hue search and the encoder divide alpha back
 * out. A usual path is to recover transparency from two captures, shrink the result, frame it,
 * place it on a sheet and encode it. The encoder reduces the picture to a palette or keeps full
 * colour, then packs the rows with zlib into PNG chunks.
 */
#include "app/picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "engine/backends/gl_renderer.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace app {

using engine::Color;

namespace {

// Signed distance from a point to the edge of a w by h box with rounded corners: negative inside,
// zero on the edge, positive outside. In a 100 by 100 box with radius 10, the centre gives -40
// from the inner term, less 10, so -50. The radius has to be at most half the shorter side.
float RoundedBoxDistance(float x, float y, float w, float h, float radius) {
    float qx = std::abs(x - w / 2) - (w / 2 - radius), qy = std::abs(y - h / 2) - (h / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// [SECTION] Indexed PNG

using Rgba = std::array<uint8_t, 4>;

// Packs red into the lowest byte and alpha into the highest. EncodePng unpacks its map keys in
// this same order, so the two must change together.
uint32_t Key(const Rgba& c) {
    return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
           static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24;
}

// One colour of the picture and how many pixels have it.
struct Entry {
    Rgba color;
    uint32_t count;
};

// Median cut: the box of colours with the widest spread (weighted by its pixels) is split at the
// pixel median of that channel, until there are `size` boxes; each box gives its pixel-weighted
// mean. Alpha counts double, so edges keep their smoothness.
std::vector<Rgba> Palette(std::vector<Entry> colors, size_t size) {
    // A half-open range of `colors`. The boxes always split the whole vector between them without
    // overlap, so sorting inside one leaves the others valid.
    struct Box {
        size_t begin, end;
    };
    // The score is the widest channel range times the square root of the pixel count. A range of
    // 100 over 400 pixels scores 2000 and beats a range of 150 over 100 pixels, which scores 1500;
    // large areas matter without drowning small vivid ones.
    auto spread = [&colors](const Box& b, int& channel) {
        int best = -1;
        for (int c = 0; c < 4; ++c) {
            uint8_t lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, colors[i].color[c]);
                hi = std::max(hi, colors[i].color[c]);
            }
            int range = (hi - lo) * (c == 3 ? 2 : 1);
            if (range > best) best = range, channel = c;
        }
        uint64_t pixels = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            pixels += colors[i].count;
        return static_cast<double>(best) * std::sqrt(static_cast<double>(pixels));
    };
    std::vector<Box> boxes{{0, colors.size()}};
    while (boxes.size() < size) {
        int channel = 0, bestChannel = 0;
        double best = 0;
        size_t pick = boxes.size();
        for (size_t k = 0; k < boxes.size(); ++k) {
            // A box of one colour cannot be split further.
            if (boxes[k].end - boxes[k].begin < 2) continue;
            double s = spread(boxes[k], channel);
            if (s > best) best = s, pick = k, bestChannel = channel;
        }
        // Nothing is left to split, so a picture with fewer distinct colours than `size` gets a
        // shorter palette.
        if (pick == boxes.size()) break;
        Box b = boxes[pick];
        std::sort(colors.begin() + static_cast<long>(b.begin),
                  colors.begin() + static_cast<long>(b.end),
                  [bestChannel](const Entry& x, const Entry& y) {
                      return x.color[bestChannel] < y.color[bestChannel];
                  });
        uint64_t total = 0, half = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            total += colors[i].count;
        size_t cut = b.begin + 1;
        // Stopping before the last entry leaves at least one colour on each side of the cut.
        // Counts of 1, 1 and 8 never reach half within the loop, so the cut falls after the second
        // entry.
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            half += colors[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        boxes[pick] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    std::vector<Rgba> palette;
    for (const Box& b : boxes) {
        double sum[4] = {0, 0, 0, 0}, n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int c = 0; c < 4; ++c)
                sum[c] += colors[i].color[c] * static_cast<double>(colors[i].count);
            n += colors[i].count;
        }
        Rgba mean{};
        // The floor of 1 on the divisor covers the single empty box that an empty colour list
        // produces.
        for (int c = 0; c < 4; ++c)
            mean[c] = static_cast<uint8_t>(std::lround(sum[c] / std::max(n, 1.0)));
        // A mean whose alpha rounds to zero becomes the same clear black that EncodePng gives to
        // fully clear pixels.
        if (mean[3] == 0) mean = {0, 0, 0, 0};
        palette.push_back(mean);
    }
    return palette;
}

// Appends one PNG chunk: big-endian length, four-character type, data, then the checksum. The
// length counts the data alone, while the CRC covers type and data, hence the joined `body`.
void Chunk(std::string& out, const char* type, const std::string& data) {
    auto be32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The buffer starts at zlib's worst-case size, and compress2 overwrites `size` with the length
// really used. An empty result means failure, since even empty input packs to a few bytes; callers
// test for that.
std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(size);
    return packed;
}

// IHDR's body: the size, 8 bits a sample, the colour type, no interlace.
std::string Header(int width, int height, char colourType) {
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    // The string is built from a character list because the zero bytes would end an ordinary C
    // string early.
    header += std::string{'\x08', colourType, '\0', '\0', '\0'};
    return header;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// RGBA rows, each after the byte of the "Sub" filter (a pixel as its difference from the one
// to its left), which suits sheets of flat backgrounds.
std::string TrueColourPng(int width, int height, const std::vector<Rgba>& pixels) {
    std::string raw;
    raw.reserve(pixels.size() * 4 + height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(1);
        // Reset for each row, so the first pixel is stored as itself and no row depends on the one
        // above.
        Rgba left{0, 0, 0, 0};
        for (int x = 0; x < width; ++x) {
            const Rgba& c = pixels[static_cast<size_t>(y) * width + x];
            // Differences wrap modulo 256: a 10 after a 20 is stored as 246, and a decoder's
            // addition wraps back to 10.
            for (int ch = 0; ch < 4; ++ch)
                raw.push_back(static_cast<char>(static_cast<uint8_t>(c[ch] - left[ch])));
            left = c;
        }
    }
    std::string packed = Deflate(raw);
    if (packed.empty()) return {};
    std::string out = kSignature;
    Chunk(out, "IHDR", Header(width, height, 6));
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", "");
    return out;
}

}  // namespace

// Recovers alpha from the same view drawn over black and over white. The background shows through
// by 1 - alpha, so the gap between the two captures measures it. Bytes 102 over black and 153 over
// white differ by 51, or 0.2, giving alpha 0.8 and a premultiplied colour of 0.4. Captures of
// different sizes, or empty ones, return the new picture unfilled.
Picture Matte(const engine::FrameImage& black, const engine::FrameImage& white) {
    Picture p(black.width, black.height);
    if (black.rgba.size() != white.rgba.size() || black.rgba.empty()) return p;
    for (size_t i = 0; i < p.px.size(); i += 4) {
        float through = 0;
        for (int c = 0; c < 3; ++c)
            through += (white.rgba[i + c] - black.rgba[i + c]) / 255.0f;
        float a = std::clamp(1.0f - through / 3.0f, 0.0f, 1.0f);
        // Byte rounding can leave a colour slightly above its alpha; the cap keeps the
        // premultiplied rule that no channel exceeds alpha.
        for (int c = 0; c < 3; ++c)
            p.px[i + c] = std::min(black.rgba[i + c] / 255.0f, a);
        p.px[i + 3] = a;
    }
    return p;
}

// Averages each k by k block into one pixel. Premultiplied input keeps clear pixels from tinting
// the edges. The size division drops leftovers: 101 columns with k = 2 give 50, and the last
// column is ignored. The sums rely on a new Picture starting at zero, and k must be at least 1.
Picture Downsample(const Picture& big, int k) {
    Picture p(big.width / k, big.height / k);
    float weight = 1.0f / static_cast<float>(k * k);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            float* d = p.at(x, y);
            for (int j = 0; j < k; ++j) {
                for (int i = 0; i < k; ++i) {
                    const float* s = big.at(x * k + i, y * k + j);
                    for (int c = 0; c < 4; ++c)
                        d[c] += s[c] * weight;
                }
            }
        }
    }
    return p;
}

// Draws `src` with its top left corner at (ox, oy). Parts that fall outside `dst` are skipped, so
// negative offsets simply clip.
void Over(Picture& dst, const Picture& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            const float* s = src.at(x, y);
            float* d = dst.at(tx, ty);
            // Premultiplied blending uses one formula for colour and alpha. A source of 0.25 with
            // alpha 0.5 over an opaque 1.0 gives 0.25 + 0.5 = 0.75.
            for (int c = 0; c < 4; ++c)
                d[c] = s[c] + d[c] * (1 - s[3]);
        }
    }
}

Picture Card(int w, int h, Color top, Color bottom, float radius) {
    Picture p(w, h);
    Color rim = Lerp(top, Color::White(), 0.6f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distances are taken at pixel centres, which keeps the shape symmetrical.
            float fx = x + 0.5f, fy = y + 0.5f;
            float d =
                RoundedBoxDistance(fx, fy, static_cast<float>(w), static_cast<float>(h), radius);
            // Turns distance into a one-pixel soft edge: half a pixel inside is full cover, the
            // edge itself is 0.5, half a pixel outside is none.
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Shaded by rows only: an indexed file packs a row of one colour to nothing.
            Color c = Lerp(top, bottom, fy / h);
            // The rim fades in from 2.5 pixels inside the edge and is at full strength from 1.5
            // pixels inside outward.
            float rimWeight = std::clamp(d + 2.5f, 0.0f, 1.0f);
            c = Lerp(c, rim, rimWeight);
            float* o = p.at(x, y);
            o[0] = c.r * cover;
            o[1] = c.g * cover;
            o[2] = c.b * cover;
            o[3] = cover;
        }
    }
    return p;
}

// Puts the shot on the card and trims it to the card's rounded outline. The card's coverage is
// copied first because Over changes the alpha it is read from. At a corner pixel with coverage
// 0.5, an opaque shot raises alpha to 1, so all four channels are scaled by 0.5 and the soft edge
// returns. Where the card had no coverage, the shot vanishes.
Picture Framed(Picture card, const Picture& shot, int inset) {
    std::vector<float> cover(static_cast<size_t>(card.width) * card.height);
    for (size_t i = 0; i < cover.size(); ++i)
        cover[i] = card.px[i * 4 + 3];
    Over(card, shot, inset, inset);
    for (size_t i = 0; i < cover.size(); ++i) {
        float k = card.px[i * 4 + 3] > 0 ? cover[i] / card.px[i * 4 + 3] : 0;
        for (int c = 0; c < 4; ++c)
            card.px[i * 4 + c] *= std::min(1.0f, k);
    }
    return card;
}

// Hue is measured in turns, from zero up, so 1 is the full circle again. For hue 0.5 at full
// saturation and value, h is 3, c and x are both 1 and m is 0, which gives cyan.
Color Hsv(float hue, float saturation, float value) {
    float h = std::fmod(hue, 1.0f) * 6;
    float c = value * saturation, x = c * (1 - std::abs(std::fmod(h, 2.0f) - 1)), m = value - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, 1};
}

// Averages the colours weighted by their chroma, so greys add nothing, and writes the hue in the
// turns Hsv takes. A picture with no usable colour, or whose colours cancel to grey, keeps the
// defaults of 0.9 and 0.3.
void DominantHue(const Picture& p, float& hue, float& saturation) {
    double r = 0, g = 0, b = 0, total = 0;
    for (size_t i = 0; i < p.px.size(); i += 4) {
        float a = p.px[i + 3];
        // Skips soft edges and clear areas, and keeps the divisions by alpha below away from zero.
        if (a < 0.9f) continue;
        float cr = p.px[i] / a, cg = p.px[i + 1] / a, cb = p.px[i + 2] / a;
        float chroma = std::max({cr, cg, cb}) - std::min({cr, cg, cb});
        r += cr * chroma, g += cg * chroma, b += cb * chroma, total += chroma;
    }
    hue = 0.9f, saturation = 0.3f;
    if (total <= 0) return;
    float cr = static_cast<float>(r / total), cg = static_cast<float>(g / total),
          cb = static_cast<float>(b / total);
    float hi = std::max({cr, cg, cb}), lo = std::min({cr, cg, cb}), d = hi - lo;
    if (d <= 1e-4f) return;
    float h = hi == cr   ? std::fmod((cg - cb) / d, 6.0f)
              : hi == cg ? (cb - cr) / d + 2
                         : (cr - cg) / d + 4;
    // Adding a whole turn before the wrap handles reds that lean to blue: (1, 0, 0.5) gives h =
    // -0.5, and the hue comes out near 0.917 instead of negative.
    hue = std::fmod(h / 6 + 1, 1.0f);
    saturation = hi > 0 ? d / hi : 0;
}

// Lays the cells out row by row on an opaque pale background. Every slot has the size of the
// widest and the tallest cell, and smaller pictures sit at its top left. `columns` must be at
// least 1, as it divides.
Picture Sheet(const std::vector<Picture>& cells, int columns) {
    if (cells.empty()) return Picture(8, 8);
    constexpr int kGap = 6;
    int cw = 0, ch = 0;
    for (const Picture& c : cells) {
        cw = std::max(cw, c.width);
        ch = std::max(ch, c.height);
    }
    columns = std::min(columns, static_cast<int>(cells.size()));
    // Rounds up, so 7 cells in 3 columns take (7 + 2) / 3 = 3 rows.
    int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    Picture sheet(kGap + columns * (cw + kGap), kGap + rows * (ch + kGap));
    for (size_t i = 0; i < sheet.px.size(); i += 4) {
        sheet.px[i] = 0.97f, sheet.px[i + 1] = 0.96f, sheet.px[i + 2] = 0.98f, sheet.px[i + 3] = 1;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        Over(sheet, cells[i], kGap + col * (cw + kGap), kGap + row * (ch + kGap));
    }
    return sheet;
}

std::string EncodePng(const Picture& p, int colours) {
    // Straight colours, fully clear pixels all one colour.
    std::vector<Rgba> pixels(static_cast<size_t>(p.width) * p.height);
    std::unordered_map<uint32_t, uint32_t> counts;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const float* s = &p.px[i * 4];
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        uint8_t a = byte(s[3]);
        Rgba c{0, 0, 0, 0};
        // PNG stores colour not multiplied by alpha, hence the division. Testing the rounded byte
        // sends nearly clear pixels to clear black too, and rules out dividing by zero.
        if (a > 0) c = {byte(s[0] / s[3]), byte(s[1] / s[3]), byte(s[2] / s[3]), a};
        pixels[i] = c;
        ++counts[Key(c)];
    }
    std::vector<Entry> colors;
    colors.reserve(counts.size());
    for (const auto& [key, count] : counts) {
        colors.push_back({{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                           static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)},
                          count});
    }
    // The same colours in the same order every run, so the files are the same bytes.
    std::sort(colors.begin(), colors.end(),
              [](const Entry& a, const Entry& b) { return Key(a.color) < Key(b.color); });
    // A palette index is one byte, so only 1 to 256 colours can be indexed; other values select
    // full colour.
    if (colours <= 0 || colours > 256) return TrueColourPng(p.width, p.height, pixels);
    std::vector<Rgba> palette = Palette(colors, static_cast<size_t>(colours));
    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::unordered_map<uint32_t, uint8_t> nearest;
    auto index = [&](const Rgba& c) {
        auto [it, added] = nearest.try_emplace(Key(c), 0);
        if (!added) return it->second;
        int best = 0;
        long bestDistance = -1;
        for (size_t k = 0; k < palette.size(); ++k) {
            long d = 0;
            for (int ch = 0; ch < 4; ++ch) {
                long diff = static_cast<long>(c[ch]) - palette[k][ch];
                // Alpha errors weigh double, in keeping with the extra weight alpha has when the
                // palette is made. On a tie the earlier entry wins.
                d += diff * diff * (ch == 3 ? 2 : 1);
            }
            if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(k);
        }
        it->second = static_cast<uint8_t>(best);
        return it->second;
    };
    std::string raw;
    raw.reserve(pixels.size() + p.height);
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);  // no filter: indices are not magnitudes
        for (int x = 0; x < p.width; ++x)
            raw.push_back(static_cast<char>(index(pixels[static_cast<size_t>(y) * p.width + x])));
    }
    std::string packed = Deflate(raw);
    if (packed.empty()) return {};
    std::string plte, trns;
    for (const Rgba& c : palette) {
        plte.append({static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])});
        trns.push_back(static_cast<char>(c[3]));
    }
    std::string out = kSignature;
    Chunk(out, "IHDR", Header(p.width, p.height, 3));
    // PNG requires the palette and then its alphas ahead of the image data. Both strings come from
    // one loop, so their entries match by index.
    Chunk(out, "PLTE", plte);
    Chunk(out, "tRNS", trns);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", "");
    return out;
}

bool WritePicture(const Picture& p, const std::string& path, int colours) {
    std::string png = EncodePng(p, colours);
    std::error_code ec;
    // The error code keeps a failed directory creation from throwing; if the folder is really
    // unusable, the write below fails and is logged.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (png.empty() || !engine::WriteFileAtomic(path, png)) {
        engine::LogError("Pictures: could not write ", path);
        return false;
    }
    return true;
}

}  // namespace app
