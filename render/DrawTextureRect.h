// render/DrawTextureRect.h: a rectangle of a texture onto a rectangle of the
// screen, stretched when the sizes differ; how glyphs reach the screen.
//
// For text: glyphs of one colour from one atlas in a row cost one DrawPrimitive
// each, with no texture or state calls between them.
#pragma once

#include <cstdint>

#include "device/DeviceState.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
#include "render/Quad.h"

// Where a rectangle cut by the clip rectangle is built.
extern D3DTLVERTEX TextureRectClipped[4];

// Source (sx, sy, sw, sh) in texels of the texture's surface (surfaceWidth x
// surfaceHeight); destination (dx, dy, dw, dh) in screen pixels, covering
// exactly the pixels [dx, dx + dw) x [dy, dy + dh). Ordinary alpha blending, the
// colour as for pictures. With clipping on, exactly the destination pixels
// inside the clip rectangle are drawn, each with its own texel. Draws nothing
// while no device exists. Corners sit half a pixel up and left so that texel
// centres fall on pixel centres. Inline: it is every glyph's road, and as a call
// of ten arguments it cost a sixth of the module's work per glyph.
inline void DrawTextureRect(const Texture& texture, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh, uint32_t color) {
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
    ClipAndSubmit(QuadVertices, TextureRectClipped, PixelRect{dx, dy, dw, dh}, true);
}
