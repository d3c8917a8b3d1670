// softdx/raster/Triangle.cpp: the general triangle path. Coverage is exact: vertex
// positions snap to 1/256 pixel, edge functions are evaluated in 64-bit integers at
// integer pixel centres, and each row's span is solved from the three edges, with
// ties settled by the top-left rule. Triangles reaching far outside the target are
// first clipped to a guard band, so the integers never overflow and the work stays
// bounded by the target's size.
#include "raster/Triangle.h"

#include <algorithm>
#include <cmath>

namespace softdx::raster {

namespace {

constexpr double kGuard = 1 << 19;  // |coordinate| beyond this: clip before rasterizing

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

struct Fixed {
    int64_t x, y;
};

Plane MakePlane(const double* x, const double* y, const double* f) {
    const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    Plane p;
    p.a = ((f[1] - f[0]) * (y[2] - y[0]) - (f[2] - f[0]) * (y[1] - y[0])) / det;
    p.b = ((f[2] - f[0]) * (x[1] - x[0]) - (f[1] - f[0]) * (x[2] - x[0])) / det;
    p.c = f[0] - p.a * x[0] - p.b * y[0];
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c))
        p = Plane{0, 0, std::isfinite(f[0]) ? f[0] : 0};
    return p;
}

inline double Finite(float v) {
    return std::isfinite(v) ? double(v) : 0.0;
}

// Covers the pixels of a triangle given in fixed point (S > 0, clockwise on
// screen) inside clip, shading each row's span. Spans are solved against the whole
// target and only then cut by the clip, so that they are shaded from where the
// whole triangle's are.
void Rasterize(const SurfaceView& target, const Shader& sh, const Attributes& at, const Fixed* p, const Rect& clip,
               ChunkData& chunk) {
    int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    int64_t x0 = std::max<int64_t>(CeilDiv(minX, 256), 0),
            x1 = std::min<int64_t>(FloorDiv(maxX, 256), target.width - 1);
    int64_t y0 = std::max<int64_t>(CeilDiv(minY, 256), clip.top);
    int64_t y1 = std::min<int64_t>(FloorDiv(maxY, 256), clip.bottom - 1);
    if (std::max<int64_t>(x0, clip.left) > std::min<int64_t>(x1, clip.right - 1)) return;
    if (x0 > x1 || y0 > y1) return;

    struct Edge {
        int64_t dx, dy, ax, ay, bias;
        int64_t a;       // the change of E per pixel along x
        double inverse;  // 1 / a, for a first guess at the bound
    } e[3];
    for (int i = 0; i < 3; ++i) {
        const Fixed& a = p[i];
        const Fixed& b = p[(i + 1) % 3];
        const bool topLeft = (a.y == b.y && b.x > a.x) || (b.y < a.y);
        const int64_t step = -(b.y - a.y) * 256;
        e[i] = {b.x - a.x, b.y - a.y, a.x, a.y, topLeft ? 0 : -1, step, step ? 1.0 / double(step) : 0.0};
    }
    for (int64_t y = y0; y <= y1; ++y) {
        int64_t lo = x0, hi = x1;
        for (const Edge& g : e) {
            // E(px) = dx * (256 y - ay) - dy * (256 px - ax) + bias = k + a px >= 0. The bound
            // is guessed in double and then settled exactly in integers (no division).
            const int64_t k = g.dx * (256 * y - g.ay) + g.dy * g.ax + g.bias;
            const int64_t a = g.a;
            // The guess is clamped to just outside [x0, x1] and the exact search stays
            // there too: only the bound within the target matters.
            if (a > 0) {
                int64_t c = int64_t(std::clamp(Ceil(-double(k) * g.inverse), double(x0), double(x1 + 1)));
                while (c <= x1 && k + a * c < 0) ++c;
                while (c > x0 && k + a * (c - 1) >= 0) --c;
                lo = std::max(lo, c);
            } else if (a < 0) {
                int64_t c = int64_t(std::clamp(Floor(-double(k) * g.inverse), double(x0 - 1), double(x1)));
                while (c >= x0 && k + a * c < 0) --c;
                while (c < x1 && k + a * (c + 1) >= 0) ++c;
                hi = std::min(hi, c);
            } else if (k < 0) {
                hi = lo - 1;
            }
        }
        if (lo <= hi && lo < clip.right && hi >= clip.left)
            ShadeSpan(target, sh, at, int(lo), int(y), int(hi - lo + 1), clip, chunk);
    }
}

// Clips polygon pts (n points) to lo <= coord <= hi on one axis. Returns the new count.
int ClipAxis(const double (*in)[2], int n, double (*out)[2], int axis, double bound, bool keepBelow) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const double* a = in[i];
        const double* b = in[(i + 1) % n];
        const bool ain = keepBelow ? a[axis] <= bound : a[axis] >= bound;
        const bool bin = keepBelow ? b[axis] <= bound : b[axis] >= bound;
        if (ain) {
            out[m][0] = a[0];
            out[m][1] = a[1];
            ++m;
        }
        if (ain != bin) {
            const double t = (bound - a[axis]) / (b[axis] - a[axis]);
            out[m][0] = a[0] + t * (b[0] - a[0]);
            out[m][1] = a[1] + t * (b[1] - a[1]);
            out[m][axis] = bound;
            ++m;
        }
    }
    return m;
}

}  // namespace

void SetupAttributes(const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c,
                     Attributes* at) {
    const D3DTLVERTEX* v[3] = {&a, &b, &c};
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = SnapCoord(Finite(v[i]->sx));
        y[i] = SnapCoord(Finite(v[i]->sy));
    }
    at->textured = sh.textured;
    if (sh.textured) {
        const double w = sh.tex.width * 256.0, h = sh.tex.height * 256.0;
        double rhw[3];
        bool perspective = false, validW = true;
        for (int i = 0; i < 3; ++i) {
            rhw[i] = v[i]->rhw;
            if (!(rhw[i] > 0) || !std::isfinite(rhw[i])) validW = false;
        }
        // Equal rhw is affine; unusable rhw (zero, negative, not finite) is drawn affine too.
        perspective = validW && !(rhw[0] == rhw[1] && rhw[1] == rhw[2]);
        at->perspective = perspective;
        double fu[3], fv[3];
        for (int i = 0; i < 3; ++i) {
            fu[i] = Finite(v[i]->tu) * w;
            fv[i] = Finite(v[i]->tv) * h;
            if (perspective) {
                fu[i] *= rhw[i];
                fv[i] *= rhw[i];
            } else {
                fu[i] += 0.5;
                fv[i] += 0.5;
            }
        }
        at->u = MakePlane(x, y, fu);
        at->v = MakePlane(x, y, fv);
        if (perspective) at->w = MakePlane(x, y, rhw);
        // Minification when a pixel covers more than one texel (area of the mapping;
        // affine estimate from the coordinates themselves).
        double au[3], av[3];
        for (int i = 0; i < 3; ++i) {
            au[i] = Finite(v[i]->tu) * sh.tex.width;
            av[i] = Finite(v[i]->tv) * sh.tex.height;
        }
        const Plane pu = MakePlane(x, y, au), pv = MakePlane(x, y, av);
        const double area = std::fabs(pu.a * pv.b - pu.b * pv.a);
        // Same filter choice as the fast path: minify when a pixel covers more than a texel.
        const bool minify = area > 1.0 + 1e-9;
        at->fetch = minify ? sh.fetchMin : sh.fetchMag;
        at->gather = perspective ? nullptr : (minify ? sh.bilinearMin : sh.bilinearMag) ? sh.gatherBilinear : sh.gather;
        at->gatherIsPoint = !(minify ? sh.bilinearMin : sh.bilinearMag);
    }
    // Colours: constant when flat shaded or equal at the three vertices.
    auto colour = [&](D3DCOLOR D3DTLVERTEX::*field, Plane* planes, bool* varies, uint32_t* constant) {
        const uint32_t c0 = a.*field;
        *constant = c0;
        *varies = !sh.flat && !(b.*field == c0 && c.*field == c0);
        if (!*varies) return;
        for (int ch = 0; ch < 4; ++ch) {
            const int shift = 24 - 8 * ch;
            double f[3];
            for (int i = 0; i < 3; ++i) f[i] = double((v[i]->*field >> shift) & 255) + 0.5;
            planes[ch] = MakePlane(x, y, f);
        }
    };
    at->k = PixelConstants{};
    if (sh.usesDiffuse) colour(&D3DTLVERTEX::color, at->diffuse, &at->k.diffuseVaries, &at->k.diffuse);
    else at->k.diffuse = a.color;
    if (sh.usesSpecular) colour(&D3DTLVERTEX::specular, at->specular, &at->k.specularVaries, &at->k.specular);
    PrepareSpans(sh, at);
}

void DrawTriangleGeneral(const SurfaceView& target, const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                         const D3DTLVERTEX& c, DWORD cullMode, const Rect& clip, ChunkData& chunk) {
    const D3DTLVERTEX* v[3] = {&a, &b, &c};
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i]->sx) || !std::isfinite(v[i]->sy)) return;
        x[i] = SnapCoord(v[i]->sx);
        y[i] = SnapCoord(v[i]->sy);
    }
    // Trivially outside the clip?
    if (std::max({x[0], x[1], x[2]}) < clip.left - 1 || std::min({x[0], x[1], x[2]}) > clip.right + 1 ||
        std::max({y[0], y[1], y[2]}) < clip.top - 1 || std::min({y[0], y[1], y[2]}) > clip.bottom + 1)
        return;
    const bool inGuard = std::max({std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2]), std::fabs(y[0]), std::fabs(y[1]),
                                   std::fabs(y[2])}) <= kGuard;
    double area;
    Fixed p[3];
    if (inGuard) {
        for (int i = 0; i < 3; ++i) p[i] = {int64_t(x[i] * 256), int64_t(y[i] * 256)};
        const int64_t s = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        area = s > 0 ? 1.0 : (s < 0 ? -1.0 : 0.0);
    } else {
        area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (!std::isfinite(area)) return;
    }
    // S > 0 is clockwise on screen (y down); CCW culling drops S < 0.
    if (area == 0) return;
    if (cullMode == D3DCULL_CCW && area < 0) return;
    if (cullMode == D3DCULL_CW && area > 0) return;

    Attributes at;
    SetupAttributes(sh, a, b, c, &at);
    if (inGuard) {
        if (area < 0) std::swap(p[1], p[2]);
        Rasterize(target, sh, at, p, clip, chunk);
        return;
    }
    // Clip to a box around the target well inside the guard band, then cover the
    // fan of the clipped polygon. The attributes stay those of the whole triangle.
    double poly[9][2], tmp[9][2];
    int order[3] = {0, 1, 2};
    if (area < 0) std::swap(order[1], order[2]);
    for (int i = 0; i < 3; ++i) {
        poly[i][0] = x[order[i]];
        poly[i][1] = y[order[i]];
    }
    const double margin = 1024;
    int n = 3;
    n = ClipAxis(poly, n, tmp, 0, -margin, false);
    n = ClipAxis(tmp, n, poly, 0, target.width + margin, true);
    n = ClipAxis(poly, n, tmp, 1, -margin, false);
    n = ClipAxis(tmp, n, poly, 1, target.height + margin, true);
    if (n < 3) return;
    Fixed q[9];
    for (int i = 0; i < n; ++i)
        q[i] = {int64_t(std::llround(poly[i][0] * 256)), int64_t(std::llround(poly[i][1] * 256))};
    for (int i = 1; i + 1 < n; ++i) {
        Fixed t[3] = {q[0], q[i], q[i + 1]};
        const int64_t s = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        if (s <= 0) continue;  // slivers the clip made degenerate (or flipped by rounding)
        Rasterize(target, sh, at, t, clip, chunk);
    }
}

}  // namespace softdx::raster
