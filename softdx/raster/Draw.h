// softdx/raster/Draw.h: the one road to the pixels. A draw's state is resolved by
// a ShaderCache, a quad is planned once by the selector (PlanQuad), and DrawCommand
// draws the primitive inside a clip: the whole target when a call is drawn at
// once, one tile at a time when it is recorded (CommandList). Both ways run the
// same function, so they cannot drift apart.
#pragma once

#include "raster/FastPath.h"
#include "raster/Raster.h"
#include "raster/Shader.h"

namespace softdx::raster {

// Draws a primitive under a resolved shader, only its pixels inside clip (within
// the target): by the quad plan when there is one (a 4-vertex strip or fan,
// planned on the whole target) and it is not General, else by the general path.
void DrawCommand(const SurfaceView& target, const Shader& sh, DWORD cullMode, bool lastPixel, D3DPRIMITIVETYPE type,
                 const D3DTLVERTEX* v, size_t count, const QuadPlan* plan, const Rect& clip, ChunkData& chunk);

// A call drawn at once: planned and drawn on the whole target.
void DrawShaded(const SurfaceView& target, const Shader& sh, DWORD cullMode, bool lastPixel, D3DPRIMITIVETYPE type,
                const D3DTLVERTEX* v, size_t count);

}  // namespace softdx::raster
