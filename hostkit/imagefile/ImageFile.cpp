// hostkit/imagefile/ImageFile.cpp: PNG through libpng's simplified API, which turns
// any PNG into 8-bit BGRA with straight alpha: the memory order of ARGB8888 words.
// The 16-bit formats are converted from and to that, one pixel at a time.
#include <d3ddisplay/ImageFile.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

thread_local std::string lastError;

bool Fail(std::string message) {
    lastError = std::move(message);
    return false;
}

uint8_t Narrow(uint8_t v, int bits) {
    return uint8_t((v * ((1 << bits) - 1) + 127) / 255);
}
uint8_t Widen4(uint32_t v) {
    return uint8_t(v * 17);
}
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

void FromArgb4444(uint16_t w, uint8_t* p) {
    p[0] = Widen4(w & 0xF), p[1] = Widen4(w >> 4 & 0xF), p[2] = Widen4(w >> 8 & 0xF), p[3] = Widen4(w >> 12);
}
void FromArgb1555(uint16_t w, uint8_t* p) {
    p[0] = Widen5(w & 0x1F), p[1] = Widen5(w >> 5 & 0x1F), p[2] = Widen5(w >> 10 & 0x1F);
    p[3] = (w & 0x8000) ? 255 : 0;
}

bool KnownFormat(ImageFormat format) {
    return format == IMAGE_ARGB1555 || format == IMAGE_ARGB4444 || format == IMAGE_ARGB8888;
}

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

extern "C" {

Image* LoadImagePng(const char* path, ImageFormat format) {
    lastError.clear();
    if (!path) return Fail("no path given"), nullptr;
    if (!KnownFormat(format)) return Fail("unknown image format " + std::to_string(format)), nullptr;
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
    // 16-bit samples are taken as stored and rounded to 8 bits, as the stb build does.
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
    if (format != IMAGE_ARGB8888) {
        auto* words = reinterpret_cast<uint16_t*>(image->pixels());
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i)
            words[i] = format == IMAGE_ARGB4444 ? ToArgb4444(&bgra[i * 4]) : ToArgb1555(&bgra[i * 4]);
    }
    return image;
}

bool SaveImagePng(const Image* image, const char* path) {
    lastError.clear();
    if (!image) return Fail("no image given");
    if (!path) return Fail("no path given");
    if (!KnownFormat(image->format)) return Fail("unknown image format " + std::to_string(image->format));
    const int bytes = image->format == IMAGE_ARGB8888 ? 4 : 2;
    if (image->width <= 0 || image->height <= 0 || image->pitch != image->width * bytes)
        return Fail("the image header is not one CreateImage makes");

    const uint8_t* rows = image->pixels();
    std::vector<uint8_t> bgra;
    if (image->format != IMAGE_ARGB8888) {
        const size_t count = size_t(image->width) * size_t(image->height);
        bgra.resize(count * 4);
        const auto* words = reinterpret_cast<const uint16_t*>(image->pixels());
        for (size_t i = 0; i < count; ++i) {
            if (image->format == IMAGE_ARGB4444) FromArgb4444(words[i], &bgra[i * 4]);
            else FromArgb1555(words[i], &bgra[i * 4]);
        }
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

void MirrorImage(Image* image, int32_t axes) {
    if (!image || image->width <= 0 || image->height <= 0 || image->pitch < image->width) return;
    const int bytes = image->pitch / image->width;
    uint8_t* pixels = image->pixels();
    const size_t pitch = size_t(image->pitch);
    if (axes & MIRROR_HORIZONTAL) {
        for (int32_t y = 0; y < image->height; ++y) {
            uint8_t* row = pixels + size_t(y) * pitch;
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
    return lastError.c_str();
}

}  // extern "C"
