// image/Texture.cpp: texture surfaces in the device's alpha formats and the copy
// of image rectangles into them. Matching layouts make an upload one lock, one
// block copy per row and one unlock; only a 16-bit layout that had to fall back to
// the 32-bit format is widened texel by texel.
#include "image/Texture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "device/DeviceState.h"
#include "image/HandleTable.h"

namespace {

int32_t ImageBytesPerPixel(ImageFormat format) {
    return format == IMAGE_ARGB8888 ? 4 : 2;
}

// The table entry for a layout, falling back from 16 to 32 bits; null when the
// device has nothing for it.
const TextureFormatEntry* ChooseFormat(ImageFormat format, ImageFormat& used) {
    const TextureFormatEntry* sixteen = nullptr;
    if (format == IMAGE_ARGB1555) sixteen = &DeviceRecord.textureFormats[kTextureFormat1555];
    else if (format == IMAGE_ARGB4444) sixteen = &DeviceRecord.textureFormats[kTextureFormat4444];
    else if (format != IMAGE_ARGB8888) return nullptr;
    if (sixteen && sixteen->found) {
        used = format;
        return sixteen;
    }
    if (!DeviceRecord.textureFormats[kTextureFormat8888].found) return nullptr;
    used = IMAGE_ARGB8888;
    return &DeviceRecord.textureFormats[kTextureFormat8888];
}

// Each channel widened by repeating its top bits, so full and empty stay exact.
uint32_t Widen1555(uint16_t p) {
    const uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    const uint32_t a = (p & 0x8000) ? 0xFFu : 0u;
    return a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
}

uint32_t Widen4444(uint16_t p) {
    const uint32_t a = (p >> 12) & 0xF, r = (p >> 8) & 0xF, g = (p >> 4) & 0xF, b = p & 0xF;
    return (a * 0x11) << 24 | (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
}

void WidenRow(uint8_t* to, const uint8_t* from, int32_t count, ImageFormat from16) {
    for (int32_t i = 0; i < count; ++i) {
        uint16_t texel;
        std::memcpy(&texel, from + 2 * i, 2);
        const uint32_t wide = from16 == IMAGE_ARGB1555 ? Widen1555(texel) : Widen4444(texel);
        std::memcpy(to + 4 * i, &wide, 4);
    }
}

// Narrows one axis of an upload to what lies inside both the surface and the
// image, moving both ends together so the part kept lands where it would have.
// False when nothing is left.
bool ClipSpan(int64_t& to, int64_t& from, int64_t& size, int64_t toLimit, int64_t fromLimit) {
    const int64_t skip = std::max({int64_t(0), -to, -from});
    to += skip;
    from += skip;
    size = std::min({size - skip, toLimit - to, fromLimit - from});
    return size > 0;
}

}  // namespace

int32_t DeviceTexelBytes(ImageFormat format) {
    ImageFormat used = format;
    if (!ChooseFormat(format, used)) return 0;
    return ImageBytesPerPixel(used);
}

int32_t NextPowerOfTwo(int32_t n) {
    int32_t power = 1;
    while (power < n && power < (1 << 30)) power <<= 1;
    return power;
}

int32_t CreateTexture(int32_t width, int32_t height, ImageFormat format, bool* refused) {
    bool ignored = false;
    bool& faulted = refused ? *refused : ignored;
    faulted = true;
    std::unique_ptr<Texture> texture(new (std::nothrow) Texture());
    if (!texture) return 0;
    const int32_t handle = TextureTable.Add(texture.get());
    if (handle == 0) return 0;
    faulted = false;
    auto fail = [&] {
        TextureTable.Remove(handle);
        return 0;
    };

    ImageFormat used = format;
    const TextureFormatEntry* entry = ChooseFormat(format, used);
    if (!entry) return fail();
    texture->pixelFormat = entry->format;
    texture->format = used;
    texture->sourceFormat = format;
    texture->texelBytes = ImageBytesPerPixel(used);

    // A negative size would round up to a 1-texel surface while claiming billions
    // of texels in width or height.
    if (width < 0 || height < 0) return fail();
    texture->width = uint32_t(width);
    texture->height = uint32_t(height);
    texture->surfaceWidth = uint32_t(NextPowerOfTwo(width));
    texture->surfaceHeight = uint32_t(NextPowerOfTwo(height));
    const TextureLimits& limits = DeviceRecord.textureLimits;
    if (texture->surfaceWidth < limits.minWidth || texture->surfaceWidth > limits.maxWidth ||
        texture->surfaceHeight < limits.minHeight || texture->surfaceHeight > limits.maxHeight)
        return fail();

    if (!DeviceRecord.dx.device || !DeviceRecord.dx.directDraw4) return fail();
    if (!CreateTextureSurface(texture->surfaceWidth, texture->surfaceHeight, texture->pixelFormat, texture->dx)) {
        faulted = true;
        return fail();
    }

    texture->created = true;
    texture.release();  // owned by TextureTable from here on
    return handle;
}

bool UploadTexture(Texture& texture, int32_t dstX, int32_t dstY, int32_t width, int32_t height, const Image& image,
                   int32_t srcX, int32_t srcY) {
    if (!texture.dx.surface || !texture.dx.texture) return false;
    LockedTexels locked;
    if (!LockTextureSurface(texture.dx, locked)) return false;

    const bool same = image.format == texture.format;
    const bool widen = !same && image.format == texture.sourceFormat && texture.format == IMAGE_ARGB8888 &&
                       (image.format == IMAGE_ARGB1555 || image.format == IMAGE_ARGB4444);
    int64_t toX = dstX, toY = dstY, fromX = srcX, fromY = srcY, columns = width, rows = height;
    if ((same || widen) && ClipSpan(toX, fromX, columns, texture.surfaceWidth, image.width) &&
        ClipSpan(toY, fromY, rows, texture.surfaceHeight, image.height)) {
        const int32_t imageBytes = ImageBytesPerPixel(image.format);
        uint8_t* to = locked.texels + ptrdiff_t(toY) * locked.pitch + ptrdiff_t(toX) * texture.texelBytes;
        const uint8_t* from = image.pixels() + ptrdiff_t(fromY) * image.pitch + ptrdiff_t(fromX) * imageBytes;
        for (int64_t row = 0; row < rows; ++row) {
            if (same) std::memcpy(to, from, size_t(columns) * size_t(texture.texelBytes));
            else WidenRow(to, from, int32_t(columns), image.format);
            to += locked.pitch;
            from += image.pitch;
        }
    }
    return UnlockTextureSurface(texture.dx);
}

void ReleaseTexture(Texture& texture) {
    if (!texture.created) return;
    ReleaseTextureSurface(texture.dx);
    texture.created = false;
}
