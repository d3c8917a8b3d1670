// The one-colour primitives on the screen: each covers the pixels Direct3D's
// rules give for its vertices, refuses counts its buffers cannot hold, and
// reports E_FAIL while there is no device.
#include "DrawHarness.h"

namespace {

constexpr uint32_t kInk = 0xFFE0C010;

class PrimitiveTest : public DrawTest {};

TEST_F(PrimitiveTest, FillRectCoversItsHalfOpenRectangle) {
    struct Case {
        int x, y, w, h;
    };
    for (Case c : {Case{10, 10, 100, 50}, Case{0, 0, 640, 480}, Case{600, 440, 100, 100}, Case{-20, -5, 30, 10}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        HRESULT result = 1;
        const softdx::Frame frame = DrawFrame([&] { result = display->FillRect(c.x, c.y, c.w, c.h, kInk); });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(Covers(frame, c.x, c.y, c.x + c.w, c.y + c.h, kInk));
    }
}

TEST_F(PrimitiveTest, DegenerateFillRectDrawsNothing) {
    const softdx::Frame frame = DrawFrame([&] {
        EXPECT_EQ(display->FillRect(10, 10, 0, 5, kInk), 0);
        EXPECT_EQ(display->FillRect(10, 10, 5, 0, kInk), 0);
    });
    EXPECT_TRUE(Blank(frame));
}

TEST_F(PrimitiveTest, FillPolygonIsAFanAboutPointZero) {
    // A clockwise square and a clockwise triangle of whole-pixel corners.
    FloatPoint square[4] = {{200, 100}, {260, 100}, {260, 160}, {200, 160}};
    const softdx::Frame frame = DrawFrame([&] { EXPECT_EQ(display->FillPolygon(4, square, kInk), 0); });
    EXPECT_TRUE(Covers(frame, 200, 100, 260, 160, kInk));
    // Ten points, the buffer's whole size, round a rectangle.
    FloatPoint box[10] = {{300, 100}, {320, 100}, {340, 100}, {360, 100}, {380, 100},
                          {380, 140}, {360, 140}, {340, 140}, {320, 140}, {300, 140}};
    const softdx::Frame strip = DrawFrame([&] { EXPECT_EQ(display->FillPolygon(10, box, kInk), 0); });
    EXPECT_TRUE(Covers(strip, 300, 100, 380, 140, kInk));
}

TEST_F(PrimitiveTest, PointsLinesAndOutlines) {
    const softdx::Frame frame = DrawFrame([&] {
        EXPECT_EQ(display->DrawPoint(5, 7, kInk), 0);
        EXPECT_EQ(display->DrawLine(20, 30, 40, 30, kInk), 0);
        EXPECT_EQ(display->DrawLine(60, 10, 60, 25, kInk), 0);
        EXPECT_EQ(display->DrawRect(100, 200, 50, 30, kInk), 0);
    });
    auto expected = [](int x, int y) {
        const bool point = x == 5 && y == 7;
        const bool horizontal = y == 30 && x >= 20 && x <= 40;
        const bool vertical = x == 60 && y >= 10 && y <= 25;
        const bool rectRow = (y == 200 || y == 230) && x >= 100 && x <= 150;
        const bool rectColumn = (x == 100 || x == 150) && y >= 200 && y <= 230;
        return point || horizontal || vertical || rectRow || rectColumn ? kInk : kBackground;
    };
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, expected));
}

TEST_F(PrimitiveTest, DrawPolygonClosesItsOutline) {
    // A right triangle with its legs on pixel rows and columns: the closing edge
    // runs back from the last point to the first.
    FloatPoint triangle[3] = {{100, 100}, {140, 100}, {100, 140}};
    const softdx::Frame frame = DrawFrame([&] { EXPECT_EQ(display->DrawPolygon(3, triangle, kInk), 0); });
    for (int i = 0; i <= 40; i += 5) {
        EXPECT_EQ(frame.at(100 + i, 100), kInk) << "top leg at " << i;
        EXPECT_EQ(frame.at(100, 100 + i), kInk) << "left leg at " << i;
    }
    EXPECT_EQ(frame.at(120, 120), kInk);  // the closing diagonal passes through (120, 120)
    EXPECT_EQ(frame.at(110, 110), kBackground);
    EXPECT_EQ(frame.at(130, 130), kBackground);
}

TEST_F(PrimitiveTest, PolygonCountsBeyondTheBuffersAreRefused) {
    FloatPoint points[16];
    for (int i = 0; i < 16; ++i) points[i] = {float(10 + 20 * i), float(10 + (i % 2) * 30)};
    const uint32_t colour = kInk;
    const softdx::Frame frame = DrawFrame([&] {
        for (int32_t count : {0, -1, 10, 11, 1000, INT32_MIN}) {
            EXPECT_EQ(display->DrawPolygon(count, points, colour), E_INVALIDARG) << count;
        }
        for (int32_t count : {0, -3, 11, 16, INT32_MAX}) {
            EXPECT_EQ(display->FillPolygon(count, points, colour), E_INVALIDARG) << count;
        }
        EXPECT_EQ(display->DrawPolygon(3, nullptr, colour), E_INVALIDARG);
        EXPECT_EQ(display->FillPolygon(3, nullptr, colour), E_INVALIDARG);
    });
    EXPECT_TRUE(Blank(frame));
    // The largest counts the buffers hold still draw.
    const softdx::Frame full = DrawFrame([&] {
        EXPECT_EQ(display->DrawPolygon(9, points, colour), 0);
        EXPECT_EQ(display->FillPolygon(10, points, colour), 0);
    });
    EXPECT_EQ(full.at(10, 10), kInk);
    EXPECT_EQ(full.at(170, 10), kInk);  // point 8, the ninth
}

TEST_F(PrimitiveTest, TheColoursAlphaBlendsThePrimitive) {
    const softdx::Frame frame = DrawFrame([&] { display->FillRect(0, 0, 10, 10, 0x80FFFFFF); }, 0xFF000000);
    const int grey = Channel(frame.at(5, 5), 0);
    EXPECT_NEAR(grey, 0x80, 1);
}

}  // namespace
