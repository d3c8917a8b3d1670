// softdx/raster/FastPath.cpp: the general-path switch and the selector's answers
// for lines and spans (quads: FastQuad.cpp).
#include "raster/FastPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "raster/Kernels.h"

namespace softdx::raster {

namespace {
// Read by every drawing thread for every primitive: a cache line of its own.
alignas(64) std::atomic<int> g_forceGeneral{-1};  // -1: not decided yet (the environment is read at the first draw)

// The count of fast draws: the drawing threads add to theirs once per unit of a
// tile row, never per piece; the calls drawn at once (the host's one thread) are
// counted apart without a locked add.
alignas(64) std::atomic<uint64_t> g_fastDraws{0};
alignas(64) std::atomic<uint64_t> g_fastDrawsAtOnce{0};

bool GeneralFromEnvironment() {
    const char* e = std::getenv("SOFTDX_GENERAL");
    return e && std::strcmp(e, "1") == 0;
}
}  // namespace

void SetForceGeneral(bool on) {
    g_forceGeneral.store(on ? 1 : 0);
}
void ResetForceGeneral() {
    SetForceGeneral(GeneralFromEnvironment());
}

bool ForceGeneral() {
    int v = g_forceGeneral.load(std::memory_order_relaxed);
    if (v < 0) {
        int expected = -1;
        g_forceGeneral.compare_exchange_strong(expected, GeneralFromEnvironment() ? 1 : 0);
        v = g_forceGeneral.load();
    }
    return v == 1;
}

bool FastPathsOn() {
    return !ForceGeneral();
}

void CountFastDraws(uint64_t n) {
    if (n) g_fastDraws.fetch_add(n, std::memory_order_relaxed);
}
void CountFastDrawAtOnce() {
    g_fastDrawsAtOnce.store(g_fastDrawsAtOnce.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
uint64_t FastPathDraws() {
    return g_fastDraws.load(std::memory_order_relaxed) + g_fastDrawsAtOnce.load(std::memory_order_relaxed);
}

LineKernel ChooseLineKernel(const Shader& sh, const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
    // One colour along the whole line: each pixel a one-pixel solid span.
    const bool constant =
        sh.kind == Shader::Combine::Constant && !sh.specularAdd && (sh.flat || !sh.usesDiffuse || a.color == b.color);
    if (!constant || !FastPathsOn()) return LineKernel::General;
    return SourceOverX8(sh) ? LineKernel::SolidOverX8 : LineKernel::Solid;
}

void ChooseSpanKernels(const Shader& sh, Attributes* at) {
    at->direct =
        FastPathsOn() && at->textured && !sh.specularAdd &&
        (sh.kind == Shader::Combine::Texture ||
         (sh.kind == Shader::Combine::Tint && sh.tintSource == D3DTA_TFACTOR && TintIsIdentity(sh, sh.tfactor)) ||
         (sh.kind == Shader::Combine::Tint && sh.tintSource == D3DTA_DIFFUSE && !at->k.diffuseVaries &&
          TintIsIdentity(sh, at->k.diffuse)));
    at->gatherOver =
        at->direct && at->gather && at->gatherIsPoint && SourceOverX8(sh) ? Simd().gatherOver8888 : nullptr;
}

}  // namespace softdx::raster
