// render/Quad.h: what every textured quad shares. Corner order 0 bottom-left,
// 1 top-left, 2 bottom-right, 3 top-right: as a strip the first triangle runs
// clockwise on screen, the winding the device draws (a quad mirrored on one axis
// has its left and right corners swapped to keep it).
#pragma once

#include <cstdint>

#include "device/dx.h"
#include "render/PixelRect.h"

// The quad being built, rewritten by every DrawTile and DrawTextureRect.
extern D3DTLVERTEX QuadVertices[4];

// One triangle strip of four pre-transformed vertices.
void SubmitQuad(D3DTLVERTEX (&vertices)[4]);

// Quad corners sit this far up and left of whole pixels, so that a quad from
// x to x + w covers pixel centres x .. x + w - 1 and each samples a texel centre.
constexpr float kPixelCentreShift = 0.5f;

// Float to integer toward zero, held inside the 32-bit range (NaN gives 0).
int32_t TruncToInt(float value);

// The pixels whose centres lie in [left, right) x [top, bottom), the edges
// given as screen coordinates: the first covered pixel is the one at or after
// each left or top edge. A right or bottom edge before its left or top one
// gives a negative extent, which intersects nothing.
PixelRect CoveredPixels(float left, float top, float right, float bottom);

// The unclipped quad's extent and texture coordinates at its edges.
struct QuadSpan {
    float left, right, top, bottom;
    float uLeft, uRight, vTop, vBottom;
};

// Fills `vertices` with the part `inside` of a quad, its corners at inside's
// edges plus `shift`, its texture coordinates taken linearly along the span so
// the texture does not move.
void CutQuad(D3DTLVERTEX (&vertices)[4], const PixelRect& inside, const QuadSpan& span, float shift = 0.0f);
