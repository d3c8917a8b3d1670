// softdx/raster/Interpolation.cpp: per-chunk evaluation of attribute planes. Affine
// texture coordinates step in 40.24 fixed point from a start evaluated exactly (in
// double) at each chunk; perspective ones divide per pixel.
#include "raster/Interpolation.h"

#include <algorithm>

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

void Axis(const Plane& p, double x, double y, int n, int32_t span, bool pow2, int32_t* out) {
    int64_t q, dq;
    if (!AffineStart(p, x, y, span, &q, &dq)) {
        for (int i = 0; i < n; ++i) out[i] = WrapDouble(p.at(x + i, y), span, pow2);
        return;
    }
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

void GenerateCoords(const Attributes& at, const TextureInfo& tex, int x, int y, int n, int32_t* s, int32_t* t) {
    const int32_t spanS = tex.width << 8, spanT = tex.height << 8;
    if (!at.perspective) {
        Axis(at.u, x, y, n, spanS, tex.pow2, s);
        Axis(at.v, x, y, n, spanT, tex.pow2, t);
        return;
    }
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
void Channels(const Plane* p, int x, int y, int n, uint32_t* out) {
    int64_t q[4], dq[4];
    for (int ch = 0; ch < 4; ++ch) {
        double v = std::clamp(p[ch].at(x, y), -1e6, 1e6);
        double d = std::clamp(p[ch].a, -1e6, 1e6);
        q[ch] = int64_t(Floor(v * 4294967296.0));
        dq[ch] = int64_t(std::llround(d * 4294967296.0));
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

void GenerateColors(const Attributes& at, int x, int y, int n, ChunkData& c) {
    if (at.k.diffuseVaries) Channels(at.diffuse, x, y, n, c.diffuse);
    if (at.k.specularVaries) Channels(at.specular, x, y, n, c.specular);
}

void PrepareSpans(const Shader& sh, Attributes* at) {
    at->direct = at->textured && !sh.specularAdd &&
                 (sh.kind == Shader::Combine::Texture ||
                  (sh.kind == Shader::Combine::Tint && sh.tintSource == D3DTA_TFACTOR && TintIsIdentity(sh, sh.tfactor)) ||
                  (sh.kind == Shader::Combine::Tint && sh.tintSource == D3DTA_DIFFUSE && !at->k.diffuseVaries &&
                   TintIsIdentity(sh, at->k.diffuse)));
    at->gatherOver = at->direct && at->gather && at->gatherIsPoint && sh.target == Format::X8R8G8B8 &&
                             sh.srcFactor == BlendFactor::SrcAlpha && sh.destFactor == BlendFactor::InvSrcAlpha
                         ? Simd().gatherOver8888
                         : nullptr;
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

void ShadeSpan(const SurfaceView& target, const Shader& sh, const Attributes& at, int x, int y, int n,
               ChunkData& c) {
    uint8_t* row = target.bits + ptrdiff_t(y) * target.pitch;
    while (n > 0) {
        const int m = std::min(n, kChunk);
        if (at.textured) {
            // Stepped coordinates: the same start and step AffineStart gives.
            const double u0 = at.u.at(x, y), v0 = at.v.at(x, y);
            if (at.gather && std::isfinite(u0) && std::isfinite(v0)) {
                const int64_t qs = StartQ(u0, sh.tex.width << 8), qt = StartQ(v0, sh.tex.height << 8);
                if (at.gatherOver) {  // fetch and blend in one pass
                    at.gatherOver(sh.tex, qs, at.stepS, qt, at.stepT, reinterpret_cast<uint32_t*>(row) + x, m);
                    x += m;
                    n -= m;
                    continue;
                }
                at.gather(sh.tex, qs, at.stepS, qt, at.stepT, c.tex, m);
            } else {
                GenerateCoords(at, sh.tex, x, y, m, c.s, c.t);
                at.fetch(sh.tex, c.s, c.t, c.tex, m);
            }
        }
        GenerateColors(at, x, y, m, c);
        if (at.direct) {
            sh.blend(row, x, c.tex, m);  // the stage passes the texels through unchanged
        } else {
            RunCombine(sh, c, at.k, m);
            sh.blend(row, x, c.src, m);
        }
        x += m;
        n -= m;
    }
}

}  // namespace softdx::raster
