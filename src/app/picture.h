// Pictures the picture renderer composes on the CPU: premultiplied RGBA, mattes cut from two
// frames of the same shot, rounded cards, sheets, and small indexed PNG files.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
struct FrameImage;
}

namespace app {

// Premultiplied RGBA floats, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<float> px;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0.0f) {}
    float* at(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The shot from its two frames drawn over black and over white: what the white one gains over
// the black one is what shows through, so the difference gives coverage, and the frame over
// black is the colour already multiplied by it. Empty when the frames do not match.
Picture Matte(const engine::FrameImage& black, const engine::FrameImage& white);
// Every `k` × `k` block averaged into one pixel.
Picture Downsample(const Picture& big, int k);
// `src` over `dst`, its top-left corner at (ox, oy).
void Over(Picture& dst, const Picture& src, int ox, int oy);
// A rounded card shading from `top` to `bottom` with a thin lighter rim; clear outside the
// corners.
Picture Card(int w, int h, engine::Color top, engine::Color bottom, float radius);
// `shot` on `card`, `inset` pixels in from its edges, kept inside the card's rounded shape.
Picture Framed(Picture card, const Picture& shot, int inset);
// A grid of cells on a light sheet, `columns` wide, in order.
Picture Sheet(const std::vector<Picture>& cells, int columns);

engine::Color Hsv(float hue, float saturation, float value);
// The hue and saturation of the picture's most covered, most colourful pixels.
void DominantHue(const Picture& p, float& hue, float& saturation);

// PNG bytes of the picture. With `colours` from 1 to 256, an indexed file of at most that many
// colours (alpha included), chosen by median cut over the picture's own colours: the pictures
// are committed, and at 64 colours a card is a third of its true-colour file with no difference
// to see on toon-lit shapes. A picture with no more colours than that keeps them exactly. Any
// other `colours` writes true colour. The same picture always gives the same bytes.
std::string EncodePng(const Picture& p, int colours);
// Writes the picture as EncodePng makes it, making its folder. False (logged) when it cannot.
bool WritePicture(const Picture& p, const std::string& path, int colours);

}  // namespace app
