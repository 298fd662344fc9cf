/*
 * Answers a worker pool's questions through the scheduler and pthreads.
 */
#include <pthread.h>
#include <sched.h>

#include <ctime>

#include "platform/thread/worker_thread.h"

unsigned UsableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Counts the affinity mask, not the machine: a process pinned to 2 of 16 processors gets 2.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return std::thread::hardware_concurrency();
}

void NameThisThread(const std::string& name) {
    // A longer name would make the call fail and set nothing, so it is cut first.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock{};
    timespec used{};
    // A thread that was joined or never started has no valid handle to ask about, so joinable
    // comes first.
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0) {
        return -1;
    }
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}
