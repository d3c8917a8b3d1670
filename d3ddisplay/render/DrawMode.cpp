// render/DrawMode.cpp: mode and colour changes for textured quads. Successive
// tiles and glyphs in one mode and colour reach the device as draws alone.
#include "render/DrawMode.h"

#include <d3ddisplay/DisplayTypes.h>

#include "device/DrawCalls.h"

namespace {

// The texture factor and the stage-0 colour and alpha operations for a colour:
// 0xFFFFFFFF passes texels through, anything else modulates. False when the
// device refused any of them.
bool ApplyDrawColor(uint32_t color) {
    bool refused = !SetDeviceRenderState(D3DRENDERSTATE_TEXTUREFACTOR, color);
    auto stage = [&](D3DTEXTURESTAGESTATETYPE state, DWORD value) { refused |= !SetStageState(state, value); };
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
    return !refused;
}

}  // namespace

void ChangeDrawMode(uint32_t flags, uint32_t color) {
    const uint32_t key = flags & ~kModeIgnoredBits;
    const uint32_t generation = DeviceGeneration();
    BlendStateRecord& cache = RenderRecord.blend;
    if (cache.valid && cache.generation == generation && key == cache.modeKey) {
        // A refused call leaves the device's state as it was, which the cache then no
        // longer describes: the next draw sets everything again.
        if (color != cache.color) {
            cache.color = color;
            cache.valid = ApplyDrawColor(color);
        }
        return;
    }
    cache = BlendStateRecord{true, generation, key, color};
    bool applied = ApplyDrawColor(color);
    DWORD source = D3DBLEND_SRCALPHA, destination = D3DBLEND_INVSRCALPHA;
    if (key & DRAW_ADDITIVE) {
        destination = D3DBLEND_ONE;
    } else if (key & DRAW_OPAQUE) {
        source = D3DBLEND_ONE;
        destination = D3DBLEND_ZERO;
    }
    // Both calls are made even when the first is refused.
    applied &= SetDeviceRenderState(D3DRENDERSTATE_SRCBLEND, source);
    applied &= SetDeviceRenderState(D3DRENDERSTATE_DESTBLEND, destination);
    cache.valid = applied;
}
