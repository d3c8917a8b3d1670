// hostkit/imagefile/ImageFileCommon.h: what the library's two codecs share (libpng on Linux, stb where there
// is no libpng: the mingw DLL): the failure text, the known formats, and the conversion between 8-bit BGRA
// bytes (straight alpha) and the Image formats by the rules ImageFile.h states, so that both give the same
// pixels. MirrorImage and ImageFileError live here too.
#pragma once

#include <d3ddisplay/ImageFile.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace imagefile {

// Each codec file defines these two. The exported LoadImagePng and SaveImagePng
// (ImageFileCommon.cpp) clear the failure text, refuse a null path, an unknown format or
// an image CreateImage did not make, and keep anything thrown from leaving the library.
Image* Decode(const char* path, ImageFormat format);  // path given, format known
bool Encode(const Image* image, const char* path);    // image savable, path given

// Sets the text ImageFileError() gives; false, for `return Fail(...)`.
bool Fail(std::string message);
void ClearError();
// The failure text when even a message cannot be made (it takes no memory).
void OutOfMemory();

bool KnownFormat(ImageFormat format);
int BytesPerPixel(ImageFormat format);

// A 16-bit sample rounded to the nearest 8-bit value.
inline uint8_t EightBits(uint32_t sample16) {
    return uint8_t((sample16 * 255 + 32767) / 65535);
}

// One pixel: 8-bit BGRA bytes to the format's word (written at `word`), and back.
void PixelFromBgra(const uint8_t* bgra, ImageFormat format, uint8_t* word);
void PixelToBgra(const uint8_t* word, ImageFormat format, uint8_t* bgra);

// `count` BGRA pixels to the Image's words (rounding each channel to the nearest value the format
// holds), and back (widening each channel to 8 bits).
void BgraToWords(const uint8_t* bgra, size_t count, ImageFormat format, uint8_t* words);
void WordsToBgra(const uint8_t* words, size_t count, ImageFormat format, uint8_t* bgra);

// Whether the Image's header is one CreateImage makes in a known format; the failure text when not.
bool SavableImage(const Image* image);

}  // namespace imagefile
