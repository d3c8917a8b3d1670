// softdx/raster/FastQuad.cpp: axis-aligned quads. Coverage of a rectangle under the
// top-left rule is the pixels whose centres satisfy left <= x < right and
// top <= y < bottom; texel coordinates step by a whole number of 1/256 texels per
// pixel, so each row is an arithmetic sequence and, at 1:1 without wrapping, a run of
// consecutive texels read in place. Stage and blend are the shared kernels.
#include "raster/FastQuad.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "raster/Kernels.h"
#include "raster/Triangle.h"

namespace softdx::raster {

namespace {

inline double Snap(float v) { return SnapCoord(double(v)); }

struct Axis {
    int first = 0, count = 0;  // pixels covered on this axis, clipped
    double lo = 0, hi = 0;     // snapped edges
};

// Pixels with centre c, lo <= c < hi, within [0, limit).
Axis Cover(double lo, double hi, int limit) {
    Axis a;
    a.lo = lo;
    a.hi = hi;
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
Axis Trim(const Axis& a, int lo, int hi, int* skipped) {
    Axis t = a;
    const int first = std::max(a.first, lo), end = std::min(a.first + a.count, hi);
    t.first = first;
    t.count = std::max(end - first, 0);
    *skipped = first - a.first;
    return t;
}

}  // namespace

bool TryFastQuad(const SurfaceView& target, const Shader& sh, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                 DWORD cullMode, const Rect& clip, ChunkData& chunk) {
    if (sh.specularAdd) return false;
    double x[4], y[4];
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
        const bool q = y[0] == y[1] && y[2] == y[3] && x[1] == x[2] && x[3] == x[0];
        if (!p && !q) return false;
        a = 0, b = 2;
    } else {
        return false;
    }
    if (x[a] == x[b] || y[a] == y[b]) return true;  // no area: nothing drawn either way
    // Orientation of the first triangle (the second has the same): S > 0 is clockwise.
    const double s = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (cullMode == D3DCULL_CCW && s < 0) return true;
    if (cullMode == D3DCULL_CW && s > 0) return true;

    // Colours constant over the quad (flat shading takes vertex 0 of each triangle,
    // which differ between the two; equal colours make that moot).
    PixelConstants k;
    k.diffuse = v[0].color;
    k.specular = v[0].specular;
    for (int i = 1; i < 4; ++i) {
        if (sh.usesDiffuse && v[i].color != v[0].color) return false;
        if (sh.usesSpecular && v[i].specular != v[0].specular) return false;
    }
    const int left = x[a] < x[b] ? a : b, right = left == a ? b : a;
    const int top = y[a] < y[b] ? a : b, bottom = top == a ? b : a;
    // Coverage and texel mapping are settled for the whole quad on the target, then
    // cut by the clip, so every piece gets the values the whole quad gives it.
    const Axis wholeX = Cover(x[left], x[right], target.width);
    const Axis wholeY = Cover(y[top], y[bottom], target.height);
    if (wholeX.count == 0 || wholeY.count == 0) return true;
    int skipX, skipY;
    const Axis ax = Trim(wholeX, clip.left, clip.right, &skipX);
    const Axis ay = Trim(wholeY, clip.top, clip.bottom, &skipY);

    if (!sh.textured) {
        if (ax.count == 0 || ay.count == 0) return sh.kind == Shader::Combine::Constant;
        if (sh.kind != Shader::Combine::Constant) return false;
        // Same value RunCombine gives for a constant stage.
        const uint32_t cc = sh.color.arg1.source == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
        const uint32_t ca = sh.alpha.arg1.source == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
        const uint32_t colour = (cc & 0x00FFFFFFu) | (ca & 0xFF000000u);
        const SimdKernels& simd = Simd();
        if (sh.target == Format::X8R8G8B8 && sh.srcFactor == BlendFactor::SrcAlpha &&
            sh.destFactor == BlendFactor::InvSrcAlpha && simd.solidOverX8Block) {
            simd.solidOverX8Block(target.bits + ptrdiff_t(ay.first) * target.pitch + ptrdiff_t(ax.first) * 4,
                                  target.pitch, colour, ax.count, ay.count);
            return true;
        }
        const SolidFn solid = ChooseSolid(sh.target, sh.srcFactor, sh.destFactor);
        for (int j = 0; j < ay.count; ++j) {
            uint8_t* row = target.bits + ptrdiff_t(ay.first + j) * target.pitch;
            if (solid) {
                solid(row, ax.first, colour, ax.count);
                continue;
            }
            std::fill_n(chunk.src, std::min(ax.count, kChunk), colour);
            for (int i = 0; i < ax.count; i += kChunk) sh.blend(row, ax.first + i, chunk.src, std::min(kChunk, ax.count - i));
        }
        return true;
    }

    // Texture coordinates: u a function of x alone, v of y alone, affine.
    for (int i = 1; i < 4; ++i)
        if (v[i].rhw != v[0].rhw) return false;
    double ul = 0, ur = 0, vt = 0, vb = 0;
    bool haveL = false, haveR = false, haveT = false, haveB = false;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(v[i].tu) || !std::isfinite(v[i].tv)) return false;
        double& u = x[i] == x[left] ? ul : ur;
        bool& hu = x[i] == x[left] ? haveL : haveR;
        if (hu && u != v[i].tu) return false;
        u = v[i].tu;
        hu = true;
        double& w = y[i] == y[top] ? vt : vb;
        bool& hv = y[i] == y[top] ? haveT : haveB;
        if (hv && w != v[i].tv) return false;
        w = v[i].tv;
        hv = true;
    }
    int64_t s0, ds, t0, dt;
    if (!TexelAxis(x[left], x[right], ul, ur, sh.tex.width, wholeX.first, wholeX.count, &s0, &ds)) return false;
    if (!TexelAxis(y[top], y[bottom], vt, vb, sh.tex.height, wholeY.first, wholeY.count, &t0, &dt)) return false;
    if (ax.count == 0 || ay.count == 0) return true;
    s0 += ds * skipX;
    t0 += dt * skipY;
    // Same filter choice as the general path: minify when a pixel covers more than a texel.
    const double area = std::fabs(double(ds) * double(dt)) / 65536.0;
    const FetchFn fetch = area > 1.0 + 1e-9 ? sh.fetchMin : sh.fetchMag;
    const bool bilinear = area > 1.0 + 1e-9 ? sh.bilinearMin : sh.bilinearMag;
    const int32_t spanS = sh.tex.width << 8, spanT = sh.tex.height << 8;

    // 1:1 point sampling reads consecutive texels: 32-bit ones in place, others
    // decoded a row at a time. Everything per draw is decided before the rows.
    const bool oneToOne = !bilinear && ds == 256;
    const bool inPlace = oneToOne && sh.tex.format == Format::A8R8G8B8;
    const RowDecodeFn decodeRow = oneToOne && !inPlace ? ChooseRowDecode(sh.tex.format) : nullptr;
    const int bpp = BytesPerPixel(sh.tex.format);
    const uint32_t tint = sh.tintSource == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
    enum class Stage { Direct, Tint, Generic } stage = Stage::Generic;
    if (sh.kind == Shader::Combine::Texture || (sh.kind == Shader::Combine::Tint && TintIsIdentity(sh, tint)))
        stage = Stage::Direct;
    else if (sh.kind == Shader::Combine::Tint)
        stage = Stage::Tint;
    const Shader::TintAlpha tintAlpha = sh.tintAlpha;
    const BlendFn blend = sh.blend;
    const bool pow2 = sh.tex.pow2;
    const int texWidth = sh.tex.width;
    const uint8_t* texBits = sh.tex.bits;
    const int texPitch = sh.tex.pitch;
    uint8_t* targetRow = target.bits + ptrdiff_t(ay.first) * target.pitch;

    // Whole rows without wrapping, the shapes of picture tiles, sprites and glyphs:
    // one kernel call per row, fused where one exists.
    const int sStart = WrapCoord(s0, spanS, pow2) >> 8;
    if (oneToOne && sStart + ax.count <= texWidth &&
        (stage == Stage::Direct || (stage == Stage::Tint && tintAlpha != Shader::TintAlpha::Constant))) {
        const SimdKernels& simd = Simd();
        const bool over = sh.target == Format::X8R8G8B8 && sh.srcFactor == BlendFactor::SrcAlpha &&
                          sh.destFactor == BlendFactor::InvSrcAlpha;
        // Texture alpha alone is a modulation by 255, which is exact.
        const uint32_t kk = stage == Stage::Direct ? 0xFFFFFFFFu
                                                   : (tintAlpha == Shader::TintAlpha::Texture ? tint | 0xFF000000u : tint);
        auto rows = [&](auto&& row) {
            for (int j = 0; j < ay.count; ++j, targetRow += target.pitch) {
                // The next destination row, fetched while this one is drawn.
                const char* next = reinterpret_cast<const char*>(targetRow + target.pitch) + ptrdiff_t(ax.first) * 4;
                _mm_prefetch(next, _MM_HINT_T0);
                _mm_prefetch(next + ptrdiff_t(ax.count) * 4 - 1, _MM_HINT_T0);
                const int32_t t = WrapCoord(t0 + dt * j, spanT, pow2);
                row(texBits + ptrdiff_t(t >> 8) * texPitch + ptrdiff_t(sStart) * bpp, targetRow);
            }
        };
        if (inPlace && stage == Stage::Direct) {
            rows([&](const uint8_t* tex, uint8_t* row) {
                blend(row, ax.first, reinterpret_cast<const uint32_t*>(tex), ax.count);
            });
            return true;
        }
        if (inPlace && over && simd.tintOverX8) {
            rows([&](const uint8_t* tex, uint8_t* row) {
                simd.tintOverX8(reinterpret_cast<const uint32_t*>(tex), kk, reinterpret_cast<uint32_t*>(row) + ax.first,
                                ax.count);
            });
            return true;
        }
        // Glyphs: a block of rows that neither wrap nor step backwards, in one call.
        const int64_t tFirst = WrapCoord(t0, spanT, pow2);
        if (sh.tex.format == Format::A4R4G4B4 && over && simd.tint4444OverX8Block && dt == 256 &&
            (tFirst >> 8) + ay.count <= sh.tex.height) {
            simd.tint4444OverX8Block(texBits + ptrdiff_t(tFirst >> 8) * texPitch + ptrdiff_t(sStart) * bpp, texPitch,
                                     kk, targetRow + ptrdiff_t(ax.first) * 4, target.pitch, ax.count, ay.count);
            return true;
        }
        if (sh.tex.format == Format::A4R4G4B4 && over && simd.tint4444OverX8) {
            rows([&](const uint8_t* tex, uint8_t* row) {
                simd.tint4444OverX8(reinterpret_cast<const uint16_t*>(tex), kk,
                                    reinterpret_cast<uint32_t*>(row) + ax.first, ax.count);
            });
            return true;
        }
    }

    for (int j = 0; j < ay.count; ++j, targetRow += target.pitch) {
        const int32_t t = WrapCoord(t0 + dt * j, spanT, pow2);
        const uint8_t* texRow = texBits + ptrdiff_t(t >> 8) * texPitch;
        int64_t sRow = s0;
        for (int i = 0; i < ax.count;) {
            int m = std::min(kChunk, ax.count - i);
            const int32_t sFirst = WrapCoord(sRow, spanS, pow2);
            const uint32_t* texels = chunk.tex;
            if (oneToOne) {
                // Up to the texture's right edge, then wrap around on the next pass.
                m = std::min(m, texWidth - (sFirst >> 8));
                const uint8_t* first = texRow + ptrdiff_t(sFirst >> 8) * bpp;
                if (inPlace) texels = reinterpret_cast<const uint32_t*>(first);
                else decodeRow(first, chunk.tex, m);
            } else {
                for (int q = 0; q < m; ++q) {
                    chunk.s[q] = WrapCoord(sRow + ds * q, spanS, pow2);
                    chunk.t[q] = t;
                }
                fetch(sh.tex, chunk.s, chunk.t, chunk.tex, m);
            }
            const uint32_t* src = texels;
            if (stage == Stage::Tint) {
                TintKernel(tintAlpha, texels, tint, chunk.src, m);
                src = chunk.src;
            } else if (stage == Stage::Generic) {
                if (texels != chunk.tex) std::copy_n(texels, m, chunk.tex);
                RunCombine(sh, chunk, k, m);
                src = chunk.src;
            }
            blend(targetRow, ax.first + i, src, m);
            i += m;
            sRow += ds * m;
        }
    }
    return true;
}

}  // namespace softdx::raster
