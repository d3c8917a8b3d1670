// tests/text/TextFixture.h: the display fixture with a 640 x 480 window and an
// open windowed display per test, with the res/ font sheets (tests run from the
// project root). Frames are drawn on black and read back from the window; ink is
// any pixel that is not black.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "support/DisplayFixture.h"

struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; all 0 when no ink
    bool empty() const { return right <= left; }
};

inline bool operator==(const InkBox& a, const InkBox& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const InkBox& b) {
    return out << "[" << b.left << ", " << b.top << ") .. [" << b.right << ", " << b.bottom << ")";
}

class TextTest : public DisplayFixture {
protected:
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    void SetUp() override { Boot(); }

    // A fresh machine, optionally with another adapter, and an open display.
    void Boot(const softdx::Adapter* adapter = nullptr) {
        BootWindowed({.adapter = adapter, .windowX = 20, .windowY = 10});
    }

    static bool Ink(uint32_t pixel) { return (pixel & 0x00FFFFFF) != 0; }

    // The smallest rectangle holding all ink of [left, right) x [top, bottom).
    static InkBox InkIn(const softdx::Frame& f, int left, int top, int right, int bottom) {
        InkBox box{right, bottom, left, top};
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Ink(f.at(x, y))) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.empty() ? InkBox{} : box;
    }
    static InkBox InkOf(const softdx::Frame& f) { return InkIn(f, 0, 0, f.width, f.height); }

    static int InkCount(const softdx::Frame& f) {
        int n = 0;
        for (uint32_t p : f.pixels) n += Ink(p);
        return n;
    }

    // Frames equal pixel for pixel; on a difference both are saved.
    static ::testing::AssertionResult SameFrame(const softdx::Frame& got, const softdx::Frame& want,
                                                const std::string& label) {
        int misses = 0;
        std::string first;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x)
                if (got.at(x, y) != want.at(x, y) && ++misses == 1) {
                    char line[96];
                    std::snprintf(line, sizeof line, " first at (%d, %d): %08X, want %08X", x, y, got.at(x, y),
                                  want.at(x, y));
                    first = line;
                }
        if (!misses) return ::testing::AssertionSuccess();
        SaveFrame(got, label + "-got");
        SaveFrame(want, label + "-want");
        return ::testing::AssertionFailure() << label << ": " << misses << " pixels differ;" << first;
    }
};
