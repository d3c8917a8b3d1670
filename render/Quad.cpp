// render/Quad.cpp: the shared quad array, its submission, and the cut of an
// axis-aligned quad to a clip rectangle.
#include "render/Quad.h"

#include <algorithm>
#include <cmath>

#include "device/DeviceState.h"
#include "device/Primitives.h"

// Does the pixel arithmetic for quads and hands them to the device. CoveredPixels turns float
// edges into an integer rectangle through TruncToInt, CutQuad writes the four corners of a
// rectangle within a span, and SubmitQuad draws whichever array it is passed.
D3DTLVERTEX QuadVertices[4];

void SubmitQuad(D3DTLVERTEX (&vertices)[4]) {
    Dx.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, vertices, 4, D3DDP_WAIT | D3DDP_DONOTLIGHT);
}

int32_t TruncToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return int32_t(value);
}

PixelRect CoveredPixels(float left, float top, float right, float bottom) {
    const int64_t x = TruncToInt(std::ceil(left)), y = TruncToInt(std::ceil(top));
    const int64_t width = int64_t(TruncToInt(std::ceil(right))) - x;
    const int64_t height = int64_t(TruncToInt(std::ceil(bottom))) - y;
    // Two 32-bit edges can lie 4294967295 apart, so the extents are subtracted in 64 bits and only
    // then narrowed.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {int32_t(x), int32_t(y), clamp(width), clamp(height)};
}

void CutQuad(D3DTLVERTEX (&vertices)[4], const PixelRect& inside, const QuadSpan& span, float shift) {
    auto u = [&](float px) {
        // With left 0, right 64, uLeft 0 and uRight 1, px 16 gives (16 * 1 + 48 * 0) / 64 = 0.25.
        // The span must have a nonzero width, and px already includes shift.
        return ((px - span.left) * span.uRight + (span.right - px) * span.uLeft) / (span.right - span.left);
    };
    auto v = [&](float py) {
        return ((py - span.top) * span.vBottom + (span.bottom - py) * span.vTop) / (span.bottom - span.top);
    };
    const float left = float(inside.x) + shift, top = float(inside.y) + shift;
    const float right = float(int64_t(inside.x) + inside.width) + shift;
    const float bottom = float(int64_t(inside.y) + inside.height) + shift;
    vertices[0] = ScreenVertex(left, bottom, 0xFFFFFFFF, u(left), v(bottom));
    vertices[1] = ScreenVertex(left, top, 0xFFFFFFFF, u(left), v(top));
    vertices[2] = ScreenVertex(right, bottom, 0xFFFFFFFF, u(right), v(bottom));
    vertices[3] = ScreenVertex(right, top, 0xFFFFFFFF, u(right), v(top));
}
