// render/PixelRect.cpp: rectangle overlap. Edges are summed in 64 bits so that a
// host's clip rectangle near the integer limits cannot wrap around.
#include "render/PixelRect.h"

#include <algorithm>

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int64_t left = std::max(a.x, b.x);
    const int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    if (left >= right) return {};
    const int64_t top = std::max(a.y, b.y);
    const int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (top >= bottom) return {};
    return {int32_t(left), int32_t(top), int32_t(std::min<int64_t>(right - left, INT32_MAX)),
            int32_t(std::min<int64_t>(bottom - top, INT32_MAX))};
}

bool Equals(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
