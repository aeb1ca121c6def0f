// What a piece of work costs the process, in counts that do not depend on
// how fast or how loaded the machine is, so that a test may bound them: the
// calls that reached a file (the kernel's count of read calls and of the
// bytes they brought; the seeks, counted here on their way to the kernel)
// and, in the sanitizer build, the heap the work took at its peak and the
// blocks it allocated (the allocator's own hooks).
//
// The counts are the whole process's: nothing else may run while the work
// does. The heap counts are -1 in a build without the sanitizers. A program
// that measures with this counts every lseek it makes, on any thread.
#pragma once

#include <QtGlobal>

#include <functional>

struct WorkCost
{
    qint64 reads = -1;       // read calls of the process
    qint64 bytesRead = -1;   // the bytes they brought
    qint64 seeks = 0;        // lseek calls of the process
    qint64 peakHeap = -1;    // the highest the heap rose above where it stood
    qint64 allocations = -1; // blocks allocated

    // Whether the heap counts were taken (the sanitizer build).
    static bool watchesHeap();
};

WorkCost MeasureWork(const std::function<void()>& work);
