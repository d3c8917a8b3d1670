// render/DrawTile.h: one picture tile as a textured quad, placed by the pivot,
// scale and angle of the draw state, clipped when clipping is on.
#pragma once

#include <cstdint>

struct Texture;

// Draws the tile so that the picture's pivot lands on (screenX, screenY). Flags
// are the DRAW_* bits; colour tints (0xFFFFFFFF draws the texels as they are).
// Draws nothing while no device exists.
void DrawTile(const Texture& texture, int32_t screenX, int32_t screenY, uint32_t flags, uint32_t color);
