// softdx/raster/DrawPrimitive.cpp: the entry for D3DFVF_TLVERTEX primitives: the
// state is resolved once, the vertices are assembled into points, lines and
// triangles (strips keep the first triangle's winding, fans pivot on vertex 0), and
// the selector (FastPath.h) sends each quad that qualifies down the fast path.
#include <algorithm>
#include <atomic>

#include "raster/FastPath.h"
#include "raster/FastQuad.h"
#include "raster/Line.h"
#include "raster/Raster.h"
#include "raster/Shader.h"
#include "raster/Triangle.h"

namespace softdx::raster {

namespace {
// Loads and stores are relaxed: the flag guards no other data, so a drawing thread needs only its
// value.
std::atomic<bool> g_skipPixels{false};

// True also covers a quad with nothing to draw (culled, no area, off the target), which still
// counts as a fast draw. False comes back before a pixel is written, so the caller can draw the
// same vertices as triangles.
bool FastQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v, DWORD cull,
              const Rect& clip, ChunkData& chunk) {
    if (!TryFastQuad(target, sh, type, v, cull, clip, chunk)) return false;
    CountFastDraw();
    return true;
}
}  // namespace

namespace {
// Hosts draw runs of primitives under one state (sprites, glyphs of one colour):
// the resolved shader of the last draw on this thread is reused while the state,
// the texture's view and the target format are the same.
bool SameState(const DrawState& a, const DrawState& b) {
    // Equal nonzero versions settle it at once; 0 means no number. Differing numbers prove
    // nothing, so the fields are then compared. The texture is left out here, and callers pair
    // this with SameView.
    if (a.version != 0 && a.version == b.version) return true;
    return a.cullMode == b.cullMode && a.shadeMode == b.shadeMode && a.alphaBlendEnable == b.alphaBlendEnable &&
           a.srcBlend == b.srcBlend && a.destBlend == b.destBlend && a.lastPixel == b.lastPixel &&
           a.specularEnable == b.specularEnable && a.textureFactor == b.textureFactor && a.colorOp == b.colorOp &&
           a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 && a.alphaOp == b.alphaOp &&
           a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 && a.addressU == b.addressU &&
           a.addressV == b.addressV && a.magFilter == b.magFilter && a.minFilter == b.minFilter;
}
bool SameView(const SurfaceView* a, const SurfaceView* b) {
    // Null matches only null. Views are compared by content, so one rebuilt at another address
    // still matches.
    if (!a || !b) return a == b;
    return a->bits == b->bits && a->pitch == b->pitch && a->width == b->width && a->height == b->height &&
           a->format == b->format;
}

}  // namespace

bool SameDrawState(const DrawState& a, const DrawState& b) {
    return SameState(a, b) && SameView(a.texture, b.texture);
}

namespace {
thread_local ShaderCache g_cache;
}  // namespace

// The result points into c and is overwritten by the next miss on that cache, so a caller must not
// hold it across another resolve.
const Shader* ResolveShader(const DrawState& state, Format target, ShaderCache& c) {
    // After an untextured draw c.texture still holds an older view; hasTexture keeps it from being
    // matched.
    if (c.valid && c.target == target && SameState(c.state, state) &&
        SameView(c.hasTexture ? &c.texture : nullptr, state.texture))
        return &c.shader;
    // A failure leaves the cache invalid, so the next call resolves afresh instead of returning a
    // half-made shader.
    c.valid = MakeShader(state, target, &c.shader);
    if (!c.valid) return nullptr;
    c.state = state;
    c.target = target;
    c.hasTexture = state.texture != nullptr;
    // The view is copied because the caller's may be gone by the next draw; for the same reason
    // the copied state's pointer is cleared below.
    if (c.hasTexture) c.texture = *state.texture;
    c.state.texture = nullptr;
    return &c.shader;
}

const Shader* ResolveShader(const DrawState& state, Format target) {
    return ResolveShader(state, target, g_cache);
}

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

void DrawPrimitive(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                   size_t count, const Rect& clip) {
    if (!target.bits || !v || count == 0 || target.width <= 0 || target.height <= 0) return;
    const Shader* resolved = ResolveShader(state, target.format);
    // The state is resolved even when pixels are skipped; only the drawing is left out.
    if (!resolved || SkipPixels()) return;
    DrawResolved(target, *resolved, state.cullMode, state.lastPixel, type, v, count, clip);
}

void DrawResolved(const SurfaceView& target, const Shader& sh, DWORD cull, bool lastPixel, D3DPRIMITIVETYPE type,
                  const D3DTLVERTEX* v, size_t count, const Rect& area, bool fastQuads) {
    // The area may reach past the target: left -10, right 50 on a target 800 wide gives 0 to 50.
    const Rect clip{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, target.width),
                    std::min(area.bottom, target.height)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    ChunkData chunk;
    const bool general = !fastQuads || !FastPathsOn();
    switch (type) {
    case D3DPT_POINTLIST:
        for (size_t i = 0; i < count; ++i) DrawPoint(target, sh, v[i], clip, chunk);
        break;
    case D3DPT_LINELIST:
        // An odd vertex at the end is ignored: 5 vertices give (0,1) and (2,3). Adding to i avoids
        // count - 1, which would wrap for a count of 0.
        for (size_t i = 0; i + 1 < count; i += 2) DrawLine(target, sh, v[i], v[i + 1], lastPixel, clip, chunk);
        break;
    // With 4 vertices the segments start at 0, 1 and 2, and only 2 meets i + 2 == count.
    case D3DPT_LINESTRIP:
        // Shared vertices are drawn once: only the strip's end gets its last pixel.
        for (size_t i = 0; i + 1 < count; ++i)
            DrawLine(target, sh, v[i], v[i + 1], lastPixel && i + 2 == count, clip, chunk);
        break;
    case D3DPT_TRIANGLELIST:
        for (size_t i = 0; i + 2 < count; i += 3)
            DrawTriangleGeneral(target, sh, v[i], v[i + 1], v[i + 2], cull, clip, chunk);
        break;
    case D3DPT_TRIANGLESTRIP:
        // On false, control falls into the loop and the quad is drawn as two triangles.
        if (count == 4 && !general && FastQuad(target, sh, type, v, cull, clip, chunk)) break;
        for (size_t k = 0; k + 2 < count; ++k) {
            // Odd triangles swap their last two vertices, so k = 1 draws (1,3,2). Vertex k stays
            // first, which is the one flat shading takes its colour from.
            if (k % 2 == 0) DrawTriangleGeneral(target, sh, v[k], v[k + 1], v[k + 2], cull, clip, chunk);
            else DrawTriangleGeneral(target, sh, v[k], v[k + 2], v[k + 1], cull, clip, chunk);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        if (count == 4 && !general && FastQuad(target, sh, type, v, cull, clip, chunk)) break;
        // 5 vertices give (0,1,2), (0,2,3) and (0,3,4); fewer than 3 draw nothing.
        for (size_t k = 0; k + 2 < count; ++k)
            DrawTriangleGeneral(target, sh, v[0], v[k + 1], v[k + 2], cull, clip, chunk);
        break;
    default: break;
    }
}

}  // namespace softdx::raster
