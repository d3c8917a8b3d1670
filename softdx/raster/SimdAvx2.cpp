// softdx/raster/SimdAvx2.cpp: the AVX2 kernels, eight pixels a vector, compiled
// with a target attribute per function so that the rest of the build stays
// baseline x86-64, and chosen at run time. Each gives the scalar kernel's values
// bit for bit (see SimdSse2.cpp for the rounding).
#include <immintrin.h>

#include "raster/SimdShared.h"

namespace softdx::raster::simd {

namespace {

// GCC and Clang inline an intrinsic only into a function that has its target enabled, so each
// member function and lambda that uses one carries the attribute as well.
#define SOFTDX_AVX2 __attribute__((target("avx2")))

// Expects t = x + 128 with x at most 255 * 255, so t peaks at 65153 and fits an unsigned 16-bit
// lane. For x = 12800 (100 * 128), t = 12928 and 12928 * 257 >> 16 = 50, which is 12800 / 255
// rounded.
SOFTDX_AVX2 inline __m256i Div255x16(__m256i t) {
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}
// Copies word 3 of each four-word pixel, its alpha, over all four words. One shuffle handles the
// low pixel of a 128-bit lane and the other the high pixel.
SOFTDX_AVX2 inline __m256i AlphaLanes8(__m256i px16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Lane i is all ones when i < r: r = 3 selects lanes 0, 1 and 2. The masked loads return zero in
// the other lanes and the masked stores skip them, so memory past the end of a span is neither
// read nor written.
SOFTDX_AVX2 inline __m256i TailMask(int r) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(r), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// SRCALPHA, INVSRCALPHA with one vpmaddubsw per half: signed bytes s - 128 and
// d - 128 against unsigned weights a and 255 - a give s a + d (255 - a) - 128 * 255
// (within +-32640, no saturation); flipping the top bit adds 32768, leaving x + 128
// for the multiply-high by 257.
SOFTDX_AVX2 inline __m256i Over8(__m256i s, __m256i dv) {
    // Flipping the top bit of an unsigned byte v gives the signed byte v - 128. The same trick on
    // a 16-bit lane adds 32768.
    const __m256i bias = _mm256_set1_epi8(char(0x80)), top = _mm256_set1_epi16(short(0x8000));
    // 255 - a is a with its bits inverted, so only the high byte of each pair is flipped. The
    // unpacks below put s in the low byte and d in the high byte, and the weights must keep that
    // order.
    const __m256i flip = _mm256_set1_epi16(short(0xFF00));  // a, a -> a, 255 - a
    // Byte shuffles work inside each 128-bit lane, so indices 3 and 7 are the alphas of its pixels
    // 0 and 1, the two that unpacklo expands. Each is repeated eight times: four channels with two
    // weights apiece.
    const __m256i alo = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 3, 3, 3, 3, 3, 3, 7, 7,
                                         7, 7, 7, 7, 7, 7);
    // Alphas of pixels 2 and 3 of each lane, matching unpackhi.
    const __m256i ahi = _mm256_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15, 11, 11, 11, 11,
                                         11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15);
    const __m256i sb = _mm256_xor_si256(s, bias), db = _mm256_xor_si256(dv, bias);
    // The weights must be the first operand, since maddubs reads that one as unsigned and the
    // second as signed. With s = 200, d = 100, a = 128: 72 * 128 - 28 * 127 = 5660, the flip makes
    // it 38428 = 38300 + 128, and the division gives 150.
    const __m256i lo =
        _mm256_maddubs_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(s, alo), flip), _mm256_unpacklo_epi8(sb, db));
    const __m256i hi =
        _mm256_maddubs_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(s, ahi), flip), _mm256_unpackhi_epi8(sb, db));
    // The pack works per 128-bit lane just as the unpacks did, so the pixels return to their
    // original order. Values are at most 255 here and the saturation changes nothing.
    const __m256i o = _mm256_packus_epi16(Div255x16(_mm256_xor_si256(lo, top)), Div255x16(_mm256_xor_si256(hi, top)));
    // The top byte of the target carries no alpha, and the blend has left a mix of the two alpha
    // bytes in it, so it is set to 255.
    return _mm256_or_si256(o, _mm256_set1_epi32(int(0xFF000000u)));
}

// x counts pixels, not bytes. Each group of eight is skipped, copied or blended according to its
// alphas, and only a mixed group pays for reading the target.
SOFTDX_AVX2 void SrcOverAvx2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i sa = _mm256_and_si256(s, amask);
        // A movemask of -1 means that all 32 bytes compared equal, so all eight alphas are 0.
        // Blending would return the target's colours unchanged: x = 255 d rounds back to d.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
        // With all eight alphas at 255 the blend reduces to the source colour, so the target need
        // not be loaded.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(s, amask));
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Over8(s, dv));
    }
    if (i < n) {  // the last few pixels with masked loads and stores
        const __m256i m = TailMask(n - i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
        const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
        // Lanes beyond the span were loaded as zero and come out of Over8 as opaque black. The
        // mask on the store keeps them out of memory.
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, Over8(s, dv));
    }
}

// Scales each source channel by the source alpha and adds it to the target, clamped at 255. With s
// = 200, a = 128, d = 180: 200 * 128 / 255 rounds to 100, and 180 + 100 saturates to 255.
SOFTDX_AVX2 inline __m256i AddAlpha8(__m256i s, __m256i dv) {
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    // The low 16 bits of the product are the whole product, as 255 * 255 + 128 still fits an
    // unsigned lane.
    const __m256i mlo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(slo, AlphaLanes8(slo)), k128));
    const __m256i mhi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(shi, AlphaLanes8(shi)), k128));
    // The addition has to be done in bytes, where adds_epu8 clamps at 255; a plain addition would
    // wrap bright sums to dark ones.
    const __m256i o = _mm256_adds_epu8(dv, _mm256_packus_epi16(mlo, mhi));
    return _mm256_or_si256(o, _mm256_set1_epi32(int(0xFF000000u)));
}

// Only the fully transparent group has a shortcut. An opaque one still needs the target, because
// the two colours are added.
SOFTDX_AVX2 void AddAlphaAvx2(uint8_t* row, int x, const uint32_t* src, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, amask), zero)) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), AddAlpha8(s, dv));
    }
    // One to seven pixels remain, and go through the same arithmetic under a mask.
    if (i < n) {
        const __m256i m = TailMask(n - i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
        const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, AddAlpha8(s, dv));
    }
}

// Multiplies all four channels of each texel by those of k. Alpha is a product too and is not
// forced to 255, unlike in the kernels that write to a target, so a later blend can use it.
SOFTDX_AVX2 void TintAvx2(const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128);
    // Each 128-bit lane holds k twice as 16-bit channels, so the same vector serves both the low
    // and the high pixel pair.
    const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(k)), zero);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + i));
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), k16), k128));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), k16), k128));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    // Modulate is the scalar mode that multiplies alpha as well, matching the vector loop.
    if (i < n) TintKernelScalar(Shader::TintAlpha::Modulate, tex + i, k, out + i, n - i);
}

// The source is the same for the whole span, so its share of the blend is computed once and the
// loop needs a single multiply per half. Alpha 0 and 255 take no special path: the formula then
// yields the target's or the source's colour exactly.
SOFTDX_AVX2 void SolidOverAvx2(uint8_t* row, int x, uint32_t argb, int n) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
    const uint32_t a = argb >> 24;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(argb)), zero);
    // Source term s a with the rounding 128 already added. Together with d (255 - a) it reaches at
    // most 65153, so the sum in solid8 cannot wrap.
    const __m256i sa = _mm256_add_epi16(_mm256_mullo_epi16(s16, _mm256_set1_epi16(short(a))), _mm256_set1_epi16(128));
    const __m256i ia = _mm256_set1_epi16(short(255 - a));
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    auto solid8 = [&](__m256i dv) SOFTDX_AVX2 {
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), ia), sa));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), ia), sa));
        return _mm256_or_si256(_mm256_packus_epi16(lo, hi), amask);
    };
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), solid8(dv));
    }
    if (i < n) {
        const __m256i m = TailMask(n - i);
        const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, solid8(dv));
    }
}

// Fused tint + blend. k's alpha is 255 when the alpha comes from the texture alone.
SOFTDX_AVX2 inline __m256i TintOver8(__m256i t, __m256i k16, __m256i dv) {
    // The widened texels stay in 16-bit lanes from the tint through to the blend, which saves
    // packing them between the two steps.
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128), k255 = _mm256_set1_epi16(255);
    // The tint is rounded to 0..255 before it is used again, as in the scalar path, where
    // TintPixel is followed by OverPixel. Merging the two divisions into one would change the low
    // bits of some results.
    const __m256i slo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), k16), k128));
    const __m256i shi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), k16), k128));
    // The blend weight is the alpha after the tint: texel alpha 128 with k alpha 128 gives 64, so
    // the target keeps a weight of 191.
    const __m256i alo = AlphaLanes8(slo), ahi = AlphaLanes8(shi);
    const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
    // The two weights add up to 255, so the sum stays within 255 * 255 and the unsigned lanes do
    // not overflow.
    const __m256i tlo = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, alo))), k128);
    const __m256i thi = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, ahi))), k128);
    return _mm256_or_si256(_mm256_packus_epi16(Div255x16(tlo), Div255x16(thi)), _mm256_set1_epi32(int(0xFF000000u)));
}

// Here d already points at the first pixel to blend; there is no row and x pair as in SrcOverAvx2.
SOFTDX_AVX2 void TintOverAvx2(const uint32_t* tex, uint32_t k, uint32_t* d, int n) {
    const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(k)), _mm256_setzero_si256());
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + i));
        // The test reads the raw texel alpha, which saves the tint for empty groups. If k's own
        // alpha is 0 the group is still processed, and the blend then returns the target's
        // colours.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(t, amask), _mm256_setzero_si256())) == -1)
            continue;  // a transparent texel stays transparent after the tint
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), TintOver8(t, k16, dv));
    }
    // The remaining pixels repeat the tint and the blend one at a time, leaving the target alone
    // where the tinted alpha is 0.
    for (; i < n; ++i) {
        const uint32_t s = TintPixel(tex[i], k);
        if (s >> 24) d[i] = OverPixel(s, d[i]);
    }
}

// In memory a texel is the byte G:B followed by A:R. Splitting the nibbles and interleaving low
// with high yields B, G, R, A: 0xF84C becomes C, 4, 8, F and then 0xFF8844CC.
SOFTDX_AVX2 inline __m256i Decode4444x8(__m128i x) {
    const __m128i nib = _mm_set1_epi8(0x0F);
    // The shift works on 16-bit lanes and moves bits of the upper byte into the lower one; the
    // mask afterwards removes them.
    const __m128i lo = _mm_and_si128(x, nib), hi = _mm_and_si128(_mm_srli_epi16(x, 4), nib);
    // The first argument is the upper lane, so texels 0 to 3 land in the low lane, in pixel order.
    __m256i v = _mm256_set_m128i(_mm_unpackhi_epi8(lo, hi), _mm_unpacklo_epi8(lo, hi));
    // v | v << 4 equals v * 17, which maps 0..15 onto 0..255. Each byte holds at most 15, so the
    // shift cannot spill into its neighbour.
    return _mm256_or_si256(v, _mm256_slli_epi16(v, 4));
}

// Works in steps of eight, then at most one step of four, then up to three single texels. Vectors
// with no visible texel are skipped.
SOFTDX_AVX2 void Tint4444OverAvx2(const uint16_t* tex, uint32_t k, uint32_t* d, int n) {
    const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(k)), _mm256_setzero_si256());
    const __m128i amask16 = _mm_set1_epi16(short(0xF000));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + i));
        // The comparison covers 16 bytes, so the all-equal mask is 0xFFFF here and not -1 as with
        // 256-bit vectors.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, amask16), _mm_setzero_si128())) == 0xFFFF) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), TintOver8(Decode4444x8(x), k16, dv));
    }
    if (i + 4 <= n) {  // a glyph row of 12 ends with four
        // Loads four texels and zeroes the upper half. The zeros count as transparent in the test
        // below, so the outcome depends on the four real texels alone.
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tex + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, amask16), _mm_setzero_si128())) != 0xFFFF) {
            // The upper lane is undefined after the cast, which does no harm because only the low
            // 128 bits of the result are stored. A full load would read past the four pixels.
            const __m256i dv = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm256_castsi256_si128(TintOver8(Decode4444x8(x), k16, dv)));
        }
        // The step is taken for a skipped group too, or the scalar loop would go over it again.
        i += 4;
    }
    for (; i < n; ++i) {
        uint8_t b[2];
        std::memcpy(b, tex + i, 2);
        const uint32_t s = TintPixel(DecodeTexel<Format::A4R4G4B4>(b, 0), k);
        if (s >> 24) d[i] = OverPixel(s, d[i]);
    }
}

// A block of A4R4G4B4 texels (glyphs): rows in pairs, so that the four-pixel ends of
// two rows share one vector.
SOFTDX_AVX2 inline void Tint4444Group(const uint16_t* t, uint32_t* d, __m256i k16) {
    // No test for an all-transparent group: in glyphs that branch is a coin toss,
    // and blending a transparent texel leaves the pixel as it was.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    // Reads and writes exactly eight pixels, so the caller must have eight left in the row.
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), TintOver8(Decode4444x8(x), k16, dv));
}

// Both pitches are in bytes. A width of 12 gives body = 8 and a paired tail of four, with nothing
// left for the scalar code; a width of 15 leaves three texels a row for it.
SOFTDX_AVX2 void Tint4444OverBlockAvx2(const uint8_t* tex, int texPitch, uint32_t k, uint8_t* dst, int dstPitch, int w,
                                       int h) {
    const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(k)), _mm256_setzero_si256());
    const int body = w & ~7;
    const bool pairTail = (w & 7) >= 4;
    int j = 0;
    for (; j + 2 <= h; j += 2) {
        // Widening j before the multiplication keeps the byte offset from overflowing int on a
        // large surface.
        const uint16_t* t0 = reinterpret_cast<const uint16_t*>(tex + ptrdiff_t(j) * texPitch);
        const uint16_t* t1 = reinterpret_cast<const uint16_t*>(tex + ptrdiff_t(j + 1) * texPitch);
        uint32_t* d0 = reinterpret_cast<uint32_t*>(dst + ptrdiff_t(j) * dstPitch);
        uint32_t* d1 = reinterpret_cast<uint32_t*>(dst + ptrdiff_t(j + 1) * dstPitch);
        for (int i = 0; i < body; i += 8) {
            Tint4444Group(t0 + i, d0 + i, k16);
            Tint4444Group(t1 + i, d1 + i, k16);
        }
        // Column at which the scalar code takes over; it moves on by four when the paired tail has
        // run.
        int rest = body;
        if (pairTail) {
            // The first row's four texels go to the low half and the second row's to the high
            // half. Decode4444x8 keeps that order, so each row ends up in its own 128-bit lane.
            const __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t0 + body)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t1 + body)));
            {
                // The target must be paired the same way, d0 in the low lane and d1 in the high
                // one; swapped, each row would be blended over the other's pixels.
                const __m256i dv = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d1 + body)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(d0 + body)));
                const __m256i o = TintOver8(Decode4444x8(x), k16, dv);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + body), _mm256_castsi256_si128(o));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + body), _mm256_extracti128_si256(o, 1));
            }
            rest = body + 4;
        }
        // At most three texels a row are left, in the columns from rest up to w.
        Tint4444Scalar(t0, d0, rest, w, k);
        Tint4444Scalar(t1, d1, rest, w, k);
    }
    // An odd height leaves one row without a partner, which the single-row kernel finishes.
    if (j < h)
        Tint4444OverAvx2(reinterpret_cast<const uint16_t*>(tex + ptrdiff_t(j) * texPitch), k,
                         reinterpret_cast<uint32_t*>(dst + ptrdiff_t(j) * dstPitch), w);
}

// Stepped affine point sampling: four 64-bit coordinates a vector, texels loaded one
// by one from the computed indices.

// Walks a span four pixels at a time and point-samples each: the texel
// coordinates wrap by masking (q >> 24) as GatherScalar does. Four plain loads
// beat the gather instruction (see Load8).
struct PointStep4 {
    // The masks keep 8 fraction bits and wrap at the texture size, which works only if width and
    // height are powers of two. pitch is in texels, vs and vt are the coordinates of the next four
    // pixels, and ss and st advance them by four pixels.
    __m256i ms, mt, pitch, vs, vt, ss, st;
    // Points into the texture's own memory, which must stay valid for as long as the stepper is
    // used.
    const int* texels;

    SOFTDX_AVX2 PointStep4(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt)
        : ms(_mm256_set1_epi64x((int64_t(tex.width) << 8) - 1)),
          mt(_mm256_set1_epi64x((int64_t(tex.height) << 8) - 1)),
          pitch(_mm256_set1_epi64x(tex.pitch / 4)),
          vs(_mm256_setr_epi64x(qs, qs + dqs, qs + 2 * dqs, qs + 3 * dqs)),
          vt(_mm256_setr_epi64x(qt, qt + dqt, qt + 2 * dqt, qt + 3 * dqt)),
          ss(_mm256_set1_epi64x(4 * dqs)),
          st(_mm256_set1_epi64x(4 * dqt)),
          texels(reinterpret_cast<const int*>(tex.bits)) {}

    // Returns the next four texels and moves on, so each call must correspond to four consecutive
    // pixels.
    SOFTDX_AVX2 __m128i Next() {
        // Coordinates have 32 fraction bits, of which 8 survive the first shift. For width 64 the
        // coordinate 65.5 becomes 16768, the mask 0x3FFF leaves 384, and the last shift gives
        // texel 1. A negative coordinate wraps as well: -1 gives texel 63.
        const __m256i s = _mm256_srli_epi64(_mm256_and_si256(_mm256_srli_epi64(vs, 24), ms), 8);
        const __m256i t = _mm256_srli_epi64(_mm256_and_si256(_mm256_srli_epi64(vt, 24), mt), 8);
        vs = _mm256_add_epi64(vs, ss);
        vt = _mm256_add_epi64(vt, st);
        alignas(32) int64_t idx[4];
        // mul_epu32 multiplies the low 32 bits of each lane as unsigned numbers. The masked t
        // fits, and the pitch must not be negative.
        _mm256_store_si256(reinterpret_cast<__m256i*>(idx), _mm256_add_epi64(_mm256_mul_epu32(t, pitch), s));
        return _mm_setr_epi32(texels[idx[0]], texels[idx[1]], texels[idx[2]], texels[idx[3]]);
    }
};

SOFTDX_AVX2 void Gather8888Avx2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* out,
                                int n) {
    PointStep4 step(tex, qs, dqs, qt, dqt);
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), step.Next());
    // Integer steps add up without error, so computing the coordinate of pixel i afresh gives the
    // value the stepper had reached.
    if (i < n) GatherScalar(tex, qs + i * dqs, dqs, qt + i * dqt, dqt, out + i, n - i);
}

// Gather and SRCALPHA/INVSRCALPHA into X8R8G8B8 in one pass (texels used as they are).
SOFTDX_AVX2 void GatherOver8888Avx2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt,
                                    uint32_t* d, int n) {
    PointStep4 step(tex, qs, dqs, qt, dqt);
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // The first four texels are fetched in a statement of their own: with both calls as
        // arguments of one function, C++ would not fix which ran first, and the halves could be
        // swapped.
        const __m128i lo = step.Next();
        const __m256i s = _mm256_set_m128i(step.Next(), lo);
        const __m256i sa = _mm256_and_si256(s, amask);
        // Skipping is possible only after the fetch, because Next has to advance the coordinates
        // for transparent groups too.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256())) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(s, amask));
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Over8(s, dv));
    }
    if (i < n) {
        // Only the first n - i entries are filled; the masked load below leaves the others unread.
        alignas(32) uint32_t rest[8];
        GatherScalar(tex, qs + i * dqs, dqs, qt + i * dqt, dqt, rest, n - i);
        const __m256i m = TailMask(n - i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(rest), m);
        const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, Over8(s, dv));
    }
}

// A rectangle of one colour over X8R8G8B8: the constants once, then rows.
SOFTDX_AVX2 void SolidOverBlockAvx2(uint8_t* dst, int pitch, uint32_t argb, int w, int h) {
    const uint32_t a = argb >> 24;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(argb)), zero);
    const __m256i sa = _mm256_add_epi16(_mm256_mullo_epi16(s16, _mm256_set1_epi16(short(a))), _mm256_set1_epi16(128));
    const __m256i ia = _mm256_set1_epi16(short(255 - a));
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    // Empty when w is a multiple of eight, in which case the masked step is skipped altogether.
    const __m256i tail = TailMask(w & 7);
    const int body = w & ~7;
    // Rows are pitch bytes apart, and a height of zero or less draws nothing.
    for (int j = 0; j < h; ++j, dst += pitch) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst);
        // The next row's ends, fetched while this one is blended.
        _mm_prefetch(reinterpret_cast<const char*>(dst + pitch), _MM_HINT_T0);
        // Address of the row's last byte. A prefetch is only a hint and does not fault, so the
        // last row needs no exception.
        _mm_prefetch(reinterpret_cast<const char*>(dst + pitch) + 4 * w - 1, _MM_HINT_T0);
        auto solid8 = [&](__m256i dv) SOFTDX_AVX2 {
            const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), ia), sa));
            const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), ia), sa));
            return _mm256_or_si256(_mm256_packus_epi16(lo, hi), amask);
        };
        for (int i = 0; i < body; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                solid8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i))));
        if (body < w) {
            const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + body), tail);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + body), tail, solid8(dv));
        }
    }
}

SOFTDX_AVX2 inline __m256i Low32(__m256i a, __m256i b) {  // the low halves of 4 + 4 64-bit lanes
    // Gathers the even 32-bit elements, the low halves, into the lower 128 bits. The 0x20 permute
    // then joins those of a and b, in that order.
    const __m256i idx = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(a, idx), _mm256_permutevar8x32_epi32(b, idx), 0x20);
}
// Per-pixel 32-bit weights (< 128) spread over the four 16-bit channel lanes of the
// pixels that unpacklo (lo) or unpackhi (hi) of a pixel vector holds.
SOFTDX_AVX2 inline __m256i WeightLo(__m256i w) {
    // Index -1 writes a zero byte, so each weight becomes a 16-bit value. Bytes 0 and 4 are the
    // weights of pixels 0 and 1 of each 128-bit lane.
    return _mm256_shuffle_epi8(w, _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1,
                                                   0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1));
}
SOFTDX_AVX2 inline __m256i WeightHi(__m256i w) {
    // Bytes 8 and 12 hold the weights of pixels 2 and 3 of the lane.
    return _mm256_shuffle_epi8(w, _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8,
                                                   -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1));
}
// Takes rows already scaled by 128, at most 255 * 128 = 32640, which still fits the signed lanes
// that madd reads. Both weightings together scale by 16384, hence the shift by 14 with 8192 for
// rounding. For 25600 above, 12800 below and wy = 32: (25600 * 96 + 12800 * 32 + 8192) >> 14 =
// 175.
SOFTDX_AVX2 inline __m256i Vertical(__m256i top, __m256i bottom, __m256i wy) {  // wy: fy per 16-bit lane
    const __m256i k128 = _mm256_set1_epi16(128), round = _mm256_set1_epi32(8192);
    // Interleaves 128 - wy with wy, in the order in which top and bottom are interleaved below.
    const __m256i w = _mm256_unpacklo_epi16(_mm256_sub_epi16(k128, wy), wy);
    const __m256i wh = _mm256_unpackhi_epi16(_mm256_sub_epi16(k128, wy), wy);
    const __m256i lo =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), w), round), 14);
    const __m256i hi =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), wh), round), 14);
    return _mm256_packs_epi32(lo, hi);
}

// Eight texels by index. Plain loads: the gather instructions are far slower on the
// CPUs measured (microcode that mitigates a gather data leak makes them so).
SOFTDX_AVX2 inline __m256i Load8(const int* texels, __m256i index) {
    // No bounds are checked here; the caller has wrapped the indices into the texture.
    alignas(32) int32_t idx[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx), index);
    return _mm256_setr_epi32(texels[idx[0]], texels[idx[1]], texels[idx[2]], texels[idx[3]], texels[idx[4]],
                             texels[idx[5]], texels[idx[6]], texels[idx[7]]);
}

SOFTDX_AVX2 void GatherBilinear8888Avx2(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt,
                                        uint32_t* out, int n) {
    // The masks wrap coordinates with 8 fraction bits, and wm and hm wrap whole texel numbers.
    // Both need sizes that are powers of two.
    const __m256i ms = _mm256_set1_epi32((tex.width << 8) - 1), mt = _mm256_set1_epi32((tex.height << 8) - 1);
    const __m256i wm = _mm256_set1_epi32(tex.width - 1), hm = _mm256_set1_epi32(tex.height - 1);
    const __m256i pitch = _mm256_set1_epi32(tex.pitch / 4), one = _mm256_set1_epi32(1), k128 = _mm256_set1_epi32(128);
    const __m256i zero = _mm256_setzero_si256(), k128w = _mm256_set1_epi16(128);
    const int* texels = reinterpret_cast<const int*>(tex.bits);
    __m256i vs = _mm256_setr_epi64x(qs, qs + dqs, qs + 2 * dqs, qs + 3 * dqs);
    __m256i vt = _mm256_setr_epi64x(qt, qt + dqt, qt + 2 * dqt, qt + 3 * dqt);
    const __m256i ss = _mm256_set1_epi64x(4 * dqs), st = _mm256_set1_epi64x(4 * dqt);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Two steps of four 64-bit coordinates make up one pass: s0 and t0 belong to pixels 0 to
        // 3, s1 and t1 to pixels 4 to 7.
        const __m256i s0 = _mm256_srli_epi64(vs, 24), t0 = _mm256_srli_epi64(vt, 24);
        vs = _mm256_add_epi64(vs, ss);
        vt = _mm256_add_epi64(vt, st);
        const __m256i s1 = _mm256_srli_epi64(vs, 24), t1 = _mm256_srli_epi64(vt, 24);
        vs = _mm256_add_epi64(vs, ss);
        vt = _mm256_add_epi64(vt, st);
        // Masking the low 32 bits gives the same wrap as masking the 64-bit value.
        const __m256i sb = _mm256_and_si256(_mm256_sub_epi32(_mm256_and_si256(Low32(s0, s1), ms), k128), ms);
        // Subtracting 128, half a texel, measures from texel centres, and the second mask wraps
        // what falls below zero. With height 64 and t = 0.25: 64 - 128 wraps to 16320, which is
        // row 63 with fraction 192, so row 0 gets weight 96 of 128.
        const __m256i tb = _mm256_and_si256(_mm256_sub_epi32(_mm256_and_si256(Low32(t0, t1), mt), k128), mt);
        const __m256i x0 = _mm256_srli_epi32(sb, 8), y0 = _mm256_srli_epi32(tb, 8);
        // The right-hand neighbour of the last column is column 0, so the filter runs across the
        // texture's edge.
        const __m256i x1 = _mm256_and_si256(_mm256_add_epi32(x0, one), wm);
        const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(y0, one), hm);
        // The 8-bit fraction is cut to 7 bits, 0..127, so that a channel times its weights stays
        // below 32768.
        const __m256i fx = _mm256_srli_epi32(_mm256_and_si256(sb, _mm256_set1_epi32(255)), 1);
        const __m256i fy = _mm256_srli_epi32(_mm256_and_si256(tb, _mm256_set1_epi32(255)), 1);
        const __m256i r0 = _mm256_mullo_epi32(y0, pitch), r1 = _mm256_mullo_epi32(y1, pitch);
        const __m256i t00 = Load8(texels, _mm256_add_epi32(r0, x0));
        const __m256i t10 = Load8(texels, _mm256_add_epi32(r0, x1));
        const __m256i t01 = Load8(texels, _mm256_add_epi32(r1, x0));
        const __m256i t11 = Load8(texels, _mm256_add_epi32(r1, x1));
        // half[0] holds pixels 0, 1, 4, 5 and half[1] pixels 2, 3, 6, 7, as the unpacks work per
        // 128-bit lane; the final pack puts them back in order.
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            auto unpack = [&](__m256i v)
                              SOFTDX_AVX2 { return h ? _mm256_unpackhi_epi8(v, zero) : _mm256_unpacklo_epi8(v, zero); };
            const __m256i wx = h ? WeightHi(fx) : WeightLo(fx), wy = h ? WeightHi(fy) : WeightLo(fy);
            const __m256i ix = _mm256_sub_epi16(k128w, wx);
            // The horizontal mix is left scaled by 128 and unrounded, so that Vertical does the
            // only rounding.
            const __m256i top =
                _mm256_add_epi16(_mm256_mullo_epi16(unpack(t00), ix), _mm256_mullo_epi16(unpack(t10), wx));
            const __m256i bottom =
                _mm256_add_epi16(_mm256_mullo_epi16(unpack(t01), ix), _mm256_mullo_epi16(unpack(t11), wx));
            half[h] = Vertical(top, bottom, wy);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(half[0], half[1]));
    }
    // Up to seven pixels remain, each computed from its own coordinate.
    for (; i < n; ++i) out[i] = BilinearScalar(tex, qs + i * dqs, qt + i * dqt);
}

// Thirty-two bytes a store.
SOFTDX_AVX2 void Fill32Avx2(uint32_t* p, uint32_t v, int n) {
    const __m256i w = _mm256_set1_epi32(int(v));
    int i = 0;
    // Two stores a turn; after this loop at most one full vector and a masked remainder are left.
    for (; i + 16 <= n; i += 16) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 8), w);
    }
    if (i + 8 <= n) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), w);
        i += 8;
    }
    if (i < n) _mm256_maskstore_epi32(reinterpret_cast<int*>(p + i), TailMask(n - i), w);
}

}  // namespace

// Overwrites only the entries it has a kernel for and leaves the rest as they were.
// AddAvx512Kernels sets all of these entries too, so whichever runs last decides. Filling the
// table runs no kernel, but calling through one of these entries requires a CPU with AVX2.
void AddAvx2Kernels(SimdKernels& k) {
    k.srcOverX8 = &SrcOverAvx2;
    k.addAlphaX8 = &AddAlphaAvx2;
    k.tint = &TintAvx2;
    k.solidOverX8 = &SolidOverAvx2;
    k.tintOverX8 = &TintOverAvx2;
    k.tint4444OverX8 = &Tint4444OverAvx2;
    k.tint4444OverX8Block = &Tint4444OverBlockAvx2;
    k.gather8888 = &Gather8888Avx2;
    k.gatherOver8888 = &GatherOver8888Avx2;
    k.solidOverX8Block = &SolidOverBlockAvx2;
    k.gatherBilinear8888 = &GatherBilinear8888Avx2;
    k.fill32 = &Fill32Avx2;
}

}  // namespace softdx::raster::simd
