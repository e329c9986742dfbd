// What the UI hands the renderer: a flat, back-to-front list of quads and text runs in canvas
// units (origin bottom-left, 1080 x 1920 reference resolution, y up). The UI module fills it;
// the renderer batches and draws it. Neither side knows the other's internals.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };

// Fill origin: for Horizontal 0 = left, 1 = right; for Vertical 0 = bottom, 1 = top;
// for Radial360 0 = bottom, 1 = right, 2 = top, 3 = left (clockwise when `clockwise`).
struct UIFill {
    bool filled = false;  // false draws the whole quad
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    bool clockwise = true;
    float amount = 1;  // 0..1
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct UIDrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    // Axis-aligned rectangle in canvas units after pivots, anchors and scales. UI nodes do
    // not rotate; radial fills, the one round shape the screens need, come from the fill.
    Vec2 min;                      // bottom-left corner
    Vec2 max;                      // top-right corner
    Color color = Color::White();  // already multiplied by group alpha
    // Quad: sprite address ("" = plain colour); its pixels are stretched over the rectangle.
    std::string sprite;
    UIFill fill;
    // Text: the string (UTF-8), size in canvas units, alignment and wrapping inside the rect.
    std::string text;
    float fontSize = 36;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    // Scissor: when `clip` is set, only the part inside [clipMin, clipMax] (canvas units) shows.
    // Scroll lists clip their content to their own rectangle.
    bool clip = false;
    Vec2 clipMin;
    Vec2 clipMax;
};

using UIDrawList = std::vector<UIDrawItem>;

}  // namespace engine
