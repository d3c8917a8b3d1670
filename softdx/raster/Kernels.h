// softdx/raster/Kernels.h: the inner loops shared by the general path and the fast
// paths: blending a span of source pixels into a target row, and the texture-times-
// constant stage. Each is chosen once per draw; where the CPU allows, the choice is
// a SIMD version (SimdKernels.cpp) that gives the same values bit for bit.
#pragma once

#include <cstdint>

#include "raster/Shader.h"

namespace softdx::raster {

// The blend kernel for a target format and factor pair; null for P8.
// (ONE, ZERO) stores; (ZERO, ONE) leaves the target alone.
// simd false: the scalar kernel even where a SIMD one exists (tests compare them).
BlendFn ChooseBlend(Format target, BlendFactor src, BlendFactor dest, bool simd = true);

// out = texture x k per the tint's alpha rule (colour channels always modulate).
void TintKernel(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n);

// Scalar kernels, also the reference for the SIMD ones.
void TintKernelScalar(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n);

// SIMD versions, null where the CPU lacks the instructions or SOFTDX_NO_SIMD=1
// (SimdKernels.cpp).
struct SimdKernels {
    BlendFn srcOverX8 = nullptr;   // SRCALPHA, INVSRCALPHA into X8R8G8B8
    BlendFn addAlphaX8 = nullptr;  // SRCALPHA, ONE into X8R8G8B8
    BlendFn addX8 = nullptr;       // ONE, ONE into X8R8G8B8
    BlendFn storeX8 = nullptr;     // ONE, ZERO into X8R8G8B8
    void (*tint)(const uint32_t* tex, uint32_t k, uint32_t* out, int n) = nullptr;  // every channel x k
    // One solid colour over a span: dst = src*a + dst*(255-a) into X8R8G8B8.
    void (*solidOverX8)(uint32_t* dst, uint32_t argb, int n) = nullptr;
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
};
const SimdKernels& Simd();

// Decodes n consecutive texels of a format into 0xAARRGGBB (A4R4G4B4 in SIMD).
using RowDecodeFn = void (*)(const uint8_t* texels, uint32_t* out, int n);
RowDecodeFn ChooseRowDecode(Format format);

// Solid colour blended over a span of an X8R8G8B8 or other row (fast rectangles).
using SolidFn = void (*)(uint8_t* row, int x, uint32_t argb, int n);
SolidFn ChooseSolid(Format target, BlendFactor src, BlendFactor dest, bool simd = true);

}  // namespace softdx::raster
