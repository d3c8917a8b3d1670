// d3ddisplay/Image.h: CPU image buffers that a host fills and hands to the display.
// The block layout is part of the module's interface: a 16-byte header, then the
// rows, top row first, packed (pitch = width x bytes per pixel).
// Include guards, not #pragma once: the build also sees a copy under d3ddisplay/.
#ifndef D3DDISPLAY_IMAGE_H
#define D3DDISPLAY_IMAGE_H

#include <cstdint>

#if defined(_WIN32)
#if defined(D3DDISPLAY_BUILDING)
#define D3DDISPLAY_API __declspec(dllexport)
#else
#define D3DDISPLAY_API __declspec(dllimport)
#endif
#else
#define D3DDISPLAY_API __attribute__((visibility("default")))
#endif

// Pixel layouts, one little-endian word per pixel.
typedef int32_t ImageFormat;
enum : ImageFormat {
    IMAGE_ARGB1555 = 0,  // 16-bit, uploaded into the 1-bit-alpha texture format
    IMAGE_ARGB4444 = 1,  // 16-bit, uploaded into the 4-bit-alpha texture format
    IMAGE_ARGB8888 = 2,  // 32-bit, uploaded into the 8-bit-alpha texture format
};

struct Image {
    int32_t width;
    int32_t height;
    int32_t pitch;
    ImageFormat format;
    // pitch x height pixel bytes follow the header
    uint8_t* pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(Image) == 16, "the Image header is 16 bytes");

extern "C" {
D3DDISPLAY_API Image* CreateImage(int32_t width, int32_t height, ImageFormat format);
D3DDISPLAY_API void DestroyImage(Image** holder);
D3DDISPLAY_API Image* DuplicateImage(const Image* source);
D3DDISPLAY_API void ClearImage(Image* image);
D3DDISPLAY_API void BltImage(Image* destination, int32_t x, int32_t y, const Image* source);
}

#endif  // D3DDISPLAY_IMAGE_H
