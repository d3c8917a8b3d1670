// The SIMD kernels against the scalar ones they stand in for: the same values for
// every length (vector bodies and scalar tails), alpha mixes and tints.
#include <gtest/gtest.h>

#include <vector>

#include "raster/Kernels.h"
#include "raster/RandomScene.h"

namespace r = softdx::raster;

namespace {

// Runs two implementations of the same blend, solid and tint operations on identical random pixels
// and requires equal results. The last argument of ChooseBlend and ChooseSolid picks the fast or
// the scalar function, while the tint kernels are called by name. Both sides start from copies of
// one destination, so a difference comes from the kernel and not from the input.
TEST(SimdKernels, BlendsMatchTheScalarKernels) {
    const std::pair<r::BlendFactor, r::BlendFactor> pairs[] = {
        {r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha},
        {r::BlendFactor::SrcAlpha, r::BlendFactor::One},
        {r::BlendFactor::One, r::BlendFactor::One},
        {r::BlendFactor::One, r::BlendFactor::Zero},
    };
    rastertest::SceneRng rng{7};
    for (auto [s, d] : pairs) {
        const r::BlendFn fast = r::ChooseBlend(r::Format::X8R8G8B8, s, d, true);
        const r::BlendFn slow = r::ChooseBlend(r::Format::X8R8G8B8, s, d, false);
        // Lengths 1 to 69 leave every possible tail after vector bodies of 4, 8 or 16 pixels, and
        // reach several full bodies before it.
        for (int n = 1; n < 70; ++n) {
            // A run of equal alphas lets the all-transparent / all-opaque shortcuts fire too.
            std::vector<uint32_t> src = rastertest::RandomTexels(rng, n);
            // Odd multiples of 3 become fully transparent and even ones fully opaque: n = 3 and 9
            // get alpha 0, n = 6 and 12 get alpha 255.
            if (n % 3 == 0)
                for (auto& x : src) x = (x & 0x00FFFFFF) | (n % 2 ? 0 : 0xFF000000);
            // Three texels more than the run are kept and compared below, so a vector store that
            // goes past n shows up as a difference.
            const std::vector<uint32_t> dst = rastertest::RandomTexels(rng, n + 3);
            std::vector<uint32_t> a = dst, b = dst;
            fast(reinterpret_cast<uint8_t*>(a.data()), 1, src.data(), n);
            slow(reinterpret_cast<uint8_t*>(b.data()), 1, src.data(), n);
            for (int i = 0; i < n + 3; ++i)
                ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF)
                    << "factors " << int(s) << "," << int(d) << " n " << n << " at " << i;
        }
    }
}

TEST(SimdKernels, SolidSpansAndTintsMatchTheScalarKernels) {
    rastertest::SceneRng rng{11};
    const r::SolidFn fast =
        r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, true);
    const r::SolidFn slow =
        r::ChooseSolid(r::Format::X8R8G8B8, r::BlendFactor::SrcAlpha, r::BlendFactor::InvSrcAlpha, false);
    for (int n = 1; n < 70; ++n) {
        const uint32_t colour = rng.next();
        const std::vector<uint32_t> dst = rastertest::RandomTexels(rng, n);
        std::vector<uint32_t> a = dst, b = dst;
        fast(reinterpret_cast<uint8_t*>(a.data()), 0, colour, n);
        slow(reinterpret_cast<uint8_t*>(b.data()), 0, colour, n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(a[size_t(i)] & 0xFFFFFF, b[size_t(i)] & 0xFFFFFF) << n << " at " << i;

        const std::vector<uint32_t> tex = rastertest::RandomTexels(rng, n);
        for (auto alpha :
             {r::Shader::TintAlpha::Texture, r::Shader::TintAlpha::Modulate, r::Shader::TintAlpha::Constant}) {
            std::vector<uint32_t> x(tex.size()), y(tex.size());
            r::TintKernel(alpha, tex.data(), colour, x.data(), n);
            r::TintKernelScalar(alpha, tex.data(), colour, y.data(), n);
            // Tints are compared as whole words, since their alpha is a result too, unlike the
            // unused top byte of an X8R8G8B8 target.
            ASSERT_EQ(x, y) << "tint " << int(alpha) << " n " << n;
        }
    }
}

}  // namespace
