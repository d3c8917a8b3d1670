// render/DrawMode.cpp: mode and colour changes for textured quads. Successive
// tiles and glyphs in one mode and colour reach the device as draws alone.
#include "render/DrawMode.h"

#include <d3ddisplay/IDisplay.h>

#include "device/DeviceState.h"
#include "device/DrawState.h"

void ChangeDrawMode(uint32_t flags, uint32_t color) {
    const uint32_t key = flags & ~kModeIgnoredBits;
    if (BlendStateCache.valid && key == BlendStateCache.modeKey) {
        if (color != BlendStateCache.color) ApplyDrawColor(color);
        return;
    }
    BlendStateCache.valid = true;
    BlendStateCache.modeKey = key;
    BlendStateCache.color = color;
    ApplyDrawColor(color);
    DWORD source = D3DBLEND_SRCALPHA, destination = D3DBLEND_INVSRCALPHA;
    if (key & DRAW_ADDITIVE) {
        destination = D3DBLEND_ONE;
    } else if (key & DRAW_OPAQUE) {
        source = D3DBLEND_ONE;
        destination = D3DBLEND_ZERO;
    }
    // A refused call leaves the device's state as it was, which the cache then no
    // longer describes: the next draw sets everything again.
    // Both calls are made even when the first is refused.
    bool refused = FAILED(Dx.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, source));
    refused |= FAILED(Dx.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, destination));
    if (refused) BlendStateCache.valid = false;
}

void ApplyDrawColor(uint32_t color) {
    IDirect3DDevice3* device = Dx.device;
    bool refused = FAILED(device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, color));
    auto stage = [&](D3DTEXTURESTAGESTATETYPE state, DWORD value) {
        refused |= FAILED(device->SetTextureStageState(0, state, value));
    };
    if (color == 0xFFFFFFFF) {
        stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    } else {
        stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        stage(D3DTSS_COLORARG2, D3DTA_TFACTOR);
        stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    if ((color & 0xFF000000) == 0xFF000000) {
        stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        stage(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    } else {
        stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        stage(D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        stage(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
    BlendStateCache.color = color;
    if (refused) BlendStateCache.valid = false;  // as for the blend states
}
