// d3ddisplay/ImageFile.h: PNG files to and from display Images, and mirroring, for
// hosts that keep their sprites in files. An optional library of the package:
// link d3ddisplay::imagefile (CMake) or d3ddisplay-imagefile (pkg-config).
//
// Colours are straight (not premultiplied) alpha, as Image pixels are. Loading
// converts any PNG (palette, grey, 16-bit, interlaced, with or without alpha) to the
// format asked for, rounding each channel to the nearest value the format holds. The
// samples are taken as stored: no gamma or colour-space conversion, whatever the
// file's gAMA, sRGB, cHRM or iCCP chunks say. A 16-bit sample v first rounds to the
// nearest 8-bit value, (v * 255 + 32767) / 65535; then, from 8-bit channels v:
//   IMAGE_ARGB8888  the 8-bit channels unchanged
//   IMAGE_ARGB4444  each channel v -> (v * 15 + 127) / 255
//   IMAGE_ARGB1555  colour v -> (v * 31 + 127) / 255; alpha 1 when the PNG's alpha is 128 or more
// Saving widens the other way (4 bits v -> v * 17, 5 bits v -> v << 3 | v >> 2, alpha bit -> 0 or 255),
// so a 16-bit Image saved and loaded again in its own format comes back bit for bit.
//
// Linux builds read and write PNG with libpng, Windows builds (mingw) with stb_image;
// both give these pixels, the same results and the same failure texts.
#ifndef D3DDISPLAY_IMAGEFILE_H
#define D3DDISPLAY_IMAGEFILE_H

#include <d3ddisplay/Image.h>

#include <cstdint>

#if defined(_WIN32)
#if defined(D3DDISPLAY_IMAGEFILE_BUILDING)
#define D3DDISPLAY_IMAGEFILE_API __declspec(dllexport)
#else
#define D3DDISPLAY_IMAGEFILE_API __declspec(dllimport)
#endif
#else
#define D3DDISPLAY_IMAGEFILE_API __attribute__((visibility("default")))
#endif

// MirrorImage axes, combinable.
constexpr int32_t MIRROR_HORIZONTAL = 1;  // left and right swap (each row reversed)
constexpr int32_t MIRROR_VERTICAL = 2;    // top and bottom swap (the row order reversed)

// The largest picture LoadImagePng accepts on either side; larger files are refused
// before any pixel memory is taken.
constexpr int32_t kMaxImageFileSide = 16384;

extern "C" {
// Reads the PNG file at path into a new Image of the given format (0, 1 or 2).
// Returns null when the file cannot be opened or is not a valid PNG, when it is
// larger than kMaxImageFileSide on a side, when the format is not one of the three,
// or when memory runs out; ImageFileError() then says which. Only regular files are
// read: a folder, a device or a FIFO is refused at once, never waited on. The load
// takes the Image's memory and one row more. Free the Image with DestroyImage.
D3DDISPLAY_IMAGEFILE_API Image* LoadImagePng(const char* path, ImageFormat format);

// Writes the Image as an 8-bit RGBA PNG file at path, replacing any file there.
// The PNG goes to a new file beside path, renamed over it only once complete, so a
// failed save (a full disk, a file-size limit) leaves the file that was there as it
// was. False when the image is null or of another format than 0, 1 or 2, when path
// names something other than a regular file (a folder, a device), or the file cannot
// be written (ImageFileError() says which).
D3DDISPLAY_IMAGEFILE_API bool SaveImagePng(const Image* image, const char* path);

// Mirrors the Image in place: axes is MIRROR_HORIZONTAL, MIRROR_VERTICAL or both
// (both equals a turn by 180 degrees). Any format; a null image or axes 0 does nothing.
D3DDISPLAY_IMAGEFILE_API void MirrorImage(Image* image, int32_t axes);

// The last failure of LoadImagePng or SaveImagePng on this thread, in words
// ("cannot open sprites/ship.png: No such file or directory"); "" when the last call
// succeeded. The text stays valid until the next call on the same thread.
D3DDISPLAY_IMAGEFILE_API const char* ImageFileError();
}

#endif  // D3DDISPLAY_IMAGEFILE_H
