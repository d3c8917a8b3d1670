// softdx/raster/Rounding.h: floor, ceil and round-to-nearest for doubles, inline.
// With SSE2 as the baseline the standard ones are library calls; these give the
// same results (they fall back to them outside the range where the integer
// conversion is exact), so every path that uses them rounds alike.
#pragma once

#include <cmath>
#include <cstdint>

namespace softdx::raster {

inline double Floor(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);  // 2^52, NaN too
    const double t = double(int64_t(x));
    return t > x ? t - 1 : t;
}
inline double Ceil(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::ceil(x);
    const double t = double(int64_t(x));
    return t < x ? t + 1 : t;
}
// Nearest integer, ties to even (as nearbyint in the default rounding mode).
inline double Nearest(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::nearbyint(x);
    const double f = Floor(x), d = x - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Nearest integer, ties away from zero (as llround).
inline double RoundAway(double x) {
    return x >= 0 ? Floor(x + 0.5) : -Floor(-x + 0.5);
}

}  // namespace softdx::raster
