// Pictures on the screen: placement pixel for pixel, tiles joining, pivot, scale,
// rotation and mirroring, tint and blend modes, and the clip rectangle.
#include "DrawHarness.h"

#include <cmath>

namespace {

class PictureDrawTest : public DrawTest {
protected:
    // The image is local to this helper, so the tests draw the picture after its source image has
    // gone out of scope.
    int32_t MakePicture(int width, int height, const std::function<uint32_t(int, int)>& colour) {
        ImagePtr image = MakeImage32(width, height, colour);
        return display->CreatePicture(image.get());
    }
};

TEST_F(PictureDrawTest, FlagsZeroShowsTheImagePixelForPixel) {
    const int32_t picture = MakePicture(300, 200, Distinct);
    // Scale and angle are set but not asked for; the pivot is 0.
    display->SetDrawScale(3.0f, 0.25f);
    display->SetDrawAngle(33.0f);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(40, 30, picture, 0, 0xFFFFFFFF); });
    // The whole window is compared, not just the picture's area, so a stray pixel outside x
    // 40..339 and y 30..229 fails too.
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x >= 40 && x < 340 && y >= 30 && y < 230 ? Distinct(x - 40, y - 30) : kBackground;
    }));
}

TEST_F(PictureDrawTest, TwoTilesJoinWithoutASeam) {
    const int32_t picture = MakePicture(1000, 300, Distinct);
    // Picture columns 200..839 fill the window; the tiles meet at column 512.
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(-200, 100, picture, 0, 0xFFFFFFFF); });
    // Screen column x shows picture column x + 200, so the tiles meet at screen column 312. A gap,
    // an overlap or a repeated column there would break the exact match.
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480,
                        [](int x, int y) { return y >= 100 && y < 400 ? Distinct(x + 200, y - 100) : kBackground; }));
}

// Smooth filtering across the tile edges of a 1100 x 700 gradient (tiles meet
// at x 510 and 1020 and at y 510): the gradient stays smooth everywhere. Each
// tile used to wrap onto its own far side at its edges, which showed a bright or
// dark line at every seam (row 170 read 3b 3b 50 3c 3c in red at x 189).
TEST_F(PictureDrawTest, SmoothFilteredTilesJoinWithoutASeam) {
    struct Case {
        const char* name;
        uint32_t flags;
        float scale, angle;
    };
    const Case cases[] = {
        {"scale 0.37", DRAW_SCALE, 0.37f, 0.0f},
        {"scale 0.45, turned 30 degrees", DRAW_SCALE | DRAW_ROTATE, 0.45f, 30.0f},
        {"scale 1.7", DRAW_SCALE, 1.7f, 0.0f},
    };
    const int32_t picture = MakePicture(1100, 700, [](int x, int y) {
        return 0xFF000000u | uint32_t(x * 255 / 1099) << 16 | uint32_t(y * 255 / 699) << 8 | 0x80;
    });
    display->SetSmoothFilter(true);
    display->SetDrawPivot(550.0f, 350.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->SetDrawScale(c.scale, c.scale);
        display->SetDrawAngle(c.angle);
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(320, 240, picture, c.flags, 0xFFFFFFFF); });
        // Inside the picture, away from its outer edges, neighbours differ by
        // the gradient's step alone: at most 2 per channel.
        auto inside = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height) return false;
                    if (frame.at(nx, ny) == kBackground) return false;
                }
            return true;
        };
        int jumps = 0, checked = 0;
        std::string report;
        for (int y = 0; y + 1 < frame.height; ++y)
            for (int x = 0; x + 1 < frame.width; ++x) {
                if (!inside(x, y)) continue;
                ++checked;
                const uint32_t here = frame.at(x, y);
                for (uint32_t next : {frame.at(x + 1, y), frame.at(x, y + 1)}) {
                    if (ColourDistance(here, next) <= 2) continue;
                    char line[64];
                    std::snprintf(line, sizeof line, " (%d, %d) %06X then %06X", x, y, here & 0xFFFFFF,
                                  next & 0xFFFFFF);
                    if (++jumps <= 3) report += line;
                }
            }
        EXPECT_GT(checked, 10000);
        EXPECT_EQ(jumps, 0) << "seams at" << report;
        if (jumps) SaveFrame(frame, c.name);
    }
}

TEST_F(PictureDrawTest, ThePivotLandsOnTheScreenPosition) {
    const int32_t picture = MakePicture(64, 32, Distinct);
    display->SetDrawPivot(10.0f, 20.0f);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(100, 100, picture, 0, 0xFFFFFFFF); });
    // The pivot is subtracted from the position: (100, 100) less (10, 20) puts the top left corner
    // at (90, 80), so the 64 x 32 picture covers x 90..153 and y 80..111.
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x >= 90 && x < 154 && y >= 80 && y < 112 ? Distinct(x - 90, y - 80) : kBackground;
    }));
}

// A 64 x 32 picture of 8 x 8 blocks with its pivot at the centre, drawn at
// (320, 240). Each case maps a picture point to the screen; the check looks at
// every block's centre and at the exact bounding rectangle where it is axis-aligned.
struct TransformCase {
    const char* name;
    uint32_t flags;
    float scaleX, scaleY, angle;
    bool drawn;
    // Right and bottom are exclusive: the last covered column is right - 1.
    int left, top, right, bottom;  // covered screen rectangle
    // Maps a picture point to the screen point it should land on. It is written out by hand for
    // each case, so the expected result does not come from the code under test.
    std::function<std::pair<float, float>(float, float)> toScreen;
};

TEST_F(PictureDrawTest, ScaleRotationAndMirroringAboutThePivot) {
    const TransformCase cases[] = {
        {"rotate 90 clockwise", DRAW_ROTATE, 1, 1, 90, true, 304, 208, 336, 272,
         [](float px, float py) {
             // The y axis points down, so a positive angle turns clockwise. The picture's height
             // now runs along x: point (4, 4) goes to (332, 212), in the upper right. Half the
             // height, 16, gives x 304..336, and half the width, 32, gives y 208..272.
             return std::pair{320 - (py - 16), 240 + (px - 32)};
         }},
        {"scale 2 x 0.5", DRAW_SCALE, 2, 0.5f, 0, true, 256, 232, 384, 248,
         [](float px, float py) {
             return std::pair{320 + 2 * (px - 32), 240 + 0.5f * (py - 16)};
         }},
        {"mirrored on both axes is turned", DRAW_SCALE, -1, -1, 0, true, 288, 224, 352, 256,
         [](float px, float py) {
             return std::pair{320 - (px - 32), 240 - (py - 16)};
         }},
        {"mirrored on x", DRAW_SCALE, -1, 1, 0, true, 288, 224, 352, 256,
         [](float px, float py) {
             return std::pair{320 - (px - 32), 240 + (py - 16)};
         }},
        {"mirrored on y", DRAW_SCALE, 1, -1, 0, true, 288, 224, 352, 256,
         [](float px, float py) {
             return std::pair{320 + (px - 32), 240 - (py - 16)};
         }},
        {"mirrored on x, scaled 2 and rotated 90", DRAW_SCALE | DRAW_ROTATE, -2, 1, 90, true, 304, 176, 336, 304,
         [](float px, float py) {
             // Scale applies before rotation: the x offset is first multiplied by -2 and then
             // turned onto the y axis. Half the width becomes 64, hence y 176..304, while the
             // unscaled height still spans x 304..336.
             return std::pair{320 - (py - 16), 240 - 2 * (px - 32)};
         }},
        {"scale without the flag", 0, 2, 2, 0, true, 288, 224, 352, 256,
         [](float px, float py) {
             // Scale 2 x 2 is set but the flag is missing, so the picture keeps its size and
             // starts at (320 - 32, 240 - 16) = (288, 224).
             return std::pair{288 + px, 224 + py};
         }},
        {"scale then rotate 180", DRAW_SCALE | DRAW_ROTATE, 2, 1, 180, true, 256, 224, 384, 256,
         [](float px, float py) {
             return std::pair{320 - 2 * (px - 32), 240 - (py - 16)};
         }},
    };
    const int32_t picture = MakePicture(64, 32, Blocks);
    // The pivot stays at the picture's centre for all cases; scale and angle are set anew in each
    // round because the slots keep their values between draws.
    display->SetDrawPivot(32.0f, 16.0f);
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        display->SetDrawScale(c.scaleX, c.scaleY);
        display->SetDrawAngle(c.angle);
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(320, 240, picture, c.flags, 0xFFFFFFFF); });
        if (!c.drawn) {
            EXPECT_TRUE(Blank(frame));
            continue;
        }
        for (int by = 0; by < 4; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                // Block centres lie at least two pixels from a block edge even at scale 0.5, so a
                // rounding difference of half a pixel cannot pick the neighbouring block.
                auto [sx, sy] = c.toScreen(bx * 8 + 4.0f, by * 8 + 4.0f);
                const int x = int(std::floor(sx)), y = int(std::floor(sy));
                // Blocks is asked for the block's top left pixel, which has the same colour as the
                // centre that was sampled.
                EXPECT_EQ(frame.at(x, y), Blocks(bx * 8, by * 8))
                    << "block " << bx << ", " << by << " at " << x << ", " << y;
            }
        // Outside the covered rectangle nothing; its corners inside are the picture.
        auto isBackground = [&](int x, int y) { return frame.at(x, y) == kBackground; };
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                if (!inside && !isBackground(x, y)) {
                    ADD_FAILURE() << "drawn outside at " << x << ", " << y;
                    SaveFrame(frame, c.name);
                    // Leaves both pixel loops at the first stray pixel, so a bad frame gives one
                    // message and one saved image instead of thousands. The corner checks are
                    // skipped and the next case still runs.
                    goto next;
                }
            }
        // One pixel in from opposite corners must be covered. Because right and bottom are
        // exclusive, the matching pixel at the far corner is at -2. Together with the loop above
        // this pins the covered rectangle from both sides.
        EXPECT_FALSE(isBackground(c.left + 1, c.top + 1));
        EXPECT_FALSE(isBackground(c.right - 2, c.bottom - 2));
    next:;
    }
}

TEST_F(PictureDrawTest, TintAndBlendModes) {
    // Left half opaque colours, right half the same colours at alpha 0x40.
    auto colour = [](int x, int y) {
        // Over 32 x 24 pixels red runs from 40 to 133 and green from 200 down to 108, so no
        // channel spills into its neighbour.
        const uint32_t rgb = uint32_t(40 + x * 3) << 16 | uint32_t(200 - y * 4) << 8 | 0x90;
        return (x < 16 ? 0xFF000000u : 0x40000000u) | rgb;
    };
    struct Case {
        const char* name;
        uint32_t flags, colour;
        std::function<uint32_t(uint32_t texel, uint32_t under)> result;
    };
    // Computes source * sf + destination * df for each colour channel. Adding 127 before dividing
    // by 255 rounds to the nearest value: 144 at factor 64 alone gives 9343 / 255 = 36. Additive
    // sums can pass 255 and are capped there. The source's own alpha byte is ignored, so callers
    // pass it in as a factor, and the result is made opaque.
    auto mix = [](uint32_t s, uint32_t d, int sf, int df) {  // factors in 0..255
        uint32_t out = 0xFF000000;
        for (int shift : {0, 8, 16}) {
            const int v = (Channel(s, shift) * sf + Channel(d, shift) * df + 127) / 255;
            out |= uint32_t(std::min(v, 255)) << shift;
        }
        return out;
    };
    // Multiplies texel and colour channel by channel, alpha included, with the same rounding: 0x90
    // times 0x80 gives 18559 / 255 = 72.
    auto tint = [](uint32_t t, uint32_t c) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16, 24}) out |= uint32_t((Channel(t, shift) * Channel(c, shift) + 127) / 255) << shift;
        return out;
    };
    // The pure red cases can mask the texel instead of calling tint, because multiplying by 255
    // keeps a channel and by 0 clears it. Opaque ignores the texel's alpha, so the right half
    // shows at full strength. With both flags set the additive result is expected.
    const Case cases[] = {
        {"alpha", 0, 0xFFFFFFFF,
         [&](uint32_t t, uint32_t d) { return mix(t, d, Channel(t, 24), 255 - Channel(t, 24)); }},
        {"red tint", 0, 0xFFFF0000,
         [&](uint32_t t, uint32_t d) { return mix(t & 0xFFFF0000, d, Channel(t, 24), 255 - Channel(t, 24)); }},
        {"half alpha", 0, 0x80FFFFFF,
         [&](uint32_t t, uint32_t d) {
             // The texel's alpha is scaled by the colour's before blending: 255 becomes 128 and
             // 0x40 becomes 32. The scaled value drives both factors.
             const int a = (Channel(t, 24) * 0x80 + 127) / 255;
             return mix(t, d, a, 255 - a);
         }},
        {"half alpha green", 0, 0x8000FF00,
         [&](uint32_t t, uint32_t d) {
             const int a = (Channel(t, 24) * 0x80 + 127) / 255;
             return mix(tint(t, 0x8000FF00), d, a, 255 - a);
         }},
        {"additive", DRAW_ADDITIVE, 0xFFFFFFFF, [&](uint32_t t, uint32_t d) { return mix(t, d, Channel(t, 24), 255); }},
        {"opaque", DRAW_OPAQUE, 0xFFFFFFFF, [&](uint32_t t, uint32_t d) { return mix(t, d, 255, 0); }},
        {"additive and opaque", DRAW_ADDITIVE | DRAW_OPAQUE, 0xFFFFFFFF,
         [&](uint32_t t, uint32_t d) { return mix(t, d, Channel(t, 24), 255); }},
        {"additive red", DRAW_ADDITIVE | DRAW_SCALE, 0xFFFF0000,
         [&](uint32_t t, uint32_t d) { return mix(t & 0xFFFF0000, d, Channel(t, 24), 255); }},
    };
    const int32_t picture = MakePicture(32, 24, colour);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(50, 60, picture, c.flags, c.colour); });
        // The compared area starts 10 pixels left of and above the picture and ends beyond its
        // right and bottom edges, so the untouched background around it is checked as well.
        EXPECT_TRUE(Matches(
            frame, 40, 50, 60, 50,
            [&](int x, int y) {
                const bool inside = x >= 50 && x < 82 && y >= 60 && y < 84;
                return inside ? c.result(colour(x - 50, y - 60), kBackground) : kBackground;
            },
            2, c.name));
    }
}

// Every pixel centre samples a texel centre: a 40 x 30 picture of distinct
// pixels drawn at (200, 150) with its pivot at (10, 6) shows, at screen pixel
// (x, y), the picture pixel floor((x - 200 + 0.5) / scale + pivot), exactly, with
// point sampling and, where texels land on pixels 1:1, with bilinear sampling too.
// Unshifted, the centres fell on texel edges: bilinear mixed two texels and a
// mirrored picture was read one texel off, its last row and column from beyond
// the picture.
TEST_F(PictureDrawTest, PixelCentresSampleTexelCentres) {
    struct Case {
        const char* name;
        uint32_t flags;
        float scaleX, scaleY;
        bool smooth;
        bool clip;  // clip to (205, 140, 30, 40): cuts the picture on three sides
    };
    const Case cases[] = {
        {"1:1", 0, 1, 1, false, false},
        {"1:1 bilinear", 0, 1, 1, true, false},
        {"scale 2 x 3", DRAW_SCALE, 2, 3, false, false},
        {"scale 1 x 2", DRAW_SCALE, 1, 2, false, false},
        {"mirrored on both axes", DRAW_SCALE, -1, -1, false, false},
        {"mirrored on both axes, bilinear", DRAW_SCALE, -1, -1, true, false},
        {"mirrored on x", DRAW_SCALE, -1, 1, false, false},
        {"mirrored on y, scale 2", DRAW_SCALE, 1, -2, false, false},
        {"mirrored on x cut by the clip", DRAW_SCALE, -1, 1, true, true},
        {"mirrored on both axes, scale 3, cut by the clip", DRAW_SCALE, -3, -3, false, true},
        {"1:1 cut by the clip", 0, 1, 1, false, true},
        {"1:1 bilinear cut by the clip", 0, 1, 1, true, true},
        {"scale 2 x 3 cut by the clip", DRAW_SCALE, 2, 3, false, true},
    };
    constexpr int kW = 40, kH = 30, kX = 200, kY = 150;
    constexpr float kPivotX = 10, kPivotY = 6;
    const int32_t picture = MakePicture(kW, kH, Distinct);
    display->SetDrawPivot(kPivotX, kPivotY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets scale, filter and clip switch, since a value left by the case before
        // would carry over.
        display->SetDrawScale(c.scaleX, c.scaleY);
        display->SetSmoothFilter(c.smooth);
        display->SetClipRect(205, 140, 30, 40);
        display->EnableClip(c.clip);
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(kX, kY, picture, c.flags, 0xFFFFFFFF); });
        EXPECT_TRUE(Matches(
            frame, 0, 0, 640, 480,
            [&](int x, int y) {
                // The half moves to the pixel's centre before the mapping is inverted. At scale 2,
                // x 200 and 201 give 10.25 and 10.75, both column 10. Mirrored at scale -1, x 200
                // gives 9.5, column 9, and x 209 gives column 0. For x 210 the result is -0.5:
                // floor makes it -1, outside the picture, where a plain cast would give 0 and
                // count it as inside.
                const int px = int(std::floor((x - kX + 0.5f) / c.scaleX + kPivotX));
                const int py = int(std::floor((y - kY + 0.5f) / c.scaleY + kPivotY));
                const bool inClip = !c.clip || (x >= 205 && x < 235 && y >= 140 && y < 180);
                return px >= 0 && px < kW && py >= 0 && py < kH && inClip ? Distinct(px, py) : kBackground;
            },
            0, c.name));
    }
}

// A 200 x 100 picture straddling the clip rectangle (100, 100, 200, 150).
TEST_F(PictureDrawTest, ClippingCutsUnrotatedTilesWithoutSqueezingThem) {
    const int32_t picture = MakePicture(200, 100, Distinct);
    display->SetClipRect(100, 100, 200, 150);
    display->EnableClip(true);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(40, 70, picture, 0, 0xFFFFFFFF); });
    // The picture covers x 40..239 and y 70..169, and the clip x 100..299 and y 100..249, so x
    // 100..239 and y 100..169 remain. Screen (100, 100) must show picture pixel (60, 30). Had the
    // whole tile been squeezed into the cut area, it would show pixel (0, 0) instead.
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x >= 100 && x < 240 && y >= 100 && y < 170 ? Distinct(x - 40, y - 70) : kBackground;
    }));
}

TEST_F(PictureDrawTest, ClippingKeepsARotatedStraddlingTileWhole) {
    const int32_t picture = MakePicture(64, 32, Blocks);
    display->SetDrawPivot(32.0f, 16.0f);
    display->SetDrawAngle(90.0f);
    display->SetClipRect(320, 0, 320, 480);  // the right half of the window
    display->EnableClip(true);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(320, 240, picture, DRAW_ROTATE, 0xFFFFFFFF); });
    // Turned 90 degrees it covers x 304..335; its left half lies outside the
    // clip and is drawn all the same. Screen (306, 244) shows picture point (36, 30).
    EXPECT_EQ(frame.at(306, 244), Blocks(36, 30));
    // One point near each of two opposite corners shows the tile reaching both ends. Column 305
    // lies left of the clip, which starts at 320.
    EXPECT_NE(frame.at(305, 212), kBackground);
    EXPECT_NE(frame.at(334, 270), kBackground);
}

TEST_F(PictureDrawTest, ClippingSkipsTilesOutsideTheRectangle) {
    struct Case {
        const char* name;
        int clipX, clipY, clipW, clipH;
        uint32_t flags;
        float scaleX, scaleY;
    };
    // Unrotated, the picture covers x 100..163 and y 100..131. The touching case starts its clip
    // at 164, the first column past the picture, so sharing an edge does not count as overlap. An
    // all-zero clip hides everything; it does not mean that clipping is off.
    const Case cases[] = {
        {"left of the clip", 300, 0, 100, 480, 0, 1, 1},           {"below the clip", 0, 0, 640, 50, 0, 1, 1},
        {"touching the clip's edge", 164, 100, 100, 100, 0, 1, 1}, {"all-zero clip", 0, 0, 0, 0, 0, 1, 1},
        {"rotated, outside", 400, 0, 100, 480, DRAW_ROTATE, 1, 1},
    };
    const int32_t picture = MakePicture(64, 32, Blocks);
    // The angle is set for every case but takes effect only in the one that passes DRAW_ROTATE.
    display->SetDrawAngle(90.0f);
    display->EnableClip(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->SetClipRect(c.clipX, c.clipY, c.clipW, c.clipH);
        display->SetDrawScale(c.scaleX, c.scaleY);
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(100, 100, picture, c.flags, 0xFFFFFFFF); });
        EXPECT_TRUE(Blank(frame));
    }
}

// On a device without 16-bit alpha formats, 16-bit pictures still show.
TEST_F(PictureDrawTest, SixteenBitPicturesShowAfterAFallback) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.textureFormats = DefaultTextureFormatsOf(32);
    // A null machine stands for the default formats. The casts give both list entries the same
    // type, which the braced list needs in order to be deduced.
    for (const softdx::Adapter* machine :
         {static_cast<const softdx::Adapter*>(nullptr), static_cast<const softdx::Adapter*>(&adapter)}) {
        SCOPED_TRACE(machine ? "32-bit formats only" : "default formats");
        Boot(machine);
        for (ImageFormat format : {IMAGE_ARGB1555, IMAGE_ARGB4444}) {
            ImagePtr image(CreateImage(20, 10, format));
            for (int i = 0; i < 200; ++i) {
                // Both formats get full alpha, full red, no blue and a green that climbs with the
                // pixel index, repeating every 32 or 16 pixels, so a shifted or misread texel
                // shows as a wrong green.
                const uint16_t texel = format == IMAGE_ARGB1555 ? uint16_t(0x8000 | 0x1F << 10 | (i % 32) << 5)
                                                                : uint16_t(0xF000 | 0xF << 8 | (i % 16) << 4);
                // The offset 2 * i runs straight through the 10 rows of 20 pixels, which relies on
                // rows of 40 bytes with no padding. The copy works whatever the alignment of the
                // byte buffer.
                std::memcpy(image->pixels() + 2 * i, &texel, 2);
            }
            const int32_t picture = display->CreatePicture(image.get());
            const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF); });
            EXPECT_TRUE(Matches(
                frame, 10, 10, 20, 10,
                [&](int x, int y) {
                    const int i = (y - 10) * 20 + (x - 10);
                    // Widens green to 8 bits so that the top value reaches 255. Five bits repeat
                    // their high bits at the bottom, 31 giving 248 | 7 = 255 and 16 giving 132;
                    // four bits multiply by 17, 15 giving 255.
                    const uint32_t g =
                        format == IMAGE_ARGB1555 ? uint32_t((i % 32) << 3 | (i % 32) >> 2) : uint32_t((i % 16) * 17);
                    return 0xFFFF0000u | g << 8;
                },
                1, format == IMAGE_ARGB1555 ? "1555" : "4444"));
            display->ReleasePicture(picture);
        }
    }
}

}  // namespace
