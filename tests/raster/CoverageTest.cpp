// Which pixels a triangle covers: centres at integer coordinates, ties by the
// top-left rule, culling by winding, strip and fan order, and geometry far outside
// the target or not finite at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "raster/Canvas.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

constexpr uint32_t kInk = 0xFFFFFFFF;

// Draws with culling off unless asked, in the white that V() defaults to on a black canvas, so
// each covered pixel reads '#'. An empty vertex list gives the blank mask.
std::string DrawMask(int w, int h, std::vector<D3DTLVERTEX> v, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST,
                     DWORD cull = D3DCULL_NONE) {
    Canvas c(w, h);
    r::DrawState s = Untextured();
    s.cullMode = cull;
    r::DrawPrimitive(c.view, s, type, v.data(), v.size());
    return c.Mask();
}

// The mask holds six rows of six, the size the test below draws at.
struct MaskCase {
    const char* name;
    std::vector<D3DTLVERTEX> v;
    const char* mask;
};

// The hypotenuse x + y = 4 shows the tie rule from both sides. As a right edge it loses its
// centres, so row 1 is "###" and (3,1) stays empty; in the mirrored triangle it is a left edge and
// (3,1) is drawn.
TEST(Coverage, KnownShapesCoverTheTopLeftPixels) {
    const MaskCase cases[] = {
        {"quad on integer corners covers 0..3",
         {V(0, 0), V(4, 0), V(0, 4), V(4, 0), V(4, 4), V(0, 4)},
         "####../####../####../####../....../......"},
        {"quad shifted by -0.5 covers the same pixels",
         {V(-0.5f, -0.5f), V(3.5f, -0.5f), V(-0.5f, 3.5f), V(3.5f, -0.5f), V(3.5f, 3.5f), V(-0.5f, 3.5f)},
         "####../####../####../####../....../......"},
        {"half-pixel corners take centres 1 and 2",
         {V(0.5f, 0.5f), V(2.5f, 0.5f), V(0.5f, 2.5f), V(2.5f, 0.5f), V(2.5f, 2.5f), V(0.5f, 2.5f)},
         "....../.##.../.##.../....../....../......"},
        {"right triangle: hypotenuse centres are not covered",
         {V(0, 0), V(4, 0), V(0, 4)},
         "####../###.../##..../#...../....../......"},
        {"mirrored: the left edge owns its centres, the right one does not",
         {V(4, 0), V(4, 4), V(0, 4)},
         "....../...#../..##../.###../....../......"},
        {"thin sliver between centres covers nothing",
         {V(0.6f, 0), V(0.9f, 0), V(0.9f, 5)},
         "....../....../....../....../....../......"},
    };
    for (const MaskCase& c : cases) EXPECT_EQ(DrawMask(6, 6, c.v), c.mask) << c.name;
}

// The rule stated per pixel, in exact integers: coordinates are multiples of 1/4.
std::string ReferenceMask(int w, int h, const D3DTLVERTEX* t) {
    // Scaling by 4 turns quarter-pixel coordinates into whole numbers, so the edge tests below
    // have no rounding and a tie is exactly zero.
    int64_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = int64_t(std::lround(t[i].sx * 4));
        y[i] = int64_t(std::lround(t[i].sy * 4));
    }
    // Twice the signed area. A negative value means the opposite winding, and swapping two
    // vertices makes the inside positive for all three edges. Zero area covers nothing.
    const int64_t s = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    std::string m;
    if (s < 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }
    for (int py = 0; py < h; ++py) {
        if (py) m += '/';
        for (int px = 0; px < w; ++px) {
            bool in = s != 0;
            for (int e = 0; e < 3 && in; ++e) {
                const int a = e, b = (e + 1) % 3;
                // The side of edge a to b on which the pixel centre (4 * px, 4 * py) lies:
                // positive is inside, zero is on the edge.
                const int64_t E = (x[b] - x[a]) * (4 * py - y[a]) - (y[b] - y[a]) * (4 * px - x[a]);
                // After the swap the edges run clockwise on screen with y down, so a top edge goes
                // right and a left edge goes up. For (0,0), (4,0), (0,4) the last edge climbs from
                // y 4 to 0 and keeps its centres.
                const bool top = y[a] == y[b] && x[b] > x[a];
                const bool left = y[b] < y[a];
                in = E > 0 || (E == 0 && (top || left));
            }
            m += in ? '#' : '.';
        }
    }
    return m;
}

TEST(Coverage, RandomTrianglesOnQuarterPixelsMatchTheRule) {
    uint32_t seed = 12345;
    // A xorshift generator with a fixed seed, so a failing triangle number can be reproduced. The
    // seed must not be zero, or every value would be zero.
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int i = 0; i < 400; ++i) {
        D3DTLVERTEX t[3];
        // Coordinates run from -3 to 18.75 on the quarter grid and to 18.5 on the half grid, so
        // triangles also cross the edges of the 16 by 16 target. Coarse steps make ties on edges
        // frequent.
        const int grid = i % 2 ? 4 : 2;  // quarter and half pixels
        for (auto& v : t)
            v = V(float(int(next() % (22 * grid)) - 3 * grid) / grid,
                  float(int(next() % (22 * grid)) - 3 * grid) / grid);
        ASSERT_EQ(DrawMask(16, 16, {t[0], t[1], t[2]}), ReferenceMask(16, 16, t)) << "triangle " << i;
    }
}

// One draw adds 0x20 to black in each channel; a second would give 0x40, which the loop rejects.
TEST(Coverage, AdjacentTrianglesNeverShareAPixel) {
    // A fan around a centre on a pixel centre: additive blending shows any pixel drawn twice.
    Canvas c(16, 16, Format::X8R8G8B8, 0xFF000000);
    r::DrawState s = Untextured();
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_ONE;
    s.destBlend = D3DBLEND_ONE;
    std::vector<D3DTLVERTEX> fan = {V(8, 8, 0xFF202020)};
    // Thirteen rim points for twelve triangles: k = 12 repeats the first angle and closes the
    // ring.
    for (int k = 0; k <= 12; ++k) {
        const double a = k * 2 * M_PI / 12;
        fan.push_back(V(float(8 + 7 * std::cos(a)), float(8 + 7 * std::sin(a)), 0xFF202020));
    }
    r::DrawPrimitive(c.view, s, D3DPT_TRIANGLEFAN, fan.data(), fan.size());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = c.at(x, y);
            EXPECT_TRUE(p == 0xFF000000 || p == 0xFF202020) << x << "," << y << " " << std::hex << p;
        }
    // The loop accepts black as well, so this check proves that one triangle does own the centre
    // they all share.
    EXPECT_EQ(c.at(8, 8), 0xFF202020u);
}

// The cull mode names the winding that is dropped: D3DCULL_CCW keeps the clockwise triangle, whose
// S is 4 * 4 = 16.
TEST(Culling, WindingAgainstEachCullMode) {
    const std::vector<D3DTLVERTEX> clockwise = {V(0, 0), V(4, 0), V(0, 4)};  // S > 0 on screen
    const std::vector<D3DTLVERTEX> counter = {V(0, 0), V(0, 4), V(4, 0)};    // S < 0
    struct Case {
        DWORD cull;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        const std::string cw = DrawMask(4, 4, clockwise, D3DPT_TRIANGLELIST, c.cull);
        const std::string ccw = DrawMask(4, 4, counter, D3DPT_TRIANGLELIST, c.cull);
        EXPECT_EQ(cw != "..../..../..../....", c.cwDrawn) << "cull " << c.cull;
        EXPECT_EQ(ccw != "..../..../..../....", c.ccwDrawn) << "cull " << c.cull;
        if (c.cwDrawn && c.ccwDrawn) {
            EXPECT_EQ(cw, ccw);  // winding never changes coverage
        }
    }
    // A default state culls, which is why the other tests start from Untextured().
    EXPECT_EQ(r::DrawState{}.cullMode, DWORD(D3DCULL_CCW));
}

// In plain vertex order every second strip triangle turns the other way: the first has S = 4, the
// second -4. Unless the rasterizer allows for that, culling would leave holes in the band.
TEST(Culling, StripsAndFansKeepTheFirstTrianglesWinding) {
    // A band of 8 strip triangles over x 0..8, y 0..2; the first is clockwise.
    std::vector<D3DTLVERTEX> strip;
    for (int x = 0; x <= 8; x += 2) {
        strip.push_back(V(float(x), 2));
        strip.push_back(V(float(x), 0));
    }
    // The centre, four corners and the first corner again: four triangles, all clockwise, that
    // fill the 8 by 8 target.
    const std::vector<D3DTLVERTEX> fan = {V(4, 4), V(0, 0), V(8, 0), V(8, 8), V(0, 8), V(0, 0)};
    EXPECT_EQ(DrawMask(8, 2, strip, D3DPT_TRIANGLESTRIP, D3DCULL_CCW), "########/########");
    EXPECT_EQ(DrawMask(8, 2, strip, D3DPT_TRIANGLESTRIP, D3DCULL_CW), "......../........");
    EXPECT_EQ(DrawMask(8, 8, fan, D3DPT_TRIANGLEFAN, D3DCULL_CCW),
              DrawMask(8, 8, fan, D3DPT_TRIANGLEFAN, D3DCULL_NONE));
    EXPECT_EQ(DrawMask(8, 8, fan, D3DPT_TRIANGLEFAN, D3DCULL_CCW),
              std::string("########/") + "########/########/" + "########/########/########/########/########");
    EXPECT_EQ(DrawMask(8, 8, fan, D3DPT_TRIANGLEFAN, D3DCULL_CW), DrawMask(8, 8, {}, D3DPT_TRIANGLEFAN));
}

// Finite vertices may lie at any distance and still give the exact mask, while one infinite or NaN
// coordinate drops its whole triangle. The degenerate case has its three points on one line, so
// its area is zero.
TEST(Robustness, HugeAndNonFiniteGeometryIsClippedOrDropped) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::string full = "########/########/########/########/########/########/########/########";
    const std::string none = "......../......../......../......../......../......../......../........";
    struct Case {
        const char* name;
        std::vector<D3DTLVERTEX> v;
        std::string mask;
    } cases[] = {
        {"covers the target from far away",
         {V(-1e30f, -1e30f), V(1e30f, -1e30f), V(-1e30f, 1e30f), V(1e30f, -1e30f), V(1e30f, 1e30f), V(-1e30f, 1e30f)},
         full},
        {"one vertex a million pixels out", {V(0, 0), V(4e6f, 0), V(0, 4e6f)}, full},
        {"wholly outside", {V(1e9f, 1e9f), V(2e9f, 1e9f), V(1e9f, 2e9f)}, none},
        {"infinite vertex", {V(0, 0), V(inf, 0), V(0, 8)}, none},
        {"NaN vertex", {V(0, 0), V(8, nan), V(0, 8)}, none},
        {"degenerate", {V(0, 0), V(8, 8), V(4, 4)}, none},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawMask(8, 8, c.v), c.mask) << c.name;

    // The same through every primitive type and both paths: only that it ends.
    Canvas c(64, 64);
    // The first two x values are 6e38 apart, more than a float can hold, so even finite input can
    // overflow in a subtraction. Eight vertices also leave two over in a triangle list.
    const std::vector<D3DTLVERTEX> wild = {V(-3e38f, 5),   V(3e38f, 7, 0xFF00FF00, 1e30f, -1e30f),
                                           V(nan, 1),      V(5, inf),
                                           V(1e7f, -1e7f), V(-1e7f, 1e7f),
                                           V(3, 3),        V(60, 2)};
    for (int general = 0; general < 2; ++general) {
        r::SetForceGeneral(general);
        for (auto type : {D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                          D3DPT_TRIANGLEFAN})
            r::DrawPrimitive(c.view, Untextured(), type, wild.data(), wild.size());
    }
    // The switch outlives this test, so it is turned off again for the tests that follow.
    r::SetForceGeneral(false);
}

}  // namespace
