// hostkit/imagefile/ImageFileCommon.cpp: the parts of the image-file library that do not depend on the PNG
// codec: the exported calls around the codec, the failure text, pixel conversion, mirroring.
#include "ImageFileCommon.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace imagefile {
namespace {

// One text for each thread, so a load failing on one thread cannot overwrite the message another
// thread is about to read.
thread_local std::string lastError;

// Scales 0..255 to 0..2^bits-1. Adding 127, half of 255 rounded down, turns the truncating
// division into rounding to nearest: 128 at 4 bits gives (1920 + 127) / 255 = 8. An input of 255
// gives exactly 15 or 31, so a result never spills into the next field of the word.
uint8_t Narrow(uint8_t v, int bits) {
    return uint8_t((v * ((1 << bits) - 1) + 127) / 255);
}
uint8_t Widen4(uint32_t v) {
    return uint8_t(v * 17);
}
// Repeating the top three bits at the bottom makes 31 reach 255 (248 | 7) and keeps 0 at 0. 16
// becomes 132, which Narrow takes back to 16.
uint8_t Widen5(uint32_t v) {
    return uint8_t(v << 3 | v >> 2);
}

// One BGRA pixel (bytes b, g, r, a) to the Image's pixel word.
uint16_t ToArgb4444(const uint8_t* p) {
    return uint16_t(Narrow(p[3], 4) << 12 | Narrow(p[2], 4) << 8 | Narrow(p[1], 4) << 4 | Narrow(p[0], 4));
}
uint16_t ToArgb1555(const uint8_t* p) {
    return uint16_t((p[3] >= 128 ? 0x8000 : 0) | Narrow(p[2], 5) << 10 | Narrow(p[1], 5) << 5 | Narrow(p[0], 5));
}

// The inverse of ToArgb4444: 0x8F00 gives alpha 136, red 255, green 0, blue 0.
void FromArgb4444(uint16_t w, uint8_t* p) {
    p[0] = Widen4(w & 0xF), p[1] = Widen4(w >> 4 & 0xF), p[2] = Widen4(w >> 8 & 0xF), p[3] = Widen4(w >> 12);
}
void FromArgb1555(uint16_t w, uint8_t* p) {
    p[0] = Widen5(w & 0x1F), p[1] = Widen5(w >> 5 & 0x1F), p[2] = Widen5(w >> 10 & 0x1F);
    p[3] = (w & 0x8000) ? 255 : 0;
}

}  // namespace

// The message is built by the caller, so running out of memory there throws before lastError
// changes; the exported calls catch it.
bool Fail(std::string message) {
    lastError = std::move(message);
    return false;
}

void ClearError() {
    lastError.clear();
}

// Called from the catch blocks of the exported calls, where a second exception would leave an
// extern "C" function.
void OutOfMemory() {
    lastError = "out of memory";  // within the string's own small buffer
}

bool KnownFormat(ImageFormat format) {
    return format == IMAGE_ARGB1555 || format == IMAGE_ARGB4444 || format == IMAGE_ARGB8888;
}

// Everything but ARGB8888 counts as 2 bytes, so the format must have passed KnownFormat first.
int BytesPerPixel(ImageFormat format) {
    return format == IMAGE_ARGB8888 ? 4 : 2;
}

void PixelFromBgra(const uint8_t* bgra, ImageFormat format, uint8_t* word) {
    if (format == IMAGE_ARGB8888) {
        std::memcpy(word, bgra, 4);  // the memory order of ARGB8888 words
        return;
    }
    const uint16_t w = format == IMAGE_ARGB4444 ? ToArgb4444(bgra) : ToArgb1555(bgra);
    // Copied as bytes because word is a plain byte pointer, with no promise of 16-bit alignment.
    std::memcpy(word, &w, 2);
}

void PixelToBgra(const uint8_t* word, ImageFormat format, uint8_t* bgra) {
    if (format == IMAGE_ARGB8888) {
        std::memcpy(bgra, word, 4);
        return;
    }
    uint16_t w;
    std::memcpy(&w, word, 2);
    if (format == IMAGE_ARGB4444) FromArgb4444(w, bgra);
    else FromArgb1555(w, bgra);
}

// Treats the pixels as one unbroken run. To convert several rows in one call, the rows must have
// no padding between them, which SavableImage checks for on the saving side.
void BgraToWords(const uint8_t* bgra, size_t count, ImageFormat format, uint8_t* words) {
    const size_t bytes = size_t(BytesPerPixel(format));
    for (size_t i = 0; i < count; ++i) PixelFromBgra(bgra + i * 4, format, words + i * bytes);
}

void WordsToBgra(const uint8_t* words, size_t count, ImageFormat format, uint8_t* bgra) {
    const size_t bytes = size_t(BytesPerPixel(format));
    for (size_t i = 0; i < count; ++i) PixelToBgra(words + i * bytes, format, bgra + i * 4);
}

bool SavableImage(const Image* image) {
    if (!image) return Fail("no image given");
    if (!KnownFormat(image->format)) return Fail("unknown image format " + std::to_string(image->format));
    // A 100-pixel-wide ARGB4444 image must have a pitch of exactly 200. The format is checked
    // first because BytesPerPixel would answer 2 for an unknown one.
    if (image->width <= 0 || image->height <= 0 || image->pitch != image->width * BytesPerPixel(image->format))
        return Fail("the image header is not one CreateImage makes");
    return true;
}

}  // namespace imagefile

extern "C" {

Image* LoadImagePng(const char* path, ImageFormat format) {
    try {
        imagefile::ClearError();
        // The comma drops Fail's false and returns a null pointer in its place.
        if (!path) return imagefile::Fail("no path given"), nullptr;
        if (!imagefile::KnownFormat(format))
            return imagefile::Fail("unknown image format " + std::to_string(format)), nullptr;
        return imagefile::Decode(path, format);
    } catch (...) {  // std::bad_alloc from a message or a path: the codec has freed what it took
        imagefile::OutOfMemory();
        return nullptr;
    }
}

bool SaveImagePng(const Image* image, const char* path) {
    try {
        imagefile::ClearError();
        if (!image) return imagefile::Fail("no image given");
        if (!path) return imagefile::Fail("no path given");
        // Encode runs only when SavableImage has accepted the header, since it sizes its buffers
        // from width and height unchecked.
        return imagefile::SavableImage(image) && imagefile::Encode(image, path);
    } catch (...) {
        imagefile::OutOfMemory();
        return false;
    }
}

// Works from the header alone and leaves the failure text as it was. A pitch below the width is
// refused because the pixel size computed from it would be 0.
void MirrorImage(Image* image, int32_t axes) {
    if (!image || image->width <= 0 || image->height <= 0 || image->pitch < image->width) return;
    const int bytes = image->pitch / image->width;
    uint8_t* pixels = image->pixels();
    const size_t pitch = size_t(image->pitch);
    if (axes & MIRROR_HORIZONTAL) {
        for (int32_t y = 0; y < image->height; ++y) {
            uint8_t* row = pixels + size_t(y) * pitch;
            // Swaps pixels pairwise from both ends inwards: in a row of 5, 0 with 4 and 1 with 3,
            // while 2 stays. Stopping at l < r also keeps the two swapped ranges from overlapping.
            for (int32_t l = 0, r = image->width - 1; l < r; ++l, --r)
                std::swap_ranges(row + size_t(l) * bytes, row + size_t(l + 1) * bytes, row + size_t(r) * bytes);
        }
    }
    if (axes & MIRROR_VERTICAL) {
        for (int32_t t = 0, b = image->height - 1; t < b; ++t, --b)
            std::swap_ranges(pixels + size_t(t) * pitch, pixels + size_t(t + 1) * pitch, pixels + size_t(b) * pitch);
    }
}

const char* ImageFileError() {
    return imagefile::lastError.c_str();
}

}  // extern "C"
