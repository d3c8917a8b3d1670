// tests/raster/Canvas.h: a small target in plain memory for rasterizer tests, with
// vertex helpers and a per-pixel mask printer for readable failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/Raster.h"

namespace rastertest {

using softdx::raster::Format;
using softdx::raster::SurfaceView;

struct Canvas {
    std::vector<uint8_t> memory;
    SurfaceView view;
    Canvas(int w, int h, Format f = Format::X8R8G8B8, uint32_t clear = 0xFF000000, int extraPitch = 12) {
        const int bpp = softdx::raster::BytesPerPixel(f);
        view.pitch = w * bpp + extraPitch;
        view.width = w;
        view.height = h;
        view.format = f;
        memory.assign(size_t(view.pitch) * h + 16, 0xCD);
        view.bits = memory.data();
        softdx::raster::Fill(view, {0, 0, w, h}, clear);
    }
    uint32_t at(int x, int y) const { return softdx::raster::ReadArgb(view, x, y); }
    void set(int x, int y, uint32_t c) { softdx::raster::WriteArgb(view, x, y, c); }
    // '#' where the pixel differs from `background`, '.' elsewhere; rows joined by '/'.
    std::string Mask(uint32_t background = 0xFF000000) const {
        std::string s;
        for (int y = 0; y < view.height; ++y) {
            if (y) s += '/';
            for (int x = 0; x < view.width; ++x) s += at(x, y) == background ? '.' : '#';
        }
        return s;
    }
    bool operator==(const Canvas& o) const {
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (at(x, y) != o.at(x, y)) return false;
        return true;
    }
};

// A texture of any format from 0xAARRGGBB texels, row-major.
struct TestTexture {
    Canvas canvas;
    TestTexture(int w, int h, Format f, const std::vector<uint32_t>& argb) : canvas(w, h, f, 0, 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) canvas.set(x, y, argb[size_t(y) * w + x]);
    }
    const SurfaceView* view() const { return &canvas.view; }
};

inline D3DTLVERTEX V(float x, float y, uint32_t color = 0xFFFFFFFF, float u = 0, float v = 0, float rhw = 1) {
    D3DTLVERTEX t{};
    t.sx = x;
    t.sy = y;
    t.sz = 0;
    t.rhw = rhw;
    t.color = color;
    t.specular = 0;
    t.tu = u;
    t.tv = v;
    return t;
}

// The state of a draw that only shows the diffuse colour, without culling.
inline softdx::raster::DrawState Untextured() {
    softdx::raster::DrawState s;
    s.cullMode = D3DCULL_NONE;
    return s;
}
// Texture only (SELECTARG1 TEXTURE for colour and alpha), no culling.
inline softdx::raster::DrawState TextureOnly(const SurfaceView* tex) {
    softdx::raster::DrawState s;
    s.cullMode = D3DCULL_NONE;
    s.texture = tex;
    s.colorOp = D3DTOP_SELECTARG1;
    s.alphaOp = D3DTOP_SELECTARG1;
    return s;
}

// A strip quad in the order the module submits: left-bottom, left-top, right-bottom, right-top.
inline void StripQuad(D3DTLVERTEX* q, float l, float t, float r, float b, uint32_t color, float u0, float v0, float u1,
                      float v1) {
    q[0] = V(l, b, color, u0, v1);
    q[1] = V(l, t, color, u0, v0);
    q[2] = V(r, b, color, u1, v1);
    q[3] = V(r, t, color, u1, v0);
}

}  // namespace rastertest
