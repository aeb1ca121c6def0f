// A one-shot hand-over between a thread that waits for a reply and the thread
// that receives it.
#pragma once

#include <QMutex>
#include <QWaitCondition>

// The requesting thread arms the signal (signal(true) or tryOccupy()), sends
// its request and waits; the receive thread clears it (signal(false)) when the
// reply is in. The wait blocks on a condition variable, so it works on any
// thread, event loop or not, and a clear that comes before the wait is not lost.
// A thread with a watch in force (WaitWatch.h) is not held for the whole time:
// the watch is asked between short slices of the wait, may run the thread's
// events (a progress window, its Cancel) and may end the wait early. The reply
// still wakes the waiter from the receive thread, whatever the watch does.
class MySignal
{
public:
    // n is accepted for the callers that pass it; the wait needs no tuning.
    explicit MySignal(int n = 10);
    MySignal(const MySignal&) = delete;
    MySignal& operator=(const MySignal&) = delete;

    // true arms (a reply is awaited); false clears and wakes the waiter.
    void signal(bool pending);
    bool isOccupied() const;
    // Arms the signal unless it is armed already, in one step: of two threads
    // trying at once, exactly one gets true.
    bool tryOccupy();
    // True when the latest arming has been cleared, before the call or within
    // ms milliseconds; false on timeout, or when the thread's watch stopped
    // the wait first (then *stopped is set true, when given). A reply that
    // came while the watch ran counts as answered. A negative ms does not wait.
    bool wait(int ms, bool* stopped = nullptr);

    int count() const { return m_n; }

private:
    void arm();

    const int m_n;
    // All below: armed by the requesting thread, cleared by the receive thread.
    mutable QMutex m_mutex;
    QWaitCondition m_cleared;
    bool m_pending = false;
    // Counting arms and recording which one was cleared lets a waiter tell that
    // its own arming was answered even if the signal was armed again before it
    // woke.
    quint64 m_armed = 0;
    quint64 m_clearedUpTo = 0;
};

// Holds the calling thread for ms milliseconds: a wait for a reply that never
// comes. A watch in force is asked as a wait asks it, so its window shows
// and stays painted, and its Cancel ends the pause there. True when the
// pause ran its whole time, false when the watch stopped it. A thread
// without a watch sleeps, as Sleep does.
bool Pause(int ms);
