// render/DrawTextureRect.cpp: texture rectangles as quads. Corners sit half a
// pixel up and left so that texel centres fall on pixel centres.
#include "render/DrawTextureRect.h"

#include "device/DeviceState.h"
#include "device/DrawState.h"
#include "device/Primitives.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
#include "render/Quad.h"

namespace {
D3DTLVERTEX ClippedVertices[4];
}

void DrawTextureRect(const Texture& texture, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh, uint32_t color) {
    if (!Dx.device) return;
    SetDrawMode(0, color);

    const float w = float(texture.surfaceWidth), h = float(texture.surfaceHeight);
    const float uLeft = float(sx) / w, uRight = uLeft + float(sw) / w;
    const float vTop = float(sy) / h, vBottom = vTop + float(sh) / h;
    const float left = float(dx) - kPixelCentreShift, right = float(int64_t(dx) + dw) - kPixelCentreShift;
    const float top = float(dy) - kPixelCentreShift, bottom = float(int64_t(dy) + dh) - kPixelCentreShift;
    QuadVertices[0] = ScreenVertex(left, bottom, 0xFFFFFFFF, uLeft, vBottom);
    QuadVertices[1] = ScreenVertex(left, top, 0xFFFFFFFF, uLeft, vTop);
    QuadVertices[2] = ScreenVertex(right, bottom, 0xFFFFFFFF, uRight, vBottom);
    QuadVertices[3] = ScreenVertex(right, top, 0xFFFFFFFF, uRight, vTop);

    BindTexture(texture);
    if (!DrawState.clipEnabled) {
        SubmitQuad(QuadVertices);
        return;
    }
    // The quad's corners sit half a pixel off, so the pixels it covers are the
    // destination rectangle itself; clipping works on those pixels, and a cut
    // keeps the half-pixel shift, so that a glyph crossing the clip edge shows
    // exactly its texels inside the clip and nothing of its atlas neighbours.
    const PixelRect bounds{dx, dy, dw, dh};
    const PixelRect clip{DrawState.clipX, DrawState.clipY, DrawState.clipWidth, DrawState.clipHeight};
    const PixelRect inside = Intersect(clip, bounds);
    if (inside.width == 0 || inside.height == 0) return;
    if (Equals(inside, bounds)) {
        SubmitQuad(QuadVertices);
        return;
    }
    CutQuad(ClippedVertices, inside, QuadSpan{left, right, top, bottom, uLeft, uRight, vTop, vBottom}, -kPixelCentreShift);
    SubmitQuad(ClippedVertices);
}
