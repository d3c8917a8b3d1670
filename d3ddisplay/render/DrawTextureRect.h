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
    run.device = DeviceRecord.dx.device != nullptr;
    FillQuad(run.quad, 0.0f, 0.0f, 0.0f, 0.0f, TexEdges{0.0f, 0.0f, 0.0f, 0.0f});
    return run;
}

// The screen edges of the pixels [x, x + w) along one axis, where a rectangle's
// corners go: half a pixel up and left, so that texel centres fall on pixel centres.
struct PixelEdges {
    float low, high;
};
inline PixelEdges EdgesOfPixels(int32_t x, int32_t w) {
    return {float(x) - kPixelCentreShift, float(int64_t(x) + w) - kPixelCentreShift};
}

// Texture coordinates at the edges of the texel rectangle (sx, sy, sw, sh) of the
// run's texture.
inline TexEdges EdgesOfTexels(const TextureRectRun& run, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    const float uLeft = float(sx) / run.width, vTop = float(sy) / run.height;
    return {uLeft, uLeft + float(sw) / run.width, vTop, vTop + float(sh) / run.height};
}

// The rectangle `dest` of the screen from the texture between `tex`, its corners
// at `across` (EdgesOfPixels of dest's x and width) and `down` (of its y and
// height): a line of glyphs works its vertical edges out once.
inline void DrawTextureRect(TextureRectRun& run, const PixelRect& dest, PixelEdges across, PixelEdges down,
                            const TexEdges& tex) {
    if (!run.device) return;
    if (!run.settled) {
        SetDrawMode(0, run.color);
        BindTexture(*run.texture);
        run.settled = DrawModeIs(0, run.color) && IsStageTexture(run.texture->dx.texture);
    }
    // Corner order of FillQuad: bottom-left, top-left, bottom-right, top-right.
    D3DTLVERTEX(&q)[4] = run.quad;
    q[0].sx = across.low, q[0].sy = down.high, q[0].tu = tex.uLeft, q[0].tv = tex.vBottom;
    q[1].sx = across.low, q[1].sy = down.low, q[1].tu = tex.uLeft, q[1].tv = tex.vTop;
    q[2].sx = across.high, q[2].sy = down.high, q[2].tu = tex.uRight, q[2].tv = tex.vBottom;
    q[3].sx = across.high, q[3].sy = down.low, q[3].tu = tex.uRight, q[3].tv = tex.vTop;
    // The shifted corners cover exactly the destination rectangle's pixels, so a
    // glyph crossing the clip edge shows exactly its texels inside the clip and
    // nothing of its atlas neighbours.
    ClipAndSubmit(q, RenderRecord.clippedRect, dest, true);
}

// Source (sx, sy, sw, sh) in texels of the texture's surface (surfaceWidth x
// surfaceHeight); destination (dx, dy, dw, dh) in screen pixels, covering
// exactly the pixels [dx, dx + dw) x [dy, dy + dh). Ordinary alpha blending, the
// colour as for pictures. With clipping on, exactly the destination pixels
// inside the clip rectangle are drawn, each with its own texel. Draws nothing
// while no device exists. Inline: it is every glyph's road.
inline void DrawTextureRect(TextureRectRun& run, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh) {
    DrawTextureRect(run, PixelRect{dx, dy, dw, dh}, EdgesOfPixels(dx, dw), EdgesOfPixels(dy, dh),
                    EdgesOfTexels(run, sx, sy, sw, sh));
}

// One rectangle on its own: a run of one.
inline void DrawTextureRect(const Texture& texture, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh, uint32_t color) {
    TextureRectRun run = BeginTextureRects(texture, color);
    DrawTextureRect(run, dx, dy, dw, dh, sx, sy, sw, sh);
}
