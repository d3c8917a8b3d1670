// PixelRect overlap: half-open edges, empty results, and edges near the limits.
#include "render/PixelRect.h"

#include <gtest/gtest.h>

namespace {

// Runs Intersect and Equals over tables of rectangles given as x, y, width and height. An empty
// overlap is expected as all zeros, wherever the inputs lie.
struct IntersectCase {
    PixelRect a, b, expected;
};

TEST(PixelRect, Intersect) {
    // Each edge is the start plus the size. For {-5, -5, 10, 10} and {-10, 0, 8, 20}, x runs from
    // -5 to min(5, -2), a width of 3. INT32_MAX - 5 + 100 does not fit 32 bits, while INT32_MIN +
    // INT32_MAX is -1, just short of the origin.
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 100, 100}, {20, 30, 10, 5}, {20, 30, 10, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},  // touching edges do not overlap
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {3, 3, -2, 4}, {0, 0, 0, 0}},  // a negative width is empty
        {{0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {{-5, -5, 10, 10}, {-10, 0, 8, 20}, {-5, 0, 3, 5}},
        {{INT32_MAX - 5, 0, 100, 10}, {INT32_MAX - 10, 0, 8, 10}, {INT32_MAX - 5, 0, 3, 10}},  // no wrap-around
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 5, 5}, {0, 0, 0, 0}},
        {{INT32_MIN, 0, INT32_MAX, 10}, {-10, 0, 5, 5}, {-10, 0, 5, 5}},
    };
    for (const IntersectCase& c : cases) {
        const PixelRect got = Intersect(c.a, c.b);
        EXPECT_TRUE(Equals(got, c.expected))
            << "{" << c.a.x << ", " << c.a.y << ", " << c.a.width << ", " << c.a.height << "} and {" << c.b.x << ", "
            << c.b.y << ", " << c.b.width << ", " << c.b.height << "} gave {" << got.x << ", " << got.y << ", "
            << got.width << ", " << got.height << "}";
    }
}

TEST(PixelRect, EqualsComparesAllFourFields) {
    const PixelRect base{1, 2, 3, 4};
    EXPECT_TRUE(Equals(base, PixelRect{1, 2, 3, 4}));
    // Each variant changes one field, so a comparison that skipped a field would fail.
    for (PixelRect other : {PixelRect{0, 2, 3, 4}, PixelRect{1, 0, 3, 4}, PixelRect{1, 2, 0, 4}, PixelRect{1, 2, 3, 0}})
        EXPECT_FALSE(Equals(base, other));
}

}  // namespace
