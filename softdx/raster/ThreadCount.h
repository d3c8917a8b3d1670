// softdx/raster/ThreadCount.h: how many threads draw by default. The rule is a
// pure function of what the process may use (its affinity mask and its cgroup CPU
// quota, besides the machine's threads), so a table can drive it; a reader fills
// those values in from the running process.
#pragma once

#include <cstdint>
#include <string>

namespace softdx::raster {

// What bounds the threads worth starting. A count or quota of 0 or less is unknown
// (or unlimited) and bounds nothing.
struct CpuBudget {
    int hardware = 0;    // the machine's threads
    int affinity = 0;    // CPUs in the process's affinity mask
    int64_t quota = 0;   // cgroup CPU time allowed per period (microseconds)
    int64_t period = 0;  // the period it is counted over
};

// The CPUs the process may keep busy at once: the least of the machine, the mask
// and the whole CPUs of its quota (rounded down: a thread beyond it only gets the
// cgroup throttled); 1 when nothing is known, at most kMaxThreads.
int UsableCpus(const CpuBudget& budget);

// The default for a budget: its usable CPUs, 1 where that is two or fewer, else
// at most kMaxDefaultThreads (ThreadPool.h).
int DefaultThreadsFor(const CpuBudget& budget);

// The running process's budget: the calling thread's affinity mask, its cgroup's
// quota (cgroup v2 cpu.max, the tightest of the cgroup and its parents, else v1's
// cfs quota) and the machine's threads.
CpuBudget ProcessCpuBudget();

// The tightest CPU quota of the process's cgroups (quota 0: none), read from
// /proc/self/cgroup and /sys/fs/cgroup below `root` ("" for the system's own).
void ReadCgroupQuota(const std::string& root, int64_t& quota, int64_t& period);

}  // namespace softdx::raster
