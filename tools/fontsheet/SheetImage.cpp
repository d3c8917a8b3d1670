// BMP encoding and decoding of glyph sheets. Every header field is fixed so that the
// same glyphs always give the same bytes.
#include "SheetImage.h"

#include "SheetLayout.h"

namespace fontsheet {

namespace {

// Turns a sheet of coverage values into the bytes of a BMP file and back. EncodeBmp writes both
// headers and the palette through the little-endian Put helpers, then the rows from last to first.
// DecodeBmp reads the fields back at fixed offsets, checks them against each other and the file's
// size, and only then builds the sheet. The Get helpers do not check bounds, so the length test
// has to come before them.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dpi; no reader uses it

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
uint32_t Get16(const std::vector<uint8_t>& in, size_t at) {
    return in[at] | in[at + 1] << 8;
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
    return Get16(in, at) | Get16(in, at + 2) << 16;
}

}  // namespace

// Expects 1 or 4 bits per pixel; every value other than 1 is packed as nibbles.
std::vector<uint8_t> SheetImage::EncodeBmp(int bitsPerPixel) const {
    const uint32_t colors = 1u << bitsPerPixel;
    // Exact only when the width fills whole 32-bit groups, as SheetWidth makes it: 12-pixel cells
    // at 1 bit give 2304 pixels, or 288 bytes.
    const uint32_t rowBytes = static_cast<uint32_t>(width_) * bitsPerPixel / 8;
    // Comes to 62 for 1 bit per pixel and 118 for 4.
    const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + 4 * colors;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height_);

    std::vector<uint8_t> out;
    out.reserve(dataOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataOffset + imageSize);
    Put32(out, 0);
    Put32(out, dataOffset);

    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width_));
    Put32(out, static_cast<uint32_t>(height_));  // positive: bottom-up
    Put16(out, 1);                               // planes
    Put16(out, static_cast<uint32_t>(bitsPerPixel));
    Put32(out, 0);  // uncompressed
    Put32(out, imageSize);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, colors);
    Put32(out, 0);

    // Black ink on white in an image viewer; the display reads the values, not the colours.
    for (uint32_t i = 0; i < colors; ++i) {
        // Runs from 255 at value 0 down to 0 at the highest; with 16 colours each step is 17.
        const uint8_t grey = static_cast<uint8_t>(255 - i * 255 / (colors - 1));
        out.insert(out.end(), {grey, grey, grey, 0});
    }

    for (int y = height_ - 1; y >= 0; --y) {
        const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_];
        if (bitsPerPixel == 1) {
            for (int x = 0; x < width_; x += 8) {
                uint8_t byte = 0;
                for (int i = 0; i < 8 && x + i < width_; ++i)
                    if (row[x + i] >= 8) byte |= 0x80 >> i;
                out.push_back(byte);
            }
        } else {
            // Coverage must not exceed 15, or the right pixel would spill into the left one's
            // nibble.
            for (int x = 0; x < width_; x += 2)
                out.push_back(static_cast<uint8_t>(row[x] << 4 | (x + 1 < width_ ? row[x + 1] : 0)));
        }
    }
    return out;
}

bool SheetImage::DecodeBmp(const std::vector<uint8_t>& file, SheetImage& sheet, int& bitsPerPixel, std::string& error) {
    // 62 bytes hold both headers and a two-colour palette, so every fixed offset read below lies
    // inside the file.
    if (file.size() < 62 || file[0] != 'B' || file[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t dataOffset = Get32(file, 10);
    const int32_t width = static_cast<int32_t>(Get32(file, 18));
    const int32_t height = static_cast<int32_t>(Get32(file, 22));
    bitsPerPixel = static_cast<int>(Get16(file, 28));
    if ((bitsPerPixel != 1 && bitsPerPixel != 4) || Get32(file, 30) != 0) {
        error = "not an uncompressed 1- or 4-bit BMP";
        return false;
    }
    // The order matters: once the pixel count is known to be within the limit, width *
    // bitsPerPixel cannot overflow. A negative height, which marks a top-down BMP, is refused here
    // too.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxSheetPixels || width * bitsPerPixel % 32 != 0) {
        error = "unexpected sheet size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const uint64_t rowBytes = static_cast<uint64_t>(width) * bitsPerPixel / 8;
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (dataOffset > file.size() || rowBytes * static_cast<uint64_t>(height) > file.size() - dataOffset) {
        error = "the file is shorter than its header says";
        return false;
    }
    // The caller's sheet is replaced only after all checks, whereas bitsPerPixel may already have
    // changed on a failure.
    sheet = SheetImage(width, height);
    for (int y = 0; y < height; ++y) {
        // Undoes the bottom-up order: in a sheet 1548 rows high, y = 0 is stored as row 1547.
        const uint8_t* row = &file[dataOffset + (height - 1 - y) * rowBytes];
        for (int x = 0; x < width; ++x) {
            uint8_t v = bitsPerPixel == 1 ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 15 : 0)
                                          : (x & 1 ? row[x >> 1] & 15 : row[x >> 1] >> 4);
            sheet.Set(x, y, v);
        }
    }
    return true;
}

}  // namespace fontsheet
