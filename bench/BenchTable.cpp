// bench/BenchTable.cpp: the comparison table. Runs every scene on every peer in
// interleaved rounds in one process (the machine is noisy: only same-run ratios
// mean much): the module through IDisplay on softdx with 1, 2, 4 and 8 drawing
// threads, softdx through Direct3D and its rasterizer called directly, pixman and
// SDL2. Reports ms per frame (min/median/max), the ratio of the display on one
// thread to the best other renderer and its target, the speed-up of 8 threads,
// allocations per steady-state frame (a counting operator new: module and softdx
// together), and optionally instructions per frame under callgrind (the tool
// re-runs itself under valgrind for that).
//
//   bench_table [--frames N] [--rounds R] [--callgrind] [--skip-pixels] [--only SUBSTRING]
//     --skip-pixels: softdx does everything but the pixels (the road to them, alone)
//   bench_table --one <scene index> <peer name> <frames> [<threads>]   (what callgrind runs; 1 thread
//                                                                   unless given)
#include <softdx/host.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <unistd.h>

#include "Peer.h"

using namespace bench;

// ---- counting allocator: every operator new in the process, module and softdx included
namespace {
// Relaxed order is enough because only the total matters: main subtracts two readings around a
// frame, and allocations made on any drawing thread land in the same counter.
std::atomic<uint64_t> g_allocations{0};
void* Allocate(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for exhaustion and throw, so an
    // empty request asks for one byte.
    return std::malloc(n ? n : 1);
}
// std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
// 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
void* AllocateAligned(size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Alignments below the size of a pointer are raised to it, since aligned_alloc may refuse
    // smaller ones.
    const size_t align = std::max(size_t(a), sizeof(void*));
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace
void* operator new(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so one array request adds exactly one to
// the counter.
void* operator new[](size_t n) {
    return operator new(n);
}
// The nothrow forms hand the null of a failed allocation to the caller instead of throwing.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new(size_t n, std::align_val_t a) {
    if (void* p = AllocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(n, a);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(n, a);
}
// Every delete form ends in free, which takes memory from both malloc and aligned_alloc. All forms
// are replaced together so that no block from the allocators above reaches the library's own
// delete.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// These counts become the "@N" suffixes of the peer names, and main looks up "@1", "@2", "@4" and
// "@8" by literal string. Change a count here and its table column turns to "-".
constexpr int kThreadCounts[] = {1, 2, 4, 8};

// A softdx peer drawn with a given number of drawing threads.
class Threaded : public Peer {
public:
    // The name carries the count, for example "softdx-display@4", and serves as the key under
    // which main files the samples. That keeps the wrappers around one inner peer apart.
    Threaded(Peer* inner, int threads)
        : inner_(inner), threads_(threads), name_(std::string(inner->Name()) + "@" + std::to_string(threads)) {}
    const char* Name() const override { return name_.c_str(); }
    bool Supports(Scene s) const override { return inner_->Supports(s); }
    void Prepare(Scene s) override {
        // The thread count is set by a free function, not per peer, and several wrappers share one
        // inner peer. Without this call the setup would run with whatever count the previous
        // wrapper left.
        softdx::SetThreadCount(threads_);
        inner_->Prepare(s);
    }
    void Frame(Scene s) override {
        // Repeated here so that a frame does not depend on who set the count last. The call falls
        // inside the timed interval of main.
        softdx::SetThreadCount(threads_);
        inner_->Frame(s);
    }
    std::vector<uint32_t> Pixels() override { return inner_->Pixels(); }

private:
    // Borrowed: the peer belongs to the vector `owned` in main, which must outlive the wrappers.
    Peer* inner_;
    int threads_;
    std::string name_;
};

// One goal for the display on one drawing thread: its median time in `scene`, divided by the
// median of `against` in `againstScene`, must not exceed `ratio`. With 0.7 the display may take at
// most 70% of the other's time.
struct Target {
    Scene scene;
    // Must equal the peer's Name() exactly, or the lookup finds no samples and the target column
    // stays "-".
    const char* against;  // peer name
    // Usually the same scene. It differs where the rival is measured on another form of the same
    // work, as S4_4444 is held against pixman's S4A8.
    Scene againstScene;
    double ratio;
};
// Single thread through IDisplay, against the best peer.
const Target kTargets[] = {
    {Scene::S1, "pixman", Scene::S1, 0.7},
    {Scene::S3, "pixman", Scene::S3, 0.7},
    {Scene::S6a, "pixman", Scene::S6a, 0.7},
    {Scene::S2Nearest, "pixman", Scene::S2Nearest, 0.3},
    {Scene::S2Bilinear, "pixman", Scene::S2Bilinear, 0.3},
    {Scene::S4_4444, "pixman", Scene::S4A8, 0.7},
    {Scene::S5, "pixman", Scene::S5, 1.1},
    {Scene::S6b, "sdl2-sw", Scene::S6b, 0.9},
};

// Takes the plain names without "@N", since the thread count of a single run is set separately. An
// unknown name gives null, which RunOne turns into exit code 1.
std::unique_ptr<Peer> MakePeer(const std::string& name) {
    if (name == "softdx-display") return MakeDisplayPeer();
    if (name == "softdx") return MakeSoftdxPeer();
    if (name == "softdx-raster") return MakeRasterPeer();
    if (name == "pixman") return MakePixmanPeer();
    if (name == "sdl2-sw") return MakeSdlPeer();
    return nullptr;
}

// The body of a --one run: setup, then the given number of frames, with nothing timed or printed.
// A non-zero result makes the parent's Callgrind report failure.
int RunOne(int sceneIndex, const std::string& peerName, int frames) {
    auto peer = MakePeer(peerName);
    // at() throws for an index outside the list, so a bad index ends the run instead of reading
    // past the end.
    const Scene scene = AllScenes().at(size_t(sceneIndex));
    if (!peer || !peer->Supports(scene)) return 1;
    peer->Prepare(scene);
    for (int i = 0; i < frames; ++i) peer->Frame(scene);
    return 0;
}

// Instructions of `frames` frames plus setup, read from callgrind's output.
double Callgrind(const char* self, int scene, const std::string& peer, int frames) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char out[] = "/tmp/bench_cg_XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0) return -1;
    // Only the name is needed: valgrind opens the file itself by path.
    close(fd);
    // No thread count is appended, so the child's --one branch falls back to one drawing thread.
    const std::string cmd = std::string("valgrind --tool=callgrind --callgrind-out-file=") + out + " " + self +
                            " --one " + std::to_string(scene) + " " + peer + " " + std::to_string(frames) +
                            " >/dev/null 2>&1";
    // A missing valgrind, a scene the peer does not support or a crash all show up as a non-zero
    // status here. The temporary file is removed on this path too.
    if (std::system(cmd.c_str()) != 0) {
        std::remove(out);
        return -1;
    }
    std::ifstream in(out);
    std::string line;
    double total = -1;
    // rfind with position 0 matches only at the start of the line. If both lines occur the later
    // one wins, and atof reads the first number after the colon. With neither line present, total
    // stays -1 and the caller sees a failure.
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            total = std::atof(line.c_str() + line.find(':') + 1);
    std::remove(out);
    return total;
}

// `ran` tells a missing measurement from a real zero, and the formatting helpers in main print "-"
// when it is false.
struct Stats {
    double min = 0, median = 0, max = 0;
    bool ran = false;
};

// Takes the samples by value because sorting would otherwise reorder the stored series.
Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    // An even count averages the two middle samples: 4 rounds of 30 frames give 120, so v[59] and
    // v[60]. With 5 samples it is v[2].
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.ran = true;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 30, rounds = 4;
    bool callgrind = false, skipPixels = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        // Handled at once, so a child run skips the fingerprint check and builds only the peer it
        // was asked for. With fewer than three values after it, --one drops through to the
        // unknown-argument error.
        if (!std::strcmp(argv[i], "--one") && i + 3 < argc) {
            softdx::SetThreadCount(i + 4 < argc ? std::atoi(argv[i + 4]) : 1);
            return RunOne(std::atoi(argv[i + 1]), argv[i + 2], std::atoi(argv[i + 3]));
        }
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--callgrind")) callgrind = true;
        else if (!std::strcmp(argv[i], "--skip-pixels")) skipPixels = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(
                stderr,
                "bench_table: unknown argument '%s'\n"
                "usage: bench_table [--frames N] [--rounds R] [--callgrind] [--skip-pixels] [--only SUBSTRING]\n",
                argv[i]);
            return 2;
        }
    }
    // Runs before any peer is built, because timings of different scene data could not be compared
    // with other runs.
    const std::string bad = CheckFingerprints();
    if (!bad.empty()) {
        std::fprintf(stderr, "scene data differs from the published fingerprints: %s\n", bad.c_str());
        return 1;
    }
    auto owned = AllPeers();
    softdx::SetSkipPixels(skipPixels);  // after the machine is made: a reset turns it off
    // The display and the Direct3D peer at each thread count; the others as they are.
    std::vector<std::unique_ptr<Peer>> wrappers;
    // Plain pointers into `owned` and `wrappers`. Growing those vectors moves the unique_ptrs but
    // not the peers they point to, so the pointers stay valid.
    std::vector<Peer*> peers;
    for (auto& p : owned) {
        const std::string name = p->Name();
        if (name == "softdx-display" || name == "softdx") {
            for (int t : kThreadCounts) {
                // The table has columns for Direct3D at 1 and 8 threads only, so the counts
                // between are not run.
                if (name == "softdx" && t != 1 && t != 8) continue;
                wrappers.push_back(std::make_unique<Threaded>(p.get(), t));
                peers.push_back(wrappers.back().get());
            }
        } else {
            peers.push_back(p.get());
        }
    }
    const std::vector<Scene> scenes = AllScenes();
    // Keyed by scene index and peer name; the samples of all rounds collect in one series.
    std::map<std::pair<int, std::string>, std::vector<double>> times;
    std::map<std::pair<int, std::string>, double> allocations;
    for (int round = 0; round < rounds; ++round)
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!only.empty() && std::string(SceneName(scenes[si])).find(only) == std::string::npos) continue;
            for (Peer* peer : peers) {
                if (!peer->Supports(scenes[si])) continue;
                peer->Prepare(scenes[si]);
                peer->Frame(scenes[si]);  // warm caches (and the display's glyph cache)
                auto& v = times[{int(si), peer->Name()}];
                // Room for every round is taken up front, so push_back does not reallocate between
                // timed frames.
                v.reserve(size_t(rounds) * size_t(frames));
                uint64_t made = 0;  // allocations inside the frames alone
                for (int f = 0; f < frames; ++f) {
                    // The counter is read outside the two clock readings, so counting costs
                    // nothing in the measured time, and the harness's own allocations stay out of
                    // `made`.
                    const uint64_t before = g_allocations.load();
                    const auto t0 = std::chrono::steady_clock::now();
                    peer->Frame(scenes[si]);
                    const auto t1 = std::chrono::steady_clock::now();
                    made += g_allocations.load() - before;
                    v.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
                auto& a = allocations[{int(si), peer->Name()}];
                // Keeps the worst round's mean: 15 allocations over 30 frames count as 0.5, and a
                // quieter later round does not lower it.
                a = std::max(a, double(made) / frames);
            }
        }
    softdx::SetThreadCount(0);
    // Uses find so that asking for a peer that never ran adds no empty entry; the result then has
    // `ran` false.
    auto stats = [&](int si, const std::string& name) {
        auto it = times.find({si, name});
        return it == times.end() ? Stats{} : Summarise(it->second);
    };
    // A scene missing from the list gives scenes.size(), an index for which stats finds no
    // samples.
    auto indexOf = [&](Scene s) { return int(std::find(scenes.begin(), scenes.end(), s) - scenes.begin()); };
    auto cell = [](const Stats& s) {
        char b[64];
        if (!s.ran) return std::string("-");
        std::snprintf(b, sizeof b, "%.2f / %.2f / %.2f", s.min, s.median, s.max);
        return std::string(b);
    };
    auto median = [](const Stats& s) {
        char b[32];
        if (!s.ran) return std::string("-");
        std::snprintf(b, sizeof b, "%.2f", s.median);
        return std::string(b);
    };

    std::printf(
        "ms per frame, %d rounds x %d frames, interleaved; min / median / max (medians for the thread columns)\n"
        "display = the module through IDisplay on softdx (frames end with EndScreen's present);\n"
        "Direct3D = softdx driven straight through IDirect3DDevice3; raster = its rasterizer called directly\n\n",
        rounds, frames);
    std::printf(
        "| scene | display 1 thread | 2 | 4 | 8 | 8 vs 1 | Direct3D 1 / 8 | raster | pixman | SDL2 software | "
        "display 1 / best peer (median, min) | target | met | allocations per frame |\n");
    std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|:-:|--:|\n");
    for (size_t si = 0; si < scenes.size(); ++si) {
        const int i = int(si);
        const Stats d1 = stats(i, "softdx-display@1"), d2 = stats(i, "softdx-display@2"),
                    d4 = stats(i, "softdx-display@4"), d8 = stats(i, "softdx-display@8");
        const Stats c1 = stats(i, "softdx@1"), c8 = stats(i, "softdx@8"), rs = stats(i, "softdx-raster");
        const Stats px = stats(i, "pixman"), sdl = stats(i, "sdl2-sw");
        // Drops rows with nothing to compare, such as scenes filtered out by --only.
        if (!d1.ran && !c1.ran && !px.ran && !sdl.ran) continue;
        double best = 0, bestMin = 0;
        // The lowest median and the lowest minimum are sought separately and may come from
        // different peers. Zero means none found yet.
        for (const Stats* p : {&px, &sdl}) {
            if (p->ran && (best == 0 || p->median < best)) best = p->median;
            if (p->ran && (bestMin == 0 || p->min < bestMin)) bestMin = p->min;
        }
        char ratio[48] = "-", target[64] = "-", met[8] = "", speedup[16] = "-", direct[48] = "-", allocs[48] = "-";
        // Below 1 the display is faster: 2.0 ms against 2.5 ms prints 0.80.
        if (d1.ran && best > 0) std::snprintf(ratio, sizeof ratio, "%.2f, %.2f", d1.median / best, d1.min / bestMin);
        if (d1.ran && d8.ran) std::snprintf(speedup, sizeof speedup, "%.2fx", d1.median / d8.median);
        if (c1.ran) std::snprintf(direct, sizeof direct, "%s / %s", median(c1).c_str(), median(c8).c_str());
        for (const Target& t : kTargets) {
            if (t.scene != scenes[si]) continue;
            // The rival's scene may have been left out by --only, in which case the target columns
            // keep their defaults.
            const Stats against = stats(indexOf(t.againstScene), t.against);
            if (!against.ran || !d1.ran) break;
            const double r = d1.median / against.median;
            std::snprintf(target, sizeof target, "<= %.2fx %s%s: %.2f", t.ratio, t.against,
                          t.againstScene != t.scene ? " A8" : "", r);
            // Judged on the unrounded ratio: 0.704 against a limit of 0.7 prints as 0.70 and still
            // says NO.
            std::snprintf(met, sizeof met, "%s", r <= t.ratio ? "yes" : "NO");
        }
        if (d1.ran) {
            double most = 0;
            // Indexing the map yields 0 for a name without an entry, which cannot raise the
            // maximum.
            for (int t : kThreadCounts) most = std::max(most, allocations[{i, "softdx-display@" + std::to_string(t)}]);
            std::snprintf(allocs, sizeof allocs, "%.1f", most);
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", SceneName(scenes[si]),
                    cell(d1).c_str(), median(d2).c_str(), median(d4).c_str(), median(d8).c_str(), speedup, direct,
                    median(rs).c_str(), cell(px).c_str(), cell(sdl).c_str(), ratio, target, met, allocs);
    }
    if (callgrind) {
        std::printf("\ninstructions per frame (callgrind, one drawing thread; (5 frames - 1 frame) / 4)\n\n");
        std::printf("| scene | display | Direct3D | raster | pixman | SDL2 software |\n|---|--:|--:|--:|--:|--:|\n");
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!only.empty() && std::string(SceneName(scenes[si])).find(only) == std::string::npos) continue;
            std::printf("| %s |", SceneName(scenes[si]));
            for (const char* name : {"softdx-display", "softdx", "softdx-raster", "pixman", "sdl2-sw"}) {
                bool supported = false;
                // Asks the unwrapped peers, because the child run knows only names without "@N".
                for (auto& p : owned)
                    if (name == std::string(p->Name())) supported = p->Supports(scenes[si]);
                if (!supported) {
                    std::printf(" - |");
                    continue;
                }
                // Start-up, setup and process exit cost about the same in both runs and cancel in
                // the difference. With 50M instructions for one frame and 90M for five, (90 - 50)
                // / 4 gives 10.0M per frame.
                const double a = Callgrind(argv[0], int(si), name, 1), b = Callgrind(argv[0], int(si), name, 5);
                if (a < 0 || b < 0) std::printf(" ? |");
                else std::printf(" %.1fM |", (b - a) / 4 / 1e6);
            }
            std::printf("\n");
            // Each row waits for up to ten valgrind runs, so it is flushed to show progress even
            // when the output goes to a file.
            std::fflush(stdout);
        }
    }
    return 0;
}
