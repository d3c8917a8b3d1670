// softdx/raster/Triangle.h: the general triangle rasterizer and the attribute
// setup that the fast paths share with it.
#pragma once

#include "raster/Interpolation.h"
#include "raster/Rounding.h"

namespace softdx::raster {

// Sets up the attribute planes of triangle (a, b, c) as given (unsnapped positions
// are snapped to 1/256 pixel first when snap is true). Colours follow the shade mode
// (flat: vertex a).
void SetupAttributes(const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c,
                     Attributes* at);

// Draws one triangle under the coverage rule with top-left ties; culls per cullMode.
// Only pixels inside clip (within the target) are drawn, with the values the whole
// triangle gives them.
void DrawTriangleGeneral(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                         const D3DTLVERTEX& c, DWORD cullMode, const Rect& clip, ChunkData& chunk);

// Vertex positions snap to this grid (1/256 pixel) before coverage and setup.
inline constexpr double kSubpixel = 256.0;
inline double SnapCoord(double v) {
    return Floor(v * kSubpixel + 0.5) / kSubpixel;
}

}  // namespace softdx::raster
