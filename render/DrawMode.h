// render/DrawMode.h: the blend and colour state of textured quads, told to the
// device only when it changes. BlendStateCache (device/DrawState.h) shadows what
// the device holds; SetStageTexture filters the texture binding.
#pragma once

#include <cstdint>

struct Texture;

// Brings blending and stage 0 in line with a draw's flags and colour. Flags differing
// only in bits 0xF00 (scale, rotate) count as the same mode.
void SetDrawMode(uint32_t flags, uint32_t color);

// The texture factor and the stage-0 colour and alpha operations for a colour:
// 0xFFFFFFFF passes texels through, anything else modulates.
void ApplyDrawColor(uint32_t color);

// Binds the texture to stage 0 unless it is bound already.
void BindTexture(const Texture& texture);
