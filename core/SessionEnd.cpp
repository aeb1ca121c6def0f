#include "SessionEnd.h"

#include <atomic>

namespace {

// Written by the signal handler and the GUI thread, read by every thread.
std::atomic<bool> asked{false};
// Written by the GUI thread around its event loop, read by every thread.
std::atomic<bool> loopRunning{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written by a signal handler");

} // namespace

bool SessionEnd::isAsked()
{
    return asked.load();
}

void SessionEnd::setAsked(bool value)
{
    asked.store(value);
}

bool SessionEnd::isLoopRunning()
{
    return loopRunning.load();
}

void SessionEnd::setLoopRunning(bool running)
{
    loopRunning.store(running);
}

bool SessionEnd::silencesInstrument()
{
    return asked.load() && !loopRunning.load();
}
