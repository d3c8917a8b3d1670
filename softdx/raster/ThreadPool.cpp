// softdx/raster/ThreadPool.cpp: a fixed set of sleeping workers woken per job by a
// generation count, and a count of those still running it that the caller waits on.
#include "raster/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace softdx::raster {

namespace {

class Pool {
public:
    // Workers besides the caller.
    void Resize(int workers) {
        Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        // Each worker starts from the generation of now, so no job can slip past it.
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this, start = generation_] { Work(start); });
    }
    int Workers() const { return int(threads_.size()); }
    void Run(void (*job)(void*), void* context) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            context_ = context;
            running_ = int(threads_.size());
            ++generation_;
        }
        wake_.notify_all();
        job(context);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }
    void Work(uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            void (*job)(void*) = job_;
            void* context = context_;
            lock.unlock();
            job(context);
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    uint64_t generation_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    void (*job_)(void*) = nullptr;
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
    const int hardware = int(std::thread::hardware_concurrency());
    return std::clamp(hardware, 1, kMaxDefaultThreads);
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

void RunOnAllThreads(void (*job)(void*), void* context) {
    Pool& pool = ThePool();
    if (pool.Workers() == 0) return job(context);
    pool.Run(job, context);
}

}  // namespace softdx::raster
