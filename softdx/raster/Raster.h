// softdx/raster/Raster.h: the rasterizer's face to the rest of softdx. The object
// model (surfaces, device, viewport) keeps the state; this draws pixels into plain
// memory. Pure functions over views of memory: no COM, no allocation per call.
#pragma once

#include <cstddef>
#include <cstdint>

#include <softdx/dx6.h>

namespace softdx::raster {

enum class Format : uint8_t { X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, P8 };

int BytesPerPixel(Format format);
bool HasAlpha(Format format);
// The format a DDPIXELFORMAT describes; false if softdx does not know it.
bool FormatFromPixelFormat(const DDPIXELFORMAT& pf, Format* format);
DDPIXELFORMAT PixelFormatOf(Format format);

struct SurfaceView {
    uint8_t* bits = nullptr;
    int pitch = 0;  // bytes per row, may exceed width x bytes per pixel
    int width = 0;
    int height = 0;
    Format format = Format::X8R8G8B8;
};

// The one comparison of views: the same memory seen the same way.
inline bool SameView(const SurfaceView& a, const SurfaceView& b) {
    return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height && a.format == b.format;
}
// Two optional views (a texture binding): both absent, or the same view.
inline bool SameView(const SurfaceView* a, const SurfaceView* b) {
    return a && b ? SameView(*a, *b) : a == b;
}

struct Rect {  // right and bottom exclusive
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Pixel conversion, used by captures and tests: 0xAARRGGBB, alpha 0xFF where the
// format has none.
uint32_t ReadArgb(const SurfaceView& surface, int x, int y);
void WriteArgb(const SurfaceView& surface, int x, int y, uint32_t argb);

// Everything of the device that drawing reads, in Direct3D's own values. The
// device keeps one of these and hands it over with each DrawPrimitive.
struct DrawState {
    // render states
    DWORD cullMode = D3DCULL_CCW;
    DWORD shadeMode = D3DSHADE_GOURAUD;
    bool alphaBlendEnable = false;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    bool lastPixel = true;
    bool specularEnable = false;
    DWORD textureFactor = 0xFFFFFFFF;
    // texture stage 0 (as the device holds it, after the legacy TEXTUREMAPBLEND rewrite)
    DWORD colorOp = D3DTOP_MODULATE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    DWORD magFilter = D3DTFG_POINT, minFilter = D3DTFN_POINT;
    // the texture bound to stage 0; null (or bits null) when none is usable
    const SurfaceView* texture = nullptr;
    // Nonzero: the device's number for these render and stage states (the texture
    // aside), new each time they change, so equal numbers mean equal states.
    uint64_t version = 0;
};

// Draws D3DFVF_TLVERTEX primitives into target, clipped to [0, width) x [0, height).
void DrawPrimitive(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                   const D3DTLVERTEX* vertices, size_t count);
// ... and to clip as well: every path draws exactly the pixels inside clip that
// the unclipped draw gives, with the same values, so a target drawn piece by
// piece (tiles) equals one drawn whole.
void DrawPrimitive(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                   const D3DTLVERTEX* vertices, size_t count, const Rect& clip);

// Fills rect (clipped to the surface) with a colour given as 0xAARRGGBB.
void Fill(const SurfaceView& target, const Rect& rect, uint32_t argb);

// Copies src's srcRect onto dst's dstRect, stretching by nearest neighbour
// (src = srcLeft + floor((d - dstLeft) * srcWidth / dstWidth)) and converting
// formats; writes only pixels inside clip and inside dst. The mapping always
// comes from the unclipped rectangles.
void Blit(const SurfaceView& dst, const Rect& dstRect, const SurfaceView& src, const Rect& srcRect, const Rect& clip);
// The same, large copies cut into bands of rows drawn on the drawing threads.
void BlitOnThreads(const SurfaceView& dst, const Rect& dstRect, const SurfaceView& src, const Rect& srcRect,
                   const Rect& clip);

// The switch that forces the general path; also on when SOFTDX_GENERAL=1 is set.
void SetForceGeneral(bool on);
bool ForceGeneral();

// Skips the pixel work of DrawPrimitive (after the state is resolved), Fill and
// Blit; softdx::SetSkipPixels.
void SetSkipPixels(bool on);
bool SkipPixels();

// How many primitives the fast paths have drawn so far (all threads); tests use it
// to know that a scene really took the fast path it is compared against.
uint64_t FastPathDraws();

}  // namespace softdx::raster
