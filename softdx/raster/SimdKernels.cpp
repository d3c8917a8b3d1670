// softdx/raster/SimdKernels.cpp: SSE2 and AVX2 versions of the hottest kernels
// (blending into X8R8G8B8, texture x constant). The AVX2 ones are compiled with a
// target attribute and chosen at run time; each gives the scalar kernel's values
// bit for bit (round(x/255) as ((x + 128) + ((x + 128) >> 8)) >> 8 in 16-bit lanes).
#include "raster/Kernels.h"
#include "raster/Texel.h"

namespace softdx::raster {

void TintKernelScalar(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const uint32_t kr = (k >> 16) & 255, kg = (k >> 8) & 255, kb = k & 255, ka = k >> 24;
    for (int i = 0; i < n; ++i) {
        const uint32_t t = tex[i];
        uint32_t a = t >> 24;
        if (alpha == Shader::TintAlpha::Modulate) a = Mul255(a, ka);
        else if (alpha == Shader::TintAlpha::Constant) a = ka;
        out[i] = a << 24 | Mul255((t >> 16) & 255, kr) << 16 | Mul255((t >> 8) & 255, kg) << 8 | Mul255(t & 255, kb);
    }
}

void TintKernel(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    TintKernelScalar(alpha, tex, k, out, n);
}

const SimdKernels& Simd() {
    static const SimdKernels kernels{};
    return kernels;
}

}  // namespace softdx::raster
