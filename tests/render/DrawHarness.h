// tests/render/DrawHarness.h: the display fixture with one 640 x 480 window and
// one open windowed display per test, with what picture, primitive and trace
// tests share: frames drawn on a coloured background, test images, pixel checks
// that name the failing pixel and save the frame, and the state calls of the trace.
#pragma once

#include <gtest/gtest.h>

#include <d3ddisplay/Image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/DisplayFixture.h"

struct ImageDeleter {
    void operator()(Image* image) const { DestroyImage(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// An image whose pixel (x, y) is colour(x, y), in the 32-bit layout.
inline ImagePtr MakeImage32(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    ImagePtr image(CreateImage(width, height, IMAGE_ARGB8888));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->pixels() + y * image->pitch);
        for (int x = 0; x < width; ++x) row[x] = colour(x, y);
    }
    return image;
}

// An opaque colour that differs between any two pixels of a picture up to 4096 wide.
inline uint32_t Distinct(int x, int y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x >> 8) * 16 + (y >> 8));
}

// An opaque pattern of 8 x 8 blocks, each block its own colour: sampling may
// slip by a texel at a block edge under rotation, never at a block centre.
inline uint32_t Blocks(int x, int y) {
    const uint32_t bx = uint32_t(x / 8), by = uint32_t(y / 8);
    return 0xFF000000u | (bx * 37 + 20) % 256 << 16 | (by * 53 + 30) % 256 << 8 | (bx * 11 + by * 7 + 60) % 256;
}

inline int Channel(uint32_t colour, int shift) {
    return int(colour >> shift & 0xFF);
}

// Per-channel difference of the colour channels (the window has no alpha).
inline int ColourDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

// The default adapter's texture formats of one depth: a device offering only
// 32-bit (or only 16-bit) textures.
inline std::vector<DDPIXELFORMAT> DefaultTextureFormatsOf(DWORD bits) {
    std::vector<DDPIXELFORMAT> kept;
    for (const DDPIXELFORMAT& f : softdx::DefaultAdapter().textureFormats)
        if (f.dwRGBBitCount == bits) kept.push_back(f);
    return kept;
}

class DrawTest : public DisplayFixture {
protected:
    static constexpr uint32_t kBackground = 0xFF203040;

    void SetUp() override { Boot(); }

    // A fresh machine with the given adapter, a window and an open windowed
    // 640 x 480 display.
    void Boot(const softdx::Adapter* adapter = nullptr) {
        BootWindowed({.adapter = adapter, .windowX = 30, .windowY = 20});
    }

    // Clears, draws, presents and reads the window back.
    softdx::Frame DrawFrame(const std::function<void()>& draw, uint32_t background = kBackground) {
        return DisplayFixture::DrawFrame(draw, background);
    }

    // Compares every pixel of the rectangle with expected(x, y) within a
    // per-channel tolerance; reports the first few misses and saves the frame.
    static ::testing::AssertionResult Matches(const softdx::Frame& frame, int left, int top, int width, int height,
                                              const std::function<uint32_t(int, int)>& expected, int tolerance = 0,
                                              const std::string& label = "frame") {
        int misses = 0;
        std::string report;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const uint32_t want = expected(x, y), got = frame.at(x, y);
                if (ColourDistance(want, got) <= tolerance) continue;
                if (++misses <= 5) {
                    char line[96];
                    std::snprintf(line, sizeof line, "\n  (%d, %d): got %08X, want %08X", x, y, got, want);
                    report += line;
                }
            }
        if (misses == 0) return ::testing::AssertionSuccess();
        SaveFrame(frame, label);
        return ::testing::AssertionFailure() << misses << " pixels differ in " << label << report;
    }

    // Pixels inside [left, right) x [top, bottom) are `inside`, all others in the
    // window `outside`: an exact coverage check.
    static ::testing::AssertionResult Covers(const softdx::Frame& frame, int left, int top, int right, int bottom,
                                             uint32_t inside, uint32_t outside = kBackground) {
        return Matches(
            frame, 0, 0, frame.width, frame.height,
            [&](int x, int y) { return x >= left && x < right && y >= top && y < bottom ? inside : outside; }, 0,
            "coverage");
    }

    // Nothing but the background anywhere in the window.
    static ::testing::AssertionResult Blank(const softdx::Frame& frame, uint32_t background = kBackground) {
        return Matches(
            frame, 0, 0, frame.width, frame.height, [&](int, int) { return background; }, 0, "blank");
    }

    // Calls that change device state, as "Method(arg=value, ...)" text.
    static std::vector<std::string> StateCalls() {
        std::vector<std::string> calls;
        for (const softdx::TraceCall& call : softdx::Trace())
            if (call.method == "IDirect3DDevice3::SetRenderState" ||
                call.method == "IDirect3DDevice3::SetTextureStageState" ||
                call.method == "IDirect3DDevice3::SetTexture")
                calls.push_back(call.text());
        return calls;
    }
};
