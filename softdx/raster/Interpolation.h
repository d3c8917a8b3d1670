// softdx/raster/Interpolation.h: attributes of a primitive as planes over screen
// space, and turning them into the per-pixel inputs of a pipeline chunk (texel
// coordinates in 1/256 texel, interpolated colours). Triangles and lines share it.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/Rounding.h"
#include "raster/Shader.h"

namespace softdx::raster {

struct Plane {  // f(x, y) = a x + b y + c
    double a = 0, b = 0, c = 0;
    double at(double x, double y) const { return a * x + b * y + c; }
};

// Attributes a chunk needs. Texture planes hold u * W * 256 (plus 0.5 when affine,
// the rounding term); with perspective they are multiplied by rhw, and w is rhw.
struct Attributes {
    bool textured = false, perspective = false;
    Plane u, v, w;
    FetchFn fetch = nullptr;
    GatherFn gather = nullptr;  // affine sampling from stepped coordinates, when available
    bool gatherIsPoint = true;
    // Set by PrepareSpans: the stage passes texels through; sampling and blending fused;
    // the coordinate steps (40.24) for the stepped samplers.
    bool direct = false;
    void (*gatherOver)(const TextureInfo&, int64_t, int64_t, int64_t, int64_t, uint32_t*, int) = nullptr;
    int64_t stepS = 0, stepT = 0;
    Plane diffuse[4], specular[4];  // channels a, r, g, b when they vary
    PixelConstants k;
};

// Wraps an integer texel coordinate (1/256 texel) into [0, span).
inline int32_t WrapCoord(int64_t s, int32_t span, bool pow2) {
    if (pow2) return int32_t(s & (span - 1));
    int64_t m = s % span;
    return int32_t(m < 0 ? m + span : m);
}
// floor(x) wrapped, for doubles of any size; non-finite values give 0.
inline int32_t WrapDouble(double x, int32_t span, bool pow2) {
    if (!std::isfinite(x)) return 0;
    if (std::fabs(x) > 1e15) x = std::fmod(x, double(span));
    return WrapCoord(int64_t(Floor(x)), span, pow2);
}

// The 40.24 fixed-point start (reduced into [0, span)) and step of an affine
// coordinate for a chunk starting at pixel (x, y); false when the plane is too
// steep or not finite for stepping (each pixel is then evaluated on its own).
bool AffineStart(const Plane& p, double x, double y, int32_t span, int64_t* q, int64_t* dq);

// Fills c.s / c.t for pixels x + skip .. x + skip + n of row y (pixel centres at
// integers), stepping from a chunk that starts at x.
void GenerateCoords(const Attributes& at, const TextureInfo& tex, int x, int y, int skip, int n, int32_t* s,
                    int32_t* t);
// Fills c.diffuse / c.specular where they vary, likewise.
void GenerateColors(const Attributes& at, int x, int y, int skip, int n, ChunkData& c);
// Decides, once per primitive, what ShadeSpan does per span.
void PrepareSpans(const Shader& sh, Attributes* at);
// Whole pipeline for a horizontal span of the target (after PrepareSpans), drawing
// only its pixels inside clip; they get the values the whole span gives them.
void ShadeSpan(const SurfaceView& target, const Shader& sh, const Attributes& at, int x, int y, int n, const Rect& clip,
               ChunkData& c);

}  // namespace softdx::raster
