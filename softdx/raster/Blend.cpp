// softdx/raster/Blend.cpp: blending into the target, per Direct3D's frame-buffer
// rule o = clamp(s * Fs + d * Fd) per channel. Channels are bytes: 16-bit targets
// are widened exactly before and narrowed by rounding after; a target without
// alpha reads alpha 1. Every factor pair gives o = round(min(255*255, s*Fs + d*Fd) / 255).
#include <algorithm>

#include "raster/Kernels.h"
#include "raster/Texel.h"

namespace softdx::raster {

namespace {

// Gives one blend factor as a weight from 0 to 255, where 255 stands for 1, so an inverse factor
// is a subtraction from 255. F is a compile-time constant, so each instantiation keeps a single
// expression and the pixel loop has no branch on the factor. The last branch takes whatever the
// others did not: alpha is weighted by 255, a colour channel by the smaller of source alpha and
// the room left in the target's. With sa = 200 and da = 100 that is min(200, 155) = 155.
template <BlendFactor F>
inline uint32_t Factor(uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da, bool alphaChannel) {
    if constexpr (F == BlendFactor::Zero) return 0;
    else if constexpr (F == BlendFactor::One) return 255;
    else if constexpr (F == BlendFactor::SrcAlpha) return sa;
    else if constexpr (F == BlendFactor::InvSrcAlpha) return 255 - sa;
    else if constexpr (F == BlendFactor::SrcColor) return sc;
    else if constexpr (F == BlendFactor::InvSrcColor) return 255 - sc;
    else if constexpr (F == BlendFactor::DestAlpha) return da;
    else if constexpr (F == BlendFactor::InvDestAlpha) return 255 - da;
    else if constexpr (F == BlendFactor::DestColor) return dc;
    else if constexpr (F == BlendFactor::InvDestColor) return 255 - dc;
    else return alphaChannel ? 255 : std::min(sa, 255 - da);  // SrcAlphaSat
}

// The sum can reach 2 * 65025 = 130050, so it is capped at 255 * 255 before the division; a result
// above 255 would spill into the next channel once BlendSpan shifts it into place. For s = 200, fs
// = 128, d = 100, fd = 127 the sum is 38300, which gives 150.
inline uint32_t Combine(uint32_t s, uint32_t fs, uint32_t d, uint32_t fd) {
    return Div255(std::min<uint32_t>(65025, s * fs + d * fd));
}

// src is read from index 0 while the target is written from pixel x. Nothing is clipped here, so
// the caller must keep x to x + n - 1 inside the row.
template <Format T, BlendFactor S, BlendFactor D>
void BlendSpan(uint8_t* row, int x, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        // Where the target has no alpha, d carries alpha 255, so DestAlpha weighs like One and
        // InvDestAlpha like Zero.
        const uint32_t d = Decode<T>(LoadWord<T>(row, x + i));
        const uint32_t sa = s >> 24, da = d >> 24;
        uint32_t o = 0;
        // Runs from the low byte up to alpha at shift 24. There sc equals sa, so SrcColor and
        // SrcAlpha give the same weight for the alpha channel.
        for (int sh = 0; sh < 32; sh += 8) {
            const bool a = sh == 24;
            const uint32_t sc = (s >> sh) & 255, dc = (d >> sh) & 255;
            // Both factors come from the unmodified s and d, never from o, so the order of the
            // channels does not matter.
            o |= Combine(sc, Factor<S>(sc, sa, dc, da, a), dc, Factor<D>(sc, sa, dc, da, a)) << sh;
        }
        StoreWord<T>(row, x + i, Encode<T>(o));
    }
}

// One with Zero reduces to o = s, so the target is never read and the source only needs encoding.
template <Format T>
void StoreSpan(uint8_t* row, int x, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) StoreWord<T>(row, x + i, Encode<T>(src[i]));
}
void NoBlend(uint8_t*, int, const uint32_t*, int) {}

// Second half of turning two run-time factors into template arguments: S is already fixed and d
// picks the instantiation. Null comes back only for a value outside the listed factors.
template <Format T, BlendFactor S>
BlendFn PickDestFor(BlendFactor d) {
    switch (d) {
    case BlendFactor::Zero: return &BlendSpan<T, S, BlendFactor::Zero>;
    case BlendFactor::One: return &BlendSpan<T, S, BlendFactor::One>;
    case BlendFactor::SrcAlpha: return &BlendSpan<T, S, BlendFactor::SrcAlpha>;
    case BlendFactor::InvSrcAlpha: return &BlendSpan<T, S, BlendFactor::InvSrcAlpha>;
    case BlendFactor::SrcColor: return &BlendSpan<T, S, BlendFactor::SrcColor>;
    case BlendFactor::InvSrcColor: return &BlendSpan<T, S, BlendFactor::InvSrcColor>;
    case BlendFactor::DestAlpha: return &BlendSpan<T, S, BlendFactor::DestAlpha>;
    case BlendFactor::InvDestAlpha: return &BlendSpan<T, S, BlendFactor::InvDestAlpha>;
    case BlendFactor::DestColor: return &BlendSpan<T, S, BlendFactor::DestColor>;
    case BlendFactor::InvDestColor: return &BlendSpan<T, S, BlendFactor::InvDestColor>;
    case BlendFactor::SrcAlphaSat: return &BlendSpan<T, S, BlendFactor::SrcAlphaSat>;
    }
    return nullptr;
}

// First half: fixes the source factor, then hands d on. A factor added to the enum needs a case in
// both switches and a branch in Factor, whose final else would otherwise treat it as SrcAlphaSat.
template <Format T>
BlendFn PickDest(BlendFactor s, BlendFactor d) {
    switch (s) {
    case BlendFactor::Zero: return PickDestFor<T, BlendFactor::Zero>(d);
    case BlendFactor::One: return PickDestFor<T, BlendFactor::One>(d);
    case BlendFactor::SrcAlpha: return PickDestFor<T, BlendFactor::SrcAlpha>(d);
    case BlendFactor::InvSrcAlpha: return PickDestFor<T, BlendFactor::InvSrcAlpha>(d);
    case BlendFactor::SrcColor: return PickDestFor<T, BlendFactor::SrcColor>(d);
    case BlendFactor::InvSrcColor: return PickDestFor<T, BlendFactor::InvSrcColor>(d);
    case BlendFactor::DestAlpha: return PickDestFor<T, BlendFactor::DestAlpha>(d);
    case BlendFactor::InvDestAlpha: return PickDestFor<T, BlendFactor::InvDestAlpha>(d);
    case BlendFactor::DestColor: return PickDestFor<T, BlendFactor::DestColor>(d);
    case BlendFactor::InvDestColor: return PickDestFor<T, BlendFactor::InvDestColor>(d);
    case BlendFactor::SrcAlphaSat: return PickDestFor<T, BlendFactor::SrcAlphaSat>(d);
    }
    return nullptr;
}

// ---- solid colour spans (fast rectangles and lines) -------------------------------
template <Format T, BlendFactor S, BlendFactor D>
void SolidSpan(uint8_t* row, int x, uint32_t argb, int n) {
    // BlendSpan wants one source pixel per target pixel, so the colour is repeated in a stack
    // buffer and long spans go through in pieces of at most kChunk.
    uint32_t buf[kChunk];
    while (n > 0) {
        const int m = std::min(n, kChunk);
        std::fill_n(buf, m, argb);
        BlendSpan<T, S, D>(row, x, buf, m);
        x += m;
        n -= m;
    }
}
template <Format T>
void SolidStore(uint8_t* row, int x, uint32_t argb, int n) {
    // The colour is constant, so it is converted once, outside the loop.
    const uint32_t w = Encode<T>(argb);
    for (int i = 0; i < n; ++i) StoreWord<T>(row, x + i, w);
}
void SolidNop(uint8_t*, int, uint32_t, int) {}

}  // namespace

// Tests run from cheapest result to most general: the pair that changes nothing, then SIMD kernels
// for X8R8G8B8, then the templates. Each kernel pointer may be null, in which case the template
// for the same pair is used.
BlendFn ChooseBlend(Format target, BlendFactor s, BlendFactor d, const SimdKernels& k) {
    const bool store = s == BlendFactor::One && d == BlendFactor::Zero;
    if (s == BlendFactor::Zero && d == BlendFactor::One) return &NoBlend;
    if (target == Format::X8R8G8B8) {
        if (store && k.storeX8) return k.storeX8;
        if (s == BlendFactor::SrcAlpha && d == BlendFactor::InvSrcAlpha && k.srcOverX8) return k.srcOverX8;
        if (s == BlendFactor::SrcAlpha && d == BlendFactor::One && k.addAlphaX8) return k.addAlphaX8;
        if (s == BlendFactor::One && d == BlendFactor::One && k.addX8) return k.addX8;
    }
    BlendFn fn = nullptr;
    DispatchFormat(target, [&](auto fc) {
        // The format travels in the argument's type, so it can be a template argument here
        // although target is a run-time value.
        constexpr Format T = decltype(fc)::value;
        fn = store ? &StoreSpan<T> : PickDest<T>(s, d);
    });
    return fn;
}

// Unlike ChooseBlend, this covers only Zero, One, SrcAlpha and InvSrcAlpha on either side. One
// with One gets a SolidSpan, while DestColor with Zero yields null.
SolidFn ChooseSolid(Format target, BlendFactor s, BlendFactor d, const SimdKernels& simd) {
    const bool store = s == BlendFactor::One && d == BlendFactor::Zero;
    if (s == BlendFactor::Zero && d == BlendFactor::One) return &SolidNop;
    if (target == Format::X8R8G8B8 && s == BlendFactor::SrcAlpha && d == BlendFactor::InvSrcAlpha && simd.solidOverX8)
        return simd.solidOverX8;
    SolidFn fn = nullptr;
    DispatchFormat(target, [&](auto fc) {
        constexpr Format T = decltype(fc)::value;
        if (store) {
            fn = &SolidStore<T>;
            return;
        }
        // The common pairs get their own loop; the rest share the generic one.
        auto pick = [&](auto sc) -> SolidFn {
            constexpr BlendFactor S = decltype(sc)::value;
            switch (d) {
            case BlendFactor::Zero: return &SolidSpan<T, S, BlendFactor::Zero>;
            case BlendFactor::One: return &SolidSpan<T, S, BlendFactor::One>;
            case BlendFactor::SrcAlpha: return &SolidSpan<T, S, BlendFactor::SrcAlpha>;
            case BlendFactor::InvSrcAlpha: return &SolidSpan<T, S, BlendFactor::InvSrcAlpha>;
            default: return nullptr;
            }
        };
        switch (s) {
        case BlendFactor::Zero: fn = pick(std::integral_constant<BlendFactor, BlendFactor::Zero>{}); break;
        case BlendFactor::One: fn = pick(std::integral_constant<BlendFactor, BlendFactor::One>{}); break;
        case BlendFactor::SrcAlpha: fn = pick(std::integral_constant<BlendFactor, BlendFactor::SrcAlpha>{}); break;
        case BlendFactor::InvSrcAlpha:
            fn = pick(std::integral_constant<BlendFactor, BlendFactor::InvSrcAlpha>{});
            break;
        default: break;
        }
    });
    return fn;  // null: the caller blends through ChooseBlend's kernel
}

}  // namespace softdx::raster
