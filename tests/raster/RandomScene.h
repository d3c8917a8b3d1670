// tests/raster/RandomScene.h: random scenes of everything the rasterizer draws
// (picture-like quads that take the fast paths, rotated quads, Gouraud and
// perspective triangles in lists, strips and fans, huge triangles past the guard
// band, points, lines and strips, wide spans past one pipeline chunk), over the
// states a device can set. Tests draw one scene several ways and compare pixels.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "raster/Canvas.h"

namespace rastertest {

struct SceneRng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
    bool coin() { return next() & 1; }
    float real(float lo, float hi) { return lo + (hi - lo) * float(next() % 100000) / 100000.0f; }
};

// n random texels, a quarter of them transparent and a quarter opaque.
inline std::vector<uint32_t> RandomTexels(SceneRng& rng, int n) {
    std::vector<uint32_t> t(static_cast<size_t>(n));
    for (auto& x : t) {
        x = rng.next();
        const int k = rng.below(4);
        if (k == 0) x &= 0x00FFFFFF;
        if (k == 1) x |= 0xFF000000;
    }
    return t;
}

// The textures a scene samples: power-of-two and not, 32- and 16-bit.
struct SceneTextures {
    TestTexture argb, a4444, rgb565;
    explicit SceneTextures(uint32_t seed)
        : argb(64, 64, Format::A8R8G8B8, Texels(seed, 64 * 64)),
          a4444(32, 64, Format::A4R4G4B4, Texels(seed + 1, 32 * 64)),
          rgb565(48, 20, Format::R5G6B5, Texels(seed + 2, 48 * 20)) {}
    static std::vector<uint32_t> Texels(uint32_t seed, int n) {
        SceneRng rng{seed * 2654435761u + 1};
        return RandomTexels(rng, n);
    }
};

using DrawFn = std::function<void(const softdx::raster::DrawState&, D3DPRIMITIVETYPE, const D3DTLVERTEX*, size_t)>;

// Calls draw for each of `draws` random draws over a target of width x height.
inline void RandomScene(uint32_t seed, int width, int height, const SceneTextures& tex, int draws, const DrawFn& draw) {
    SceneRng rng{seed | 1};
    namespace r = softdx::raster;
    const SurfaceView* textures[] = {tex.argb.view(), tex.a4444.view(), tex.rgb565.view(), nullptr};
    const DWORD factors[][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_ONE, D3DBLEND_ONE},
                                {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA},
                                {D3DBLEND_DESTALPHA, D3DBLEND_ZERO}};
    r::DrawState s;
    std::vector<D3DTLVERTEX> v;
    const float W = float(width), H = float(height);
    for (int d = 0; d < draws; ++d) {
        if (d == 0 || rng.below(3) == 0) {  // a new state now and then, as hosts change it
            s = r::DrawState{};
            s.texture = textures[rng.below(4)];
            const bool bilinear = rng.below(3) == 0;
            s.magFilter = bilinear ? D3DTFG_LINEAR : D3DTFG_POINT;
            s.minFilter = rng.coin() && bilinear ? D3DTFN_LINEAR : D3DTFN_POINT;
            switch (rng.below(6)) {
            case 0: s.colorOp = D3DTOP_SELECTARG1; break;
            case 1:
                s.colorArg2 = D3DTA_TFACTOR;
                s.alphaOp = D3DTOP_MODULATE;
                s.alphaArg2 = D3DTA_TFACTOR;
                break;
            case 2:
                s.colorArg2 = D3DTA_DIFFUSE;
                s.alphaOp = D3DTOP_MODULATE;
                s.alphaArg2 = D3DTA_DIFFUSE;
                break;
            case 3: s.alphaOp = D3DTOP_SELECTARG2; break;
            case 4:
                s.colorOp = D3DTOP_MODULATE2X;
                s.specularEnable = rng.coin();
                break;
            default: break;
            }
            const int f = rng.below(6);
            s.alphaBlendEnable = f != 0;
            s.srcBlend = factors[f][0];
            s.destBlend = factors[f][1];
            s.textureFactor = rng.next();
            s.shadeMode = rng.below(5) == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
            s.cullMode = rng.below(3) == 0 ? D3DCULL_NONE : D3DCULL_CCW;
            s.lastPixel = rng.below(4) != 0;
        }
        auto colour = [&] { return rng.coin() ? 0xFFFFFFFFu : rng.next(); };
        v.clear();
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP;
        const int kind = rng.below(10);
        if (kind <= 3) {  // a picture tile or glyph: axis-aligned, whole texel steps, maybe half-pixel shifted
            const int tw = 1 + rng.below(40), th = 1 + rng.below(40);
            const float scale = std::vector<float>{1, 1, 2, 3, 0.5f}[size_t(rng.below(5))];
            const float shift = rng.coin() ? -0.5f : 0.0f;
            const float x = float(rng.below(width + 40) - 20) + shift, y = float(rng.below(height + 40) - 20) + shift;
            const float u0 = float(rng.below(80) - 8) / 64.0f, v0 = float(rng.below(80) - 8) / 64.0f;
            const uint32_t c = colour();
            v.resize(4);
            StripQuad(v.data(), x, y, x + tw * scale, y + th * scale, c, u0, v0, u0 + tw / 64.0f, v0 + th / 64.0f);
            if (kind == 3) {
                const D3DTLVERTEX f[4] = {v[1], v[3], v[2], v[0]};
                std::copy(f, f + 4, v.begin());
                type = D3DPT_TRIANGLEFAN;
            }
        } else if (kind == 4) {  // rotated and scaled quad
            const float cx = rng.real(-20, W + 20), cy = rng.real(-20, H + 20), a = rng.real(0, 6.3f);
            const float rx = rng.real(2, 60), ry = rng.real(2, 60);
            const float c = std::cos(a), sn = std::sin(a);
            const uint32_t col = colour();
            const float corner[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
            for (auto& k : corner)
                v.push_back(V(cx + c * k[0] * rx - sn * k[1] * ry, cy + sn * k[0] * rx + c * k[1] * ry, col,
                              (k[0] + 1) / 2, (k[1] + 1) / 2));
        } else if (kind <= 7) {  // triangles: Gouraud, perspective, wide
            type = std::vector<D3DPRIMITIVETYPE>{D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                                                 D3DPT_TRIANGLEFAN}[size_t(rng.below(3))];
            const int n = 3 + rng.below(5);
            const float spread = rng.coin() ? W * 1.5f : 40.0f;
            const float cx = rng.real(0, W), cy = rng.real(0, H);
            for (int i = 0; i < n; ++i)
                v.push_back(V(cx + rng.real(-spread, spread), cy + rng.real(-spread, spread), colour(),
                              rng.real(-1.5f, 2.5f), rng.real(-1.5f, 2.5f), rng.coin() ? 1.0f : rng.real(0.2f, 2.0f)));
        } else if (kind == 8) {  // huge: beyond the guard band
            const float big = 3e6f;
            v = {V(-big, -big, colour(), 0, 0), V(big, rng.real(0, H), colour(), 9, 1),
                 V(rng.real(0, W), big, colour(), 1, 7)};
            type = D3DPT_TRIANGLELIST;
        } else {  // points, lines, strips
            type =
                std::vector<D3DPRIMITIVETYPE>{D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_LINESTRIP}[size_t(rng.below(3))];
            const int n = 2 + rng.below(8);
            for (int i = 0; i < n; ++i)
                v.push_back(V(rng.real(-10, W + 10), rng.real(-10, H + 10), colour(), rng.real(0, 1), rng.real(0, 1)));
        }
        for (auto& p : v) p.specular = rng.next();
        draw(s, type, v.data(), v.size());
    }
}

// A target of random pixels, the same for the same seed.
inline Canvas RandomCanvas(uint32_t seed, int width, int height, Format format) {
    Canvas c(width, height, format);
    SceneRng rng{seed | 1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) c.set(x, y, rng.next() | 0xFF000000);
    return c;
}

// Where two canvases first differ, or "" when they are the same.
inline std::string FirstDifference(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.view.height; ++y)
        for (int x = 0; x < a.view.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                char m[96];
                std::snprintf(m, sizeof m, "at %d,%d: %08x vs %08x", x, y, a.at(x, y), b.at(x, y));
                return m;
            }
    return "";
}

}  // namespace rastertest
