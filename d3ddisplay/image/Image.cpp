// image/Image.cpp: the exported CPU image functions. An Image is one heap block,
// header then packed rows; the host frees it only through DestroyImage so that the
// block returns to the heap that made it.
#include <d3ddisplay/Image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int32_t BytesPerPixel(ImageFormat format) {
    return format == IMAGE_ARGB8888 ? 4 : 2;
}

size_t PixelBytes(const Image& image) {
    return size_t(image.pitch) * size_t(image.height);
}

}  // namespace

extern "C" {

Image* CreateImage(int32_t width, int32_t height, ImageFormat format) {
    if (width <= 0 || height <= 0) return nullptr;
    const uint64_t bytesPerPixel = uint64_t(BytesPerPixel(format));
    const uint64_t pitch = uint64_t(width) * bytesPerPixel;
    const uint64_t blockBytes = 16 + pitch * uint64_t(height);
    // The header keeps pitch as a signed 32-bit value and hosts size the block in
    // 32 bits, so anything larger cannot be described.
    if (blockBytes > UINT32_MAX || pitch > INT32_MAX) return nullptr;
    auto* image = static_cast<Image*>(std::calloc(1, size_t(blockBytes)));
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    image->pitch = int32_t(pitch);
    image->format = format;
    return image;
}

void DestroyImage(Image** holder) {
    if (!holder || !*holder) return;
    std::free(*holder);
    *holder = nullptr;
}

Image* DuplicateImage(const Image* source) {
    if (!source) return nullptr;
    Image* copy = CreateImage(source->width, source->height, source->format);
    if (!copy) return nullptr;
    std::memcpy(copy->pixels(), source->pixels(), std::min(PixelBytes(*copy), PixelBytes(*source)));
    return copy;
}

void ClearImage(Image* image) {
    if (!image) return;
    std::memset(image->pixels(), 0, PixelBytes(*image));
}

void BltImage(Image* destination, int32_t x, int32_t y, const Image* source) {
    if (!destination || !source || destination->format != source->format) return;
    if (source->height <= 0 || source->width <= 0 || destination->width <= 0) return;
    const int64_t bytesPerPixel = destination->pitch / destination->width;
    // A source that does not fit at (x, y) gives only the part that lands inside
    // the destination; nothing is ever written outside it.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + source->width, destination->width);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + source->height, destination->height);
    if (left >= right || top >= bottom) return;
    const size_t rowBytes = size_t((right - left) * bytesPerPixel);
    uint8_t* const firstTo = destination->pixels() + top * destination->pitch + left * bytesPerPixel;
    const uint8_t* const firstFrom = source->pixels() + (top - y) * source->pitch + (left - x) * bytesPerPixel;
    // An image copied onto itself reads rows that the copy writes: going bottom-up
    // when the destination lies later in memory (top-down otherwise) reads every
    // row before it is overwritten, and memmove does the same within a row, so
    // the result is that of copying from an unchanged source.
    const bool bottomUp = reinterpret_cast<uintptr_t>(firstTo) > reinterpret_cast<uintptr_t>(firstFrom);
    const int64_t rows = bottom - top;
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t r = bottomUp ? rows - 1 - i : i;
        std::memmove(firstTo + r * destination->pitch, firstFrom + r * source->pitch, rowBytes);
    }
}

}  // extern "C"
