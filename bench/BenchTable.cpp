// bench/BenchTable.cpp: the comparison table. Runs every scene on every peer in
// interleaved rounds in one process (the machine is noisy: only same-run ratios
// mean much), reports ms per frame (min/median/max), the ratio of softdx to the
// best other renderer, the target for that scene, and optionally instructions per
// frame under callgrind (the tool re-runs itself under valgrind for that).
//
//   bench_table [--frames N] [--rounds R] [--callgrind] [--only SUBSTRING]
//   bench_table --one <scene index> <peer name> <frames>   (what callgrind runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "Peer.h"

using namespace bench;

namespace {

struct Target {
    Scene scene;
    const char* against;  // peer name
    Scene againstScene;
    double ratio;
};
const Target kTargets[] = {
    {Scene::S1, "pixman", Scene::S1, 0.6},           {Scene::S3, "pixman", Scene::S3, 0.6},
    {Scene::S6a, "pixman", Scene::S6a, 0.6},         {Scene::S2Nearest, "pixman", Scene::S2Nearest, 0.25},
    {Scene::S2Bilinear, "pixman", Scene::S2Bilinear, 0.25}, {Scene::S4_4444, "pixman", Scene::S4A8, 0.6},
    {Scene::S5, "pixman", Scene::S5, 1.1},           {Scene::S6b, "sdl2-sw", Scene::S6b, 0.8},
};

std::unique_ptr<Peer> MakePeer(const std::string& name) {
    if (name == "softdx") return MakeSoftdxPeer();
    if (name == "softdx-raster") return MakeRasterPeer();
    if (name == "pixman") return MakePixmanPeer();
    if (name == "sdl2-sw") return MakeSdlPeer();
    return nullptr;
}

int RunOne(int sceneIndex, const std::string& peerName, int frames) {
    auto peer = MakePeer(peerName);
    const Scene scene = AllScenes().at(size_t(sceneIndex));
    if (!peer || !peer->Supports(scene)) return 1;
    peer->Prepare(scene);
    for (int i = 0; i < frames; ++i) peer->Frame(scene);
    return 0;
}

// Instructions of `frames` frames plus setup, read from callgrind's output.
double Callgrind(const char* self, int scene, const std::string& peer, int frames) {
    char out[] = "/tmp/bench_cg_XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0) return -1;
    close(fd);
    const std::string cmd = std::string("valgrind --tool=callgrind --callgrind-out-file=") + out + " " + self +
                            " --one " + std::to_string(scene) + " " + peer + " " + std::to_string(frames) +
                            " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        std::remove(out);
        return -1;
    }
    std::ifstream in(out);
    std::string line;
    double total = -1;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) total = std::atof(line.c_str() + line.find(':') + 1);
    std::remove(out);
    return total;
}

struct Stats {
    double min = 0, median = 0, max = 0;
    bool ran = false;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.ran = true;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 30, rounds = 4;
    bool callgrind = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--one") && i + 3 < argc) return RunOne(std::atoi(argv[i + 1]), argv[i + 2], std::atoi(argv[i + 3]));
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--callgrind")) callgrind = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    }
    const std::string bad = CheckFingerprints();
    if (!bad.empty()) {
        std::fprintf(stderr, "scene data differs from the published fingerprints: %s\n", bad.c_str());
        return 1;
    }
    auto peers = AllPeers();
    const std::vector<Scene> scenes = AllScenes();
    std::map<std::pair<int, std::string>, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round)
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!only.empty() && std::string(SceneName(scenes[si])).find(only) == std::string::npos) continue;
            for (auto& peer : peers) {
                if (!peer->Supports(scenes[si])) continue;
                peer->Prepare(scenes[si]);
                peer->Frame(scenes[si]);  // warm caches
                auto& v = times[{int(si), peer->Name()}];
                for (int f = 0; f < frames; ++f) {
                    const auto t0 = std::chrono::steady_clock::now();
                    peer->Frame(scenes[si]);
                    const auto t1 = std::chrono::steady_clock::now();
                    v.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
            }
        }
    auto stats = [&](int si, const std::string& name) {
        auto it = times.find({si, name});
        return it == times.end() ? Stats{} : Summarise(it->second);
    };
    auto indexOf = [&](Scene s) { return int(std::find(scenes.begin(), scenes.end(), s) - scenes.begin()); };

    std::printf("ms per frame, single thread, %d rounds x %d frames, interleaved; min/median/max\n\n", rounds, frames);
    std::printf("| scene | softdx (COM) | softdx raster | pixman | SDL2 software | softdx / best peer (median, min) | "
                "target (median) | met |\n");
    std::printf("|---|--:|--:|--:|--:|--:|--:|:-:|\n");
    for (size_t si = 0; si < scenes.size(); ++si) {
        const Stats sd = stats(int(si), "softdx");
        if (!sd.ran && !stats(int(si), "pixman").ran && !stats(int(si), "sdl2-sw").ran) continue;
        auto cell = [](const Stats& s) {
            char b[64];
            if (!s.ran) return std::string("-");
            std::snprintf(b, sizeof b, "%.3f / %.3f / %.3f", s.min, s.median, s.max);
            return std::string(b);
        };
        const Stats rs = stats(int(si), "softdx-raster"), px = stats(int(si), "pixman"), sdl = stats(int(si), "sdl2-sw");
        double best = 0, bestMin = 0;
        for (const Stats* s : {&px, &sdl}) {
            if (s->ran && (best == 0 || s->median < best)) best = s->median;
            if (s->ran && (bestMin == 0 || s->min < bestMin)) bestMin = s->min;
        }
        char ratio[48] = "-", target[48] = "-", met[8] = "";
        if (sd.ran && best > 0) std::snprintf(ratio, sizeof ratio, "%.2f, %.2f", sd.median / best, sd.min / bestMin);
        for (const Target& t : kTargets) {
            if (t.scene != scenes[si]) continue;
            const Stats against = stats(indexOf(t.againstScene), t.against);
            if (!against.ran || !sd.ran) break;
            const double r = sd.median / against.median;
            std::snprintf(target, sizeof target, "<= %.2fx %s%s: %.2f", t.ratio, t.against,
                          t.againstScene != t.scene ? " A8" : "", r);
            std::snprintf(met, sizeof met, "%s", r <= t.ratio ? "yes" : "NO");
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", SceneName(scenes[si]), cell(sd).c_str(),
                    cell(rs).c_str(), cell(px).c_str(), cell(sdl).c_str(), ratio, target, met);
    }
    if (callgrind) {
        std::printf("\ninstructions per frame (callgrind; (5 frames - 1 frame) / 4)\n\n");
        std::printf("| scene | softdx (COM) | softdx raster | pixman | SDL2 software |\n|---|--:|--:|--:|--:|\n");
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!only.empty() && std::string(SceneName(scenes[si])).find(only) == std::string::npos) continue;
            std::printf("| %s |", SceneName(scenes[si]));
            for (const char* name : {"softdx", "softdx-raster", "pixman", "sdl2-sw"}) {
                auto peer = MakePeer(name);
                if (!peer->Supports(scenes[si])) {
                    std::printf(" - |");
                    continue;
                }
                const double a = Callgrind(argv[0], int(si), name, 1), b = Callgrind(argv[0], int(si), name, 5);
                if (a < 0 || b < 0) std::printf(" ? |");
                else std::printf(" %.1fM |", (b - a) / 4 / 1e6);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
