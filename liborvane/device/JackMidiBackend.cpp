#include "JackMidiBackend.h"

#include "RtMidiBackend.h"

#include <QDebug>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* const ClientName = "ORVANE";

// Each message in a ring: its size, then its bytes.
using RecordSize = quint32;

// What an input port's ring holds while its thread is kept from running: about
// 80 cycles of a peer that fills its whole buffer (32 KiB) every cycle.
constexpr size_t InputRingBytes = size_t(2) << 20;
// Several messages of the largest size queue behind each other.
constexpr size_t OutputRingBytes = size_t(64) << 10;
// How long a send waits for room in its ring, and closing an output for what
// it queued to go out: many cycles even at JACK's longest periods.
constexpr auto SendWait = std::chrono::seconds(2);
constexpr auto FlushWait = std::chrono::seconds(1);
// How long a port change waits for a process cycle that may still use the
// old ports; past it the old ones are kept, never freed under the cycle.
constexpr auto CycleWait = std::chrono::seconds(5);
// How long opening a port waits for the server to take up its connection.
constexpr auto ConnectWait = std::chrono::seconds(2);
// What the peer's port buffer keeps for itself and another event.
constexpr int BufferOverhead = 64;

// JACK writes its pages when it first touches them: done here, not in a
// cycle.
jack_ringbuffer_t* makeRing(size_t bytes)
{
    jack_ringbuffer_t* ring = jack_ringbuffer_create(bytes);
    if (!ring)
        return nullptr;
    jack_ringbuffer_mlock(ring); // where the system allows it
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_write_vector(ring, parts);
    for (const jack_ringbuffer_data_t& part : parts) {
        if (part.buf)
            std::memset(part.buf, 0, part.len);
    }
    return ring;
}

// The size of the next whole message in ring, or false while there is none.
bool nextRecord(jack_ringbuffer_t* ring, RecordSize& size)
{
    return jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&size), sizeof size) == sizeof size &&
           jack_ringbuffer_read_space(ring) >= sizeof size + size;
}

bool writeRecord(jack_ringbuffer_t* ring, const unsigned char* data, RecordSize size)
{
    if (jack_ringbuffer_write_space(ring) < sizeof size + size)
        return false;
    // The size goes first: the reader takes a message only once all of it is
    // there.
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(data), size);
    return true;
}

struct InputPort
{
    jack_port_t* port = nullptr;
    QByteArray name;                        // the port's full name, "ORVANE:..."
    jack_ringbuffer_t* ring = nullptr;      // written by JACK's thread, read by "jack-midi-in"
    MidiPacketReceiver* receiver = nullptr; // called on "jack-midi-in" only
    std::atomic<int> dropped{0};            // counted by JACK's thread, reported by "jack-midi-in"
    // JACK's thread only: a message was dropped, and with it the events that
    // continue it (a system-exclusive message cut into several).
    bool skipping = false;
};

struct OutputPort
{
    jack_port_t* port = nullptr;
    QByteArray name;                   // the port's full name
    jack_ringbuffer_t* ring = nullptr; // written by the sender (one at a time), read by JACK's thread
};

// The ports one process cycle serves; never changed once published.
struct PortTable
{
    std::vector<InputPort*> inputs;
    std::vector<OutputPort*> outputs;
};

// While a client opens, libjack's messages are dropped (openLocked).
std::atomic<bool> jackQuiet{false};

// libjack's messages go to stderr in one write each, never through stdio: a
// close cancels libjack's threads wherever they are, and one cancelled
// inside a print would keep stdio's lock on stderr for good, and with it
// every later line of the process.
void jackMessage(const char* text)
{
    if (!text || jackQuiet.load())
        return;
    char line[512];
    const size_t size = strnlen(text, sizeof line - 1);
    memcpy(line, text, size);
    line[size] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size + 1);
}

// How long a close waits for libjack's thread that heard of the server's end
// to be over (JackLink::awaitHookThread); it ends right after the hook.
constexpr int HookThreadEndMs = 1000;

} // namespace

// One client of libjack's, and what may still be done with it.
struct JackLink
{
    // Held by every call on jack and by its close; taken last, after any
    // other lock of ours.
    std::mutex mutex;
    jack_client_t* jack = nullptr;   // guarded by mutex; null once closed
    std::atomic<bool> gone{false};   // set by libjack's thread as the server goes away
    std::atomic<bool> closed{false}; // set once jack_client_close has returned: no callback of libjack's runs
    // Posted with gone, when set: the thread that closes the client wakes.
    std::atomic<sem_t*> wake{nullptr};
    // The thread that ran the hook, set before gone; 0 until then.
    std::atomic<pid_t> hookThread{0};

    // libjack's shutdown hook: it runs on libjack's thread as a signal handler
    // does, and may be cut short by a close on another thread, so it only
    // stores and posts.
    static void onShutdown(void* self)
    {
        auto* link = static_cast<JackLink*>(self);
        link->hookThread = gettid();
        link->gone = true;
        if (sem_t* wake = link->wake.load())
            sem_post(wake);
    }

    // Before a client whose server went away is closed: libjack's thread
    // that ran the hook still ends its own part (it says why, closes its
    // socket, leaves) a moment after it. A close cancels the client's
    // threads wherever they are, and one cut short in that part keeps the
    // locks it held (libjack's own, on which the close then waits for good).
    // So the close waits for that thread to be over, a bounded while.
    void awaitHookThread() const
    {
        const pid_t tid = hookThread.load();
        if (tid <= 0)
            return;
        const auto until = Clock::now() + std::chrono::milliseconds(HookThreadEndMs);
        while (syscall(SYS_tgkill, getpid(), tid, 0) == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Runs call(jack) under mutex while the client is open and its server
    // there; false, without calling, otherwise. The server may still go away
    // during the call: libjack then fails it, and frees nothing meanwhile
    // (no client opens while a call runs). A client whose server went away
    // is answered before the lock: an open of another client holds it while
    // libjack opens, which may wait on a server that is ending.
    template <typename Call>
    bool with(Call&& call)
    {
        if (gone)
            return false;
        std::lock_guard lock(mutex);
        if (!jack || gone)
            return false;
        call(jack);
        return true;
    }
};

namespace {

// Every JACK client of the process opens and closes here (see the header):
// an open closes every client of ours whose server went away, and runs
// while no call on any of them is in progress. libjack marks its server gone
// a moment before it runs the hook: a client of ours whose server ends in
// the very moment another one opens may still be freed unheard. The backend
// opens only when its client is gone, so that takes two clients of ours at
// once on a server that dies as the second opens. Lives until the process
// ends, with the clients that outlive it. Any thread, under m_mutex.
class JackLinks
{
public:
    // Opens link's client: the one a probe kept when take and it is there,
    // else a new one of that name. setUp(jack) registers the callbacks and
    // activates; when it fails, the client closes again. False when no
    // server answers or setUp failed.
    template <typename SetUp>
    bool open(JackLink& link, const char* name, bool take, SetUp&& setUp)
    {
        std::lock_guard lock(m_mutex);
        const bool taken = take && m_kept.jack && !m_kept.gone;
        jack_client_t* jack = taken ? std::exchange(m_kept.jack, nullptr) : openLocked(name);
        if (!jack)
            return false;
        jack_on_shutdown(jack, &JackLink::onShutdown, &link);
        // A kept client whose server went away before the hook above was
        // moved: the link hears of it here, or its activation fails.
        if (taken && m_kept.gone.exchange(false))
            link.gone = true;
        {
            std::lock_guard linkLock(link.mutex);
            link.jack = jack;
        }
        if (link.gone || !setUp(jack)) {
            // Activation fails when the server has just gone: closing is all
            // that may be done.
            link.gone = true;
            closeLocked(link);
            return false;
        }
        m_links.push_back(&link);
        return true;
    }

    // Opens a client and keeps it for the next open that takes one.
    bool probe(const char* name)
    {
        std::lock_guard lock(m_mutex);
        jack_client_t* jack = openLocked(name);
        if (!jack)
            return false;
        jack_on_shutdown(jack, &JackLink::onShutdown, &m_kept);
        m_kept.jack = jack;
        return true;
    }

    void dropKept()
    {
        std::lock_guard lock(m_mutex);
        closeKeptLocked();
    }

    // Closes link's client, whether its server is there or not, and forgets
    // it. Live, it is deactivated first: that waits for a cycle in progress.
    void release(JackLink& link)
    {
        std::lock_guard lock(m_mutex);
        closeLocked(link);
        std::erase(m_links, &link);
    }

    // Closes link's client once its server went away.
    void closeIfGone(JackLink& link)
    {
        std::lock_guard lock(m_mutex);
        if (link.gone)
            closeLocked(link);
    }

private:
    // The caller holds m_mutex.
    jack_client_t* openLocked(const char* name)
    {
        // A kept client nobody took is stale by now.
        closeKeptLocked();
        // No call on a client of ours runs while libjack opens: it frees the
        // clients whose server went away that are still open, and they are
        // closed first.
        std::vector<std::unique_lock<std::mutex>> calls;
        calls.reserve(m_links.size());
        for (JackLink* link : m_links)
            calls.emplace_back(link->mutex);
        for (JackLink* link : m_links) {
            if (link->gone && link->jack) {
                link->awaitHookThread();
                jack_client_close(link->jack);
                link->jack = nullptr;
                link->closed = true;
            }
        }
        // Whether a server answers is the user's to hear from us, once and
        // with what to do, not as libjack's page of errors.
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
        jackQuiet = true;
        jack_status_t status{};
        jack_client_t* jack = jack_client_open(name, JackNoStartServer, &status);
        jackQuiet = false;
        return jack;
    }

    // The caller holds m_mutex.
    void closeLocked(JackLink& link)
    {
        std::lock_guard linkLock(link.mutex);
        if (!link.jack)
            return;
        if (link.gone)
            link.awaitHookThread();
        else
            jack_deactivate(link.jack);
        jack_client_close(link.jack);
        link.jack = nullptr;
        link.closed = true;
    }

    // The caller holds m_mutex.
    void closeKeptLocked()
    {
        if (m_kept.jack) {
            if (m_kept.gone)
                m_kept.awaitHookThread();
            jack_client_close(m_kept.jack);
        }
        m_kept.jack = nullptr;
        m_kept.gone = false;
    }

    std::mutex m_mutex;
    std::vector<JackLink*> m_links; // the open clients' links, each until released
    // The probe's client until an open takes it; its hook points here. Its
    // own mutex is not used: everything here is under m_mutex.
    JackLink m_kept;
};

JackLinks& jackLinks()
{
    // Never destroyed: clients that close at exit (the process's backend's)
    // still find it.
    static JackLinks* links = new JackLinks;
    return *links;
}

} // namespace

class JackClient
{
public:
    // Null when no JACK server answers.
    static std::shared_ptr<JackClient> open();
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // False once the server went away.
    bool alive() const { return !m_link.gone.load(); }
    int maxMessageSize() const { return m_maxMessageSize; }
    // Empty once the server went away.
    QList<MidiEndpoint> endpoints(MidiEndpointKind kind);

    // A status code; on success port is open and connected to the endpoint.
    int addInput(const QString& source, const QString& name, MidiPacketReceiver* receiver, InputPort*& port);
    int addOutput(const QString& destination, const QString& name, OutputPort*& port);
    // Once they return, no cycle and no receiver call uses the port any more.
    // A port of a client whose server went away is only forgotten.
    void removeInput(InputPort* port);
    void removeOutput(OutputPort* port);
    int send(OutputPort& port, const unsigned char* data, int size);

private:
    JackClient();

    static int onProcess(jack_nframes_t frames, void* self);
    void process(jack_nframes_t frames);
    bool readInput(InputPort& in, jack_nframes_t frames);
    void writeOutput(OutputPort& out, jack_nframes_t frames);

    void drainLoop();
    void drain(InputPort& in, std::vector<unsigned char>& record);
    // On "jack-midi-in", once the server went away: the client closes, and
    // the process hears that its MIDI system is lost.
    void letGo();

    void waitConnected(jack_port_t* port);
    // The caller holds m_portsMutex. The port and its full name; null when
    // it cannot be made.
    jack_port_t* registerPort(const QString& wanted, unsigned long flags, QByteArray& fullName);
    bool publishPorts();
    bool waitForCycle();

    // The libjack client; every call on it goes through m_link.with.
    JackLink m_link;
    int m_maxMessageSize = JackMidiBackend::MaxMessageSize; // set by open
    bool m_lost = false; // "jack-midi-in" only: the process heard of the server's end

    // Port changes are made under m_portsMutex on a copy, then published whole
    // to the process cycle through m_table.
    std::mutex m_portsMutex;
    PortTable m_ports;                              // guarded by m_portsMutex
    std::unique_ptr<PortTable> m_published;         // guarded by m_portsMutex; what m_table points to
    std::atomic<const PortTable*> m_table{nullptr}; // read by JACK's thread
    // Counted up as a cycle starts and as it ends: odd while one runs.
    std::atomic<unsigned long long> m_cycle{0};

    // Posted by JACK's thread after a cycle that received, and by libjack's
    // shutdown hook.
    sem_t m_wake;
    std::atomic<bool> m_stop{false};
    // Held by "jack-midi-in" while it hands messages on, so removing an input
    // waits for a call to its receiver.
    std::mutex m_drainMutex;
    std::vector<InputPort*> m_draining; // guarded by m_drainMutex
    std::thread m_drainThread;
};

JackClient::JackClient()
{
    sem_init(&m_wake, 0, 0);
    m_link.wake = &m_wake;
    m_published = std::make_unique<PortTable>();
    m_table = m_published.get();
}

bool ProbeJackServer()
{
    return jackLinks().probe(ClientName);
}

void DropKeptJackClient()
{
    jackLinks().dropKept();
}

std::shared_ptr<JackClient> JackClient::open()
{
    std::shared_ptr<JackClient> client(new JackClient());
    client->m_drainThread = std::thread([c = client.get()] { c->drainLoop(); });
    const bool opened = jackLinks().open(client->m_link, ClientName, true, [&client](jack_client_t* jack) {
        // A message must fit an empty port buffer of the peer's, whatever
        // the server makes them.
        const size_t buffer = jack_port_type_get_buffer_size(jack, JACK_DEFAULT_MIDI_TYPE);
        if (buffer > 0 && int(buffer) - BufferOverhead < client->m_maxMessageSize)
            client->m_maxMessageSize = qMax(1, int(buffer) - BufferOverhead);
        if (jack_set_process_callback(jack, &JackClient::onProcess, client.get()) != 0)
            return false;
        if (jack_activate(jack) != 0) {
            qWarning("MIDI: cannot start the JACK client");
            return false;
        }
        return true;
    });
    return opened ? client : nullptr;
}

JackClient::~JackClient()
{
    // The thread first: it may be closing the client of a server that went.
    m_stop = true;
    sem_post(&m_wake);
    if (m_drainThread.joinable())
        m_drainThread.join();
    // Closing deactivates a live client first, which waits for a cycle in
    // progress; none runs after it.
    jackLinks().release(m_link);
    m_link.wake = nullptr;
    sem_destroy(&m_wake);
    // Ports still open belong to handles that hold this client: none is left.
}

int JackClient::onProcess(jack_nframes_t frames, void* self)
{
    static_cast<JackClient*>(self)->process(frames);
    return 0;
}

void JackClient::process(jack_nframes_t frames)
{
    ++m_cycle;
    const PortTable* table = m_table.load();
    bool received = false;
    for (InputPort* in : table->inputs)
        received = readInput(*in, frames) || received;
    for (OutputPort* out : table->outputs)
        writeOutput(*out, frames);
    ++m_cycle;
    if (received)
        sem_post(&m_wake);
}

bool JackClient::readInput(InputPort& in, jack_nframes_t frames)
{
    void* buffer = jack_port_get_buffer(in.port, frames);
    if (!buffer)
        return false;
    bool wrote = false;
    const quint32 count = jack_midi_get_event_count(buffer);
    for (quint32 i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // The buffer is the peer's own. In a cycle that runs late the peer may
        // already be writing its next one into it, and the count read above no
        // longer holds: what JACK no longer gives is not there to hand on.
        if (jack_midi_event_get(&event, buffer, i) != 0)
            break;
        if (event.size == 0 || !event.buffer)
            continue;
        const unsigned char first = event.buffer[0];
        // The rest of a message whose start was dropped: data bytes, or the
        // closing F7, that would end up in the next message.
        if (in.skipping && (first < 0x80 || first == 0xF7)) {
            ++in.dropped;
            continue;
        }
        in.skipping = false;
        if (!writeRecord(in.ring, event.buffer, RecordSize(event.size))) {
            ++in.dropped;
            in.skipping = true;
            continue;
        }
        wrote = true;
    }
    return wrote;
}

void JackClient::writeOutput(OutputPort& out, jack_nframes_t frames)
{
    void* buffer = jack_port_get_buffer(out.port, frames);
    if (!buffer)
        return;
    jack_midi_clear_buffer(buffer);
    const size_t room = jack_midi_max_event_size(buffer);
    RecordSize size = 0;
    while (nextRecord(out.ring, size)) {
        if (size > jack_midi_max_event_size(buffer)) {
            if (size <= room)
                break; // the buffer is full: the rest goes in the next cycle
            // Larger than the whole buffer (sends keep below it): it never goes.
            jack_ringbuffer_read_advance(out.ring, sizeof size + size);
            continue;
        }
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size);
        if (!event)
            break;
        jack_ringbuffer_read_advance(out.ring, sizeof size);
        jack_ringbuffer_read(out.ring, reinterpret_cast<char*>(event), size);
    }
}

void JackClient::drainLoop()
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "jack-midi-in");
#endif
    std::vector<unsigned char> record;
    for (;;) {
        while (sem_wait(&m_wake) != 0 && errno == EINTR) {
        }
        if (m_stop)
            return;
        {
            std::lock_guard lock(m_drainMutex);
            for (InputPort* in : m_draining)
                drain(*in, record);
        }
        if (!alive() && !m_lost)
            letGo();
    }
}

void JackClient::letGo()
{
    // libjack's hook may not close the client itself; this thread does, as
    // soon as the hook has woken it, so that it is closed before any other
    // client of the process opens.
    jackLinks().closeIfGone(m_link);
    // After what the last cycles received, handed on above.
    m_lost = true;
    reportMidiSystemLost();
}

void JackClient::drain(InputPort& in, std::vector<unsigned char>& record)
{
    RecordSize size = 0;
    while (nextRecord(in.ring, size)) {
        jack_ringbuffer_read_advance(in.ring, sizeof size);
        record.resize(size);
        jack_ringbuffer_read(in.ring, reinterpret_cast<char*>(record.data()), size);
        in.receiver->receivePacket(record.data(), int(size));
    }
    if (const int dropped = in.dropped.exchange(0))
        qWarning("MIDI: %s could not keep up: %d messages dropped", in.name.constData(), dropped);
}

QList<MidiEndpoint> JackClient::endpoints(MidiEndpointKind kind)
{
    // Sources are ports that send (JACK's outputs), destinations ports that
    // receive.
    const unsigned long flags = kind == MidiEndpointKind::Source ? JackPortIsOutput : JackPortIsInput;
    const char** ports = nullptr;
    m_link.with(
        [&](jack_client_t* jack) { ports = jack_get_ports(jack, nullptr, JACK_DEFAULT_MIDI_TYPE, flags); });
    QList<MidiEndpoint> result;
    if (!ports)
        return result;
    for (int i = 0; ports[i]; ++i) {
        const QString name = QString::fromUtf8(ports[i]);
        if (name.isEmpty() || RtMidiBackend::isOwnPort(name))
            continue;
        result.append(MidiEndpoint{i, name});
    }
    jack_free(ports);
    return result;
}

jack_port_t* JackClient::registerPort(const QString& wanted, unsigned long flags, QByteArray& fullName)
{
    const QString base = ownMidiPortName(wanted);
    jack_port_t* port = nullptr;
    m_link.with([&](jack_client_t* jack) {
        const QByteArray client = jack_get_client_name(jack);
        // One client holds every port, and JACK takes one name once per
        // client: a second port on the same endpoint gets a number.
        for (int n = 1; n < 1000; ++n) {
            const QByteArray name = (n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n)).toUtf8();
            if (jack_port_by_name(jack, (client + ':' + name).constData()))
                continue;
            port = jack_port_register(jack, name.constData(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
            if (port)
                fullName = jack_port_name(port);
            return;
        }
    });
    return port;
}

void JackClient::waitConnected(jack_port_t* port)
{
    // The server takes up a new connection in a later cycle; until then the
    // peer does not read our buffer nor we its, and what is sent right after
    // opening would be lost.
    const Clock::time_point deadline = Clock::now() + ConnectWait;
    for (;;) {
        int connected = 0;
        if (!m_link.with([&](jack_client_t*) { connected = jack_port_connected(port); }) || connected > 0 ||
            Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool JackClient::waitForCycle()
{
    const unsigned long long cycle = m_cycle.load();
    if (cycle % 2 == 0)
        return true;
    const Clock::time_point deadline = Clock::now() + CycleWait;
    while (m_cycle.load() == cycle) {
        // A closed client runs no cycle any more: libjack ended its thread,
        // perhaps in the middle of one.
        if (m_link.closed)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool JackClient::publishPorts()
{
    auto next = std::make_unique<PortTable>(m_ports);
    m_table = next.get();
    // A cycle that started before still reads the old table.
    if (!waitForCycle()) {
        qWarning("MIDI: the JACK cycle does not end; the ports it used are kept");
        (void)m_published.release();
        m_published = std::move(next);
        return false;
    }
    m_published = std::move(next);
    return true;
}

int JackClient::addInput(const QString& source, const QString& name, MidiPacketReceiver* receiver,
                         InputPort*& result)
{
    auto in = std::make_unique<InputPort>();
    in->receiver = receiver;
    in->ring = makeRing(InputRingBytes);
    if (!in->ring)
        return MidiStatusPortFailed;
    {
        std::lock_guard lock(m_portsMutex);
        in->port = registerPort(name, JackPortIsInput, in->name);
        if (!in->port) {
            jack_ringbuffer_free(in->ring);
            return MidiStatusPortFailed;
        }
        {
            std::lock_guard drainLock(m_drainMutex);
            m_draining.push_back(in.get());
        }
        m_ports.inputs.push_back(in.get());
        publishPorts();
    }
    InputPort* port = in.release();
    int connected = -1;
    m_link.with([&](jack_client_t* jack) {
        connected = jack_connect(jack, source.toUtf8().constData(), port->name.constData());
    });
    if (connected != 0) {
        removeInput(port);
        return MidiStatusConnectFailed;
    }
    waitConnected(port->port);
    result = port;
    return MidiStatusOk;
}

int JackClient::addOutput(const QString& destination, const QString& name, OutputPort*& result)
{
    auto out = std::make_unique<OutputPort>();
    out->ring = makeRing(OutputRingBytes);
    if (!out->ring)
        return MidiStatusPortFailed;
    {
        std::lock_guard lock(m_portsMutex);
        out->port = registerPort(name, JackPortIsOutput, out->name);
        if (!out->port) {
            jack_ringbuffer_free(out->ring);
            return MidiStatusPortFailed;
        }
        m_ports.outputs.push_back(out.get());
        publishPorts();
    }
    OutputPort* port = out.release();
    int connected = -1;
    m_link.with([&](jack_client_t* jack) {
        connected = jack_connect(jack, port->name.constData(), destination.toUtf8().constData());
    });
    if (connected != 0) {
        removeOutput(port);
        return MidiStatusConnectFailed;
    }
    waitConnected(port->port);
    result = port;
    return MidiStatusOk;
}

void JackClient::removeInput(InputPort* in)
{
    bool unused;
    {
        std::lock_guard lock(m_portsMutex);
        std::erase(m_ports.inputs, in);
        unused = publishPorts();
    }
    {
        // Waits for the receiver's call in progress.
        std::lock_guard lock(m_drainMutex);
        std::erase(m_draining, in);
    }
    if (!unused)
        return; // a cycle that never ended may still read it
    // The port of a client whose server went away went with it.
    m_link.with([in](jack_client_t* jack) { jack_port_unregister(jack, in->port); });
    jack_ringbuffer_free(in->ring);
    delete in;
}

void JackClient::removeOutput(OutputPort* out)
{
    // What was sent last goes out first.
    const Clock::time_point deadline = Clock::now() + FlushWait;
    while (alive() && jack_ringbuffer_read_space(out->ring) > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool unused;
    {
        std::lock_guard lock(m_portsMutex);
        std::erase(m_ports.outputs, out);
        unused = publishPorts();
    }
    if (!unused)
        return; // a cycle that never ended may still read it
    m_link.with([out](jack_client_t* jack) { jack_port_unregister(jack, out->port); });
    jack_ringbuffer_free(out->ring);
    delete out;
}

int JackClient::send(OutputPort& out, const unsigned char* data, int size)
{
    const Clock::time_point deadline = Clock::now() + SendWait;
    for (;;) {
        if (!alive())
            return MidiStatusSendFailed;
        if (writeRecord(out.ring, data, RecordSize(size)))
            return MidiStatusOk;
        // Full: the next cycles make room.
        if (Clock::now() > deadline)
            return MidiStatusSendFailed;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

namespace {

class JackInputHandle : public MidiInputHandle
{
public:
    JackInputHandle(std::shared_ptr<JackClient> client, InputPort* port)
        : m_client(std::move(client)), m_port(port)
    {
    }
    ~JackInputHandle() override { m_client->removeInput(m_port); }

private:
    std::shared_ptr<JackClient> m_client;
    InputPort* m_port;
};

class JackOutputHandle : public MidiOutputHandle
{
public:
    JackOutputHandle(std::shared_ptr<JackClient> client, OutputPort* port)
        : m_client(std::move(client)), m_port(port)
    {
    }
    ~JackOutputHandle() override { m_client->removeOutput(m_port); }

    int send(const unsigned char* data, int size) override
    {
        if (!data || size <= 0)
            return MidiStatusInvalid;
        if (size > m_client->maxMessageSize())
            return MidiStatusTooLarge;
        return m_client->send(*m_port, data, size);
    }

private:
    std::shared_ptr<JackClient> m_client;
    OutputPort* m_port;
};

} // namespace

JackMidiBackend::JackMidiBackend() = default;

// JackServerWatch

JackServerWatch::JackServerWatch() : m_link(std::make_unique<JackLink>()) {}

JackServerWatch::~JackServerWatch()
{
    jackLinks().release(*m_link);
}

bool JackServerWatch::open(const QString& name)
{
    // Activated, so that libjack asks the server once the hook is set: a
    // server that went before that fails the open rather than go unheard.
    return jackLinks().open(*m_link, name.toUtf8().constData(), false,
                            [](jack_client_t* jack) { return jack_activate(jack) == 0; });
}

bool JackServerWatch::serverGone() const
{
    std::lock_guard lock(m_link->mutex);
    return m_link->gone || !m_link->jack;
}

JackMidiBackend::~JackMidiBackend() = default;

QString JackMidiBackend::apiName() const
{
    return QStringLiteral("jack");
}

std::shared_ptr<JackClient> JackMidiBackend::client()
{
    std::lock_guard opening(m_openMutex);
    std::shared_ptr<JackClient> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_client && m_client->alive())
            return m_client;
        dropped = std::move(m_client);
    }
    // A client whose server went away stays with the ports still open on it,
    // which only forget theirs; the new client's open closes it first. The
    // last hold on it goes here, outside m_mutex: its end waits for its
    // thread.
    dropped.reset();
    std::shared_ptr<JackClient> made = JackClient::open();
    std::lock_guard lock(m_mutex);
    m_client = made;
    return made;
}

int JackMidiBackend::maxMessageSize() const
{
    std::lock_guard lock(m_mutex);
    return m_client ? m_client->maxMessageSize() : MaxMessageSize;
}

int JackMidiBackend::createClient()
{
    return client() ? MidiStatusOk : MidiStatusClientFailed;
}

int JackMidiBackend::clientState() const
{
    std::lock_guard lock(m_mutex);
    return m_client && m_client->alive() ? MidiStatusOk : MidiStatusClientFailed;
}

QList<MidiEndpoint> JackMidiBackend::endpoints(MidiEndpointKind kind)
{
    const std::shared_ptr<JackClient> c = client();
    return c ? c->endpoints(kind) : QList<MidiEndpoint>();
}

int JackMidiBackend::openOutput(int index, const QString& endpointName, const QString& portName,
                                std::unique_ptr<MidiOutputHandle>& handle)
{
    const std::shared_ptr<JackClient> c = client();
    if (!c)
        return MidiStatusClientFailed;
    if (resolveMidiEndpoint(c->endpoints(MidiEndpointKind::Destination), index, endpointName) < 0)
        return MidiStatusNoEndpoint;
    OutputPort* port = nullptr;
    const int status = c->addOutput(endpointName, portName, port);
    if (status != MidiStatusOk)
        return status;
    handle = std::make_unique<JackOutputHandle>(c, port);
    return MidiStatusOk;
}

int JackMidiBackend::openInput(int index, const QString& endpointName, const QString& portName,
                               MidiPacketReceiver* receiver, std::unique_ptr<MidiInputHandle>& handle)
{
    if (!receiver)
        return MidiStatusInvalid;
    const std::shared_ptr<JackClient> c = client();
    if (!c)
        return MidiStatusClientFailed;
    if (resolveMidiEndpoint(c->endpoints(MidiEndpointKind::Source), index, endpointName) < 0)
        return MidiStatusNoEndpoint;
    InputPort* port = nullptr;
    const int status = c->addInput(endpointName, portName, receiver, port);
    if (status != MidiStatusOk)
        return status;
    handle = std::make_unique<JackInputHandle>(c, port);
    return MidiStatusOk;
}
