// demo/PngImage.cpp: PNG to Image through libpng's simplified reader, which converts any PNG to BGRA bytes
// (the memory order of ARGB8888 words, straight alpha); the 16-bit formats are rounded from those.
#include "PngImage.h"

#include <png.h>

#include <cstring>
#include <vector>

// Reads the whole PNG into a temporary BGRA buffer, then copies it pixel by pixel into a new
// Image, packing each pixel into a word for the 16-bit formats. A failure at any of the three
// steps returns null with error set, and on success the caller owns the Image.
Image* LoadPngImage(const std::string& path, ImageFormat format, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = png.message;
        return nullptr;
    }
    // Set between the two libpng calls, because both the buffer size and the conversion depend on
    // it.
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bgra.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return nullptr;
    }
    Image* image = CreateImage(int32_t(png.width), int32_t(png.height), format);
    if (!image) {
        error = "no memory for the image";
        return nullptr;
    }
    // Adding 127 rounds to the nearest level: 128 on 31 levels gives 4095 / 255 = 16, and 255
    // gives 31.
    auto scale = [](uint8_t v, int levels) { return uint32_t((v * levels + 127) / 255); };
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->pixels() + size_t(y) * image->pitch;
        for (int32_t x = 0; x < image->width; ++x) {
            const uint8_t* p = &bgra[(size_t(y) * png.width + x) * 4];
            if (format == IMAGE_ARGB8888) {
                std::memcpy(row + 4 * x, p, 4);
                continue;
            }
            // Bytes run blue, green, red, alpha, so p[2] is red. One-bit alpha is set from 128
            // upwards.
            const uint16_t word = format == IMAGE_ARGB1555
                                      ? uint16_t((p[3] >= 128) << 15 | scale(p[2], 31) << 10 | scale(p[1], 31) << 5 | scale(p[0], 31))
                                      : uint16_t(scale(p[3], 15) << 12 | scale(p[2], 15) << 8 | scale(p[1], 15) << 4 | scale(p[0], 15));
            std::memcpy(row + 2 * x, &word, 2);
        }
    }
    return image;
}
