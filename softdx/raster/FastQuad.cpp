// softdx/raster/FastQuad.cpp: axis-aligned quads, the selector's quad part.
// Coverage of a rectangle under the top-left rule is the pixels whose centres
// satisfy left <= x < right and top <= y < bottom; texel coordinates step by a
// whole number of 1/256 texels per pixel, so each row is an arithmetic sequence
// and, at 1:1 without wrapping, a run of consecutive texels read in place. A quad
// is qualified, its texels mapped, and its rows drawn by one kernel of a table;
// stage and blend are the shared kernels.
#include "raster/FastPath.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "raster/Kernels.h"
#include "raster/Triangle.h"

namespace softdx::raster {

namespace {

inline double Snap(float v) {
    return SnapCoord(double(v));
}

// Pixels with centre c, lo <= c < hi, within [0, limit).
[[gnu::always_inline]] inline QuadAxis Cover(double lo, double hi, int limit) {
    QuadAxis a;
    const double first = std::max(Ceil(lo), 0.0);
    const double last = std::min(Ceil(hi) - 1, double(limit) - 1);
    if (last >= first) {
        a.first = int(first);
        a.count = int(last - first) + 1;
    }
    return a;
}

// The coordinate of a texture axis at the first covered pixel, in 1/256 texel plus
// the rounding half, and its whole-number step; false if the step is not whole or
// the start is too close to a rounding tie for the general path to agree on it.
bool TexelAxis(double c0, double c1, double t0, double t1, int size, int first, int count, int64_t* start,
               int64_t* step) {
    const double scale = size * 256.0;
    const double num = (t1 - t0) * scale, den = c1 - c0;
    double d, di;
    if (std::fabs(num - 256 * den) * (count + 1) <= 1e-5 * std::fabs(den)) {
        d = di = 256;  // one texel a pixel, known without a division
    } else {
        d = num / den;
        di = Nearest(d);
        if (!std::isfinite(d) || std::fabs(d - di) * (count + 1) > 1e-5 || std::fabs(di) > 1048576.0) return false;
    }
    const double s = t0 * scale + (first - c0) * d + 0.5;
    if (!std::isfinite(s) || std::fabs(s) > 1e12) return false;
    const double f = s - Floor(s);
    if (f < 1e-4 || f > 1 - 1e-4) return false;
    *start = int64_t(Floor(s));
    *step = int64_t(di);
    return true;
}

// The part of a covered run inside [lo, hi); *skipped: pixels cut from its start.
QuadAxis Trim(const QuadAxis& a, int lo, int hi, int* skipped) {
    QuadAxis t;
    const int first = std::max(a.first, lo), end = std::min(a.first + a.count, hi);
    t.first = first;
    t.count = std::max(end - first, 0);
    *skipped = first - a.first;
    return t;
}

// Tint K of a Tint stage: the diffuse (constant over the quad) or TFACTOR.
inline uint32_t TintOf(const Shader& sh, const PixelConstants& k) {
    return sh.tintSource == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
}
// The stage passes the texels through unchanged.
inline bool Direct(const Shader& sh, const PixelConstants& k) {
    return sh.kind == Shader::Combine::Texture ||
           (sh.kind == Shader::Combine::Tint && TintIsIdentity(sh, TintOf(sh, k)));
}

// One piece of a quad to draw: the rows and columns inside the clip, and the
// texel coordinates at its first pixel.
struct Piece {
    const SurfaceView& target;
    const Shader& sh;
    const PixelConstants& k;
    QuadAxis ax, ay;
    int64_t s0, ds, t0, dt;
    ChunkData& chunk;
    uint8_t* Row(int j) const { return target.bits + ptrdiff_t(ay.first + j) * target.pitch; }
    uint32_t Colour() const { return ConstantColour(sh, k.diffuse); }
    // The texel multiplier of the fused kernels: texture alpha alone is a modulation by 255, which is exact.
    uint32_t TintK() const {
        if (Direct(sh, k)) return 0xFFFFFFFFu;
        const uint32_t tint = TintOf(sh, k);
        return sh.tintAlpha == Shader::TintAlpha::Texture ? tint | 0xFF000000u : tint;
    }
    int SStart() const { return WrapCoord(s0, sh.tex.width << 8, sh.tex.pow2) >> 8; }
    // Calls row(texels of the row at the first column, target row) for each row.
    template <class Body>
    void Rows(Body&& row) const {
        const int bpp = BytesPerPixel(sh.tex.format);
        const int sStart = SStart();
        uint8_t* targetRow = this->Row(0);
        for (int j = 0; j < ay.count; ++j, targetRow += target.pitch) {
            // The next destination row, fetched while this one is drawn.
            const char* next = reinterpret_cast<const char*>(targetRow + target.pitch) + ptrdiff_t(ax.first) * 4;
            _mm_prefetch(next, _MM_HINT_T0);
            _mm_prefetch(next + ptrdiff_t(ax.count) * 4 - 1, _MM_HINT_T0);
            const int32_t t = WrapCoord(t0 + dt * j, sh.tex.height << 8, sh.tex.pow2);
            row(sh.tex.bits + ptrdiff_t(t >> 8) * sh.tex.pitch + ptrdiff_t(sStart) * bpp, targetRow);
        }
    }
};

void SolidOverBlock(const Piece& p) {
    Simd().solidOverX8Block(p.Row(0) + ptrdiff_t(p.ax.first) * 4, p.target.pitch, p.Colour(), p.ax.count, p.ay.count);
}
void Solid(const Piece& p) {
    const SolidFn solid = ChooseSolid(p.sh.target, p.sh.srcFactor, p.sh.destFactor);
    const uint32_t colour = p.Colour();
    for (int j = 0; j < p.ay.count; ++j) solid(p.Row(j), p.ax.first, colour, p.ax.count);
}
void SolidBlend(const Piece& p) {
    std::fill_n(p.chunk.src, std::min(p.ax.count, kChunk), p.Colour());
    for (int j = 0; j < p.ay.count; ++j)
        for (int i = 0; i < p.ax.count; i += kChunk)
            p.sh.blend(p.Row(j), p.ax.first + i, p.chunk.src, std::min(kChunk, p.ax.count - i));
}
void TexelsInPlace(const Piece& p) {
    p.Rows([&](const uint8_t* tex, uint8_t* row) {
        p.sh.blend(row, p.ax.first, reinterpret_cast<const uint32_t*>(tex), p.ax.count);
    });
}
void TintOver(const Piece& p) {
    const uint32_t k = p.TintK();
    const auto fn = Simd().tintOverX8;
    p.Rows([&](const uint8_t* tex, uint8_t* row) {
        fn(reinterpret_cast<const uint32_t*>(tex), k, reinterpret_cast<uint32_t*>(row) + p.ax.first, p.ax.count);
    });
}
void Tint4444OverBlock(const Piece& p) {
    const int64_t tFirst = WrapCoord(p.t0, p.sh.tex.height << 8, p.sh.tex.pow2);
    Simd().tint4444OverX8Block(p.sh.tex.bits + ptrdiff_t(tFirst >> 8) * p.sh.tex.pitch + ptrdiff_t(p.SStart()) * 2,
                               p.sh.tex.pitch, p.TintK(), p.Row(0) + ptrdiff_t(p.ax.first) * 4, p.target.pitch,
                               p.ax.count, p.ay.count);
}
void Tint4444Over(const Piece& p) {
    const uint32_t k = p.TintK();
    const auto fn = Simd().tint4444OverX8;
    p.Rows([&](const uint8_t* tex, uint8_t* row) {
        fn(reinterpret_cast<const uint16_t*>(tex), k, reinterpret_cast<uint32_t*>(row) + p.ax.first, p.ax.count);
    });
}
// Any whole-number step, wrapping included: a chunk at a time.
void Stepped(const Piece& p, const TexelMap& m) {
    const Shader& sh = p.sh;
    ChunkData& chunk = p.chunk;
    const bool oneToOne = !m.bilinear && p.ds == 256;
    const bool inPlace = oneToOne && sh.tex.format == Format::A8R8G8B8;
    const RowDecodeFn decodeRow = oneToOne && !inPlace ? ChooseRowDecode(sh.tex.format) : nullptr;
    const int bpp = BytesPerPixel(sh.tex.format);
    enum class Stage { Direct, Tint, Generic } stage = Stage::Generic;
    if (Direct(sh, p.k)) stage = Stage::Direct;
    else if (sh.kind == Shader::Combine::Tint) stage = Stage::Tint;
    const uint32_t tint = TintOf(sh, p.k);
    const int32_t spanS = sh.tex.width << 8, spanT = sh.tex.height << 8;
    for (int j = 0; j < p.ay.count; ++j) {
        uint8_t* targetRow = p.Row(j);
        const int32_t t = WrapCoord(p.t0 + p.dt * j, spanT, sh.tex.pow2);
        const uint8_t* texRow = sh.tex.bits + ptrdiff_t(t >> 8) * sh.tex.pitch;
        int64_t sRow = p.s0;
        for (int i = 0; i < p.ax.count;) {
            int n = std::min(kChunk, p.ax.count - i);
            const int32_t sFirst = WrapCoord(sRow, spanS, sh.tex.pow2);
            const uint32_t* texels = chunk.tex;
            if (oneToOne) {
                // Up to the texture's right edge, then wrap around on the next pass.
                n = std::min(n, sh.tex.width - (sFirst >> 8));
                const uint8_t* first = texRow + ptrdiff_t(sFirst >> 8) * bpp;
                if (inPlace) texels = reinterpret_cast<const uint32_t*>(first);
                else decodeRow(first, chunk.tex, n);
            } else {
                for (int c = 0; c < n; ++c) {
                    chunk.s[c] = WrapCoord(sRow + p.ds * c, spanS, sh.tex.pow2);
                    chunk.t[c] = t;
                }
                m.fetch(sh.tex, chunk.s, chunk.t, chunk.tex, n);
            }
            const uint32_t* src = texels;
            if (stage == Stage::Tint) {
                TintKernel(sh.tintAlpha, texels, tint, chunk.src, n);
                src = chunk.src;
            } else if (stage == Stage::Generic) {
                if (texels != chunk.tex) std::copy_n(texels, n, chunk.tex);
                RunCombine(sh, chunk, p.k, n);
                src = chunk.src;
            }
            sh.blend(targetRow, p.ax.first + i, src, n);
            i += n;
            sRow += p.ds * n;
        }
    }
}

using QuadRowsFn = void (*)(const Piece& p);
constexpr QuadRowsFn kQuadKernels[] = {SolidOverBlock,    Solid,       SolidBlend, TexelsInPlace, TintOver,
                                       Tint4444OverBlock, Tint4444Over};
// One entry for each kernel before Stepped (the last, drawn by its own function), in
// the enum's order.
static_assert(std::size(kQuadKernels) == size_t(QuadKernel::Stepped),
              "kQuadKernels lists the QuadKernel values before Stepped, in order");

}  // namespace

bool QualifyQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                 DWORD cullMode, QuadShape* out) {
    if (sh.specularAdd) return false;
    QuadShape& q = *out;
    double* x = q.x;
    double* y = q.y;
    for (int i = 0; i < 4; ++i) {
        // Finite and within +-1e7 (NaN fails the comparison too).
        if (!(std::fabs(v[i].sx) <= 1e7f && std::fabs(v[i].sy) <= 1e7f)) return false;
        x[i] = Snap(v[i].sx);
        y[i] = Snap(v[i].sy);
    }
    // The two triangles must tile the rectangle: the strip's (0,1,2),(1,3,2) or the
    // fan's (0,1,2),(0,2,3) split it along a diagonal.
    int a, b;  // opposite corners
    if (type == D3DPT_TRIANGLESTRIP) {
        const bool columns = x[0] == x[1] && x[2] == x[3] && y[0] == y[2] && y[1] == y[3];
        const bool rows = y[0] == y[1] && y[2] == y[3] && x[0] == x[2] && x[1] == x[3];
        if (!columns && !rows) return false;
        a = 0, b = 3;
    } else if (type == D3DPT_TRIANGLEFAN) {
        const bool p = x[0] == x[1] && x[2] == x[3] && y[1] == y[2] && y[3] == y[0];
        const bool r = y[0] == y[1] && y[2] == y[3] && x[1] == x[2] && x[3] == x[0];
        if (!p && !r) return false;
        a = 0, b = 2;
    } else {
        return false;
    }
    q.empty = true;
    if (x[a] == x[b] || y[a] == y[b]) return true;  // no area: nothing drawn either way
    // Orientation of the first triangle (the second has the same): S > 0 is clockwise.
    const double s = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (cullMode == D3DCULL_CCW && s < 0) return true;
    if (cullMode == D3DCULL_CW && s > 0) return true;
    // Colours constant over the quad (flat shading takes vertex 0 of each triangle,
    // which differ between the two; equal colours make that moot).
    q.k = PixelConstants{};
    q.k.diffuse = v[0].color;
    q.k.specular = v[0].specular;
    for (int i = 1; i < 4; ++i) {
        if (sh.usesDiffuse && v[i].color != v[0].color) return false;
        if (sh.usesSpecular && v[i].specular != v[0].specular) return false;
    }
    if (!sh.textured && sh.kind != Shader::Combine::Constant) return false;
    q.left = x[a] < x[b] ? a : b, q.right = q.left == a ? b : a;
    q.top = y[a] < y[b] ? a : b, q.bottom = q.top == a ? b : a;
    q.ax = Cover(x[q.left], x[q.right], target.width);
    q.ay = Cover(y[q.top], y[q.bottom], target.height);
    q.empty = q.ax.count == 0 || q.ay.count == 0;
    return true;
}

bool MapTexels(const Shader& sh, const QuadShape& q, const D3DTLVERTEX* v, TexelMap* m) {
    if (!sh.textured) return true;
    // Texture coordinates: u a function of x alone, v of y alone, affine.
    for (int i = 1; i < 4; ++i)
        if (v[i].rhw != v[0].rhw) return false;
    double ul = 0, ur = 0, vt = 0, vb = 0;
    bool haveL = false, haveR = false, haveT = false, haveB = false;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(v[i].tu) || !std::isfinite(v[i].tv)) return false;
        double& u = q.x[i] == q.x[q.left] ? ul : ur;
        bool& hu = q.x[i] == q.x[q.left] ? haveL : haveR;
        if (hu && u != v[i].tu) return false;
        u = v[i].tu;
        hu = true;
        double& w = q.y[i] == q.y[q.top] ? vt : vb;
        bool& hv = q.y[i] == q.y[q.top] ? haveT : haveB;
        if (hv && w != v[i].tv) return false;
        w = v[i].tv;
        hv = true;
    }
    if (!TexelAxis(q.x[q.left], q.x[q.right], ul, ur, sh.tex.width, q.ax.first, q.ax.count, &m->s0, &m->ds))
        return false;
    if (!TexelAxis(q.y[q.top], q.y[q.bottom], vt, vb, sh.tex.height, q.ay.first, q.ay.count, &m->t0, &m->dt))
        return false;
    // Same filter choice as the general path: minify when a pixel covers more than a texel.
    const double area = std::fabs(double(m->ds) * double(m->dt)) / 65536.0;
    m->fetch = area > 1.0 + 1e-9 ? sh.fetchMin : sh.fetchMag;
    m->bilinear = area > 1.0 + 1e-9 ? sh.bilinearMin : sh.bilinearMag;
    return true;
}

QuadKernel ChooseQuadKernel(const Shader& sh, const QuadShape& q, const TexelMap& m) {
    const SimdKernels& simd = Simd();
    const bool over = SourceOverX8(sh);
    if (!sh.textured) {
        if (over && simd.solidOverX8Block) return QuadKernel::SolidOverBlock;
        return ChooseSolid(sh.target, sh.srcFactor, sh.destFactor) ? QuadKernel::Solid : QuadKernel::SolidBlend;
    }
    // Whole rows without wrapping, the shapes of picture tiles, sprites and glyphs:
    // one kernel call per row, fused where one exists.
    const bool direct = Direct(sh, q.k);
    const bool tint = sh.kind == Shader::Combine::Tint && !direct;
    const int sStart = WrapCoord(m.s0, sh.tex.width << 8, sh.tex.pow2) >> 8;
    if (m.bilinear || m.ds != 256 || sStart + q.ax.count > sh.tex.width ||
        !(direct || (tint && sh.tintAlpha != Shader::TintAlpha::Constant)))
        return QuadKernel::Stepped;
    if (sh.tex.format == Format::A8R8G8B8) {
        if (direct) return QuadKernel::TexelsInPlace;
        if (over && simd.tintOverX8) return QuadKernel::TintOver;
    }
    if (sh.tex.format == Format::A4R4G4B4 && over) {
        // Glyphs: a block of rows that neither wrap nor step backwards, in one call.
        const int64_t tFirst = WrapCoord(m.t0, sh.tex.height << 8, sh.tex.pow2);
        if (simd.tint4444OverX8Block && m.dt == 256 && (tFirst >> 8) + q.ay.count <= sh.tex.height)
            return QuadKernel::Tint4444OverBlock;
        if (simd.tint4444OverX8) return QuadKernel::Tint4444Over;
    }
    return QuadKernel::Stepped;
}

void RunQuad(const SurfaceView& target, const Shader& sh, const QuadPlan& plan, const Rect& clip, ChunkData& chunk) {
    // Coverage and texel mapping were settled for the whole quad, then cut here by
    // the clip, so every piece gets the values the whole quad gives it.
    const TexelMap& m = plan.m;
    int skipX, skipY;
    const QuadAxis ax = Trim(plan.ax, clip.left, clip.right, &skipX);
    const QuadAxis ay = Trim(plan.ay, clip.top, clip.bottom, &skipY);
    if (ax.count == 0 || ay.count == 0) return;
    const Piece p{target, sh, plan.k, ax, ay, m.s0 + m.ds * skipX, m.ds, m.t0 + m.dt * skipY, m.dt, chunk};
    if (plan.kernel == QuadKernel::Stepped) Stepped(p, m);
    else kQuadKernels[int(plan.kernel)](p);
}

QuadPlan PlanQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                  DWORD cullMode) {
    QuadPlan p;
    QuadShape q;
    if (!FastPathsOn() || !QualifyQuad(target, sh, type, v, cullMode, &q)) return p;
    p.verdict = QuadPlan::Verdict::Empty;
    if (q.empty) return p;
    p.verdict = QuadPlan::Verdict::General;
    if (!MapTexels(sh, q, v, &p.m)) return p;
    p.verdict = QuadPlan::Verdict::Fast;
    p.kernel = ChooseQuadKernel(sh, q, p.m);
    p.ax = q.ax;
    p.ay = q.ay;
    p.k = q.k;
    return p;
}

}  // namespace softdx::raster
