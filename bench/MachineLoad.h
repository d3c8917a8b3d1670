// bench/MachineLoad.h: the machine under the bench: memcpy's rate on 1 to n
// threads (the ceiling that thread scaling is measured against), one busy process
// per CPU (the contended column), and the calling thread's CPU mask (pinning).
#pragma once

#include <sys/types.h>

#include <vector>

namespace bench {

// The CPUs in the calling thread's affinity mask.
std::vector<int> AllowedCpus();

// Confines the calling thread, and the threads it starts from now on, to these CPUs.
bool UseCpus(const std::vector<int>& cpus);

// GB/s of memcpy on `threads` threads started at once (the caller one of them),
// each copying a frame-sized buffer of its own (the display's own working set).
double MemcpyRate(int threads);

// One process spinning on each of the CPUs for as long as this lives, as a busy
// machine beside a game: the bench's threads share every core with one of them.
class BusyCpus {
public:
    explicit BusyCpus(const std::vector<int>& cpus);
    ~BusyCpus();
    BusyCpus(const BusyCpus&) = delete;
    BusyCpus& operator=(const BusyCpus&) = delete;

private:
    std::vector<pid_t> pids_;
};

}  // namespace bench
