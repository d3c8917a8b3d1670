// softdx/raster/DrawPrimitive.cpp: the entries for D3DFVF_TLVERTEX primitives and
// the one function that draws them: a quad the selector (FastPath.h) planned goes
// down its fast path; everything else is assembled into points, lines and
// triangles (strips keep the first triangle's winding, fans pivot on vertex 0).
#include <algorithm>
#include <atomic>

#include "raster/Draw.h"
#include "raster/Line.h"
#include "raster/Triangle.h"

namespace softdx::raster {

namespace {
// Relaxed order is enough on both sides: the flag guards no other data, so a draw needs only its
// current value.
std::atomic<bool> g_skipPixels{false};
}  // namespace

void SetSkipPixels(bool on) {
    g_skipPixels.store(on, std::memory_order_relaxed);
}
bool SkipPixels() {
    return g_skipPixels.load(std::memory_order_relaxed);
}

void DrawPrimitive(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                   size_t count) {
    DrawPrimitive(target, state, type, v, count, Rect{0, 0, target.width, target.height});
}

// Callers without a device of their own (tests, the rasterizer's benchmarks) share
// one cache per thread.
void DrawPrimitive(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                   size_t count, const Rect& area) {
    if (!target.bits || !v || count == 0 || target.width <= 0 || target.height <= 0) return;
    // One cache per thread keeps Resolve free of locks; sh points to its answer and is used only
    // within this call.
    thread_local ShaderCache cache;
    const Shader* sh = cache.Resolve(state, target.format);
    // The state is resolved before the switch is read, so a skipped draw still goes through the
    // cache.
    if (!sh || SkipPixels()) return;
    // The area may reach past the target; the kernels need a clip within it. On a 32 x 32 target,
    // {-10, 0, 50, 40} becomes {0, 0, 32, 32}.
    const Rect clip{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, target.width),
                    std::min(area.bottom, target.height)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    QuadPlan plan;
    if (IsQuad(type, count)) {
        // Planned on the whole target, not on clip: RunQuad cuts the plan afterwards, so a partial
        // draw gets the same texel steps as a full one.
        plan = PlanQuad(target, *sh, type, v, state.cullMode);
        if (plan.verdict == QuadPlan::Verdict::Fast) CountFastDrawAtOnce();
    }
    ChunkData chunk;
    DrawCommand(target, *sh, state.cullMode, state.lastPixel, type, v, count, IsQuad(type, count) ? &plan : nullptr,
                clip, chunk);
}

void DrawShaded(const SurfaceView& target, const Shader& sh, DWORD cullMode, bool lastPixel, D3DPRIMITIVETYPE type,
                const D3DTLVERTEX* v, size_t count) {
    // The shader comes resolved from the caller, so the skip switch can be tested with the other
    // guards, before any planning.
    if (!target.bits || !v || count == 0 || target.width <= 0 || target.height <= 0 || SkipPixels()) return;
    QuadPlan plan;
    if (IsQuad(type, count)) {
        plan = PlanQuad(target, sh, type, v, cullMode);
        if (plan.verdict == QuadPlan::Verdict::Fast) CountFastDrawAtOnce();
    }
    ChunkData chunk;
    DrawCommand(target, sh, cullMode, lastPixel, type, v, count, IsQuad(type, count) ? &plan : nullptr,
                Rect{0, 0, target.width, target.height}, chunk);
}

void DrawCommand(const SurfaceView& target, const Shader& sh, DWORD cull, bool lastPixel, D3DPRIMITIVETYPE type,
                 const D3DTLVERTEX* v, size_t count, const QuadPlan* plan, const Rect& clip, ChunkData& chunk) {
    // A General verdict passes both tests and reaches the switch below, as does a null plan.
    if (plan && plan->verdict == QuadPlan::Verdict::Empty) return;
    if (plan && plan->verdict == QuadPlan::Verdict::Fast) return RunQuad(target, sh, *plan, clip, chunk);
    switch (type) {
    case D3DPT_POINTLIST:
        for (size_t i = 0; i < count; ++i) DrawPoint(target, sh, v[i], clip, chunk);
        break;
    case D3DPT_LINELIST:
        // A leftover vertex is dropped: 5 vertices make 2 lines. Adding to i rather than
        // subtracting from count keeps the unsigned test right when count is 0.
        for (size_t i = 0; i + 1 < count; i += 2) DrawLine(target, sh, v[i], v[i + 1], lastPixel, clip, chunk);
        break;
    case D3DPT_LINESTRIP:
        // Shared vertices are drawn once: only the strip's end gets its last pixel.
        for (size_t i = 0; i + 1 < count; ++i)
            DrawLine(target, sh, v[i], v[i + 1], lastPixel && i + 2 == count, clip, chunk);
        break;
    case D3DPT_TRIANGLELIST:
        // 7 vertices make 2 triangles; the last one is ignored.
        for (size_t i = 0; i + 2 < count; i += 3)
            DrawTriangleGeneral(target, sh, v[i], v[i + 1], v[i + 2], cull, clip, chunk);
        break;
    case D3DPT_TRIANGLESTRIP:
        for (size_t k = 0; k + 2 < count; ++k) {
            // Each step along a strip reverses the winding, so odd triangles swap their last two
            // vertices, or culling would drop every other one. Four vertices give (0,1,2) and
            // (1,3,2), the split QualifyQuad expects. v[k] stays first, the vertex flat shading
            // takes its colour from.
            if (k % 2 == 0) DrawTriangleGeneral(target, sh, v[k], v[k + 1], v[k + 2], cull, clip, chunk);
            else DrawTriangleGeneral(target, sh, v[k], v[k + 2], v[k + 1], cull, clip, chunk);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        // Five vertices give (0,1,2), (0,2,3) and (0,3,4), all wound alike, so no swap is needed.
        for (size_t k = 0; k + 2 < count; ++k)
            DrawTriangleGeneral(target, sh, v[0], v[k + 1], v[k + 2], cull, clip, chunk);
        break;
    default: break;
    }
}

}  // namespace softdx::raster
