// bench/SceneBench.cpp: every scene on every peer as a Google Benchmark, one frame
// per iteration (names "S1 sprites/softdx" and so on).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Peer.h"

namespace {

// Refuses to run unless the scene data matches its fingerprints, then registers each supported
// pair of scene and peer and lets Google Benchmark run them. Registration keeps raw peer pointers,
// so the static vector here owns the peers until exit. It is filled on first use, after the check.
std::vector<std::unique_ptr<bench::Peer>>& Peers() {
    static std::vector<std::unique_ptr<bench::Peer>> peers = bench::AllPeers();
    return peers;
}

void Register() {
    for (bench::Scene scene : bench::AllScenes())
        for (auto& peer : Peers()) {
            if (!peer->Supports(scene)) continue;
            bench::Peer* p = peer.get();
            const std::string name = std::string(bench::SceneName(scene)) + "/" + p->Name();
            benchmark::RegisterBenchmark(name.c_str(), [p, scene](benchmark::State& state) {
                // Outside the timed loop, so state and texture setup stay out of the result.
                p->Prepare(scene);
                for (auto _ : state) p->Frame(scene);
            })->Unit(benchmark::kMillisecond);
        }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bad = bench::CheckFingerprints();
    if (!bad.empty()) {
        std::fprintf(stderr, "scene data differs from the published fingerprints: %s\n", bad.c_str());
        return 1;
    }
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
