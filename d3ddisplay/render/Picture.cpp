// render/Picture.cpp: tiling pictures over textures and the picture slots. The
// tile grid is fixed when the tiles are built; updates only replace pixels.
#include "render/Picture.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "device/DeviceState.h"
#include "image/Texture.h"
#include "render/DrawTile.h"

namespace {

// How one axis of a picture is cut. With more than one tile, tiles step by two
// pixels less than the largest texture, so that each holds a pixel of each
// neighbour beside the pixels it draws.
struct AxisCut {
    int32_t size = 0, step = 0;
    int64_t count = 0;  // 0 for a size of 0 or less, or no limits

    // Pixels [start, end) that tile i draws and holds.
    int32_t DrawnStart(int64_t i) const { return int32_t(i * step); }
    int32_t DrawnEnd(int64_t i) const { return int32_t(std::min<int64_t>((i + 1) * step, size)); }
    int32_t HeldStart(int64_t i) const { return DrawnStart(i) - (i > 0 ? 1 : 0); }
    int32_t HeldEnd(int64_t i) const { return DrawnEnd(i) + (i + 1 < count ? 1 : 0); }
};

AxisCut CutAxis(int32_t size, int32_t maxTile) {
    AxisCut cut;
    cut.size = size;
    if (size <= 0 || maxTile <= 0) return cut;
    // Textures too small to hold a neighbour's pixel on both sides are cut edge to edge.
    cut.step = size <= maxTile || maxTile < 3 ? maxTile : maxTile - 2;
    // In 64 bits: a size near the integer limit must not wrap to a negative count.
    cut.count = (int64_t(size) + cut.step - 1) / cut.step;
    return cut;
}

struct TileGrid {
    AxisCut across, down;
    int64_t Tiles() const { return across.count * down.count; }
};

// The grid of a picture of this size on the device's limits now, or without a
// device on the largest textures the module makes (the fewest tiles any device
// could give).
TileGrid GridFor(int32_t width, int32_t height) {
    // The limits are kept at kMaxTextureSide and below; anything else would not be a device's.
    uint32_t maxW = std::min(DeviceRecord.textureLimits.maxWidth, kMaxTextureSide);
    uint32_t maxH = std::min(DeviceRecord.textureLimits.maxHeight, kMaxTextureSide);
    if (!DeviceRecord.dx.device) maxW = maxH = kMaxTextureSide;
    return {CutAxis(width, int32_t(maxW)), CutAxis(height, int32_t(maxH))};
}

// The surface texels along one axis: each tile's held pixels rounded up to a
// power of two. Called within the tile bound, so the count is small.
int64_t SurfaceSpan(const AxisCut& cut) {
    int64_t span = 0;
    for (int64_t i = 0; i < cut.count; ++i) span += NextPowerOfTwo(cut.HeldEnd(i) - cut.HeldStart(i));
    return span;
}

// Bytes a texel of this layout takes: on the device now, or without one at
// least the layout's own size.
int64_t TexelBytes(ImageFormat format) {
    const int32_t device = DeviceTexelBytes(format);
    if (device > 0 || DeviceRecord.dx.device) return device;
    if (format == IMAGE_ARGB8888) return 4;
    return format == IMAGE_ARGB1555 || format == IMAGE_ARGB4444 ? 2 : 0;
}

// Whether a picture stays within what one picture may ask (render/Picture.h).
bool WithinBounds(ImageFormat format, const TileGrid& grid) {
    if (grid.Tiles() > kMaxPictureTiles) return false;
    return SurfaceSpan(grid.across) * SurfaceSpan(grid.down) * TexelBytes(format) <= kMaxPictureTextureBytes;
}

// The waiting copy of a picture made without a device, made on first need.
Image* WaitingImage(Picture& picture) {
    if (!picture.waiting) picture.waiting = CreateImage(picture.width, picture.height, picture.format);
    return picture.waiting;
}

void DropWaitingImage(Picture& picture) {
    DestroyImage(&picture.waiting);
}

}  // namespace

bool Picture::BuildTiles() {
    const TileGrid grid = GridFor(width, height);
    columns = rows = 0;
    try {
        tiles.assign(size_t(grid.Tiles()), PictureTile{});
    } catch (const std::exception&) {
        // A grid too large to list is a picture without tiles, as for a size
        // no device can hold; nothing escapes to the host.
        tiles.clear();
        return true;
    }
    if (tiles.empty()) return true;
    columns = int32_t(grid.across.count);
    rows = int32_t(grid.down.count);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            PictureTile& tile = tiles[size_t(r) * size_t(columns) + size_t(c)];
            const AxisCut &x = grid.across, &y = grid.down;
            tile.drawn = {x.DrawnStart(c), y.DrawnStart(r), x.DrawnEnd(c) - x.DrawnStart(c),
                          y.DrawnEnd(r) - y.DrawnStart(r)};
            tile.held = {x.HeldStart(c), y.HeldStart(r), x.HeldEnd(c) - x.HeldStart(c), y.HeldEnd(r) - y.HeldStart(r)};
            bool refused = false;
            tile.texture = CreateTexture(tile.held.width, tile.held.height, format, &refused);
            if (refused) return false;
            if (const Texture* texture = TextureTable.Find(tile.texture)) {
                // Exact: the surface sides are powers of two.
                const float sw = float(texture->surfaceWidth), sh = float(texture->surfaceHeight);
                const int32_t u = tile.drawn.x - tile.held.x, v = tile.drawn.y - tile.held.y;
                tile.tex = {float(u) / sw, float(u + tile.drawn.width) / sw, float(v) / sh,
                            float(v + tile.drawn.height) / sh};
            }
        }
    }
    return true;
}

bool Picture::UpdateTiles(const Image& image) {
    if (awaitingDevice) {
        if (image.format != format) return true;
        Image* copy = WaitingImage(*this);
        if (!copy) return false;
        BltImage(copy, 0, 0, &image);
        return true;
    }
    const PixelRect whole{0, 0, image.width, image.height};
    bool filled = true;
    for (const PictureTile& tile : tiles) {
        Texture* texture = TextureTable.Find(tile.texture);
        if (!texture) continue;
        const PixelRect part = Intersect(tile.held, whole);
        if (part.width <= 0 || part.height <= 0) continue;
        filled &= UploadTexture(*texture, part.x - tile.held.x, part.y - tile.held.y, part.width, part.height, image,
                                part.x, part.y);
    }
    return filled;
}

void Picture::ReleaseTiles() {
    for (const PictureTile& tile : tiles) {
        std::unique_ptr<Texture> texture(TextureTable.Remove(tile.texture));
        if (texture) ReleaseTexture(*texture);
    }
    tiles.clear();
    columns = rows = 0;
}

void Picture::DrawTiles(int32_t x, int32_t y, uint32_t flags, uint32_t color) const {
    for (const PictureTile& tile : tiles) {
        if (const Texture* texture = TextureTable.Find(tile.texture)) DrawTile(*texture, tile, x, y, flags, color);
    }
}

int32_t NewPicture(int32_t width, int32_t height, ImageFormat format) {
    if (!WithinBounds(format, GridFor(width, height))) return 0;
    std::unique_ptr<Picture> picture(new (std::nothrow) Picture());
    if (!picture) return 0;
    picture->width = width;
    picture->height = height;
    picture->format = format;
    picture->awaitingDevice = !DeviceRecord.dx.device;
    const int32_t handle = RenderRecord.pictures.Add(picture.get());
    if (handle == 0) return 0;
    Picture* kept = picture.release();
    if (!kept->awaitingDevice && !kept->BuildTiles()) {
        ReleasePicture(handle);  // with the tiles made so far
        return 0;
    }
    return handle;
}

int32_t CreatePicture(const Image* image) {
    if (!image) return 0;
    const int32_t handle = NewPicture(image->width, image->height, image->format);
    Picture* picture = RenderRecord.pictures.Find(handle);
    if (picture && !picture->UpdateTiles(*image)) {
        ReleasePicture(handle);
        return 0;
    }
    return handle;
}

int32_t CreateBlankPicture(int32_t width, int32_t height, ImageFormat format) {
    return NewPicture(width, height, format);
}

void UpdatePicture(int32_t handle, const Image* image) {
    Picture* picture = RenderRecord.pictures.Find(handle);
    if (picture && image) picture->UpdateTiles(*image);
}

void ReleasePicture(int32_t handle) {
    std::unique_ptr<Picture> picture(RenderRecord.pictures.Remove(handle));
    if (!picture) return;
    picture->ReleaseTiles();
    DropWaitingImage(*picture);
}

int32_t GetPictureWidth(int32_t handle) {
    const Picture* picture = RenderRecord.pictures.Find(handle);
    return picture ? picture->width : 0;
}

int32_t GetPictureHeight(int32_t handle) {
    const Picture* picture = RenderRecord.pictures.Find(handle);
    return picture ? picture->height : 0;
}

void DrawPicture(int32_t x, int32_t y, int32_t handle, uint32_t flags, uint32_t color) {
    if (const Picture* picture = RenderRecord.pictures.Find(handle)) picture->DrawTiles(x, y, flags, color);
}

void ReleaseAllPictures() {
    for (size_t index = 1; index < RenderRecord.pictures.SlotCount(); ++index) ReleasePicture(int32_t(index));
}

void BuildWaitingPictures() {
    if (!DeviceRecord.dx.device) return;
    for (size_t index = 1; index < RenderRecord.pictures.SlotCount(); ++index) {
        Picture* picture = RenderRecord.pictures.Find(int32_t(index));
        if (!picture || !picture->awaitingDevice) continue;
        if (WithinBounds(picture->format, GridFor(picture->width, picture->height))) {
            if (!picture->BuildTiles()) {
                picture->ReleaseTiles();  // a refusal may pass: the next open tries again
                continue;
            }
            picture->awaitingDevice = false;
            if (picture->waiting) picture->UpdateTiles(*picture->waiting);
        }
        picture->awaitingDevice = false;
        DropWaitingImage(*picture);
    }
}
