// The display's reading rules for glyph sheets, for the tests.
#include "SheetFile.h"

#include <iconv.h>

#include <fstream>
#include <iterator>

bool SheetFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The last header field read ends at byte 29, so this check keeps U16 and U32, which test no
    // bounds themselves, inside the buffer.
    if (bytes.size() < 62) return false;
    dataOffset = U32(10);
    width = static_cast<int32_t>(U32(18));
    height = static_cast<int32_t>(U32(22));
    bitsPerPixel = static_cast<int>(U16(28));
    rowBytes = static_cast<uint32_t>(width) * bitsPerPixel / 8;
    return true;
}

size_t SheetFile::ByteOf(int x, int y) const {
    // Rows are stored bottom-up: with height 32, y 0 is stored row 31 and y 31 is stored row 0.
    const size_t storedRow = static_cast<size_t>(height - y - 1);
    return dataOffset + storedRow * rowBytes + (bitsPerPixel == 1 ? x / 8 : x / 2);
}

int SheetFile::Pixel(int x, int y) const {
    const size_t at = ByteOf(x, y);
    if (at >= bytes.size()) return -1;
    // The leftmost pixel is the highest bit: x 10 is bit 0x20 of its byte.
    if (bitsPerPixel == 1) return (bytes[at] & (0x80 >> (x % 8))) ? 1 : 0;
    // Two pixels share a byte, the even x in the high half.
    return x % 2 ? bytes[at] & 0x0F : bytes[at] >> 4;
}

void SheetFile::CellOrigin(uint32_t code, int pixelSize, int& x, int& y) {
    constexpr int perRow = 0xFE - 0x40 + 1;
    int row, column;
    if (code <= 0xFF) {
        row = static_cast<int>(code) / perRow;
        column = static_cast<int>(code) % perRow;
    } else {
        // 256 / 191 is 1, so lead 0x81 lands in row 3. Code 0xB0A1 gives row 50, column 97, which
        // is (1552, 800) at 16 pixels.
        row = static_cast<int>(code >> 8) - 0x81 + 256 / perRow + 2;
        column = static_cast<int>(code & 0xFF) - 0x40;
    }
    x = column * pixelSize;
    y = row * pixelSize;
}

int SheetFile::CellPixel(uint32_t code, int pixelSize, int x, int y) const {
    int cx, cy;
    CellOrigin(code, pixelSize, cx, cy);
    return Pixel(cx + x, cy + y);
}

int SheetFile::CellInk(uint32_t code, int pixelSize, int cellWidth) const {
    int ink = 0;
    for (int y = 0; y < pixelSize; ++y)
        for (int x = 0; x < cellWidth; ++x) ink += CellPixel(code, pixelSize, x, y) != 0;
    return ink;
}

std::vector<uint32_t> ValidGbkCodes() {
    std::vector<uint32_t> codes;
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    // Without the converter the list comes back empty.
    if (cd == reinterpret_cast<iconv_t>(-1)) return codes;
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
        for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)}, out[8];
            char *ip = in, *op = out;
            size_t il = 2, ol = sizeof out;
            // Resets the converter, so a pair that failed leaves no state behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Exactly 4 bytes written means one UTF-32 character; a pair decoded as two characters
            // would write 8 and is left out.
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 && ol == sizeof out - 4)
                codes.push_back(lead << 8 | trail);
        }
    iconv_close(cd);
    return codes;
}
