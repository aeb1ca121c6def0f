// The names of the tests' private JACK servers, and JACK's registry of
// servers that those names must never fill.
//
// JACK keeps at most eight servers in one registry for the whole machine
// (/dev/shm/jack-shm-registry), each entry a server's process id and name. A
// server that is killed (a test's time-out, a crash) leaves its entry behind
// for good, unless a server of the same name starts later: JACK then takes
// the dead entry back. So the tests' servers take their names from a small
// pool, "orvane-test-1" to "orvane-test-7", each name claimed by one process
// at a time through a lock on a file of its own. The claim is held for the
// server's life, by the test process and by the server alike (it inherits
// the lock), so a name is free again only once both are gone, however they
// ended, and the next server of that name takes its dead entry back. Seven
// names leave the eighth entry to a server of the user's own ("default").
//
// Test thread only; nothing here throws.
#pragma once

#include <QList>
#include <QString>

namespace JackNames {

constexpr int PoolSize = 7;

// "orvane-test-<index + 1>".
QString poolName(int index);
// The pool index of a name; -1 for a name outside the pool.
int poolIndex(const QString& server);
// Whether our tests name their servers so: a pool name, or the
// "orvane-test-<pid>-<n>" of earlier runs, whose dead entries are ours to
// clear.
bool isTestName(const QString& server);

// An entry of JACK's registry.
struct Entry
{
    qint64 pid = 0;
    uint uid = 0;       // the user whose server it is
    QString server;     // the server's name
    bool alive = false; // its process still runs
};

// The registry's entries now; none when it cannot be read (JACK never ran).
QList<Entry> registry();
// The entries, one a line, for a failure's message.
QString describe(const QList<Entry>& entries);

// A claim on a name of the pool.
class Claim
{
public:
    Claim() = default;
    ~Claim(); // releases
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    // Takes the first name of the pool that no other process holds, waiting
    // up to timeoutMs while all are taken; the wait ends as soon as a
    // holder lets go or ends. False, with the reason in error, at the limit.
    bool take(QString* error, int timeoutMs);
    // Takes that name if it is free; false at once otherwise.
    bool tryTake(int index);
    void release();

    bool held() const { return m_fd >= 0; }
    QString name() const { return held() ? poolName(m_index) : QString(); }
    // The lock's descriptor (closed on exec): a process started with it kept
    // open holds the claim as well. -1 when none is held.
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    int m_index = -1;
};

// An exclusive lock for the whole of the user's test runs, held while this
// object lives: the one process at a time that clears dead entries. Waits
// for the holder, however long it takes (its own work is bounded).
class CleanerLock
{
public:
    CleanerLock();
    ~CleanerLock();
    CleanerLock(const CleanerLock&) = delete;
    CleanerLock& operator=(const CleanerLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace JackNames
