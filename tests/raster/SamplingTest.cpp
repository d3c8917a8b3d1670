// Texture sampling: which texel each pixel centre takes (1:1 mappings both shifted
// and on whole pixels, point and bilinear at chosen coordinates, wrapping,
// perspective), and the decoding of every texel format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "raster/Canvas.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

// Draws textured quads whose texels have known colours, then checks canvas pixels against the
// texel that the mapping rule, worked out separately, says they should show. Colours are computed
// from the texel position, so the same function fills the texture and gives the expected value.
// Early tests cover exact mappings, single samples, perspective and format decoding, several of
// them on both the fast and the general path through a guard around a global switch. The later
// ones rotate quads and compare either with the inverse rotation or with a second draw that must
// give equal pixels.
uint32_t TexelColour(int x, int y) {
    return 0xFF000000u | uint32_t(x * 37 + 11) << 16 | uint32_t(y * 53 + 7) << 8 | uint32_t((x ^ y) * 9);
}

// Texels go in row by row, x running fastest, which is the order the texture is filled from.
std::vector<uint32_t> Numbered(int w, int h) {
    std::vector<uint32_t> t;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.push_back(TexelColour(x, y));
    return t;
}

// A failing ASSERT returns from the test at once, so the switch is reset in the destructor and
// later tests do not stay on the general path. It resets to false rather than to the earlier
// setting, so guards should not be nested.
struct PathGuard {
    explicit PathGuard(bool general) { r::SetForceGeneral(general); }
    ~PathGuard() { r::SetForceGeneral(false); }
};

TEST(TexelMapping, ShiftedAndWholePixelQuadsMapOneToOne) {
    for (int general = 0; general < 2; ++general) {
        PathGuard path(general);
        // Widths such as 5, 7 and 33 have a texture step of 1 / w that float cannot hold exactly,
        // so rounding error can build up along a row.
        for (int w : {1, 4, 5, 7, 8, 16, 33}) {
            const int h = 3;
            TestTexture tex(w, h, Format::A8R8G8B8, Numbered(w, h));
            // Pixel centres lie on whole coordinates. With a shift of -0.5 they fall in the middle
            // of a texel; with 0 they fall exactly on the edge between texels i - 1 and i and must
            // take i, where a tiny error downwards would show the wrong one.
            for (float shift : {-0.5f, 0.0f}) {
                for (int ox : {0, 3}) {
                    Canvas c(48, 8);
                    D3DTLVERTEX q[4];
                    // Texture coordinates computed in float, as a host does.
                    StripQuad(q, float(ox) + shift, 2 + shift, float(ox + w) + shift, 2 + h + shift, 0xFFFFFFFF, 0, 0,
                              float(w) / float(w), 1);
                    r::DrawPrimitive(c.view, TextureOnly(tex.view()), D3DPT_TRIANGLESTRIP, q, 4);
                    for (int j = 0; j < h; ++j)
                        for (int i = 0; i < w; ++i)
                            ASSERT_EQ(c.at(ox + i, 2 + j), TexelColour(i, j))
                                << "w " << w << " shift " << shift << " ox " << ox << " texel " << i << "," << j
                                << (general ? " general" : " fast");
                    // The columns just outside the quad must keep the background: the right edge
                    // is excluded, and a shift of -0.5 must not spill to the left. With ox 0 there
                    // is no column on the left to look at.
                    EXPECT_EQ(c.at(ox + w, 2), 0xFF000000u);
                    if (ox) {
                        EXPECT_EQ(c.at(ox - 1, 2), 0xFF000000u);
                    }
                }
            }
        }
    }
}

TEST(TexelMapping, TileOfALargerTextureMapsOneToOne) {
    // A 10x6 tile at texel (20, 9) of a 64x32 texture (non-power-of-two offsets).
    TestTexture tex(64, 32, Format::A8R8G8B8, Numbered(64, 32));
    for (int general = 0; general < 2; ++general) {
        PathGuard path(general);
        Canvas c(16, 8);
        D3DTLVERTEX q[4];
        // Ten pixels span 10/64 of u, so one pixel is one texel: pixel 3 gives u * 64 = 20 and
        // pixel 12 gives 29. The corners are on whole pixels, so the centres fall on texel edges
        // and take the texel that starts there.
        StripQuad(q, 3, 1, 13, 7, 0xFFFFFFFF, 20.0f / 64, 9.0f / 32, 30.0f / 64, 15.0f / 32);
        r::DrawPrimitive(c.view, TextureOnly(tex.view()), D3DPT_TRIANGLESTRIP, q, 4);
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 10; ++i) ASSERT_EQ(c.at(3 + i, 1 + j), TexelColour(20 + i, 9 + j)) << i << "," << j;
    }
}

// Draws pixel (0,0) with the texture coordinates (u, v) at every vertex.
uint32_t SampleAt(const SurfaceView* tex, float u, float v, bool bilinear) {
    Canvas c(2, 2);
    r::DrawState s = TextureOnly(tex);
    // Both filters are set because the coordinates do not change across the quad, and the result
    // should not hang on whether that counts as magnified or minified.
    if (bilinear) {
        s.magFilter = D3DTFG_LINEAR;
        s.minFilter = D3DTFN_LINEAR;
    }
    D3DTLVERTEX q[4];
    // From -0.5 to 0.5 the quad covers the centre of pixel (0, 0) and no other. Equal coordinates
    // at opposite corners leave nothing to interpolate, so the pixel samples exactly (u, v).
    StripQuad(q, -0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF, u, v, u, v);
    r::DrawPrimitive(c.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    return c.at(0, 0);
}

TEST(Sampling, PointPicksFloorOfUTimesWidthWrapped) {
    TestTexture tex(4, 4, Format::A8R8G8B8, Numbered(4, 4));
    // x and y are the expected texel after wrapping. For example u 1.25 gives 5, which wraps to 1,
    // and v -0.25 gives -1, which wraps to 3. The floor goes downwards for negatives too: u -0.01
    // gives -0.04, so texel -1, which is 3.
    struct Case {
        float u, v;
        int x, y;
    } cases[] = {
        {0.375f, 0.375f, 1, 1}, {0.25f, 0.0f, 1, 0},  {0.249f, 0.999f, 0, 3}, {0.0f, 0.5f, 0, 2},
        {0.24999f, 0.0f, 1, 0},  // within 1/512 texel of an edge: the texel after it
        {1.25f, -0.25f, 1, 3},  {-0.01f, 2.0f, 3, 0}, {7.76f, 0.51f, 3, 2},   {-3.0f, -1.0f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleAt(tex.view(), c.u, c.v, false), TexelColour(c.x, c.y)) << c.u << "," << c.v;
}

uint32_t Channel(uint32_t c, int shift) {
    return (c >> shift) & 255;
}

TEST(Sampling, BilinearWeighsTheFourTexelsAroundTheCentre) {
    TestTexture tex(4, 4, Format::A8R8G8B8, Numbered(4, 4));
    // Exact at texel centres.
    EXPECT_EQ(SampleAt(tex.view(), 0.375f, 0.375f, true), TexelColour(1, 1));
    EXPECT_EQ(SampleAt(tex.view(), 0.625f, 0.875f, true), TexelColour(2, 3));
    // Texel centres are at half positions, so the left texel is floor(u * 4 - 0.5) and the
    // fraction is the weight of the next one. For u 0.4375 that is 1.25: texel 1, weight 0.25. For
    // u 0 it is -0.5: texel -1, wrapped to 3, weight 0.5.
    struct Case {
        float u, v;
        int x0, y0;
        double a, b;  // weights of x0 + 1 and y0 + 1
    } cases[] = {
        {0.5f, 0.5f, 1, 1, 0.5, 0.5},
        {0.4375f, 0.375f, 1, 1, 0.25, 0.0},
        {0.0f, 0.0f, 3, 3, 0.5, 0.5},  // wraps to the far corners
        {0.125f, 0.96875f, 0, 3, 0.0, 0.375},
    };
    for (const Case& c : cases) {
        const uint32_t got = SampleAt(tex.view(), c.u, c.v, true);
        const int x1 = (c.x0 + 1) % 4, y1 = (c.y0 + 1) % 4;
        for (int sh = 0; sh < 32; sh += 8) {
            const double exact = (1 - c.a) * (1 - c.b) * Channel(TexelColour(c.x0, c.y0), sh) +
                                 c.a * (1 - c.b) * Channel(TexelColour(x1, c.y0), sh) +
                                 (1 - c.a) * c.b * Channel(TexelColour(c.x0, y1), sh) +
                                 c.a * c.b * Channel(TexelColour(x1, y1), sh);
            // The tolerance allows rounding to the nearest integer, with either choice at an exact
            // half, but a channel a whole step away fails.
            EXPECT_NEAR(double(Channel(got, sh)), exact, 0.51) << c.u << "," << c.v << " channel " << sh;
        }
    }
}

TEST(Sampling, PerspectiveWeightsByRhw) {
    // A 64-texel ramp across 32 pixels whose right side is 4x farther away.
    const int w = 64;
    std::vector<uint32_t> ramp;
    // The blue channel holds four times the texel number, at most 252, so a wrong pixel tells
    // which texel it took.
    for (int x = 0; x < w; ++x) ramp.push_back(0xFF000000u | uint32_t(x * 4));
    TestTexture tex(w, 1, Format::A8R8G8B8, ramp);
    for (int general = 0; general < 2; ++general) {
        PathGuard path(general);
        Canvas c(32, 1);
        D3DTLVERTEX q[4] = {V(0, 1, 0xFFFFFFFF, 0, 0.5f, 1), V(0, 0, 0xFFFFFFFF, 0, 0.5f, 1),
                            V(32, 1, 0xFFFFFFFF, 1, 0.5f, 0.25f), V(32, 0, 0xFFFFFFFF, 1, 0.5f, 0.25f)};
        r::DrawPrimitive(c.view, TextureOnly(tex.view()), D3DPT_TRIANGLESTRIP, q, 4);
        for (int x = 0; x < 32; ++x) {
            const double t = x / 32.0;
            // Interpolates u * rhw and rhw linearly and divides. At pixel 16, t is 0.5 and u is
            // 0.125 / 0.625 = 0.2, so the texel is floor(12.8) = 12; without perspective it would
            // be 32.
            const double u = (t * 0.25) / ((1 - t) * 1 + t * 0.25);
            const int texel = int(std::floor(u * w));
            EXPECT_EQ(c.at(x, 0) & 255, uint32_t(texel * 4)) << "pixel " << x;
        }
    }
}

// Raw texel words as stored, and what they decode to.
TEST(TexelFormats, EachFormatDecodesByRepeatingItsBitsAndMissingAlphaIsOne) {
    // Five bits v widen to v << 3 | v >> 2, so 12 (01100) becomes 01100011, which is 99. Four bits
    // are doubled, so 8C3F becomes 88CC33FF, and a single alpha bit gives 0 or 255.
    struct Case {
        Format format;
        uint32_t word;
        uint32_t argb;
    } cases[] = {
        {Format::A8R8G8B8, 0x80123456, 0x80123456},
        {Format::X8R8G8B8, 0x00123456, 0xFF123456},
        {Format::R5G6B5, 0xF81F, 0xFFFF00FF},
        {Format::R5G6B5, 0x0861, 0xFF080C08},  // r=1 g=3 b=1: the bits repeated, 1 << 3, 3 << 2
        {Format::R5G6B5, 0x18E3, 0xFF181C18},  // r=3: 24 (3 * 255 / 31 would round to 25), g=7: 28
        {Format::R5G6B5, 0x6180, 0xFF633000},  // r=12: 99, g=12: 48 (12 * 255 / 63 would round to 49)
        {Format::X1R5G5B5, 0x7C00, 0xFFFF0000},
        {Format::X1R5G5B5, 0x0C63, 0xFF181818},
        {Format::A1R5G5B5, 0x7FFF, 0x00FFFFFF},
        {Format::A1R5G5B5, 0x8000, 0xFF000000},
        {Format::A1R5G5B5, 0xE318, 0xFFC6C6C6},  // 24: 198 (24 * 255 / 31 would round to 197)
        {Format::A4R4G4B4, 0x8C3F, 0x88CC33FF},
        {Format::A4R4G4B4, 0x0000, 0x00000000},
    };
    for (int general = 0; general < 2; ++general) {
        PathGuard path(general);
        for (const Case& c : cases) {
            TestTexture tex(2, 2, c.format, {0, 0, 0, 0});
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    uint8_t* p = tex.canvas.view.bits + y * tex.canvas.view.pitch + x * r::BytesPerPixel(c.format);
                    // Writes the raw word straight into memory, so the decoder is tested without
                    // the canvas's own conversion. For 16-bit formats this copies the first two
                    // bytes of the 32-bit word, which are its low half on a little-endian machine.
                    std::memcpy(p, &c.word, size_t(r::BytesPerPixel(c.format)));
                }
            // The target format stores alpha, so the decoded alpha can be compared as well. The
            // starting colour matches none of the expected values, so a quad that draws nothing
            // fails.
            Canvas target(2, 2, Format::A8R8G8B8, 0x5A5A5A5A);
            D3DTLVERTEX q[4];
            StripQuad(q, 0, 0, 2, 2, 0xFFFFFFFF, 0, 0, 1, 1);
            r::DrawPrimitive(target.view, TextureOnly(tex.view()), D3DPT_TRIANGLESTRIP, q, 4);
            EXPECT_EQ(target.at(1, 1), c.argb) << "format " << int(c.format) << " word " << std::hex << c.word;
            EXPECT_EQ(r::ReadArgb(tex.canvas.view, 0, 0), c.argb) << "ReadArgb, format " << int(c.format);
        }
    }
}

}  // namespace

namespace {

// A rotated, scaled quad: every pixel takes the texel its interpolated (u, v) lies
// in (pixels within 1/100 texel of an edge are not judged). Power-of-two 32-bit
// textures take the stepped, gathered path; the 12-texel one the per-pixel path.
TEST(Sampling, RotatedQuadsSampleTheInterpolatedTexel) {
    for (int size : {16, 12}) {
        for (Format f : {Format::A8R8G8B8, Format::A4R4G4B4}) {
            std::vector<uint32_t> texels;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    texels.push_back(0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 15) << 8);
            TestTexture tex(size, size, f, texels);
            Canvas c(64, 64);
            const double a = 0.5, cs = std::cos(a), sn = std::sin(a), half = 20;
            // Rotates about the centre of the canvas. The quad is 40 pixels wide, so a 16-texel
            // texture is magnified 2.5 times.
            auto corner = [&](double tx, double ty) {  // texture corner (0/1) -> screen
                const double dx = (tx - 0.5) * 2 * half, dy = (ty - 0.5) * 2 * half;
                return V(float(32 + cs * dx - sn * dy), float(32 + sn * dx + cs * dy), 0xFFFFFFFF, float(tx),
                         float(ty));
            };
            // Strip order is bottom left, top left, bottom right, top right, seen before the
            // rotation; the two triangles share the diagonal between the middle two corners.
            D3DTLVERTEX q[4] = {corner(0, 1), corner(0, 0), corner(1, 1), corner(1, 0)};
            r::DrawPrimitive(c.view, TextureOnly(tex.view()), D3DPT_TRIANGLESTRIP, q, 4);
            int judged = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Inverse of the rotation: the texture coordinates of the pixel centre.
                    const double dx = x - 32, dy = y - 32;
                    // Without the 40-pixel size, the corner mapping is a pure rotation, so its
                    // inverse just swaps the sign of the sine terms.
                    const double u = (cs * dx + sn * dy) / (2 * half) + 0.5,
                                 v = (-sn * dx + cs * dy) / (2 * half) + 0.5;
                    // Leaves out pixels outside the quad or within 0.04 pixel of its border, where
                    // rounding may decide whether they are covered.
                    if (u <= 0.001 || v <= 0.001 || u >= 0.999 || v >= 0.999) continue;
                    const double su = u * size, sv = v * size;
                    if (std::fabs(su - std::round(su)) < 0.01 || std::fabs(sv - std::round(sv)) < 0.01) continue;
                    // The expected colour comes from the stored texel, so precision lost in
                    // A4R4G4B4 affects both sides alike.
                    const uint32_t want = r::ReadArgb(tex.canvas.view, int(su), int(sv));
                    ASSERT_EQ(c.at(x, y), want)
                        << "size " << size << " format " << int(f) << " pixel " << x << "," << y;
                    ++judged;
                }
            // The quad covers about 40 * 40 = 1600 pixels, so this fails if the two skips above
            // leave too little to judge.
            EXPECT_GT(judged, 1000);
        }
    }
}

}  // namespace

namespace {

// Opaque texels read the same from A8R8G8B8 and X8R8G8B8; only the first takes the
// stepped SIMD samplers, so a rotated, scaled draw must come out identical from both.
TEST(Sampling, SteppedSamplersMatchThePerPixelOnes) {
    std::vector<uint32_t> texels;
    uint32_t seed = 99;
    for (int i = 0; i < 32 * 32; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // Alpha must be full here, because X8R8G8B8 reads it as one whatever is stored, and the
        // two textures would otherwise differ.
        texels.push_back(seed | 0xFF000000u);
    }
    TestTexture argb(32, 32, Format::A8R8G8B8, texels), xrgb(32, 32, Format::X8R8G8B8, texels);
    for (bool bilinear : {false, true}) {
        for (double angle : {0.3, 2.0, 4.4}) {
            // The quad spans 48 texels over 64 * scale pixels. Scale 0.6 therefore shrinks the
            // texture at 1.25 texels a pixel, while 1.0 and 1.7 enlarge it, and at 1.7 the quad
            // also runs off the canvas.
            for (double scale : {0.6, 1.0, 1.7}) {
                Canvas a(96, 96), b(96, 96);
                const double cs = std::cos(angle) * scale, sn = std::sin(angle) * scale;
                auto corner = [&](double tx, double ty) {
                    const double dx = (tx - 0.5) * 64, dy = (ty - 0.5) * 64;
                    // Coordinates run from -0.2 to 1.3, so sampling has to wrap at both ends.
                    return V(float(48 + cs * dx - sn * dy), float(48 + sn * dx + cs * dy), 0xFFFFFFFF,
                             float(tx * 1.5 - 0.2), float(ty * 1.5 - 0.2));
                };
                D3DTLVERTEX q[4] = {corner(0, 1), corner(0, 0), corner(1, 1), corner(1, 0)};
                for (auto [canvas, tex] : {std::pair{&a, &argb}, std::pair{&b, &xrgb}}) {
                    r::DrawState s = TextureOnly(tex->view());
                    s.magFilter = bilinear ? D3DTFG_LINEAR : D3DTFG_POINT;
                    s.minFilter = bilinear ? D3DTFN_LINEAR : D3DTFN_POINT;
                    s.cullMode = D3DCULL_NONE;
                    r::DrawPrimitive(canvas->view, s, D3DPT_TRIANGLESTRIP, q, 4);
                }
                EXPECT_TRUE(a == b) << "bilinear " << bilinear << " angle " << angle << " scale " << scale;
                // Two empty canvases would also be equal, so this checks that something was drawn.
                EXPECT_NE(a.Mask(), Canvas(96, 96).Mask());
            }
        }
    }
}

}  // namespace

namespace {

// The fused sample-and-blend pass: translucent texels over black equal the
// premultiplied texels (round(c a / 255)) drawn opaque through the per-pixel path.
TEST(Sampling, SteppedSampleAndBlendMatchesThePerPixelPath) {
    std::vector<uint32_t> straight, premultiplied;
    uint32_t seed = 5;
    for (int i = 0; i < 32 * 32; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        uint32_t c = seed;
        if (i % 5 == 0) c &= 0x00FFFFFF;
        // This runs after the transparent case, so texels whose index divides by both 5 and 7 end
        // up opaque.
        if (i % 7 == 0) c |= 0xFF000000;
        straight.push_back(c);
        const uint32_t a = c >> 24;
        // Over black, source-over leaves just colour times alpha, which is what this computes: 200
        // at alpha 128 gives 100.39, stored as 100. The blend must round the same way, since the
        // canvases are compared exactly.
        auto m = [&](int sh) { return uint32_t(std::lround(((c >> sh) & 255) * a / 255.0)) << sh; };
        premultiplied.push_back(0xFF000000u | m(16) | m(8) | m(0));
    }
    TestTexture argb(32, 32, Format::A8R8G8B8, straight), xrgb(32, 32, Format::X8R8G8B8, premultiplied);
    for (double angle : {0.4, 2.5}) {
        Canvas a(96, 96), b(96, 96);
        const double cs = std::cos(angle) * 1.3, sn = std::sin(angle) * 1.3;
        auto corner = [&](double tx, double ty) {
            const double dx = (tx - 0.5) * 64, dy = (ty - 0.5) * 64;
            return V(float(48 + cs * dx - sn * dy), float(48 + sn * dx + cs * dy), 0xFFFFFFFF, float(tx), float(ty));
        };
        D3DTLVERTEX q[4] = {corner(0, 1), corner(0, 0), corner(1, 1), corner(1, 0)};
        // Blending is on for the straight texels alone; the premultiplied ones are drawn opaque
        // with the same vertices, so both draws cover the same pixels and sample the same
        // coordinates.
        r::DrawState blended = TextureOnly(argb.view());
        blended.alphaBlendEnable = true;
        blended.srcBlend = D3DBLEND_SRCALPHA;
        blended.destBlend = D3DBLEND_INVSRCALPHA;
        r::DrawPrimitive(a.view, blended, D3DPT_TRIANGLESTRIP, q, 4);
        r::DrawPrimitive(b.view, TextureOnly(xrgb.view()), D3DPT_TRIANGLESTRIP, q, 4);
        EXPECT_TRUE(a == b) << "angle " << angle;
    }
}

}  // namespace
