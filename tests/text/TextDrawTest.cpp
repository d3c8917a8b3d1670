// Text through IDisplay on softdx with the font sheets in res/: where glyphs land
// at each size, boxes and their alignment, markup colours and styles, the
// anti-aliased style, closing and opening again, and the calls a line of text
// makes. White text on black with the 1-bit sheets is opaque, so those checks
// are exact.
#include "tests/text/TextFixture.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/HandleTable.h"
#include "image/Texture.h"
#include "tests/text/SheetFixture.h"
#include "text/BitmapFont.h"
#include "text/GlyphCache.h"
#include "text/GlyphReader.h"
#include "text/TextTables.h"

namespace {

const char kZhong[] = "\xD6\xD0";  // two GBK characters used throughout
const char kWen[] = "\xCE\xC4";

// The glyph of code as the sheet holds it, read with the module's sheet reader.
struct SheetGlyph {
    int size = 0;
    std::vector<uint8_t> pixels;
    bool at(int x, int y) const { return pixels[size_t(y) * size + x] != 0; }
};

SheetGlyph ReadGlyph(const char* path, int size, uint32_t code) {
    auto reader = std::make_unique<GlyphReader>();
    reader->pixelSize = size;
    reader->charset = &GBKRange;
    SheetGlyph glyph;
    glyph.size = size;
    if (OpenSheet(reader->sheet, path) != 0) return glyph;
    const GlyphBitmap& g = GetGlyph(*reader, code);
    glyph.pixels.assign(g.pixels, g.pixels + size * size);
    return glyph;
}

uint32_t Code(const char* text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    return p[0] < 0x81 ? p[0] : uint32_t(p[0]) << 8 | p[1];
}

TEST_F(TextTest, AbAtSize12PutsEachGlyphInItsCellAndNoInkElsewhere) {
    const auto frame = DrawFrame([&] { EXPECT_EQ(display->DrawText(10, 20, "AB", kWhite, 12), 0); });
    const SheetGlyph a = ReadGlyph("res/GBK12.bmp", 12, 'A'), b = ReadGlyph("res/GBK12.bmp", 12, 'B');
    ASSERT_EQ(a.pixels.size(), 144u) << "res/GBK12.bmp is missing";
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            bool ink = false;
            if (x >= 10 && x < 22 && y >= 20 && y < 32) ink |= a.at(x - 10, y - 20);
            if (x >= 16 && x < 28 && y >= 20 && y < 32) ink |= b.at(x - 16, y - 20);
            wrong += frame.at(x, y) != (ink ? kWhite : kBlack);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(InkIn(frame, 10, 20, 16, 32).empty()) << "'A' has ink";
    EXPECT_FALSE(InkIn(frame, 16, 20, 22, 32).empty()) << "'B' has ink";
    if (wrong) SaveFrame(frame, "ab12");
}

TEST_F(TextTest, Size13DrawsThe12PixelFontOneLowerWithA13PixelPen) {
    const std::string zhongWen = std::string(kZhong) + kWen;
    const auto at13 = DrawFrame([&] {
        display->DrawText(10, 20, zhongWen.c_str(), kWhite, 13);
        display->DrawText(100, 20, "AB", kWhite, 13);
    });
    const auto placed = DrawFrame([&] {
        display->DrawText(10, 21, kZhong, kWhite, 12);
        display->DrawText(23, 21, kWen, kWhite, 12);
        display->DrawText(100, 21, "A", kWhite, 12);
        display->DrawText(107, 21, "B", kWhite, 12);  // pen 106.5, snapped up
    });
    EXPECT_TRUE(SameFrame(at13, placed, "size13"));
    EXPECT_GT(InkCount(at13), 40);
}

TEST_F(TextTest, SizesPickTheFontAndScale) {
    // The glyph's ink at its font's own size, then at each size: inside the
    // drawn cell and as wide as the scaled ink (within the rounding of a pixel).
    auto inkAt = [&](int size) { return InkOf(DrawFrame([&] { display->DrawText(50, 60, kZhong, kWhite, size); })); };
    const InkBox base12 = inkAt(12), base16 = inkAt(16);
    ASSERT_FALSE(base12.empty());
    ASSERT_FALSE(base16.empty());
    struct Case {
        int size;
        int base;  // the font's pixel size
        int cell;  // side of the drawn glyph's rectangle
        int top;   // of the cell
    };
    for (const Case c : {Case{10, 12, 10, 60}, Case{13, 12, 12, 61}, Case{14, 12, 12, 61}, Case{15, 12, 15, 60},
                         Case{18, 16, 18, 60}, Case{20, 16, 20, 60}, Case{24, 16, 24, 60}}) {
        const InkBox& base = c.base == 12 ? base12 : base16;
        const InkBox ink = inkAt(c.size);
        ASSERT_FALSE(ink.empty()) << "size " << c.size;
        EXPECT_GE(ink.left, 50) << "size " << c.size;
        EXPECT_GE(ink.top, c.top) << "size " << c.size;
        EXPECT_LE(ink.right, 50 + c.cell) << "size " << c.size;
        EXPECT_LE(ink.bottom, c.top + c.cell) << "size " << c.size;
        const double scale = double(c.cell) / c.base;
        EXPECT_NEAR(ink.right - ink.left, (base.right - base.left) * scale, 1.5) << "size " << c.size;
        EXPECT_NEAR(ink.bottom - ink.top, (base.bottom - base.top) * scale, 1.5) << "size " << c.size;
    }
}

TEST_F(TextTest, Size24ScalesThe16PixelGlyph) {
    const SheetGlyph zhong = ReadGlyph("res/GBK16.bmp", 16, Code(kZhong));
    ASSERT_EQ(zhong.pixels.size(), 256u);
    const auto frame = DrawFrame([&] { display->DrawText(40, 30, kZhong, kWhite, 24); });
    // Point sampling: screen pixel i of the 24 takes texel floor((i + 0.5) x 2 / 3).
    // Where that lands exactly on a texel edge (i = 1, 4, 7, ...) either side is
    // right, so those rows and columns are left out.
    int compared = 0, wrong = 0;
    for (int i = 0; i < 24; ++i) {
        if ((2 * i + 1) % 3 == 0) continue;
        for (int j = 0; j < 24; ++j) {
            if ((2 * j + 1) % 3 == 0) continue;
            const bool ink = zhong.at((2 * j + 1) / 3, (2 * i + 1) / 3);
            wrong += frame.at(40 + j, 30 + i) != (ink ? kWhite : kBlack);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 16 * 16);
    EXPECT_EQ(wrong, 0);
    const InkBox ink = InkOf(frame);
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.right, 64);
    if (wrong) SaveFrame(frame, "size24");
}

TEST_F(TextTest, EmptyTinyAndOversizedTextDrawsNothingHarmful) {
    const auto frame = DrawFrame([&] {
        EXPECT_EQ(display->DrawText(10, 10, "", kWhite, 12), 0);
        EXPECT_EQ(display->DrawText(10, 10, nullptr, kWhite, 12), 0);
        for (int size : {1, 0, -12, INT32_MIN}) EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, size), 0) << size;
        EXPECT_EQ(display->DrawTextBox(10, 10, 200, 200, "AB", 12, -12, kWhite, 0), 0) << "size + spacing 0";
        EXPECT_EQ(display->DrawMarkedTextBox(10, 10, 200, 200, "AB", 12, -20, 0), 0) << "size + spacing < 0";
        EXPECT_EQ(display->DrawTextBox(10, 10, 200, 200, "AB", 1, 10, kWhite, 0), 0) << "size 1";
        EXPECT_EQ(display->DrawText(INT32_MAX, INT32_MIN, "AB", kWhite, INT32_MAX), 0) << "far off and huge";
        EXPECT_EQ(display->DrawText(INT32_MIN, INT32_MAX, "AB", kWhite, 16), 0);
    });
    EXPECT_EQ(InkCount(frame), 0);
}

TEST_F(TextTest, TextLeftOfAndAboveTheScreenKeepsItsPlace) {
    // A glyph at (-5, -3) is the glyph at (5, 7) moved by (-10, -10): snapping
    // does not shift it by a pixel on the far side of the origin.
    const auto partly = DrawFrame([&] { display->DrawText(-5, -3, kZhong, kWhite, 16); });
    const auto whole = DrawFrame([&] { display->DrawText(5, 7, kZhong, kWhite, 16); });
    int wrong = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) wrong += partly.at(x, y) != whole.at(x + 10, y + 10);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextTest, ALongLineIsCutAfter256Characters) {
    StartTrace();
    DrawFrame([&] { display->DrawText(0, 0, std::string(300, 'i').c_str(), kWhite, 12); });
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 256);
}

TEST_F(TextTest, A256ByteTextWithoutItsZeroIsNotReadPast) {
    // The text ends where readable memory ends: byte 257 would be a fault.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    auto* map = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
    char* text = map + page - kGlyphStringMax;
    std::memset(text, 'i', kGlyphStringMax);
    StartTrace();
    DrawFrame([&] { EXPECT_EQ(display->DrawText(0, 0, text, kWhite, 12), 0); });
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), kGlyphStringMax);
    munmap(map, 2 * page);
}

// ---- boxes -------------------------------------------------------------------------

TEST_F(TextTest, CentredBoxPlacesItsLines) {
    // Box 200 x 100 at (100, 50), size 16, spacing 4: step 20, two lines, block
    // offset (100 + 4 - 40) / 2 = 32; an 8-byte line is indented (200 - 64) / 2.
    int32_t result = 0;
    const auto box = DrawFrame([&] {
        result =
            display->DrawTextBox(100, 50, 200, 100, "line one\nline two", 16, 4, kWhite, ALIGN_HCENTER | ALIGN_VCENTER);
    });
    EXPECT_EQ(result, 32 + 2 * 20);
    const auto placed = DrawFrame([&] {
        display->DrawText(168, 82, "line one", kWhite, 16);
        display->DrawText(168, 102, "line two", kWhite, 16);
    });
    EXPECT_TRUE(SameFrame(box, placed, "centred"));
    EXPECT_GT(InkCount(box), 50);
}

TEST_F(TextTest, BoxAlignmentTable) {
    // Ten one-byte lines in a 100-high box at size 16, spacing 4: five fit.
    const std::string tenLines = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9";
    struct Case {
        const char* label;
        uint32_t flags;
        int offset;  // of the block
        int indent;  // of a one-byte line in a 200-wide box
    };
    const Case cases[] = {
        {"top left", 0, 0, 0},
        {"bottom", ALIGN_BOTTOM, 4, 0},
        {"vertical centre", ALIGN_VCENTER, 2, 0},
        {"both vertical flags centre", ALIGN_VCENTER | ALIGN_BOTTOM, 2, 0},
        {"right", ALIGN_RIGHT, 0, 192},
        {"horizontal centre", ALIGN_HCENTER, 0, 96},
        {"both horizontal flags centre", ALIGN_HCENTER | ALIGN_RIGHT, 0, 96},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        const auto box = DrawFrame(
            [&] { result = display->DrawTextBox(20, 30, 200, 100, tenLines.c_str(), 16, 4, kWhite, c.flags); });
        EXPECT_EQ(result, c.offset + 5 * 20) << c.label;
        const auto placed = DrawFrame([&] {
            for (int i = 0; i < 5; ++i) {
                const char line[2] = {char('0' + i), 0};
                display->DrawText(20 + c.indent, 30 + c.offset + i * 20, line, kWhite, 16);
            }
        });
        EXPECT_TRUE(SameFrame(box, placed, c.label));
    }
}

TEST_F(TextTest, BoxLinesOutsideTheHeightAreNotDrawn) {
    // A negative height fits "very many" lines, but none lies inside the box.
    const auto negative = DrawFrame([&] { display->DrawTextBox(20, 30, 200, -50, "a\nb", 16, 4, kWhite, 0); });
    EXPECT_EQ(InkCount(negative), 0);
    // Too narrow for two bytes: nothing, and 0.
    EXPECT_EQ(display->DrawTextBox(20, 30, 15, 100, "ab", 16, 4, kWhite, 0), 0);
}

// ---- markup ------------------------------------------------------------------------

TEST_F(TextTest, MarkedBoxDrawsEachRunInItsColour) {
    const uint32_t green = 0xFF00FF00, red = 0xFFFF0000;
    display->SetTextColor(0, green);
    display->SetTextColor(2, red);
    int32_t result = 0;
    const auto marked =
        DrawFrame([&] { result = display->DrawMarkedTextBox(30, 40, 400, 100, "Hi ~C2red~C0 back", 12, 3, 0); });
    EXPECT_EQ(result, 12 + 3);
    const auto placed = DrawFrame([&] {
        display->DrawText(30, 40, "Hi ", green, 12);
        display->DrawText(48, 40, "red", red, 12);
        display->DrawText(66, 40, " back", green, 12);
    });
    EXPECT_TRUE(SameFrame(marked, placed, "runs"));
    int redInk = 0, greenInk = 0;
    for (uint32_t p : marked.pixels) {
        redInk += p == red;
        greenInk += p == green;
    }
    EXPECT_GT(redInk, 10);
    EXPECT_GT(greenInk, 20);
}

TEST_F(TextTest, MarkedTextKeepsACharacterWhoseSecondByteIsATilde) {
    // 0x81 0x7E is one character; the "C1" after it is text, not a colour control.
    const char text[] =
        "\x81\x7E"
        "C1ab";
    const SheetGlyph glyph = ReadGlyph("res/GBK16.bmp", 16, 0x817E);
    ASSERT_EQ(glyph.pixels.size(), 256u);
    ASSERT_NE(std::count(glyph.pixels.begin(), glyph.pixels.end(), 1), 0) << "the sheet draws the character";
    display->SetTextColor(1, 0xFFFF0000);
    const auto marked = DrawFrame([&] { display->DrawMarkedTextBox(10, 10, 300, 100, text, 16, 0, 0); });
    const auto plain = DrawFrame([&] { display->DrawText(10, 10, text, kWhite, 16); });
    EXPECT_TRUE(SameFrame(marked, plain, "tilde-trail"));
    EXPECT_FALSE(InkIn(marked, 10, 10, 26, 26).empty()) << "the character itself";
}

TEST_F(TextTest, MarkedColourCarriesToTheNextLine) {
    display->SetTextColor(0, 0xFF0000FF);
    display->SetTextColor(1, 0xFFFFFF00);
    const auto marked = DrawFrame([&] { display->DrawMarkedTextBox(10, 10, 300, 100, "Title~C1\nBody", 16, 2, 0); });
    const auto placed = DrawFrame([&] {
        display->DrawText(10, 10, "Title", 0xFF0000FF, 16);
        display->DrawText(10, 28, "Body", 0xFFFFFF00, 16);
    });
    EXPECT_TRUE(SameFrame(marked, placed, "title-body"));
}

TEST_F(TextTest, MarkedStyleSwitchesInMidLineAndIsRestored) {
    const std::string text = std::string("ab~F1") + kZhong + "~F0cd";
    const auto marked = DrawFrame([&] { display->DrawMarkedTextBox(10, 10, 300, 100, text.c_str(), 16, 0, 0); });
    EXPECT_EQ(display->SetFontStyle(0), 0) << "the style is as it was";
    const auto placed = DrawFrame([&] {
        display->DrawText(10, 10, "ab", kWhite, 16);
        display->SetFontStyle(1);
        display->DrawText(26, 10, kZhong, kWhite, 16);
        display->SetFontStyle(0);
        display->DrawText(42, 10, "cd", kWhite, 16);
    });
    EXPECT_TRUE(SameFrame(marked, placed, "style"));

    display->SetFontStyle(1);
    display->DrawMarkedTextBox(10, 10, 300, 100, "~F0x", 16, 0, 0);
    EXPECT_EQ(display->SetFontStyle(1), 1) << "style 1 restored after a box that switched to 0";
}

TEST_F(TextTest, MarkedTextLongerThanTheBufferIsCut) {
    StartTrace();
    const std::string text(5000, 'x');
    DrawFrame([&] { display->DrawMarkedTextBox(0, 0, 640, 480, text.c_str(), 12, 0, 0); });
    // 999 bytes in lines of 106: nine full lines and one of 45, one draw per byte.
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 999);
}

TEST_F(TextTest, MarkedLeadBytesBeforeLineFeedsStayInsideTheBuffer) {
    // The wrap takes a lead byte and the line feed after it as one character,
    // while the drawing walk skips every line feed: the walk must stop at the end
    // of the plain text instead of running past TextRecord.markupBuffer (the sanitizer build
    // sees the overrun).
    std::string text;
    for (int i = 0; i < 600; ++i) text += "\xB0\n";
    int32_t result = 0;
    const auto frame = DrawFrame([&] { result = display->DrawMarkedTextBox(0, 0, 640, 480, text.c_str(), 12, 0, 0); });
    EXPECT_EQ(result, 10 * 12) << "999 bytes in lines of at most 106";
    EXPECT_GT(InkCount(frame), 0);
}

TEST_F(TextTest, Style1DrawsWithTheAntiAliasedSheets) {
    auto greys = [](const softdx::Frame& f) {
        int n = 0;
        for (uint32_t p : f.pixels) n += p != kBlack && p != kWhite;
        return n;
    };
    const std::string text = std::string(kZhong) + kWen + "Ag";
    for (int size : {12, 16, 20}) {
        const auto regular = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, size); });
        EXPECT_EQ(greys(regular), 0) << "1-bit sheets at size " << size;
        EXPECT_GT(InkCount(regular), 20);
        display->SetFontStyle(1);
        const auto smooth = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, size); });
        display->SetFontStyle(0);
        EXPECT_GT(greys(smooth), 20) << "4-bit coverage at size " << size;
        const InkBox ink = InkOf(smooth);
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 10 + 3 * size);
    }
}

// ---- lifecycle and calls -----------------------------------------------------------

TEST_F(TextTest, CloseAndOpenAgainDrawsFromFreshAtlases) {
    const std::string text = std::string(kZhong) + "Ab";
    const auto first = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, 16); });
    EXPECT_GT(InkCount(first), 30);
    const int liveOpen = softdx::LiveObjectCount();

    ASSERT_EQ(display->Close(), 0);
    for (const GlyphCache& cache : TextRecord.glyphCaches) {
        EXPECT_EQ(cache.handle, 0) << "atlas released with its device";
        EXPECT_EQ(cache.head, nullptr);
    }
    EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart) << "no old atlas keeps DirectDraw alive";

    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    const auto second = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, 16); });
    EXPECT_TRUE(SameFrame(second, first, "reopened"));
    EXPECT_EQ(softdx::LiveObjectCount(), liveOpen);
}

TEST_F(TextTest, ALineFromOneAtlasBindsItOnceAndDrawsOncePerGlyph) {
    const std::string text = std::string("AB") + kZhong + kWen;
    EXPECT_EQ(display->BeginScreen(), 0);
    StartTrace();
    display->DrawText(10, 10, text.c_str(), 0xFFFFFFFF, 12);
    EXPECT_EQ(Count("IDirect3DDevice3::SetTexture"), 1);
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 4);
    EXPECT_EQ(Count("IDirectDrawSurface4::Lock", "texture"), 4) << "four glyphs uploaded";

    StartTrace();
    display->DrawText(10, 30, text.c_str(), 0xFFFFFFFF, 12);
    EXPECT_EQ(Count("IDirect3DDevice3::SetTexture"), 0) << "the atlas is still bound";
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 4);
    EXPECT_EQ(Count("IDirectDrawSurface4::Lock", "texture"), 0) << "glyphs in the atlas are not uploaded again";

    StartTrace();
    display->DrawText(10, 50, "AB", 0xFFFFFFFF, 20);  // the 16-pixel font: the other atlas
    EXPECT_EQ(Count("IDirect3DDevice3::SetTexture"), 1);
    softdx::EnableTrace(false);
    EXPECT_EQ(display->EndScreen(), 0);
}

TEST_F(TextTest, AFailedGlyphUploadIsTriedAgainByTheNextDraw) {
    // The first glyph's upload fails at its lock or at its unlock. It is not
    // drawn (its cell holds nothing trustworthy), the second glyph still is, and
    // the next frame draws both as a clean atlas would.
    const std::string text = std::string(kZhong) + kWen;
    const auto want = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, 12); });
    ASSERT_FALSE(InkIn(want, 10, 10, 22, 22).empty());
    ASSERT_FALSE(InkIn(want, 22, 10, 34, 22).empty());
    const struct {
        const char* method;
        HRESULT result;
    } faults[] = {{"IDirectDrawSurface4::Lock", DDERR_SURFACELOST}, {"IDirectDrawSurface4::Unlock", DDERR_GENERIC}};
    for (const auto& fault : faults) {
        Boot();  // fresh atlases
        StartTrace();
        softdx::FailCall(fault.method, fault.result);
        const auto failed = DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, 12); });
        EXPECT_TRUE(InkIn(failed, 10, 10, 22, 22).empty()) << fault.method << ": the failed glyph is not drawn";
        int wrong = 0;
        for (int y = 10; y < 22; ++y)
            for (int x = 22; x < 34; ++x) wrong += failed.at(x, y) != want.at(x, y);
        EXPECT_EQ(wrong, 0) << fault.method << ": the next glyph uploads";
        EXPECT_TRUE(
            SameFrame(DrawFrame([&] { display->DrawText(10, 10, text.c_str(), kWhite, 12); }), want, fault.method))
            << "the next draw uploads the glyph again";

        int locked = 0;
        for (const softdx::TraceCall& call : softdx::Trace())
            locked += call.method == "IDirectDrawSurface4::Lock" && call.object == "texture" && call.result == 0;
        EXPECT_EQ(Count("IDirectDrawSurface4::Unlock", "texture"), locked + (fault.result == DDERR_GENERIC))
            << fault.method << ": every lock has its unlock, a failed one tried again";
    }
}

TEST_F(TextTest, MissingSheetsLeaveTheFontsClosedUntilTheyAppear) {
    char root[4096];
    ASSERT_NE(getcwd(root, sizeof root), nullptr);
    fixture::TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    EXPECT_EQ(display->OpenWindowed(window, 0), 0) << "the fonts do not change the result";
    const auto frame = DrawFrame([&] {
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 1);
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 16), 1);
        EXPECT_EQ(display->DrawTextBox(10, 10, 100, 100, "AB", 12, 0, kWhite, 0), 12) << "boxes go on";
    });
    EXPECT_EQ(InkCount(frame), 0);
    ASSERT_EQ(chdir(root), 0);
    EXPECT_EQ(display->OpenWindowed(window, 0), 0);
    const auto drawn = DrawFrame([&] { EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 0); });
    EXPECT_GT(InkCount(drawn), 10);
}

TEST_F(TextTest, TheDisplayReportsWhereItFoundEachSheet) {
    const char* sheets[] = {"res/GBK12.bmp", "res/GBK16.bmp", "res/GBK12Y.bmp", "res/GBK16Y.bmp"};
    char path[64];
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(GetFontSheetPath(display, i, path, sizeof path), int32_t(std::strlen(sheets[i])));
        EXPECT_STREQ(path, sheets[i]);
    }
    EXPECT_EQ(GetFontSheetPath(display, 0, path, 5), 13) << "the whole length, the path cut to the buffer";
    EXPECT_STREQ(path, "res/");
    EXPECT_EQ(GetFontSheetPath(display, 3, nullptr, 0), 14) << "the length alone";
    for (int32_t index : {-1, 4, INT32_MIN}) EXPECT_EQ(GetFontSheetPath(display, index, path, sizeof path), -1);
    EXPECT_EQ(GetFontSheetPath(nullptr, 0, path, sizeof path), -1);
    EXPECT_STREQ(path, "");

    // Opened again where no sheet is to be found: none is reported.
    char root[4096];
    ASSERT_NE(getcwd(root, sizeof root), nullptr);
    fixture::TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    EXPECT_EQ(display->OpenWindowed(window, 0), 0);
    ASSERT_EQ(chdir(root), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(GetFontSheetPath(display, i, path, sizeof path), 0) << i;
        EXPECT_STREQ(path, "");
    }
}

TEST_F(TextTest, OnlyRegularFilesAreReadAsSheets) {
    // Sheets named right that are no files to read: a FIFO (opening it would wait
    // for a writer that never comes), a folder and a device. They read as missing;
    // the fourth, a link to the real sheet, opens.
    char root[4096];
    ASSERT_NE(getcwd(root, sizeof root), nullptr);
    fixture::TempDir elsewhere;
    const std::string res = elsewhere.File("res");
    std::filesystem::create_directories(res + "/GBK16.bmp");
    ASSERT_EQ(mkfifo((res + "/GBK12.bmp").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", res + "/GBK12Y.bmp");
    std::filesystem::create_symlink(std::string(root) + "/res/GBK16Y.bmp", res + "/GBK16Y.bmp");
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    const HRESULT opened = display->OpenWindowed(window, 0);
    ASSERT_EQ(chdir(root), 0);
    EXPECT_EQ(opened, 0);
    DrawFrame([&] {
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 1) << "FIFO";
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 16), 1) << "folder";
        display->SetFontStyle(1);
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 1) << "device";
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 16), 0) << "link to a regular file";
        display->SetFontStyle(0);
    });
}

TEST_F(TextTest, FilesThatHoldNoSheetOfTheFontReadAsMissing) {
    // Named right, but no sheet of the font's layout: cut short, garbage, a sheet of
    // half the rows. They read as missing; the fourth, a real sheet, opens.
    char root[4096];
    ASSERT_NE(getcwd(root, sizeof root), nullptr);
    fixture::TempDir elsewhere;
    const std::string res = elsewhere.File("res");
    std::filesystem::create_directories(res);
    std::vector<uint8_t> real;
    {
        std::FILE* f = std::fopen("res/GBK12.bmp", "rb");
        ASSERT_NE(f, nullptr);
        for (int c; (c = std::fgetc(f)) != EOF;) real.push_back(uint8_t(c));
        std::fclose(f);
    }
    ASSERT_TRUE(fixture::Write(res + "/GBK12.bmp", std::vector<uint8_t>(real.begin(), real.begin() + 5000)));
    std::vector<uint8_t> garbage(real.size());
    uint32_t seed = 7;
    for (uint8_t& b : garbage) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(fixture::Write(res + "/GBK16.bmp", garbage));
    ASSERT_TRUE(fixture::Write(res + "/GBK12Y.bmp", fixture::Sheet(191 * 12, 64 * 12, 4, [](int, int) { return 15; })));
    std::filesystem::copy_file(std::string(root) + "/res/GBK16Y.bmp", res + "/GBK16Y.bmp");
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    const HRESULT opened = display->OpenWindowed(window, 0);
    ASSERT_EQ(chdir(root), 0);
    EXPECT_EQ(opened, 0);
    const auto frame = DrawFrame([&] {
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 1) << "cut short";
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 16), 1) << "garbage";
        display->SetFontStyle(1);
        EXPECT_EQ(display->DrawText(10, 10, "AB", kWhite, 12), 1) << "too few rows";
        display->SetFontStyle(0);
    });
    EXPECT_EQ(InkCount(frame), 0);
    char path[64];
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetFontSheetPath(display, i, path, sizeof path), 0) << i;
    EXPECT_EQ(GetFontSheetPath(display, 3, path, sizeof path), 14);
    EXPECT_STREQ(path, "res/GBK16Y.bmp");
}

TEST_F(TextTest, TextDrawsTheSameFromA32BitAtlasAndAfterLostSurfaces) {
    const std::string text = std::string(kZhong) + kWen + "Ab";
    auto draw = [&] {
        return DrawFrame([&] {
            display->DrawText(10, 10, text.c_str(), kWhite, 12);
            display->SetFontStyle(1);
            display->DrawText(10, 40, text.c_str(), 0xFF80FF80, 16);
            display->SetFontStyle(0);
        });
    };
    const auto normal = draw();
    EXPECT_GT(InkCount(normal), 100);

    // The surfaces are lost and restored at BeginScreen: the managed atlases
    // keep their glyphs.
    softdx::LoseSurfaces();
    EXPECT_TRUE(SameFrame(draw(), normal, "restored"));

    // Without the 4-bit-alpha format the atlases fall back to 32 bits.
    softdx::Adapter adapter = softdx::DefaultAdapter();
    std::erase_if(adapter.textureFormats,
                  [](const DDPIXELFORMAT& f) { return f.dwRGBBitCount == 16 && f.dwRGBAlphaBitMask == 0xF000; });
    Boot(&adapter);
    ASSERT_NE(TextureTable.Find(TextRecord.glyphCaches[0].handle), nullptr);
    EXPECT_EQ(TextureTable.Find(TextRecord.glyphCaches[0].handle)->format, IMAGE_ARGB8888);
    EXPECT_TRUE(SameFrame(draw(), normal, "32-bit atlas"));
}

// The atlas holds white texels whose alpha is the glyph's coverage.
TEST_F(TextTest, GlyphsBecomeWhiteTexelsWithCoverageAsAlpha) {
    fixture::TempDir dir;
    // 4-bit 16-pixel sheet: pixel (x, y) of every cell has coverage x % 16.
    const auto path4 = dir.File("cover16.bmp");
    ASSERT_TRUE(fixture::Write(path4, fixture::Sheet(191 * 16, 129 * 16, 4, [](int x, int) { return x % 16; })));
    // 1-bit 12-pixel sheet: ink in the even columns.
    const auto path1 = dir.File("ink12.bmp");
    ASSERT_TRUE(fixture::Write(path1, fixture::Sheet(191 * 12, 129 * 12, 1, [](int x, int) { return x % 2 == 0; })));

    for (const auto& [path, size, index] : {std::tuple{path4, 16, 1}, std::tuple{path1, 12, 0}}) {
        auto font = std::make_unique<BitmapFont>();
        ASSERT_EQ(OpenFont(*font, 0, 512, FontTableEntry{path.c_str(), size, &GBKRange}), 0);
        ASSERT_EQ(font->renderer.cache, &TextRecord.glyphCaches[index]);
        const GlyphCell* cell = FindGlyph(TextRecord.glyphCaches[index], font->renderer.reader, 0x8140, 7);
        ASSERT_NE(cell, nullptr);
        Texture* atlas = TextureTable.Find(TextRecord.glyphCaches[index].handle);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->format, IMAGE_ARGB4444);
        const softdx::Frame texels = softdx::CaptureSurface(atlas->dx.surface);
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                uint32_t want;
                if (size == 16) want = x == 0 ? 0u : (uint32_t(x) * 0x11u) << 24 | 0x00FFFFFFu;
                else want = x % 2 == 0 ? 0xFFFFFFFFu : 0u;
                wrong += texels.at(cell->x + x, cell->y + y) != want;
            }
        EXPECT_EQ(wrong, 0) << path;
    }
}

}  // namespace
