// render/DrawTextureRect.cpp: texture rectangles as quads. Corners sit half a
// pixel up and left so that texel centres fall on pixel centres.
#include "render/DrawTextureRect.h"

#include "device/DeviceState.h"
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
    FillQuad(QuadVertices, left, top, right, bottom, TexEdges{uLeft, uRight, vTop, vBottom});

    BindTexture(texture);
    // The shifted corners cover exactly the destination rectangle's pixels, so a
    // glyph crossing the clip edge shows exactly its texels inside the clip and
    // nothing of its atlas neighbours.
    ClipAndSubmit(QuadVertices, ClippedVertices, PixelRect{dx, dy, dw, dh}, true);
}
