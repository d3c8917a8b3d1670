// softdx/raster/FastPath.h: the one selector of the fast paths. Every path that
// can skip the general pipeline asks here: axis-aligned quads (qualified, their
// texels mapped, then one row kernel from a table), one-colour lines, and the
// fused sampling of spans. Under the general-path switch (SetForceGeneral, or
// SOFTDX_GENERAL=1, read here and nowhere else) every answer is "general".
#pragma once

#include "raster/Interpolation.h"

namespace softdx::raster {

// False under the general-path switch.
bool FastPathsOn();
// The switch as the environment sets it (SOFTDX_GENERAL=1): a fresh machine's.
void ResetForceGeneral();
// Counts primitives drawn by a fast path (FastPathDraws): n of a drawing thread's
// unit, or one drawn at once by the host's thread.
void CountFastDraws(uint64_t n);
void CountFastDrawAtOnce();

// ---- quads ---------------------------------------------------------------------------
// A 4-vertex strip or fan that covers an axis-aligned rectangle with colours
// constant over it; coverage settled on the whole target.
struct QuadAxis {
    int first = 0, count = 0;  // pixels covered, within the target
};
struct QuadShape {
    double x[4], y[4];                             // snapped corners
    int left = 0, right = 0, top = 0, bottom = 0;  // vertices at the edges
    QuadAxis ax, ay;
    PixelConstants k;
    bool empty = false;  // nothing to draw (no area, culled, off the target)
};
// False: not such a quad, the general path draws it.
bool QualifyQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                 DWORD cullMode, QuadShape* q);

// Texel coordinates at the first covered pixel (1/256 texel, rounding half added)
// and whole-number steps per pixel along each axis; the filter that applies.
struct TexelMap {
    int64_t s0 = 0, ds = 0, t0 = 0, dt = 0;
    bool bilinear = false;
    FetchFn fetch = nullptr;
};
// False: the texels do not step by whole numbers (or sit on rounding ties).
bool MapTexels(const Shader& sh, const QuadShape& q, const D3DTLVERTEX* v, TexelMap* m);

// The row kernels of the quad path, one table.
enum class QuadKernel : uint8_t {
    SolidOverBlock,     // one colour over X8R8G8B8, the whole block in one call
    Solid,              // one colour, a solid span kernel per row
    SolidBlend,         // one colour through the blend kernel
    TexelsInPlace,      // 1:1 A8R8G8B8 texels blended straight from the texture
    TintOver,           // 1:1 A8R8G8B8 texels x tint, over X8R8G8B8, fused
    Tint4444OverBlock,  // 1:1 A4R4G4B4 glyph block x tint, over X8R8G8B8, one call
    Tint4444Over,       // the same a row at a time
    Stepped,            // any whole-number step: texels fetched (or decoded) per chunk, stage, blend; the last
};
QuadKernel ChooseQuadKernel(const Shader& sh, const QuadShape& q, const TexelMap& m);
// All of the selector's answers for one quad, settled once when it is drawn or
// recorded and kept by the command for every tile it is drawn in: what RunQuad
// needs and nothing more.
struct QuadPlan {
    enum class Verdict : uint8_t { General, Empty, Fast } verdict = Verdict::General;
    QuadKernel kernel = QuadKernel::Stepped;
    QuadAxis ax, ay;  // pixels covered, within the target
    PixelConstants k;
    TexelMap m;
};
// A 4-vertex strip or fan: what the quad path may take.
inline bool IsQuad(D3DPRIMITIVETYPE type, size_t count) {
    return count == 4 && (type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN);
}
// General under the general-path switch.
QuadPlan PlanQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                  DWORD cullMode);

// Draws a fast plan's pixels inside clip (within the target).
void RunQuad(const SurfaceView& target, const Shader& sh, const QuadPlan& plan, const Rect& clip, ChunkData& chunk);

// ---- lines and spans -------------------------------------------------------------------
enum class LineKernel : uint8_t { SolidOverX8, Solid, General };
LineKernel ChooseLineKernel(const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b);
// What ShadeSpan does per span of a primitive: texels passed through unchanged,
// sampling fused with the blend (see Attributes).
void ChooseSpanKernels(const Shader& sh, Attributes* at);

}  // namespace softdx::raster
