// The clip rectangle every raster path takes: a scene drawn piece by piece, each
// piece clipped to one rectangle of a grid, must equal the scene drawn whole, on
// the fast paths and on the general path, for grids of many shapes (tiles cut
// spans inside a pipeline chunk, quads between their texels, lines mid-walk).
#include <gtest/gtest.h>

#include "raster/RandomScene.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

TEST(Clip, SceneDrawnInPiecesEqualsTheSceneDrawnWhole) {
    const SceneTextures textures(7);
    const struct { int w, h; } grids[] = {{5, 2}, {7, 5}, {16, 16}, {64, 64}, {300, 3}, {97, 1000}};
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5}) {
        for (bool general : {false, true}) {
            r::SetForceGeneral(general);
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                const int W = 300, H = 90;  // wider than one pipeline chunk (256 pixels)
                Canvas whole = RandomCanvas(seed, W, H, format);
                RandomScene(seed, W, H, textures, 120,
                            [&](const r::DrawState& s, D3DPRIMITIVETYPE t, const D3DTLVERTEX* v, size_t n) {
                                r::DrawPrimitive(whole.view, s, t, v, n);
                            });
                for (const auto& g : grids) {
                    Canvas pieces = RandomCanvas(seed, W, H, format);
                    RandomScene(seed, W, H, textures, 120,
                                [&](const r::DrawState& s, D3DPRIMITIVETYPE t, const D3DTLVERTEX* v, size_t n) {
                                    for (int y = 0; y < H; y += g.h)
                                        for (int x = 0; x < W; x += g.w)
                                            r::DrawPrimitive(pieces.view, s, t, v, n, r::Rect{x, y, x + g.w, y + g.h});
                                });
                    EXPECT_EQ(FirstDifference(whole, pieces), "")
                        << "format " << int(format) << (general ? " general" : " fast") << " seed " << seed << " grid "
                        << g.w << "x" << g.h;
                }
            }
        }
    }
    r::SetForceGeneral(false);
}

TEST(Clip, NothingIsDrawnOutsideTheClip) {
    const SceneTextures textures(3);
    Canvas before = RandomCanvas(5, 120, 80, Format::X8R8G8B8), after = before;
    after.view.bits = after.memory.data();
    const r::Rect clip{30, 20, 61, 47};
    RandomScene(5, 120, 80, textures, 200,
                [&](const r::DrawState& s, D3DPRIMITIVETYPE t, const D3DTLVERTEX* v, size_t n) {
                    r::DrawPrimitive(after.view, s, t, v, n, clip);
                });
    int inside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!in) ASSERT_EQ(before.at(x, y), after.at(x, y)) << x << "," << y;
            else inside += before.at(x, y) != after.at(x, y);
        }
    EXPECT_GT(inside, 500) << "the scene should draw inside the clip";
}

}  // namespace
