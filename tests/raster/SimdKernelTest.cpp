// Every kernel level against the scalar kernels: the same values for every length
// (vector bodies, masked and scalar ends), alpha mixes and tints; the blends that
// source-over and addition use, for every source, target and alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/Kernels.h"
#include "raster/RandomScene.h"

namespace r = softdx::raster;

namespace {

using Level = r::SimdLevel;

// The levels above scalar that this CPU runs.
std::vector<Level> SimdLevels() {
    // The loop starts at 1 because level 0 is the scalar reference, and it relies on the levels
    // being consecutive integers. On a CPU that offers scalar alone the list is empty, so the
    // tests that loop over it compare nothing and pass.
    std::vector<Level> levels;
    for (int i = 1; i <= int(r::CpuSimdLevel()); ++i) levels.push_back(Level(i));
    return levels;
}
const r::SimdKernels& Scalar() {
    return r::SimdAt(Level::Scalar);
}
// Row kernels address a target as bytes plus a pixel index, so the 32-bit pixels go in as a byte
// pointer. It points into the vector's own storage and is good only until v is resized or
// reassigned.
uint8_t* Row(std::vector<uint32_t>& v) {
    return reinterpret_cast<uint8_t*>(v.data());
}

TEST(SimdKernels, BlendsMatchTheScalarKernelsAtEveryLevel) {
    const std::pair<r::BlendFactor, r::BlendFactor> pairs[] = {
        {r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha},
        {r::BlendFactor::SrcAlpha, r::BlendFactor::One},
        {r::BlendFactor::One, r::BlendFactor::One},
        {r::BlendFactor::One, r::BlendFactor::Zero},
    };
    for (Level level : SimdLevels()) {
        // Seeding inside the level loop gives each level the same texels for the same pair and
        // length, so failures at two levels can be compared directly.
        rastertest::SceneRng rng{7};
        for (auto [s, d] : pairs) {
            const r::BlendFn fast = r::ChooseBlend(r::Format::X8R8G8B8, s, d, r::SimdAt(level));
            const r::BlendFn slow = r::ChooseBlend(r::Format::X8R8G8B8, s, d, Scalar());
            // Lengths 1 to 69 cover spans shorter than a vector, whole vectors, and every possible
            // remainder after one for vectors of up to 32 pixels.
            for (int n = 1; n < 70; ++n) {
                // A run of equal alphas lets the all-transparent / all-opaque shortcuts fire too.
                std::vector<uint32_t> src = rastertest::RandomTexels(rng, n);
                // Every third length gets one alpha for the whole run: 0 when n is odd, 255 when
                // it is even. So n = 3 is wholly transparent, n = 6 wholly opaque, and n = 4 keeps
                // its random alphas.
                if (n % 3 == 0)
                    for (auto& x : src) x = (x & 0x00FFFFFF) | (n % 2 ? 0 : 0xFF000000);
                const std::vector<uint32_t> dst = rastertest::RandomTexels(rng, n + 3);
                std::vector<uint32_t> a = dst, b = dst;
                // The span starts at pixel 1, so the kernel has to apply the pixel index. Pixel 0
                // and the two pixels after the span lie outside it.
                fast(Row(a), 1, src.data(), n);
                slow(Row(b), 1, src.data(), n);
                // All n + 3 pixels are compared, so a stray write on either side of the span shows
                // as a difference from the scalar row. The mask drops the top byte, which carries
                // no colour in X8R8G8B8.
                for (int i = 0; i < n + 3; ++i)
                    ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF)
                        << r::SimdLevelName(level) << " factors " << int(s) << "," << int(d) << " n " << n << " at "
                        << i;
            }
        }
    }
}

// Source-over and alpha-added, every (source, target, alpha) through each level's
// kernels, span and solid colour: o = round((s a + d (255 - a)) / 255) with
// round(x / 255) = (x + 128) * 257 >> 16, and o = min(255, d + round(s a / 255)); and
// added, o = min(255, s + d). The three colour channels carry s, 255 - s and s ^ 0x5A,
// so every lane position sees every value.
TEST(SimdKernels, SourceOverAndAdditionAreExactForEveryInput) {
    // Exact for the inputs used here, which reach at most 255 * 255 = 65025, and the product still
    // fits 32 bits. For example x = 38300 gives 38428 * 257 >> 16 = 150, and 38300 / 255 is 150.2.
    auto round255 = [](uint32_t x) { return ((x + 128) * 257) >> 16; };
    // The first three values index blends[] below, so the two orders must agree. SolidOver has no
    // entry there and goes through the solid kernel instead.
    enum Op { Over, AddAlpha, Add, SolidOver };
    std::vector<uint32_t> src(256 * 256), dst(256 * 256), out;
    // Scalar is included here, unlike in the other tests, because the reference is the formula and
    // not another kernel.
    for (int level = 0; level <= int(r::CpuSimdLevel()); ++level) {
        const r::SimdKernels& k = r::SimdAt(Level(level));
        const r::BlendFn blends[] = {
            r::ChooseBlend(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, k),
            r::ChooseBlend(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::One, k),
            r::ChooseBlend(r::Format::X8R8G8B8, r::BlendFactor::One, r::BlendFactor::One, k)};
        const r::SolidFn solid =
            r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, k);
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t s = 0; s < 256; ++s)
                for (uint32_t d = 0; d < 256; ++d) {
                    // Pixel s * 256 + d pairs source value s with target value d, so each block of
                    // 256 pixels has a single source colour and runs through all targets. Alpha is
                    // the same for the whole buffer, which is why the outer loop rebuilds it 256
                    // times.
                    src[s * 256 + d] = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5A);
                    dst[s * 256 + d] = d << 16 | (255 - d) << 8 | (d ^ 0x5A);
                }
            for (Op op : {Over, AddAlpha, Add, SolidOver}) {
                if (op == Add && a != 255) continue;  // no alpha in it: once is enough
                // The kernels blend in place, so each operation needs a fresh copy of the target.
                out = dst;
                // A solid span takes one colour, so each s gets its own span of 256 pixels
                // starting at pixel s * 256. Any source pixel of that block would give the same
                // colour; the first is used.
                if (op == SolidOver)
                    for (uint32_t s = 0; s < 256; ++s) solid(Row(out), int(s * 256), src[s * 256], 256);
                else blends[op](Row(out), 0, src.data(), int(src.size()));
                for (size_t i = 0; i < src.size(); ++i)
                    for (int sh = 0; sh < 24; sh += 8) {
                        // SolidOver shares the source-over formula in the last branch. With s =
                        // 200, d = 100 and a = 128 that is round255(25600 + 12700) = 150; the same
                        // input under AddAlpha gives 100 + round255(25600) = 200.
                        const uint32_t sc = (src[i] >> sh) & 255, dc = (dst[i] >> sh) & 255;
                        const uint32_t want = op == AddAlpha ? std::min<uint32_t>(255, dc + round255(sc * a))
                                              : op == Add    ? std::min<uint32_t>(255, dc + sc)
                                                             : round255(sc * a + dc * (255 - a));
                        // Source-over alone makes about 50 million channel comparisons per level,
                        // so a plain test guards the one costly step, the message. FAIL leaves the
                        // test at the first mismatch.
                        if (((out[i] >> sh) & 255) != want)
                            FAIL() << r::SimdLevelName(Level(level)) << " op " << int(op) << " a " << a << " s " << sc
                                   << " d " << dc << ": " << ((out[i] >> sh) & 255) << ", not " << want;
                    }
            }
        }
    }
}

// One pass over the lengths serves four kinds of kernel. They share the random colour and target
// row, and the decode step reads the row that the solid step has just blended.
TEST(SimdKernels, SolidSpansTintsFillsAndDecodesMatchTheScalarKernelsAtEveryLevel) {
    for (Level level : SimdLevels()) {
        const r::SimdKernels& k = r::SimdAt(level);
        const char* name = r::SimdLevelName(level);
        rastertest::SceneRng rng{11};
        const r::SolidFn fast =
            r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, k);
        const r::SolidFn slow =
            r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, Scalar());
        const r::RowDecodeFn decode = r::ChooseRowDecode(r::Format::A4R4G4B4, k);
        const r::RowDecodeFn decodeScalar = r::ChooseRowDecode(r::Format::A4R4G4B4, Scalar());
        for (int n = 1; n < 70; ++n) {
            const uint32_t colour = rng.next();
            // One pixel more than the span: it is the guard that the solid and fill checks look at
            // afterwards.
            const std::vector<uint32_t> dst = rastertest::RandomTexels(rng, n + 1);
            std::vector<uint32_t> a = dst, b = dst;
            fast(Row(a), 0, colour, n);
            slow(Row(b), 0, colour, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF) << name << " solid " << n << " at " << i;
            // The guard is compared with the untouched target in all 32 bits, so even a change
            // confined to the unused top byte fails.
            ASSERT_EQ(a[size_t(n)], dst[size_t(n)]) << name << " solid wrote past its span";

            const std::vector<uint32_t> tex = rastertest::RandomTexels(rng, n);
            for (auto alpha :
                 {r::Shader::TintAlpha::Texture, r::Shader::TintAlpha::Modulate, r::Shader::TintAlpha::Constant}) {
                // Tint results are texels, not target pixels, so their alpha matters and the
                // comparison below takes all 32 bits.
                std::vector<uint32_t> x(tex.size()), y(tex.size());
                r::TintKernel(alpha, tex.data(), colour, x.data(), n, k);
                r::TintKernelScalar(alpha, tex.data(), colour, y.data(), n);
                ASSERT_EQ(x, y) << name << " tint " << int(alpha) << " n " << n;
            }

            // The extra element keeps the buffers non-empty when n is 1 and the decode length is
            // 0. Both start zeroed, so a write past the end that the scalar kernel does not make
            // shows up as well, unless it writes zero.
            std::vector<uint32_t> x(size_t(n) / 2 + 1), y = x;
            // Any bits form valid 4444 texels, so the blended row serves as input. It is long
            // enough: n / 2 texels of two bytes need at most n bytes.
            decode(Row(a), x.data(), n / 2);
            decodeScalar(Row(a), y.data(), n / 2);
            ASSERT_EQ(x, y) << name << " 4444 decode n " << n / 2;

            // The fill kernel is optional: a level whose pointer is null skips the check.
            if (k.fill32) {
                std::vector<uint32_t> f = dst;
                k.fill32(f.data(), colour, n);
                ASSERT_EQ(std::count(f.begin(), f.begin() + n, colour), n) << name << " fill " << n;
                ASSERT_EQ(f[size_t(n)], dst[size_t(n)]) << name << " fill wrote past its span";
            }
        }
    }
}

// The fused kernels against the scalar steps they fuse: texels x k, then source-over;
// A4R4G4B4 decoded first; a block of rows as rows.
TEST(SimdKernels, FusedKernelsMatchTheirScalarStepsAtEveryLevel) {
    const r::BlendFn over =
        r::ChooseBlend(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, Scalar());
    const r::RowDecodeFn decode4444 = r::ChooseRowDecode(r::Format::A4R4G4B4, Scalar());
    // Builds the expected row from two scalar steps: tint the texels by k into a scratch row, then
    // blend that over the row in place from pixel 0. Callers therefore pass a copy of the same
    // target that the fused kernel got.
    auto reference = [&](const uint32_t* texels, uint32_t k, uint32_t* row, int n) {
        std::vector<uint32_t> s(size_t(n) + 1);
        r::TintKernelScalar(r::Shader::TintAlpha::Modulate, texels, k, s.data(), n);
        over(reinterpret_cast<uint8_t*>(row), 0, s.data(), n);
    };
    for (Level level : SimdLevels()) {
        const r::SimdKernels& k = r::SimdAt(level);
        const char* name = r::SimdLevelName(level);
        rastertest::SceneRng rng{23};
        for (int n = 1; n < 70; ++n) {
            // On a coin toss the tint's alpha is forced to 255, so both opaque and translucent
            // tints occur.
            const uint32_t colour = rng.next() | (rng.coin() ? 0xFF000000u : 0);
            std::vector<uint32_t> tex = rastertest::RandomTexels(rng, n);
            // Now and then a transparent run of a vector or more, then visible texels.
            if (n % 5 == 0) std::fill_n(tex.begin(), std::min(n, 20), 0x00FFFFFFu);
            // Eight texels beyond the n that are drawn leave the source buffer longer than the
            // span.
            std::vector<uint16_t> tex16(size_t(n) + 8);
            for (auto& t : tex16) t = uint16_t(rng.next());
            // Clearing the top four bits makes a 4444 texel transparent. At n = 21 the first 20
            // texels become transparent and the last keeps its random alpha.
            if (n % 7 == 0)
                for (int i = 0; i < std::min(n, 20); ++i) tex16[size_t(i)] &= 0x0FFF;
            std::vector<uint32_t> decoded(static_cast<size_t>(n));
            decode4444(reinterpret_cast<const uint8_t*>(tex16.data()), decoded.data(), n);
            const std::vector<uint32_t> dst = rastertest::RandomTexels(rng, n + 1);

            if (k.tintOverX8) {
                std::vector<uint32_t> a = dst, b = dst;
                k.tintOverX8(tex.data(), colour, a.data(), n);
                reference(tex.data(), colour, b.data(), n);
                // The index runs to n inclusive, so the pixel after the span is checked too.
                for (int i = 0; i <= n; ++i)
                    ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF) << name << " tint-over n " << n;
            }
            if (k.tint4444OverX8) {
                std::vector<uint32_t> a = dst, b = dst;
                k.tint4444OverX8(tex16.data(), colour, a.data(), n);
                reference(decoded.data(), colour, b.data(), n);
                for (int i = 0; i <= n; ++i)
                    ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF) << name << " 4444 tint-over n " << n;
            }
            // At n = 1 this gives w = 2 and h = 2, with pitches of 10 and 20 bytes: three texels
            // and three pixels of padding per row. Both pitches are in bytes.
            if (k.tint4444OverX8Block) {
                // h rows of w texels, pitches wider than the rows; every width up to 23.
                const int w = 1 + n % 23, h = 1 + n % 5, texPitch = 2 * w + 6, dstPitch = 4 * w + 12;
                std::vector<uint16_t> block(size_t(texPitch / 2) * size_t(h) + 8);
                for (auto& t : block) t = uint16_t(rng.next());
                std::vector<uint32_t> a = rastertest::RandomTexels(rng, dstPitch / 4 * h + 8), b = a;
                k.tint4444OverX8Block(reinterpret_cast<const uint8_t*>(block.data()), texPitch, colour, Row(a),
                                      dstPitch, w, h);
                // The block pointer steps by the pitch in bytes, but b holds 32-bit pixels, hence
                // the division by 4. It is exact because dstPitch is a multiple of 4.
                for (int j = 0; j < h; ++j) {
                    std::vector<uint32_t> rowTexels(static_cast<size_t>(w));
                    decode4444(reinterpret_cast<const uint8_t*>(block.data()) + j * texPitch, rowTexels.data(), w);
                    reference(rowTexels.data(), colour, b.data() + j * dstPitch / 4, w);
                }
                // The whole buffer is compared, row padding and the eight pixels after the last
                // row included, so a masked row end that spills over is caught.
                for (size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF)
                        << name << " 4444 block " << w << "x" << h << " at " << i;
            }
            // Same scheme for one colour: widths up to 37, one to four rows, and five pixels of
            // padding after each row that must stay as they were.
            if (k.solidOverX8Block) {
                const int w = 1 + n % 37, h = 1 + n % 4, pitch = 4 * w + 20;
                std::vector<uint32_t> a = rastertest::RandomTexels(rng, pitch / 4 * h), b = a;
                k.solidOverX8Block(Row(a), pitch, colour, w, h);
                const r::SolidFn solid = r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha,
                                                        r::BlendFactor::InvSrcAlpha, Scalar());
                for (int j = 0; j < h; ++j) solid(Row(b) + j * pitch, 0, colour, w);
                for (size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF)
                        << name << " solid block " << w << "x" << h << " at " << i;
            }
        }
    }
}

}  // namespace
