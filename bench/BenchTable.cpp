// bench/BenchTable.cpp: the comparison table. Runs every scene on every peer in
// interleaved rounds in one process (the machine is noisy: only same-run ratios
// mean much): the module through IDisplay on softdx with 1, 2, 4 and 8 drawing
// threads, softdx through Direct3D and its rasterizer called directly, pixman,
// SDL2 and Blend2D where it is built in. Reports ms per frame (min/median/max), the
// display on one thread against its peers and its targets, allocations per
// steady-state frame (a counting operator new: module and softdx together); then
// the threads: memcpy's own scaling on this machine (measured in the same rounds),
// the display at 2, 4 and 8 threads, a contended phase (one busy process per CPU
// beside the bench) and a one-core phase (the process held to one CPU), each with
// softdx's default against one thread; then which targets hold. Optionally
// instructions per frame under callgrind (the tool re-runs itself under valgrind).
//
//   bench_table [--frames N] [--rounds R] [--pin CPU] [--one-core CPU|none] [--no-contended]
//               [--callgrind] [--skip-pixels] [--only SUBSTRING]
//     --pin: one-thread peers (and memcpy on one thread) run on that CPU alone
//     --one-core: the CPU of the one-core phase (default: the last one allowed)
//     --skip-pixels: softdx does everything but the pixels (the road to them, alone)
//   bench_table --one <scene index> <peer name> <frames> [<threads>]   (what callgrind runs; 1 thread
//                                                                   unless given)
#include <softdx/host.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <unistd.h>

#include "MachineLoad.h"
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

// A softdx peer drawn with a given number of drawing threads (0: softdx's default).
class Threaded : public Peer {
public:
    Threaded(Peer* inner, int threads)
        : inner_(inner),
          threads_(threads),
          name_(std::string(inner->Name()) + "@" + (threads ? std::to_string(threads) : "default")) {}
    const char* Name() const override { return name_.c_str(); }
    int Threads() const override { return threads_; }
    bool Supports(Scene s) const override { return inner_->Supports(s); }
    void Prepare(Scene s) override {
        softdx::SetThreadCount(threads_);
        inner_->Prepare(s);
    }
    // The default is decided in Prepare: deciding it reads the process's CPU mask
    // and cgroup files, a cost of the call, not of drawing a frame.
    void Frame(Scene s) override {
        if (threads_) softdx::SetThreadCount(threads_);
        inner_->Frame(s);
    }
    std::vector<uint32_t> Pixels() override { return inner_->Pixels(); }

private:
    // Borrowed: the peer belongs to the vector `owned` in main, which must outlive the wrappers.
    Peer* inner_;
    int threads_;
    std::string name_;
};

// Single thread through IDisplay, against a peer's median in the same run.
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
const Target kTargets[] = {
    {Scene::S1, "pixman", Scene::S1, 0.35},
    {Scene::S2Nearest, "pixman", Scene::S2Nearest, 0.5},
    {Scene::S2Bilinear, "pixman", Scene::S2Bilinear, 0.5},
    {Scene::S3, "pixman", Scene::S3, 0.2},
    {Scene::S4_4444, "pixman", Scene::S4A8, 0.33},
    {Scene::S5, "pixman", Scene::S5, 1.0},
    {Scene::S6a, "pixman", Scene::S6a, 0.27},
    {Scene::S6b, "sdl2-sw", Scene::S6b, 0.4},
};
// Threads: these scenes' 8-thread speed-up against memcpy's own on 8 threads, and
// every scene's default against one thread when the machine is busy or one core.
const Scene kScalingScenes[] = {Scene::S1, Scene::S4_4444, Scene::Game};
constexpr double kOfMemcpy = 0.8, kTwoThreads = 1.7, kNeverBelow = 0.95;

std::unique_ptr<Peer> MakePeer(const std::string& name) {
    if (name == "softdx-display") return MakeDisplayPeer();
    if (name == "softdx") return MakeSoftdxPeer();
    if (name == "softdx-raster") return MakeRasterPeer();
    if (name == "pixman") return MakePixmanPeer();
    if (name == "sdl2-sw") return MakeSdlPeer();
#ifdef D3D_BENCH_BLEND2D
    if (name == "blend2d") return MakeBlend2DPeer(1);
#endif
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

struct Options {
    int frames = 30, rounds = 4;
    bool callgrind = false, skipPixels = false, contended = true;
    std::string only;
    int pin = -1;      // the CPU single-thread peers are held to; -1: not pinned
    int oneCore = -2;  // the CPU of the one-core figures; -2: the last allowed; -1: none
};

using Key = std::pair<int, std::string>;  // scene index, peer name (and phase)

// Interleaved rounds of every scene on every peer: times in ms per frame under
// `phase` + the peer's name, and the most allocations any one frame made. Peers
// of one thread run on `pinned` when given, the others on `all`.
void RunRounds(const std::vector<Peer*>& peers, const Options& o, const std::string& phase,
               const std::vector<int>& pinned, const std::vector<int>& all, std::map<Key, std::vector<double>>& times,
               std::map<Key, double>& allocations, std::map<int, std::vector<double>>* memcpyRates) {
    const std::vector<Scene> scenes = AllScenes();
    for (int round = 0; round < o.rounds; ++round) {
        if (memcpyRates)
            for (int t : kThreadCounts) {
                if (!pinned.empty()) UseCpus(t == 1 ? pinned : all);
                for (int i = 0; i < 3; ++i) (*memcpyRates)[t].push_back(MemcpyRate(t));
            }
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!o.only.empty() && std::string(SceneName(scenes[si])).find(o.only) == std::string::npos) continue;
            for (Peer* peer : peers) {
                if (!peer->Supports(scenes[si])) continue;
                if (!pinned.empty()) UseCpus(peer->Threads() == 1 ? pinned : all);
                peer->Prepare(scenes[si]);
                peer->Frame(scenes[si]);  // warm caches (and the display's glyph cache)
                const Key key{int(si), phase + peer->Name()};
                auto& v = times[key];
                uint64_t made = 0;  // allocations inside the frames alone
                for (int f = 0; f < o.frames; ++f) {
                    const uint64_t before = g_allocations.load();
                    const auto t0 = std::chrono::steady_clock::now();
                    peer->Frame(scenes[si]);
                    const auto t1 = std::chrono::steady_clock::now();
                    made += g_allocations.load() - before;
                    v.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
                auto& a = allocations[key];
                a = std::max(a, double(made) / o.frames);
            }
        }
    }
    UseCpus(all);
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char b[192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof b, format, args);
    va_end(args);
    return b;
}

// Which targets hold, a line each.
struct Verdicts {
    std::vector<std::string> held, missed;
    void Add(bool ok, std::string line) { (ok ? held : missed).push_back(std::move(line)); }
};

int Usage(const char* bad) {
    std::fprintf(stderr,
                 "bench_table: unknown argument '%s'\n"
                 "usage: bench_table [--frames N] [--rounds R] [--pin CPU] [--one-core CPU|none] [--no-contended]\n"
                 "                   [--callgrind] [--skip-pixels] [--only SUBSTRING]\n",
                 bad);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--one") && i + 3 < argc) {
            softdx::SetThreadCount(i + 4 < argc ? std::atoi(argv[i + 4]) : 1);
            return RunOne(std::atoi(argv[i + 1]), argv[i + 2], std::atoi(argv[i + 3]));
        }
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) o.frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) o.rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--pin") && i + 1 < argc) o.pin = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--one-core") && i + 1 < argc) {
            ++i;
            o.oneCore = !std::strcmp(argv[i], "none") ? -1 : std::atoi(argv[i]);
        } else if (!std::strcmp(argv[i], "--no-contended")) o.contended = false;
        else if (!std::strcmp(argv[i], "--callgrind")) o.callgrind = true;
        else if (!std::strcmp(argv[i], "--skip-pixels")) o.skipPixels = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) o.only = argv[++i];
        else return Usage(argv[i]);
    }
    const std::string bad = CheckFingerprints();
    if (!bad.empty()) {
        std::fprintf(stderr, "scene data differs from the published fingerprints: %s\n", bad.c_str());
        return 1;
    }
    const std::vector<int> all = AllowedCpus();
    auto allowed = [&](int cpu) { return std::find(all.begin(), all.end(), cpu) != all.end(); };
    if (o.oneCore == -2 && !all.empty()) o.oneCore = all.back();
    for (int cpu : {o.pin, o.oneCore})
        if (cpu >= 0 && !allowed(cpu)) {
            std::fprintf(stderr, "bench_table: CPU %d is not in this process's affinity mask\n", cpu);
            return 2;
        }
    const std::vector<int> pinned = o.pin >= 0 ? std::vector<int>{o.pin} : std::vector<int>{};

    auto owned = AllPeers();
    softdx::SetSkipPixels(o.skipPixels);  // after the machine is made: a reset turns it off
    // The display and the Direct3D peer at each thread count; the others as they are.
    std::vector<std::unique_ptr<Peer>> wrappers;
    std::vector<Peer*> peers;
    Peer* display = nullptr;
    bool blend2d = false;
    for (auto& p : owned) {
        const std::string name = p->Name();
        blend2d = blend2d || name == "blend2d";
        if (name == "softdx-display" || name == "softdx") {
            if (name == "softdx-display") display = p.get();
            for (int t : kThreadCounts) {
                if (name == "softdx" && t != 1 && t != 8) continue;
                wrappers.push_back(std::make_unique<Threaded>(p.get(), t));
                peers.push_back(wrappers.back().get());
            }
        } else {
            peers.push_back(p.get());
        }
    }
    auto threadedDisplay = [&](std::initializer_list<int> counts) {
        std::vector<Peer*> v;
        for (int t : counts) {
            wrappers.push_back(std::make_unique<Threaded>(display, t));
            v.push_back(wrappers.back().get());
        }
        return v;
    };

    std::map<Key, std::vector<double>> times;
    std::map<Key, double> allocations;
    std::map<int, std::vector<double>> memcpyRates;
    RunRounds(peers, o, "", pinned, all, times, allocations, &memcpyRates);
    // One core: the caller and every drawing thread held to one CPU, as under taskset.
    int oneCoreDefault = 0;
    if (o.oneCore >= 0) {
        const std::vector<int> one{o.oneCore};
        UseCpus(one);
        softdx::SetThreadCount(1);  // the pool's threads are made again under the mask
        softdx::SetThreadCount(0);
        oneCoreDefault = softdx::ThreadCount();
        RunRounds(threadedDisplay({1, 0, 8}), o, "one-core ", one, one, times, allocations, nullptr);
        UseCpus(all);
        softdx::SetThreadCount(1);
    }
    // Contended: one busy process on each CPU the bench may use.
    int contendedDefault = 0;
    if (o.contended) {
        softdx::SetThreadCount(0);
        contendedDefault = softdx::ThreadCount();
        BusyCpus busy(all);
        RunRounds(threadedDisplay({1, 0}), o, "contended ", pinned, all, times, allocations, nullptr);
    }
    softdx::SetThreadCount(0);

    const std::vector<Scene> scenes = AllScenes();
    auto stats = [&](int si, const std::string& name) {
        auto it = times.find({si, name});
        return it == times.end() ? Stats{} : Summarise(it->second);
    };
    auto indexOf = [&](Scene s) { return int(std::find(scenes.begin(), scenes.end(), s) - scenes.begin()); };
    auto cell = [](const Stats& s) {
        return s.ran ? Format("%.2f / %.2f / %.2f", s.min, s.median, s.max) : std::string("-");
    };
    auto median = [](const Stats& s) { return s.ran ? Format("%.2f", s.median) : std::string("-"); };
    // Speed of b against a (a's time over b's): above 1, b is faster.
    auto speedup = [](const Stats& a, const Stats& b) { return a.ran && b.ran ? a.median / b.median : 0.0; };
    auto factor = [](double x) { return x > 0 ? Format("%.2fx", x) : std::string("-"); };
    Verdicts verdicts;

    char cpus[64] = "not pinned";
    if (o.pin >= 0) std::snprintf(cpus, sizeof cpus, "pinned to CPU %d", o.pin);
    std::printf(
        "ms per frame, %d rounds x %d frames, interleaved; min / median / max (medians elsewhere); %zu CPUs allowed, "
        "one-thread peers %s\n"
        "display = the module through IDisplay on softdx (frames end with EndScreen's present);\n"
        "Direct3D = softdx driven straight through IDirect3DDevice3; raster = its rasterizer called directly\n\n",
        o.rounds, o.frames, all.size(), cpus);
    std::printf(
        "| scene | display 1 thread | Direct3D | raster | pixman | SDL2 software | Blend2D | Blend2D / pixman | "
        "display / best peer (median, min) | target | met | display / Blend2D | allocations per frame |\n");
    std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|:-:|--:|--:|\n");
    for (size_t si = 0; si < scenes.size(); ++si) {
        const int i = int(si);
        const Stats d1 = stats(i, "softdx-display@1"), c1 = stats(i, "softdx@1"), rs = stats(i, "softdx-raster");
        const Stats px = stats(i, "pixman"), sdl = stats(i, "sdl2-sw"), bl = stats(i, "blend2d");
        if (!d1.ran && !c1.ran && !px.ran && !sdl.ran && !bl.ran) continue;
        double best = 0, bestMin = 0;
        for (const Stats* p : {&px, &sdl}) {
            if (p->ran && (best == 0 || p->median < best)) best = p->median;
            if (p->ran && (bestMin == 0 || p->min < bestMin)) bestMin = p->min;
        }
        std::string ratio = "-", target = "-", met, vsBlend = "-", allocs = "-", blendVsPixman = "-";
        if (d1.ran && best > 0) ratio = Format("%.2f, %.2f", d1.median / best, d1.min / bestMin);
        if (bl.ran && px.ran) blendVsPixman = Format("%.2f", bl.median / px.median);
        for (const Target& t : kTargets) {
            if (t.scene != scenes[si] || !d1.ran) continue;
            const char* a8 = t.againstScene != t.scene ? " A8" : "";
            const Stats against = stats(indexOf(t.againstScene), t.against);
            if (against.ran) {
                const double r = d1.median / against.median;
                target = Format("<= %.2fx %s%s: %.2f", t.ratio, t.against, a8, r);
                met = r <= t.ratio ? "yes" : "NO";
                verdicts.Add(r <= t.ratio, Format("1 thread, %s: display / %s%s %.2f <= %.2f", SceneName(scenes[si]),
                                                  t.against, a8, r, t.ratio));
            }
            const Stats peer = stats(indexOf(t.againstScene), "blend2d");
            if (peer.ran) {
                const double r = d1.median / peer.median;
                vsBlend = Format("%.2f", r);
                verdicts.Add(r <= 1,
                             Format("1 thread, %s: display / Blend2D%s %.2f <= 1", SceneName(scenes[si]), a8, r));
            }
        }
        if (d1.ran) {
            double most = 0;
            for (int t : kThreadCounts) most = std::max(most, allocations[{i, "softdx-display@" + std::to_string(t)}]);
            allocs = Format("%.1f", most);
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", SceneName(scenes[si]),
                    cell(d1).c_str(), median(c1).c_str(), median(rs).c_str(), cell(px).c_str(), cell(sdl).c_str(),
                    median(bl).c_str(), blendVsPixman.c_str(), ratio.c_str(), target.c_str(), met.c_str(),
                    vsBlend.c_str(), allocs.c_str());
    }
    if (!blend2d) std::printf("\n(Blend2D not built: bench/run builds it in where BLEND2D_PREFIX names an install)\n");

    // Threads.
    double rate[kThreadCounts[3] + 1] = {};  // GB/s by thread count
    for (auto& [t, v] : memcpyRates) rate[t] = Summarise(v).median;
    const double memcpy8 = rate[1] > 0 ? rate[8] / rate[1] : 0;
    std::printf("\nthreads: speed-ups are one thread's median time over N threads' (above 1: faster)\n");
    if (!memcpyRates.empty())
        std::printf(
            "memcpy, each thread a frame of its own (1.9 MB): 1 thread %.1f GB/s; 2 threads %.2fx, 4 %.2fx, 8 %.2fx\n",
            rate[1], rate[2] / rate[1], rate[4] / rate[1], memcpy8);
    if (o.oneCore >= 0)
        std::printf("one core = the process held to CPU %d (as under taskset -c %d): the default drew on %d thread%s\n",
                    o.oneCore, o.oneCore, oneCoreDefault, oneCoreDefault == 1 ? "" : "s");
    if (o.contended)
        std::printf(
            "contended = one busy process on each of the %zu CPUs beside the bench: the default drew on %d "
            "threads\n",
            all.size(), contendedDefault);
    std::printf(
        "\n| scene | display 1 | 2 | 4 | 8 | 2 vs 1 | 4 vs 1 | 8 vs 1 | 8 vs 1 / memcpy's | Direct3D 8 vs 1 | "
        "Blend2D 8 vs 1 | contended 1 | default | default vs 1 | one core 1 | default | 8 | default vs 1 | "
        "8 vs 1 |\n");
    std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
    for (size_t si = 0; si < scenes.size(); ++si) {
        const int i = int(si);
        const std::string name = SceneName(scenes[si]);
        const Stats d1 = stats(i, "softdx-display@1"), d2 = stats(i, "softdx-display@2"),
                    d4 = stats(i, "softdx-display@4"), d8 = stats(i, "softdx-display@8");
        if (!d1.ran) continue;
        const Stats c1 = stats(i, "softdx@1"), c8 = stats(i, "softdx@8");
        const Stats b1 = stats(i, "blend2d"), b8 = stats(i, "blend2d@8");
        const Stats k1 = stats(i, "contended softdx-display@1"), kd = stats(i, "contended softdx-display@default");
        const Stats o1 = stats(i, "one-core softdx-display@1"), od = stats(i, "one-core softdx-display@default"),
                    o8 = stats(i, "one-core softdx-display@8");
        const double s8 = speedup(d1, d8), s2 = speedup(d1, d2);
        std::printf(
            "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
            name.c_str(), median(d1).c_str(), median(d2).c_str(), median(d4).c_str(), median(d8).c_str(),
            factor(s2).c_str(), factor(speedup(d1, d4)).c_str(), factor(s8).c_str(),
            memcpy8 > 0 && s8 > 0 ? Format("%.2f", s8 / memcpy8).c_str() : "-", factor(speedup(c1, c8)).c_str(),
            factor(speedup(b1, b8)).c_str(), median(k1).c_str(), median(kd).c_str(), factor(speedup(k1, kd)).c_str(),
            median(o1).c_str(), median(od).c_str(), median(o8).c_str(), factor(speedup(o1, od)).c_str(),
            factor(speedup(o1, o8)).c_str());
        if (std::find(std::begin(kScalingScenes), std::end(kScalingScenes), scenes[si]) != std::end(kScalingScenes)) {
            if (memcpy8 > 0 && s8 > 0)
                verdicts.Add(s8 >= kOfMemcpy * memcpy8, Format("8 threads, %s: %.2fx >= %.2f x memcpy's %.2fx",
                                                               name.c_str(), s8, kOfMemcpy, memcpy8));
            if (s2 > 0)
                verdicts.Add(s2 >= kTwoThreads, Format("2 threads, %s: %.2fx >= %.2fx", name.c_str(), s2, kTwoThreads));
        }
        if (k1.ran && kd.ran)
            verdicts.Add(speedup(k1, kd) >= kNeverBelow,
                         Format("contended, %s: the default %.2fx of one thread >= %.2fx", name.c_str(),
                                speedup(k1, kd), kNeverBelow));
        if (o1.ran && od.ran)
            verdicts.Add(speedup(o1, od) >= kNeverBelow,
                         Format("one core, %s: the default %.2fx of one thread >= %.2fx", name.c_str(), speedup(o1, od),
                                kNeverBelow));
    }
    std::printf("\ntargets held (%zu):\n", verdicts.held.size());
    for (const std::string& s : verdicts.held) std::printf("  %s\n", s.c_str());
    std::printf("targets not held (%zu):\n", verdicts.missed.size());
    for (const std::string& s : verdicts.missed) std::printf("  %s\n", s.c_str());

    if (o.callgrind) {
        std::printf("\ninstructions per frame (callgrind, one drawing thread; (5 frames - 1 frame) / 4)\n\n");
        std::printf("| scene | display | Direct3D | raster | pixman | SDL2 software |\n|---|--:|--:|--:|--:|--:|\n");
        for (size_t si = 0; si < scenes.size(); ++si) {
            if (!o.only.empty() && std::string(SceneName(scenes[si])).find(o.only) == std::string::npos) continue;
            std::printf("| %s |", SceneName(scenes[si]));
            for (const char* name : {"softdx-display", "softdx", "softdx-raster", "pixman", "sdl2-sw"}) {
                bool supported = false;
                for (auto& p : owned)
                    if (name == std::string(p->Name())) supported = p->Supports(scenes[si]);
                if (!supported) {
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
