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
// the lock), so the lock is free again once both are gone, however they
// ended. JACK, though, asks only whether an entry's process id is in use: a
// killed server that its parent has not reaped yet (a zombie), or whose id
// a new process has taken, still counts as running for it, and it refuses a
// new server of that name. So a name is free only once its lock is free and
// its entry, if any, names no process at all. Seven names leave the eighth
// entry to a server of the user's own ("default").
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
    // What the entry's process id stands for now.
    enum class Process
    {
        Gone,   // no process has it: a server of the entry's name takes the entry back
        Server, // the server runs (for a name of ours: a jackd of that name)
        Zombie, // the server ended but its parent has not reaped it yet
        Other,  // another program has the id now (process ids wrap)
    };

    qint64 pid = 0;
    uint uid = 0;   // the user whose server it is
    QString server; // the server's name
    Process process = Process::Gone;

    bool alive() const { return process == Process::Server; }
    // Whether JACK counts the entry as a running server's: it then refuses
    // a new server of that name, and never takes the entry back.
    bool held() const { return process != Process::Gone; }
};

// The registry's entries now; none when it cannot be read (JACK never ran).
QList<Entry> registry();
// What the process pid is for an entry of that server's name: a test
// server's is a jackd of that name; of another server's, any process that
// runs (it may be jackd, a D-Bus service or a program with a server inside).
Entry::Process processOf(qint64 pid, const QString& server);
// Whether the user's entry of that server's name is held (Entry::held).
bool nameHeld(const QList<Entry>& entries, const QString& server);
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

    // Takes the first name of the pool that is free (no other process holds
    // it, and JACK's entry of it names no process), waiting up to
    // timeoutMs while none is; the wait ends as soon as a holder lets go or
    // ends, and looks again at the registry every second. False, with the
    // reason in error, at the limit.
    bool take(QString* error, int timeoutMs);
    // Takes that name if no other process holds it, whatever JACK's entry
    // of it; false at once otherwise.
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
