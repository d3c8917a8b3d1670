// fontsheet: renders the GBK character set from the fonts a user names into a glyph sheet
// the display reads (one square cell per code, 1 or 4 bits per pixel), and tells which
// font each glyph came from and which codes no font has.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "Arguments.h"
#include "SafeFile.h"
#include "FontFace.h"
#include "GbkCodes.h"
#include "SheetImage.h"
#include "SheetLayout.h"

using namespace fontsheet;

namespace {

// Turns a command line into one glyph sheet and a summary. ParseArguments fills Options or ends
// the run; Run then opens the fonts, renders the ASCII codes followed by the double-byte codes
// into one list, picks a baseline for each part, draws the glyphs into a SheetImage and writes its
// bytes. The order of that list matters to the end, since asciiCount is the boundary by which
// baselines and coverage are split. The summary keeps pointers into the list, so it must not grow
// once drawing starts.
constexpr const char* kUsage = R"(Usage: fontsheet --size N --depth 1|4 --font FILE[:FACE] [--font FILE[:FACE]]...
                 [--ascii FILE[:FACE]] [--baseline N|auto] [--ascii-baseline N|auto]
                 [--hinting normal|light|none] [--list-missing] -o SHEET.bmp

Writes a GBK glyph sheet: a BMP of 191 x 129 square cells of N x N pixels, one cell per
character code, that the display reads as its bitmap font.

  --size N            cell size in pixels, 2 to 32 (the display uses 12 and 16)
  --depth 1|4         1: one bit per pixel, monochrome rendering;
                      4: 16 levels of coverage, anti-aliased rendering
  --font FILE[:FACE]  a font for the double-byte codes; give it again for fallbacks,
                      tried in order for each code: a code goes to the first font that
                      has ink for it. FACE picks a face of a collection (.ttc, .otc),
                      counted from 0. Bitmap fonts must have a strike of exactly N
                      pixels; gzipped fonts (.pcf.gz) are read as well.
  --ascii FILE[:FACE] the font for 0x21..0x7E, tried before the --font fonts. Its glyphs
                      go in the left half of their cells, so it should be half-width.
  --baseline N|auto   the baseline of the double-byte glyphs, as the number of cell rows
                      above it (0 to N). auto (the default) picks the one that keeps
                      the most ink inside the cells, and of equals the one nearest
                      N - N/6; the summary shows the rows chosen.
  --ascii-baseline N|auto
                      the same for the single-byte glyphs; default: as --baseline.
                      Fonts of different designs may need different rows.
  --hinting MODE      outline hinting: normal (default), light or none
  --list-missing      list every code no font has (the summary shows the first 40)
  -o, --output FILE   the sheet to write
  -h, --help          this text
  --version           the tool's version

Fonts are read only from regular files of at most 128 MiB (gzipped ones: at most 128 MiB
inflated). The sheet is written to a new file beside the output and renamed over it once
complete, so a failed run leaves no partial sheet.

Cells of single-byte codes other than 0x21..0x7E stay blank. The output depends only on
the arguments, the fonts and FreeType's rendering: the same run gives the same bytes.

Example:
  fontsheet --size 12 --depth 1 --baseline 11 --ascii-baseline 10 --ascii 6x12.pcf.gz \
            --font wenquanyi_9pt.pcf --font wqy-zenhei.ttc:2 -o GBK12.bmp
)";

// A size or depth of 0 means the option was not given, which works because neither has 0 as a
// valid value; ParseArguments tests for it after its loop.
struct Options {
    int size = 0;
    int depth = 0;
    std::vector<FontSource> fonts;
    bool hasAscii = false;
    FontSource ascii;
    // row counts only while automatic is false. given records that the option appeared at all, so
    // that the ASCII baseline knows when to follow the main one.
    struct Baseline {
        int row = -1;
        bool automatic = false;
        bool given = false;
    } baseline, asciiBaseline;
    Hinting hinting = Hinting::Normal;
    bool listMissing = false;
    std::string output;
};

// Exit code 2 marks a wrong command line, as distinct from the 1 that Fail returns for a run that
// went wrong.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "fontsheet: %s\nTry 'fontsheet --help'.\n", message.c_str());
    return 2;
}

// Returns -1 when the run may go on, else the exit code.
int ParseArguments(int argc, char** argv, Options& o) {
    std::string error;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        // Help and version end the run as soon as they are met, so required options may be absent,
        // but an error in an earlier argument is reported first.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            // D3D_VERSION has to expand to a string literal, because it is joined to its
            // neighbours at compile time.
            std::fputs("fontsheet (d3ddisplay) " D3D_VERSION "\n", stdout);
            return 0;
        }
        // Handled before the split at '=' because it takes no value; "--list-missing=x" falls
        // through to the unknown option error at the end of the chain.
        if (arg == "--list-missing") {
            o.listMissing = true;
            continue;
        }
        // Splits at the first '=', so "--font=a=b.ttf" names the file "a=b.ttf". Only long options
        // may be written this way; "-o=x" is refused as unknown.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (arg == "--size" || arg == "--depth" || arg == "--font" || arg == "--ascii" || arg == "--baseline" ||
                   arg == "--ascii-baseline" || arg == "--hinting" || arg == "-o" || arg == "--output") {
            // The next argument is taken as the value even if it begins with a dash.
            if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
            value = argv[++i];
        } else {
            return UsageError(arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument '" + arg + "'");
        }

        if (arg == "--size") {
            // ParseNumber may store an out-of-range number before returning false, which does no
            // harm here because the run ends.
            if (!ParseNumber(value, o.size, kMinPixelSize, kMaxPixelSize))
                return UsageError("unsupported size '" + value +
                                  "': cells are 2 to 32 pixels (the display reads at most 32 x 32)");
        } else if (arg == "--depth") {
            if (value != "1" && value != "4") return UsageError("--depth must be 1 or 4, not '" + value + "'");
            // The value is known to be "1" or "4", so subtracting '0' yields the number itself.
            o.depth = value[0] - '0';
        } else if (arg == "--font" || arg == "--ascii") {
            FontSource source;
            if (!ParseFontSource(value, source, error)) return UsageError(error);
            // Repeated --font options keep their order, which later is the order in which fonts
            // are tried; --ascii may appear only once.
            if (arg == "--font") o.fonts.push_back(source);
            else if (o.hasAscii) return UsageError("--ascii given twice");
            else o.ascii = source, o.hasAscii = true;
        } else if (arg == "--baseline" || arg == "--ascii-baseline") {
            Options::Baseline& b = arg == "--baseline" ? o.baseline : o.asciiBaseline;
            b.given = true;
            // The row is not compared with the cell size yet, since --size may come later on the
            // command line; the loop after the required options does that.
            if (value == "auto") b.automatic = true;
            else if (!ParseNumber(value, b.row))
                return UsageError(arg + " must be a row number or 'auto', not '" + value + "'");
        } else if (arg == "--hinting") {
            if (value == "normal") o.hinting = Hinting::Normal;
            else if (value == "light") o.hinting = Hinting::Light;
            else if (value == "none") o.hinting = Hinting::None;
            else return UsageError("--hinting must be normal, light or none, not '" + value + "'");
        } else if (arg == "-o" || arg == "--output") {
            o.output = value;
        } else {
            // Reached by unknown long options written as --name=value, which the split above lets
            // through.
            return UsageError("unknown option " + arg);
        }
    }
    if (o.size == 0) return UsageError("--size is required");
    if (o.depth == 0) return UsageError("--depth is required");
    if (o.fonts.empty()) return UsageError("at least one --font is required");
    if (o.output.empty()) return UsageError("-o (the sheet to write) is required");
    // This default must be set before the next line copies it. With neither option both baselines
    // are automatic, and "--baseline 11" alone sets both to 11.
    if (!o.baseline.given) o.baseline.automatic = true;
    if (!o.asciiBaseline.given) o.asciiBaseline = o.baseline;
    // A row equal to the size is allowed: the baseline then lies on the cell's bottom edge, with
    // every row above it.
    for (const Options::Baseline* b : {&o.baseline, &o.asciiBaseline})
        if (!b->automatic && b->row > o.size)
            return UsageError("baseline " + std::to_string(b->row) + " lies outside a " + std::to_string(o.size) +
                              "-pixel cell");
    return -1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "fontsheet: %s\n", message.c_str());
    return 1;
}

// The width of the code shows its kind: 0x41 prints as "41 U+0041" and 0xB0A1 as "B0A1 U+554A".
std::string CodeName(const CodePoint& c) {
    char text[32];
    std::snprintf(text, sizeof text, c.code > 0xFF ? "%04X U+%04X" : "%02X U+%04X", c.code,
                  static_cast<unsigned>(c.unicode));
    return text;
}

// One rendered glyph and where its ink lies in its bitmap.
struct Glyph {
    CodePoint code;
    int font = -1;  // index into the run's fonts; -1 when no font has it
    GlyphImage image;
    int inkLeft = 0, inkRight = -1;  // columns, inclusive; empty when inkRight < inkLeft
    std::vector<int> rowInk;         // ink pixels per bitmap row
};

// The only characters whose glyphs are rightly empty (U+3000 is GBK's A1A1).
bool IsSpace(char32_t c) {
    // Run stops its search through the fonts at the first one that maps such a character, since a
    // later font has nothing better to offer.
    return c == 0x20 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

// Fills inkLeft, inkRight and rowInk, on which PlaceX and InkKept rely. The bounds start crossed,
// at the width and -1, so a glyph without ink ends with inkRight < inkLeft, even when its bitmap
// is 0 x 0.
void MeasureInk(Glyph& g) {
    const GlyphImage& im = g.image;
    g.rowInk.assign(im.height, 0);
    g.inkLeft = im.width;
    g.inkRight = -1;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.coverage[static_cast<size_t>(y) * im.width + x]) {
                ++g.rowInk[y];
                g.inkLeft = std::min(g.inkLeft, x);
                g.inkRight = std::max(g.inkRight, x);
            }
}

// Column of the bitmap's left edge inside the cell: the advance is centred in the cell
// (a full-width glyph in a full cell, a half-width one in a half cell), then ink that
// would fall outside is moved in where it fits.
int PlaceX(const Glyph& g, int cellWidth) {
    const GlyphImage& im = g.image;
    int x = im.left;
    // With left = 1 and advance 10 in a 12-pixel cell, x becomes 1 + 1 = 2. A zero advance, or one
    // wider than the cell, leaves the font's own offset alone.
    if (im.advance > 0 && im.advance <= cellWidth) x += (cellWidth - im.advance) / 2;
    if (g.inkRight >= g.inkLeft) {
        // The right edge is corrected first and the left edge last, so ink too wide for the cell
        // keeps its left part. Ink in columns 0 to 7 of a 6-pixel cell first gives x = -2, then 0,
        // and columns 6 and 7 are cut.
        if (x + g.inkRight >= cellWidth) x = cellWidth - 1 - g.inkRight;
        if (x + g.inkLeft < 0) x = -g.inkLeft;
    }
    return x;
}

// Counts the ink of glyphs begin to end - 1 that stays inside the cell's height at this baseline.
// Ink lost at the sides is ignored, because the baseline has no influence on it; this is why
// counts per row are enough.
long InkKept(const std::vector<Glyph>& glyphs, size_t begin, size_t end, int size, int baseline) {
    long kept = 0;
    for (size_t i = begin; i < end; ++i) {
        const Glyph& g = glyphs[i];
        for (int r = 0; r < static_cast<int>(g.rowInk.size()); ++r) {
            // The same sum Run uses as dy when drawing. With baseline 10 and top 9 the first
            // bitmap row lands on y = 1, and row 9, the first one below the baseline, on y = 10.
            int y = baseline - g.image.top + r;
            if (y >= 0 && y < size) kept += g.rowInk[r];
        }
    }
    return kept;
}

// Ties go to the row nearest the default, so that a font whose ink fits at several
// rows keeps the usual one.
int ChooseBaseline(const std::vector<Glyph>& glyphs, size_t begin, size_t end, int size) {
    // Gives 10 for 12-pixel cells and 14 for 16-pixel ones.
    const int preferred = size - size / 6;
    int best = preferred;
    long bestKept = InkKept(glyphs, begin, end, size, preferred);
    // Tries every row from 0 to size. When two rows lie equally near the preferred one and keep
    // the same ink, the smaller wins, as the distance must be strictly less to replace it. For an
    // empty range all counts are 0 and the preferred row stays.
    for (int b = 0; b <= size; ++b) {
        long kept = InkKept(glyphs, begin, end, size, b);
        if (kept > bestKept || (kept == bestKept && std::abs(b - preferred) < std::abs(best - preferred))) {
            best = b;
            bestKept = kept;
        }
    }
    return best;
}

}  // namespace

int Run(int argc, char** argv) {
    Options o;
    // Zero is a finished run too, after --help or --version, so only -1 goes on.
    if (int code = ParseArguments(argc, argv, o); code >= 0) return code;

    std::string error;
    std::vector<CodePoint> doubleByte = ValidGbkDoubleByteCodes(error);
    // An empty result is the sign of failure; error then holds the reason.
    if (doubleByte.empty()) return Fail(error);

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Fail("FreeType failed to start");
    // Declared before the fonts so that it is destroyed after them: each FontFace must release its
    // face before FT_Done_FreeType runs. This also covers the early returns and exceptions.
    struct LibraryGuard {
        FT_Library l;
        ~LibraryGuard() { FT_Done_FreeType(l); }
    } libraryGuard{library};

    // fonts[0] is the ASCII font when there is one; the --font chain follows.
    std::vector<std::unique_ptr<FontFace>> fonts;
    // Built in the same order as fonts, since Glyph::font is an index into that vector.
    std::vector<FontSource> sources = o.fonts;
    if (o.hasAscii) sources.insert(sources.begin(), o.ascii);
    for (const FontSource& source : sources) {
        auto font = FontFace::Open(library, source, o.size, o.depth == 1, o.hinting, error);
        if (!font) return Fail(error);
        fonts.push_back(std::move(font));
    }
    // Double-byte codes start their search here and so never use the ASCII font, while single-byte
    // codes start at 0 and fall back to the --font chain.
    const size_t firstMain = o.hasAscii ? 1 : 0;

    std::vector<Glyph> glyphs;
    // Appends one Glyph per code, even when no font has it, so that the list stays in step with
    // the codes. A character that a font maps but cannot render stops the whole run, with the
    // reason left in error.
    auto renderAll = [&](const std::vector<CodePoint>& codes, size_t firstFont) {
        for (const CodePoint& c : codes) {
            Glyph g;
            g.code = c;
            // A font may map a character to an empty glyph; the next font may draw it.
            // Only when none has ink does the first font's empty glyph stand.
            for (size_t f = firstFont; f < fonts.size(); ++f) {
                if (!fonts[f]->HasChar(c.unicode)) continue;
                GlyphImage image;
                if (!fonts[f]->Render(c.unicode, image, error)) return false;
                // The first font that maps the character is taken even when its glyph is empty;
                // after that only a glyph with ink replaces it. If the first two fonts map it to
                // nothing and the third has ink, the third is recorded.
                if (g.font < 0 || image.Ink() > 0) {
                    g.font = static_cast<int>(f);
                    g.image = std::move(image);
                }
                if (g.image.Ink() > 0 || IsSpace(c.unicode)) break;
            }
            // With no font the image is still 0 x 0, so this leaves an empty ink range and no
            // rows.
            MeasureInk(g);
            glyphs.push_back(std::move(g));
        }
        return true;
    };
    // ASCII goes first, and || evaluates left to right, which puts the single-byte glyphs at the
    // front of the list.
    if (!renderAll(PrintableAsciiCodes(), 0) || !renderAll(doubleByte, firstMain)) return Fail(error);

    // 0x21 to 0x7E are 94 codes, so glyphs[94] is the first double-byte one.
    const size_t asciiCount = PrintableAsciiCodes().size();
    // Each part is measured on its own, so the ASCII font's proportions do not pull the baseline
    // of the double-byte glyphs, or the reverse.
    const int baseline =
        o.baseline.automatic ? ChooseBaseline(glyphs, asciiCount, glyphs.size(), o.size) : o.baseline.row;
    const int asciiBaseline =
        o.asciiBaseline.automatic ? ChooseBaseline(glyphs, 0, asciiCount, o.size) : o.asciiBaseline.row;

    SheetImage sheet(SheetWidth(o.size, o.depth), SheetHeight(o.size));
    // Pointers into glyphs, which no longer changes from here on.
    std::vector<const Glyph*> cut, blank;
    long cutPixels = 0, cutStrong = 0;
    for (const Glyph& g : glyphs) {
        // The sheet starts with zero coverage throughout, so the cell of a missing code simply
        // stays blank.
        if (g.font < 0) continue;
        if (g.inkRight < g.inkLeft) {
            blank.push_back(&g);
            continue;
        }
        const int cellWidth = CellWidth(g.code.code, o.size);
        const CellOrigin cell = CellOf(g.code.code, o.size);
        // Turns bitmap coordinates into cell coordinates: dy is the cell row of the bitmap's first
        // row and may be negative when the glyph rises above the cell.
        const int dx = PlaceX(g, cellWidth), dy = (g.code.code <= 0xFF ? asciiBaseline : baseline) - g.image.top;
        long lost = 0;
        for (int y = 0; y < g.image.height; ++y)
            for (int x = 0; x < g.image.width; ++x) {
                uint8_t v = g.image.coverage[static_cast<size_t>(y) * g.image.width + x];
                // Empty pixels are skipped before the bounds test, so blank margins outside the
                // cell do not count as lost ink.
                if (!v) continue;
                int cx = dx + x, cy = dy + y;
                // Keeps a glyph from drawing into its neighbours. The limit across is cellWidth,
                // not the size, so a single-byte glyph cannot reach the right half of its own
                // cell.
                if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= o.size) {
                    ++lost;
                    // Adds 1 for pixels at coverage 8 or more, the same threshold at which
                    // EncodeBmp sets a bit in a 1-bit sheet.
                    cutStrong += v >= 8;
                } else sheet.Set(cell.x + cx, cell.y + cy, v);
            }
        if (lost) {
            cut.push_back(&g);
            cutPixels += lost;
        }
    }

    // A new file renamed over the output once complete: a failed write leaves no
    // partial sheet that the display would open and draw blank.
    const std::vector<uint8_t> bytes = sheet.EncodeBmp(o.depth);
    if (!hostkit::ReplaceFile(o.output, bytes, error)) return Fail("cannot write '" + o.output + "': " + error);

    // The summary.
    std::printf("wrote %s: %d-pixel cells, %d bit%s per pixel, %d x %d pixels, %zu bytes\n", o.output.c_str(), o.size,
                o.depth, o.depth == 1 ? "" : "s", sheet.Width(), sheet.Height(), bytes.size());
    std::printf("baseline: %d rows above it%s, single-byte %d%s\n", baseline, o.baseline.automatic ? " (auto)" : "",
                asciiBaseline, o.asciiBaseline.automatic ? " (auto)" : "");
    // Filled as a side effect of the coverage calls below, so the list of missing codes can be
    // printed only after both.
    std::vector<const Glyph*> missing;
    // Counts the glyphs from begin to end - 1 by the font that supplied them, and prints only the
    // fonts that supplied at least one.
    auto coverage = [&](const char* title, size_t begin, size_t end) {
        std::vector<int> perFont(fonts.size(), 0);
        int none = 0;
        for (size_t i = begin; i < end; ++i) {
            if (glyphs[i].font >= 0) ++perFont[glyphs[i].font];
            else ++none, missing.push_back(&glyphs[i]);
        }
        std::printf("%s: %zu\n", title, end - begin);
        for (size_t f = 0; f < fonts.size(); ++f)
            if (perFont[f])
                std::printf("  %6d  %s (%s)\n", perFont[f], fonts[f]->Source().Name().c_str(),
                            fonts[f]->Description().c_str());
        std::printf("  %6d  missing\n", none);
    };
    coverage("single-byte codes 0x21..0x7E", 0, asciiCount);
    coverage("valid double-byte codes (iconv GBK)", asciiCount, glyphs.size());

    // Prints nothing for an empty list. Otherwise the title shows the full count, and the last
    // line tells how many lie beyond the limit.
    auto list = [](const char* title, const std::vector<const Glyph*>& which, size_t limit) {
        if (which.empty()) return;
        std::printf("%s (%zu):", title, which.size());
        // A new line starts whenever i is a multiple of 6, which puts six codes on each.
        for (size_t i = 0; i < which.size() && i < limit; ++i)
            std::printf("%s%s", i % 6 ? "  " : "\n  ", CodeName(which[i]->code).c_str());
        if (which.size() > limit) std::printf("\n  ... %zu more", which.size() - limit);
        std::printf("\n");
    };
    // With --list-missing the limit equals the list's length, so nothing is held back.
    list("missing codes", missing, o.listMissing ? missing.size() : 40);
    // Also lists spaces such as A1A1 when a font maps them, since drawing sorts out inkless glyphs
    // without asking IsSpace.
    list("covered but blank", blank, 40);
    if (!cut.empty())
        std::printf("ink cut off at the cell's edge: %ld pixels (%ld of them at coverage 8 or more) in %zu glyphs\n",
                    cutPixels, cutStrong, cut.size());
    list("glyphs cut off", cut, 40);
    return 0;
}

// Catches what the standard library throws, so that a failed run ends with a message and exit code
// 1. Run's locals are destroyed during unwinding, which closes the faces and FreeType. bad_alloc
// must be caught first, because it derives from std::exception and the second handler would take
// it.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
