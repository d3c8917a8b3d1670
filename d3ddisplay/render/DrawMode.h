// render/DrawMode.h: the blend and colour state of textured quads, told to the
// device only when it changes. BlendStateCache shadows what the device holds; it
// describes the device only while the device is the one it was filled under
// (DeviceGeneration), so a new device is told everything again.
#pragma once

#include <cstdint>

#include "device/StageTexture.h"
#include "image/Texture.h"

// Flags that never change the mode: DRAW_SCALE, DRAW_ROTATE and bits 0x100, 0x200.
constexpr uint32_t kModeIgnoredBits = 0x00000F00;

struct BlendStateRecord {
    bool valid = false;       // the other fields describe the device's present state
    uint32_t generation = 0;  // the device they describe
    uint32_t modeKey = 0;     // draw flags of the last mode change, bits 0xF00 cleared
    uint32_t color = 0;       // the colour last applied
};
// Written only by render/DrawMode.cpp.
extern BlendStateRecord BlendStateCache;

// Whether the device holds the mode of these flags and this colour.
inline bool DrawModeIs(uint32_t flags, uint32_t color) {
    return BlendStateCache.valid && (flags & ~kModeIgnoredBits) == BlendStateCache.modeKey &&
           color == BlendStateCache.color && BlendStateCache.generation == DeviceGeneration();
}

// Tells the device a changed mode or colour (the part of SetDrawMode that calls).
void ChangeDrawMode(uint32_t flags, uint32_t color);

// Brings blending and stage 0 in line with a draw's flags and colour. Flags differing
// only in bits 0xF00 (scale, rotate) count as the same mode. Inline: successive
// tiles and glyphs mostly find nothing changed.
inline void SetDrawMode(uint32_t flags, uint32_t color) {
    if (!DrawModeIs(flags, color)) ChangeDrawMode(flags, color);
}

// Binds the texture to stage 0 unless it is bound already.
inline void BindTexture(const Texture& texture) {
    SetStageTexture(texture.dx.texture);
}
