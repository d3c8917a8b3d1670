// render/DrawTextureRect.h: a rectangle of a texture onto a rectangle of the
// screen, stretched when the sizes differ; how glyphs reach the screen.
//
// For text: glyphs of one colour from one atlas in a row cost one DrawPrimitive
// each, with no texture or state calls between them. A line draws them as one
// TextureRectRun, so that what every rectangle of the row shares is done once.
#pragma once

#include <cstdint>

#include "device/DeviceState.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
#include "render/Quad.h"

// Where a rectangle cut by the clip rectangle is built.
extern D3DTLVERTEX TextureRectClipped[4];

// Rectangles of one texture in one colour, drawn one after another with nothing
// else between them. The quad's fields no rectangle changes (depth, rhw, white,
// no specular) are written once, and the mode and texture are brought in line
// until the device is known to hold them: only these draws run meanwhile, so
// nothing else can change them (a refused call leaves them unsettled, and the
// next rectangle tries again, as a lone DrawTextureRect would).
struct TextureRectRun {
    const Texture* texture;
    uint32_t color;
    float width, height;   // of the texture's surface, in texels
    bool device;           // a device exists (none appears or goes during a run)
    bool settled = false;  // mode, colour and texture are the device's
    D3DTLVERTEX quad[4];
};

inline TextureRectRun BeginTextureRects(const Texture& texture, uint32_t color) {
    TextureRectRun run;
    run.texture = &texture;
    run.color = color;
    run.width = float(texture.surfaceWidth);
    run.height = float(texture.surfaceHeight);
    run.device = Dx.device != nullptr;
    FillQuad(run.quad, 0.0f, 0.0f, 0.0f, 0.0f, TexEdges{0.0f, 0.0f, 0.0f, 0.0f});
    return run;
}

// Source (sx, sy, sw, sh) in texels of the texture's surface (surfaceWidth x
// surfaceHeight); destination (dx, dy, dw, dh) in screen pixels, covering
// exactly the pixels [dx, dx + dw) x [dy, dy + dh). Ordinary alpha blending, the
// colour as for pictures. With clipping on, exactly the destination pixels
// inside the clip rectangle are drawn, each with its own texel. Draws nothing
// while no device exists. Corners sit half a pixel up and left so that texel
// centres fall on pixel centres. Inline: it is every glyph's road.
inline void DrawTextureRect(TextureRectRun& run, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh) {
    if (!run.device) return;
    if (!run.settled) {
        SetDrawMode(0, run.color);
        BindTexture(*run.texture);
        run.settled = BlendStateCache.valid && BlendStateCache.modeKey == 0 && BlendStateCache.color == run.color &&
                      CurrentTexture == run.texture->d3dTexture;
    }

    const float uLeft = float(sx) / run.width, uRight = uLeft + float(sw) / run.width;
    const float vTop = float(sy) / run.height, vBottom = vTop + float(sh) / run.height;
    const float left = float(dx) - kPixelCentreShift, right = float(int64_t(dx) + dw) - kPixelCentreShift;
    const float top = float(dy) - kPixelCentreShift, bottom = float(int64_t(dy) + dh) - kPixelCentreShift;
    // Corner order of FillQuad: bottom-left, top-left, bottom-right, top-right.
    D3DTLVERTEX(&q)[4] = run.quad;
    q[0].sx = left, q[0].sy = bottom, q[0].tu = uLeft, q[0].tv = vBottom;
    q[1].sx = left, q[1].sy = top, q[1].tu = uLeft, q[1].tv = vTop;
    q[2].sx = right, q[2].sy = bottom, q[2].tu = uRight, q[2].tv = vBottom;
    q[3].sx = right, q[3].sy = top, q[3].tu = uRight, q[3].tv = vTop;
    // The shifted corners cover exactly the destination rectangle's pixels, so a
    // glyph crossing the clip edge shows exactly its texels inside the clip and
    // nothing of its atlas neighbours.
    ClipAndSubmit(q, TextureRectClipped, PixelRect{dx, dy, dw, dh}, true);
}

// One rectangle on its own: a run of one.
inline void DrawTextureRect(const Texture& texture, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh, uint32_t color) {
    TextureRectRun run = BeginTextureRects(texture, color);
    DrawTextureRect(run, dx, dy, dw, dh, sx, sy, sw, sh);
}
