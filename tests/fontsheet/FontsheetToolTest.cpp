// The fontsheet tool, run as a user runs it, on fixture fonts the tests write: where
// glyphs land in the sheet (cells, baselines, half-width single bytes, bit and nibble
// order, bottom-up rows), which font each code comes from, that a run is reproducible
// to the byte, and how bad arguments and bad fonts are reported.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fontsheet/BdfFixture.h"
#include "fontsheet/SheetFile.h"

namespace fs = std::filesystem;

namespace {

// A 12 x 12 probe: a diagonal from the top-left, plus ink at x = 9 of the top row.
// Flipped rows, mirrored bits or a shifted cell all change it.
const std::vector<std::string> kProbe = {
    "#........#..", ".#..........", "..#.........", "...#........", "....#.......", ".....#......",
    "......#.....", ".......#....", "........#...", ".........#..", "..........#.", "...........#",
};
// A second design, so that the tests can tell which font a glyph came from.
const std::vector<std::string> kBox = {
    "############", "#..........#", "#..........#", "#..........#", "#..........#", "#..........#",
    "#..........#", "#..........#", "#..........#", "#..........#", "#..........#", "############",
};
// A glyph that exists but has no ink, which is not the same as a missing glyph.
const std::vector<std::string> kBlank(12, "............");
// Half-width: six columns.
const std::vector<std::string> kHalf = {
    "#.....", ".#....", "..#...", "...#..", "....#.", ".....#",
    "#.....", ".#....", "..#...", "...#..", "....#.", ".....#",
};
const std::vector<std::string> kWide = {"########"};  // eight columns, too wide for a half cell

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument becomes '' and so
// still counts as an argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What one run left behind. The exit code stays -1 when the command did not end by a normal exit.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Gives each test a directory of its own with three small fonts in it, and runs the real tools
// there through the shell. The fonts overlap on purpose, so that the sheet shows which one each
// glyph was taken from.
class FontsheetTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("fontsheet-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);

        // The main font: the probe for three codes spread over the sheet, an empty glyph
        // for U+3042 (the fallback draws it), a single byte too wide for its half cell, and
        // glyphs for 'A' and U+00C1 which must not reach the sheet.
        BdfFont main;
        // A yOffset of -2 puts the bottom row two below the baseline, so the 12 rows reach 10
        // above it and fill a 12-pixel cell exactly.
        for (char32_t c : {U'\u554A', U'\u4E02', U'\uFA0C'}) main.glyphs.push_back({c, 12, 0, -2, kProbe});
        main.glyphs.push_back({U'\u3042', 12, 0, -2, kBlank});
        // One row of ink whose lower edge is 4 above the baseline, to check both the cut at the
        // cell's edge and the height.
        main.glyphs.push_back({U'B', 8, 0, 4, kWide});
        // A box, so that 'A' looks wrong in the sheet if the main font is used in place of the
        // ASCII font.
        main.glyphs.push_back({U'A', 6, 0, -2, kBox});
        main.glyphs.push_back({U'\u00C1', 6, 0, -2, kHalf});
        ASSERT_TRUE(WriteBdf(Path("main.bdf"), main));

        BdfFont fallback;
        // U+554A is in the main font too and must lose here. U+4E04 is in this font alone, and
        // U+3042 has ink only here.
        for (char32_t c : {U'\u554A', U'\u4E04', U'\u3042'}) fallback.glyphs.push_back({c, 12, 0, -2, kBox});
        ASSERT_TRUE(WriteBdf(Path("fallback.bdf"), fallback));

        BdfFont ascii;
        ascii.glyphs.push_back({U'A', 6, 0, -2, kHalf});
        ASSERT_TRUE(WriteBdf(Path("ascii.bdf"), ascii));
    }
    void TearDown() override {
        // The error_code form does not throw, so a failed clean-up cannot fail a test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    ToolRun Tool(const std::vector<std::string>& args) const { return Run(FONTSHEET_EXE, args); }
    // Runs a program with its output sent to two files and reads them back. Each run overwrites
    // those files, which is why the text is copied into the result. Every argument and path is
    // quoted, so spaces and quotes reach the tool unchanged.
    ToolRun Run(const std::string& exe, const std::vector<std::string>& args) const {
        std::string command = Quote(exe);
        for (const std::string& a : args) command += " " + Quote(a);
        command += " >" + Quote(Path("stdout")) + " 2>" + Quote(Path("stderr"));
        ToolRun r;
        const int status = std::system(command.c_str());
        // std::system returns a wait status here, not an exit code, so it has to be unpacked.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(Path("stdout"));
        r.err = Slurp(Path("stderr"));
        return r;
    }
    // Reads a whole file as bytes. A file that cannot be opened gives an empty string and no
    // error, so tests that compare two files must first make sure there is something in them.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The usual command line. The order of the two --font options is part of the test: main comes
    // first and wins wherever both fonts have ink.
    std::vector<std::string> Standard(const std::string& output, int depth = 1) const {
        return {"--size",  "12",
                "--depth", std::to_string(depth),
                "--ascii", Path("ascii.bdf"),
                "--font",  Path("main.bdf"),
                "--font",  Path("fallback.bdf"),
                "-o",      Path(output)};
    }

    // The cell's pixels as rows of '.' and '#', as wide as given.
    static std::vector<std::string> CellRows(const SheetFile& s, uint32_t code, int width) {
        // Any coverage above 0 becomes '#', so this shows shape and place but not the grey level.
        // The cell height is fixed at 12.
        std::vector<std::string> rows;
        for (int y = 0; y < 12; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += s.CellPixel(code, 12, x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    fs::path dir_;
};

TEST_F(FontsheetTool, WritesTheHeaderTheDisplayReads) {
    struct Case {
        int depth;
        int32_t width;        // 191 cells of 12, widened until rows end on 32 bits
        uint32_t dataOffset;  // after the palette
    } cases[] = {{1, 2304, 14 + 40 + 2 * 4}, {4, 2296, 14 + 40 + 16 * 4}};
    // 191 cells of 12 are 2292 pixels. At 1 bit a row must be a multiple of 32 pixels, giving
    // 2304; at 4 bits a multiple of 8, giving 2296. The palette of 2 or 16 four-byte entries moves
    // the pixels to offset 62 or 118.
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        ASSERT_EQ(Tool(Standard("sheet.bmp", c.depth)).exitCode, 0);
        SheetFile s;
        ASSERT_TRUE(s.Load(Path("sheet.bmp")));
        EXPECT_EQ(s.bytes[0], 'B');
        EXPECT_EQ(s.bytes[1], 'M');
        // The file size as the header states it, against the bytes really there.
        EXPECT_EQ(s.U32(2), s.bytes.size());
        EXPECT_EQ(s.dataOffset, c.dataOffset);
        EXPECT_EQ(s.U32(14), 40u);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, 129 * 12);
        EXPECT_EQ(s.bitsPerPixel, c.depth);
        EXPECT_EQ(s.U32(30), 0u);  // uncompressed
        // The number of palette colours in use, 2 or 16.
        EXPECT_EQ(s.U32(46), 1u << c.depth);
        EXPECT_EQ(s.rowBytes % 4, 0u) << "a standard BMP pads rows to 32 bits; the display does not";
        EXPECT_EQ(s.dataOffset + static_cast<size_t>(s.rowBytes) * s.height, s.bytes.size());
    }
}

TEST_F(FontsheetTool, PutsEachCodeInItsCellFromTheFirstFontWithInk) {
    ASSERT_EQ(Tool(Standard("sheet.bmp")).exitCode, 0);
    SheetFile s;
    ASSERT_TRUE(s.Load(Path("sheet.bmp")));
    struct Case {
        uint32_t code;
        const std::vector<std::string>* rows;
        const char* why;
    } cases[] = {
        {0xB0A1, &kProbe, "U+554A: row 50, column 97; the main font wins over the fallback"},
        {0x8140, &kProbe, "U+4E02: the first double-byte row (3), column 0"},
        {0xFE40, &kProbe, "U+FA0C: the last row (128)"},
        {0x8141, &kBox, "U+4E04: only the fallback has it"},
        {0xA4A2, &kBox, "U+3042: the main font's glyph is empty, the fallback's is not"},
    };
    // Adds up the ink of every expected glyph, so that the count over the whole sheet below can
    // prove there is none elsewhere. Three probes of 13 and two boxes of 44 make 127.
    long expectedInk = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CellRows(s, c.code, 12), *c.rows);
        for (const std::string& row : *c.rows) expectedInk += std::count(row.begin(), row.end(), '#');
    }
    // Single bytes fill the left half of their cell: 'A' from the ASCII font (not the
    // main font's box); 'B', eight columns wide, is cut to six and stands on the baseline.
    std::vector<std::string> halfA = kHalf;
    EXPECT_EQ(CellRows(s, 'A', 6), halfA);
    std::vector<std::string> cutB(12, "......");
    // The cell has 10 rows above the baseline and the glyph's lower edge is 4 above it, so its
    // single row is row 10 - 4 - 1 = 5.
    cutB[10 - 5] = "######";
    EXPECT_EQ(CellRows(s, 'B', 6), cutB);
    // 'A' has one pixel in each of its 12 rows and the cut 'B' has six, which brings the total to
    // 145.
    expectedInk += 12 + 6;

    // Nothing else has ink: not U+00C1 (single bytes outside 0x21..0x7E stay blank), not
    // the right half of a single-byte cell, not the padding columns.
    long ink = 0;
    // Runs over the full width, padding columns included, not just over the cells.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) ink += s.Pixel(x, y) != 0;
    EXPECT_EQ(ink, expectedInk);
}

TEST_F(FontsheetTool, StoresRowsBottomUpWithTheLeftmostPixelInTheHighBits) {
    // The 4-bit font carries every coverage level in the top row of U+4E02 (cell at x = 0).
    BdfFont gray;
    // Grey input serves both depths: at 4 bits the levels must arrive unchanged, and at 1 bit they
    // show where the threshold lies.
    gray.bitsPerPixel = 4;
    gray.glyphs.push_back(
        {U'\u4E02',
         12,
         0,
         -2,
         {"123456789ABC", "............", "............", "............", "............", "............",
          "............", "............", "............", "............", "............", "#..........."}});
    ASSERT_TRUE(WriteBdf(Path("gray.bdf"), gray));
    for (int depth : {1, 4}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        ASSERT_EQ(
            Tool({"--size", "12", "--depth", std::to_string(depth), "--font", Path("gray.bdf"), "-o", Path("gray.bmp")})
                .exitCode,
            0);
        SheetFile s;
        ASSERT_TRUE(s.Load(Path("gray.bmp")));
        // The cell's top row (image row 36) is stored row height - 37, near the end of the
        // pixel array; its bottom row (image row 47) is stored eleven rows earlier.
        const size_t top = s.dataOffset + static_cast<size_t>(s.height - 36 - 1) * s.rowBytes;
        // The sheet is 129 * 12 = 1548 rows high, so image row 47 is stored as row 1500 and row 36
        // as row 1511.
        const size_t bottom = s.dataOffset + static_cast<size_t>(s.height - 47 - 1) * s.rowBytes;
        if (depth == 4) {
            // High nibble first: pixel 3 (coverage 4) is the low nibble of the second byte.
            const uint8_t expected[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(s.bytes[top + i], expected[i]) << "byte " << i;
            // The '#' at x = 0 is full coverage, 15, in the high nibble; its neighbour is empty.
            EXPECT_EQ(s.bytes[bottom], 0xF0);
        } else {
            // Coverage 8 and above is ink; x = 9 is bit 0x40 of the second byte.
            EXPECT_EQ(s.bytes[top], 0x01);  // pixel 7 (coverage 8)
            // Pixels 8 to 11 have coverage 9 to 12 and are all ink; the low four bits belong to
            // the next cell, which is empty.
            EXPECT_EQ(s.bytes[top + 1], 0xF0);
            EXPECT_EQ(s.bytes[bottom], 0x80);
        }
        // Reads the same bottom-left pixel through SheetFile, so the helper the other tests rely
        // on is checked against the raw bytes.
        EXPECT_EQ(s.CellPixel(0x8140, 12, 0, 11), depth == 4 ? 15 : 1);
    }
}

TEST_F(FontsheetTool, PlacesGlyphsOnTheBaselinesAsked) {
    // The probe rests two rows below the baseline: with 10 rows above it fills the cell.
    struct Case {
        std::vector<std::string> args;
        // Positive is down. A baseline of 11 leaves one row more above it than the probe needs,
        // hence 1; a baseline of 9 gives -1.
        int doubleByteShift;  // rows the probe moves down from its place at baseline 10
        int singleByteShift;
        const char* baselineLine;
    } cases[] = {
        {{}, 0, 0, "baseline: 10 rows above it (auto), single-byte 10 (auto)"},
        {{"--baseline", "10"}, 0, 0, "baseline: 10 rows above it, single-byte 10"},
        {{"--baseline", "11"}, 1, 1, "baseline: 11 rows above it, single-byte 11"},
        {{"--baseline", "9", "--ascii-baseline", "10"}, -1, 0, "baseline: 9 rows above it, single-byte 10"},
        {{"--baseline", "10", "--ascii-baseline", "auto"}, 0, 0, "baseline: 10 rows above it, single-byte 10 (auto)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--size",          "12",     "--depth",        "1",  "--ascii",
                                         Path("ascii.bdf"), "--font", Path("main.bdf"), "-o", Path("sheet.bmp")};
        // The extra options go after the standard ones, including after -o, so their place on the
        // command line must not matter.
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.baselineLine);
        ToolRun r = Tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.baselineLine), std::string::npos) << r.out;
        SheetFile s;
        ASSERT_TRUE(s.Load(Path("sheet.bmp")));
        // Builds the expected picture by moving the rows. A row pushed out of the cell is lost and
        // the gap stays empty: moved by 1, row 11 disappears and row 0 is blank.
        auto shifted = [](const std::vector<std::string>& rows, int by) {
            std::vector<std::string> out(rows.size(), std::string(rows[0].size(), '.'));
            for (int y = 0; y < static_cast<int>(rows.size()); ++y)
                if (y + by >= 0 && y + by < static_cast<int>(rows.size())) out[y + by] = rows[y];
            return out;
        };
        EXPECT_EQ(CellRows(s, 0xB0A1, 12), shifted(kProbe, c.doubleByteShift));
        EXPECT_EQ(CellRows(s, 'A', 6), shifted(kHalf, c.singleByteShift));
        // Each glyph fills its cell exactly, so any shift pushes ink over the edge and the tool
        // has to report it.
        if (c.doubleByteShift || c.singleByteShift) {
            EXPECT_NE(r.out.find("ink cut off at the cell's edge"), std::string::npos);
        }
    }

    // A font one row taller above the baseline: auto moves the baseline to keep its top row.
    BdfFont tall;
    // With yOffset -1 the 12 rows reach 11 above the baseline. A fixed baseline of 10 would cut
    // the top row; auto has to choose 11 and keep the whole probe.
    tall.glyphs.push_back({U'\u554A', 12, 0, -1, kProbe});
    ASSERT_TRUE(WriteBdf(Path("tall.bdf"), tall));
    ToolRun r = Tool(
        {"--size", "12", "--depth", "1", "--baseline", "auto", "--font", Path("tall.bdf"), "-o", Path("tall.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("baseline: 11 rows above it (auto)"), std::string::npos) << r.out;
    SheetFile s;
    ASSERT_TRUE(s.Load(Path("tall.bmp")));
    EXPECT_EQ(CellRows(s, 0xB0A1, 12), kProbe);
}

TEST_F(FontsheetTool, SummarisesWhichFontGaveWhichCodes) {
    ToolRun r = Tool(Standard("sheet.bmp"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Searches the output for a pattern and prints the whole output when it is not found, which a
    // bare true or false would not do.
    auto has = [&](const std::string& pattern) {
        return std::regex_search(r.out, std::regex(pattern)) ? ::testing::AssertionSuccess()
                                                             : ::testing::AssertionFailure() << r.out;
    };
    EXPECT_TRUE(has("valid double-byte codes \\(iconv GBK\\): 21791\n"));
    // A code counts only for the font that supplied it, so U+554A is in this 3 and not in the
    // fallback's 2, although both fonts have it.
    EXPECT_TRUE(has("\n +3  [^\n]*main\\.bdf \\("));      // U+554A, U+4E02, U+FA0C
    EXPECT_TRUE(has("\n +2  [^\n]*fallback\\.bdf \\("));  // U+4E04, U+3042
    // 21791 valid codes less the 3 and 2 found above.
    EXPECT_TRUE(has("\n +21786  missing\n"));
    EXPECT_TRUE(has("single-byte codes 0x21..0x7E: 94\n +1  [^\n]*ascii\\.bdf \\([^\n]*\n +1  [^\n]*main\\.bdf"));
    // 94 single bytes less 'A' and 'B'. U+00C1 is outside the range and not counted.
    EXPECT_TRUE(has("\n +92  missing\n"));
    // 21786 double-byte and 92 single-byte codes together. The list starts with the single bytes.
    EXPECT_TRUE(has("missing codes \\(21878\\):\n  21 U\\+0021  22 U\\+0022"));
    // 21878 - 21838 = 40, so the short list stops after forty codes.
    EXPECT_TRUE(has("\\.\\.\\. 21838 more"));
    // Only 'B' loses ink, being eight columns wide in a six-column half cell.
    EXPECT_TRUE(has("glyphs cut off \\(1\\):\n  42 U\\+0042\n"));

    r = Tool([&] {
        auto args = Standard("sheet.bmp");
        args.push_back("--list-missing");
        return args;
    }());
    // With the full list asked for, the closing count must be gone and a code from near the end of
    // the sheet must appear.
    EXPECT_EQ(r.out.find(" more\n"), std::string::npos);
    EXPECT_NE(r.out.find("FE4F U+FA29"), std::string::npos);
}

TEST_F(FontsheetTool, ReadsGzippedFonts) {
    // X11 bitmap fonts ship gzipped; the sheet must not depend on it.
    const std::string plain = Slurp(Path("main.bdf"));
    // Binary mode at compression level 9. The level affects the size only, not the text the tool
    // gets back.
    gzFile gz = gzopen(Path("main.bdf.gz").c_str(), "wb9");
    ASSERT_NE(gz, nullptr);
    // gzwrite returns the number of uncompressed bytes taken, so it must equal the plain size.
    ASSERT_EQ(gzwrite(gz, plain.data(), static_cast<unsigned>(plain.size())), static_cast<int>(plain.size()));
    // Closing writes out what is still buffered; before that the file on disk is incomplete.
    ASSERT_EQ(gzclose(gz), Z_OK);
    ASSERT_EQ(Tool({"--size", "12", "--depth", "1", "--font", Path("main.bdf"), "-o", Path("plain.bmp")}).exitCode, 0);
    ToolRun r = Tool({"--size", "12", "--depth", "1", "--font", Path("main.bdf.gz"), "-o", Path("gzipped.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole sheets.
    EXPECT_TRUE(Slurp(Path("plain.bmp")) == Slurp(Path("gzipped.bmp")));

    // Cut short: the tool says so rather than reading half a font.
    const std::string whole = Slurp(Path("main.bdf.gz"));
    // The unnamed stream is destroyed at the end of this statement, so the file is complete and
    // closed before the tool starts. Half the bytes keep the gzip header intact and break off in
    // the data.
    std::ofstream(Path("cut.bdf.gz"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    r = Tool({"--size", "12", "--depth", "1", "--font", Path("cut.bdf.gz"), "-o", Path("cut.bmp")});
    // 1 and not 2: the command line was in order and the font was at fault.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the gzip data is damaged or cut short"), std::string::npos) << r.err;
}

TEST_F(FontsheetTool, GivesTheSameBytesEveryRun) {
    for (int depth : {1, 4}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        ASSERT_EQ(Tool(Standard("first.bmp", depth)).exitCode, 0);
        // A second output name as well as a second run, so a sheet that carried its own file name
        // would be caught.
        ASSERT_EQ(Tool(Standard("second-with-another-name.bmp", depth)).exitCode, 0);
        const std::string first = Slurp(Path("first.bmp")), second = Slurp(Path("second-with-another-name.bmp"));
        // Slurp gives an empty string for a missing file, and two of those would compare equal.
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == second) << "the two runs differ";
    }
}

TEST_F(FontsheetTool, ReportsBadArgumentsAndFonts) {
    // Opens as a file but is no font, which sets it apart from the missing font in the table
    // below.
    std::ofstream(Path("notafont.ttf")) << "this is not a font\n";
    const std::string font = Path("main.bdf"), out = Path("out.bmp");
    // Exit code 2 goes with a command line that cannot be carried out as written, 1 with a font or
    // an output file that fails. Each row changes one thing in an otherwise complete command, so
    // the message can have only one cause.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 2, "--size is required"},
        {{"--size", "12", "--font", font, "-o", out}, 2, "--depth is required"},
        {{"--size", "12", "--depth", "1", "-o", out}, 2, "at least one --font is required"},
        {{"--size", "12", "--depth", "1", "--font", font}, 2, "-o (the sheet to write) is required"},
        {{"--size", "1", "--depth", "1", "--font", font, "-o", out}, 2, "unsupported size '1'"},
        {{"--size", "33", "--depth", "1", "--font", font, "-o", out}, 2, "unsupported size '33'"},
        {{"--size", "twelve", "--depth", "1", "--font", font, "-o", out}, 2, "unsupported size 'twelve'"},
        {{"--size", "12", "--depth", "8", "--font", font, "-o", out}, 2, "--depth must be 1 or 4"},
        {{"--size", "12", "--depth", "1", "--baseline", "13", "--font", font, "-o", out},
         2,
         "lies outside a 12-pixel cell"},
        {{"--size", "12", "--depth", "1", "--baseline", "low", "--font", font, "-o", out},
         2,
         "--baseline must be a row number"},
        {{"--size", "12", "--depth", "1", "--hinting", "full", "--font", font, "-o", out}, 2, "--hinting must be"},
        {{"--size", "12", "--depth", "1", "--font", font, "--colour", "red", "-o", out}, 2, "unknown option --colour"},
        {{"--size", "12", "--depth", "1", "--font", font, "stray", "-o", out}, 2, "unexpected argument 'stray'"},
        {{"--size", "12", "--depth", "1", "--font"}, 2, "option --font needs a value"},
        {{"--size", "12", "--depth", "1", "--font", Path("missing.bdf"), "-o", out}, 1, "cannot open font '"},
        {{"--size", "12", "--depth", "1", "--font", Path("notafont.ttf"), "-o", out},
         1,
         "not a font format FreeType can read"},
        {{"--size", "12", "--depth", "1", "--font", font + ":3", "-o", out}, 1, "has no face 3; its 1 face is:"},
        {{"--size", "16", "--depth", "1", "--font", font, "-o", out}, 1, "has no 16-pixel strike (it has 12 pixels)"},
        {{"--size", "12", "--depth", "1", "--font", font, "--ascii", Path("missing.bdf"), "-o", out},
         1,
         "cannot open font '"},
        {{"--size", "12", "--depth", "1", "--font", font, "-o", Path("no/such/dir/out.bmp")}, 1, "cannot write '"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += " " + a;
        SCOPED_TRACE("fontsheet" + joined);
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // rfind with position 0 matches at the very start only, so the message must begin with the
        // tool's name.
        EXPECT_EQ(r.err.rfind("fontsheet: ", 0), 0u) << r.err;
        // All rows that name this output share the one path, and no row may create it, so a sheet
        // from an earlier row cannot hide here.
        EXPECT_FALSE(fs::exists(out)) << "a failed run wrote a sheet";
    }

    // Help that was asked for is not an error: it goes to standard output, leaves standard error
    // empty and exits with 0.
    ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: fontsheet --size N --depth 1|4", 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty());
}

TEST_F(FontsheetTool, BothToolsGiveTheirVersion) {
    for (const char* exe : {FONTSHEET_EXE, FONTSHEET_VIEW_EXE}) {
        SCOPED_TRACE(exe);
        ToolRun r = Run(exe, {"--version"});
        EXPECT_EQ(r.exitCode, 0);
        // The version macro is a string literal joined to its neighbours by the compiler, and the
        // newline after it makes sure nothing follows the version.
        EXPECT_NE(r.out.find("(d3ddisplay) " D3D_VERSION "\n"), std::string::npos) << r.out;
        EXPECT_TRUE(r.err.empty());
    }
}

TEST_F(FontsheetTool, ViewReportsBadArgumentsByName) {
    // A real sheet is needed, because some rows below are about options that are wrong only for
    // this sheet or come after it has been given.
    ASSERT_EQ(Tool(Standard("sheet.bmp")).exitCode, 0);
    const std::string sheet = Path("sheet.bmp"), png = Path("view.png");
    // The rows also cover how options are parsed: --scale=4x is the form with an equals sign, and
    // -1 after --baseline is taken as its value, not as another option. Baseline 12 is within the
    // general range 0 to 31 but a 12-pixel cell ends at row 11, so it can be refused only once the
    // cell size is known.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 2, "no sheet given"},
        {{sheet, "--png", png, "--scale", "0"}, 2, "--scale must be a whole number 1 to 32, not '0'"},
        {{sheet, "--png", png, "--scale=4x"}, 2, "--scale must be a whole number 1 to 32, not '4x'"},
        {{sheet, "--png", png, "--baseline", "-1"}, 2, "--baseline must be a cell row 0 to 31, not '-1'"},
        {{sheet, "--png", png, "--baseline", "12"}, 2, "--baseline 12 lies outside the sheet's 12-pixel cells"},
        {{sheet, "--text", "hi"}, 2, "give --png too"},
        {{sheet, "other.bmp"}, 2, "unexpected argument 'other.bmp'"},
        {{sheet, "--colour", "red"}, 2, "unknown option --colour"},
        {{sheet, "--png"}, 2, "option --png needs a value"},
        {{Path("missing.bmp")}, 1, "missing.bmp"},
        {{sheet, "--png", Path("no/such/dir/view.png")}, 1, "cannot write '"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += " " + a;
        SCOPED_TRACE("fontsheet-view" + joined);
        ToolRun r = Run(FONTSHEET_VIEW_EXE, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The viewer signs its messages with its own name, not the sheet maker's.
        EXPECT_EQ(r.err.rfind("fontsheet-view: ", 0), 0u) << r.err;
    }
    // The same sheet and output path with sound options, which shows that the refusals above came
    // from the arguments.
    ToolRun ok = Run(FONTSHEET_VIEW_EXE, {sheet, "--png", png, "--text", "A", "--scale", "2"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("wrote " + png), std::string::npos) << ok.out;
    ToolRun help = Run(FONTSHEET_VIEW_EXE, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: fontsheet-view SHEET.bmp", 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty());
}

}  // namespace
