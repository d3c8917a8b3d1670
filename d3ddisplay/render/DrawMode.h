// render/DrawMode.h: the blend and colour state of textured quads, told to the
// device only when it changes. RenderRecord.blend shadows what the device holds; it
// describes the device only while the device is the one it was filled under
// (DeviceGeneration), so a new device is told everything again.
#pragma once

#include <cstdint>

#include "device/StageTexture.h"
#include "image/Texture.h"
#include "render/RenderState.h"  // RenderRecord.blend: written by DrawMode.cpp alone

// Flags that never change the mode: DRAW_SCALE, DRAW_ROTATE and bits 0x100, 0x200.
constexpr uint32_t kModeIgnoredBits = 0x00000F00;

// Whether the device holds the mode of these flags and this colour.
inline bool DrawModeIs(uint32_t flags, uint32_t color) {
    return RenderRecord.blend.valid && (flags & ~kModeIgnoredBits) == RenderRecord.blend.modeKey &&
           color == RenderRecord.blend.color && RenderRecord.blend.generation == DeviceGeneration();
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
