// softdx/raster/ThreadPool.h: the drawing threads. One pool for the process; a job
// runs on every thread of the pool and on the caller at once, and Run returns when
// all have finished it. Threads sleep between jobs, so a host that draws nothing
// costs no CPU; nothing is allocated per job. Waiting spins only while it pays:
// not at all when the pool has more threads than the process has CPUs, and not
// for a while after a spinning thread finds it was put aside (its core is shared).
#pragma once

#include <chrono>

namespace softdx::raster {

// Threads that draw, the caller included; 1 means no pool (and no recording).
// n <= 0 picks the default: SOFTDX_THREADS if set, else the hardware's threads
// capped at kMaxDefaultThreads (1 on a machine of two threads or fewer).
void SetThreadCount(int n);
int ThreadCount();
int DefaultThreadCount();
inline constexpr int kMaxDefaultThreads = 8;  // measured: more threads stop paying at 800 x 600
inline constexpr int kMaxThreads = 64;

// A job runs as job(context, thread) on each thread, thread 0 being the caller
// and 1 .. ThreadCount() - 1 the pool's; each thread keeps its number, so work
// split by thread number stays on the same core from job to job.
using Job = void (*)(void* context, int thread);

// Runs the job on every thread, the caller's included, and returns when all are done.
void RunOnAllThreads(Job job, void* context);

// Starts the job on the pool's threads alone and returns at once, so the caller
// goes on with its own work (its own share, for one); false (nothing started)
// when there are no threads besides the caller. WaitForThreads returns when they
// have finished it; a job must be waited for before the next is started.
bool StartOnThreads(Job job, void* context);
void WaitForThreads();
// Starts the job as StartOnThreads does if no job is running; false otherwise
// (or with no threads besides the caller). Never waits.
bool StartIfIdle(Job job, void* context);

// ---- waiting -------------------------------------------------------------------
// One step of a wait on another thread: a pause, and on a shared core a yield.
void Pause();
// Whether a thread waiting for work should spin for it now, and for how long.
bool SpinningPays();
inline constexpr auto kSpin = std::chrono::microseconds(100);
// Called between spins: notes a spinning thread that was put aside.
void NoteSpin(std::chrono::steady_clock::time_point& last);

// Spins until ready() or kSpin has passed, as long as spinning pays; true if ready.
template <class Ready>
bool WaitAWhile(Ready&& ready) {
    if (ready()) return true;
    if (!SpinningPays()) return false;
    auto last = std::chrono::steady_clock::now();
    const auto until = last + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            Pause();
        }
        NoteSpin(last);
        if (last >= until || !SpinningPays()) return ready();
    }
}

}  // namespace softdx::raster
