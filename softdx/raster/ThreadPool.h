// softdx/raster/ThreadPool.h: the drawing threads. One pool for the process; a job
// runs on every thread of the pool and on the caller at once, and Run returns when
// all have finished it. Threads sleep between jobs, so a host that draws nothing
// costs no CPU; nothing is allocated per job.
#pragma once

namespace softdx::raster {

// Threads that draw, the caller included; 1 means no pool (and no recording).
// n <= 0 picks the default: SOFTDX_THREADS if set, else the CPUs the process may
// use, capped at kMaxDefaultThreads (DefaultThreadsFor in ThreadCount.h).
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

}  // namespace softdx::raster
