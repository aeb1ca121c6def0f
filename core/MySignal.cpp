/*
 * Implements the reply hand-over: each arming is numbered under the mutex, a clear records the
 * latest number answered and wakes all waiters, and wait blocks until the number it saw on entry
 * is answered, its deadline passes or the thread's watch stops it. Pause waits on a signal nobody
 * clears.
 */
#include "MySignal.h"

#include "WaitWatch.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

MySignal::MySignal(int n) : m_n(n) {}

void MySignal::arm()
{
    m_pending = true;
    ++m_armed;
}

void MySignal::signal(bool pending)
{
    QMutexLocker lock(&m_mutex);
    if (pending) {
        arm();
        return;
    }
    m_pending = false;
    // One clear answers every arming made so far.
    m_clearedUpTo = m_armed;
    m_cleared.wakeAll();
}

bool MySignal::isOccupied() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending;
}

bool MySignal::tryOccupy()
{
    QMutexLocker lock(&m_mutex);
    if (m_pending)
        return false;
    arm();
    return true;
}

bool MySignal::wait(int ms, bool* stopped)
{
    if (stopped)
        *stopped = false;
    WaitWatch* const watch = WaitWatch::current();
    QMutexLocker lock(&m_mutex);
    // For example, with 3 armings and m_clearedUpTo at 2, this returns true once a clear sets
    // m_clearedUpTo to 3.
    const quint64 awaited = m_armed;
    const QDeadlineTimer deadline(std::chrono::milliseconds(qMax(0, ms)));
    while (m_clearedUpTo < awaited) {
        if (deadline.hasExpired())
            return false;
        if (!watch) {
            m_cleared.wait(&m_mutex, deadline);
            continue;
        }
        const QDeadlineTimer slice{std::chrono::milliseconds(WaitWatch::PollMs)};
        // The watch is asked at least every PollMs milliseconds.
        m_cleared.wait(&m_mutex, qMin(slice, deadline));
        if (m_clearedUpTo >= awaited || deadline.hasExpired())
            continue;
        // The watch may run events that touch this signal: never under the
        // lock.
        lock.unlock();
        const bool stop = watch->stopWaiting();
        lock.relock();
        if (stop && m_clearedUpTo < awaited) {
            if (stopped)
                *stopped = true;
            return false;
        }
    }
    return true;
}

bool Pause(int ms)
{
    // Armed here and cleared by nobody: the wait's own slicing is the pause.
    MySignal nothing;
    // Arming 1 is never cleared, so only the deadline or the watch ends the wait.
    nothing.signal(true);
    bool stopped = false;
    nothing.wait(ms, &stopped);
    return !stopped;
}
