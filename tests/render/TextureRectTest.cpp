// Texture rectangles (how glyphs are drawn): texel-exact placement, stretching,
// tint, and clipping that shows exactly the texels inside the clip.
#include "DrawHarness.h"

#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawTextureRect.h"
#include "render/PixelRect.h"

namespace {

// A 64 x 64 texture of distinct texels, drawn through DrawTextureRect.
class TextureRectTest : public DrawTest {
protected:
    void SetUp() override {
        // The base opens the display first, since the texture needs its device.
        DrawTest::SetUp();
        handle = CreateTexture(64, 64, IMAGE_ARGB8888);
        texture = TextureTable.Find(handle);
        ASSERT_NE(texture, nullptr);
        ImagePtr image = MakeImage32(64, 64, Distinct);
        ASSERT_TRUE(UploadTexture(*texture, 0, 0, 64, 64, *image, 0, 0));
    }
    void TearDown() override {
        // Remove empties the slot and hands the texture over to be deleted here. It goes before
        // the base TearDown, while the display is still there, and the null test covers a SetUp
        // that failed before making it.
        std::unique_ptr<Texture> owned(TextureTable.Remove(handle));
        if (owned) ReleaseTexture(*owned);
        DrawTest::TearDown();
    }
    int32_t handle = 0;
    Texture* texture = nullptr;
};

TEST_F(TextureRectTest, TexelsLandOnPixelsOneToOne) {
    // The arguments are the destination's x, y, width and height, then the source's, then the
    // colour. Source column 24 lands on pixel 100, so pixel 103 shows texel 27.
    const softdx::Frame frame =
        DrawFrame([&] { DrawTextureRect(*texture, 100, 50, 12, 12, 24, 0, 12, 12, 0xFFFFFFFF); });
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x >= 100 && x < 112 && y >= 50 && y < 62 ? Distinct(x - 100 + 24, y - 50) : kBackground;
    }));
}

TEST_F(TextureRectTest, ALargerDestinationStretchesTheTexels) {
    // Twelve texels over 24 pixels show each one twice: columns 10 and 11 show texel 4, columns 12
    // and 13 texel 5.
    const softdx::Frame frame = DrawFrame([&] { DrawTextureRect(*texture, 10, 10, 24, 24, 4, 8, 12, 12, 0xFFFFFFFF); });
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x >= 10 && x < 34 && y >= 10 && y < 34 ? Distinct(4 + (x - 10) / 2, 8 + (y - 10) / 2) : kBackground;
    }));
}

TEST_F(TextureRectTest, TheColourTintsTheTexels) {
    const softdx::Frame frame = DrawFrame([&] { DrawTextureRect(*texture, 10, 10, 8, 8, 0, 0, 8, 8, 0xFF00FF00); });
    // Tinting multiplies each channel by 0 or by full, so masking gives the same result, within a
    // tolerance of 1 for rounding.
    EXPECT_TRUE(Matches(
        frame, 10, 10, 8, 8, [](int x, int y) { return Distinct(x - 10, y - 10) & 0xFF00FF00; }, 1));
}

// Glyph-sized quads against a clip rectangle: whatever part of the glyph lies
// inside the clip shows its own texels, and nothing outside the clip is drawn.
TEST_F(TextureRectTest, ClippingShowsExactlyTheTexelsInside) {
    struct Case {
        const char* name;
        int dx, dy;
    };
    const PixelRect clip{100, 100, 50, 40};
    // A cut quad must also move its texture coordinates. At dx 95 five columns are hidden, so
    // pixel 100 shows texel 29, not 24. At (144, 134) only the first 6 columns and 6 rows remain.
    const Case cases[] = {
        {"well inside", 110, 110},
        {"on the left edge", 100, 110},
        {"on the top edge", 110, 100},
        {"across the left edge", 95, 110},
        {"across the right edge", 145, 110},
        {"across the bottom-right corner", 144, 134},
        {"outside", 200, 110},
    };
    display->SetClipRect(clip.x, clip.y, clip.width, clip.height);
    display->EnableClip(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const softdx::Frame frame =
            DrawFrame([&] { DrawTextureRect(*texture, c.dx, c.dy, 12, 12, 24, 12, 12, 12, 0xFFFFFFFF); });
        EXPECT_TRUE(Matches(
            frame, 0, 0, 640, 480,
            [&](int x, int y) {
                const bool glyph = x >= c.dx && x < c.dx + 12 && y >= c.dy && y < c.dy + 12;
                const bool inClip = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                return glyph && inClip ? Distinct(x - c.dx + 24, y - c.dy + 12) : kBackground;
            },
            0, c.name));
    }
}

TEST_F(TextureRectTest, AnAllZeroClipShowsNothing) {
    // No clip rectangle is set in this test, so enabling the clip on a fresh display is enough to
    // hide the quad.
    display->EnableClip(true);
    const softdx::Frame frame = DrawFrame([&] { DrawTextureRect(*texture, 10, 10, 12, 12, 0, 0, 12, 12, 0xFFFFFFFF); });
    EXPECT_TRUE(Blank(frame));
}

}  // namespace
