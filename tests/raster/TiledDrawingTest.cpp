// Drawing recorded into a command list and drawn in tiles on threads must give
// the pixels of drawing each call at once, for every thread count, on the fast
// paths and the general path; and a full list flushes itself without losing order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/CommandList.h"
#include "raster/Kernels.h"
#include "raster/RandomScene.h"
#include "raster/ThreadPool.h"

using namespace rastertest;
namespace r = softdx::raster;

namespace {

// The scene drawn at once, and recorded with clears between draws now and then.
void Immediate(uint32_t seed, Canvas& c, const SceneTextures& tex, int draws) {
    int i = 0;
    RandomScene(seed, c.view.width, c.view.height, tex, draws,
                [&](const r::DrawState& s, D3DPRIMITIVETYPE t, const D3DTLVERTEX* v, size_t n) {
                    if (++i % 50 == 0) r::Fill(c.view, {i % 40, i % 30, i % 40 + 100, i % 30 + 70}, 0xFF000000u | i);
                    r::DrawPrimitive(c.view, s, t, v, n);
                });
}
void Recorded(uint32_t seed, Canvas& c, const SceneTextures& tex, int draws, r::CommandList& list) {
    int i = 0;
    RandomScene(seed, c.view.width, c.view.height, tex, draws,
                [&](const r::DrawState& s, D3DPRIMITIVETYPE t, const D3DTLVERTEX* v, size_t n) {
                    if (++i % 50 == 0) list.Fill(c.view, {i % 40, i % 30, i % 40 + 100, i % 30 + 70}, 0xFF000000u | i);
                    list.Draw(c.view, s, t, v, n);
                });
    list.Flush();
}

TEST(TiledDrawing, EveryThreadCountGivesThePixelsOfDrawingAtOnce) {
    const SceneTextures textures(11);
    r::CommandList list;
    for (bool general : {false, true}) {
        r::SetForceGeneral(general);
        for (Format format : {Format::X8R8G8B8, Format::R5G6B5}) {
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                const int W = 333, H = 201;  // tiles cut at the right and bottom edges
                Canvas once = RandomCanvas(seed, W, H, format);
                r::SetThreadCount(1);
                Immediate(seed, once, textures, 400);
                for (int threads : {1, 2, 3, 8, 16}) {
                    r::SetThreadCount(threads);
                    Canvas tiled = RandomCanvas(seed, W, H, format);
                    Recorded(seed, tiled, textures, 400, list);
                    EXPECT_EQ(FirstDifference(once, tiled), "") << threads << " threads, seed " << seed << ", format "
                                                                << int(format) << (general ? ", general" : ", fast");
                }
            }
        }
    }
    r::SetForceGeneral(false);
    r::SetThreadCount(0);
}

// Every kernel level the CPU runs, forced by SOFTDX_SIMD in a fresh process (a
// re-run of this test binary, the level being chosen once per process), draws the
// scene at once and in tiles on 8 threads, fast and general, into 32- and 16-bit
// targets; every picture must be the scalar level's drawn at once. An unknown
// level is refused with a note and the CPU's best is used.
TEST(TiledDrawing, EveryKernelLevelGivesThePixelsOfTheScalarKernels) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* inherited = std::getenv("SOFTDX_SIMD");
    const std::string saved = inherited ? inherited : "";
    auto file = [](r::SimdLevel level) { return testing::TempDir() + "softdx-level-" + r::SimdLevelName(level); };
    auto drawAndSave = [&](r::SimdLevel level) {
        if (r::ActiveSimdLevel() != level) std::exit(2);
        const SceneTextures textures(13);
        r::CommandList list;
        std::string pictures;
        for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
            for (bool general : {false, true}) {
                r::SetForceGeneral(general);
                Canvas once = RandomCanvas(4, 250, 170, format), tiled = once;
                tiled.view.bits = tiled.memory.data();
                r::SetThreadCount(1);
                Immediate(4, once, textures, 300);
                r::SetThreadCount(8);
                Recorded(4, tiled, textures, 300, list);
                // The pixels as the target's format reads them (X8R8G8B8's unused byte aside).
                for (const Canvas* c : {&once, &tiled})
                    for (int y = 0; y < c->view.height; ++y)
                        for (int x = 0; x < c->view.width; ++x) {
                            const uint32_t argb = c->at(x, y);
                            pictures.append(reinterpret_cast<const char*>(&argb), 4);
                        }
            }
        FILE* f = std::fopen(file(level).c_str(), "wb");
        const bool written = f && std::fwrite(pictures.data(), 1, pictures.size(), f) == pictures.size();
        std::exit(f && std::fclose(f) == 0 && written ? 0 : 3);
    };
    auto read = [&](r::SimdLevel level) {
        std::string bytes;
        if (FILE* f = std::fopen(file(level).c_str(), "rb")) {
            char buf[65536];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    };
    // (A re-run runs this body up to its own case: nothing but the cases comes first.)
    for (int i = 0; i <= int(r::CpuSimdLevel()); ++i) {
        setenv("SOFTDX_SIMD", r::SimdLevelName(r::SimdLevel(i)), 1);
        EXPECT_EXIT(drawAndSave(r::SimdLevel(i)), ::testing::ExitedWithCode(0), "")
            << r::SimdLevelName(r::SimdLevel(i));
    }
    setenv("SOFTDX_SIMD", "avx3", 1);
    EXPECT_EXIT(std::exit(r::ActiveSimdLevel() == r::CpuSimdLevel() ? 0 : 1), ::testing::ExitedWithCode(0),
                "SOFTDX_SIMD=avx3 is not one of scalar, sse2, avx2, avx512");
    if (inherited) setenv("SOFTDX_SIMD", saved.c_str(), 1);
    else unsetenv("SOFTDX_SIMD");

    const std::string scalar = read(r::SimdLevel::Scalar);
    ASSERT_FALSE(scalar.empty());
    // Eight pictures: two formats, fast and general, at once and in tiles; each
    // must be the scalar level's first of its format.
    const size_t size = scalar.size() / 8;
    for (int i = 0; i <= int(r::CpuSimdLevel()); ++i) {
        const r::SimdLevel level = r::SimdLevel(i);
        const std::string pictures = read(level);
        std::remove(file(level).c_str());
        ASSERT_EQ(pictures.size(), scalar.size()) << r::SimdLevelName(level);
        for (size_t p = 0; p < 8; ++p)
            EXPECT_TRUE(pictures.compare(p * size, size, scalar, p / 4 * 4 * size, size) == 0)
                << r::SimdLevelName(level) << ": picture " << p << " (format " << p / 4
                << (p / 2 % 2 ? ", general" : ", fast") << (p % 2 ? ", tiled" : ", at once") << ") differs";
    }
}

// Sprites by the thousand overflow the command and vertex bounds: the list draws
// what it holds and goes on, in order; a draw bigger than the arena is drawn from
// the caller's vertices.
TEST(TiledDrawing, FullListsFlushAndKeepTheOrder) {
    r::SetThreadCount(4);
    Canvas once(200, 150), tiled(200, 150);
    r::DrawState s = Untextured();
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    r::CommandList list;
    SceneRng rng{5};
    D3DTLVERTEX q[4];
    for (size_t i = 0; i < r::kMaxCommands + 500; ++i) {
        const float x = float(rng.below(190)), y = float(rng.below(140));
        StripQuad(q, x, y, x + 10, y + 10, rng.next(), 0, 0, 1, 1);
        r::DrawPrimitive(once.view, s, D3DPT_TRIANGLESTRIP, q, 4);
        list.Draw(tiled.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    }
    std::vector<D3DTLVERTEX> many;
    for (size_t i = 0; i < r::kArenaVertices / 3 + 10; ++i) {
        const float x = float(rng.below(190)), y = float(rng.below(140));
        const uint32_t c = rng.next();
        many.push_back(V(x, y, c));
        many.push_back(V(x + 8, y, c));
        many.push_back(V(x, y + 8, c));
    }
    r::DrawPrimitive(once.view, s, D3DPT_TRIANGLELIST, many.data(), many.size());
    list.Draw(tiled.view, s, D3DPT_TRIANGLELIST, many.data(), many.size());
    StripQuad(q, 0, 0, 50, 50, 0x80FFFFFF, 0, 0, 1, 1);
    r::DrawPrimitive(once.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    list.Draw(tiled.view, s, D3DPT_TRIANGLESTRIP, q, 4);
    list.Flush();
    EXPECT_EQ(FirstDifference(once, tiled), "");
    r::SetThreadCount(0);
}

// Lines with an endpoint far outside (beyond 1e17) are walked at a precision of
// their own; the walk must still stay on the line, inside the bounds the tiles are
// binned by, so that tiles and threads draw what one call at once draws. Each row:
// the drawn pixels all lie on y = x + offset, and there are this many.
TEST(TiledDrawing, LinesFromFarOutsideDrawTheSamePixelsInTiles) {
    const struct {
        D3DPRIMITIVETYPE type;
        std::vector<D3DTLVERTEX> v;
        int offset, pixels;
    } rows[] = {
        // Below the target: nothing to draw.
        {D3DPT_LINELIST, {V(9.97e17f, 9.97e17f), V(37.09f, 48.56f)}, 0, 0},
        // Right of the target, from y = 1.8e31: nothing to draw.
        {D3DPT_LINESTRIP, {V(245.9375f, 134.1875f), V(1.68218935e19f, 1.78598806e31f), V(240, -0.0625f)}, 0, 0},
        // Slope 1 through the target: (10, 5) .. (44, 39).
        {D3DPT_LINELIST, {V(1e17f, 1e17f), V(10.5f, 5.25f)}, -5, 35},
        {D3DPT_LINELIST, {V(10.5f, 5.25f), V(-1e17f, -1e17f)}, -5, 7},  // (11, 6) .. (5, 0)
    };
    const int W = 48, H = 40;
    r::CommandList list;
    for (const auto& row : rows) {
        for (bool general : {false, true}) {
            r::SetForceGeneral(general);
            Canvas once(W, H);
            r::DrawPrimitive(once.view, Untextured(), row.type, row.v.data(), row.v.size());
            int drawn = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (once.at(x, y) != 0xFF000000u) {
                        ++drawn;
                        EXPECT_EQ(y, x + row.offset) << "stray pixel " << x << "," << y;
                    }
            EXPECT_EQ(drawn, row.pixels) << row.v[1].sx << (general ? ", general" : ", fast");
            for (int threads : {1, 8}) {
                r::SetThreadCount(threads);
                Canvas tiled(W, H);
                list.Draw(tiled.view, Untextured(), row.type, row.v.data(), row.v.size());
                list.Flush();
                EXPECT_EQ(FirstDifference(once, tiled), "")
                    << row.v[1].sx << ", " << threads << " threads" << (general ? ", general" : ", fast");
            }
        }
    }
    r::SetForceGeneral(false);
    r::SetThreadCount(0);
}

TEST(TiledDrawing, ThreadCountComesFromTheEnvironmentAndIsCapped) {
    // The environment as the process found it is put back at the end.
    const char* found = std::getenv("SOFTDX_THREADS");
    const std::string saved = found ? found : "";
    unsetenv("SOFTDX_THREADS");
    const int hardware = r::DefaultThreadCount();
    EXPECT_GE(hardware, 1);
    EXPECT_LE(hardware, r::kMaxThreads);
    const struct {
        const char* value;
        int expected;  // 0: the hardware's default
    } cases[] = {{"5", 5}, {"1", 1}, {"999", r::kMaxThreads}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"4x", 0}, {"", 0}};
    for (const auto& c : cases) {
        setenv("SOFTDX_THREADS", c.value, 1);
        EXPECT_EQ(r::DefaultThreadCount(), c.expected ? c.expected : hardware) << "SOFTDX_THREADS=" << c.value;
    }
    setenv("SOFTDX_THREADS", "3", 1);
    r::SetThreadCount(0);
    EXPECT_EQ(r::ThreadCount(), 3);
    r::SetThreadCount(1000);
    EXPECT_EQ(r::ThreadCount(), r::kMaxThreads);
    if (found) setenv("SOFTDX_THREADS", saved.c_str(), 1);
    else unsetenv("SOFTDX_THREADS");
    r::SetThreadCount(0);
}

}  // namespace
