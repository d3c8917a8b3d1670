// Points and lines: which pixels, the last pixel, strips drawing shared vertices
// once, colour along a line, clipping.
#include <gtest/gtest.h>

#include <set>

#include "raster/Canvas.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Collects the coordinates of the pixels that are no longer opaque black, the colour an untouched
// canvas reads as. A primitive drawn in opaque black would go unseen here, so callers must draw in
// another colour.
PixelSet Drawn(const Canvas& c) {
    PixelSet s;
    for (int y = 0; y < c.view.height; ++y)
        for (int x = 0; x < c.view.width; ++x)
            if (c.at(x, y) != 0xFF000000) s.insert({x, y});
    return s;
}

// The pixel is ceil(x - 0.5), ceil(y - 0.5): 2.5 gives 2, 2.6 gives 3, and -0.4 still gives 0. On
// the 8-pixel canvas, -0.5 gives -1 and 7.51 gives 8, so both draw nothing. 1e30 does not fit in
// an int and must be dropped as well.
TEST(Points, OnePixelAtCeilMinusHalf) {
    struct Case {
        float x, y;
        PixelSet want;
    } cases[] = {
        {2.5f, 3.5f, {{2, 3}}}, {2.6f, 3.4f, {{3, 3}}},  {0, 0, {{0, 0}}}, {-0.4f, 0.2f, {{0, 0}}},
        {-0.5f, 1, {}},         {7.49f, 7.5f, {{7, 7}}}, {7.51f, 1, {}},   {1e30f, 1, {}},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        D3DTLVERTEX v = V(c.x, c.y);
        r::DrawPrimitive(canvas.view, Untextured(), D3DPT_POINTLIST, &v, 1);
        EXPECT_EQ(Drawn(canvas), c.want) << c.x << "," << c.y;
    }
}

struct LineCase {
    const char* name;
    std::vector<D3DTLVERTEX> v;
    D3DPRIMITIVETYPE type;
    bool lastPixel;
    PixelSet want;
};

// Lines step one pixel at a time along the longer axis and take the nearest pixel on the other.
// The steep line has x = 1 + y / 5, so y = 2 gives 1.4 and column 1, while y = 3 gives 1.6 and
// column 2. Without lastPixel the end pixel is left out; a zero-length line draws nothing even
// with it.
TEST(Lines, DiamondExitWithTheLastPixel) {
    const LineCase cases[] = {
        {"horizontal, last pixel", {V(0, 0), V(4, 0)}, D3DPT_LINELIST, true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"horizontal, no last pixel", {V(0, 0), V(4, 0)}, D3DPT_LINELIST, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"leftwards", {V(4, 1), V(1, 1)}, D3DPT_LINELIST, false, {{4, 1}, {3, 1}, {2, 1}}},
        {"diagonal", {V(0, 0), V(3, 3)}, D3DPT_LINELIST, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"steep", {V(1, 0), V(2, 5)}, D3DPT_LINELIST, true, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {"shallow", {V(0, 0), V(5, 2)}, D3DPT_LINELIST, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"pixel-centre offsets", {V(0.5f, 0.5f), V(3.5f, 0.5f)}, D3DPT_LINELIST, false, {{0, 0}, {1, 0}, {2, 0}}},
        {"two lines",
         {V(0, 0), V(2, 0), V(0, 3), V(0, 5)},
         D3DPT_LINELIST,
         true,
         {{0, 0}, {1, 0}, {2, 0}, {0, 3}, {0, 4}, {0, 5}}},
        {"strip: corners once, end pixel",
         {V(0, 0), V(3, 0), V(3, 3)},
         D3DPT_LINESTRIP,
         true,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"clipped at both ends",
         {V(-100, 2), V(100, 2)},
         D3DPT_LINELIST,
         true,
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
        {"zero length", {V(2, 2), V(2, 2)}, D3DPT_LINELIST, true, {}},
    };
    for (const LineCase& c : cases) {
        Canvas canvas(8, 8);
        r::DrawState s = Untextured();
        s.lastPixel = c.lastPixel;
        // Additive, so a pixel drawn twice would show.
        s.alphaBlendEnable = true;
        s.srcBlend = D3DBLEND_ONE;
        s.destBlend = D3DBLEND_ONE;
        std::vector<D3DTLVERTEX> v = c.v;
        // 0x40 added twice gives 0x80, well below saturation, so a second hit on a pixel changes
        // its value instead of being hidden by clamping.
        for (auto& x : v) x.color = 0xFF404040;
        r::DrawPrimitive(canvas.view, s, c.type, v.data(), v.size());
        EXPECT_EQ(Drawn(canvas), c.want) << c.name;
        for (auto [x, y] : Drawn(canvas))
            EXPECT_EQ(canvas.at(x, y), 0xFF404040u) << c.name << " drawn twice at " << x << "," << y;
    }
}

// Blue rises by 255 / 8 = 31.875 a pixel, and the tolerance of 0.51 accepts rounding to the
// nearest integer. Column 8 is checked too, so the state from Untextured has to draw the last
// pixel.
TEST(Lines, ColourInterpolatesAlongTheLine) {
    Canvas canvas(9, 1);
    D3DTLVERTEX v[2] = {V(0, 0, 0xFF000000), V(8, 0, 0xFF0000FF)};
    r::DrawPrimitive(canvas.view, Untextured(), D3DPT_LINELIST, v, 2);
    for (int x = 0; x <= 8; ++x) EXPECT_NEAR(double(canvas.at(x, 0) & 255), 255.0 * x / 8, 0.51) << x;
}

}  // namespace

namespace {

TEST(Lines, BlendedLinesUseTheTrianglesArithmetic) {
    // Each pixel of a translucent line equals a one-pixel quad of that colour blended there.
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
        for (uint32_t colour : {0x80FF4020u, 0x40123456u, 0xFF00FF00u, 0x01FFFFFFu}) {
            Canvas line(12, 6, f), quad(12, 6, f);
            // The background varies from pixel to pixel, so the result depends on reading the
            // right destination pixel as well as on the blend itself.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 12; ++x)
                    line.set(x, y, 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 40) << 8 | 0x33);
            quad = line;
            // The assignment copies the view along with the pixels, so its bits pointer has to be
            // turned back to quad's own memory. Otherwise both draws would land in the line's
            // canvas.
            quad.view.bits = quad.memory.data();
            r::DrawState s = Untextured();
            s.alphaBlendEnable = true;
            s.srcBlend = D3DBLEND_SRCALPHA;
            s.destBlend = D3DBLEND_INVSRCALPHA;
            D3DTLVERTEX v[2] = {V(0, 1, colour), V(11, 4, colour)};
            r::DrawPrimitive(line.view, s, D3DPT_LINELIST, v, 2);
            // Three pixels on the line: both ends, and x = 5, where y = 1 + 3 * 5 / 11 = 2.36
            // rounds to 2. They are distinct, so each quad blends once over the original
            // background.
            for (auto [x, y] : std::set<std::pair<int, int>>{{0, 1}, {5, 2}, {11, 4}}) {
                D3DTLVERTEX q[4];
                StripQuad(q, float(x) - 0.5f, float(y) - 0.5f, float(x) + 0.5f, float(y) + 0.5f, colour, 0, 0, 0, 0);
                r::DrawPrimitive(quad.view, s, D3DPT_TRIANGLESTRIP, q, 4);
                EXPECT_EQ(line.at(x, y), quad.at(x, y)) << std::hex << colour << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
