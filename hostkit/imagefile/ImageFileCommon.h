// hostkit/imagefile/ImageFileCommon.h: the codec-free part of the image-file library as the stb build
// (the mingw DLL) uses it: the failure text, the known formats, and the conversion between 8-bit BGRA bytes
// (straight alpha) and the Image formats, by the rules ImageFile.h states and the libpng build follows too
// (the tests hold both builds to one table).
#pragma once

#include <d3ddisplay/ImageFile.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace imagefile {

// Sets the text ImageFileError() gives; false, for `return Fail(...)`.
bool Fail(std::string message);
void ClearError();
// The failure text when even a message cannot be made (it takes no memory).
void OutOfMemory();

bool KnownFormat(ImageFormat format);
int BytesPerPixel(ImageFormat format);

// `count` BGRA pixels to the Image's words (rounding each channel to the nearest value the format
// holds), and back (widening each channel to 8 bits).
void BgraToWords(const uint8_t* bgra, size_t count, ImageFormat format, uint8_t* words);
void WordsToBgra(const uint8_t* words, size_t count, ImageFormat format, uint8_t* bgra);

// Whether the Image's header is one CreateImage makes in a known format; the failure text when not.
bool SavableImage(const Image* image);

}  // namespace imagefile
