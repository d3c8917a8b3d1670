// fuzz/SheetFuzzer.cpp: any bytes as a glyph sheet file. Every pixel read must
// stay inside the file, every value must be a pixel value of the sheet's depth,
// and a glyph must equal its pixels read one by one.
//
// Input: pixel size (1 byte, 1..32), charset (1 byte: odd = GB2312), four codes
// (2 bytes each), then the file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "fuzz/FuzzInput.h"
#include "text/GlyphReader.h"
#include "text/GlyphSheet.h"

namespace {

std::string SheetPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/sheet-fuzz-" + std::to_string(getpid()) + ".bmp";
    }();
    return path;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "sheet fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int32_t pixelSize = 1 + in.Take<uint8_t>() % 32;
    const CharsetRange* charset = (in.Take<uint8_t>() & 1) ? &GB2312Range : &GBKRange;
    uint16_t codes[4];
    for (auto& code : codes) code = in.Take<uint16_t>();

    const std::string path = SheetPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(in.RestData(), 1, in.RestSize(), f);
    std::fclose(f);

    static auto reader = std::make_unique<GlyphReader>();
    DiscardGlyphs(*reader);
    reader->pixelSize = pixelSize;
    reader->charset = charset;
    if (OpenSheet(reader->sheet, path.c_str()) != 0) return 0;
    const int32_t maxValue = reader->sheet.colorCount == 2 ? 1 : 15;

    for (uint16_t code : codes) {
        const GlyphBitmap& glyph = GetGlyph(*reader, code);
        if (glyph.width != pixelSize || glyph.height != pixelSize) Fail("glyph size");
        const CellOrigin cell = GlyphCellOrigin(*charset, code, pixelSize);
        for (int32_t i = 0; i < pixelSize; ++i) {
            for (int32_t j = 0; j < pixelSize; ++j) {
                const int32_t v = glyph.pixels[i * pixelSize + j];
                if (v < 0 || v > maxValue) Fail("pixel value out of range");
                if (v != ReadSheetPixel(reader->sheet, cell.x + j, cell.y + i)) Fail("span and pixel reads differ");
                if (!reader->sheet.readable && v != 0) Fail("ink from a sheet that describes no image");
            }
        }
        // Kept pixels come back unchanged.
        const uint8_t first = glyph.pixels[0];
        if (GetGlyph(*reader, code).pixels[0] != first) Fail("kept glyph changed");
    }
    CloseSheet(reader->sheet);
    return 0;
}
