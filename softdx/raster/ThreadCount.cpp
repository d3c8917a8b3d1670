// softdx/raster/ThreadCount.cpp: the default thread count's rule, and reading the
// process's CPU budget from the kernel (affinity mask, cgroup v2 cpu.max up the
// cgroup's ancestors, cgroup v1's cfs quota as a fallback).
#include "raster/ThreadCount.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "raster/ThreadPool.h"

namespace softdx::raster {

int UsableCpus(const CpuBudget& b) {
    // Every bound that is known (above 0) can only lower the count.
    const int64_t quotaCpus = b.quota > 0 && b.period > 0 ? std::max<int64_t>(b.quota / b.period, 1) : 0;
    int64_t usable = 0;
    for (int64_t bound : {int64_t(b.hardware), int64_t(b.affinity), quotaCpus})
        if (bound > 0) usable = usable ? std::min(usable, bound) : bound;
    return usable ? int(std::min<int64_t>(usable, kMaxThreads)) : 1;
}

int DefaultThreadsFor(const CpuBudget& b) {
    // Two drawing threads were measured no faster than one through the module (the
    // caller's own work per draw is not shared), so two usable CPUs or fewer draw
    // each call at once: the default is never slower than one thread.
    const int usable = UsableCpus(b);
    return usable <= 2 ? 1 : std::min(usable, kMaxDefaultThreads);
}

namespace {

bool ParseCount(std::string_view s, int64_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

int AffinityCount() {
    // Machines of more than CPU_SETSIZE CPUs need a larger set: grow until it fits.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(size_t(cpus));
        if (!set) return 0;
        const size_t size = CPU_ALLOC_SIZE(size_t(cpus));
        CPU_ZERO_S(size, set);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int n = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return n;
        if (errno != EINVAL) return 0;
    }
    return 0;
}

// Whether a comma-separated list ("cpu,cpuacct") names the controller.
bool Names(std::string_view list, std::string_view controller) {
    while (!list.empty()) {
        const size_t comma = std::min(list.find(','), list.size());
        if (list.substr(0, comma) == controller) return true;
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return false;
}

// The process's cgroup path for a controller in /proc/self/cgroup: v2's "0::/path"
// when controller is empty, else the v1 line whose list names it.
std::string CgroupPath(const std::string& root, std::string_view controller) {
    std::istringstream lines(ReadFile(root + "/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string_view id = std::string_view(line).substr(0, a),
                               list = std::string_view(line).substr(a + 1, b - a - 1);
        if (controller.empty() ? id == "0" && list.empty() : Names(list, controller)) return line.substr(b + 1);
    }
    return {};
}

// A cpu.max line ("max 100000", "150000 100000") into quota and period; false
// for anything else. "max" gives a quota of 0 (no limit).
bool ParseCpuMax(std::string_view text, int64_t& quota, int64_t& period) {
    text = Trim(text);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view q = text.substr(0, space), p = text.substr(space + 1);
    if (!ParseCount(p, period) || period <= 0) return false;
    if (q == "max") {
        quota = 0;
        return true;
    }
    return ParseCount(q, quota) && quota > 0;
}

// cgroup v2: the tightest cpu.max from the process's cgroup up to the root (a
// parent's limit binds its children too).
void ReadCgroup2(const std::string& root, int64_t& quota, int64_t& period) {
    std::string path = CgroupPath(root, "");
    if (path.empty() || path[0] != '/') return;
    for (;;) {
        int64_t q = 0, p = 0;
        if (ParseCpuMax(ReadFile(root + "/sys/fs/cgroup" + path + "/cpu.max"), q, p) && q > 0 &&
            (quota <= 0 || double(q) / double(p) < double(quota) / double(period))) {
            quota = q;
            period = p;
        }
        if (path == "/") break;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// cgroup v1: the cfs quota of the process's cpu cgroup.
void ReadCgroup1(const std::string& root, int64_t& quota, int64_t& period) {
    const std::string path = CgroupPath(root, "cpu");
    for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
        // Inside a container the cgroup's own folder is the mount's root.
        for (const std::string& folder : {root + mount + path, root + mount}) {
            int64_t q = 0, p = 0;
            if (ParseCount(Trim(ReadFile(folder + "/cpu.cfs_quota_us")), q) &&
                ParseCount(Trim(ReadFile(folder + "/cpu.cfs_period_us")), p)) {
                if (q > 0 && p > 0) {
                    quota = q;
                    period = p;
                }
                return;
            }
        }
    }
}

}  // namespace

void ReadCgroupQuota(const std::string& root, int64_t& quota, int64_t& period) {
    quota = period = 0;
    ReadCgroup2(root, quota, period);
    if (quota <= 0) ReadCgroup1(root, quota, period);
}

CpuBudget ProcessCpuBudget() {
    CpuBudget b;
    b.hardware = int(std::thread::hardware_concurrency());
    b.affinity = AffinityCount();
    ReadCgroupQuota("", b.quota, b.period);
    return b;
}

}  // namespace softdx::raster
