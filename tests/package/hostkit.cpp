// The hostkit libraries from the installed package: a PNG written and read back, a
// UTF-8 string converted, and the window library linked (it is not opened here: the
// package check runs without a display).
#include <d3ddisplay/ImageFile.h>
#include <d3ddisplay/Utf8.h>
#if defined(PACKAGE_HAS_WINDOW)
#include <d3ddisplay/Window.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

bool HostkitWorks(const char* scratchPng) {
    Image* image = CreateImage(3, 2, IMAGE_ARGB4444);
    reinterpret_cast<uint16_t*>(image->pixels())[4] = 0x8F3C;
    bool saved = SaveImagePng(image, scratchPng);
    Image* back = saved ? LoadImagePng(scratchPng, IMAGE_ARGB4444) : nullptr;
    bool same = back && std::memcmp(back->pixels(), image->pixels(), 12) == 0;
    DestroyImage(&back);
    DestroyImage(&image);
    if (!same) return std::printf("imagefile: %s\n", ImageFileError()), false;

    char gbk[16];
    Utf8ToGbk("\xE4\xB8\xAD\xF0\x9F\x98\x80", gbk, sizeof gbk);  // 中, then an emoji GBK lacks
    if (std::string(gbk) != "\xD6\xD0?") return std::puts("utf8: wrong conversion"), false;
#if defined(PACKAGE_HAS_WINDOW)
    if (!RealWindowError()) return false;  // linked; "" before any open
#endif
    return true;
}
