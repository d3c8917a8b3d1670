// softdx/raster/SimdSse2.cpp: the SSE2 kernels, the level every x86-64 CPU has.
// Each gives the scalar kernel's values bit for bit: round(x / 255) is computed as
// (t * 257) >> 16 with t = x + 128 in 16-bit lanes, exact for x <= 255 * 255.
#include <emmintrin.h>

#include "raster/SimdShared.h"

namespace softdx::raster::simd {

namespace {

// (t + (t >> 8)) >> 8 equals (t * 257) >> 16 for every 16-bit t: one multiply-high.
inline __m128i Div255x8(__m128i t) {
    // The unsigned multiply-high matters: t reaches 65025 + 128 = 65153, which a signed one would
    // read as negative. For x = 20000, t = 20128 and 20128 * 257 >> 16 = 78, the rounding of
    // 78.43.
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
// Copies lane 3 of each half, the alpha of a pixel widened from B, G, R, A bytes, over that
// pixel's four lanes, so one multiply scales all its channels by its own alpha.
inline __m128i AlphaLanes(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Blends src over row from pixel x on. Groups of four that are wholly transparent or wholly opaque
// leave early; only mixed groups pay for the multiplies.
void SrcOverSse2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k255 = _mm_set1_epi16(255);
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, amask);
        // All sixteen compare bytes set means four zero alphas: the destination is neither read
        // nor written.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        // With alpha 255 the blend reduces to the source itself, so the destination need not be
        // loaded.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(s, amask));
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        const __m128i alo = AlphaLanes(slo), ahi = AlphaLanes(shi);
        // The two weights sum to 255, so s * a + d * (255 - a) stays within 65025 and the low
        // halves of the products lose nothing. With s = 200, a = 128, d = 100: 25600 + 12700 + 128
        // = 38428, which Div255x8 turns into 150.
        const __m128i tlo = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(slo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(k255, alo))), k128);
        const __m128i thi = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(shi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(k255, ahi))), k128);
        const __m128i o = _mm_packus_epi16(Div255x8(tlo), Div255x8(thi));
        // The alpha lanes went through the same arithmetic, but their result means nothing here;
        // the OR forces the top byte to 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(o, amask));
    }
    for (; i < n; ++i) {
        const uint32_t a = src[i] >> 24;
        if (a) d[i] = OverPixel(src[i], d[i]);
    }
}

// Adds the source scaled by its own alpha, leaving the destination at full weight, so sums can
// pass 255 and must saturate.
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
        // The pack cannot clamp, as each quotient is at most 255; the clamping is in the byte add.
        // With s = 200, a = 128, d = 180 the scaled source is 100, and 280 becomes 255.
        const __m128i o = _mm_adds_epu8(dv, _mm_packus_epi16(mlo, mhi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(o, amask));
    }
    for (; i < n; ++i)
        if (src[i] >> 24) d[i] = AddAlphaPixel(src[i], d[i]);
}

// The source's alpha plays no part in the colours, so there is no early exit for transparent
// groups: every pixel is rewritten, with 255 in its top byte.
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
    // Each group is loaded whole before it is stored, so out may be the same array as tex;
    // Tint4444OverSse2 relies on this. Arrays overlapping at an offset would not work.
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
    const __m128i k16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(k)), zero);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + i));
        const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), k16), k128));
        const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), k16), k128));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // The vector loop multiplies alpha like the other channels, hence Modulate for the last one to
    // three pixels. Callers wanting the texture's alpha unchanged pass k with alpha 255, as
    // TintKernel does.
    if (i < n) TintKernelScalar(Shader::TintAlpha::Modulate, tex + i, k, out + i, n - i);
}

void SolidOverSse2(uint8_t* row, int x, uint32_t argb, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const uint32_t a = argb >> 24;
    const __m128i zero = _mm_setzero_si128();
    // s * a + 128 per channel, and 255 - a.
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(argb)), zero);
    // The source term is the same for every pixel, so it is computed once with the rounding 128
    // already in it. Adding d * (255 - a) still gives at most 65153, within an unsigned lane.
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

// A4R4G4B4: the low nibbles of each byte are B and R, the high ones G and A; each
// widens as v * 17 = v | v << 4.
void DecodeRow4444Sse2(const uint8_t* texels, uint32_t* out, int n) {
    const __m128i nib = _mm_set1_epi8(0x0F);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 2 * i));
        // The 16-bit shift lets bits of the upper byte slide into the lower one; the mask removes
        // them.
        const __m128i lo = _mm_and_si128(x, nib), hi = _mm_and_si128(_mm_srli_epi16(x, 4), nib);
        // Interleaving low and high nibbles gives B, G, R, A, the byte order of a 32-bit pixel.
        // Texel 0x8F3A is bytes 3A 8F, giving 0A 03 0F 08 here and 0x88FF33AA once widened.
        __m128i a = _mm_unpacklo_epi8(lo, hi), b = _mm_unpackhi_epi8(lo, hi);
        // Each byte holds at most 0x0F, so shifting 16-bit lanes by 4 carries nothing into the
        // neighbouring byte.
        a = _mm_or_si128(a, _mm_slli_epi16(a, 4));
        b = _mm_or_si128(b, _mm_slli_epi16(b, 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), b);
    }
    for (; i < n; ++i) out[i] = DecodeTexel<Format::A4R4G4B4>(texels, i);
}

// Sixteen bytes a store; std::fill_n is not vectorised at the build's -O2.
void Fill32Sse2(uint32_t* p, uint32_t v, int n) {
    const __m128i w = _mm_set1_epi32(int(v));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), w);
    }
    for (; i < n; ++i) p[i] = v;
}

// The fused kernels of the levels above, as their steps a short run at a time, and
// the gathers as stepped scalar loops: SSE2 loads nothing by index, but the fast
// paths that need these kernels stay open at this level, and stepping the
// coordinates beats the general path's per-pixel arrays.
constexpr int kRun = 64;

void TintOverSse2(const uint32_t* tex, uint32_t k, uint32_t* d, int n) {
    uint32_t s[kRun];
    for (int i = 0; i < n; i += kRun) {
        // The last run may be short: n = 150 goes as 64, 64 and 22, so s never overflows.
        const int m = std::min(kRun, n - i);
        TintSse2(tex + i, k, s, m);
        // d goes in as the row's start and i as x, so the run lands on d + i.
        SrcOverSse2(reinterpret_cast<uint8_t*>(d), i, s, m);
    }
}

void Tint4444OverSse2(const uint16_t* tex, uint32_t k, uint32_t* d, int n) {
    uint32_t s[kRun];
    for (int i = 0; i < n; i += kRun) {
        const int m = std::min(kRun, n - i);
        DecodeRow4444Sse2(reinterpret_cast<const uint8_t*>(tex + i), s, m);
        // Tints the decoded run in place.
        TintSse2(s, k, s, m);
        SrcOverSse2(reinterpret_cast<uint8_t*>(d), i, s, m);
    }
}

// Both pitches are in bytes, while w counts pixels: two bytes each in the texture, four in the
// destination.
void Tint4444OverBlockSse2(const uint8_t* tex, int texPitch, uint32_t k, uint8_t* dst, int dstPitch, int w, int h) {
    for (int j = 0; j < h; ++j, tex += texPitch, dst += dstPitch)
        Tint4444OverSse2(reinterpret_cast<const uint16_t*>(tex), k, reinterpret_cast<uint32_t*>(dst), w);
}

void SolidOverBlockSse2(uint8_t* dst, int pitch, uint32_t argb, int w, int h) {
    for (int j = 0; j < h; ++j, dst += pitch) SolidOverSse2(dst, 0, argb, w);
}

// Coordinates carry 32 fraction bits and wrap by masking, which needs power-of-two texture sizes.
// At width 4, a coordinate of 5.0 reads texel 1.
void Gather8888Sse2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* out, int n) {
    GatherScalar(tex, qs, dqs, qt, dqt, out, n);
}

void GatherBilinear8888Sse2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* out,
                            int n) {
    // BilinearScalar takes off half a texel before splitting position from weight: 2.75 becomes
    // 2.25, so texels 2 and 3 weigh 96 and 32 of 128. At width 4, 0.25 wraps to 3.75 and blends
    // texels 3 and 0.
    for (int i = 0; i < n; ++i, qs += dqs, qt += dqt) out[i] = BilinearScalar(tex, qs, qt);
}

void GatherOver8888Sse2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* d, int n) {
    uint32_t s[kRun];
    for (int i = 0; i < n; i += kRun) {
        const int m = std::min(kRun, n - i);
        // Each run's start is computed from the span's start; in integers this equals stepping
        // there pixel by pixel, so runs join without a seam.
        GatherScalar(tex, qs + i * dqs, dqs, qt + i * dqt, dqt, s, m);
        SrcOverSse2(reinterpret_cast<uint8_t*>(d), i, s, m);
    }
}

}  // namespace

// Tables calls this first, on the all-null scalar table, and the higher levels start from the
// result: an entry they do not replace keeps its SSE2 kernel.
void AddSse2Kernels(SimdKernels& k) {
    k.srcOverX8 = &SrcOverSse2;
    k.addAlphaX8 = &AddAlphaSse2;
    k.addX8 = &AddSse2;
    k.storeX8 = &StoreSse2;
    k.tint = &TintSse2;
    k.solidOverX8 = &SolidOverSse2;
    k.decode4444 = &DecodeRow4444Sse2;
    k.fill32 = &Fill32Sse2;
    k.tintOverX8 = &TintOverSse2;
    k.tint4444OverX8 = &Tint4444OverSse2;
    k.tint4444OverX8Block = &Tint4444OverBlockSse2;
    k.solidOverX8Block = &SolidOverBlockSse2;
    k.gather8888 = &Gather8888Sse2;
    k.gatherOver8888 = &GatherOver8888Sse2;
    k.gatherBilinear8888 = &GatherBilinear8888Sse2;
}

}  // namespace softdx::raster::simd
