// The valid GBK double-byte codes and the Unicode character each one stands for, as the
// C library's iconv "GBK" converter decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontsheet {

struct CodePoint {
    uint32_t code = 0;  // lead * 256 + trail, or a single byte
    char32_t unicode = 0;
};

// Ascending by code. Fails (empty result, message in error) when iconv has no "GBK".
std::vector<CodePoint> ValidGbkDoubleByteCodes(std::string& error);

// The printable ASCII codes 0x21..0x7E; every other single-byte cell stays blank.
std::vector<CodePoint> PrintableAsciiCodes();

}  // namespace fontsheet
