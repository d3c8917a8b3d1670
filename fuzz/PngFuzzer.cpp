// fuzz/PngFuzzer.cpp: any bytes as a PNG file, loaded in each format. A load gives
// null with a reason, or an Image as CreateImage makes it; an Image saved and loaded
// again in its own format comes back bit for bit.
//
// Input: the file's bytes.
#include <d3ddisplay/ImageFile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

std::string ScratchPath(const char* name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/png-fuzz-" + std::to_string(getpid()) + "-" + name;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "png fuzzer: %s (%s)\n", what, ImageFileError());
    std::abort();
}

bool SamePixels(const Image* a, const Image* b) {
    return a->width == b->width && a->height == b->height && a->format == b->format && a->pitch == b->pitch &&
           std::memcmp(a->pixels(), b->pixels(), size_t(a->pitch) * size_t(a->height)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = ScratchPath("in.png"), saved = ScratchPath("saved.png");
    std::FILE* f = std::fopen(input.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    for (ImageFormat format : {IMAGE_ARGB1555, IMAGE_ARGB4444, IMAGE_ARGB8888}) {
        Image* image = LoadImagePng(input.c_str(), format);
        if (!image) {
            if (ImageFileError()[0] == 0) Fail("null without a reason");
            continue;
        }
        if (ImageFileError()[0] != 0) Fail("an Image with an error");
        const int bytes = format == IMAGE_ARGB8888 ? 4 : 2;
        if (image->format != format || image->width < 1 || image->height < 1 || image->width > kMaxImageFileSide ||
            image->height > kMaxImageFileSide || image->pitch != image->width * bytes)
            Fail("an Image CreateImage would not make");
        // The round trip costs a save and a load: small pictures only.
        if (int64_t(image->width) * image->height <= 4096) {
            if (!SaveImagePng(image, saved.c_str())) Fail("a loaded Image does not save");
            Image* again = LoadImagePng(saved.c_str(), format);
            if (!again || !SamePixels(image, again)) Fail("saved and loaded again, the pixels differ");
            DestroyImage(&again);
        }
        DestroyImage(&image);
    }
    return 0;
}
