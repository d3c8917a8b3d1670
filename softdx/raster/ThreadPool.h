// softdx/raster/ThreadPool.h: the drawing threads. One pool for the process; a job
// runs on every thread of the pool and on the caller at once, and Run returns when
// all have finished it. Threads sleep between jobs, so a host that draws nothing
// costs no CPU; nothing is allocated per job.
#pragma once

namespace softdx::raster {

// Threads that draw, the caller included; 1 means no pool (and no recording).
// n <= 0 picks the default: SOFTDX_THREADS if set, else the hardware's threads
// capped at kMaxDefaultThreads.
void SetThreadCount(int n);
int ThreadCount();
int DefaultThreadCount();
inline constexpr int kMaxDefaultThreads = 8;  // measured: more threads stop paying at 800 x 600
inline constexpr int kMaxThreads = 64;

// Runs job(context) on each of ThreadCount() threads (one of them the caller).
void RunOnAllThreads(void (*job)(void* context), void* context);

}  // namespace softdx::raster
