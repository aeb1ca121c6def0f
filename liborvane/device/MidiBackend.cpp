#include "MidiBackend.h"

#include "JackMidiBackend.h"
#include "MidiSystems.h"
#include "RtMidiBackend.h"
#include "VirtualMidiBus.h"

#include <QDebug>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<MidiBackend> makeBackend(MidiSystem system)
{
    switch (system) {
    case MidiSystem::Alsa:
        return std::make_unique<RtMidiBackend>(RtMidiBackend::Alsa);
    case MidiSystem::Jack:
        return std::make_unique<JackMidiBackend>();
    case MidiSystem::None:
    case MidiSystem::Virtual:
        break;
    }
    // With no system, an empty bus: every port stays closed and every list
    // empty, and nothing fails in a way the user was not told of.
    return std::make_unique<VirtualMidiBus>();
}

// The process's MIDI: the system in use and every backend made so far.
//
// Asking the system (a probe, a client made) may wait on it: a JACK server
// that is ending answers late, and libjack's own threads are busy with its
// end. So that a status question on the GUI thread never waits behind that,
// the choice is kept under a lock of its own, held only to read or replace
// it, and the rescans, which do ask, are kept one at a time by another.
class ProcessMidi
{
public:
    ProcessMidi() : m_choice(choose(true))
    {
        use(makeBackend(m_choice.system));
        // Tried once at the start, so that the state is known before anyone
        // asks it: the first window says at once when a system named by the
        // environment does not open.
        if (m_choice.system != MidiSystem::None)
            m_current.load()->createClient();
    }

    MidiBackend* backend() const { return m_current.load(); }

    void rescan()
    {
        std::lock_guard rescanning(m_rescanMutex);
        const auto [now, inUse] = current();
        if (now.named)
            return;
        if (now.system != MidiSystem::None && inUse->createClient() == MidiStatusOk)
            return;
        const MidiSystemChoice choice = choose(false);
        // Nothing better turned up: the backend in use stays, and a system
        // that is only down for the moment (a JACK server restarting) is
        // opened by it again once it is back.
        if (choice.system == MidiSystem::None || choice.system == now.system)
            return;
        std::unique_ptr<MidiBackend> made = makeBackend(choice.system);
        made->createClient();
        std::lock_guard lock(m_mutex);
        m_choice = choice;
        use(std::move(made));
    }

    MidiSystemProblem problem() const
    {
        const auto [now, inUse] = current();
        if (now.system != MidiSystem::None && inUse->clientState() == MidiStatusOk)
            return {};
        return midiSystemProblem(now.system, now.named);
    }

private:
    // first: the choice at start, which says on the terminal too when
    // there is nothing (the windows say it again, the rescans do not).
    static MidiSystemChoice choose(bool first)
    {
        const MidiSystemChoice choice =
            chooseMidiSystem(qEnvironmentVariable("ORVANE_MIDI_BACKEND"), *MidiSystems::current());
        if (!choice.warning.isEmpty())
            qWarning("MIDI: %s", qUtf8Printable(choice.warning));
        if (first && choice.system == MidiSystem::None)
            qWarning("MIDI: %s", qUtf8Printable(midiSystemProblem(MidiSystem::None, false).text));
        return choice;
    }

    // The choice and its backend, as one.
    std::pair<MidiSystemChoice, MidiBackend*> current() const
    {
        std::lock_guard lock(m_mutex);
        return {m_choice, m_current.load()};
    }

    // The caller holds m_mutex, or is the constructor.
    void use(std::unique_ptr<MidiBackend> backend)
    {
        m_current = backend.get();
        m_backends.push_back(std::move(backend));
    }

    // Held by rescan while it asks the systems and makes clients: one rescan
    // at a time. Nothing else takes it.
    std::mutex m_rescanMutex;
    // Guards m_choice and m_backends; held only to read or replace them,
    // never while a system is asked.
    mutable std::mutex m_mutex;
    MidiSystemChoice m_choice; // the system in use; None while the empty bus stands in
    // Every backend made, kept until the process ends: ports opened on one
    // that was replaced still send and receive through it.
    std::vector<std::unique_ptr<MidiBackend>> m_backends;
    std::atomic<MidiBackend*> m_current{nullptr}; // written under m_mutex, read by any thread
};

ProcessMidi& processMidi()
{
    // Made on first use, thread-safely; lives until the process ends. Port
    // handles keep what they need, so one closed after this is gone is safe.
    static ProcessMidi midi;
    return midi;
}

} // namespace

MidiBackend* midiBackend()
{
    return processMidi().backend();
}

void rescanMidiSystems()
{
    processMidi().rescan();
}

namespace {

// How often the process's MIDI system went away (reportMidiSystemLost).
std::atomic<unsigned> systemLosses{0};

// Which of the system's problems the user was told of: toldMark() of the
// losses counted then, 0 for none since the system last stood.
std::atomic<quint64> toldProblem{0};

quint64 toldMark(unsigned losses)
{
    return (quint64(losses) << 1) | 1;
}

} // namespace

MidiSystemProblem currentMidiSystemProblem()
{
    MidiSystemProblem problem = processMidi().problem();
    // The system stands: its next problem is news again, however it comes
    // (a loss, a rescan that does not open it).
    if (problem.isEmpty())
        toldProblem.store(0);
    return problem;
}

bool midiSystemDown()
{
    return !currentMidiSystemProblem().isEmpty();
}

bool isMidiSystemProblemTold()
{
    return midiSystemDown() && toldProblem.load() == toldMark(systemLosses.load());
}

bool claimMidiSystemProblem()
{
    if (!midiSystemDown())
        return false;
    const quint64 now = toldMark(systemLosses.load());
    quint64 was = toldProblem.load();
    while (was != now) {
        if (toldProblem.compare_exchange_weak(was, now))
            return true;
    }
    return false;
}

MidiSystemMark::MidiSystemMark()
    : m_losses(systemLosses.load()), m_down(midiSystemDown()), m_told(isMidiSystemProblemTold())
{
}

QString MidiSystemMark::failureText(const QString& own) const
{
    if (!midiSystemDown())
        return own;
    if (!m_down || systemLosses.load() != m_losses)
        return QString();
    // Told before the work was asked for: the work says why it failed.
    // Else the windows' box may be waiting for the work to end, and of the
    // two only the first to come says it.
    if (!m_told && !claimMidiSystemProblem())
        return QString();
    return currentMidiSystemProblem().text;
}

namespace {

// The watches of addMidiSystemWatch. Never destroyed: a device that goes at
// exit still finds it.
struct SystemWatches
{
    std::mutex mutex; // held while the watches run, so that a removal waits for its call
    std::map<int, std::function<void()>> watches; // guarded by mutex
    int next = 0;                                 // guarded by mutex
};

SystemWatches& systemWatches()
{
    static auto* watches = new SystemWatches;
    return *watches;
}

} // namespace

int addMidiSystemWatch(std::function<void()> watch)
{
    SystemWatches& w = systemWatches();
    std::lock_guard lock(w.mutex);
    const int id = ++w.next;
    w.watches.emplace(id, std::move(watch));
    return id;
}

void removeMidiSystemWatch(int id)
{
    SystemWatches& w = systemWatches();
    std::lock_guard lock(w.mutex);
    w.watches.erase(id);
}

void reportMidiSystemLost()
{
    ++systemLosses;
    SystemWatches& w = systemWatches();
    std::lock_guard lock(w.mutex);
    for (const auto& [id, watch] : w.watches)
        watch();
}

int resolveMidiEndpoint(const QList<MidiEndpoint>& list, int index, const QString& name)
{
    for (const MidiEndpoint& e : list) {
        if (e.index == index && e.name == name)
            return index;
    }
    for (const MidiEndpoint& e : list) {
        if (e.name == name)
            return e.index;
    }
    return -1;
}

QString ownMidiPortName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char(':'), QLatin1Char('-'));
    n = n.left(60).trimmed();
    if (n.isEmpty())
        n = QStringLiteral("ORVANE");
    return n;
}
