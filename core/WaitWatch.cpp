#include "WaitWatch.h"

#include <vector>

namespace {

// Each thread's own, innermost last: a wait only ever asks the watch of the
// thread it blocks.
thread_local std::vector<WaitWatch*> inForce;

} // namespace

WaitWatch* WaitWatch::current()
{
    return inForce.empty() ? nullptr : inForce.back();
}

bool WaitWatch::stopAsked()
{
    WaitWatch* const watch = current();
    return watch && watch->stopWaiting();
}

WaitWatch::Scope::Scope(WaitWatch* watch) : m_watch(watch)
{
    inForce.push_back(watch);
}

WaitWatch::Scope::~Scope()
{
    // Scopes held by longer-lived objects may end out of order: each takes
    // only its own entry away, so the others stay in force.
    for (auto it = inForce.rbegin(); it != inForce.rend(); ++it) {
        if (*it == m_watch) {
            inForce.erase(std::next(it).base());
            return;
        }
    }
}
