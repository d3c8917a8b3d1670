// A glyph sheet read the way the display reads one: four header fields, then single
// pixels addressed from the top of the image into bottom-up rows of width * bits / 8
// bytes. Written apart from the tool so that the tests check the tool against the
// reading rules, not against itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SheetFile {
    std::vector<uint8_t> bytes;
    uint32_t dataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;
    uint32_t rowBytes = 0;

    // False when the file is missing or shorter than the header the display reads.
    bool Load(const std::string& path);

    uint32_t U16(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }

    // Byte of the pixel array holding pixel (x, y), y from the top of the image.
    size_t ByteOf(int x, int y) const;
    // 0 or 1 in a 1-bit sheet, the coverage 0..15 in a 4-bit one.
    int Pixel(int x, int y) const;

    // Top-left pixel of a code's cell: single bytes in rows 0 and 1 of 191 cells,
    // lead byte 0x81 in row 3.
    static void CellOrigin(uint32_t code, int pixelSize, int& x, int& y);
    int CellPixel(uint32_t code, int pixelSize, int x, int y) const;
    int CellInk(uint32_t code, int pixelSize, int cellWidth) const;  // pixels with ink
};

// The valid GBK double-byte codes as the C library's iconv decodes them, ascending.
std::vector<uint32_t> ValidGbkCodes();
