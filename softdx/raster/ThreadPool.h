// softdx/raster/ThreadPool.h: the drawing threads. One pool for the process; a job
// runs on the caller and on whichever of the pool's threads come to it, and is
// closed when none is inside it any more, so a thread the system put aside holds
// no one up. Threads sleep between jobs, so a host that draws nothing costs no
// CPU; nothing is allocated per job. Waiting spins only while it pays: not at all
// when the pool has more threads than the process has CPUs, and not for a while
// after a wait was held up by a thread put aside (its core is shared).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace softdx::raster {

// Threads that draw, the caller included; 1 means no pool (and no recording).
// n <= 0 picks the default: SOFTDX_THREADS if set, else the CPUs the process may
// use, capped at kMaxDefaultThreads (DefaultThreadsFor in ThreadCount.h).
void SetThreadCount(int n);
int ThreadCount();
int DefaultThreadCount();
inline constexpr int kMaxDefaultThreads = 8;  // measured: more threads stop paying at 800 x 600
inline constexpr int kMaxThreads = 64;

// A job runs as job(context, thread) on the threads that come to it, thread 0
// being the caller and 1 .. ThreadCount() - 1 the pool's; each thread keeps its
// number, so work split by thread number stays on the same core from job to job.
// A job must be finished by whichever threads run it (work claimed in small
// units, the caller's included): a thread the system puts aside may never come.
using Job = void (*)(void* context, int thread);

// Runs the job on the caller and on the pool's threads that come, and returns
// when the caller is done and no thread is inside the job any more.
void RunOnAllThreads(Job job, void* context);

// Offers the job to the pool's threads without waiting: opens it if no job is
// open, or calls the threads to it again if it is the open one; false (nothing
// offered) when another job is open or there are no threads besides the caller.
bool Offer(Job job, void* context);
// Closes the open job, returning when no thread is inside it.
void WaitForThreads();

// Whether draws go to the drawing threads now: more than one thread, more than one
// CPU to run them on, and no sign lately that their cores are shared with other
// work (a thread waited for across a scheduler tick, or put aside mid-spin). Else
// each call is drawn at once, which is never slower than one thread.
// Inline: the host asks at every draw.
extern std::atomic<int64_t> g_sharedUntil;
extern std::atomic<int> g_drawMode;  // 0: not decided yet
inline constexpr int kDrawAtOnce = 1, kDrawOnThreads = 2;
bool DrawOnThreadsSlowly();
inline bool DrawOnThreads() {
    const int mode = g_drawMode.load(std::memory_order_relaxed);
    if (mode == kDrawAtOnce) return false;
    if (mode == kDrawOnThreads && g_sharedUntil.load(std::memory_order_relaxed) == 0) return true;
    return DrawOnThreadsSlowly();
}
// The caller waited this long for a unit another thread was drawing.
void NoteWait(std::chrono::steady_clock::duration waited);

// One step of a wait on another thread: a pause, and on a shared core a yield.
void Pause();

}  // namespace softdx::raster
