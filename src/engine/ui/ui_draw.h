// What the UI hands the renderer: a flat, back-to-front list of quads and text runs in canvas
// units (origin bottom-left, 1080 x 1920 reference resolution, y up). The UI module fills it;
// the renderer batches and draws it. Neither side knows the other's internals.
#pragma once

#include <array>
#include <cstddef>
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

// Sprite pixels on each side of a sliced image that keep their size: corners are drawn as they
// are, edges stretch along their length only, and the centre stretches both ways.
struct SpriteBorder {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

struct UISlice {
    bool sliced = false;  // false stretches the whole sprite over the quad
    SpriteBorder border;
    float scale = 1;  // canvas units per sprite pixel of the border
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
    // not rotate; round shapes come from sprites (sliced, so corners keep their size) and from
    // radial fills.
    Vec2 min;                      // bottom-left corner
    Vec2 max;                      // top-right corner
    Color color = Color::White();  // already multiplied by group alpha
    // Quad: sprite address ("" = plain colour); its pixels are stretched over the rectangle, or
    // sliced (SliceQuad).
    std::string sprite;
    UIFill fill;
    UISlice slice;
    // Text: the string (UTF-8), size in canvas units, alignment and wrapping inside the rect.
    std::string text;
    float fontSize = 36;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    // Text that does not fit the rect at fontSize is drawn at the largest size down to this one
    // at which it does; 0 (or fontSize) keeps the size whatever the text.
    float minFontSize = 0;
    // Scissor: when `clip` is set, only the part inside [clipMin, clipMax] (canvas units) shows.
    // Scroll lists clip their content to their own rectangle.
    bool clip = false;
    Vec2 clipMin;
    Vec2 clipMax;
};

using UIDrawList = std::vector<UIDrawItem>;

// The largest whole size from `size` down to `floor` at which `fits(size)` says the text fits
// its box, or `floor` when none does. Sizes are tried from the top, so text that fits keeps its
// size (wrapped text need not fit better at every smaller size, so there is no halving search).
template <class Fits>
int FitTextSize(int size, int floor, Fits&& fits) {
    for (int s = size; s > floor; --s) {
        if (fits(s)) return s;
    }
    return size < floor ? size : floor;
}

// [SECTION] Sliced quads

// One piece of a sliced quad: where it goes and which part of the sprite it shows, in fractions
// of the sprite (u from its left edge, v from its top row down).
struct UISlicePiece {
    Vec2 min, max;  // canvas units
    float u0 = 0, vTop = 0, u1 = 1, vBottom = 1;
};

// The pieces a sliced quad item is drawn as over a sprite of `spriteSize` pixels, in the order
// bottom row to top row, left to right; returns how many (0 when nothing shows). The border is
// drawn at item.slice.scale canvas units per pixel; a quad too small for its border shrinks all
// four sides by one factor, so round corners stay round (a pill stays a pill at any height up
// to its sprite's). A linear fill slices the filled part of the quad, so a growing bar keeps its
// round ends. A sprite of size 0 (plain colour, or missing) is one piece.
size_t SliceQuad(const UIDrawItem& item, Vec2 spriteSize, std::array<UISlicePiece, 9>& out);

}  // namespace engine
