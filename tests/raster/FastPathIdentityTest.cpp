// The fast paths against the general path: the same scenes drawn both ways must
// give identical pixels. Scenes mix what a 2D host draws (picture tiles, glyphs,
// tinted and blended, scaled by whole factors, at the target's edges, wrapping)
// with quads that must fall back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "raster/Canvas.h"
#include "raster/RandomScene.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

// Stage 0: the texture alone; tinted by the texture factor or by the diffuse
// colour (colour and alpha); tinted by the diffuse colour, with the diffuse alpha;
// no texture (the diffuse colour); tinted by the diffuse colour, doubled.
enum class Combine { Texture, TintFactor, TintDiffuse, DiffuseAlpha, Untextured, Modulate2x };
// Blending: none (ONE, ZERO); source over (SRCALPHA, INVSRCALPHA); added (ONE,
// ONE); alpha added (SRCALPHA, ONE); inverted (INVSRCALPHA, SRCALPHA).
enum class Blend { None, SourceOver, Add, AlphaAdd, Inverse };

struct Scene {
    Format target;
    Format texFormat;
    int texW, texH;
    bool bilinear;
    Combine combine;
    Blend blend;
};

void DrawScene(const Scene& sc, uint32_t seed, Canvas& c, const SurfaceView* tex) {
    SceneRng rng{seed};
    r::DrawState s;
    s.texture = sc.combine == Combine::Untextured ? nullptr : tex;
    s.magFilter = sc.bilinear ? D3DTFG_LINEAR : D3DTFG_POINT;
    s.minFilter = sc.bilinear ? D3DTFN_LINEAR : D3DTFN_POINT;
    switch (sc.combine) {
    case Combine::Texture: s.colorOp = D3DTOP_SELECTARG1; break;
    case Combine::TintFactor:
        s.colorArg2 = D3DTA_TFACTOR;
        s.alphaOp = D3DTOP_MODULATE;
        s.alphaArg2 = D3DTA_TFACTOR;
        break;
    case Combine::TintDiffuse:
        s.colorArg2 = D3DTA_DIFFUSE;
        s.alphaOp = D3DTOP_MODULATE;
        s.alphaArg2 = D3DTA_DIFFUSE;
        break;
    case Combine::DiffuseAlpha: s.alphaOp = D3DTOP_SELECTARG2; break;
    case Combine::Modulate2x: s.colorOp = D3DTOP_MODULATE2X; break;
    case Combine::Untextured: break;
    }
    s.alphaBlendEnable = sc.blend != Blend::None;
    const DWORD factors[][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_ONE, D3DBLEND_ONE},
                                {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA}};
    s.srcBlend = factors[int(sc.blend)][0];
    s.destBlend = factors[int(sc.blend)][1];
    for (int q = 0; q < 40; ++q) {
        s.textureFactor = rng.next();
        s.cullMode = rng.below(4) == 0 ? D3DCULL_CW : D3DCULL_CCW;
        const uint32_t colour = rng.coin() ? 0xFFFFFFFF : rng.next();
        // Size in texels, whole scale factor (magnify 1, 2, 4 or minify by 2).
        const int tw = 1 + rng.below(std::min(sc.texW, 40)), th = 1 + rng.below(std::min(sc.texH, 40));
        const float scales[] = {1, 1, 2, 4, 0.5f};
        const float scale = scales[rng.below(5)];
        const float shift = rng.coin() ? -0.5f : 0.0f;
        const float x = float(rng.below(c.view.width + 40) - 20) + shift;
        const float y = float(rng.below(c.view.height + 40) - 20) + shift;
        const int sx = rng.below(sc.texW * 2) - sc.texW / 2, sy = rng.below(sc.texH * 2) - sc.texH / 2;  // may wrap
        const float u0 = float(sx) / float(sc.texW), v0 = float(sy) / float(sc.texH);
        const float u1 = float(sx + tw) / float(sc.texW), v1 = float(sy + th) / float(sc.texH);
        D3DTLVERTEX v[4];
        StripQuad(v, x, y, x + tw * scale, y + th * scale, colour, u0, v0, u1, v1);
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP;
        switch (rng.below(6)) {
        case 0: {  // as a fan around the rectangle
            D3DTLVERTEX f[4] = {v[1], v[3], v[2], v[0]};
            std::copy(f, f + 4, v);
            type = D3DPT_TRIANGLEFAN;
            break;
        }
        case 1:  // rotated a little: not axis-aligned, the general path
            v[1].sx += 0.75f;
            v[2].sx -= 0.75f;
            break;
        case 2:  // mirrored texture
            std::swap(v[0].tu, v[2].tu);
            std::swap(v[1].tu, v[3].tu);
            break;
        case 3:  // fractional texel offset
            for (auto& p : v) p.tu += 0.3f / float(sc.texW);
            break;
        default: break;
        }
        r::DrawPrimitive(c.view, s, type, v, 4);
    }
}

TEST(FastPathIdentity, ScenesGiveTheSamePixelsBothWays) {
    const Scene scenes[] = {
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Texture, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::TintDiffuse, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A4R4G4B4, 32, 64, false, Combine::TintFactor, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A8R8G8B8, 48, 20, false, Combine::Texture, Blend::Add},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::TintFactor, Blend::AlphaAdd},
        {Format::X8R8G8B8, Format::R5G6B5, 16, 16, false, Combine::DiffuseAlpha, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A1R5G5B5, 16, 32, true, Combine::Texture, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, true, Combine::TintFactor, Blend::SourceOver},
        {Format::X8R8G8B8, Format::X8R8G8B8, 30, 30, false, Combine::Texture, Blend::None},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Untextured, Blend::SourceOver},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Untextured, Blend::None},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Untextured, Blend::Inverse},
        {Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Modulate2x, Blend::SourceOver},
        {Format::R5G6B5, Format::A8R8G8B8, 64, 64, false, Combine::Texture, Blend::SourceOver},
        {Format::R5G6B5, Format::A4R4G4B4, 64, 64, false, Combine::TintFactor, Blend::Add},
        {Format::R5G6B5, Format::X1R5G5B5, 64, 64, false, Combine::Texture, Blend::None},
        {Format::R5G6B5, Format::A8R8G8B8, 64, 64, false, Combine::Untextured, Blend::SourceOver},
        {Format::A8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::TintDiffuse, Blend::SourceOver},
    };
    const uint64_t fastBefore = r::FastPathDraws();
    for (size_t i = 0; i < std::size(scenes); ++i) {
        const Scene& sc = scenes[i];
        SceneRng rng{uint32_t(0x9E3779B9u * (i + 1))};
        TestTexture tex(sc.texW, sc.texH, sc.texFormat, RandomTexels(rng, sc.texW * sc.texH));
        Canvas background(97, 61, sc.target);
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 97; ++x) background.set(x, y, rng.next() | 0xFF000000);
        Canvas fast = background, general = background;
        fast.view.bits = fast.memory.data();
        general.view.bits = general.memory.data();
        r::SetForceGeneral(false);
        DrawScene(sc, 1000 + uint32_t(i), fast, tex.view());
        r::SetForceGeneral(true);
        DrawScene(sc, 1000 + uint32_t(i), general, tex.view());
        r::SetForceGeneral(false);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 97; ++x)
                if (fast.at(x, y) != general.at(x, y)) {
                    if (!differing++) firstX = x, firstY = y;
                }
        EXPECT_EQ(differing, 0) << "scene " << i << ": first at " << firstX << "," << firstY << " fast " << std::hex
                                << (firstX >= 0 ? fast.at(firstX, firstY) : 0) << " general "
                                << (firstX >= 0 ? general.at(firstX, firstY) : 0);
        EXPECT_NE(fast.memory, background.memory) << "scene " << i << " drew nothing";
    }
    EXPECT_GT(r::FastPathDraws() - fastBefore, std::size(scenes) * 10) << "the scenes should mostly take the fast path";
}

// SOFTDX_GENERAL=1 in the environment forces the general path from a process's
// first draw. Each case draws a scene the fast paths take in a fresh process (a
// re-run of this test binary) and exits 0 when the path that ran is the one the
// variable asks for, told by softdx's count of fast-path draws.
TEST(FastPathIdentity, EnvironmentForcesTheGeneralPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the switch is read at its first draw
    const char* inherited = std::getenv("SOFTDX_GENERAL");
    const std::string saved = inherited ? inherited : "";
    auto drawAndReport = [](bool expectGeneral) {
        const Scene scene{Format::X8R8G8B8, Format::A8R8G8B8, 64, 64, false, Combine::Texture, Blend::SourceOver};
        SceneRng rng{7};
        TestTexture tex(scene.texW, scene.texH, scene.texFormat, RandomTexels(rng, scene.texW * scene.texH));
        Canvas canvas(97, 61, scene.target);
        DrawScene(scene, 1, canvas, tex.view());
        const bool tookFastPaths = r::FastPathDraws() > 0;
        std::exit(tookFastPaths != expectGeneral ? 0 : 1);
    };
    setenv("SOFTDX_GENERAL", "1", 1);
    EXPECT_EXIT(drawAndReport(true), ::testing::ExitedWithCode(0), "") << "SOFTDX_GENERAL=1 left the fast paths on";
    unsetenv("SOFTDX_GENERAL");
    EXPECT_EXIT(drawAndReport(false), ::testing::ExitedWithCode(0), "") << "without SOFTDX_GENERAL no fast path ran";
    if (inherited) setenv("SOFTDX_GENERAL", saved.c_str(), 1);
}

}  // namespace

namespace {

TEST(FastPathIdentity, LinesGiveTheSamePixelsBothWays) {
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
        for (int blend = 0; blend < 3; ++blend) {
            SceneRng rng{uint32_t(77 + blend)};
            Canvas background(80, 60, f);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 80; ++x) background.set(x, y, rng.next() | 0xFF000000);
            Canvas fast = background, general = background;
            fast.view.bits = fast.memory.data();
            general.view.bits = general.memory.data();
            std::vector<D3DTLVERTEX> lines;
            for (int i = 0; i < 60; ++i) {
                const uint32_t c = rng.next();
                lines.push_back(V(float(rng.below(100) - 10), float(rng.below(80) - 10), c));
                lines.push_back(
                    V(float(rng.below(100) - 10) + (rng.coin() ? 0.5f : 0.0f), float(rng.below(80) - 10), c));
            }
            r::DrawState s = Untextured();
            s.alphaBlendEnable = blend != 0;
            s.srcBlend = D3DBLEND_SRCALPHA;
            s.destBlend = blend == 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
            for (bool general_ : {false, true}) {
                r::SetForceGeneral(general_);
                r::DrawPrimitive((general_ ? general : fast).view, s, D3DPT_LINELIST, lines.data(), lines.size());
            }
            r::SetForceGeneral(false);
            EXPECT_TRUE(fast == general) << "format " << int(f) << " blend " << blend;
            EXPECT_FALSE(fast == background);
        }
    }
}

}  // namespace
