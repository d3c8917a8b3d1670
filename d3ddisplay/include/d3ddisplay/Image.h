// d3ddisplay/Image.h: CPU image buffers that a host fills and hands to the display.
// The block layout is part of the module's interface: a 16-byte header, then the
// rows, top row first, packed (pitch = width x bytes per pixel).
//
//   Image* image = CreateImage(64, 32, IMAGE_ARGB8888);
//   auto* row = reinterpret_cast<uint32_t*>(image->pixels() + y * image->pitch);
//   row[x] = 0xFFFF0000;                       // opaque red at (x, y)
//   int32_t picture = display->CreatePicture(image);   // copies the pixels
//   DestroyImage(&image);
//
// Alpha is straight (colours are not multiplied by it), and the pixels reach the
// texture unchanged, so they must already be in the layout their format names.
// <d3ddisplay/ImageFile.h> loads PNG files into Images in any of the formats.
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

// Pixel layouts, one little-endian word per pixel (uint16_t or uint32_t in memory).
typedef int32_t ImageFormat;
enum : ImageFormat {
    IMAGE_ARGB1555 = 0,  // 16-bit, uploaded into the 1-bit-alpha texture format
    IMAGE_ARGB4444 = 1,  // 16-bit, uploaded into the 4-bit-alpha texture format
    IMAGE_ARGB8888 = 2,  // 32-bit, uploaded into the 8-bit-alpha texture format
};

struct Image {
    int32_t width;       // pixels per row, above 0
    int32_t height;      // rows, above 0
    int32_t pitch;       // bytes per row: width x 4 for IMAGE_ARGB8888, width x 2 for the others
    ImageFormat format;  // as given to CreateImage
    // pitch x height pixel bytes follow the header
    uint8_t* pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(Image) == 16, "the Image header is 16 bytes");

extern "C" {
// A new Image with every pixel byte 0 (transparent black). Null when width or height
// is 0 or less, when the block would not fit in 32 bits (16 + width x height x bytes
// per pixel), or when memory runs out. A format other than the three is kept as
// given and sized at 2 bytes a pixel; no picture can be drawn from it.
D3DDISPLAY_API Image* CreateImage(int32_t width, int32_t height, ImageFormat format);
// Frees *holder (made by this module) and sets it to null; null or a holder of null
// does nothing.
D3DDISPLAY_API void DestroyImage(Image** holder);
// A copy of source (header and pixels); null for a null source or when memory runs out.
D3DDISPLAY_API Image* DuplicateImage(const Image* source);
// Sets every pixel byte to 0; null does nothing.
D3DDISPLAY_API void ClearImage(Image* image);
// Copies the whole source into destination with its top-left pixel at (x, y),
// alpha included (no blending). Nothing happens when either is null or their formats
// differ (0 and 1 count as different); the part of the source outside the
// destination is not copied.
D3DDISPLAY_API void BltImage(Image* destination, int32_t x, int32_t y, const Image* source);
}

#endif  // D3DDISPLAY_IMAGE_H
