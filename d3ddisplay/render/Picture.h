// render/Picture.h: what the host draws. A picture of any size is held as a grid
// of tile textures, each within the device's maximum texture size, addressed by
// a RenderRecord.pictures handle; drawing hands each tile to DrawTile.
#pragma once

#include <cstdint>
#include <vector>

#include <d3ddisplay/Image.h>

#include "image/HandleTable.h"
#include "render/RenderState.h"  // RenderRecord.pictures: written by Picture.cpp alone
#include "render/PixelRect.h"
#include "render/Quad.h"

// What one picture may ask of the device. A picture beyond either bound gets no
// handle (0, as when memory runs out), at once, before anything is allocated:
// one call must not be able to exhaust the host's memory or time. Its sides are
// free: a long strip of few tiles is as cheap as a square.
// - no more than kMaxPictureTiles tiles (a device with small textures cuts even
//   a small picture into many);
constexpr int64_t kMaxPictureTiles = 16384;
// - its tiles' surfaces (powers of two, at the texel size the device gives the
//   format) together at most kMaxPictureTextureBytes: about a 8192 x 8192 picture
//   of 32-bit pixels, or 16384 x 8192 of 16-bit ones.
constexpr int64_t kMaxPictureTextureBytes = int64_t(256) << 20;

// One tile: the part of the picture it draws, and the texels its texture holds,
// both in picture pixels. The texels reach one pixel past the drawn part on each
// side that has a neighbour, so that bilinear filtering at a tile edge reads the
// neighbour's pixels instead of wrapping onto the tile's own far side.
struct PictureTile {
    int32_t texture = 0;  // a TextureTable handle; 0 where no device could make the tile
    PixelRect drawn;
    PixelRect held;
    TexEdges tex{};  // the drawn part's edges in the texture, worked out once
};

struct Picture {
    std::vector<PictureTile> tiles;  // row-major
    int32_t width = 0, height = 0;
    int32_t columns = 0, rows = 0;
    ImageFormat format = 0;
    // Made while no device existed: the tiles wait for the next open, which
    // knows the texture limits. The pixels given meanwhile wait in `waiting`.
    bool awaitingDevice = false;
    Image* waiting = nullptr;

    // Cuts the picture into tiles by the device's maximum texture size now and
    // creates one texture per tile. False when the platform refused a tile (see
    // CreateTexture); a tile that no device could make is 0 and no failure.
    bool BuildTiles();
    // Copies the image, top-left on top-left, into every tile it overlaps (into
    // `waiting` while the picture awaits a device). False when a tile could not
    // be locked or unlocked, or the waiting copy could not be made; the other
    // tiles are filled.
    bool UpdateTiles(const Image& image);
    void ReleaseTiles();
    // Every tile with the same arguments: each places itself by its drawn part.
    void DrawTiles(int32_t x, int32_t y, uint32_t flags, uint32_t color) const;
};

// A new picture in RenderRecord.pictures with its tiles built; a handle even when some or
// all tiles could not be made for its format or the device's limits, 0 when the
// picture is beyond the bounds above, the table cannot take it or the platform
// refused a tile (nothing is kept: the host may try again and never holds a
// picture with a hole a moment's fault made). Sizes of 0 or less give a picture
// without tiles. Without a device the picture awaits one, held to the bounds of
// the largest textures any device gives.
int32_t NewPicture(int32_t width, int32_t height, ImageFormat format);

// The host's picture slots. CreatePicture gives 0, keeping nothing, also when a
// tile could not be filled: its pixels would be undefined. UpdatePicture has no
// result; a tile it could not lock keeps the pixels it had.
int32_t CreatePicture(const Image* image);
int32_t CreateBlankPicture(int32_t width, int32_t height, ImageFormat format);
void UpdatePicture(int32_t handle, const Image* image);
void ReleasePicture(int32_t handle);
int32_t GetPictureWidth(int32_t handle);
int32_t GetPictureHeight(int32_t handle);
void DrawPicture(int32_t x, int32_t y, int32_t handle, uint32_t flags, uint32_t color);

// Releases every picture, handle 1 upward, while the device still exists (Close).
void ReleaseAllPictures();
// Gives the pictures made while no device existed their tiles and pixels, once
// an open has made one (a picture beyond this device's bounds stays without
// tiles; one whose tile the platform refused waits for the next open).
void BuildWaitingPictures();
