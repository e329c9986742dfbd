// Sliced quads: the nine pieces a bordered sprite is drawn as, shared by every renderer.
#include <algorithm>

#include "engine/ui/ui_draw.h"

namespace engine {

namespace {

// The part of [lo, hi] a linear fill covers: `amount` of it from its low end, or from its high
// end when `fromHigh`.
void FillSpan(float& lo, float& hi, float amount, bool fromHigh) {
    float length = (hi - lo) * amount;
    if (fromHigh) {
        lo = hi - length;
    } else {
        hi = lo + length;
    }
}

// Sprite fractions of a border pair (low side, high side) of a sprite `size` pixels long. A
// pair longer than the sprite is cut down in proportion, so the pieces never overlap.
void BorderFractions(float low, float high, float size, float& lowFraction, float& highFraction) {
    float total = low + high;
    float fit = total > size ? size / total : 1;
    lowFraction = low * fit / size;
    highFraction = high * fit / size;
}

}  // namespace

size_t SliceQuad(const UIDrawItem& item, Vec2 spriteSize, std::array<UISlicePiece, 9>& out) {
    Vec2 lo = item.min, hi = item.max;
    const UIFill& fill = item.fill;
    if (fill.filled && fill.method != FillMethod::Radial360) {
        float amount = Clamp01(fill.amount);
        if (fill.method == FillMethod::Horizontal) {
            FillSpan(lo.x, hi.x, amount, fill.origin == 1);
        } else {
            FillSpan(lo.y, hi.y, amount, fill.origin == 1);
        }
    }
    if (hi.x <= lo.x || hi.y <= lo.y) return 0;
    if (spriteSize.x <= 0 || spriteSize.y <= 0) {
        out[0] = {lo, hi};
        return 1;
    }

    // On screen: the border at its scale, all four sides shrunk by one factor when the quad is
    // too small for it.
    const SpriteBorder& b = item.slice.border;
    float scale = std::max(item.slice.scale, 0.0f);
    float left = b.left * scale, right = b.right * scale;
    float top = b.top * scale, bottom = b.bottom * scale;
    float width = hi.x - lo.x, height = hi.y - lo.y;
    float shrink = 1;
    if (left + right > width) shrink = std::min(shrink, width / (left + right));
    if (top + bottom > height) shrink = std::min(shrink, height / (top + bottom));
    left *= shrink;
    right *= shrink;
    top *= shrink;
    bottom *= shrink;

    float uLeft, uRight, vTop, vBottom;
    BorderFractions(b.left, b.right, spriteSize.x, uLeft, uRight);
    BorderFractions(b.top, b.bottom, spriteSize.y, vTop, vBottom);

    const float xs[4] = {lo.x, lo.x + left, hi.x - right, hi.x};
    const float us[4] = {0, uLeft, 1 - uRight, 1};
    // Bottom to top on screen; v runs from the sprite's top row down.
    const float ys[4] = {lo.y, lo.y + bottom, hi.y - top, hi.y};
    const float vs[4] = {1, 1 - vBottom, vTop, 0};
    size_t count = 0;
    for (int row = 0; row < 3; ++row) {
        if (ys[row + 1] <= ys[row]) continue;
        for (int column = 0; column < 3; ++column) {
            if (xs[column + 1] <= xs[column]) continue;
            out[count++] = {{xs[column], ys[row]},
                            {xs[column + 1], ys[row + 1]},
                            us[column],
                            vs[row + 1],
                            us[column + 1],
                            vs[row]};
        }
    }
    return count;
}

}  // namespace engine
