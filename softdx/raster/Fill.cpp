// softdx/raster/Fill.cpp: solid fills of a rectangle (viewport clears, the
// platform's own fills). The colour is converted to the target's format once, as
// a clear's colour (the nearest level on 16-bit targets), then stored row by row.
#include <emmintrin.h>

#include <algorithm>

#include "raster/Raster.h"
#include "raster/Texel.h"

namespace softdx::raster {

namespace {
// Sixteen bytes a store; std::fill_n is not vectorised at the build's -O2.
void Fill32(uint32_t* p, uint32_t v, int n) {
    const __m128i w = _mm_set1_epi32(int(v));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), w);
    }
    for (; i < n; ++i) p[i] = v;
}
}  // namespace

Rect ClipRect(const Rect& r, int width, int height) {
    Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

void Fill(const SurfaceView& target, const Rect& rect, uint32_t argb) {
    if (!target.bits || SkipPixels()) return;
    const Rect c = ClipRect(rect, target.width, target.height);
    if (c.left >= c.right || c.top >= c.bottom) return;
    const int n = c.right - c.left;
    if (target.format == Format::P8) {
        for (int y = c.top; y < c.bottom; ++y)
            std::fill_n(target.bits + ptrdiff_t(y) * target.pitch + c.left, n, uint8_t(argb));
        return;
    }
    DispatchFormat(target.format, [&](auto f) {
        constexpr Format F = decltype(f)::value;
        using Word = typename FormatTraits<F>::Word;
        const Word w = Word(Encode<F, true>(argb));
        for (int y = c.top; y < c.bottom; ++y) {
            Word* row = reinterpret_cast<Word*>(target.bits + ptrdiff_t(y) * target.pitch) + c.left;
            if constexpr (sizeof(Word) == 4) Fill32(reinterpret_cast<uint32_t*>(row), w, n);
            else std::fill_n(row, n, w);
        }
    });
}

}  // namespace softdx::raster
