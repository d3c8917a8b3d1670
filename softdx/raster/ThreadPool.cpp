// softdx/raster/ThreadPool.cpp: a fixed set of workers woken per job by a
// generation count, and a count of those still running it that the caller waits
// on. Between the jobs of a frame both sides spin for a moment before they sleep:
// waking a sleeping thread costs more than drawing a batch of tiles, and a host
// drawing a frame hands over batches far more often than that. Sleepers wait on
// the counters themselves (a futex), so all wake at once: none queues for a lock.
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

constexpr auto kSpin = std::chrono::microseconds(200);  // then sleep: an idle host costs no CPU

// Spins until done() or kSpin has passed; true if done.
template <class Done>
bool SpinFor(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::yield();  // on a busy machine, let whoever we wait for run
    }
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
    return DefaultThreadsFor(ProcessCpuBudget());
}

void SetThreadCount(int n) {
    if (n <= 0) n = DefaultThreadCount();
    n = std::min(n, kMaxThreads);
    if (g_threads.load() == n) return;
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

}  // namespace softdx::raster
