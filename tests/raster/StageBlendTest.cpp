// Texture stage 0 (every operation and argument, the no-texture rule), Gouraud and
// flat colour, and blending with its arithmetic on 32- and 16-bit targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/Canvas.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

// The channels differ between the four colours, so an argument taken from the wrong source changes
// the result. The alphas 0x80, 0x40, 0xC0 and 0x00 differ as well.
constexpr uint32_t kTexel = 0x80C04020, kDiffuse = 0x40FF8000, kFactor = 0xC0204080, kSpecular = 0x00102030;

// Draws a quad over a 2x2 target with the given stage settings and returns one pixel. The state is
// taken by value because culling, texture and factor are overwritten here; whatever the caller put
// in those fields is lost. A null tex is allowed and means no texture.
uint32_t DrawStage(r::DrawState s, const SurfaceView* tex) {
    // The target has an alpha channel so that the alpha operation can be read back. The fill
    // colour is none of the expected results, so a quad that draws nothing fails.
    Canvas c(2, 2, Format::A8R8G8B8, 0x5A5A5A5A);
    s.cullMode = D3DCULL_NONE;
    s.texture = tex;
    s.textureFactor = kFactor;
    D3DTLVERTEX q[4];
    StripQuad(q, 0, 0, 2, 2, kDiffuse, 0, 0, 1, 1);
    // Specular is set on every draw but is meant to show only through D3DTA_SPECULAR or
    // specularEnable.
    for (auto& v : q) v.specular = kSpecular;
    r::DrawPrimitive(c.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    return c.at(1, 1);
}

// One row of the stage tables: the settings for the colour and alpha operations, which are
// independent of each other, and the pixel they should give. The name appears in the failure
// message.
struct StageCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    uint32_t rgb, alpha;  // expected colour channels and alpha
};

// Copies only the six stage settings and leaves the rest at the DrawState defaults. DrawStage then
// adds the texture and the factor.
r::DrawState StateOf(const StageCase& c) {
    r::DrawState s;
    s.colorOp = c.colorOp;
    s.colorArg1 = c.colorArg1;
    s.colorArg2 = c.colorArg2;
    s.alphaOp = c.alphaOp;
    s.alphaArg1 = c.alphaArg1;
    s.alphaArg2 = c.alphaArg2;
    return s;
}

TEST(Stage, EveryOperationAndArgument) {
    TestTexture tex(1, 1, Format::A8R8G8B8, {kTexel});
    // Expected values follow from the constants above. Modulate green is 0x40 * 0x80 / 255 = 32.1,
    // so 0x20. Modulate4x scales before rounding: 4 * 32.1 = 128.5 gives 0x81, where scaling the
    // rounded 0x20 would give 0x80. Add signed subtracts 0x80 and clamps: red 0xC0 + 0xFF - 0x80
    // becomes 0xFF, blue 0x20 + 0 - 0x80 becomes 0.
    const StageCase cases[] = {
        {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_CURRENT, 0xC04020, 0x80},
        {"select diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
         D3DTA_TEXTURE, 0xFF8000, 0x40},
        {"current is diffuse", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
         D3DTA_TEXTURE, 0xFF8000, 0x40},
        {"select tfactor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
         D3DTA_TEXTURE, 0x204080, 0xC0},
        {"select specular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_SPECULAR,
         D3DTA_TEXTURE, 0x102030, 0x00},
        {"select arg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_TFACTOR,
         D3DTA_DIFFUSE, 0x204080, 0x40},
        {"modulate texture, diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0xC02000, 0x20},
        {"modulate texture, tfactor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0x181010, 0x60},
        {"modulate tfactor, current", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TFACTOR,
         D3DTA_CURRENT, 0x202000, 0x30},
        {"modulate colour, select alpha", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
         D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xC02000, 0x40},
        {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xFF4000, 0x40},
        {"modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xFF8100, 0x81},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFC020, 0xC0},
        {"add signed", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xFF4000, 0x40},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x3FBFDF, 0x7F},
        {"alpha replicate", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
         D3DTA_DIFFUSE, D3DTA_TEXTURE, 0x804000, 0x40},
        {"disable: diffuse, alpha too", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0xFF8000, 0x40},
        {"alpha disable: diffuse alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0xC04020, 0x40},
    };
    // Each case runs with the general path off and then forced, and both must give exactly the
    // same pixel.
    for (int general = 0; general < 2; ++general) {
        r::SetForceGeneral(general);
        for (const StageCase& c : cases) {
            EXPECT_EQ(DrawStage(StateOf(c), tex.view()), c.alpha << 24 | c.rgb) << c.name;
        }
    }
    // The switch is global, so it has to be put back for later tests. The checks above are
    // EXPECTs, which do not return early, so this line is reached after a mismatch too.
    r::SetForceGeneral(false);
    EXPECT_EQ(DrawStage(r::DrawState{}, tex.view()), 0x80C02000u)
        << "defaults: MODULATE(TEXTURE, CURRENT), SELECTARG1(TEXTURE)";
}

TEST(Stage, WithoutATextureOpsReadingItSelectCurrent) {
    TestTexture tex(1, 1, Format::A8R8G8B8, {kTexel});
    // A copy of the view with its size and format intact but no pixels: it must count as no
    // texture, just like a null pointer.
    SurfaceView noBits = *tex.view();
    noBits.bits = nullptr;
    // What counts is whether the operation reads the texture, not whether an argument names it.
    // SELECTARG2 with the texture as its first argument still yields the factor, 0x204080. The
    // rule applies to colour and alpha separately: in the third case colour falls back to diffuse
    // while alpha keeps the factor's 0xC0.
    const StageCase cases[] = {
        {"defaults give the diffuse colour", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE, D3DTA_CURRENT, 0xFF8000, 0x40},
        {"modulate texture, tfactor gives diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE,
         D3DTA_TFACTOR, D3DTA_TEXTURE, 0xFF8000, 0x40},
        {"per channel: alpha without texture stays", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
         D3DTA_TFACTOR, D3DTA_TEXTURE, 0xFF8000, 0xC0},
        {"select arg2 does not read the texture", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE,
         D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x204080, 0x30},
    };
    // The casts give both list elements the same type, which the braced list in a range-based for
    // needs.
    for (const SurfaceView* none :
         {static_cast<const SurfaceView*>(nullptr), static_cast<const SurfaceView*>(&noBits)}) {
        for (const StageCase& c : cases) {
            // The null case has a null pointer here and the no-bits case does not, so the pointer
            // itself picks the label.
            EXPECT_EQ(DrawStage(StateOf(c), none), c.alpha << 24 | c.rgb)
                << c.name << (none ? " (no bits)" : " (null)");
        }
    }
}

TEST(Stage, SpecularIsAddedOnlyWhenEnabled) {
    r::DrawState s;
    s.colorOp = D3DTOP_SELECTARG1;
    s.colorArg1 = D3DTA_DIFFUSE;
    EXPECT_EQ(DrawStage(s, nullptr), 0x40FF8000u);
    // The sum is per channel and clamped: 0xFF + 0x10 stays 0xFF, 0x80 + 0x20 is 0xA0 and 0 + 0x30
    // is 0x30. Alpha remains the diffuse 0x40.
    s.specularEnable = true;
    EXPECT_EQ(DrawStage(s, nullptr), 0x40FFA030u);
}

TEST(Shading, GouraudInterpolatesAndFlatTakesVertexZero) {
    const uint32_t c0 = 0xFF0000FF, c1 = 0xFF00FF00, c2 = 0xFFFF0000;
    for (DWORD mode : {DWORD(D3DSHADE_GOURAUD), DWORD(D3DSHADE_FLAT)}) {
        Canvas c(16, 16);
        r::DrawState s = Untextured();
        s.shadeMode = mode;
        // Each vertex carries one pure primary, so every colour channel of a pixel reads back the
        // weight of one vertex: blue for the first, green for the second, red for the third.
        D3DTLVERTEX t[3] = {V(0, 0, c0), V(16, 0, c1), V(0, 16, c2)};
        r::DrawPrimitive(c.view, s, D3DPT_TRIANGLELIST, t, 3);
        // Pixels with x + y = 16 lie on the slanted edge, which does not belong to the triangle,
        // so the loop stops short of them.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x + y < 16; ++x) {
                const uint32_t p = c.at(x, y);
                if (mode == D3DSHADE_FLAT) {
                    ASSERT_EQ(p, c0) << x << "," << y;
                    continue;
                }
                // The weights are taken at the integer coordinates, as a pixel's sample point is
                // (x, y) and not its middle. At (4, 8) they are 0.25, 0.25 and 0.5, so red should
                // be 127.5; the tolerance of 0.51 admits either 127 or 128 and little more than
                // rounding.
                const double l1 = x / 16.0, l2 = y / 16.0, l0 = 1 - l1 - l2;
                EXPECT_NEAR(double(p & 255), 255 * l0, 0.51) << x << "," << y;
                EXPECT_NEAR(double((p >> 8) & 255), 255 * l1, 0.51) << x << "," << y;
                EXPECT_NEAR(double((p >> 16) & 255), 255 * l2, 0.51) << x << "," << y;
            }
    }
    // Flat strips: the second triangle's vertex 0 is the strip's vertex 1.
    Canvas c(4, 2);
    r::DrawState s = Untextured();
    s.shadeMode = D3DSHADE_FLAT;
    // The diagonal runs from (0, 0) to (4, 2). Pixel (0, 1) lies below it in the first triangle
    // and takes vertex 0's colour; pixel (3, 0) lies above it in the second and takes vertex 1's.
    D3DTLVERTEX q[4] = {V(0, 2, 0xFF000001), V(0, 0, 0xFF000002), V(4, 2, 0xFF000003), V(4, 0, 0xFF000004)};
    r::DrawPrimitive(c.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    EXPECT_EQ(c.at(0, 1), 0xFF000001u);
    EXPECT_EQ(c.at(3, 0), 0xFF000002u);
}

// ---- blending -------------------------------------------------------------------
double Factor(DWORD f, double sc, double sa, double dc, double da) {
    // Reference factors in the range 0 to 1, evaluated for one channel at a time: sc and dc are
    // that channel's source and target values, sa and da the alphas. A factor that is not listed
    // counts as 0.
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 1;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 1 - sa;
    case D3DBLEND_SRCCOLOR: return sc;
    case D3DBLEND_INVSRCCOLOR: return 1 - sc;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 1 - da;
    case D3DBLEND_DESTCOLOR: return dc;
    case D3DBLEND_INVDESTCOLOR: return 1 - dc;
    }
    return 0;
}

int Bits(Format f, int channel) {  // channel 0 r, 1 g, 2 b
    // Formats other than R5G6B5 count as 8 bits per channel, so a new 16-bit format in the test
    // below needs a case here.
    if (f == Format::R5G6B5) return channel == 1 ? 6 : 5;
    return 8;
}

TEST(Blend, FactorsFollowTheFrameBufferRule) {
    // The source alphas include 0 and 255 as well as values between, so factors based on alpha are
    // tried at both extremes.
    const uint32_t sources[] = {0x80FF4020, 0x00FFFFFF, 0xFF123456, 0x33808080, 0xC0F0E0D0};
    const uint32_t dests[] = {0xFF2060A0, 0xFFFFFFFF, 0xFF000000, 0xFF7F8081};
    const std::pair<DWORD, DWORD> factors[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {D3DBLEND_ONE, D3DBLEND_ONE},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DBLEND_ZERO, D3DBLEND_ONE},
        {D3DBLEND_ZERO, D3DBLEND_ZERO},
        {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA},
        {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
        {D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA},
        {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},
    };
    // Every format, path, factor pair, source and target is combined, each on a newly filled
    // canvas, because blending changes the target it reads.
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
        for (int general = 0; general < 2; ++general) {
            r::SetForceGeneral(general);
            for (auto [sf, df] : factors)
                for (uint32_t src : sources)
                    for (uint32_t dst : dests) {
                        Canvas c(4, 4, f, dst);
                        const uint32_t stored = c.at(1, 1);  // the destination as the target holds it
                        r::DrawState s = Untextured();
                        s.alphaBlendEnable = true;
                        s.srcBlend = sf;
                        s.destBlend = df;
                        D3DTLVERTEX q[4];
                        StripQuad(q, 0, 0, 4, 4, src, 0, 0, 0, 0);
                        r::DrawPrimitive(c.view, s, D3DPT_TRIANGLESTRIP, q, 4);
                        const uint32_t got = c.at(1, 1);
                        for (int ch = 0; ch < 3; ++ch) {
                            // Channel 0, 1, 2 maps to shift 16, 8, 0, that is red, green, blue in
                            // the 32-bit pixel.
                            const int shift = 16 - 8 * ch;
                            const int n = Bits(f, ch);
                            // The highest level of the channel: 31, 63 or 255.
                            const double top = (1 << n) - 1;
                            const double sc = ((src >> shift) & 255) / 255.0, sa = (src >> 24) / 255.0;
                            // Read d/(2^n - 1): the stored value, re-quantised to the target's bits.
                            const double dc = std::round(((stored >> shift) & 255) / 255.0 * top) / top;
                            // The target's alpha is passed as 1 because neither format stores one.
                            // The clamp matters for pairs such as ONE, ONE, whose sum can exceed
                            // 1.
                            const double o =
                                std::clamp(sc * Factor(sf, sc, sa, dc, 1) + dc * Factor(df, sc, sa, dc, 1), 0.0, 1.0);
                            // The 8-bit result, then (on 5/6 bits) its top bits. Exact to within the rounding
                            // of 8-bit intermediates: one step either way at 8 bits; at 5/6 bits only a result
                            // that one step moves across a level's edge may land on the neighbouring level.
                            const int o8 = int(std::lround(o * 255)), drop = 8 - n;
                            // With o8 = 128 on 5 bits, 127 >> 3 = 15 and 129 >> 3 = 16, so either
                            // level passes. With o8 = 130 both ends give 16 and only that level
                            // does. At 8 bits drop is 0 and the range is simply o8 - 1 to o8 + 1.
                            const int lowest = std::max(o8 - 1, 0) >> drop, highest = std::min(o8 + 1, 255) >> drop;
                            // The canvas reads back 8-bit channels, so the value is turned into
                            // the target's own level before it is compared.
                            const int have = int(std::lround(((got >> shift) & 255) / 255.0 * top));
                            EXPECT_TRUE(have >= lowest && have <= highest)
                                << "format " << int(f) << " factors " << sf << "," << df << " src " << std::hex << src
                                << " dst " << dst << " got " << got << " channel " << ch << (general ? " general" : "");
                        }
                    }
        }
    }
    r::SetForceGeneral(false);
}

TEST(Blend, KnownValues) {
    // SRCALPHA, DESTALPHA over a target without alpha (reads alpha 1).
    Canvas c(2, 2, Format::X8R8G8B8, 0xFF00FF00);
    // Blue is 255 * 128 / 255 = 128 from the source plus nothing from the target. The target's
    // green keeps its full 0xFF because a missing alpha reads as 1; any lower factor would darken
    // it.
    r::DrawState s = Untextured();
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_DESTALPHA;
    D3DTLVERTEX q[4];
    StripQuad(q, 0, 0, 2, 2, 0x800000FF, 0, 0, 0, 0);
    r::DrawPrimitive(c.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    const uint32_t p = c.at(0, 0) & 0xFFFFFF;
    EXPECT_EQ(p >> 8, 0x00FFu);
    EXPECT_NEAR(double(p & 255), 0x80, 1);

    // 16-bit: 50% of white over black is 128, whose top bits are 16 of 31 and 32 of 63; no dither anywhere.
    Canvas d(8, 8, Format::R5G6B5, 0xFF000000);
    // The state still has blending enabled from above, so only the factors change; the quad is
    // rebuilt for the larger canvas.
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    StripQuad(q, 0, 0, 8, 8, 0x80FFFFFF, 0, 0, 0, 0);
    r::DrawPrimitive(d.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The stored word is read straight from the surface, so the check does not depend on
            // how the canvas widens 16-bit pixels. All 64 pixels must hold the same word, which a
            // dither pattern would break.
            uint16_t w;
            std::memcpy(&w, d.view.bits + y * d.view.pitch + 2 * x, 2);
            ASSERT_EQ(w, uint16_t(16 << 11 | 32 << 5 | 16)) << x << "," << y;
        }
}

// A 16-bit target keeps the top bits of each drawn 8-bit channel (c >> 3, green c >> 2), where the nearest
// level would differ; a clear's colour goes to the nearest level. On 565 and 555, on both paths.
TEST(Blend, SixteenBitTargetsKeepTheTopBitsOfDrawnPixels) {
    // One grey level and the levels expected for 5-bit and 6-bit channels, drawn and cleared. For
    // 200, drawing gives 200 >> 3 = 25 and 200 >> 2 = 50, while clearing gives the nearest levels
    // to 24.3 and 49.4, so 24 and 49.
    struct Case {
        uint32_t grey;
        int drawn5, drawn6, cleared5, cleared6;
    } const cases[] = {
        {5, 0, 1, 1, 1},                                                      // red 5 draws as 0
        {7, 0, 1, 1, 2},       {128, 16, 32, 16, 32}, {192, 24, 48, 23, 47},  // a clear to red 192 stores 23
        {200, 25, 50, 24, 49},                                                // red 200 draws as 25
        {255, 31, 63, 31, 63},
    };
    for (Format f : {Format::R5G6B5, Format::X1R5G5B5}) {
        // Packs the expected levels into the format's word. In X1R5G5B5 green has five bits, so
        // six is ignored, and the unused top bit is expected to be set in drawn and cleared pixels
        // alike.
        const auto word = [f](int five, int six) {
            return f == Format::R5G6B5 ? uint16_t(five << 11 | six << 5 | five)
                                       : uint16_t(0x8000 | five << 10 | five << 5 | five);
        };
        for (int general = 0; general < 2; ++general) {
            r::SetForceGeneral(general);
            for (const Case& k : cases) {
                Canvas c(4, 2, f, 0xFF000000);
                D3DTLVERTEX q[4];
                // The quad covers row 0 only and the fill below covers row 1 only, so one canvas
                // holds both results for the same colour. Multiplying by 0x010101 copies the grey
                // into all three channels: 200 becomes 0xC8C8C8.
                StripQuad(q, 0, 0, 4, 1, 0xFF000000u | k.grey * 0x010101u, 0, 0, 0, 0);
                r::DrawPrimitive(c.view, Untextured(), D3DPT_TRIANGLESTRIP, q, 4);
                r::Fill(c.view, {0, 1, 4, 2}, 0xFF000000u | k.grey * 0x010101u);
                uint16_t drawn, cleared;
                // Two bytes in is the pixel at x = 1, read from the drawn row here and from the
                // cleared row one pitch further on.
                std::memcpy(&drawn, c.view.bits + 2, 2);
                std::memcpy(&cleared, c.view.bits + c.view.pitch + 2, 2);
                EXPECT_EQ(drawn, word(k.drawn5, k.drawn6)) << k.grey << " format " << int(f) << " general " << general;
                EXPECT_EQ(cleared, word(k.cleared5, k.cleared6)) << k.grey << " format " << int(f);
            }
        }
    }
    // Puts the global switch back, since the last pass leaves the general path forced.
    r::SetForceGeneral(false);
}

}  // namespace
