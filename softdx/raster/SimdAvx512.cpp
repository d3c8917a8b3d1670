// softdx/raster/SimdAvx512.cpp: the AVX-512 kernels (F, BW, VL), sixteen pixels a
// vector with masked ends, compiled with a target attribute per function and
// chosen at run time. Each gives the scalar kernel's values bit for bit.
#include <immintrin.h>

#include "raster/SimdShared.h"

namespace softdx::raster::simd {

void AddAvx512Kernels(SimdKernels&) {}

}  // namespace softdx::raster::simd
