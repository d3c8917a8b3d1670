// hostkit/imagefile/ImageFileStb.cpp: PNG through stb_image and stb_image_write, for builds without libpng
// (the mingw DLL). The same calls, results and failure texts as the libpng reader: the file is checked to be
// a PNG and its size bounded before any pixel memory is taken, stb decodes it to straight-alpha RGBA (samples as
// stored: stb reads no colour-space chunk), and the formats are converted by ImageFileCommon. Files are opened and
// saved through SafeFile, as the libpng build does.
#include <d3ddisplay/ImageFile.h>

#include "ImageFileCommon.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

// stb copies zero bytes from or to a null pointer on some files (an empty IDAT chunk), which C leaves
// undefined: within stb, memcpy skips empty copies.
namespace {
void* CopyBytes(void* to, const void* from, size_t count) {
    return count ? std::memcpy(to, from, count) : to;
}
}  // namespace
#define memcpy CopyBytes
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#undef memcpy
#include <vector>

namespace {

using imagefile::Fail;

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

// stb's order (R, G, B, A) and the Image's memory order (B, G, R, A) differ by swapping red and blue.
void SwapRedBlue(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

struct Sink {
    std::FILE* f;
    bool failed = false;
};

void Write(void* context, void* data, int size) {
    auto* sink = static_cast<Sink*>(context);
    if (!sink->failed && std::fwrite(data, 1, size_t(size), sink->f) != size_t(size)) sink->failed = true;
}

}  // namespace

Image* imagefile::Decode(const char* path, ImageFormat format) {
    // Regular files only: a folder, a device or a FIFO is refused at once (SafeFile).
    std::string error;
    File file;
    file.f = hostkit::OpenRegularFile(path, nullptr, error);
    if (!file.f) return Fail(std::string("cannot open ") + path + ": " + error), nullptr;

    // stb reads other formats too: only a PNG's signature lets it go on.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t signature[8] = {};
    if (std::fread(signature, 1, 8, file.f) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        return Fail(std::string(path) + ": not a readable PNG (no PNG signature)"), nullptr;
    std::rewind(file.f);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file.f, &width, &height, &channels))
        return Fail(std::string(path) + ": not a readable PNG (" + stbi_failure_reason() + ")"), nullptr;
    if (width <= 0 || height <= 0 || width > kMaxImageFileSide || height > kMaxImageFileSide)
        return Fail(std::string(path) + ": " + std::to_string(width) + " x " + std::to_string(height) +
                    " is larger than " + std::to_string(kMaxImageFileSide) + " on a side"),
               nullptr;
    Image* image = CreateImage(width, height, format);
    if (!image) return Fail(std::string(path) + ": out of memory for the image"), nullptr;

    // 16-bit files are read at 16 bits and rounded to 8 here, as libpng rounds them (stb would truncate).
    const bool wide = stbi_is_16_bit_from_file(file.f) != 0;
    int readWidth = 0, readHeight = 0;
    void* decoded = wide ? static_cast<void*>(stbi_load_from_file_16(file.f, &readWidth, &readHeight, &channels, 4))
                         : static_cast<void*>(stbi_load_from_file(file.f, &readWidth, &readHeight, &channels, 4));
    if (!decoded || readWidth != width || readHeight != height) {
        // Freed before the message is made, so that a message that cannot be made loses nothing.
        const char* why = decoded ? "its size changed" : stbi_failure_reason();
        stbi_image_free(decoded);
        DestroyImage(&image);
        if (std::strcmp(why, "outofmem") == 0)
            return Fail(std::string(path) + ": out of memory for the image"), nullptr;
        return Fail(std::string(path) + ": damaged PNG (" + why + ")"), nullptr;
    }
    const size_t count = size_t(width) * size_t(height);
    auto* rgba = static_cast<uint8_t*>(decoded);
    if (wide) {
        const auto* samples = static_cast<const uint16_t*>(decoded);
        for (size_t i = 0; i < count * 4; ++i) rgba[i] = imagefile::EightBits(samples[i]);
    }
    SwapRedBlue(rgba, count);
    imagefile::BgraToWords(rgba, count, format, image->pixels());
    stbi_image_free(decoded);
    return image;
}

bool imagefile::Encode(const Image* image, const char* path) {
    const size_t count = size_t(image->width) * size_t(image->height);
    std::vector<uint8_t> rgba;
    try {
        rgba.resize(count * 4);
    } catch (const std::bad_alloc&) {
        return Fail(std::string("cannot write ") + path + ": out of memory");
    }
    imagefile::WordsToBgra(image->pixels(), count, image->format, rgba.data());
    SwapRedBlue(rgba.data(), count);

    // A new file beside the target, renamed over it once complete: a failed save leaves the old file.
    std::string error;
    hostkit::FileReplacement out;
    if (!out.Open(path, error)) return Fail(std::string("cannot write ") + path + ": " + error);
    Sink sink{out.file()};
    errno = 0;
    const bool encoded =
        stbi_write_png_to_func(Write, &sink, image->width, image->height, 4, rgba.data(), image->width * 4) != 0;
    if (!encoded || sink.failed)
        return Fail(std::string("cannot write ") + path + ": " + (!encoded ? "out of memory" : std::strerror(errno)));
    if (!out.Commit(error)) return Fail(std::string("cannot write ") + path + ": " + error);
    return true;
}
