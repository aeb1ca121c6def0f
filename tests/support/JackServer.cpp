#include "JackServer.h"

#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <rtmidi/rtmidi_c.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the server of that name takes a client now.
bool serverAnswers(const QString& server);

// The longest wait for a name of the pool or for room in JACK's registry:
// other tests hold them while they run, and ctest ends a test after 300 s.
constexpr int RoomWaitMs = 240000;
// What jackd says when JACK's registry has no room for it.
constexpr const char* RegistryFull = "Too many servers already active";
// What jackd says when the registry's entry of its name is held.
constexpr const char* AlreadyActive = "server already active";
// JACK's folder: each server keeps its files there while it runs.
constexpr const char* JackFolder = "/dev/shm";

// The servers' logs are this process's own: the pool's names are the same
// for every user and checkout on the machine, and a run that shares /tmp
// but not JACK's registry (another container, another user) must neither
// write into nor remove the log a failure here quotes. Gone at exit.
QString logPathOf(const QString& server)
{
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("orvane-jack-logs-XXXXXX")));
    if (!folder.isValid())
        return QDir::temp().filePath(QStringLiteral("orvane-jack-%1-%2.log").arg(getpid()).arg(server));
    return QDir(folder.path()).filePath(server + QStringLiteral(".log"));
}

QString readLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

// Whether the server of that name takes clients; jack_wait comes with jackd.
bool serverUp(const QString& server)
{
    const QString jackWait = QStandardPaths::findExecutable(QStringLiteral("jack_wait"));
    if (jackWait.isEmpty())
        return serverAnswers(server);
    QProcess check;
    check.start(jackWait, {QStringLiteral("-c"), QStringLiteral("-s"), server});
    check.waitForFinished(30000);
    // "running" or "not running"; both with exit code 0.
    return check.readAllStandardOutput().trimmed() == "running";
}

// Starts jackd with args and waits up to timeoutMs until the server named
// server takes clients; keepFd, when not -1, stays open in it. Its process
// id, or -1 with the reason in error.
pid_t runJackd(const QList<QByteArray>& args, const QString& server, const QString& log, int keepFd,
               int timeoutMs, QString* error)
{
    pid_t pid = StartServerProcess(args, log.toLocal8Bit(), keepFd);
    if (pid < 0) {
        *error = QStringLiteral("cannot start jackd");
        return -1;
    }
    // The process's descriptor turns readable when it ends: a server that
    // stops is seen at once.
    const int ended = int(syscall(SYS_pidfd_open, pid, 0));
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer deadline(timeoutMs);
    bool up = false;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *error =
                QStringLiteral("jackd stopped after %1 s: %2").arg(waited.elapsed() / 1000).arg(readLog(log));
            pid = -1;
            break;
        }
        up = serverUp(server);
        if (up || deadline.hasExpired())
            break;
        // Asked again in a moment, or at once when the server ends.
        pollfd watch{ended, POLLIN, 0};
        poll(&watch, 1, 100);
    }
    if (ended >= 0)
        ::close(ended);
    if (pid > 0 && !up) {
        *error = QStringLiteral("jackd did not come up: no client taken in %1 s of waiting: %2")
                     .arg(waited.elapsed() / 1000)
                     .arg(readLog(log));
        StopServerProcess(pid);
    }
    return pid;
}

} // namespace

// JackServer

JackServer::JackServer() = default;

JackServer::JackServer(const QString& name) : m_pooled(false), m_name(name) {}

JackServer::~JackServer()
{
    stop();
}

QString JackServer::log() const
{
    return readLog(m_log);
}

bool JackServer::start(QString* error, int timeoutMs)
{
    stop();
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    if (jackd.isEmpty()) {
        *error = QStringLiteral("jackd is not installed");
        return false;
    }
    qputenv("JACK_NO_START_SERVER", "1");
    // Dummy driver: no sound hardware and no device reservation needed.
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");

    // A server that stops, anywhere, takes its files from JACK's folder:
    // what a start waits for while the registry is full. Watched before the
    // first try, so that no stop in between is missed.
    const int stopped = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (stopped >= 0)
        inotify_add_watch(stopped, JackFolder, IN_DELETE);
    const QDeadlineTimer roomDeadline(RoomWaitMs);
    for (;;) {
        if (m_pooled && !m_claim.held()) {
            QString taken;
            if (!m_claim.take(&taken, 0)) {
                waitNotice(taken);
                if (!m_claim.take(error, int(roomDeadline.remainingTime())))
                    break;
            }
            m_name = m_claim.name();
        }
        m_log = logPathOf(m_name);
        qputenv("JACK_DEFAULT_SERVER", m_name.toLocal8Bit());
        QList<QByteArray> args{jackd.toLocal8Bit(), m_realtime ? "--realtime" : "--no-realtime", "-n",
                               m_name.toLocal8Bit()};
        if (m_synchronous)
            args += QList<QByteArray>{"-S", "-t", QByteArray::number(SynchronousTimeoutMs)};
        args += QList<QByteArray>{"-d", "dummy", "-r", "48000", "-p", QByteArray::number(m_period)};

        if (m_pooled)
            clearDeadEntries();
        m_pid = runJackd(args, m_name, m_log, m_claim.descriptor(), timeoutMs, error);
        if (m_pid > 0 || !m_pooled)
            break;
        const QList<JackNames::Entry> entries = JackNames::registry();
        if (error->contains(QLatin1String(AlreadyActive))) {
            // The name's entry came to be held between the claim's look and
            // jackd's (a process took the dead server's id): another name is
            // taken, the claim passing over this one while it is held. When
            // the registry shows no such entry, there is nothing to wait for.
            if (roomDeadline.hasExpired() || !JackNames::nameHeld(entries, m_name)) {
                *error += QStringLiteral("\nJACK's registry:\n") + JackNames::describe(entries);
                break;
            }
            waitNotice(QStringLiteral("JACK still counts a server of the name %1 as running:\n%2")
                           .arg(m_name, JackNames::describe(entries)));
            m_claim.release();
            continue;
        }
        if (!error->contains(QLatin1String(RegistryFull)))
            break;
        // Full of others' servers: one that runs may stop, and an ended test
        // server still counted (not yet reaped) may go, its entry then ours
        // to clear. Dead entries of others never go.
        const bool oneMayGo = std::any_of(entries.cbegin(), entries.cend(), [](const JackNames::Entry& e) {
            return e.alive() || (e.held() && e.uid == getuid() && JackNames::isTestName(e.server));
        });
        const bool oneEnded = std::any_of(entries.cbegin(), entries.cend(),
                                          [](const JackNames::Entry& e) { return e.held() && !e.alive(); });
        if (!oneMayGo || stopped < 0 || roomDeadline.hasExpired()) {
            *error += QStringLiteral("\nJACK's registry:\n") + JackNames::describe(entries);
            break;
        }
        waitNotice(QStringLiteral("JACK's registry is full:\n") + JackNames::describe(entries));
        // A reaped process makes no event: looked at again each second then.
        qint64 waitMs = roomDeadline.remainingTime();
        if (oneEnded)
            waitMs = qMin<qint64>(waitMs, 1000);
        pollfd wait{stopped, POLLIN, 0};
        if (poll(&wait, 1, int(waitMs)) > 0) {
            char events[4096];
            while (::read(stopped, events, sizeof events) > 0) {
            }
        }
    }
    if (stopped >= 0)
        ::close(stopped);
    if (m_pid < 0) {
        stop();
        return false;
    }
    return true;
}

void JackServer::waitNotice(const QString& why) const
{
    // A test that runs slow says what it waited for.
    if (m_waitNotice)
        m_waitNotice(why);
    else
        qInfo("The test's JACK server waits: %s", qPrintable(why));
}

void JackServer::stop()
{
    StopServerProcess(m_pid);
    if (!m_log.isEmpty())
        QFile::remove(m_log);
    m_claim.release();
}

void JackServer::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

pid_t JackServer::killUnreaped()
{
    if (m_pid <= 0)
        return -1;
    const pid_t pid = m_pid;
    ::kill(pid, SIGKILL);
    // Waits for the end and leaves the process as it is, a zombie.
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_claim.release();
    return pid;
}

int JackServer::clearDeadEntries()
{
    const auto deadTestEntries = [] {
        QList<JackNames::Entry> dead = JackNames::registry();
        dead.removeIf([](const JackNames::Entry& e) {
            return e.held() || e.uid != getuid() || !JackNames::isTestName(e.server);
        });
        return dead;
    };
    if (deadTestEntries().isEmpty())
        return 0;
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    if (jackd.isEmpty())
        return 0;
    // One process at a time; the others find the entries gone.
    const JackNames::CleanerLock cleaner;
    int cleared = 0;
    for (const JackNames::Entry& entry : deadTestEntries()) {
        JackNames::Claim claim;
        // A claimed name's entry is its holder's: its server takes it back.
        const int index = JackNames::poolIndex(entry.server);
        if (index >= 0 && !claim.tryTake(index))
            continue;
        QString error;
        const QString log = logPathOf(entry.server);
        pid_t pid =
            runJackd({jackd.toLocal8Bit(), "--no-realtime", "-n", entry.server.toLocal8Bit(), "-d", "dummy"},
                     entry.server, log, claim.descriptor(), StartMs, &error);
        if (pid > 0) {
            StopServerProcess(pid);
            qInfo("JACK's entry of the dead test server %s is cleared", qPrintable(entry.server));
            ++cleared;
        } else {
            qWarning("JACK's entry of the dead test server %s stays: %s", qPrintable(entry.server),
                     qPrintable(error));
        }
        QFile::remove(log);
    }
    return cleared;
}

// JackMidiPeer

namespace {

// RtMidi's C interface, looked up in the RtMidi library that our MIDI layer
// already loaded; the tests do not link RtMidi themselves.
struct RtMidiC
{
    decltype(&rtmidi_in_create) inCreate = nullptr;
    decltype(&rtmidi_in_free) inFree = nullptr;
    decltype(&rtmidi_in_ignore_types) inIgnoreTypes = nullptr;
    decltype(&rtmidi_in_set_callback) inSetCallback = nullptr;
    decltype(&rtmidi_in_cancel_callback) inCancelCallback = nullptr;
    decltype(&rtmidi_out_create) outCreate = nullptr;
    decltype(&rtmidi_out_free) outFree = nullptr;
    decltype(&rtmidi_out_send_message) outSend = nullptr;
    decltype(&rtmidi_open_virtual_port) openVirtual = nullptr;
    decltype(&rtmidi_close_port) closePort = nullptr;

    bool ok() const
    {
        return inCreate && inFree && inIgnoreTypes && inSetCallback && inCancelCallback && outCreate &&
               outFree && outSend && openVirtual && closePort;
    }
};

template <typename F>
void resolve(void* lib, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
}

const RtMidiC& rtmidi()
{
    static const RtMidiC api = [] {
        RtMidiC c;
        void* lib = dlopen("librtmidi.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("librtmidi.so", RTLD_NOW);
        if (!lib)
            return c;
        resolve(lib, c.inCreate, "rtmidi_in_create");
        resolve(lib, c.inFree, "rtmidi_in_free");
        resolve(lib, c.inIgnoreTypes, "rtmidi_in_ignore_types");
        resolve(lib, c.inSetCallback, "rtmidi_in_set_callback");
        resolve(lib, c.inCancelCallback, "rtmidi_in_cancel_callback");
        resolve(lib, c.outCreate, "rtmidi_out_create");
        resolve(lib, c.outFree, "rtmidi_out_free");
        resolve(lib, c.outSend, "rtmidi_out_send_message");
        resolve(lib, c.openVirtual, "rtmidi_open_virtual_port");
        resolve(lib, c.closePort, "rtmidi_close_port");
        return c;
    }();
    return api;
}

} // namespace

JackMidiPeer::~JackMidiPeer()
{
    close();
}

bool JackMidiPeer::open(const QString& inClient, const QString& outClient, QString* error)
{
    close();
    const RtMidiC& api = rtmidi();
    if (!api.ok()) {
        *error = QStringLiteral("RtMidi's C interface is not available");
        return false;
    }
    m_inClient = inClient;
    m_outClient = outClient;

    m_in = api.inCreate(RTMIDI_API_UNIX_JACK, inClient.toUtf8().constData(), 1000);
    if (!m_in || !m_in->ok) {
        *error = QStringLiteral("no JACK input client");
        close();
        return false;
    }
    api.inIgnoreTypes(m_in, false, false, false);
    api.inSetCallback(m_in, &JackMidiPeer::onMessage, this);
    api.openVirtual(m_in, "in");
    if (!m_in->ok) {
        *error = QStringLiteral("no JACK input port");
        close();
        return false;
    }

    m_out = api.outCreate(RTMIDI_API_UNIX_JACK, outClient.toUtf8().constData());
    if (!m_out || !m_out->ok) {
        *error = QStringLiteral("no JACK output client");
        close();
        return false;
    }
    api.openVirtual(m_out, "out");
    if (!m_out->ok) {
        *error = QStringLiteral("no JACK output port");
        close();
        return false;
    }
    return true;
}

void JackMidiPeer::close()
{
    const RtMidiC& api = rtmidi();
    if (m_in) {
        api.inCancelCallback(m_in);
        api.closePort(m_in);
        api.inFree(m_in);
        m_in = nullptr;
    }
    if (m_out) {
        api.closePort(m_out);
        api.outFree(m_out);
        m_out = nullptr;
    }
}

bool JackMidiPeer::send(const QByteArray& message)
{
    if (!m_out)
        return false;
    rtmidi().outSend(m_out, reinterpret_cast<const unsigned char*>(message.constData()), int(message.size()));
    return m_out->ok;
}

QList<QByteArray> JackMidiPeer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void JackMidiPeer::onMessage(double, const unsigned char* message, size_t size, void* userData)
{
    auto* peer = static_cast<JackMidiPeer*>(userData);
    QMutexLocker lock(&peer->m_mutex);
    peer->m_received.append(QByteArray(reinterpret_cast<const char*>(message), qsizetype(size)));
}

// JackMidiSender

namespace {

// The JACK calls of the sender, looked up in the JACK library that RtMidi
// (and so our MIDI layer) already loaded, as for RtMidi's C interface above.
struct JackC
{
    decltype(&jack_client_open) clientOpen = nullptr;
    decltype(&jack_client_close) clientClose = nullptr;
    decltype(&jack_port_register) portRegister = nullptr;
    decltype(&jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&jack_activate) activate = nullptr;
    decltype(&jack_deactivate) deactivate = nullptr;
    decltype(&jack_port_get_buffer) portGetBuffer = nullptr;
    decltype(&jack_midi_clear_buffer) midiClearBuffer = nullptr;
    decltype(&jack_midi_max_event_size) midiMaxEventSize = nullptr;
    decltype(&jack_midi_event_reserve) midiEventReserve = nullptr;
    decltype(&jack_get_uuid_for_client_name) uuidForClientName = nullptr;
    decltype(&jack_free) free = nullptr;

    bool ok() const
    {
        return clientOpen && clientClose && portRegister && setProcessCallback && activate && deactivate &&
               portGetBuffer && midiClearBuffer && midiMaxEventSize && midiEventReserve &&
               uuidForClientName && free;
    }
};

const JackC& jack()
{
    static const JackC api = [] {
        JackC c;
        void* lib = dlopen("libjack.so.0", RTLD_NOW);
        if (!lib)
            return c;
        resolve(lib, c.clientOpen, "jack_client_open");
        resolve(lib, c.clientClose, "jack_client_close");
        resolve(lib, c.portRegister, "jack_port_register");
        resolve(lib, c.setProcessCallback, "jack_set_process_callback");
        resolve(lib, c.activate, "jack_activate");
        resolve(lib, c.deactivate, "jack_deactivate");
        resolve(lib, c.portGetBuffer, "jack_port_get_buffer");
        resolve(lib, c.midiClearBuffer, "jack_midi_clear_buffer");
        resolve(lib, c.midiMaxEventSize, "jack_midi_max_event_size");
        resolve(lib, c.midiEventReserve, "jack_midi_event_reserve");
        resolve(lib, c.uuidForClientName, "jack_get_uuid_for_client_name");
        resolve(lib, c.free, "jack_free");
        return c;
    }();
    return api;
}

bool serverAnswers(const QString& server)
{
    const JackC& api = jack();
    if (!api.ok())
        return false;
    jack_client_t* probe = api.clientOpen("probe", JackOptions(JackNoStartServer | JackServerName), nullptr,
                                          server.toLocal8Bit().constData());
    if (!probe)
        return false;
    api.clientClose(probe);
    return true;
}

} // namespace

bool JackServer::hasClient(const QString& client)
{
    const JackC& api = jack();
    if (!api.ok())
        return false;
    jack_client_t* probe = api.clientOpen("probe", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    char* uuid = api.uuidForClientName(probe, client.toUtf8().constData());
    if (uuid)
        api.free(uuid);
    api.clientClose(probe);
    return uuid != nullptr;
}

JackMidiSender::~JackMidiSender()
{
    close();
}

bool JackMidiSender::open(const QString& client, QString* error)
{
    close();
    const JackC& api = jack();
    if (!api.ok()) {
        *error = QStringLiteral("the JACK library is not available");
        return false;
    }
    m_client = client;
    m_jack = api.clientOpen(client.toUtf8().constData(), JackNoStartServer, nullptr);
    if (!m_jack) {
        *error = QStringLiteral("no JACK client %1").arg(client);
        return false;
    }
    m_port = api.portRegister(m_jack, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!m_port || api.setProcessCallback(m_jack, &JackMidiSender::onProcess, this) != 0 ||
        api.activate(m_jack) != 0) {
        *error = QStringLiteral("cannot start the JACK client %1").arg(client);
        close();
        return false;
    }
    return true;
}

void JackMidiSender::close()
{
    if (m_jack) {
        jack().deactivate(m_jack);
        jack().clientClose(m_jack);
        m_jack = nullptr;
        m_port = nullptr;
    }
    std::lock_guard lock(m_queueMutex);
    m_bytes.clear();
    m_messages.clear();
    m_next = 0;
}

bool JackMidiSender::send(const QList<QByteArray>& messages)
{
    if (!m_jack)
        return false;
    std::lock_guard lock(m_queueMutex);
    for (const QByteArray& m : messages) {
        m_messages.emplace_back(int(m_bytes.size()), int(m.size()));
        m_bytes.insert(m_bytes.end(), m.cbegin(), m.cend());
    }
    return true;
}

bool JackMidiSender::allSent() const
{
    std::lock_guard lock(m_queueMutex);
    return m_next == m_messages.size();
}

int JackMidiSender::onProcess(unsigned int frames, void* self)
{
    static_cast<JackMidiSender*>(self)->process(frames);
    return 0;
}

void JackMidiSender::process(unsigned int frames)
{
    ++m_cycles;
    const JackC& api = jack();
    void* buffer = api.portGetBuffer(m_port, frames);
    api.midiClearBuffer(buffer);
    // The JACK thread must not wait: what cannot be taken now goes next cycle.
    std::unique_lock lock(m_queueMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const size_t whole = api.midiMaxEventSize(buffer);
    while (m_next < m_messages.size()) {
        const auto [offset, size] = m_messages[m_next];
        if (size_t(size) > api.midiMaxEventSize(buffer)) {
            // Larger than an empty buffer holds: it can never go.
            if (size_t(size) > whole) {
                ++m_dropped;
                ++m_next;
                continue;
            }
            break; // the buffer is full for this cycle
        }
        jack_midi_data_t* event = api.midiEventReserve(buffer, 0, size_t(size));
        if (!event)
            break;
        std::copy_n(m_bytes.data() + offset, size, event);
        ++m_next;
    }
    if (m_next == m_messages.size()) {
        m_messages.clear();
        m_bytes.clear();
        m_next = 0;
    }
}
