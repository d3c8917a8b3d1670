// fontsheet-view: reads a glyph sheet back with the display's cell arithmetic, reports
// which cells hold ink (coverage of the valid GBK codes, stray ink where none belongs)
// and renders lines of text from it into a magnified PNG for a look at the glyphs.
#include <png.h>

#include <csetjmp>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "Arguments.h"
#include "SafeFile.h"
#include "GbkCodes.h"
#include "SheetImage.h"
#include "SheetLayout.h"

using namespace fontsheet;

namespace {

// The limits quoted here repeat values set in code. A static_assert ties down only the sheet size;
// the scale range and default, the 16384-pixel side, the 64 Mi pixel total and the 40-entry list
// limit have to be changed here by hand whenever the code changes.
constexpr const char* kUsage =
    R"(Usage: fontsheet-view SHEET.bmp [--list-empty] [--png OUT.png [--scale K] [--baseline N]
                      --text UTF-8-TEXT [--text ...]]

Reports a GBK glyph sheet's header and which cells hold ink. With --png, draws each
--text as one line the way the display lays it out (a double-byte character advances a
cell, a single-byte one half a cell), K times magnified (default 4), on cells shaded in
turn. --baseline N tints row N of each cell, the first row below a baseline with N
rows above it.

  --list-empty        list every valid double-byte code whose cell is empty
                      (without it, the list is shown only when it is 40 or shorter)
  --png OUT.png       draw the --text lines into OUT.png
  --text UTF-8-TEXT   a line to draw; give it again for more lines
                      (default: "ABC xyz 123 gjpqy")
  --scale K           magnification, 1 to 32 (default 4)
  --baseline N        tint cell row N, 0 to the cell size - 1
  -h, --help          this text
  --version           the tool's version

The sheet must be a regular file no larger than the largest sheet (32-pixel cells, 4 bits:
12,615,286 bytes); the picture at most 16384 pixels on a side and 64 Mi pixels in all. It is
written to a new file beside OUT.png and renamed over it once complete.

Exits with 0 when the sheet is sound, 1 when it cannot be read or holds ink outside the
cells the display reads (other single bytes, the right half of a single-byte cell,
undefined codes) or the PNG cannot be written, 2 for a bad command line.
)";

static_assert(kMaxSheetFileBytes == 12615286, "the usage text states the largest sheet");

// Rows and columns count from the cell's own top left corner and are inclusive. An empty cell
// keeps -1 in all three extents, so test inkPixels before using them.
struct Cell {
    int inkPixels = 0;
    int top = -1, bottom = -1, right = -1;  // extent of the ink inside the cell
};

// Scans the full square of size x size pixels whatever the code, so for a single-byte code this
// takes in the right half of the cell as well.
Cell Inspect(const SheetImage& s, uint32_t code, int size) {
    Cell c;
    const CellOrigin o = CellOf(code, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (s.At(o.x + x, o.y + y)) {
                ++c.inkPixels;
                // Rows are visited from the top down, so the first inked row is the top and the
                // last one seen is the bottom. Columns start over on every row, which is why right
                // needs a maximum.
                if (c.top < 0) c.top = y;
                c.bottom = y;
                c.right = std::max(c.right, x);
            }
    return c;
}

// Converts the whole text in one iconv call and appends one entry per character to codes, which is
// not cleared first. Returns false, with codes untouched, when the converter cannot be opened or
// iconv refuses the text.
bool ToGbk(const std::string& utf8, std::vector<uint32_t>& codes) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A GBK character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // length is always enough; the extra 4 keeps the buffer non-empty for an empty text. The input
    // is copied because iconv wants a pointer to non-const characters.
    std::vector<char> in(utf8.begin(), utf8.end()), out(utf8.size() * 2 + 4);
    char *ip = in.data(), *op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    // iconv has moved op just past the last byte written. A byte from 0x81 up leads a pair: D6 D0
    // becomes the single code 0xD6D0. The trail byte must be consumed together with its lead,
    // since it can lie in the ASCII range and would otherwise be read as a character of its own.
    for (char* p = out.data(); p < op; ++p) {
        auto b = static_cast<uint8_t>(*p);
        if (b >= 0x81 && p + 1 < op) codes.push_back(b << 8 | static_cast<uint8_t>(*++p));
        else codes.push_back(b);
    }
    return true;
}

// Encodes the picture into file. Nothing with a destructor lives here: libpng's errors
// longjmp back to the setjmp.
bool EncodePng(std::FILE* file, int w, int h, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order of the test matters: png_jmpbuf may only be used once png exists. A libpng error
    // during the writing below returns here with setjmp yielding non-zero, and the structures are
    // freed. png and info are not assigned after setjmp, so their values still hold after the
    // jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed at three bytes a pixel without padding: with w = 400, row 2 starts at byte
    // 2400.
    for (int y = 0; y < h; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * w * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A new file renamed over path once complete: a failed write leaves no partial picture.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, std::string& error) {
    hostkit::FileReplacement out;
    if (!out.Open(path, error)) return false;
    // Cleared so that a non-zero errno after a failure comes from the encoding and not from some
    // earlier call. An error libpng raises by itself may leave it at 0, and then the general
    // message is used.
    errno = 0;
    if (!EncodePng(out.file(), w, h, rgb.data())) {
        error = errno ? std::strerror(errno) : "the PNG could not be encoded";
        return false;
    }
    // Reached only after the whole picture was encoded; the failure paths above return without
    // committing.
    return out.Commit(error);
}

// The largest picture --png draws, so that no text or scale can ask for more memory
// than a look at some glyphs needs.
constexpr int kMaxPictureSide = 16384;
// 2^26 is 67,108,864 pixels, or 192 MiB at three bytes each. The side limit alone would let
// through 16384 x 16384, four times as many.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

}  // namespace

// Returns the exit status for a bad command line, so that a caller can report and leave in one
// return statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "fontsheet-view: %s\nTry 'fontsheet-view --help'.\n", message.c_str());
    return 2;
}

// Parses the options, loads the sheet and checks its size, reports on the ink, then draws the
// picture if one was asked for. The result is the exit status: 2 for the command line, 1 for a
// failure or stray ink, 0 otherwise.
int Run(int argc, char** argv) {
    std::string sheetPath, pngPath;
    std::vector<std::string> texts;
    // A baseline of -1 means none was given, and since it equals no cell row nothing gets tinted.
    // The scale needs its own flag because an explicit 4 looks the same as the default.
    int scale = 4, baseline = -1;
    bool listEmpty = false, scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs("fontsheet-view (d3ddisplay) " D3D_VERSION "\n", stdout);
            return 0;
        }
        if (arg == "--list-empty") {
            listEmpty = true;
            continue;
        }
        // Accepts "--png=x" as well as "--png x". The split is at the first '=', so
        // "--png=a=b.png" gives "a=b.png". Only arguments starting with "--" are split, which
        // leaves a sheet path containing '=' whole. Unknown names with a value also pass here and
        // are refused by the chain below.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (arg == "--png" || arg == "--text" || arg == "--scale" || arg == "--baseline") {
            if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
            // The next argument is taken as it stands, even if it starts with a dash: "--text
            // --png" draws the text "--png".
            value = argv[++i];
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return UsageError("unknown option " + arg);
        } else if (!sheetPath.empty()) {
            return UsageError("unexpected argument '" + arg + "' (one sheet at a time)");
        } else {
            sheetPath = arg;
            continue;
        }
        // From here arg holds the bare option name and value its text. A repeated --png, --scale
        // or --baseline replaces the earlier one, while each --text adds a line.
        if (arg == "--png") pngPath = value;
        else if (arg == "--text") texts.push_back(value);
        else if (arg == "--scale") {
            if (!ParseNumber(value, scale, 1, 32))
                return UsageError("--scale must be a whole number 1 to 32, not '" + value + "'");
            scaleGiven = true;
        } else if (arg == "--baseline") {
            // The sheet's cell size is not known yet, so this bounds the row by the largest cell;
            // the exact check follows once the sheet is loaded.
            if (!ParseNumber(value, baseline, 0, kMaxPixelSize - 1))
                return UsageError("--baseline must be a cell row 0 to " + std::to_string(kMaxPixelSize - 1) +
                                  ", not '" + value + "'");
        } else if (arg == "--list-empty") {
            // Only "--list-empty=something" gets this far, since the plain form was handled before
            // the split.
            return UsageError("--list-empty takes no value");
        } else {
            return UsageError("unknown option " + arg);
        }
    }
    if (sheetPath.empty()) return UsageError("no sheet given");
    // An empty name, as in "--png=", counts as no picture at all, so drawing options beside it are
    // refused too.
    if (pngPath.empty() && (!texts.empty() || scaleGiven || baseline >= 0))
        return UsageError("--text, --scale and --baseline draw into the --png file; give --png too");

    std::string error;
    std::vector<uint8_t> file;
    SheetImage sheet(0, 0);
    int bits = 0;
    if (!hostkit::ReadRegularFile(sheetPath, kMaxSheetFileBytes, file, error) ||
        !SheetImage::DecodeBmp(file, sheet, bits, error)) {
        std::fprintf(stderr, "fontsheet-view: %s: %s\n", sheetPath.c_str(), error.c_str());
        return 1;
    }
    // The cell size is not taken from the header but derived from the height. The division drops a
    // remainder, so multiplying back rejects heights that are no whole number of cells. The width
    // must then match for this cell size and bit depth.
    const int size = sheet.Height() / kCellRows;
    if (size * kCellRows != sheet.Height() || size < kMinPixelSize || size > kMaxPixelSize ||
        sheet.Width() != SheetWidth(size, bits)) {
        std::fprintf(stderr, "fontsheet-view: %s: %d x %d is not the size of a GBK sheet\n", sheetPath.c_str(),
                     sheet.Width(), sheet.Height());
        return 1;
    }
    if (baseline >= size)
        return UsageError("--baseline " + std::to_string(baseline) + " lies outside the sheet's " +
                          std::to_string(size) + "-pixel cells");
    std::vector<CodePoint> valid = ValidGbkDoubleByteCodes(error);
    if (valid.empty()) {
        std::fprintf(stderr, "fontsheet-view: %s\n", error.c_str());
        return 1;
    }

    std::printf("%s: %d x %d, %d bit%s per pixel, %d-pixel cells, %zu bytes\n", sheetPath.c_str(), sheet.Width(),
                sheet.Height(), bits, bits == 1 ? "" : "s", size, file.size());

    // Every pixel outside the cells of printable ASCII and valid double-byte codes must be empty.
    std::vector<uint8_t> expected(static_cast<size_t>(sheet.Width()) * sheet.Height(), 0);
    // Marks only the columns the character advances over, so a single-byte code covers just the
    // left half: in a 16-pixel cell 'A' marks columns 0 to 7. Ink to the right of that is later
    // counted as stray.
    auto mark = [&](uint32_t code) {
        const CellOrigin o = CellOf(code, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < CellWidth(code, size); ++x)
                expected[static_cast<size_t>(o.y + y) * sheet.Width() + o.x + x] = 1;
    };
    // The range starts out inverted so that the first inked glyph sets both ends. If no
    // double-byte cell holds ink it is printed that way, as "16..-1" for 16-pixel cells.
    int asciiInk = 0, inkTop = size, inkBottom = -1;
    // 0x21 to 0x7E are the 94 codes the report names. The space, 0x20, is left out, so ink in its
    // cell counts as stray.
    for (uint32_t c = 0x21; c <= 0x7E; ++c) {
        mark(c);
        asciiInk += Inspect(sheet, c, size).inkPixels > 0;
    }
    int doubleInk = 0;
    std::vector<CodePoint> empty;
    for (const CodePoint& c : valid) {
        mark(c.code);
        Cell cell = Inspect(sheet, c.code, size);
        // Empty cells must stay out of the range: their top of -1 would pull inkTop below the
        // first row.
        if (cell.inkPixels) {
            ++doubleInk;
            inkTop = std::min(inkTop, cell.top);
            inkBottom = std::max(inkBottom, cell.bottom);
        } else {
            empty.push_back(c);
        }
    }
    // Goes over every pixel of the sheet, not cell by cell, so that padding and undefined codes
    // are covered too. Any count above zero makes the exit status 1.
    long stray = 0;
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            if (sheet.At(x, y) && !expected[static_cast<size_t>(y) * sheet.Width() + x]) ++stray;

    // Adds up, for each cell row, the inked pixels of all valid double-byte glyphs. A pixel counts
    // as one whatever its grey level.
    std::vector<long> rowInk(size, 0);
    for (const CodePoint& c : valid) {
        const CellOrigin o = CellOf(c.code, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) rowInk[y] += sheet.At(o.x + x, o.y + y) != 0;
    }

    std::printf("printable ASCII cells with ink: %d of 94\n", asciiInk);
    std::printf("valid double-byte cells with ink: %d of %zu (%zu empty)\n", doubleInk, valid.size(), empty.size());
    std::printf("ink rows used by double-byte glyphs: %d..%d\n", inkTop, inkBottom);
    std::printf("ink pixels per cell row (double-byte):");
    for (int y = 0; y < size; ++y) std::printf(" %ld", rowInk[y]);
    std::printf("\nink outside those cells (other single bytes, right halves, invalid codes, padding): %ld pixels\n",
                stray);
    if (listEmpty || empty.size() <= 40) {
        // Six entries go on a line: entries 0, 6, 12 and so on start a new one, the others follow
        // after two spaces.
        for (size_t i = 0; i < empty.size(); ++i)
            std::printf("%s%04X U+%04X", i % 6 ? "  " : "\n  ", empty[i].code, static_cast<unsigned>(empty[i].unicode));
        if (!empty.empty()) std::printf("\n");
    }

    if (pngPath.empty()) return stray ? 1 : 0;
    if (texts.empty()) texts.push_back("ABC xyz 123 gjpqy");
    std::vector<std::vector<uint32_t>> lines;
    int longest = 0;
    for (const std::string& t : texts) {
        std::vector<uint32_t> codes;
        if (!ToGbk(t, codes)) {
            std::fprintf(stderr, "fontsheet-view: '%s' cannot be written in GBK\n", t.c_str());
            return 1;
        }
        int advance = 0;
        // With 16-pixel cells, one ASCII letter and one double-byte character advance 8 + 16 = 24
        // pixels.
        for (uint32_t c : codes) advance += CellWidth(c, size);
        longest = std::max(longest, advance);
        lines.push_back(std::move(codes));
    }
    const int margin = size / 2;
    // Margins surround the lines and separate them. With 16-pixel cells, a margin of 8, a longest
    // line of 24 and scale 4, two lines give (24 + 16) * 4 = 160 by (2 * 24 + 8) * 4 = 224 pixels.
    // The sums use 64 bits so that they can be compared with the limits before being narrowed to
    // int.
    const int64_t wide = (int64_t(longest) + 2 * margin) * scale,
                  high = (int64_t(lines.size()) * (size + margin) + margin) * scale;
    if (wide > kMaxPictureSide || high > kMaxPictureSide || wide * high > kMaxPicturePixels) {
        std::fprintf(stderr,
                     "fontsheet-view: the picture of these lines would be %lld x %lld pixels, more than %d on a "
                     "side or %lld in all; give shorter or fewer --text lines or a smaller --scale\n",
                     static_cast<long long>(wide), static_cast<long long>(high), kMaxPictureSide,
                     static_cast<long long>(kMaxPicturePixels));
        return 1;
    }
    const int w = static_cast<int>(wide), h = static_cast<int>(high);
    // Everything starts white, and the margins stay so, because only cells are painted below.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
    // Takes unmagnified coordinates and fills a block of scale x scale pixels: at scale 4, put(8,
    // 9) covers columns 32 to 35 and rows 36 to 39.
    auto put = [&](int px, int py, uint8_t r, uint8_t g, uint8_t b) {
        for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
                uint8_t* p = &rgb[(static_cast<size_t>(py * scale + sy) * w + px * scale + sx) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
    };
    for (size_t l = 0; l < lines.size(); ++l) {
        int penX = margin;
        const int top = margin + static_cast<int>(l) * (size + margin);
        int n = 0;
        for (uint32_t c : lines[l]) {
            const int cw = CellWidth(c, size);
            const CellOrigin o = CellOf(c, size);
            // The count restarts on each line, so every line opens with the lighter cell.
            const bool shade = n++ % 2;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < cw; ++x) {
                    const int v = sheet.At(o.x + x, o.y + y);
                    const int bg = shade ? 225 : 240;
                    // Runs from the cell's background at v = 0 down to black at v = 15. On the
                    // lighter cell, v = 8 gives 240 - 128 = 112.
                    const int ink = bg - v * bg / 15;
                    // The tint goes only on empty pixels, so glyph ink crossing the baseline row
                    // stays visible. Other empty pixels get full blue, which sets the cell off
                    // from the white margin, while ink is neutral grey.
                    if (y == baseline && v == 0) put(penX + x, top + y, 255, 170, 170);
                    else put(penX + x, top + y, ink, ink, v ? ink : 255);
                }
            penX += cw;
        }
    }
    if (!WritePng(pngPath, w, h, rgb, error)) {
        std::fprintf(stderr, "fontsheet-view: cannot write '%s': %s\n", pngPath.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", pngPath.c_str());
    // Writing the picture does not hide a bad sheet: stray ink still gives 1.
    return stray ? 1 : 0;
}

int main(int argc, char** argv) {
    // bad_alloc derives from std::exception, so its handler has to come first. Both handlers fall
    // through to the return of 1.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("fontsheet-view: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontsheet-view: %s\n", e.what());
    }
    return 1;
}
