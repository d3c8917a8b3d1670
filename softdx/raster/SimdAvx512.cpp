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

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge source,
// which its flow analysis takes for a read of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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

// Stepped affine point sampling, sixteen pixels a step: the 64-bit coordinates of
// eight pixels a vector, wrapped by masking (q >> 24) as GatherScalar does, the
// texels fetched by one gather (masked at a span's end, so nothing past it is read).
struct PointStep16 {
    __m512i vs0, vs1, vt0, vt1, ss, st, ms, mt, pitch;
    const int* texels;

    SOFTDX_AVX512 PointStep16(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt)
        : ss(_mm512_set1_epi64(16 * dqs)),
          st(_mm512_set1_epi64(16 * dqt)),
          ms(_mm512_set1_epi64((int64_t(tex.width) << 8) - 1)),
          mt(_mm512_set1_epi64((int64_t(tex.height) << 8) - 1)),
          pitch(_mm512_set1_epi64(tex.pitch / 4)),
          texels(reinterpret_cast<const int*>(tex.bits)) {
        const __m512i step = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
        vs0 = _mm512_add_epi64(_mm512_set1_epi64(qs), _mm512_mullox_epi64(step, _mm512_set1_epi64(dqs)));
        vt0 = _mm512_add_epi64(_mm512_set1_epi64(qt), _mm512_mullox_epi64(step, _mm512_set1_epi64(dqt)));
        vs1 = _mm512_add_epi64(vs0, _mm512_set1_epi64(8 * dqs));
        vt1 = _mm512_add_epi64(vt0, _mm512_set1_epi64(8 * dqt));
    }
    // The texel index of eight pixels, as 32-bit lanes.
    SOFTDX_AVX512 __m256i Index8(__m512i vs, __m512i vt) const {
        const __m512i s = _mm512_srli_epi64(_mm512_and_si512(_mm512_srli_epi64(vs, 24), ms), 8);
        const __m512i t = _mm512_srli_epi64(_mm512_and_si512(_mm512_srli_epi64(vt, 24), mt), 8);
        return _mm512_cvtepi64_epi32(_mm512_add_epi64(_mm512_mul_epu32(t, pitch), s));
    }
    SOFTDX_AVX512 __m512i Next(__mmask16 m) {
        const __m512i index = _mm512_inserti64x4(_mm512_castsi256_si512(Index8(vs0, vt0)), Index8(vs1, vt1), 1);
        vs0 = _mm512_add_epi64(vs0, ss);
        vs1 = _mm512_add_epi64(vs1, ss);
        vt0 = _mm512_add_epi64(vt0, st);
        vt1 = _mm512_add_epi64(vt1, st);
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), m, index, texels, 4);
    }
};

SOFTDX_AVX512 void Gather8888Avx512(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt,
                                    uint32_t* out, int n) {
    PointStep16 step(tex, qs, dqs, qt, dqt);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        _mm512_mask_storeu_epi32(out + i, m, step.Next(m));
    }
}

// Gather and SRCALPHA/INVSRCALPHA into X8R8G8B8 in one pass (texels used as they are).
SOFTDX_AVX512 void GatherOver8888Avx512(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt,
                                        uint32_t* d, int n) {
    PointStep16 step(tex, qs, dqs, qt, dqt);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        const __m512i s = step.Next(m);
        if (!_mm512_mask_test_epi32_mask(m, s, Alpha())) continue;
        if (_mm512_mask_cmpeq_epi32_mask(m, _mm512_and_si512(s, Alpha()), Alpha()) == m) {
            _mm512_mask_storeu_epi32(d + i, m, _mm512_or_si512(s, Alpha()));
            continue;
        }
        _mm512_mask_storeu_epi32(d + i, m, Over16(s, Load16(d + i, m)));
    }
}

// Bilinear sampling of a power-of-two A8R8G8B8 texture from stepped coordinates,
// sixteen pixels a pass: the same taps, 7-bit weights and rounding as BilinearScalar.
// Per-pixel weights (< 128, one a 32-bit lane) spread over the four 16-bit channel
// lanes of the pixels that unpacklo (lo) or unpackhi (hi) of a pixel vector holds.
SOFTDX_AVX512 inline __m512i Weights(__m512i w, bool high) {
    const __m512i lo = _mm512_setr4_epi32(int(0xFF00FF00u), int(0xFF00FF00u), int(0xFF04FF04u), int(0xFF04FF04u));
    const __m512i hi = _mm512_setr4_epi32(int(0xFF08FF08u), int(0xFF08FF08u), int(0xFF0CFF0Cu), int(0xFF0CFF0Cu));
    return _mm512_shuffle_epi8(w, high ? hi : lo);
}
SOFTDX_AVX512 inline __m512i Vertical(__m512i top, __m512i bottom, __m512i wy) {  // wy: fy per 16-bit lane
    const __m512i k128 = _mm512_set1_epi16(128), round = _mm512_set1_epi32(8192);
    const __m512i iy = _mm512_sub_epi16(k128, wy);
    const __m512i lo = _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(top, bottom), _mm512_unpacklo_epi16(iy, wy)), round),
        14);
    const __m512i hi = _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(top, bottom), _mm512_unpackhi_epi16(iy, wy)), round),
        14);
    return _mm512_packs_epi32(lo, hi);
}

// The low 32 bits of (q >> 24) of sixteen pixels: masking them gives the same wrap
// as masking the 64-bit value.
SOFTDX_AVX512 inline __m512i Low32(__m512i a, __m512i b) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(_mm512_srli_epi64(a, 24))),
                              _mm512_cvtepi64_epi32(_mm512_srli_epi64(b, 24)), 1);
}

SOFTDX_AVX512 void GatherBilinear8888Avx512(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt,
                                            uint32_t* out, int n) {
    const __m512i ms = _mm512_set1_epi32((tex.width << 8) - 1), mt = _mm512_set1_epi32((tex.height << 8) - 1);
    const __m512i wm = _mm512_set1_epi32(tex.width - 1), hm = _mm512_set1_epi32(tex.height - 1);
    const __m512i pitch = _mm512_set1_epi32(tex.pitch / 4), one = _mm512_set1_epi32(1), k128 = _mm512_set1_epi32(128);
    const __m512i zero = _mm512_setzero_si512(), k128w = _mm512_set1_epi16(128), k255 = _mm512_set1_epi32(255);
    const int* texels = reinterpret_cast<const int*>(tex.bits);
    const __m512i step = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i vs0 = _mm512_add_epi64(_mm512_set1_epi64(qs), _mm512_mullox_epi64(step, _mm512_set1_epi64(dqs)));
    __m512i vt0 = _mm512_add_epi64(_mm512_set1_epi64(qt), _mm512_mullox_epi64(step, _mm512_set1_epi64(dqt)));
    __m512i vs1 = _mm512_add_epi64(vs0, _mm512_set1_epi64(8 * dqs));
    __m512i vt1 = _mm512_add_epi64(vt0, _mm512_set1_epi64(8 * dqt));
    const __m512i ss = _mm512_set1_epi64(16 * dqs), st = _mm512_set1_epi64(16 * dqt);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = Tail16(std::min(16, n - i));
        const __m512i sb = _mm512_and_si512(_mm512_sub_epi32(_mm512_and_si512(Low32(vs0, vs1), ms), k128), ms);
        const __m512i tb = _mm512_and_si512(_mm512_sub_epi32(_mm512_and_si512(Low32(vt0, vt1), mt), k128), mt);
        vs0 = _mm512_add_epi64(vs0, ss);
        vs1 = _mm512_add_epi64(vs1, ss);
        vt0 = _mm512_add_epi64(vt0, st);
        vt1 = _mm512_add_epi64(vt1, st);
        const __m512i x0 = _mm512_srli_epi32(sb, 8), y0 = _mm512_srli_epi32(tb, 8);
        const __m512i x1 = _mm512_and_si512(_mm512_add_epi32(x0, one), wm);
        const __m512i y1 = _mm512_and_si512(_mm512_add_epi32(y0, one), hm);
        const __m512i fx = _mm512_srli_epi32(_mm512_and_si512(sb, k255), 1);
        const __m512i fy = _mm512_srli_epi32(_mm512_and_si512(tb, k255), 1);
        const __m512i r0 = _mm512_mullo_epi32(y0, pitch), r1 = _mm512_mullo_epi32(y1, pitch);
        auto load = [&](__m512i index) SOFTDX_AVX512 { return _mm512_mask_i32gather_epi32(zero, m, index, texels, 4); };
        const __m512i t00 = load(_mm512_add_epi32(r0, x0)), t10 = load(_mm512_add_epi32(r0, x1));
        const __m512i t01 = load(_mm512_add_epi32(r1, x0)), t11 = load(_mm512_add_epi32(r1, x1));
        __m512i half[2];
        for (int h = 0; h < 2; ++h) {
            auto unpack = [&](__m512i v) SOFTDX_AVX512 {
                return h ? _mm512_unpackhi_epi8(v, zero) : _mm512_unpacklo_epi8(v, zero);
            };
            const __m512i wx = Weights(fx, h), wy = Weights(fy, h);
            const __m512i ix = _mm512_sub_epi16(k128w, wx);
            const __m512i top =
                _mm512_add_epi16(_mm512_mullo_epi16(unpack(t00), ix), _mm512_mullo_epi16(unpack(t10), wx));
            const __m512i bottom =
                _mm512_add_epi16(_mm512_mullo_epi16(unpack(t01), ix), _mm512_mullo_epi16(unpack(t11), wx));
            half[h] = Vertical(top, bottom, wy);
        }
        _mm512_mask_storeu_epi32(out + i, m, _mm512_packus_epi16(half[0], half[1]));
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
    k.gather8888 = &Gather8888Avx512;
    k.gatherOver8888 = &GatherOver8888Avx512;
    k.gatherBilinear8888 = &GatherBilinear8888Avx512;
}

}  // namespace softdx::raster::simd
