// The default thread count follows what the process may use: its affinity mask
// and its cgroup CPU quota (read as the kernel lays it out), as well as the
// machine, capped; and a process held to one CPU (as under taskset) draws on one
// thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "raster/ThreadCount.h"
#include "raster/ThreadPool.h"

namespace r = softdx::raster;

namespace {

TEST(ThreadCount, DefaultFollowsMaskQuotaAndMachine) {
    const struct {
        int hardware, affinity;
        int64_t quota, period;
        int usable, expected;
        const char* why;
    } cases[] = {
        {16, 16, 0, 0, 16, 8, "a whole machine: capped"},
        {16, 1, 0, 0, 1, 1, "one CPU in the mask (taskset -c 7)"},
        {16, 2, 0, 0, 2, 1, "two CPUs draw at once"},
        {16, 3, 0, 0, 3, 3, "three CPUs"},
        {16, 6, 0, 0, 6, 6, "six CPUs"},
        {4, 0, 0, 0, 4, 4, "mask unknown: the machine"},
        {2, 0, 0, 0, 2, 1, "two-thread machine"},
        {0, 0, 0, 0, 1, 1, "nothing known"},
        {0, 6, 0, 0, 6, 6, "the machine unknown: the mask"},
        {0, 0, 400000, 100000, 4, 4, "only the quota known"},
        {16, 16, 400000, 100000, 4, 4, "cpu.max 400000 100000"},
        {16, 16, 350000, 100000, 3, 3, "3.5 CPUs of quota: whole CPUs only"},
        {16, 16, 250000, 100000, 2, 1, "2.5 CPUs of quota"},
        {16, 16, 50000, 100000, 1, 1, "half a CPU"},
        {16, 4, 800000, 100000, 4, 4, "the mask is tighter than the quota"},
        {16, 12, 500000, 100000, 5, 5, "the quota is tighter than the mask"},
        {16, 16, 3200000, 100000, 16, 8, "a quota above the cap"},
        {16, 16, 100000, 0, 16, 8, "a quota without a period bounds nothing"},
        {256, 256, 0, 0, r::kMaxThreads, 8, "more CPUs than the pool can have"},
    };
    for (const auto& c : cases) {
        const r::CpuBudget budget{c.hardware, c.affinity, c.quota, c.period};
        EXPECT_EQ(r::UsableCpus(budget), c.usable) << c.why;
        EXPECT_EQ(r::DefaultThreadsFor(budget), c.expected) << c.why;
    }
}

// The quota read from cgroup trees as the kernel lays them out, made in a folder
// of their own: v2 with nested cgroups, v1 on the host and inside a container.
TEST(ThreadCount, QuotaIsReadFromTheProcessCgroups) {
    const struct {
        const char* why;
        const char* cgroups;                                     // /proc/self/cgroup
        std::vector<std::pair<const char*, const char*>> files;  // under sys/fs/cgroup
        int64_t quota, period;
    } cases[] = {
        {"v2, no limit", "0::/user.slice\n", {{"user.slice/cpu.max", "max 100000\n"}}, 0, 0},
        {"v2, the cgroup's own limit", "0::/a/b\n", {{"a/b/cpu.max", "150000 100000\n"}}, 150000, 100000},
        {"v2, a parent's tighter limit",
         "0::/a/b\n",
         {{"a/b/cpu.max", "max 100000\n"}, {"a/cpu.max", "300000 100000\n"}, {"cpu.max", "800000 100000\n"}},
         300000,
         100000},
        {"v2, the child tighter than its parent",
         "0::/a/b\n",
         {{"a/b/cpu.max", "200000 100000\n"}, {"a/cpu.max", "100000 20000\n"}},
         200000,
         100000},
        {"v2, a container's own root", "0::/\n", {{"cpu.max", "200000 100000\n"}}, 200000, 100000},
        {"v2, an unreadable line", "0::/a\n", {{"a/cpu.max", "abc 100000\n"}}, 0, 0},
        {"v1, cpu and cpuacct joined",
         "5:cpuset:/\n4:cpu,cpuacct:/docker/x\n0::/\n",
         {{"cpu,cpuacct/docker/x/cpu.cfs_quota_us", "250000\n"},
          {"cpu,cpuacct/docker/x/cpu.cfs_period_us", "100000\n"}},
         250000,
         100000},
        {"v1 in a container: its cgroup is the mount's root",
         "1:cpu:/docker/x\n",
         {{"cpu/cpu.cfs_quota_us", "50000\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
         50000,
         100000},
        {"v1, no limit", "1:cpu:/\n", {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}}, 0, 0},
        {"no cgroup files at all", "", {}, 0, 0},
    };
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("softdx-cgroups-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "proc/self");
        std::ofstream(root / "proc/self/cgroup") << c.cgroups;
        for (const auto& [name, text] : c.files) {
            const std::filesystem::path file = root / "sys/fs/cgroup" / name;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
        int64_t quota = -1, period = -1;
        r::ReadCgroupQuota(root.string(), quota, period);
        EXPECT_EQ(quota, c.quota) << c.why;
        EXPECT_EQ(period, c.period) << c.why;
    }
    std::filesystem::remove_all(root);
}

// What taskset does before it starts a program: the mask of one CPU, here the
// first this process may use (CPU 0 may be outside a container's set).
TEST(ThreadCount, OneCpuInTheMaskDrawsOnOneThread) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    const char* found = std::getenv("SOFTDX_THREADS");
    const std::string saved = found ? found : "";
    unsetenv("SOFTDX_THREADS");

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(r::ProcessCpuBudget().affinity, 1);
    r::SetThreadCount(0);
    EXPECT_EQ(r::ThreadCount(), 1);

    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(r::ProcessCpuBudget().affinity, CPU_COUNT(&before));
    if (found) setenv("SOFTDX_THREADS", saved.c_str(), 1);
    r::SetThreadCount(0);
}

}  // namespace
