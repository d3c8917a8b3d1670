// Walks every lead/trail pair of the GBK ranges through iconv. A pair is valid when it
// decodes to exactly one character and consumes both bytes.
#include "GbkCodes.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "SheetLayout.h"

namespace fontsheet {

std::vector<CodePoint> ValidGbkDoubleByteCodes(std::string& error) {
    std::vector<CodePoint> codes;
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = std::string("iconv cannot convert from GBK: ") + std::strerror(errno);
        return codes;
    }
    for (int lead = kLeadMin; lead <= kLeadMax; ++lead) {
        for (int trail = kTrailMin; trail <= kTrailMax; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8] = {};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = sizeof in, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
            size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            if (r == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof out - 4) continue;
            char32_t u = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
            codes.push_back({static_cast<uint32_t>(lead << 8 | trail), u});
        }
    }
    iconv_close(cd);
    return codes;
}

std::vector<CodePoint> PrintableAsciiCodes() {
    std::vector<CodePoint> codes;
    for (uint32_t c = 0x21; c <= 0x7E; ++c) codes.push_back({c, c});
    return codes;
}

}  // namespace fontsheet
