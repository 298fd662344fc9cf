/*
 * Answers a worker pool's questions through Win32; std::thread holds a pthread here, so its
 * Windows handle is fetched from that.
 */
#include <pthread.h>
#include <windows.h>

#include "platform/thread/worker_thread.h"

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // One bit stands for one processor, so a mask of 0xF counts as 4. The mask is zero when the
    // process has threads in several processor groups, and the fallback answers then.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(__builtin_popcountll(process));
    }
    return std::thread::hardware_concurrency();
}

void NameThisThread(const std::string& name) {
    // Looked up at run time: Windows has it from 10 version 1607, and the MinGW headers here
    // do not declare it.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    // On a system without the function the thread simply stays unnamed.
    if (setDescription != nullptr) {
        const std::wstring wide(name.begin(), name.end());  // the names are ASCII
        setDescription(GetCurrentThread(), wide.c_str());
    }
}

double ThreadCpuSeconds(std::thread& thread) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!thread.joinable() || !GetThreadTimes(pthread_gethandle(thread.native_handle()), &created,
                                              &exited, &kernel, &user)) {
        return -1;
    }
    const auto ticks = [](const FILETIME& t) {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Time in the kernel and in user code both count: 5,000,000 and 10,000,000 ticks make 1.5
    // seconds.
    return double(ticks(kernel) + ticks(user)) / 1e7;  // 100-nanosecond ticks
}
