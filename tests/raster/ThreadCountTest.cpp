// The default thread count follows what the process may use: its affinity mask
// and its cgroup CPU quota, as well as the machine, capped; and a process held to
// one CPU (as under taskset) draws on one thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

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

TEST(ThreadCount, CpuMaxIsReadAsTheKernelWritesIt) {
    const struct {
        const char* text;
        bool ok;
        int64_t quota, period;
    } cases[] = {
        {"max 100000\n", true, 0, 100000},
        {"150000 100000\n", true, 150000, 100000},
        {"200000 50000", true, 200000, 50000},
        {"", false, 0, 0},
        {"max", false, 0, 0},
        {"abc 100000", false, 0, 0},
        {"100000 0", false, 0, 0},
        {"-5 100000", false, 0, 0},
        {"100000 1e5", false, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t quota = -1, period = -1;
        ASSERT_EQ(r::ParseCpuMax(c.text, quota, period), c.ok) << '"' << c.text << '"';
        if (!c.ok) continue;
        EXPECT_EQ(quota, c.quota) << c.text;
        EXPECT_EQ(period, c.period) << c.text;
    }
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
