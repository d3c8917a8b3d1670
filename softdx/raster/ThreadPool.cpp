// softdx/raster/ThreadPool.cpp: a fixed set of workers called to a job by a
// generation count, and a count of those inside it that the caller waits on when
// it closes the job. Between the jobs of a frame both sides spin for a moment
// before they sleep (where spinning pays): waking a sleeping thread costs more
// than drawing a row of tiles. Sleepers wait on the counters themselves (a futex),
// so all wake at once: none queues for a lock.
#include "raster/ThreadPool.h"

#include <emmintrin.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/ThreadCount.h"

namespace softdx::raster {

namespace {

// Whether the pool's threads fit the CPUs the process may use, and whether there
// is more than one (set with the count).
std::atomic<bool> g_fits{true};
std::atomic<bool> g_oneCpu{false};
// A shared core is not shared forever: threads are tried again after this.
constexpr auto kSharedFor = std::chrono::milliseconds(250);
}  // namespace

// Until when the drawing threads' cores count as shared (0: not now), and the
// draw mode the thread count decided (ThreadPool.h).
std::atomic<int64_t> g_sharedUntil{0};
std::atomic<int> g_drawMode{0};

namespace {

bool SpinningPays();
void NoteSpin(std::chrono::steady_clock::time_point& last);
constexpr auto kSpin = std::chrono::microseconds(100);

// Spins until done() or kSpin has passed, as long as spinning pays; true if done.
// A wait that someone is held up by (waitedOn) notes a spin put aside: an idle
// thread put aside holds no one up.
template <class Done>
bool SpinFor(Done&& done, bool waitedOn) {
    if (done()) return true;
    if (!SpinningPays()) return false;
    auto last = std::chrono::steady_clock::now();
    const auto until = last + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            _mm_pause();
        }
        if (waitedOn) NoteSpin(last);
        else last = std::chrono::steady_clock::now();
        if (last >= until || !SpinningPays()) return done();
    }
}

// A job is open from Open to Close. A worker enters it through a gate (counted
// in `inside_`) and runs it only while it is open; Close shuts the gate and waits
// for those inside. A worker the system put aside before it entered is not
// waited for: a job is written so that whoever runs finishes it (work claimed in
// small units), and Close waits at most for the units others are drawing.
class Pool {
public:
    // Workers besides the caller.
    void Resize(int workers) {
        Close();
        Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(false);
        // Each worker starts from the generation of now, so no job can slip past it.
        const uint32_t start = generation_.load();
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i, start] { Work(i + 1, start); });
    }
    int Workers() const { return int(threads_.size()); }
    bool IsOpen(Job job, void* context) const { return opened_ && job_ == job && context_ == context; }
    bool Idle() const { return !opened_; }
    // The job and its context are published by the gate's opening.
    void Open(Job job, void* context) {
        Close();
        job_ = job;
        context_ = context;
        opened_ = true;
        open_.store(true);
        Wake();
    }
    // Every worker not inside the open job enters it (again).
    void Wake() {
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();  // no system call when no worker sleeps
    }
    void Close() {
        if (!opened_) return;
        opened_ = false;
        open_.store(false);
        if (SpinFor([this] { return inside_.load() == 0; }, true)) return;
        const auto since = std::chrono::steady_clock::now();
        for (int in; (in = inside_.load()) != 0;) inside_.wait(in);
        NoteWait(std::chrono::steady_clock::now() - since);
    }

private:
    void Stop() {
        stopping_.store(true);
        generation_.fetch_add(1);
        generation_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }
    void Work(int index, uint32_t seen) {
        pthread_setname_np(pthread_self(), "softdx-draw");  // as profilers and debuggers show it
        for (;;) {
            if (!SpinFor([&] { return generation_.load(std::memory_order_acquire) != seen; }, false))
                while (generation_.load(std::memory_order_acquire) == seen) generation_.wait(seen);
            if (stopping_.load()) return;
            seen = generation_.load(std::memory_order_acquire);
            // Sequentially consistent both sides: either Close sees this worker
            // inside and waits, or this worker sees the gate shut.
            inside_.fetch_add(1);
            if (open_.load()) job_(context_, index);
            if (inside_.fetch_sub(1) == 1) inside_.notify_all();
        }
    }

    std::mutex mutex_;  // Resize
    std::vector<std::thread> threads_;
    std::atomic<uint32_t> generation_{0};  // 32 bits: waited on directly
    std::atomic<int> inside_{0};
    std::atomic<bool> open_{false};
    std::atomic<bool> stopping_{false};
    bool opened_ = false;  // the caller's own view of open_
    Job job_ = nullptr;
    void* context_ = nullptr;
};

// Never destroyed: workers must not be torn down under a static destructor that
// may still draw.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::atomic<int> g_threads{0};  // 0: not decided yet

}  // namespace

int DefaultThreadCount() {
    if (const char* e = std::getenv("SOFTDX_THREADS"); e && *e) {
        char* end = nullptr;
        const long n = std::strtol(e, &end, 10);
        if (end && *end == 0 && n >= 1) return int(std::min<long>(n, kMaxThreads));
    }
    return DefaultThreadsFor(ProcessCpuBudget());
}

void SetThreadCount(int n) {
    if (n <= 0) n = DefaultThreadCount();
    n = std::min(n, kMaxThreads);
    if (g_threads.load() == n) return;
    const int cpus = UsableCpus(ProcessCpuBudget());
    g_fits.store(n <= cpus);
    g_oneCpu.store(cpus <= 1);
    g_drawMode.store(n > 1 && cpus > 1 ? kDrawOnThreads : kDrawAtOnce, std::memory_order_relaxed);
    ThePool().Resize(n - 1);
    g_threads.store(n);
}

int ThreadCount() {
    int n = g_threads.load(std::memory_order_relaxed);
    if (n == 0) {
        SetThreadCount(0);
        n = g_threads.load();
    }
    return n;
}

void RunOnAllThreads(Job job, void* context) {
    Pool& pool = ThePool();
    if (pool.Workers() == 0) return job(context, 0);
    pool.Open(job, context);
    job(context, 0);
    pool.Close();
}

bool Offer(Job job, void* context) {
    Pool& pool = ThePool();
    if (pool.Workers() == 0) return false;
    if (pool.IsOpen(job, context)) pool.Wake();
    else if (pool.Idle()) pool.Open(job, context);
    else return false;
    return true;
}

void WaitForThreads() {
    ThePool().Close();
}

void Pause() {
    _mm_pause();
    if (!SpinningPays()) std::this_thread::yield();  // let whoever we wait for run
}

namespace {
// Whether a thread's core was found shared lately; the clock is read only while
// the mark is set.
bool Shared() {
    const int64_t until = g_sharedUntil.load(std::memory_order_relaxed);
    if (until == 0) return false;
    if (std::chrono::steady_clock::now().time_since_epoch().count() < until) return true;
    g_sharedUntil.store(0, std::memory_order_relaxed);
    return false;
}
void MarkShared(std::chrono::steady_clock::time_point now) {
    g_sharedUntil.store((now + kSharedFor).time_since_epoch().count(), std::memory_order_relaxed);
}

bool SpinningPays() {
    return g_fits.load(std::memory_order_relaxed) && !Shared();
}

// A gap far longer than 64 pauses means the thread was put aside mid-spin: the
// core is shared with other work, where a spinning thread takes time from the
// one it waits for.
void NoteSpin(std::chrono::steady_clock::time_point& last) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last > std::chrono::microseconds(500)) MarkShared(now);
    last = now;
}

}  // namespace

bool DrawOnThreadsSlowly() {
    if (ThreadCount() <= 1 || g_oneCpu.load(std::memory_order_relaxed)) return false;
    if (g_sharedUntil.load(std::memory_order_relaxed) == 0) return true;
    // While the mark is set the clock is read at every 64th draw, not at each.
    static std::atomic<int> countdown{0};
    if (const int n = countdown.load(std::memory_order_relaxed); n > 0) {
        countdown.store(n - 1, std::memory_order_relaxed);
        return false;
    }
    countdown.store(64, std::memory_order_relaxed);
    return !Shared();
}

// A scheduler tick or more: the thread drawing the unit was put aside for another
// process (a unit of heavy drawing may take a millisecond on its own).
void NoteWait(std::chrono::steady_clock::duration waited) {
    if (waited >= std::chrono::milliseconds(4)) MarkShared(std::chrono::steady_clock::now());
}

}  // namespace softdx::raster
