// softdx/raster/Texel.h: per-format pixel access as templates, so that loops over
// pixels are compiled once per format and never switch on it inside.
// 5- and 6-bit channels widen by repeating their bits, 4-bit ones exactly
// (c * 17). Drawn pixels narrow to their top bits on 5- and 6-bit channels, a
// clear's colour to the nearest level; 4-bit channels round (round(c * 15 /
// 255)). No dithering.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "raster/Raster.h"

namespace softdx::raster {

namespace detail {
// A 5- or 6-bit channel widens by repeating its top bits below it (c << 3 | c >> 2,
// c << 2 | c >> 4), as the real interfaces read a 16-bit target back when they
// blend onto it and show it, and sample a 16-bit texture (measured under Wine at
// depth 16: 5-bit 3 reads as 24, where c * 255 / 31 would give 25). Within 1 of
// the exact value everywhere.
constexpr std::array<uint8_t, 32> MakeExpand5() {
    std::array<uint8_t, 32> t{};
    for (int c = 0; c < 32; ++c) t[c] = uint8_t(c << 3 | c >> 2);
    return t;
}
constexpr std::array<uint8_t, 64> MakeExpand6() {
    std::array<uint8_t, 64> t{};
    for (int c = 0; c < 64; ++c) t[c] = uint8_t(c << 2 | c >> 4);
    return t;
}
inline constexpr std::array<uint8_t, 32> kExpand5 = MakeExpand5();
inline constexpr std::array<uint8_t, 64> kExpand6 = MakeExpand6();
}  // namespace detail

// Every pixel of a 565 (or 555) target holds the top bits of the 8-bit value
// (c >> 3, c >> 2 for green), not the nearest level: so the real interfaces
// write it (measured under Wine with a 16-bit desktop: red 5 is stored as 0,
// red 200 as 25, which reads back as 206). It happens on each write to the
// target; a blend reads the stored bits back, so a second additive draw of red
// 5 still leaves 0.
constexpr uint32_t Narrow5(uint32_t c) {
    return c >> 3;
}
constexpr uint32_t Narrow6(uint32_t c) {
    return c >> 2;
}
// A clear is the exception: its colour goes to the nearest level, round(c *
// (2^n - 1) / 255) (measured the same way: a clear to 0xC08040 stores red 23 and
// green 32, where a drawn pixel keeps 24 and 32; green 128 rounds up to 32).
constexpr uint32_t Nearest5(uint32_t c) {
    return (c * 31 + 127) / 255;
}
constexpr uint32_t Nearest6(uint32_t c) {
    return (c * 63 + 127) / 255;
}
constexpr uint32_t Narrow4(uint32_t c) {
    return (c * 15 + 127) / 255;
}

// round(a * b / 255) for a, b in 0..255, exact for every pair.
constexpr uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
// round(x / 255) for x in 0..65535 (exact for the products of two bytes and
// their sums up to 255 * 255).
constexpr uint32_t Div255(uint32_t x) {
    uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

template <Format F>
struct FormatTraits;
template <>
struct FormatTraits<Format::X8R8G8B8> {
    using Word = uint32_t;
    static constexpr bool alpha = false;
};
template <>
struct FormatTraits<Format::A8R8G8B8> {
    using Word = uint32_t;
    static constexpr bool alpha = true;
};
template <>
struct FormatTraits<Format::R5G6B5> {
    using Word = uint16_t;
    static constexpr bool alpha = false;
};
template <>
struct FormatTraits<Format::X1R5G5B5> {
    using Word = uint16_t;
    static constexpr bool alpha = false;
};
template <>
struct FormatTraits<Format::A1R5G5B5> {
    using Word = uint16_t;
    static constexpr bool alpha = true;
};
template <>
struct FormatTraits<Format::A4R4G4B4> {
    using Word = uint16_t;
    static constexpr bool alpha = true;
};

// One stored word as 0xAARRGGBB; formats without alpha read alpha 0xFF.
template <Format F>
inline uint32_t Decode(uint32_t w) {
    using detail::kExpand5;
    using detail::kExpand6;
    if constexpr (F == Format::X8R8G8B8) {
        return w | 0xFF000000u;
    } else if constexpr (F == Format::A8R8G8B8) {
        return w;
    } else if constexpr (F == Format::R5G6B5) {
        return 0xFF000000u | uint32_t(kExpand5[(w >> 11) & 31]) << 16 | uint32_t(kExpand6[(w >> 5) & 63]) << 8 |
               kExpand5[w & 31];
    } else if constexpr (F == Format::X1R5G5B5 || F == Format::A1R5G5B5) {
        uint32_t a = F == Format::X1R5G5B5 ? 0xFFu : ((w & 0x8000) ? 0xFFu : 0u);
        return a << 24 | uint32_t(kExpand5[(w >> 10) & 31]) << 16 | uint32_t(kExpand5[(w >> 5) & 31]) << 8 |
               kExpand5[w & 31];
    } else {  // A4R4G4B4
        return ((w >> 12) & 15) * 0x11000000u | ((w >> 8) & 15) * 0x110000u | ((w >> 4) & 15) * 0x1100u |
               (w & 15) * 0x11u;
    }
}

// One 0xAARRGGBB colour as a stored word: as a drawn pixel, or (kClear) as a
// clear's colour.
template <Format F, bool kClear = false>
inline uint32_t Encode(uint32_t argb) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    constexpr auto n5 = kClear ? Nearest5 : Narrow5;
    constexpr auto n6 = kClear ? Nearest6 : Narrow6;
    if constexpr (F == Format::X8R8G8B8) {
        return argb | 0xFF000000u;  // the unused byte is always stored as 0xFF
    } else if constexpr (F == Format::A8R8G8B8) {
        return argb;
    } else if constexpr (F == Format::R5G6B5) {
        return n5(r) << 11 | n6(g) << 5 | n5(b);
    } else if constexpr (F == Format::X1R5G5B5) {
        return 0x8000u | n5(r) << 10 | n5(g) << 5 | n5(b);
    } else if constexpr (F == Format::A1R5G5B5) {
        return (a >= 128 ? 0x8000u : 0u) | n5(r) << 10 | n5(g) << 5 | n5(b);
    } else {
        return Narrow4(a) << 12 | Narrow4(r) << 8 | Narrow4(g) << 4 | Narrow4(b);
    }
}

template <Format F>
inline uint32_t LoadWord(const uint8_t* row, int x) {
    typename FormatTraits<F>::Word w;
    std::memcpy(&w, row + size_t(x) * sizeof(w), sizeof(w));
    return w;
}
template <Format F>
inline void StoreWord(uint8_t* row, int x, uint32_t w) {
    auto v = static_cast<typename FormatTraits<F>::Word>(w);
    std::memcpy(row + size_t(x) * sizeof(v), &v, sizeof(v));
}

template <Format F>
inline uint32_t DecodeTexel(const uint8_t* row, int x) {
    return Decode<F>(LoadWord<F>(row, x));
}
template <Format F>
inline void StorePixel(uint8_t* row, int x, uint32_t argb) {
    StoreWord<F>(row, x, Encode<F>(argb));
}

// Calls f with a std::integral_constant<Format, ...> for the runtime format, so a
// caller writes its loop once and gets one instance per format. P8 is not drawn.
template <typename Fn>
inline bool DispatchFormat(Format format, Fn&& f) {
    switch (format) {
    case Format::X8R8G8B8: f(std::integral_constant<Format, Format::X8R8G8B8>{}); return true;
    case Format::A8R8G8B8: f(std::integral_constant<Format, Format::A8R8G8B8>{}); return true;
    case Format::R5G6B5: f(std::integral_constant<Format, Format::R5G6B5>{}); return true;
    case Format::X1R5G5B5: f(std::integral_constant<Format, Format::X1R5G5B5>{}); return true;
    case Format::A1R5G5B5: f(std::integral_constant<Format, Format::A1R5G5B5>{}); return true;
    case Format::A4R4G4B4: f(std::integral_constant<Format, Format::A4R4G4B4>{}); return true;
    case Format::P8: return false;
    }
    return false;
}

}  // namespace softdx::raster
