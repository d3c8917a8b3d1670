// gbktable: writes the GBK to Unicode table that the UTF-8 converter (hostkit/utf8)
// compiles in, from the system's iconv ("GBK", as tools/fontsheet reads it). The
// committed table is this tool's output; run it again after changing the code ranges:
//   gbktable -o hostkit/utf8/GbkTable.inc

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GbkCodes.h"

namespace {

constexpr const char* kVersion = "gbktable (d3ddisplay) " D3D_VERSION "\n";
constexpr const char* kUsage = R"(Usage: gbktable [-o FILE]

Writes the GBK double-byte table of the UTF-8 converter as C++ source: for every lead
byte 0x81..0xFE and trail byte 0x40..0xFE the Unicode character the system's iconv
decodes it to, or 0 where GBK has none (trail 0x7F never names one).

  -o, --output FILE   write to FILE instead of standard output
  -h, --help          this text
  --version           the tool's version
)";

// Both ends are inclusive, which makes 126 lead bytes by 191 trail bytes, or 24066 entries. The
// table size, its indexing and the generated constants all derive from these four values.
constexpr int kLeadMin = 0x81, kLeadMax = 0xFE, kTrailMin = 0x40, kTrailMax = 0xFE;

int UsageError(const std::string& message) {
    std::fprintf(stderr, "gbktable: %s\nTry 'gbktable --help'.\n", message.c_str());
    return 2;
}

// Returns 1 for a failure while working, as against 2 from UsageError for a bad command line, so
// callers can return either result directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "gbktable: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return std::fputs(kUsage, stdout), 0;
        if (arg == "--version") return std::fputs(kVersion, stdout), 0;
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
            output = argv[++i];
        } else if (arg.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=". An empty value leaves output empty, which means
            // standard output.
            output = arg.substr(9);
        } else {
            return UsageError(arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument '" + arg + "'");
        }
    }
    // The codes as fontsheet reads them from the system's iconv; the table holds
    // the Basic Multilingual Plane, where GBK lies.
    std::string error;
    const std::vector<fontsheet::CodePoint> codes = fontsheet::ValidGbkDoubleByteCodes(error);
    if (!error.empty()) return Fail(error);
    // Zero-filled, so a position that no code claims already holds the "no character" value.
    std::vector<uint16_t> table(size_t(kLeadMax - kLeadMin + 1) * (kTrailMax - kTrailMin + 1), 0);
    for (const fontsheet::CodePoint& c : codes)
        if (c.unicode <= 0xFFFF)
            table[size_t((c.code >> 8) - kLeadMin) * (kTrailMax - kTrailMin + 1) + ((c.code & 0xFF) - kTrailMin)] =
                uint16_t(c.unicode);
    // Opening with "w" empties an existing file, so it waits until the table is complete; a failed
    // iconv lookup leaves the old output as it was.
    std::FILE* out = output.empty() ? stdout : std::fopen(output.c_str(), "w");
    if (!out) return Fail("cannot write " + output + ": " + std::strerror(errno));

    std::fprintf(
        out,
        "// GBK double-byte codes to Unicode, made by tools/gbktable from the system's iconv.\n"
        "// kGbkToUnicode[lead - 0x%02X][trail - 0x%02X]; 0 where GBK names no character.\n"
        "constexpr int kGbkLeadMin = 0x%02X, kGbkLeadMax = 0x%02X, kGbkTrailMin = 0x%02X, kGbkTrailMax = 0x%02X;\n"
        "constexpr uint16_t kGbkToUnicode[%d][%d] = {\n",
        kLeadMin, kTrailMin, kLeadMin, kLeadMax, kTrailMin, kTrailMax, kLeadMax - kLeadMin + 1,
        kTrailMax - kTrailMin + 1);
    int mapped = 0;
    for (int lead = kLeadMin; lead <= kLeadMax; ++lead) {
        std::fprintf(out, "    {  // 0x%02X\n", lead);
        for (int trail = kTrailMin; trail <= kTrailMax; ++trail) {
            unsigned u = table[size_t(lead - kLeadMin) * (kTrailMax - kTrailMin + 1) + (trail - kTrailMin)];
            mapped += u != 0;
            // Twelve entries go on a line. 191 is 15 * 12 + 11, so the final line is one short and
            // needs the separate kTrailMax test to end it.
            bool first = (trail - kTrailMin) % 12 == 0, last = trail == kTrailMax || (trail - kTrailMin) % 12 == 11;
            std::fprintf(out, "%s0x%04X,%s", first ? "        " : " ", u, last ? "\n" : "");
        }
        std::fprintf(out, "    },\n");
    }
    std::fprintf(out, "};\n");
    // Closing flushes the buffer, so a write error can first appear here. Standard output is not
    // closed by this tool.
    if (out != stdout && std::fclose(out) != 0) return Fail("cannot write " + output + ": " + std::strerror(errno));
    // Goes to stderr because standard output may be carrying the table itself.
    std::fprintf(stderr, "gbktable: %d of %d codes name a character\n", mapped,
                 (kLeadMax - kLeadMin + 1) * (kTrailMax - kTrailMin + 1));
    return 0;
}
