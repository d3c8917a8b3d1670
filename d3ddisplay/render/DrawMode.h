// render/DrawMode.h: the blend and colour state of textured quads, told to the
// device only when it changes. BlendStateCache (device/DrawState.h) shadows what
// the device holds; SetStageTexture filters the texture binding.
#pragma once

#include <cstdint>

#include "device/DrawState.h"
#include "image/Texture.h"

// Flags that never change the mode: DRAW_SCALE, DRAW_ROTATE and bits 0x100, 0x200.
constexpr uint32_t kModeIgnoredBits = 0x00000F00;

// Tells the device a changed mode or colour (the part of SetDrawMode that calls).
void ChangeDrawMode(uint32_t flags, uint32_t color);

// Brings blending and stage 0 in line with a draw's flags and colour. Flags differing
// only in bits 0xF00 (scale, rotate) count as the same mode. Inline: successive
// tiles and glyphs mostly find nothing changed.
inline void SetDrawMode(uint32_t flags, uint32_t color) {
    if (BlendStateCache.valid && (flags & ~kModeIgnoredBits) == BlendStateCache.modeKey &&
        color == BlendStateCache.color)
        return;
    ChangeDrawMode(flags, color);
}

// The texture factor and the stage-0 colour and alpha operations for a colour:
// 0xFFFFFFFF passes texels through, anything else modulates.
void ApplyDrawColor(uint32_t color);

// Binds the texture to stage 0 unless it is bound already.
inline void BindTexture(const Texture& texture) {
    SetStageTexture(texture.d3dTexture);
}
