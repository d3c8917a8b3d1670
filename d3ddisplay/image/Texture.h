// image/Texture.h: one managed Direct3D texture surface, kept in TextureTable.
// Picture tiles and the glyph atlases are Textures.
//
// For text and other users of the texture layer:
//   int32_t handle = CreateTexture(width, height, IMAGE_ARGB4444);  // 0 on failure
//   Texture* texture = TextureTable.Find(handle);                   // null for a bad handle
//   UploadTexture(*texture, dstX, dstY, w, h, *image, srcX, srcY);  // copy a rectangle of an Image in
//   DrawTextureRect(*texture, ...)                                  // render/DrawTextureRect.h
//   ReleaseTexture(*texture); delete TextureTable.Remove(handle);   // when done
// The surface is NextPowerOfTwo(width) x NextPowerOfTwo(height) texels
// (surfaceWidth, surfaceHeight); source rectangles of DrawTextureRect are in
// texels of that surface. An upload keeps only the part of its rectangle that
// lies inside both the surface and the image. ReleaseTexture unbinds a texture
// that is bound.
#pragma once

#include <cstdint>

#include "device/TextureSurface.h"
#include "device/dx.h"
#include <d3ddisplay/Image.h>

struct Texture {
    virtual ~Texture() = default;  // the interfaces go with ReleaseTexture, not here

    TextureSurface dx;  // the surface and the interface bound for drawing
    DDPIXELFORMAT pixelFormat{};
    uint32_t width = 0, height = 0;                // texels in use
    uint32_t surfaceWidth = 0, surfaceHeight = 0;  // powers of two
    ImageFormat format = 0;                        // the layout the surface holds
    bool created = false;
    int32_t texelBytes = 0;
    // The layout asked for at creation. It differs from format when a missing
    // 16-bit format fell back to 32 bits; uploads of that layout are then converted.
    ImageFormat sourceFormat = 0;
};

// A new texture in TextureTable, or 0 when the format, the device limits or the
// device refuse it (leaving the table as it was). `refused`, when given, tells
// whether a 0 came from the platform or from memory (CreateSurface, the texture
// interface or an allocation failed: a fault that may pass) rather than from a
// request no device of these limits and formats could meet.
int32_t CreateTexture(int32_t width, int32_t height, ImageFormat format, bool* refused = nullptr);

// Copies the width x height rectangle at (srcX, srcY) of the image to texel
// (dstX, dstY), cut to what fits both. False when the texture has no surface or
// cannot be locked or unlocked (a surface left locked is unlocked by the next
// upload). An image of another layout than the texture was made for changes
// nothing.
bool UploadTexture(Texture& texture, int32_t dstX, int32_t dstY, int32_t width, int32_t height, const Image& image,
                   int32_t srcX, int32_t srcY);

// Releases the interfaces; does nothing the second time.
void ReleaseTexture(Texture& texture);

// Bytes per texel of the surface a texture of this layout would get on the
// device now (a 16-bit layout may fall back to 32 bits); 0 when it has none.
int32_t DeviceTexelBytes(ImageFormat format);

// The smallest power of two not below n; 1 for n <= 1.
int32_t NextPowerOfTwo(int32_t n);
