// tests/win/FrameFile.cpp: frames as 24-bit bottom-up BMP files, the plainest
// format both hosts can write without a library and most viewers read.
#include "Scenes.h"

#include <cstdio>
#include <cstring>

namespace {

// Stores the low 16 bits low byte first, whatever the host's byte order. Higher bits are dropped,
// which Put32 relies on when it passes its whole value for the low half.
void Put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v), Put16(at + 2, v >> 16);
}
uint32_t Get16(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}
uint32_t Get32(const uint8_t* at) {
    return Get16(at) | Get16(at + 2) << 16;
}

// The 14-byte file header plus the 40-byte info header that starts at offset 14.
constexpr size_t kHeaderSize = 54;

}  // namespace

bool WriteFrameBmp(const std::string& path, const FramePixels& frame) {
    // Each stored row is padded to a multiple of four bytes: a width of 37 needs 111 bytes and
    // takes 112.
    size_t rowBytes = (size_t(frame.width) * 3 + 3) & ~size_t(3);
    // Zero filling covers the row padding and the header fields not set below.
    std::vector<uint8_t> bytes(kHeaderSize + rowBytes * size_t(frame.height), 0);
    uint8_t* h = bytes.data();
    h[0] = 'B', h[1] = 'M';
    Put32(h + 2, uint32_t(bytes.size()));
    Put32(h + 10, kHeaderSize);
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(frame.width));
    Put32(h + 22, uint32_t(frame.height));
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, uint32_t(rowBytes * size_t(frame.height)));
    for (int y = 0; y < frame.height; ++y) {
        // Frame row 0 is the top, so it goes last in the file: with 480 rows, y = 0 lands in
        // stored row 479.
        uint8_t* row = h + kHeaderSize + rowBytes * size_t(frame.height - 1 - y);
        for (int x = 0; x < frame.width; ++x) {
            uint32_t p = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
            // Blue, green, red; alpha is dropped, and ReadFrameBmp puts 0xFF in its place.
            row[x * 3 + 0] = uint8_t(p), row[x * 3 + 1] = uint8_t(p >> 8), row[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Close comes first in the test so that it runs even after a short write; a failed close also
    // fails the call.
    return std::fclose(file) == 0 && ok;
}

bool ReadFrameBmp(const std::string& path, FramePixels& frame) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    if (bytes.size() < kHeaderSize || bytes[0] != 'B' || bytes[1] != 'M' || Get16(&bytes[28]) != 24) return false;
    // Height is signed: a negative one marks rows stored top to bottom.
    int width = int(Get32(&bytes[18])), height = int(int32_t(Get32(&bytes[22])));
    bool topDown = height < 0;
    if (topDown) height = -height;
    size_t offset = Get32(&bytes[10]);
    size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    if (width <= 0 || height <= 0 || offset + rowBytes * size_t(height) > bytes.size()) return false;
    // The caller's frame is first touched here, so a rejected file leaves it as it was.
    frame.width = width, frame.height = height;
    frame.pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &bytes[offset + rowBytes * size_t(topDown ? y : height - 1 - y)];
        for (int x = 0; x < width; ++x)
            frame.pixels[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    }
    return true;
}
