// render/PixelRect.h: integer rectangles for clipping quads and for placing image
// rectangles on picture tiles. A rectangle covers [x, x + width) x [y, y + height);
// all zero means empty.
#pragma once

#include <cstdint>

struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The overlap of a and b, or {0, 0, 0, 0} when they do not overlap.
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
bool Equals(const PixelRect& a, const PixelRect& b);
