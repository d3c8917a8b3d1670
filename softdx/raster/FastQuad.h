// softdx/raster/FastQuad.h: the fast path for what a 2D host draws most: an
// axis-aligned rectangle as a 4-vertex strip or fan, solid or textured with a whole-
// number texel step (1:1 picture tiles and glyphs, integer scaling).
#pragma once

#include "raster/Shader.h"

namespace softdx::raster {

// Draws the quad if it qualifies and returns true; false leaves it to the general
// path. The pixels are the general path's, bit for bit (tests hold both to that),
// and only those inside clip (within the target) are drawn.
bool TryFastQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                 DWORD cullMode, const Rect& clip, ChunkData& chunk);

}  // namespace softdx::raster
