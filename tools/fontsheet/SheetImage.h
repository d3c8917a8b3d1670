// A glyph sheet in memory (one coverage value 0..15 per pixel) and its BMP file form:
// 1 bit per pixel (set bit = ink, leftmost pixel in the most significant bit) or
// 4 bits per pixel (the nibble is the coverage, leftmost pixel in the high nibble),
// rows stored bottom-up, palette after the 40-byte information header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontsheet {

class SheetImage {
public:
    SheetImage(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, uint8_t coverage) { pixels_[static_cast<size_t>(y) * width_ + x] = coverage; }

    // The file's bytes. In a 1-bit file a pixel is ink when its coverage is 8 or more.
    std::vector<uint8_t> EncodeBmp(int bitsPerPixel) const;

    // Reads a sheet written by EncodeBmp (or any uncompressed bottom-up 1- or 4-bit BMP
    // whose rows need no padding, of at most kMaxSheetPixels); coverage of a 1-bit file
    // reads as 0 or 15.
    static bool DecodeBmp(const std::vector<uint8_t>& file, SheetImage& sheet, int& bitsPerPixel, std::string& error);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace fontsheet
