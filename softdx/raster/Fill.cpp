// softdx/raster/Fill.cpp: solid fills of a rectangle (viewport clears, the
// platform's own fills). The colour is converted to the target's format once, as
// a clear's colour (the nearest level on 16-bit targets), then stored row by row.
#include <algorithm>

#include "raster/Kernels.h"
#include "raster/Raster.h"
#include "raster/Texel.h"

namespace softdx::raster {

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
    const auto fill32 = Simd().fill32;
    DispatchFormat(target.format, [&](auto f) {
        constexpr Format F = decltype(f)::value;
        using Word = typename FormatTraits<F>::Word;
        const Word w = Word(Encode<F, true>(argb));
        for (int y = c.top; y < c.bottom; ++y) {
            Word* row = reinterpret_cast<Word*>(target.bits + ptrdiff_t(y) * target.pitch) + c.left;
            if constexpr (sizeof(Word) == 4)
                if (fill32) {
                    fill32(reinterpret_cast<uint32_t*>(row), w, n);
                    continue;
                }
            std::fill_n(row, n, w);
        }
    });
}

}  // namespace softdx::raster
