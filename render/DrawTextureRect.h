// render/DrawTextureRect.h: a rectangle of a texture onto a rectangle of the
// screen, stretched when the sizes differ; how glyphs reach the screen.
//
// For text: glyphs of one colour from one atlas in a row cost one DrawPrimitive
// each, with no texture or state calls between them.
#pragma once

#include <cstdint>

struct Texture;

// Source (sx, sy, sw, sh) in texels of the texture's surface (surfaceWidth x
// surfaceHeight); destination (dx, dy, dw, dh) in screen pixels, covering
// exactly the pixels [dx, dx + dw) x [dy, dy + dh). Ordinary alpha blending, the
// colour as for pictures. With clipping on, exactly the destination pixels
// inside the clip rectangle are drawn, each with its own texel. Draws nothing
// while no device exists.
void DrawTextureRect(const Texture& texture, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh, uint32_t color);
