// tests/text/SheetFixture.h: small glyph sheets written by the tests, in the
// layout the font code reads (bottom-up rows, rowBytes = width x bits / 8, no
// padding), plus raw header bytes for sheets that lie about themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fixture {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A header with the four fields the reader uses; the rest zero.
inline std::vector<uint8_t> Header(uint32_t dataOffset, uint32_t width, uint32_t height, uint16_t bits) {
    std::vector<uint8_t> b(62, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, dataOffset);
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    b[26] = 1;
    b[28] = uint8_t(bits);
    b[29] = uint8_t(bits >> 8);
    return b;
}

// A whole sheet: pixel(x, y) gives each pixel's value, y from the top.
inline std::vector<uint8_t> Sheet(int width, int height, int bits, const std::function<int(int, int)>& pixel) {
    const uint32_t offset = bits == 1 ? 62 : 118;  // after a 2- or 16-entry palette
    std::vector<uint8_t> b = Header(offset, uint32_t(width), uint32_t(height), uint16_t(bits));
    b.resize(offset, 0);
    const size_t rowBytes = size_t(width) * bits / 8;
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const int v = pixel(x, y);
            if (bits == 1) {
                if (v && size_t(x / 8) < rowBytes) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else if (size_t(x / 2) < rowBytes) {
                row[x / 2] |= uint8_t((v & 15) << (x % 2 == 0 ? 4 : 0));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "text-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace fixture
