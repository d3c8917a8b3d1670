// softdx/raster/SimdShared.h: what the per-level kernel files share: the scalar
// arithmetic of one pixel (for the ends of spans, the same as Blend.cpp's kernels)
// and the functions that fill each level's table. Compiled for the baseline CPU:
// a level's file may inline these, never the other way round.
#pragma once

#include <algorithm>
#include <cstring>

#include "raster/Kernels.h"
#include "raster/Texel.h"

namespace softdx::raster::simd {

inline uint32_t OverPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    uint32_t o = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) o |= Div255(((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a)) << sh;
    return o;
}
inline uint32_t AddAlphaPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    uint32_t o = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8)
        o |= std::min<uint32_t>(255, ((d >> sh) & 255) + Mul255((s >> sh) & 255, a)) << sh;
    return o;
}
inline uint32_t AddPixel(uint32_t s, uint32_t d) {
    uint32_t o = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) o |= std::min<uint32_t>(255, ((d >> sh) & 255) + ((s >> sh) & 255)) << sh;
    return o;
}

inline uint32_t TintPixel(uint32_t t, uint32_t k) {
    return Mul255(t >> 24, k >> 24) << 24 | Mul255((t >> 16) & 255, (k >> 16) & 255) << 16 |
           Mul255((t >> 8) & 255, (k >> 8) & 255) << 8 | Mul255(t & 255, k & 255);
}

inline void Tint4444Scalar(const uint16_t* t, uint32_t* d, int from, int to, uint32_t k) {
    for (int i = from; i < to; ++i) {
        uint8_t b[2];
        std::memcpy(b, t + i, 2);
        const uint32_t s = TintPixel(DecodeTexel<Format::A4R4G4B4>(b, 0), k);
        if (s >> 24) d[i] = OverPixel(s, d[i]);
    }
}

// Stepped affine point sampling, a pixel at a time.
// (q >> 24) & mask is the same whether the shift is logical or arithmetic, the
// mask being far narrower than 40 bits.
inline void GatherScalar(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* out,
                         int n) {
    const int64_t ms = (int64_t(tex.width) << 8) - 1, mt = (int64_t(tex.height) << 8) - 1;
    const int pitch = tex.pitch / 4;
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(tex.bits);
    for (int i = 0; i < n; ++i, qs += dqs, qt += dqt)
        out[i] = texels[ptrdiff_t(((qt >> 24) & mt) >> 8) * pitch + (((qs >> 24) & ms) >> 8)];
}

// Bilinear sampling from stepped coordinates: the same taps, 7-bit weights and
// rounding as the scalar FetchBilinear:
// ((t00 (128-fx) + t10 fx) (128-fy) + (t01 (128-fx) + t11 fx) fy + 8192) >> 14.
inline uint32_t BilinearScalar(const TextureInfo& tex, int64_t qs, int64_t qt) {
    const int32_t ms = (tex.width << 8) - 1, mt = (tex.height << 8) - 1;
    const int32_t sb = (int32_t((qs >> 24) & ms) - 128) & ms, tb = (int32_t((qt >> 24) & mt) - 128) & mt;
    const int x0 = sb >> 8, y0 = tb >> 8, x1 = (x0 + 1) & (tex.width - 1), y1 = (y0 + 1) & (tex.height - 1);
    const uint32_t fx = uint32_t(sb & 255) >> 1, fy = uint32_t(tb & 255) >> 1;
    const uint32_t* r0 = reinterpret_cast<const uint32_t*>(tex.bits + ptrdiff_t(y0) * tex.pitch);
    const uint32_t* r1 = reinterpret_cast<const uint32_t*>(tex.bits + ptrdiff_t(y1) * tex.pitch);
    uint32_t o = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t top = ((r0[x0] >> sh) & 255) * (128 - fx) + ((r0[x1] >> sh) & 255) * fx;
        const uint32_t bottom = ((r1[x0] >> sh) & 255) * (128 - fx) + ((r1[x1] >> sh) & 255) * fx;
        o |= ((top * (128 - fy) + bottom * fy + 8192) >> 14) << sh;
    }
    return o;
}

// Each puts its level's kernels into the table over those of the level below.
void AddSse2Kernels(SimdKernels& k);
void AddAvx2Kernels(SimdKernels& k);
void AddAvx512Kernels(SimdKernels& k);

}  // namespace softdx::raster::simd
