// softdx/raster/Line.cpp: points and lines, shaded through the same pipeline as
// triangles, one chunk of scattered pixels at a time.
//
// Lines follow the diamond-exit rule in the form hardware commonly uses: walk the
// major axis; the segment leaves the diamond of major position c when it crosses
// c + 1/2 (moving up the axis) or c - 1/2 (moving down), so a segment covers the
// positions ceil(a - 1/2) .. ceil(b - 1/2) - 1 (forwards) and the end position is
// the last pixel. The minor coordinate at c is ceil(y(c) - 1/2), ties going to
// the smaller coordinate as for points. Attributes interpolate by the major-axis
// parameter, texture coordinates perspective-correct.
#include "raster/Line.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "raster/FastPath.h"
#include "raster/Interpolation.h"
#include "raster/Triangle.h"

namespace softdx::raster {

namespace {

struct LinePixel {
    int x, y;
    double t;
};

uint32_t LerpColour(uint32_t c0, uint32_t c1, double t) {
    uint32_t o = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const double a = (c0 >> sh) & 255, b = (c1 >> sh) & 255;
        o |= uint32_t(std::clamp(Floor(a + (b - a) * t + 0.5), 0.0, 255.0)) << sh;
    }
    return o;
}

// Shades and blends pixels p[0..n) of the segment a -> b.
void ShadePixels(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                 const LinePixel* p, int n, ChunkData& c) {
    PixelConstants k;
    k.diffuse = a.color;
    k.specular = a.specular;
    k.diffuseVaries = sh.usesDiffuse && !sh.flat && a.color != b.color;
    k.specularVaries = sh.usesSpecular && !sh.flat && a.specular != b.specular;
    for (int i = 0; i < n; ++i) {
        if (k.diffuseVaries) c.diffuse[i] = LerpColour(a.color, b.color, p[i].t);
        if (k.specularVaries) c.specular[i] = LerpColour(a.specular, b.specular, p[i].t);
    }
    if (sh.textured) {
        const double w = sh.tex.width * 256.0, h = sh.tex.height * 256.0;
        const bool persp = a.rhw != b.rhw && a.rhw > 0 && b.rhw > 0 && std::isfinite(a.rhw) && std::isfinite(b.rhw);
        const double u0 = std::isfinite(a.tu) ? a.tu : 0, u1 = std::isfinite(b.tu) ? b.tu : 0;
        const double v0 = std::isfinite(a.tv) ? a.tv : 0, v1 = std::isfinite(b.tv) ? b.tv : 0;
        for (int i = 0; i < n; ++i) {
            const double t = p[i].t;
            double u, v;
            if (persp) {
                const double wa = a.rhw * (1 - t), wb = b.rhw * t;
                u = (u0 * wa + u1 * wb) / (wa + wb);
                v = (v0 * wa + v1 * wb) / (wa + wb);
            } else {
                u = u0 + (u1 - u0) * t;
                v = v0 + (v1 - v0) * t;
            }
            c.s[i] = WrapDouble(u * w + 0.5, sh.tex.width << 8, sh.tex.pow2);
            c.t[i] = WrapDouble(v * h + 0.5, sh.tex.height << 8, sh.tex.pow2);
        }
        sh.fetchMag(sh.tex, c.s, c.t, c.tex, n);
    }
    RunCombine(sh, c, k, n);
    for (int i = 0; i < n; ++i) sh.blend(target.bits + ptrdiff_t(p[i].y) * target.pitch, p[i].x, &c.src[i], 1);
}

}  // namespace

void DrawPoint(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& v, const Rect& clip, ChunkData& chunk) {
    if (!std::isfinite(v.sx) || !std::isfinite(v.sy)) return;
    const double px = Ceil(double(v.sx) - 0.5), py = Ceil(double(v.sy) - 0.5);
    if (px < clip.left || py < clip.top || px >= clip.right || py >= clip.bottom) return;
    const LinePixel p{int(px), int(py), 0.0};
    ShadePixels(target, sh, v, v, &p, 1, chunk);
}

namespace {

inline int64_t FloorDiv64(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Walks the pixels of segment a -> b in order, calling plot(x, y, c) with c the
// major-axis position. The minor coordinate ceil(y(c) - 1/2) is kept exactly with
// integers on the 1/256 grid (a Bresenham walk), so the loop does no division;
// segments beyond +-2^20 pixels use doubles instead, from the nearer endpoint. Only
// pixels inside clip (within the target) are plotted; the walk starts exactly where
// the clip lets it.
template <typename Plot>
void WalkLine(const SurfaceView& target, const Rect& clip, double x0, double y0, double x1, double y1, bool drawLast,
              Plot&& plot) {
    const double dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double m0 = xMajor ? x0 : y0, m1 = xMajor ? x1 : y1;
    const double n0 = xMajor ? y0 : x0, n1 = xMajor ? y1 : x1;
    const int majorLimit = xMajor ? target.width : target.height;
    const int majorLo = xMajor ? clip.left : clip.top, majorHi = xMajor ? clip.right : clip.bottom;
    const int minorLo = xMajor ? clip.top : clip.left, minorHi = xMajor ? clip.bottom : clip.right;
    const bool forward = m1 > m0;
    // Major positions covered, in walking order: first .. end (exclusive), end = last pixel.
    const double first = forward ? Ceil(m0 - 0.5) : Floor(m0 + 0.5);
    const double end = forward ? Ceil(m1 - 0.5) : Floor(m1 + 0.5);
    const int step = forward ? 1 : -1;
    const double stop = drawLast ? end + step : end;  // exclusive
    // Clip the walk on the major axis; the loop is then bounded by the target's size.
    const double lo = forward ? std::max(first, double(majorLo)) : std::min(first, double(majorHi - 1));
    const double hi = forward ? std::min(stop, double(majorHi)) : std::max(stop, double(majorLo - 1));
    if (forward ? lo >= hi : lo <= hi) return;
    const int endPixel = int(std::clamp(end, -2.0, double(majorLimit) + 1));
    const double lastMinor = Ceil(n1 - 0.5);
    auto emit = [&](int c, double minor) {
        if (minor >= minorLo && minor < minorHi) {
            if (xMajor) plot(c, int(minor), c);
            else plot(int(minor), c, c);
        }
    };
    const int from = int(lo), to = int(hi);
    const bool exact = std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) < 1048576.0;
    if (!exact) {
        // Measured from the endpoint nearer the origin: from a far one (1e17, say) the
        // terms cancel to a minor off by many pixels, outside the line's bounds and
        // so different in tiles. One anchor for the whole line, whatever the clip.
        const bool nearFirst = std::max(std::fabs(m0), std::fabs(n0)) <= std::max(std::fabs(m1), std::fabs(n1));
        const double ma = nearFirst ? m0 : m1, na = nearFirst ? n0 : n1;
        const double slope = (n1 - n0) / (m1 - m0);
        for (int c = from; c != to; c += step) emit(c, c == endPixel ? lastMinor : Ceil(na + (c - ma) * slope - 0.5));
        return;
    }
    // In 1/256 pixel: minor(c) = ceil(num(c) / den), num stepping by 256 dn per pixel.
    const int64_t M0 = int64_t(m0 * 256), N0 = int64_t(n0 * 256);
    const int64_t M = int64_t(m1 * 256) - M0, Nn = int64_t(n1 * 256) - N0;
    const int64_t sign = M > 0 ? 1 : -1, den = 256 * (M > 0 ? M : -M);
    int64_t num = (N0 - 128) * (den / 256) + sign * (256 * int64_t(from) - M0) * Nn;
    const int64_t inc = 256 * Nn;
    // num = (q - 1) den + r with 0 < r <= den, so that q = ceil(num / den).
    int64_t q = FloorDiv64(num - 1, den) + 1;
    int64_t r = num - (q - 1) * den;
    for (int c = from; c != to; c += step) {
        emit(c, c == endPixel ? lastMinor : double(q));
        r += inc;
        if (r > den) r -= den, ++q;
        else if (r <= 0) r += den, --q;
    }
}

}  // namespace

void DrawLine(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b, bool drawLast,
              const Rect& clip, ChunkData& chunk) {
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy) || !std::isfinite(b.sx) || !std::isfinite(b.sy)) return;
    const double x0 = SnapCoord(a.sx), y0 = SnapCoord(a.sy), x1 = SnapCoord(b.sx), y1 = SnapCoord(b.sy);
    if (x0 == x1 && y0 == y1) return;  // no direction, no pixel left

    // The selector's fast path for one colour along the whole line: each pixel a
    // one-pixel solid span.
    const LineKernel kernel = ChooseLineKernel(sh, a, b);
    if (kernel != LineKernel::General) {
        const uint32_t colour = ConstantColour(sh, a.color);
        if (kernel == LineKernel::SolidOverX8) {
            // The blend kernels' arithmetic, one pixel in SSE2 lanes:
            // o = round((s a + d (255 - a)) / 255) = ((s a + 128 + d (255 - a)) * 257) >> 16.
            const uint32_t alpha = colour >> 24;
            const __m128i zero = _mm_setzero_si128();
            const __m128i sa = _mm_add_epi16(
                _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(colour)), zero), _mm_set1_epi16(short(alpha))),
                _mm_set1_epi16(128));
            const __m128i inv = _mm_set1_epi16(short(255 - alpha)), k257 = _mm_set1_epi16(257);
            WalkLine(target, clip, x0, y0, x1, y1, drawLast, [&](int x, int y, int) {
                uint32_t* p = reinterpret_cast<uint32_t*>(target.bits + ptrdiff_t(y) * target.pitch) + x;
                const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*p)), zero);
                const __m128i o = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d, inv), sa), k257);
                *p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(o, zero))) | 0xFF000000u;
            });
            return;
        }
        WalkLine(target, clip, x0, y0, x1, y1, drawLast,
                 [&](int x, int y, int) { sh.blend(target.bits + ptrdiff_t(y) * target.pitch, x, &colour, 1); });
        return;
    }

    const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
    const double m0 = xMajor ? x0 : y0, m1 = xMajor ? x1 : y1;
    LinePixel buf[kChunk];
    int n = 0;
    WalkLine(target, clip, x0, y0, x1, y1, drawLast, [&](int x, int y, int c) {
        buf[n++] = LinePixel{x, y, std::clamp((c - m0) / (m1 - m0), 0.0, 1.0)};
        if (n == kChunk) {
            ShadePixels(target, sh, a, b, buf, n, chunk);
            n = 0;
        }
    });
    if (n) ShadePixels(target, sh, a, b, buf, n, chunk);
}

}  // namespace softdx::raster
