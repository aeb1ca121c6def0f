#include "Task_AutoConnector.h"

#include "MidiBackend.h"
#include "MidiDevice.h"
#include "MidiPort.h"
#include "MidiSystems.h"
#include "PortInfo.h"
#include "VarArgs.h"

namespace {

const QString FailedText = QStringLiteral("Connection failed");

// The end text of a search that found nothing, with the reason after it:
// the user who asked for the search learns why it found nothing and what to
// do about it. tried: the destinations that were asked and kept silent;
// refused: those that could not be asked because another request of the
// program was waiting for the instrument's answer.
QString failedText(bool anyDestination, int tried, int refused)
{
    const MidiSystemProblem problem = currentMidiSystemProblem();
    QString reason;
    if (!problem.isEmpty())
        reason = problem.text;
    else if (!anyDestination)
        reason = QStringLiteral("The MIDI system lists no output port to try: connect the "
                                "instrument (or start its simulator), then use Autoconnect again.");
    else if (refused > 0)
        reason = QStringLiteral("Another request was still waiting for the instrument's answer, so ") +
                 (tried == 0 ? QStringLiteral("no port could be asked.")
                             : QStringLiteral("%1 of the %2 ports could not be asked.").arg(refused).arg(tried + refused)) +
                 QStringLiteral(" Use Autoconnect again once it has ended.");
    else if (tried > 0)
        reason = (tried == 1 ? QStringLiteral("No instrument answered on the one port tried.")
                             : QStringLiteral("No instrument answered on the %1 ports tried.").arg(tried)) +
                 QStringLiteral(" Check the MIDI cables and that the instrument is switched on.");
    return reason.isEmpty() ? FailedText : FailedText + QStringLiteral("\n\n") + reason;
}

} // namespace

Task_AutoConnector::Task_AutoConnector() : Task(QStringLiteral("Task_AutoConnector")) {}

Task_AutoConnector::~Task_AutoConnector()
{
    stop();
}

bool Task_AutoConnector::connect(MidiDevice* device)
{
    // A second search would delete the ports the running one is sending on and
    // listening to.
    if (!device || isRunning())
        return false;

    const bool anyDestination = InitMidiPorts();
    m_device = device;
    m_dropResult = false;
    {
        QMutexLocker lock(&m_namesLock);
        m_inName.clear();
        m_outName.clear();
    }
    m_ins.clear();
    m_outs.clear();
    m_tried = 0;
    m_refused = 0;

    // Without a destination nothing can be asked, and the ports the device
    // has now are left open; the search still ends visibly, as failed.
    if (anyDestination) {
        device->disconnect();
        // Every source reports to the device, so an answer is recognised
        // whichever cable it comes back on. A port that does not open stays
        // listed: it simply hears nothing.
        for (const PortInfo& info : MidiInPorts) {
            auto in = std::make_unique<MidiInPort>(device);
            in->setName(info.name);
            in->open();
            m_ins.push_back(std::move(in));
        }
        for (const PortInfo& info : MidiOutPorts) {
            auto out = std::make_unique<MidiOutPort>();
            out->setName(info.name);
            out->open();
            m_outs.push_back(std::move(out));
        }
    }

    if (start(QStringLiteral("Autoconnect"), int(m_outs.size()), 0))
        return true;
    m_ins.clear();
    m_outs.clear();
    return false;
}

void Task_AutoConnector::stop()
{
    if (!isRunning())
        return;
    m_dropResult = true;
    safeTerminate();
}

bool Task_AutoConnector::found() const
{
    QMutexLocker lock(&m_namesLock);
    return !m_inName.isEmpty() && !m_outName.isEmpty();
}

QString Task_AutoConnector::inName() const
{
    QMutexLocker lock(&m_namesLock);
    return m_inName;
}

QString Task_AutoConnector::outName() const
{
    QMutexLocker lock(&m_namesLock);
    return m_outName;
}

void Task_AutoConnector::run()
{
    if (!m_device)
        return;
    const int timeout = m_timeout;
    // The destinations in the system's order; the first that answers wins and
    // the later ones are not asked.
    for (const auto& out : m_outs) {
        if (wasCanceled())
            return;
        message(VarArgs::format("Trying %s...", out->name()));
        // Null when no accepted answer came in time, or when another request
        // of the device was waiting already.
        MidiDevice::clearSyncOutcome();
        if (MidiInPort* in = m_device->syncIdRequest(out.get(), timeout)) {
            QMutexLocker lock(&m_namesLock);
            m_inName = in->name();
            m_outName = out->name();
            return;
        }
        if (MidiDevice::lastSyncOutcome() == MidiDevice::SyncBusy)
            ++m_refused;
        else
            ++m_tried;
        step();
    }
}

void Task_AutoConnector::finished()
{
    // run() has returned: nothing sends on or listens to the trial ports any
    // more, and the device's own ports may open the same endpoints again.
    const bool triedAny = !m_outs.empty();
    m_ins.clear();
    m_outs.clear();

    // Stopped by the program (the device goes): there is nobody to tell.
    if (m_dropResult) {
        abort(QString());
        return;
    }
    if (!m_device || !found()) {
        // A cancelled search says no more than that it failed.
        abort(wasCanceled() ? FailedText : failedText(triedAny, m_tried, m_refused));
        return;
    }
    // The model is the one the accepted answer named.
    complete(VarArgs::format("%s connected!", m_device->model()));
    m_device->setPorts(inName(), outName());
}

// --- the device's side ---------------------------------------------------------

void MidiDevice::autoConnect()
{
    m_autoConnector->connect(this);
    // The search looked for a MIDI system first: the windows say whether
    // there is one now, even when it found no port to try.
    notifyClients();
}

bool MidiDevice::isAutoConnecting() const
{
    return m_autoConnector->isRunning();
}
