// demo/PngImage.cpp: PNG to Image through libpng's simplified reader, which
// converts any PNG to BGRA bytes: exactly the memory order of ARGB8888 words.
#include "PngImage.h"

#include <png.h>

#include <cstring>

Image* LoadPngImage(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return nullptr;
    png.format = PNG_FORMAT_BGRA;
    Image* image = CreateImage(int32_t(png.width), int32_t(png.height), IMAGE_ARGB8888);
    if (!image) {
        png_image_free(&png);
        return nullptr;
    }
    if (!png_image_finish_read(&png, nullptr, image->pixels(), image->pitch, nullptr)) {
        png_image_free(&png);
        DestroyImage(&image);
        return nullptr;
    }
    return image;
}
