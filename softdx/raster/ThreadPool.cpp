// softdx/raster/ThreadPool.cpp: a fixed set of workers woken per job by a
// generation count, and a count of those still running it that the caller waits
// on. Between the jobs of a frame both sides spin for a moment before they sleep
// (where spinning pays): waking a sleeping thread costs more than drawing a row of
// tiles. Sleepers wait on the counters themselves (a futex), so all wake at once:
// none queues for a lock.
#include "raster/ThreadPool.h"

#include <emmintrin.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace softdx::raster {

namespace {

// Whether the pool's threads fit the CPUs the process may use (set with the count).
std::atomic<bool> g_fits{true};
// Until when spinning does not pay: a spinning thread found itself put aside.
std::atomic<int64_t> g_sharedUntil{0};

int UsableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

template <class Done>
bool SpinFor(Done&& done) {
    return WaitAWhile(done);
}

class Pool {
public:
    // Workers besides the caller.
    void Resize(int workers) {
        Wait();
        Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(false);
        // Each worker starts from the generation of now, so no job can slip past it.
        const uint32_t start = generation_.load();
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i, start] { Work(i + 1, start); });
    }
    int Workers() const { return int(threads_.size()); }
    bool Busy() const { return running_.load(std::memory_order_acquire) != 0; }
    // The job and its context are published by the generation's release. One
    // pool serves every render target and the banded blits: a job still running
    // (another target's batch) is let finish first, so its workers never count
    // against, or read the context of, the new one. Jobs drain every share
    // without their caller, so this wait always ends.
    void Start(Job job, void* context) {
        Wait();
        job_ = job;
        context_ = context;
        running_.store(int(threads_.size()), std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();  // no system call when no worker sleeps
    }
    void Wait() {
        if (SpinFor([this] { return running_.load(std::memory_order_acquire) == 0; })) return;
        for (int left; (left = running_.load(std::memory_order_acquire)) != 0;) running_.wait(left);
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
            if (!SpinFor([&] { return generation_.load(std::memory_order_acquire) != seen; }))
                while (generation_.load(std::memory_order_acquire) == seen) generation_.wait(seen);
            if (stopping_.load()) return;
            seen = generation_.load(std::memory_order_acquire);
            job_(context_, index);
            if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
        }
    }

    std::mutex mutex_;  // Resize
    std::vector<std::thread> threads_;
    std::atomic<uint32_t> generation_{0};  // 32 bits: waited on directly
    std::atomic<int> running_{0};
    std::atomic<bool> stopping_{false};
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
    // Two drawing threads were measured no faster than one through the module (the
    // caller's own work per draw is not shared), so a machine of two threads or
    // fewer draws each call at once: the default is never slower than one thread.
    const int hardware = int(std::thread::hardware_concurrency());
    return hardware <= 2 ? 1 : std::min(hardware, kMaxDefaultThreads);
}

void SetThreadCount(int n) {
    if (n <= 0) n = DefaultThreadCount();
    n = std::min(n, kMaxThreads);
    if (g_threads.load() == n) return;
    g_fits.store(n <= UsableCpus());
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
    pool.Start(job, context);
    job(context, 0);
    pool.Wait();
}

bool StartOnThreads(Job job, void* context) {
    Pool& pool = ThePool();
    if (pool.Workers() == 0) return false;
    pool.Start(job, context);
    return true;
}

void WaitForThreads() {
    ThePool().Wait();
}

bool StartIfIdle(Job job, void* context) {
    Pool& pool = ThePool();
    if (pool.Workers() == 0 || pool.Busy()) return false;
    pool.Start(job, context);
    return true;
}

void Pause() {
    _mm_pause();
    if (!SpinningPays()) std::this_thread::yield();  // let whoever we wait for run
}

bool SpinningPays() {
    if (!g_fits.load(std::memory_order_relaxed)) return false;
    const int64_t until = g_sharedUntil.load(std::memory_order_relaxed);
    return until == 0 || std::chrono::steady_clock::now().time_since_epoch().count() >= until;
}

// A gap far longer than 64 pauses means the thread was put aside mid-spin: the
// core is shared with other work, where a spinning thread takes time from the
// one it waits for. Spinning stops for a while.
void NoteSpin(std::chrono::steady_clock::time_point& last) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last > std::chrono::microseconds(500)) {
        const auto until = now + std::chrono::milliseconds(100);
        g_sharedUntil.store(until.time_since_epoch().count(), std::memory_order_relaxed);
    }
    last = now;
}

}  // namespace softdx::raster
