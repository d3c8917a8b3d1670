// softdx/raster/Blit.cpp: DirectDraw's Blt between surfaces: nearest-neighbour
// stretch, format conversion, clipping that never moves the mapping.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "raster/Raster.h"
#include "raster/ThreadPool.h"
#include "raster/Texel.h"

namespace softdx::raster {

Rect ClipRect(const Rect& r, int width, int height);

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    Rect c{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// The source column (or row) for destination columns first, first + 1, ...:
// srcLeft + floor((d - dstLeft) * sw / dw), one division at the start and an add
// a step after it (a division per column cost a tenth of a full-screen present).
class CoordStep {
public:
    CoordStep(int first, int dl, int dw, int sl, int sw) : dw_(dw), stepQ_(sw / dw), stepR_(sw % dw) {
        const int64_t num = (int64_t(first) - dl) * sw;
        int64_t q = num / dw, r = num % dw;
        if (r < 0) r += dw, --q;  // floor, should a first column ever lie left of the rectangle
        q_ = sl + q;
        r_ = r;
    }
    int64_t Next() {
        const int64_t v = q_;
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= dw_) r_ -= dw_, ++q_;
        return v;
    }

private:
    int64_t dw_, stepQ_, stepR_, q_, r_;
};

template <Format D, Format S>
void BlitRows(const SurfaceView& dst, const Rect& c, const Rect& dr, const uint8_t* sbits, int spitch, int sw, int sh,
              const Rect& sr, int* colMap) {
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int srw = sr.right - sr.left, srh = sr.bottom - sr.top;
    const int n = c.right - c.left;
    CoordStep column(c.left, dr.left, dw, sr.left, srw);
    for (int i = 0; i < n; ++i) {
        const int64_t sx = column.Next();
        colMap[i] = (sx < 0 || sx >= sw) ? -1 : int(sx);
    }
    const bool identity = (srw == dw) && n > 0 && colMap[0] >= 0 && colMap[n - 1] >= 0;
    CoordStep row(c.top, dr.top, dh, sr.top, srh);
    for (int y = c.top; y < c.bottom; ++y) {
        const int64_t sy = row.Next();
        if (sy < 0 || sy >= sh) continue;
        const uint8_t* srow = sbits + ptrdiff_t(sy) * spitch;
        uint8_t* drow = dst.bits + ptrdiff_t(y) * dst.pitch;
        if constexpr (D == S) {
            if (identity) {
                const size_t bpp = sizeof(typename FormatTraits<D>::Word);
                std::memmove(drow + size_t(c.left) * bpp, srow + size_t(colMap[0]) * bpp, size_t(n) * bpp);
                continue;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (colMap[i] < 0) continue;
            if constexpr (D == S) StoreWord<D>(drow, c.left + i, LoadWord<S>(srow, colMap[i]));
            else StorePixel<D>(drow, c.left + i, DecodeTexel<S>(srow, colMap[i]));
        }
    }
}

struct BandJob {
    const SurfaceView* dst;
    const Rect* dstRect;
    const SurfaceView* src;
    const Rect* srcRect;
    Rect clip;
    int bands;
    std::atomic<int> next{0};
};

// Bands are claimed by whoever runs, so a thread the system put aside holds up
// one band at most, and none if it comes late.
void BlitBands(void* context, int) {
    BandJob& j = *static_cast<BandJob*>(context);
    const int rows = j.clip.bottom - j.clip.top;
    for (int k; (k = j.next.fetch_add(1, std::memory_order_relaxed)) < j.bands;) {
        Rect band = j.clip;
        band.top = j.clip.top + int(int64_t(rows) * k / j.bands);
        band.bottom = j.clip.top + int(int64_t(rows) * (k + 1) / j.bands);
        if (band.top < band.bottom) Blit(*j.dst, *j.dstRect, *j.src, *j.srcRect, band);
    }
}

}  // namespace

void BlitOnThreads(const SurfaceView& dst, const Rect& dstRect, const SurfaceView& src, const Rect& srcRect,
                   const Rect& clip) {
    const int64_t pixels = int64_t(std::max(clip.right - clip.left, 0)) * std::max(clip.bottom - clip.top, 0);
    // Bands of rows: the mapping comes from the unclipped rectangles, so a band
    // gets the pixels of the whole copy. Small copies and copies within one
    // surface (which read from a snapshot) stay on the caller.
    if (SkipPixels()) return;
    if (!DrawOnThreads() || pixels < (1 << 16) || src.bits == dst.bits) return Blit(dst, dstRect, src, srcRect, clip);
    BandJob job{&dst, &dstRect, &src, &srcRect, clip, 4 * ThreadCount()};
    RunOnAllThreads(&BlitBands, &job);
}

void Blit(const SurfaceView& dst, const Rect& dstRect, const SurfaceView& src, const Rect& srcRect, const Rect& clip) {
    if (!dst.bits || !src.bits || SkipPixels()) return;
    const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const Rect c = Intersect(Intersect(dstRect, clip), ClipRect({0, 0, dst.width, dst.height}, dst.width, dst.height));
    if (c.left >= c.right || c.top >= c.bottom) return;

    // A blit within one surface whose rectangles overlap reads from a copy, so
    // rows already written are never read again. Unstretched copies go top-down
    // or bottom-up instead and need no copy.
    const uint8_t* sbits = src.bits;
    int spitch = src.pitch;
    std::vector<uint8_t> copy;
    const bool sameSurface = src.bits == dst.bits;
    if (sameSurface) {
        const Rect overlap = Intersect(dstRect, srcRect);
        if (overlap.left < overlap.right && overlap.top < overlap.bottom) {
            copy.assign(src.bits, src.bits + size_t(src.pitch) * size_t(src.height));
            sbits = copy.data();
        }
    }

    if (dst.format == Format::P8 || src.format == Format::P8) {
        if (dst.format != src.format) return;
        CoordStep row(c.top, dstRect.top, dh, srcRect.top, sh);
        for (int y = c.top; y < c.bottom; ++y) {
            const int64_t sy = row.Next();
            if (sy < 0 || sy >= src.height) continue;
            CoordStep column(c.left, dstRect.left, dw, srcRect.left, sw);
            for (int x = c.left; x < c.right; ++x) {
                const int64_t sx = column.Next();
                if (sx < 0 || sx >= src.width) continue;
                dst.bits[ptrdiff_t(y) * dst.pitch + x] = sbits[ptrdiff_t(sy) * spitch + sx];
            }
        }
        return;
    }
    // Column map on the stack for ordinary widths; wider targets take the heap.
    int local[4096];
    std::vector<int> heap;
    int* colMap = local;
    if (c.right - c.left > 4096) {
        heap.resize(size_t(c.right - c.left));
        colMap = heap.data();
    }
    DispatchFormat(dst.format, [&](auto d) {
        DispatchFormat(src.format, [&](auto s) {
            BlitRows<decltype(d)::value, decltype(s)::value>(dst, c, dstRect, sbits, spitch, src.width, src.height,
                                                             srcRect, colMap);
        });
    });
}

}  // namespace softdx::raster
