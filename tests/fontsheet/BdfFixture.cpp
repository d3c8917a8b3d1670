// BDF text for the fixture fonts: a Unicode (ISO10646-1) encoding and one strike.
#include "BdfFixture.h"

#include <cstdio>
#include <fstream>

namespace {

// Full ink is the largest value the depth holds, 1 or 15. Characters outside the set count as
// empty. In a 1-bit font only '.', '#', '0' and '1' fit; a larger digit would spill into its
// neighbours.
int Value(char c, int bitsPerPixel) {
    if (c == '.') return 0;
    if (c == '#') return (1 << bitsPerPixel) - 1;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

bool WriteBdf(const std::string& path, const BdfFont& font) {
    std::ofstream out(path);
    const int size = font.pixelSize;
    out << "STARTFONT 2.1\n"
        << "FONT -fixture-test-medium-r-normal--" << size << "-" << size * 10 << "-75-75-c-" << size * 10
        << "-iso10646-1\n"
        << "SIZE " << size << " 75 75";
    // The fourth SIZE field gives the depth and is written only when it is not 1.
    if (font.bitsPerPixel != 1) out << " " << font.bitsPerPixel;
    out << "\nFONTBOUNDINGBOX " << size << " " << font.ascent + font.descent << " 0 " << -font.descent << "\n"
        << "STARTPROPERTIES 6\n"
        << "PIXEL_SIZE " << size << "\n"
        << "FONT_ASCENT " << font.ascent << "\n"
        << "FONT_DESCENT " << font.descent << "\n"
        << "SPACING \"C\"\n"
        << "CHARSET_REGISTRY \"ISO10646\"\n"
        << "CHARSET_ENCODING \"1\"\n"
        << "ENDPROPERTIES\n"
        << "CHARS " << font.glyphs.size() << "\n";
    for (const BdfGlyph& g : font.glyphs) {
        // The first row sets the width for the whole glyph, so no later row may be shorter.
        const int w = g.rows.empty() ? 0 : static_cast<int>(g.rows[0].size());
        const int h = static_cast<int>(g.rows.size());
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(g.character));
        out << "STARTCHAR " << name << "\nENCODING " << static_cast<unsigned>(g.character) << "\n"
            << "SWIDTH " << g.advance * 1000 / size << " 0\nDWIDTH " << g.advance << " 0\n"
            << "BBX " << w << " " << h << " " << g.xOffset << " " << g.yOffset << "\nBITMAP\n";
        // Rounded up to whole bytes: 12 pixels take 2 bytes at 1 bit and 6 at 4 bits.
        const int rowBytes = (w * font.bitsPerPixel + 7) / 8;
        for (const std::string& row : g.rows) {
            std::vector<unsigned> bytes(rowBytes, 0);
            for (int x = 0; x < w; ++x) {
                const int bit = x * font.bitsPerPixel;
                // The leftmost pixel goes in the highest bits. At 1 bit, x = 9 lands in byte 1
                // with shift 6, or 0x40.
                bytes[bit / 8] |= Value(row[x], font.bitsPerPixel) << (8 - font.bitsPerPixel - bit % 8);
            }
            for (unsigned b : bytes) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", b);
                out << hex;
            }
            out << "\n";
        }
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
    // False when the file could not be opened or a write failed.
    return static_cast<bool>(out);
}
