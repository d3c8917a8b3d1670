// render/Quad.h: what every textured quad shares. Corner order 0 bottom-left,
// 1 top-left, 2 bottom-right, 3 top-right: as a strip the first triangle runs
// clockwise on screen, the winding the device draws (a quad mirrored on one axis
// has its left and right corners swapped to keep it).
//
// A quad is filled (FillQuad), moved as its caller needs, and handed with the
// pixels it covers to ClipAndSubmit once its texture is bound.
#pragma once

#include <cstdint>

#include "device/DrawCalls.h"
#include "device/ScreenVertex.h"
#include "device/dx.h"
#include "render/DrawState.h"
#include "render/PixelRect.h"
#include "render/RenderState.h"

// Quad corners sit this far up and left of whole pixels, so that a quad from
// x to x + w covers pixel centres x .. x + w - 1 and each samples a texel centre.
constexpr float kPixelCentreShift = 0.5f;

// Texture coordinates at a quad's left, right, top and bottom edges.
struct TexEdges {
    float uLeft, uRight, vTop, vBottom;
};

// The axis-aligned quad [left, right] x [top, bottom] in corner order, white,
// its texture coordinates at the edges. Inline, like the two below: they are
// every tile's and every glyph's road and cost more as calls than as code.
inline void FillQuad(D3DTLVERTEX (&vertices)[4], float left, float top, float right, float bottom,
                     const TexEdges& tex) {
    vertices[0] = ScreenVertex(left, bottom, 0xFFFFFFFF, tex.uLeft, tex.vBottom);
    vertices[1] = ScreenVertex(left, top, 0xFFFFFFFF, tex.uLeft, tex.vTop);
    vertices[2] = ScreenVertex(right, bottom, 0xFFFFFFFF, tex.uRight, tex.vBottom);
    vertices[3] = ScreenVertex(right, top, 0xFFFFFFFF, tex.uRight, tex.vTop);
}

// One triangle strip of four pre-transformed vertices.
inline void SubmitQuad(D3DTLVERTEX (&vertices)[4]) {
    DrawStrip(vertices);
}

// The clipping part of ClipAndSubmit, for clipping on.
void SubmitClipped(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], const PixelRect& covered, bool cuttable);
void SubmitClipped(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], bool cuttable);

// What a textured quad does once its texture is bound. With clipping off, the
// quad goes as built. With it on: nothing when `covered` (the pixels the quad
// covers) misses the clip rectangle; the quad as built when it lies inside, or
// when it may not be cut (a rotated tile); otherwise the part inside, built in
// `clipped` half a pixel off like every quad, its texture coordinates taken
// along the quad so that the texture does not move. Cuttable quads are
// axis-aligned with vertices 1 and 2 at opposite corners.
inline void ClipAndSubmit(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], const PixelRect& covered, bool cuttable) {
    if (RenderRecord.drawState.clipEnabled) SubmitClipped(quad, clipped, covered, cuttable);
    else SubmitQuad(quad);
}
// The same with `covered` the pixels whose centres the corners' extent
// encloses, worked out only when clipping is on.
inline void ClipAndSubmit(D3DTLVERTEX (&quad)[4], D3DTLVERTEX (&clipped)[4], bool cuttable) {
    if (RenderRecord.drawState.clipEnabled) SubmitClipped(quad, clipped, cuttable);
    else SubmitQuad(quad);
}

// Float to integer toward zero, held inside the 32-bit range (NaN gives 0).
int32_t TruncToInt(float value);

// The pixels whose centres lie in [left, right) x [top, bottom), the edges
// given as screen coordinates: the first covered pixel is the one at or after
// each left or top edge. A right or bottom edge before its left or top one
// gives a negative extent, which intersects nothing.
PixelRect CoveredPixels(float left, float top, float right, float bottom);
