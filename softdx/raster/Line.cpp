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

#include <algorithm>
#include <cmath>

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

inline int PixelOf(double v) { return int(Ceil(v - 0.5)); }

}  // namespace

void DrawPoint(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& v, ChunkData& chunk) {
    if (!std::isfinite(v.sx) || !std::isfinite(v.sy)) return;
    const double px = Ceil(double(v.sx) - 0.5), py = Ceil(double(v.sy) - 0.5);
    if (px < 0 || py < 0 || px >= target.width || py >= target.height) return;
    const LinePixel p{int(px), int(py), 0.0};
    ShadePixels(target, sh, v, v, &p, 1, chunk);
}

void DrawLine(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b, bool drawLast,
              ChunkData& chunk) {
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy) || !std::isfinite(b.sx) || !std::isfinite(b.sy)) return;
    const double x0 = SnapCoord(a.sx), y0 = SnapCoord(a.sy), x1 = SnapCoord(b.sx), y1 = SnapCoord(b.sy);
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;  // no direction, no pixel left
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    // Work in (major, minor) coordinates.
    const double m0 = xMajor ? x0 : y0, m1 = xMajor ? x1 : y1;
    const double n0 = xMajor ? y0 : x0;
    const double slope = (xMajor ? dy : dx) / (m1 - m0);
    const int majorLimit = xMajor ? target.width : target.height;
    const int minorLimit = xMajor ? target.height : target.width;
    const bool forward = m1 > m0;
    // Major positions covered, in walking order: first .. end (exclusive), end = last pixel.
    double first, end;
    if (forward) {
        first = Ceil(m0 - 0.5);
        end = Ceil(m1 - 0.5);
    } else {
        first = Floor(m0 + 0.5);
        end = Floor(m1 + 0.5);
    }
    const int step = forward ? 1 : -1;
    double stop = drawLast ? end + step : end;  // exclusive
    // Clip the walk to the target on the major axis; the loop is then bounded by its size.
    double lo = forward ? std::max(first, 0.0) : std::min(first, double(majorLimit - 1));
    double hi = forward ? std::min(stop, double(majorLimit)) : std::max(stop, -1.0);
    if (forward ? lo >= hi : lo <= hi) return;

    LinePixel buf[kChunk];
    int n = 0;
    for (double c = lo; forward ? c < hi : c > hi; c += step) {
        const double minor = n0 + (c - m0) * slope;
        const double mp = c == end ? double(PixelOf(xMajor ? y1 : x1)) : Ceil(minor - 0.5);
        if (!(mp >= 0 && mp < minorLimit)) continue;
        const double t = std::clamp((c - m0) / (m1 - m0), 0.0, 1.0);
        buf[n++] = xMajor ? LinePixel{int(c), int(mp), t} : LinePixel{int(mp), int(c), t};
        if (n == kChunk) {
            ShadePixels(target, sh, a, b, buf, n, chunk);
            n = 0;
        }
    }
    if (n) ShadePixels(target, sh, a, b, buf, n, chunk);
}

}  // namespace softdx::raster
