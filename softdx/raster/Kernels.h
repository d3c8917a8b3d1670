// softdx/raster/Kernels.h: the inner loops shared by the general path and the fast
// paths: blending a span of source pixels into a target row, and the texture-times-
// constant stage. Each is chosen once per draw from the table of one kernel level
// (scalar, SSE2, AVX2, AVX-512), chosen once per process: every level gives the
// same values bit for bit.
#pragma once

#include <cstdint>

#include "raster/Shader.h"

namespace softdx::raster {

// The kernel levels, lowest first. A level's table holds the kernels it has; the
// others are null, and their callers take the scalar or general code instead.
enum class SimdLevel : uint8_t { Scalar, Sse2, Avx2, Avx512 };
inline constexpr int kSimdLevels = 4;

// Decodes n consecutive texels of a format into 0xAARRGGBB.
using RowDecodeFn = void (*)(const uint8_t* texels, uint32_t* out, int n);
// Solid colour blended over a span of a row (fast rectangles and lines).
using SolidFn = void (*)(uint8_t* row, int x, uint32_t argb, int n);

// SIMD kernels of one level (SimdKernels.cpp and the per-level files).
struct SimdKernels {
    BlendFn srcOverX8 = nullptr;   // SRCALPHA, INVSRCALPHA into X8R8G8B8
    BlendFn addAlphaX8 = nullptr;  // SRCALPHA, ONE into X8R8G8B8
    BlendFn addX8 = nullptr;       // ONE, ONE into X8R8G8B8
    BlendFn storeX8 = nullptr;     // ONE, ZERO into X8R8G8B8
    void (*tint)(const uint32_t* tex, uint32_t k, uint32_t* out, int n) = nullptr;  // every channel x k
    // One solid colour over a span: dst = src*a + dst*(255-a) into X8R8G8B8.
    SolidFn solidOverX8 = nullptr;
    void (*solidOverX8Block)(uint8_t* dst, int pitch, uint32_t argb, int w, int h) = nullptr;
    // Texture x k, then SRCALPHA/INVSRCALPHA into X8R8G8B8, fused: the same values as
    // tint followed by srcOverX8. From A8R8G8B8 texels, or decoded from A4R4G4B4.
    void (*tintOverX8)(const uint32_t* tex, uint32_t k, uint32_t* dst, int n) = nullptr;
    void (*tint4444OverX8)(const uint16_t* tex, uint32_t k, uint32_t* dst, int n) = nullptr;
    GatherFn gather8888 = nullptr;          // point sampling of a power-of-two A8R8G8B8 texture
    GatherFn gatherBilinear8888 = nullptr;  // bilinear sampling of one
    // ... and SRCALPHA/INVSRCALPHA of those texels into an X8R8G8B8 row, fused.
    void (*gatherOver8888)(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* dst,
                           int n) = nullptr;
    void (*tint4444OverX8Block)(const uint8_t* tex, int texPitch, uint32_t k, uint8_t* dst, int dstPitch, int w,
                                int h) = nullptr;
    void (*fill32)(uint32_t* dst, uint32_t value, int n) = nullptr;  // n copies of a 32-bit word
    RowDecodeFn decode4444 = nullptr;                                // A4R4G4B4 texels
};

// The best level this CPU runs.
SimdLevel CpuSimdLevel();
// The level in use, chosen at the first call: the CPU's best, or the one that
// SOFTDX_SIMD=scalar|sse2|avx2|avx512 asks for (capped at the CPU's, with a note
// on stderr when the request cannot be met).
SimdLevel ActiveSimdLevel();
const char* SimdLevelName(SimdLevel level);
// The table of the level in use.
const SimdKernels& Simd();
// The table of any level; above the CPU's it is the CPU's own (tests compare levels).
const SimdKernels& SimdAt(SimdLevel level);

// The blend kernel for a target format and factor pair; null for P8.
// (ONE, ZERO) stores; (ZERO, ONE) leaves the target alone.
BlendFn ChooseBlend(Format target, BlendFactor src, BlendFactor dest, const SimdKernels& simd = Simd());

// out = texture x k per the tint's alpha rule (colour channels always modulate).
void TintKernel(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n,
                const SimdKernels& simd = Simd());
// The scalar kernel, the reference for the SIMD ones.
void TintKernelScalar(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n);

// The row decoder of a format (A4R4G4B4's from the table where it has one).
RowDecodeFn ChooseRowDecode(Format format, const SimdKernels& simd = Simd());

// The solid-span kernel for a target and factor pair; null: blend through ChooseBlend's.
SolidFn ChooseSolid(Format target, BlendFactor src, BlendFactor dest, const SimdKernels& simd = Simd());

}  // namespace softdx::raster
