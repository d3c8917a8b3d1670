// Fills and blits: clipping, format conversion, the nearest-neighbour stretch
// mapping, and blits within one surface.
#include <gtest/gtest.h>

#include <algorithm>

#include "raster/Canvas.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

// Checks fills and blits on small canvases by reading pixels back after each call. Expected values
// are either written out by hand or worked out per pixel by a second copy of the mapping rule in
// the test. Rectangles are left, top, right, bottom with the right and bottom edges excluded, and
// a blit's scale comes from its whole rectangles while the clip just selects pixels. The tests
// share no canvases, so they can run in any order.
TEST(Fill, ClipsAndConverts) {
    for (Format f : {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::X1R5G5B5, Format::A4R4G4B4}) {
        Canvas c(6, 4, f, 0);
        r::Fill(c.view, {-3, 2, 4, 99}, 0xFFFF0000);
        // The background for the mask is read from (5, 0), a pixel the fill misses, so the pattern
        // does not depend on how a format reads back a blank pixel. The fill keeps columns 0 to 3
        // and rows 2 to 3.
        EXPECT_EQ(c.Mask(c.at(5, 0)), "....../....../####../####..") << int(f);
        EXPECT_EQ(c.at(0, 3), 0xFFFF0000u) << int(f);
    }
    Canvas c(4, 4);
    r::Fill(c.view, {3, 3, 1, 1}, 0xFFFFFFFF);  // inverted rect: nothing
    EXPECT_EQ(c.Mask(), "..../..../..../....");
}

TEST(Blit, NearestStretchUsesTheUnclippedMapping) {
    // Source 5 columns, numbered; destination 8 wide: src = floor(d * 5 / 8).
    Canvas src(5, 1);
    // Numbering starts at 1 so that source column 0 can be told from an untouched black pixel. The
    // first visible pixel, x 3, must show 2 (2 * 5 / 8 = 1); a mapping restarted at the clip edge
    // would show 1 there.
    for (int x = 0; x < 5; ++x) src.set(x, 0, 0xFF000000u | uint32_t(x + 1));
    Canvas dst(10, 3);
    r::Blit(dst.view, {1, 1, 9, 2}, src.view, {0, 0, 5, 1}, {3, 0, 10, 3});
    const uint32_t want[10] = {0, 0, 0, 2, 2, 3, 4, 4, 5, 0};  // d - 1 = 0..7 -> src 0 0 1 1 2 3 3 4, clipped below x 3
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.at(x, 1) & 0xFFFFFF, want[x]) << x;
    EXPECT_EQ(dst.Mask(), "........../...######./..........");
}

// Every destination pixel of stretches up and down, clipped or not, reads source
// pixel (srcLeft + floor((x - dstLeft) * sw / dw), the same for rows); source
// rectangles past the source's edges leave those pixels alone.
TEST(Blit, EveryStretchMapsEachPixelByTheRule) {
    struct Case {
        r::Rect dst, src, clip;
    };
    const Case cases[] = {
        {{0, 0, 40, 30}, {0, 0, 40, 30}, {0, 0, 40, 30}},    // 1:1
        {{3, 2, 37, 29}, {1, 1, 18, 10}, {5, 4, 40, 30}},    // magnified, clipped
        {{0, 0, 13, 7}, {2, 3, 39, 29}, {0, 0, 40, 30}},     // minified
        {{-5, -4, 33, 21}, {0, 0, 29, 23}, {0, 0, 40, 30}},  // off the target's top left
        {{1, 1, 39, 29}, {-6, -2, 35, 33}, {0, 0, 40, 30}},  // reaching past the source
        {{7, 0, 8, 30}, {0, 0, 40, 1}, {0, 0, 40, 30}},      // one column from a whole row
    };
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5, Format::P8}) {
        Canvas src(40, 30, f, 0);
        // For P8 the value is an index, at most 39 + 3 * 29 = 126, so it fits in a byte.
        auto value = [&](int x, int y) {
            return f == Format::P8 ? uint32_t(x + 3 * y) : 0xFF000000u | uint32_t(x + 64 * y);
        };
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) src.set(x, y, value(x, y));
        const Canvas blank(40, 30, f, 0);
        for (const Case& k : cases) {
            Canvas dst = blank;
            // Points the copied view at dst's own memory, so that blank keeps its pixels for the
            // comparison below.
            dst.view.bits = dst.memory.data();
            r::Blit(dst.view, k.dst, src.view, k.src, k.clip);
            const int dw = k.dst.right - k.dst.left, dh = k.dst.bottom - k.dst.top;
            const int sw = k.src.right - k.src.left, sh = k.src.bottom - k.src.top;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    // Integer division truncates towards zero, which equals floor here because
                    // pixels left of or above the destination are rejected by inside. In the case
                    // reaching past the source, x 6 maps to -6 + 5 * 41 / 38 = -1 and stays blank,
                    // and x 7 maps to column 0.
                    const int sx = k.src.left + int(int64_t(x - k.dst.left) * sw / dw);
                    const int sy = k.src.top + int(int64_t(y - k.dst.top) * sh / dh);
                    const bool inside =
                        x >= std::max({k.dst.left, k.clip.left, 0}) && x < std::min({k.dst.right, k.clip.right}) &&
                        y >= std::max({k.dst.top, k.clip.top, 0}) && y < std::min({k.dst.bottom, k.clip.bottom}) &&
                        sx >= 0 && sx < 40 && sy >= 0 && sy < 30;
                    // Read back from src rather than taken from value(), since R5G6B5 drops low
                    // bits when the pixel is stored.
                    const uint32_t want = inside ? src.at(sx, sy) : blank.at(x, y);
                    ASSERT_EQ(dst.at(x, y), want)
                        << "format " << int(f) << " case " << (&k - cases) << " at " << x << "," << y;
                }
        }
    }
}

TEST(Blit, ConvertsBetweenFormats) {
    Canvas src(2, 1, Format::R5G6B5);
    src.set(0, 0, 0xFFFF0000);
    src.set(1, 0, 0xFF00FF00);
    Canvas dst(2, 1, Format::X8R8G8B8);
    r::Blit(dst.view, {0, 0, 2, 1}, src.view, {0, 0, 2, 1}, {0, 0, 2, 1});
    EXPECT_EQ(dst.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.at(1, 0), 0xFF00FF00u);
}

TEST(Blit, OverlappingCopiesWithinOneSurfaceReadTheOriginal) {
    for (int dx : {-2, 2}) {
        Canvas c(8, 3);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 3; ++y) c.set(x, y, 0xFF000000u | uint32_t(x + 10 * y));
        // Row 1 is both source and destination. With dx 2, pixel (6, 2) must get 14, the original
        // of (4, 1); a plain top-down copy would already have put 2 there.
        r::Blit(c.view, {2 + dx, 1, 6 + dx, 3}, c.view, {2, 0, 6, 2}, {0, 0, 8, 3});
        for (int y = 1; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(c.at(2 + dx + x, y) & 0xFFFFFF, uint32_t(2 + x + 10 * (y - 1))) << dx << " " << x << "," << y;
    }
}

}  // namespace
