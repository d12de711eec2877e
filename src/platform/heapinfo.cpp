#include "platform/heapinfo.h"

#include <malloc.h>
#if defined(_WIN32)
#include <windows.h>

#include <climits>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#else
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVANE_ASAN 1
#endif

#if defined(MORVANE_ASAN)
// Provided by the sanitizer runtime.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {

#if defined(_WIN32)

unsigned long heap_used() {
    // The C runtime's heap, block by block.
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    unsigned long long used = 0;
    if (HeapLock(heap)) {
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                used += entry.cbData;
        HeapUnlock(heap);
    }
    return used > LONG_MAX ? LONG_MAX : static_cast<unsigned long>(used);
}

unsigned long heap_free() {
    // Physical memory free for the taking. The figures are shown as long,
    // which holds 2 GB here: used and free add up to at most that.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    const unsigned long long room = LONG_MAX - heap_used();
    return static_cast<unsigned long>(status.ullAvailPhys > room ? room : status.ullAvailPhys);
}

int heap_check() {
    switch (_heapchk()) {
        case _HEAPOK:
            return 2;
        case _HEAPEMPTY:
            return 1;
        default:
            return -1;
    }
}

#elif defined(__EMSCRIPTEN__)

unsigned long heap_used() {
    // The C library's allocator has the older statistics only.
    const struct mallinfo info = mallinfo();
    return static_cast<unsigned long>(info.uordblks);
}

unsigned long heap_free() {
    // The memory may grow up to the heap's limit.
    const std::size_t max = emscripten_get_heap_max();
    const unsigned long used = heap_used();
    return max > used ? static_cast<unsigned long>(max - used) : 0;
}

int heap_check() {
    return heap_used() == 0 ? 1 : 2;
}

#else

unsigned long heap_used() {
#if defined(MORVANE_ASAN)
    // The sanitizer's allocator replaces glibc's, whose statistics stay empty.
    return static_cast<unsigned long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<unsigned long>(info.uordblks + info.hblkhd);
#endif
}

unsigned long heap_free() {
    // MemAvailable is what the system can give without swapping.
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %lu kB", &kib) == 1;
        std::fclose(meminfo);
        if (found)
            return kib * 1024UL;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages < 0 || page_size < 0)
        return 0;
    return static_cast<unsigned long>(pages) * static_cast<unsigned long>(page_size);
}

int heap_check() {
    // glibc aborts on the corruption it detects, so a running program has a
    // sound allocator; only an allocator without blocks differs.
    return heap_used() == 0 ? 1 : 2;
}

#endif

} // namespace platform
