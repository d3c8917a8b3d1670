// hostkit/imagefile/ImageFile.cpp: PNG through libpng's simplified API, which turns
// any PNG into 8-bit BGRA with straight alpha: the memory order of ARGB8888 words.
// The 16-bit formats are converted from and to that (ImageFileCommon).
#include <d3ddisplay/ImageFile.h>

#include "ImageFileCommon.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using imagefile::Fail;

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

extern "C" {

Image* LoadImagePng(const char* path, ImageFormat format) {
    imagefile::ClearError();
    if (!path) return Fail("no path given"), nullptr;
    if (!imagefile::KnownFormat(format)) return Fail("unknown image format " + std::to_string(format)), nullptr;
    File file;
    file.f = std::fopen(path, "rb");
    if (!file.f) return Fail(std::string("cannot open ") + path + ": " + std::strerror(errno)), nullptr;

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, file.f))
        return Fail(std::string(path) + ": not a readable PNG (" + png.message + ")"), nullptr;
    if (png.width == 0 || png.height == 0 || png.width > uint32_t(kMaxImageFileSide) ||
        png.height > uint32_t(kMaxImageFileSide)) {
        png_image_free(&png);
        return Fail(std::string(path) + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    " is larger than " + std::to_string(kMaxImageFileSide) + " on a side"),
               nullptr;
    }
    png.format = PNG_FORMAT_BGRA;
    // 16-bit samples are taken as they are written, as 8-bit ones are, and rounded to 8 bits; without
    // this flag libpng would take them as linear light and brighten them.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const int32_t width = int32_t(png.width), height = int32_t(png.height);
    Image* image = CreateImage(width, height, format);
    if (!image) {
        png_image_free(&png);
        return Fail(std::string(path) + ": out of memory for the image"), nullptr;
    }

    // ARGB8888 is read straight into the Image; the 16-bit formats go through one BGRA buffer.
    std::vector<uint8_t> bgra;
    uint8_t* target = image->pixels();
    if (format != IMAGE_ARGB8888) {
        bgra.resize(size_t(width) * size_t(height) * 4);
        target = bgra.data();
    }
    if (!png_image_finish_read(&png, nullptr, target, png_int_32(width) * 4, nullptr)) {
        Fail(std::string(path) + ": damaged PNG (" + png.message + ")");
        png_image_free(&png);
        DestroyImage(&image);
        return nullptr;
    }
    if (format != IMAGE_ARGB8888)
        imagefile::BgraToWords(bgra.data(), size_t(width) * size_t(height), format, image->pixels());
    return image;
}

bool SaveImagePng(const Image* image, const char* path) {
    imagefile::ClearError();
    if (!image) return Fail("no image given");
    if (!path) return Fail("no path given");
    if (!imagefile::SavableImage(image)) return false;

    const uint8_t* rows = image->pixels();
    std::vector<uint8_t> bgra;
    if (image->format != IMAGE_ARGB8888) {
        const size_t count = size_t(image->width) * size_t(image->height);
        bgra.resize(count * 4);
        imagefile::WordsToBgra(image->pixels(), count, image->format, bgra.data());
        rows = bgra.data();
    }

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image->width);
    png.height = png_uint_32(image->height);
    png.format = PNG_FORMAT_BGRA;
    File file;
    file.f = std::fopen(path, "wb");
    if (!file.f) return Fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    bool written = png_image_write_to_stdio(&png, file.f, 0, rows, png_int_32(image->width) * 4, nullptr) != 0;
    std::string why = written ? "" : png.message;
    png_image_free(&png);
    if (std::fclose(file.f) != 0 && written) why = std::strerror(errno), written = false;
    file.f = nullptr;
    if (!written) {
        std::remove(path);
        return Fail(std::string("cannot write ") + path + ": " + why);
    }
    return true;
}

}  // extern "C"
