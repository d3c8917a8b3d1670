// softdx/raster/DrawPrimitive.cpp: the entry for D3DFVF_TLVERTEX primitives and the
// switch that forces the general path.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "raster/Raster.h"

namespace softdx::raster {

namespace {
std::atomic<int> g_forceGeneral{-1};  // -1: not decided yet (read the environment once)
}

void SetForceGeneral(bool on) { g_forceGeneral.store(on ? 1 : 0); }

bool ForceGeneral() {
    int v = g_forceGeneral.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* e = std::getenv("SOFTDX_GENERAL");
        v = (e && std::strcmp(e, "1") == 0) ? 1 : 0;
        int expected = -1;
        g_forceGeneral.compare_exchange_strong(expected, v);
        v = g_forceGeneral.load();
    }
    return v == 1;
}

void DrawPrimitive(const SurfaceView&, const DrawState&, D3DPRIMITIVETYPE, const D3DTLVERTEX*, size_t) {}

}  // namespace softdx::raster
