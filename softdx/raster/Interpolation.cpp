// softdx/raster/Interpolation.cpp: per-chunk evaluation of attribute planes. Affine
// texture coordinates step in 40.24 fixed point from a start evaluated exactly (in
// double) at each chunk; perspective ones divide per pixel.
#include "raster/Interpolation.h"

#include <algorithm>

#include "raster/FastPath.h"
#include "raster/Kernels.h"

namespace softdx::raster {

namespace {
constexpr double kQ = 16777216.0;  // 2^24
inline int64_t StartQ(double v, int32_t span) {
    // Reduce to [0, span): wrapping makes only the value modulo span matter.
    if (!(v >= 0 && v < span)) {
        v = std::fmod(v, double(span));
        if (v < 0) v += span;
    }
    return int64_t(v * kQ);
}

// Pixels [skip, skip + n) of a chunk that starts at x: the start is evaluated at
// the chunk's first pixel and stepped from there, so a span cut by a clip gives
// the values of the whole span.
void Axis(const Plane& p, double x, double y, int skip, int n, int32_t span, bool pow2, int32_t* out) {
    int64_t q, dq;
    if (!AffineStart(p, x, y, span, &q, &dq)) {
        for (int i = 0; i < n; ++i) out[i] = WrapDouble(p.at(x + skip + i, y), span, pow2);
        return;
    }
    q += dq * skip;
    for (int i = 0; i < n; ++i, q += dq) out[i] = WrapCoord(q >> 24, span, pow2);
}
}  // namespace

bool AffineStart(const Plane& p, double x, double y, int32_t span, int64_t* q, int64_t* dq) {
    const double v0 = p.at(x, y);
    const double dv = p.a;
    if (!std::isfinite(v0) || !std::isfinite(dv) || std::fabs(dv) > 1048576.0) return false;
    *q = StartQ(v0, span);
    *dq = int64_t(RoundAway(dv * kQ));
    return true;
}

void GenerateCoords(const Attributes& at, const TextureInfo& tex, int x, int y, int skip, int n, int32_t* s,
                    int32_t* t) {
    const int32_t spanS = tex.width << 8, spanT = tex.height << 8;
    if (!at.perspective) {
        Axis(at.u, x, y, skip, n, spanS, tex.pow2, s);
        Axis(at.v, x, y, skip, n, spanT, tex.pow2, t);
        return;
    }
    x += skip;
    for (int i = 0; i < n; ++i) {
        const double w = at.w.at(x + i, y);
        if (!(w > 0) || !std::isfinite(w)) {
            s[i] = t[i] = 0;
            continue;
        }
        s[i] = WrapDouble(at.u.at(x + i, y) / w + 0.5, spanS, tex.pow2);
        t[i] = WrapDouble(at.v.at(x + i, y) / w + 0.5, spanT, tex.pow2);
    }
}

namespace {
// Channel planes hold value + 0.5; stepping in 32.32 keeps the error far below
// one part in 2^20 over a chunk.
void Channels(const Plane* p, int x, int y, int skip, int n, uint32_t* out) {
    int64_t q[4], dq[4];
    for (int ch = 0; ch < 4; ++ch) {
        double v = std::clamp(p[ch].at(x, y), -1e6, 1e6);
        double d = std::clamp(p[ch].a, -1e6, 1e6);
        q[ch] = int64_t(Floor(v * 4294967296.0));
        dq[ch] = int64_t(std::llround(d * 4294967296.0));
        q[ch] += dq[ch] * skip;
    }
    for (int i = 0; i < n; ++i) {
        uint32_t o = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const int64_t c = std::clamp<int64_t>(q[ch] >> 32, 0, 255);
            o |= uint32_t(c) << (24 - 8 * ch);
            q[ch] += dq[ch];
        }
        out[i] = o;
    }
}
}  // namespace

void GenerateColors(const Attributes& at, int x, int y, int skip, int n, ChunkData& c) {
    if (at.k.diffuseVaries) Channels(at.diffuse, x, y, skip, n, c.diffuse);
    if (at.k.specularVaries) Channels(at.specular, x, y, skip, n, c.specular);
}

void PrepareSpans(const Shader& sh, Attributes* at) {
    ChooseSpanKernels(sh, at);
    // Stepping needs finite planes and steps no steeper than 2^20 (1/256 texel) a pixel.
    auto steppable = [](const Plane& p) {
        return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::fabs(p.a) <= 1048576.0;
    };
    if (at->gather && !(steppable(at->u) && steppable(at->v))) at->gather = at->gatherOver = nullptr;
    if (at->gather) {
        at->stepS = int64_t(RoundAway(at->u.a * kQ));
        at->stepT = int64_t(RoundAway(at->v.a * kQ));
    }
}

void ShadeSpan(const SurfaceView& target, const Shader& sh, const Attributes& at, int x, int y, int n, const Rect& clip,
               ChunkData& c) {
    uint8_t* row = target.bits + ptrdiff_t(y) * target.pitch;
    // Chunks start where the whole span's would; the clip only trims them.
    for (; n > 0; x += kChunk, n -= kChunk) {
        const int m = std::min(n, kChunk);
        const int a = std::max(x, clip.left), b = std::min(x + m, clip.right);
        if (a >= b) continue;
        const int skip = a - x, k = b - a;
        if (at.textured) {
            // Stepped coordinates: the same start and step AffineStart gives.
            const double u0 = at.u.at(x, y), v0 = at.v.at(x, y);
            if (at.gather && std::isfinite(u0) && std::isfinite(v0)) {
                // The stepped samplers wrap with a mask, so the start may step past the span.
                const int64_t qs = StartQ(u0, sh.tex.width << 8) + at.stepS * skip;
                const int64_t qt = StartQ(v0, sh.tex.height << 8) + at.stepT * skip;
                if (at.gatherOver) {  // fetch and blend in one pass
                    at.gatherOver(sh.tex, qs, at.stepS, qt, at.stepT, reinterpret_cast<uint32_t*>(row) + a, k);
                    continue;
                }
                at.gather(sh.tex, qs, at.stepS, qt, at.stepT, c.tex, k);
            } else {
                GenerateCoords(at, sh.tex, x, y, skip, k, c.s, c.t);
                at.fetch(sh.tex, c.s, c.t, c.tex, k);
            }
        }
        GenerateColors(at, x, y, skip, k, c);
        if (at.direct) {
            sh.blend(row, a, c.tex, k);  // the stage passes the texels through unchanged
        } else {
            RunCombine(sh, c, at.k, k);
            sh.blend(row, a, c.src, k);
        }
    }
}

}  // namespace softdx::raster
