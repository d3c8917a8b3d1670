// softdx/raster/Line.h: points and lines.
#pragma once

#include "raster/Shader.h"

namespace softdx::raster {

// One pixel: (ceil(x - 0.5), ceil(y - 0.5)), the pixel whose square holds the
// point, ties going up and left.
void DrawPoint(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& v, const Rect& clip, ChunkData& chunk);

// Diamond exit: each pixel the segment leaves is drawn, the end pixel only when
// drawLast (LASTPIXEL, and for strips only at the strip's end). Both draw only
// inside clip (within the target).
void DrawLine(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b, bool drawLast,
              const Rect& clip, ChunkData& chunk);

}  // namespace softdx::raster
