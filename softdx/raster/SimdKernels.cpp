// softdx/raster/SimdKernels.cpp: SSE2 and AVX2 versions of the hottest kernels
// (blending into X8R8G8B8, texture x constant, solid spans, fills). The AVX2 ones
// are compiled with a target attribute and chosen at run time. Each gives the
// scalar kernel's values bit for bit: round(x / 255) is computed as
// (t + (t >> 8)) >> 8 with t = x + 128 in 16-bit lanes, exact for x <= 255 * 255.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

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

namespace {

// ---- scalar tails (the same arithmetic as Blend.cpp's kernels) ----------------------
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

// ---- SSE2 --------------------------------------------------------------------------
inline __m128i Div255x8(__m128i t) { return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8); }
inline __m128i AlphaLanes(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

void SrcOverSse2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k255 = _mm_set1_epi16(255);
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, amask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(s, amask));
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        const __m128i alo = AlphaLanes(slo), ahi = AlphaLanes(shi);
        const __m128i tlo = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(slo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(k255, alo))), k128);
        const __m128i thi = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(shi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(k255, ahi))), k128);
        const __m128i o = _mm_packus_epi16(Div255x8(tlo), Div255x8(thi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(o, amask));
    }
    for (; i < n; ++i) {
        const uint32_t a = src[i] >> 24;
        if (a) d[i] = OverPixel(src[i], d[i]);
    }
}

void AddAlphaSse2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), zero)) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        const __m128i mlo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(slo, AlphaLanes(slo)), k128));
        const __m128i mhi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(shi, AlphaLanes(shi)), k128));
        const __m128i o = _mm_adds_epu8(dv, _mm_packus_epi16(mlo, mhi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(o, amask));
    }
    for (; i < n; ++i)
        if (src[i] >> 24) d[i] = AddAlphaPixel(src[i], d[i]);
}

void AddSse2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_adds_epu8(dv, s), amask));
    }
    for (; i < n; ++i) d[i] = AddPixel(src[i], d[i]);
}

void StoreSse2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), amask));
    for (; i < n; ++i) d[i] = src[i] | 0xFF000000u;
}

// k16: the constant's channels as 16-bit lanes, two pixels' worth.
void TintSse2(const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
    const __m128i k16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(k)), zero);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + i));
        const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), k16), k128));
        const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), k16), k128));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    if (i < n) TintKernelScalar(Shader::TintAlpha::Modulate, tex + i, k, out + i, n - i);
}

void SolidOverSse2(uint32_t* d, uint32_t argb, int n) {
    const uint32_t a = argb >> 24;
    const __m128i zero = _mm_setzero_si128();
    // s * a + 128 per channel, and 255 - a.
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(argb)), zero);
    const __m128i sa = _mm_add_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(short(a))), _mm_set1_epi16(128));
    const __m128i ia = _mm_set1_epi16(short(255 - a));
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ia), sa));
        const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ia), sa));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_packus_epi16(lo, hi), amask));
    }
    for (; i < n; ++i) d[i] = OverPixel(argb, d[i]);
}

// ---- AVX2 --------------------------------------------------------------------------
#define SOFTDX_AVX2 __attribute__((target("avx2")))

SOFTDX_AVX2 inline __m256i Div255x16(__m256i t) { return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8); }
SOFTDX_AVX2 inline __m256i AlphaLanes8(__m256i px16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

SOFTDX_AVX2 void SrcOverAvx2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128), k255 = _mm256_set1_epi16(255);
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i sa = _mm256_and_si256(s, amask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(s, amask));
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i alo = AlphaLanes8(slo), ahi = AlphaLanes8(shi);
        const __m256i tlo = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, alo))), k128);
        const __m256i thi = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, ahi))), k128);
        const __m256i o = _mm256_packus_epi16(Div255x16(tlo), Div255x16(thi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(o, amask));
    }
    if (i < n) SrcOverSse2(row, x + i, src + i, n - i);
}

SOFTDX_AVX2 void AddAlphaAvx2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128);
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, amask), zero)) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        const __m256i mlo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(slo, AlphaLanes8(slo)), k128));
        const __m256i mhi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(shi, AlphaLanes8(shi)), k128));
        const __m256i o = _mm256_adds_epu8(dv, _mm256_packus_epi16(mlo, mhi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(o, amask));
    }
    if (i < n) AddAlphaSse2(row, x + i, src + i, n - i);
}

SOFTDX_AVX2 void TintAvx2(const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128);
    const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(k)), zero);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + i));
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), k16), k128));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), k16), k128));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    if (i < n) TintSse2(tex + i, k, out + i, n - i);
}

SOFTDX_AVX2 void SolidOverAvx2(uint32_t* d, uint32_t argb, int n) {
    const uint32_t a = argb >> 24;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(argb)), zero);
    const __m256i sa = _mm256_add_epi16(_mm256_mullo_epi16(s16, _mm256_set1_epi16(short(a))), _mm256_set1_epi16(128));
    const __m256i ia = _mm256_set1_epi16(short(255 - a));
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), ia), sa));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), ia), sa));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), amask));
    }
    if (i < n) SolidOverSse2(d + i, argb, n - i);
}

SimdKernels Detect() {
    SimdKernels k;
    const char* off = std::getenv("SOFTDX_NO_SIMD");
    if (off && off[0] == '1') return k;
    k.srcOverX8 = &SrcOverSse2;
    k.addAlphaX8 = &AddAlphaSse2;
    k.addX8 = &AddSse2;
    k.storeX8 = &StoreSse2;
    k.tint = &TintSse2;
    k.solidOverX8 = &SolidOverSse2;
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        k.srcOverX8 = &SrcOverAvx2;
        k.addAlphaX8 = &AddAlphaAvx2;
        k.tint = &TintAvx2;
        k.solidOverX8 = &SolidOverAvx2;
    }
    return k;
}

}  // namespace

const SimdKernels& Simd() {
    static const SimdKernels kernels = Detect();
    return kernels;
}

void TintKernel(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    // Multiplying by 255 is exact, so alpha from the texture is a modulation by 255.
    const SimdKernels& s = Simd();
    if (!s.tint) {
        TintKernelScalar(alpha, tex, k, out, n);
        return;
    }
    if (alpha == Shader::TintAlpha::Texture) k |= 0xFF000000u;
    s.tint(tex, alpha == Shader::TintAlpha::Constant ? k | 0xFF000000u : k, out, n);
    if (alpha == Shader::TintAlpha::Constant)
        for (int i = 0; i < n; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (k & 0xFF000000u);
}

}  // namespace softdx::raster
