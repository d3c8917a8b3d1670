// device/StageTexture.h: the texture bound to stage 0, shadowed so that binding
// what is bound already costs no call. The one place that binds: picture and
// glyph quads bind through it, the untextured primitives unbind through it, a
// released texture is taken off through it. Every device creation forgets it.
#pragma once

#include <cstdint>

#include "device/DeviceState.h"
#include "device/dx.h"

// Binds the texture unless it is bound already; null unbinds. Needs the device.
// Inline, because successive tiles and glyphs mostly find their texture bound.
void BindStageTexture(IDirect3DTexture2* texture);  // the call itself, unfiltered
inline bool IsStageTexture(const IDirect3DTexture2* texture) {
    return texture == DeviceRecord.stageTexture;
}
inline void SetStageTexture(IDirect3DTexture2* texture) {
    if (!IsStageTexture(texture)) BindStageTexture(texture);
}

// Before a texture is released: unbinds it if it is bound. The device holds no
// reference to its bound texture, and a texture made later may get the same
// address: the filter would take the new one for bound and skip binding it.
void UnbindStageTexture(const IDirect3DTexture2* texture);

// A new device has nothing bound: called on every device creation.
void ForgetStageTexture();

// How many devices have been created: draw-state caches above the device layer
// compare it with the count they were filled under, so that a new device, which
// holds none of the old one's states, is told them again.
inline uint32_t DeviceGeneration() {
    return DeviceRecord.generation;
}
void CountNewDevice();
