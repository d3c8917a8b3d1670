// softdx/raster/SimdKernels.cpp: the kernel levels and the one choice among them.
// Each level's table is built once from its own file (SimdSse2.cpp, SimdAvx2.cpp,
// SimdAvx512.cpp), over the level below; the level in use is the CPU's best unless
// SOFTDX_SIMD asks for a lower one. Also the scalar kernels the levels are held to.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/SimdShared.h"

namespace softdx::raster {

// The reference for the vector tints, and also the tail of TintSse2. The colour is multiplied by K
// in each mode; just the alpha differs: texture alpha, texture alpha x K alpha, or K alpha. k is
// 0xAARRGGBB like the texels.
void TintKernelScalar(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n) {
    const uint32_t kr = (k >> 16) & 255, kg = (k >> 8) & 255, kb = k & 255, ka = k >> 24;
    for (int i = 0; i < n; ++i) {
        const uint32_t t = tex[i];
        uint32_t a = t >> 24;
        if (alpha == Shader::TintAlpha::Modulate) a = Mul255(a, ka);
        else if (alpha == Shader::TintAlpha::Constant) a = ka;
        out[i] = a << 24 | Mul255((t >> 16) & 255, kr) << 16 | Mul255((t >> 8) & 255, kg) << 8 | Mul255(t & 255, kb);
    }
}

namespace {

constexpr const char* kLevelNames[kSimdLevels] = {"scalar", "sse2", "avx2", "avx512"};

// The plain row decoder that ChooseRowDecode instantiates per format. i counts pixels, not bytes;
// the scaling to the format's size is left to DecodeTexel.
template <Format F>
void DecodeRowScalar(const uint8_t* texels, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = DecodeTexel<F>(texels, i);
}

SimdLevel DetectCpu() {
    __builtin_cpu_init();
    // The AVX-512 kernels use byte and word lanes (BW) and 256-bit masked forms (VL);
    // the checks include the operating system's saving of the registers.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        return SimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
    return SimdLevel::Sse2;  // every x86-64 CPU
}

SimdLevel LevelFromEnvironment() {
    const SimdLevel cpu = CpuSimdLevel();
    const char* e = std::getenv("SOFTDX_SIMD");
    if (!e || !*e) return cpu;
    for (int i = 0; i < kSimdLevels; ++i) {
        if (std::strcmp(e, kLevelNames[i]) != 0) continue;
        if (i <= int(cpu)) return SimdLevel(i);
        std::fprintf(stderr, "softdx: SOFTDX_SIMD=%s: this CPU runs at most %s; using %s\n", e, kLevelNames[int(cpu)],
                     kLevelNames[int(cpu)]);
        return cpu;
    }
    std::fprintf(stderr, "softdx: SOFTDX_SIMD=%s is not one of scalar, sse2, avx2, avx512; using %s\n", e,
                 kLevelNames[int(cpu)]);
    return cpu;
}

struct Tables {
    SimdKernels level[kSimdLevels];
    Tables() {
        const SimdLevel cpu = CpuSimdLevel();
        SimdKernels k;  // scalar: every entry null
        level[0] = k;
        simd::AddSse2Kernels(k);
        level[1] = k;
        if (cpu >= SimdLevel::Avx2) simd::AddAvx2Kernels(k);
        level[2] = k;
        if (cpu >= SimdLevel::Avx512) simd::AddAvx512Kernels(k);
        level[3] = k;
    }
};
const Tables& AllTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

SimdLevel CpuSimdLevel() {
    static const SimdLevel level = DetectCpu();
    return level;
}

SimdLevel ActiveSimdLevel() {
    static const SimdLevel level = LevelFromEnvironment();
    return level;
}

const char* SimdLevelName(SimdLevel level) {
    return kLevelNames[int(level)];
}

const SimdKernels& SimdAt(SimdLevel level) {
    return AllTables().level[int(level)];
}

const SimdKernels& Simd() {
    static const SimdKernels& kernels = SimdAt(ActiveSimdLevel());
    return kernels;
}

RowDecodeFn ChooseRowDecode(Format format, const SimdKernels& simd) {
    if (format == Format::A4R4G4B4 && simd.decode4444) return simd.decode4444;
    RowDecodeFn fn = nullptr;
    DispatchFormat(format, [&](auto f) { fn = &DecodeRowScalar<decltype(f)::value>; });
    return fn;
}

void TintKernel(Shader::TintAlpha alpha, const uint32_t* tex, uint32_t k, uint32_t* out, int n,
                const SimdKernels& simd) {
    if (!simd.tint) {
        TintKernelScalar(alpha, tex, k, out, n);
        return;
    }
    // Multiplying by 255 is exact, so alpha from the texture is a modulation by 255.
    if (alpha == Shader::TintAlpha::Texture) k |= 0xFF000000u;
    simd.tint(tex, alpha == Shader::TintAlpha::Constant ? k | 0xFF000000u : k, out, n);
    if (alpha == Shader::TintAlpha::Constant)
        for (int i = 0; i < n; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (k & 0xFF000000u);
}

}  // namespace softdx::raster
