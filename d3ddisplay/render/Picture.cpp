// render/Picture.cpp: tiling pictures over textures and the picture slots. The
// tile grid is fixed at creation; updates only replace pixels.
#include "render/Picture.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawTile.h"
#include "render/PixelRect.h"

namespace {

// The picture rectangle a tile covers. Tiles keep the size and place they were
// given at creation, when the limits may have differed from today's.
PixelRect TileRect(const Texture& tile) {
    return {int32_t(tile.offsetX), int32_t(tile.offsetY), int32_t(tile.width), int32_t(tile.height)};
}

// How a picture of this size is cut by the device's maximum texture size now.
struct TileGrid {
    int32_t maxW = 0, maxH = 0;     // the full tile's size
    int64_t columns = 0, rows = 0;  // 0 for a size of 0 or less, or no limits yet
};

TileGrid GridFor(int32_t width, int32_t height) {
    TileGrid grid;
    // The limits are kept at kMaxTextureSide and below; anything else would not be a device's.
    grid.maxW = int32_t(std::min(TextureSizeLimits.maxWidth, kMaxTextureSide));
    grid.maxH = int32_t(std::min(TextureSizeLimits.maxHeight, kMaxTextureSide));
    if (width > 0 && height > 0 && grid.maxW > 0 && grid.maxH > 0) {
        // In 64 bits: a width near the integer limit must not wrap to a negative count.
        grid.columns = (int64_t(grid.maxW) + width - 1) / grid.maxW;
        grid.rows = (int64_t(grid.maxH) + height - 1) / grid.maxH;
    }
    return grid;
}

// The surface texels along one axis: full tiles, then the last one, each
// rounded up to a power of two.
int64_t SurfaceSpan(int32_t size, int32_t maxTile, int64_t count) {
    if (count == 0) return 0;
    const int32_t last = size - int32_t(count - 1) * maxTile;
    return (count - 1) * NextPowerOfTwo(maxTile) + NextPowerOfTwo(last);
}

// Whether a picture stays within what one picture may ask (render/Picture.h).
bool WithinBounds(int32_t width, int32_t height, ImageFormat format, const TileGrid& grid) {
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (grid.columns * grid.rows > kMaxPictureTiles) return false;
    const int64_t bytes = SurfaceSpan(width, grid.maxW, grid.columns) * SurfaceSpan(height, grid.maxH, grid.rows) *
                          DeviceTexelBytes(format);
    return bytes <= kMaxPictureTextureBytes;
}

}  // namespace

bool Picture::BuildTiles(int32_t newWidth, int32_t newHeight, ImageFormat format) {
    width = newWidth;
    height = newHeight;
    const TileGrid grid = GridFor(width, height);
    const int32_t maxW = grid.maxW, maxH = grid.maxH;
    columns = rows = 0;
    // More tiles than texture handles exist could never be made.
    if (grid.columns * grid.rows <= INT32_MAX) {
        columns = int32_t(grid.columns);
        rows = int32_t(grid.rows);
    }
    try {
        tiles.assign(size_t(columns) * size_t(rows), 0);
    } catch (const std::exception&) {
        // A grid too large to list is a picture without tiles, as for a size
        // no device can hold; nothing escapes to the host.
        tiles.clear();
        columns = rows = 0;
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t left = c * maxW, top = r * maxH;
            bool refused = false;
            const int32_t handle =
                CreateTexture(std::min(width - left, maxW), std::min(height - top, maxH), format, &refused);
            if (refused) return false;
            tiles[size_t(r) * size_t(columns) + size_t(c)] = handle;
            SetTextureOffset(handle, float(left), float(top));
        }
    }
    return true;
}

bool Picture::UpdateTiles(const Image& image) {
    const PixelRect whole{0, 0, image.width, image.height};
    bool filled = true;
    for (int32_t handle : tiles) {
        Texture* texture = TextureTable.Find(handle);
        if (!texture) continue;
        const PixelRect tile = TileRect(*texture);
        const PixelRect part = Intersect(tile, whole);
        if (part.width <= 0 || part.height <= 0) continue;
        filled &=
            UploadTexture(*texture, part.x - tile.x, part.y - tile.y, part.width, part.height, image, part.x, part.y);
    }
    return filled;
}

void Picture::ReleaseTiles() {
    for (int32_t handle : tiles) {
        std::unique_ptr<Texture> texture(TextureTable.Remove(handle));
        if (texture) ReleaseTexture(*texture);
    }
    tiles.clear();
}

void Picture::DrawTiles(int32_t x, int32_t y, uint32_t flags, uint32_t color) const {
    for (int32_t handle : tiles) {
        if (const Texture* texture = TextureTable.Find(handle)) DrawTile(*texture, x, y, flags, color);
    }
}

int32_t NewPicture(int32_t width, int32_t height, ImageFormat format) {
    if (!WithinBounds(width, height, format, GridFor(width, height))) return 0;
    std::unique_ptr<Picture> picture(new (std::nothrow) Picture());
    if (!picture) return 0;
    const int32_t handle = PictureTable.Add(picture.get());
    if (handle == 0) return 0;
    if (!picture.release()->BuildTiles(width, height, format)) {
        ReleasePicture(handle);  // with the tiles made so far
        return 0;
    }
    return handle;
}

int32_t CreatePicture(const Image* image) {
    if (!image) return 0;
    const int32_t handle = NewPicture(image->width, image->height, image->format);
    Picture* picture = PictureTable.Find(handle);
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
    Picture* picture = PictureTable.Find(handle);
    if (picture && image) picture->UpdateTiles(*image);
}

void ReleasePicture(int32_t handle) {
    std::unique_ptr<Picture> picture(PictureTable.Remove(handle));
    if (picture) picture->ReleaseTiles();
}

int32_t GetPictureWidth(int32_t handle) {
    const Picture* picture = PictureTable.Find(handle);
    return picture ? picture->width : 0;
}

int32_t GetPictureHeight(int32_t handle) {
    const Picture* picture = PictureTable.Find(handle);
    return picture ? picture->height : 0;
}

void DrawPicture(int32_t x, int32_t y, int32_t handle, uint32_t flags, uint32_t color) {
    if (const Picture* picture = PictureTable.Find(handle)) picture->DrawTiles(x, y, flags, color);
}

void ReleaseAllPictures() {
    for (size_t index = 1; index < PictureTable.SlotCount(); ++index) ReleasePicture(int32_t(index));
}
