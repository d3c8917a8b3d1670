// render/DrawTile.h: one picture tile as a textured quad, placed by the pivot,
// scale and angle of the draw state, clipped when clipping is on.
#pragma once

#include <cstdint>

struct PictureTile;
struct Texture;

// Draws the part of the picture the tile draws from its texture, so that the
// picture's pivot lands on (screenX, screenY). Flags are the DRAW_* bits; colour
// tints (0xFFFFFFFF draws the texels as they are). Draws nothing while no
// device exists.
void DrawTile(const Texture& texture, const PictureTile& tile, int32_t screenX, int32_t screenY, uint32_t flags,
              uint32_t color);
