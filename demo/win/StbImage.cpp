// demo/win/StbImage.cpp: stb_image decodes to RGBA bytes with straight alpha; the Image formats are
// rounded from those exactly as hostkit's image-file reader rounds them, so both hosts upload the same texels.
#include "StbImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstring>

Image* LoadStbImage(const std::string& path, ImageFormat format, Image* (*create)(int32_t, int32_t, ImageFormat),
                    std::string& error) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!rgba) {
        error = path + ": " + stbi_failure_reason();
        return nullptr;
    }
    Image* image = create(width, height, format);
    if (!image) {
        stbi_image_free(rgba);
        error = path + ": no memory for the image";
        return nullptr;
    }
    auto scale = [](uint8_t v, int levels) { return uint32_t((v * levels + 127) / 255); };
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->pixels() + size_t(y) * image->pitch;
        for (int32_t x = 0; x < image->width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];  // R, G, B, A
            if (format == IMAGE_ARGB8888) {
                const uint8_t bgra[4] = {p[2], p[1], p[0], p[3]};
                std::memcpy(row + 4 * x, bgra, 4);
                continue;
            }
            const uint16_t word =
                format == IMAGE_ARGB1555
                    ? uint16_t((p[3] >= 128) << 15 | scale(p[0], 31) << 10 | scale(p[1], 31) << 5 | scale(p[2], 31))
                    : uint16_t(scale(p[3], 15) << 12 | scale(p[0], 15) << 8 | scale(p[1], 15) << 4 | scale(p[2], 15));
            std::memcpy(row + 2 * x, &word, 2);
        }
    }
    stbi_image_free(rgba);
    return image;
}
