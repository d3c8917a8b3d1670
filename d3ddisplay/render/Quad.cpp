// render/Quad.cpp: the clip tail that culls a quad or
// cuts an axis-aligned one to the clip rectangle.
#include "render/Quad.h"

#include <algorithm>
#include <cmath>

namespace {

// The unclipped quad's extent and the texture coordinates at its edges.
struct QuadSpan {
    float left, right, top, bottom;
    TexEdges tex;
};

// Fills `vertices` with the part `inside` of the quad, its corners at inside's
// edges less the pixel-centre shift, its texture coordinates linear along the span.
void CutQuad(D3DTLVERTEX (&vertices)[4], const PixelRect& inside, const QuadSpan& span) {
    auto u = [&](float px) {
        return ((px - span.left) * span.tex.uRight + (span.right - px) * span.tex.uLeft) / (span.right - span.left);
    };
    auto v = [&](float py) {
        return ((py - span.top) * span.tex.vBottom + (span.bottom - py) * span.tex.vTop) / (span.bottom - span.top);
    };
    const float left = float(inside.x) - kPixelCentreShift, top = float(inside.y) - kPixelCentreShift;
    const float right = float(int64_t(inside.x) + inside.width) - kPixelCentreShift;
    const float bottom = float(int64_t(inside.y) + inside.height) - kPixelCentreShift;
    FillQuad(vertices, left, top, right, bottom, TexEdges{u(left), u(right), v(top), v(bottom)});
}

// The span of an axis-aligned quad from its opposite corners 1 and 2, whichever
// way mirroring left them.
QuadSpan SpanOf(const D3DTLVERTEX (&quad)[4]) {
    const D3DTLVERTEX& a = quad[1];
    const D3DTLVERTEX& b = quad[2];
    const D3DTLVERTEX& left = a.sx <= b.sx ? a : b;
    const D3DTLVERTEX& right = a.sx <= b.sx ? b : a;
    const D3DTLVERTEX& top = a.sy <= b.sy ? a : b;
    const D3DTLVERTEX& bottom = a.sy <= b.sy ? b : a;
    return {left.sx, right.sx, top.sy, bottom.sy, TexEdges{left.tu, right.tu, top.tv, bottom.tv}};
}

// The pixels whose centres a quad's corners enclose, from their extent.
PixelRect ExtentOf(const D3DTLVERTEX (&quad)[4]) {
    float minX = quad[0].sx, maxX = minX, minY = quad[0].sy, maxY = minY;
    for (const D3DTLVERTEX& v : quad) {
        minX = std::min(minX, v.sx);
        maxX = std::max(maxX, v.sx);
        minY = std::min(minY, v.sy);
        maxY = std::max(maxY, v.sy);
    }
    return CoveredPixels(minX, minY, maxX, maxY);
}

}  // namespace

void SubmitClipped(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], const PixelRect& covered, bool cuttable) {
    const PixelRect clip{RenderRecord.drawState.clipX, RenderRecord.drawState.clipY, RenderRecord.drawState.clipWidth,
                         RenderRecord.drawState.clipHeight};
    const PixelRect inside = Intersect(clip, covered);
    if (inside.width == 0 || inside.height == 0) return;
    if (Equals(inside, covered) || !cuttable) {
        SubmitQuad(quad);
        return;
    }
    CutQuad(clipped, inside, SpanOf(quad));
    SubmitQuad(clipped);
}

void SubmitClipped(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], bool cuttable) {
    SubmitClipped(quad, clipped, ExtentOf(quad), cuttable);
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
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {int32_t(x), int32_t(y), clamp(width), clamp(height)};
}
