// bench/MachineLoad.cpp: memcpy's rate, busy processes and CPU masks for the bench.
#include "MachineLoad.h"

#include <emmintrin.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace bench {

std::vector<int> AllowedCpus() {
    cpu_set_t set;
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

bool UseCpus(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

double MemcpyRate(int threads) {
    // A frame's worth each (800 x 600 x 4), copied long enough (~128 MB a thread)
    // that starting the threads is lost in the noise.
    constexpr size_t kBytes = size_t(800) * 600 * 4;
    constexpr int kRepeats = 64;
    struct Buffers {
        std::unique_ptr<char[]> from, to;
    };
    static std::vector<Buffers> buffers;  // kept: page faults are not memcpy's rate
    while (int(buffers.size()) < threads) {
        Buffers b{std::make_unique<char[]>(kBytes), std::make_unique<char[]>(kBytes)};
        std::memset(b.from.get(), 1, kBytes);
        std::memset(b.to.get(), 2, kBytes);
        buffers.push_back(std::move(b));
    }
    auto copy = [](Buffers& b) {
        for (int i = 0; i < kRepeats; ++i) std::memcpy(b.to.get(), b.from.get(), kBytes);
    };
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) _mm_pause();
            copy(buffers[size_t(t)]);
        });
    while (ready.load() != threads - 1) std::this_thread::yield();
    const auto t0 = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    copy(buffers[0]);
    for (std::thread& t : others) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return double(threads) * kBytes * kRepeats / seconds / 1e9;
}

BusyCpus::BusyCpus(const std::vector<int>& cpus) {
    const pid_t parent = getpid();
    for (int cpu : cpus) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Only this thread lives in the child: it touches nothing but its loop.
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the bench
            if (getppid() != parent) _exit(0);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            for (;;) asm volatile("");  // a busy loop the compiler keeps
        }
        if (pid > 0) pids_.push_back(pid);
    }
}

BusyCpus::~BusyCpus() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
}

}  // namespace bench
