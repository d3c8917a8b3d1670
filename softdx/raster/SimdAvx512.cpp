// softdx/raster/SimdAvx512.cpp: the AVX-512 kernels (F, BW, VL), sixteen pixels a
// vector with masked ends, compiled with a target attribute per function so that
// the rest of the build stays baseline x86-64, and chosen at run time. Each gives
// the scalar kernel's values bit for bit.
//
// Source-over without a multiply per channel: with signed bytes s - 128 and
// d - 128 paired against unsigned weights a and 255 - a, one vpmaddubsw gives
// s a + d (255 - a) - 128 * 255 in a 16-bit lane (no saturation: the sum stays
// within +-32640); flipping its top bit adds 32768, so the lane holds x + 128 and
// one multiply-high by 257 rounds it as (x + 128) * 257 >> 16, today's rounding.
#include <immintrin.h>

#include "raster/SimdShared.h"

namespace softdx::raster::simd {

namespace {

#define SOFTDX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

SOFTDX_AVX512 inline __mmask16 Tail16(int r) {  // the first r of 16 lanes, r in 0..16
    return __mmask16((1u << r) - 1);
}
SOFTDX_AVX512 inline __m512i Alpha() {
    return _mm512_set1_epi32(int(0xFF000000u));
}
SOFTDX_AVX512 inline __m512i Div255x32(__m512i t) {
    return _mm512_mulhi_epu16(t, _mm512_set1_epi16(257));
}
SOFTDX_AVX512 inline __m512i Load16(const uint32_t* p, __mmask16 m) {
    return _mm512_maskz_loadu_epi32(m, p);
}

// Per pixel of s, the byte pairs (a, 255 - a) for the four channels of the pixels
// that unpacklo (pixels 0, 1 of each 128-bit lane) or unpackhi (2, 3) pair up.
SOFTDX_AVX512 inline __m512i OverWeights(__m512i s, bool high) {
    // Byte indices, the same in each 128-bit lane: 3 (pixel 0's alpha) or 7, 11, 15.
    const __m512i lo = _mm512_setr4_epi32(0x03030303, 0x03030303, 0x07070707, 0x07070707);
    const __m512i hi = _mm512_setr4_epi32(0x0B0B0B0B, 0x0B0B0B0B, 0x0F0F0F0F, 0x0F0F0F0F);
    return _mm512_xor_si512(_mm512_shuffle_epi8(s, high ? hi : lo), _mm512_set1_epi16(short(0xFF00)));
}

// SRCALPHA, INVSRCALPHA of 16 pixels into 16 X8R8G8B8 pixels.
SOFTDX_AVX512 inline __m512i Over16(__m512i s, __m512i d) {
    const __m512i bias = _mm512_set1_epi8(char(0x80)), top = _mm512_set1_epi16(short(0x8000));
    const __m512i sb = _mm512_xor_si512(s, bias), db = _mm512_xor_si512(d, bias);
    const __m512i lo = _mm512_maddubs_epi16(OverWeights(s, false), _mm512_unpacklo_epi8(sb, db));
    const __m512i hi = _mm512_maddubs_epi16(OverWeights(s, true), _mm512_unpackhi_epi8(sb, db));
    const __m512i o = _mm512_packus_epi16(Div255x32(_mm512_xor_si512(lo, top)), Div255x32(_mm512_xor_si512(hi, top)));
    return _mm512_or_si512(o, Alpha());
}

SOFTDX_AVX512 void SrcOverAvx512(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        const __m512i s = Load16(src + i, m);
        const __mmask16 visible = _mm512_mask_test_epi32_mask(m, s, Alpha());
        if (!visible) continue;  // every alpha 0: the target stays
        if (_mm512_mask_cmpeq_epi32_mask(m, _mm512_and_si512(s, Alpha()), Alpha()) == m) {
            _mm512_mask_storeu_epi32(d + i, m, _mm512_or_si512(s, Alpha()));  // every alpha 255
            continue;
        }
        _mm512_mask_storeu_epi32(d + i, m, Over16(s, Load16(d + i, m)));
    }
}

// d + round(s a / 255) per channel, saturated.
SOFTDX_AVX512 inline __m512i AddAlpha16(__m512i s, __m512i d) {
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128);
    // The alpha word of each pixel (bytes 6, 7 or 14, 15 of a 128-bit lane) in its four words.
    const __m512i alphaLanes = _mm512_setr4_epi32(0x07060706, 0x07060706, 0x0F0E0F0E, 0x0F0E0F0E);
    const __m512i slo = _mm512_unpacklo_epi8(s, zero), shi = _mm512_unpackhi_epi8(s, zero);
    const __m512i mlo =
        Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(slo, _mm512_shuffle_epi8(slo, alphaLanes)), k128));
    const __m512i mhi =
        Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(shi, _mm512_shuffle_epi8(shi, alphaLanes)), k128));
    return _mm512_or_si512(_mm512_adds_epu8(d, _mm512_packus_epi16(mlo, mhi)), Alpha());
}

SOFTDX_AVX512 void AddAlphaAvx512(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        const __m512i s = Load16(src + i, m);
        if (!_mm512_mask_test_epi32_mask(m, s, Alpha())) continue;
        _mm512_mask_storeu_epi32(d + i, m, AddAlpha16(s, Load16(d + i, m)));
    }
}

SOFTDX_AVX512 void AddAvx512(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        _mm512_mask_storeu_epi32(d + i, m,
                                 _mm512_or_si512(_mm512_adds_epu8(Load16(d + i, m), Load16(src + i, m)), Alpha()));
    }
}

SOFTDX_AVX512 void StoreAvx512(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        _mm512_mask_storeu_epi32(d + i, m, _mm512_or_si512(Load16(src + i, m), Alpha()));
    }
}

SOFTDX_AVX512 void Fill32Avx512(uint32_t* p, uint32_t v, int n) {
    const __m512i w = _mm512_set1_epi32(int(v));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm512_storeu_si512(p + i, w);
        _mm512_storeu_si512(p + i + 16, w);
    }
    for (; i < n; i += 16) _mm512_mask_storeu_epi32(p + i, Tail16(std::min(16, n - i)), w);
}

// Texels x k per channel (k16: k's channels as 16-bit lanes, two pixels' worth a
// 128-bit lane), packed back to bytes.
SOFTDX_AVX512 inline __m512i Tint16(__m512i t, __m512i k16) {
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128);
    const __m512i lo = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(t, zero), k16), k128));
    const __m512i hi = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(t, zero), k16), k128));
    return _mm512_packus_epi16(lo, hi);
}
SOFTDX_AVX512 inline __m512i Channels16(uint32_t k) {
    return _mm512_unpacklo_epi8(_mm512_set1_epi32(int(k)), _mm512_setzero_si512());
}

SOFTDX_AVX512 void TintAvx512(const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const __m512i k16 = Channels16(k);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        _mm512_mask_storeu_epi32(out + i, m, Tint16(Load16(tex + i, m), k16));
    }
}

SOFTDX_AVX512 void TintOverAvx512(const uint32_t* tex, uint32_t k, uint32_t* d, int n) {
    const __m512i k16 = Channels16(k);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        const __m512i t = Load16(tex + i, m);
        if (!_mm512_mask_test_epi32_mask(m, t, Alpha())) continue;  // transparent stays transparent after the tint
        _mm512_mask_storeu_epi32(d + i, m, Over16(Tint16(t, k16), Load16(d + i, m)));
    }
}

// One colour over a span: d (255 - a) + (s a + 128) per channel, rounded.
struct SolidOver16 {
    __m512i sa, ia;
    SOFTDX_AVX512 explicit SolidOver16(uint32_t argb) {
        const uint32_t a = argb >> 24;
        sa =
            _mm512_add_epi16(_mm512_mullo_epi16(Channels16(argb), _mm512_set1_epi16(short(a))), _mm512_set1_epi16(128));
        ia = _mm512_set1_epi16(short(255 - a));
    }
    SOFTDX_AVX512 __m512i operator()(__m512i d) const {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i lo = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), ia), sa));
        const __m512i hi = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), ia), sa));
        return _mm512_or_si512(_mm512_packus_epi16(lo, hi), Alpha());
    }
};

SOFTDX_AVX512 void SolidOverAvx512(uint8_t* row, int x, uint32_t argb, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const SolidOver16 over(argb);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        _mm512_mask_storeu_epi32(d + i, m, over(Load16(d + i, m)));
    }
}

SOFTDX_AVX512 void SolidOverBlockAvx512(uint8_t* dst, int pitch, uint32_t argb, int w, int h) {
    const SolidOver16 over(argb);
    const __mmask16 tail = Tail16(w & 15);
    const int body = w & ~15;
    for (int j = 0; j < h; ++j, dst += pitch) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst);
        // The next row's ends, fetched while this one is blended.
        _mm_prefetch(reinterpret_cast<const char*>(dst + pitch), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(dst + pitch) + 4 * w - 1, _MM_HINT_T0);
        for (int i = 0; i < body; i += 16) _mm512_storeu_si512(d + i, over(_mm512_loadu_si512(d + i)));
        if (tail) _mm512_mask_storeu_epi32(d + body, tail, over(Load16(d + body, tail)));
    }
}

// Sixteen A4R4G4B4 texels to 0xAARRGGBB: each byte (G:B, A:R) widened to a word,
// its nibbles spread to two bytes, each nibble v widened as v * 17 = v | v << 4.
SOFTDX_AVX512 inline __m512i Decode4444x16(__m256i x) {
    const __m512i w = _mm512_cvtepu8_epi16(x);
    const __m512i spread = _mm512_or_si512(_mm512_and_si512(w, _mm512_set1_epi16(0x000F)),
                                           _mm512_and_si512(_mm512_slli_epi16(w, 4), _mm512_set1_epi16(0x0F00)));
    return _mm512_or_si512(spread, _mm512_slli_epi16(spread, 4));
}

// One row of up to 16 glyph texels x k over the target: a 12-pixel glyph row is one
// masked vector.
SOFTDX_AVX512 inline void Tint4444Row16(const uint16_t* t, uint32_t* d, __mmask16 m, __m512i k16) {
    const __m256i x = _mm256_maskz_loadu_epi16(m, t);
    if (!_mm256_mask_test_epi16_mask(m, x, _mm256_set1_epi16(short(0xF000)))) return;  // all transparent
    _mm512_mask_storeu_epi32(d, m, Over16(Tint16(Decode4444x16(x), k16), Load16(d, m)));
}

SOFTDX_AVX512 void Tint4444OverAvx512(const uint16_t* tex, uint32_t k, uint32_t* d, int n) {
    const __m512i k16 = Channels16(k);
    for (int i = 0; i < n; i += 16) Tint4444Row16(tex + i, d + i, Tail16(std::min(16, n - i)), k16);
}

SOFTDX_AVX512 void Tint4444OverBlockAvx512(const uint8_t* tex, int texPitch, uint32_t k, uint8_t* dst, int dstPitch,
                                           int w, int h) {
    const __m512i k16 = Channels16(k);
    const __mmask16 tail = Tail16(w & 15);
    const int body = w & ~15;
    for (int j = 0; j < h; ++j, tex += texPitch, dst += dstPitch) {
        const uint16_t* t = reinterpret_cast<const uint16_t*>(tex);
        uint32_t* d = reinterpret_cast<uint32_t*>(dst);
        for (int i = 0; i < body; i += 16) Tint4444Row16(t + i, d + i, 0xFFFF, k16);
        if (tail) Tint4444Row16(t + body, d + body, tail, k16);
    }
}

}  // namespace

void AddAvx512Kernels(SimdKernels& k) {
    k.srcOverX8 = &SrcOverAvx512;
    k.addAlphaX8 = &AddAlphaAvx512;
    k.addX8 = &AddAvx512;
    k.storeX8 = &StoreAvx512;
    k.tint = &TintAvx512;
    k.solidOverX8 = &SolidOverAvx512;
    k.solidOverX8Block = &SolidOverBlockAvx512;
    k.tintOverX8 = &TintOverAvx512;
    k.tint4444OverX8 = &Tint4444OverAvx512;
    k.tint4444OverX8Block = &Tint4444OverBlockAvx512;
    k.fill32 = &Fill32Avx512;
}

}  // namespace softdx::raster::simd
