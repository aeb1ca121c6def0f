#include "WorkCost.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_HEAP_HOOKS 1
#endif
#endif

#ifdef ORVANE_HEAP_HOOKS
// The sanitizer runtime's allocator interface (declared here: not every
// compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace {

// Every lseek of the process, counted on its way to the kernel.
std::atomic<qint64> g_seeks{0};

} // namespace

// The process's own lseek and lseek64 (Qt's file engine calls both): these
// stand before the C library's, count the call and make it.
extern "C" off_t lseek(int fd, off_t offset, int whence) noexcept
{
    g_seeks.fetch_add(1, std::memory_order_relaxed);
    return off_t(syscall(SYS_lseek, fd, offset, whence));
}

extern "C" off64_t lseek64(int fd, off64_t offset, int whence) noexcept
{
    g_seeks.fetch_add(1, std::memory_order_relaxed);
    return off64_t(syscall(SYS_lseek, fd, offset, whence));
}

namespace {

// A field of /proc/self/io ("syscr", "rchar"); -1 when absent. Read with
// plain calls, so that no allocation falls inside a measure.
void readIo(qint64& reads, qint64& bytes)
{
    reads = bytes = -1;
    char text[1024];
    const int fd = ::open("/proc/self/io", O_RDONLY);
    if (fd < 0)
        return;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return;
    text[n] = '\0';
    const auto field = [&](const char* key) -> qint64 {
        const char* at = strstr(text, key);
        return at ? strtoll(at + strlen(key), nullptr, 10) : -1;
    };
    reads = field("syscr:");
    bytes = field("rchar:");
}

#ifdef ORVANE_HEAP_HOOKS
// Written by every thread's allocations while armed.
std::atomic<bool> g_armed{false};
std::atomic<qint64> g_live{0};
std::atomic<qint64> g_peak{0};
std::atomic<qint64> g_count{0};

void onMalloc(const volatile void*, size_t size)
{
    if (!g_armed.load(std::memory_order_relaxed))
        return;
    g_count.fetch_add(1, std::memory_order_relaxed);
    const qint64 live = g_live.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

// Runs before the block is given back: its size is still known.
void onFree(const volatile void* p)
{
    if (p && g_armed.load(std::memory_order_relaxed))
        g_live.fetch_sub(qint64(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

// The runtime keeps a few hook pairs and never removes one: installed once.
bool installHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}
#endif

} // namespace

bool WorkCost::watchesHeap()
{
#ifdef ORVANE_HEAP_HOOKS
    return installHooks();
#else
    return false;
#endif
}

WorkCost MeasureWork(const std::function<void()>& work)
{
    WorkCost cost;
#ifdef ORVANE_HEAP_HOOKS
    const bool heap = WorkCost::watchesHeap();
    g_live = 0;
    g_peak = 0;
    g_count = 0;
    g_armed = heap;
#endif
    qint64 reads = 0;
    qint64 bytes = 0;
    readIo(reads, bytes);
    const qint64 seeks = g_seeks;
    work();
    cost.seeks = g_seeks - seeks;
    qint64 readsAfter = 0;
    qint64 bytesAfter = 0;
    readIo(readsAfter, bytesAfter);
#ifdef ORVANE_HEAP_HOOKS
    g_armed = false;
    if (heap) {
        cost.peakHeap = g_peak;
        cost.allocations = g_count;
    }
#endif
    if (reads >= 0 && readsAfter >= 0) {
        // Less the read of the counts themselves.
        cost.reads = readsAfter - reads - 1;
        cost.bytesRead = bytesAfter - bytes;
    }
    return cost;
}
