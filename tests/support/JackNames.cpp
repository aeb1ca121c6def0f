#include "JackNames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace JackNames {

namespace {

// JACK's registry, as jackd 1.9 lays it out: a header of 24 bytes whose
// fifth word is the header's length, then the eight server entries, each a
// process id followed by "jack-<uid>:<server>:" in a field of 257 bytes.
constexpr const char* RegistryPath = "/dev/shm/jack-shm-registry";
constexpr quint32 RegistryMagic = 0x4a41434b; // "JACK"
constexpr int HeaderStart = 24;
constexpr int MaxServers = 8;
constexpr int NameField = 257;

const QRegularExpression& testNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^orvane-test-[0-9]+(-[0-9]+)?$"));
    return pattern;
}

// The folder of the claims: beside JACK's own files, so that they live and
// go (at a restart) with the registry.
QString claimFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
    const QString folder = QStringLiteral("%1/orvane-test-servers-%2").arg(base).arg(getuid());
    QDir().mkpath(folder);
    return folder;
}

int openLock(const QString& file)
{
    return ::open(QFile::encodeName(claimFolder() + QLatin1Char('/') + file).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

QString lockFile(int index)
{
    return QStringLiteral("%1.lock").arg(index + 1);
}

// The file of /proc for that process; empty when it cannot be read.
QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Whether the command line (arguments separated by NULs) is a jackd's
// that runs the server of that name, as JackServer starts them.
bool runsJackd(const QByteArray& cmdline, const QString& server)
{
    const QList<QByteArray> args = cmdline.split('\0');
    if (args.isEmpty() ||
        QFileInfo(QString::fromLocal8Bit(args.first())).fileName() != QLatin1String("jackd"))
        return false;
    const QByteArray name = server.toLocal8Bit();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if ((args[i] == "-n" || args[i] == "--name") && args[i + 1] == name)
            return true;
    }
    return false;
}

QString describeProcess(Entry::Process process)
{
    switch (process) {
    case Entry::Process::Gone:
        return QStringLiteral("dead");
    case Entry::Process::Server:
        return QStringLiteral("running");
    case Entry::Process::Zombie:
        return QStringLiteral("ended, not yet reaped: JACK still counts it");
    case Entry::Process::Other:
        return QStringLiteral("ended, its process id now another program's: JACK still counts it");
    }
    return QString();
}

} // namespace

QString poolName(int index)
{
    return QStringLiteral("orvane-test-%1").arg(index + 1);
}

int poolIndex(const QString& server)
{
    static const QRegularExpression pattern(QStringLiteral("^orvane-test-([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(server);
    if (!match.hasMatch())
        return -1;
    const int index = match.captured(1).toInt() - 1;
    return index >= 0 && index < PoolSize ? index : -1;
}

bool isTestName(const QString& server)
{
    return testNamePattern().match(server).hasMatch();
}

QList<Entry> registry()
{
    QList<Entry> entries;
    QFile file(QString::fromLatin1(RegistryPath));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray bytes = file.read(64 * 1024);
    const auto word = [&bytes](int at) {
        quint32 value = 0;
        std::memcpy(&value, bytes.constData() + at, sizeof value);
        return value;
    };
    if (bytes.size() < HeaderStart || word(0) != RegistryMagic)
        return entries;
    const int stride = (int(word(16)) - HeaderStart) / MaxServers;
    if (stride < int(sizeof(qint32)) + NameField || HeaderStart + MaxServers * stride > bytes.size())
        return entries;
    static const QRegularExpression prefix(QStringLiteral("^jack-([0-9]+):(.*):$"));
    for (int i = 0; i < MaxServers; ++i) {
        const int at = HeaderStart + i * stride;
        const qint32 pid = qint32(word(at));
        const QByteArray field = bytes.mid(at + 4, NameField);
        const QString name = QString::fromLocal8Bit(field.left(field.indexOf('\0')));
        if (pid == 0 && name.isEmpty())
            continue;
        Entry entry;
        entry.pid = pid;
        const QRegularExpressionMatch match = prefix.match(name);
        entry.uid = match.hasMatch() ? match.captured(1).toUInt() : uint(-1);
        entry.server = match.hasMatch() ? match.captured(2) : name;
        entry.process = processOf(pid, entry.server);
        entries.append(entry);
    }
    return entries;
}

Entry::Process processOf(qint64 pid, const QString& server)
{
    // JACK's own test: whether the id is in use at all.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return Entry::Process::Gone;
    // The state follows the command's name, which is in parentheses and may
    // hold any character: it is the field after the last ')'.
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close >= 0 && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X'))
        return Entry::Process::Zombie;
    // A server of another name may be any program; ours are jackd's, each
    // named on its command line. An empty command line is a process /proc
    // does not show us, or one that is ending: taken at its entry's word.
    if (!isTestName(server))
        return Entry::Process::Server;
    const QByteArray cmdline = procFile(pid, "cmdline");
    return cmdline.isEmpty() || runsJackd(cmdline, server) ? Entry::Process::Server : Entry::Process::Other;
}

bool nameHeld(const QList<Entry>& entries, const QString& server)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const Entry& e) { return e.held() && e.uid == getuid() && e.server == server; });
}

QString describe(const QList<Entry>& entries)
{
    QStringList lines;
    for (const Entry& e : entries)
        lines.append(QStringLiteral("  %1 (user %2, process %3, %4)")
                         .arg(e.server)
                         .arg(e.uid)
                         .arg(e.pid)
                         .arg(describeProcess(e.process)));
    return lines.join(QLatin1Char('\n'));
}

// Claim

Claim::~Claim()
{
    release();
}

bool Claim::tryTake(int index)
{
    release();
    const int fd = openLock(lockFile(index));
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_index = index;
    return true;
}

bool Claim::take(QString* error, int timeoutMs)
{
    release();
    // A holder lets go by closing its lock, or by ending: either way the
    // kernel reports the close of a file in the folder. The watch is made
    // before the first look, so that no release between the two is missed.
    const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notify < 0 || inotify_add_watch(notify, QFile::encodeName(claimFolder()).constData(), IN_CLOSE) < 0) {
        if (notify >= 0)
            ::close(notify);
        *error = QStringLiteral("cannot watch the test servers' claims: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The locks stay open while this waits: its own looks close nothing, so
    // they wake no other waiter.
    std::array<int, PoolSize> locks;
    for (int i = 0; i < PoolSize; ++i)
        locks[i] = openLock(lockFile(i));
    // A process that ends or is reaped makes no event here: while a name
    // is held only by JACK's entry, the registry is looked at again each
    // second.
    constexpr int RegistryLookMs = 1000;
    const QDeadlineTimer deadline(timeoutMs);
    QList<Entry> entries;
    for (;;) {
        bool heldByEntry = false;
        for (int i = 0; i < PoolSize && m_fd < 0; ++i) {
            if (locks[i] < 0 || flock(locks[i], LOCK_EX | LOCK_NB) != 0)
                continue;
            // Looked at under the lock: only its holder starts a server of
            // that name, so the entry can only go now, not come.
            entries = registry();
            if (nameHeld(entries, poolName(i))) {
                flock(locks[i], LOCK_UN);
                heldByEntry = true;
                continue;
            }
            m_fd = locks[i];
            m_index = i;
            locks[i] = -1;
        }
        if (m_fd >= 0 || deadline.hasExpired())
            break;
        qint64 waitMs = qMin<qint64>(deadline.remainingTime(), INT_MAX);
        if (heldByEntry)
            waitMs = qMin<qint64>(waitMs, RegistryLookMs);
        pollfd wait{notify, POLLIN, 0};
        if (poll(&wait, 1, int(waitMs)) > 0) {
            char events[4096];
            while (::read(notify, events, sizeof events) > 0) {
            }
        }
    }
    for (int fd : locks) {
        if (fd >= 0)
            ::close(fd);
    }
    ::close(notify);
    if (m_fd < 0) {
        *error = QStringLiteral("all %1 test server names stayed taken for %2 s, by other tests or by JACK's "
                                "entries of servers that ended:\n%3")
                     .arg(PoolSize)
                     .arg(timeoutMs / 1000)
                     .arg(describe(entries.isEmpty() ? registry() : entries));
    }
    return m_fd >= 0;
}

void Claim::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_index = -1;
}

// CleanerLock

CleanerLock::CleanerLock() : m_fd(openLock(QStringLiteral("cleaner.lock")))
{
    if (m_fd < 0)
        return;
    while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CleanerLock::~CleanerLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace JackNames
