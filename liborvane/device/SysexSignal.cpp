#include "SysexSignal.h"

#include "BulkDump.h"
#include "MidiDevice.h"
#include "Sysex.h"
#include "WaitWatch.h"

#include <algorithm>
#include <climits>

namespace {

// Each thread's own: a request runs on the thread that asks and blocks it.
thread_local MidiDevice::SyncOutcome lastOutcome = MidiDevice::SyncNone;

void noteOutcome(MidiDevice::SyncOutcome outcome)
{
    lastOutcome = outcome;
}

} // namespace

MidiDevice::SyncOutcome MidiDevice::lastSyncOutcome()
{
    return lastOutcome;
}

void MidiDevice::clearSyncOutcome()
{
    lastOutcome = SyncNone;
}

void MidiDevice::rejectSyncReply()
{
    lastOutcome = SyncRejected;
}

SysexSignal::SysexSignal(MidiDevice* device, int n) : MySignal(n), m_device(device)
{
    init();
}

void SysexSignal::init()
{
    QMutexLocker lock(&m_lock);
    disarm();
    m_busy = false;
    // Under the lock: a request that takes the signal next must not have its
    // arming cleared by this.
    signal(false);
}

bool SysexSignal::admit(bool ownPorts)
{
    if (!occupy()) {
        noteOutcome(MidiDevice::SyncBusy);
        return false;
    }
    bool portsGone = false;
    {
        QMutexLocker lock(&m_lock);
        portsGone = ownPorts && m_portsGone;
    }
    if (portsGone) {
        init();
        noteOutcome(MidiDevice::SyncTimedOut);
        return false;
    }
    // Asked with the signal held, as a wait asks it: a request made by the
    // events the watch runs is refused as busy. Never under m_lock.
    if (WaitWatch::stopAsked()) {
        init();
        noteOutcome(MidiDevice::SyncCanceled);
        return false;
    }
    return true;
}

bool SysexSignal::occupy()
{
    QMutexLocker lock(&m_lock);
    if (m_busy)
        return false;
    m_busy = true;
    m_cutOffsAtAdmit = m_cutOffs;
    disarm();
    signal(true);
    return true;
}

void SysexSignal::cutOff()
{
    {
        QMutexLocker lock(&m_lock);
        ++m_cutOffs;
        m_portsGone = true;
    }
    // Wakes the request waiting now; it finds the count changed.
    signal(false);
}

void SysexSignal::portsReopened()
{
    QMutexLocker lock(&m_lock);
    m_portsGone = false;
}

bool SysexSignal::portsGone() const
{
    QMutexLocker lock(&m_lock);
    return m_portsGone;
}

void SysexSignal::disarm()
{
    m_param.reset();
    m_value = -1;
    m_dump = nullptr;
    m_idPending = false;
    m_idPort = nullptr;
    m_answered = false;
    m_block = 0;
    m_wholeBlock = false;
    m_timeoutMs = 0;
    m_out = false;
    m_doubtful = false;
    m_marker.reset();
    m_markerSent = false;
    m_settled = false;
    m_again = false;
}

void SysexSignal::askFor(bool bulk, unsigned int address)
{
    QMutexLocker lock(&m_lock);
    m_out = true;
    m_outBulk = bulk;
    m_outAddress = address;
}

namespace {
int msLeft(const QDeadlineTimer& deadline)
{
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(INT_MAX)));
}
} // namespace

MidiDevice::SyncOutcome SysexSignal::finish(int timeoutMs)
{
    bool stopped = false;
    int waitMs = timeoutMs;
    for (;;) {
        wait(waitMs, &stopped);
        QMutexLocker lock(&m_lock);
        if (isCutOff() && !(m_answered && !m_doubtful)) {
            // Neither the answer nor a marker's can come through ports of a
            // system that is gone, nor later through those of the next one:
            // nothing is noted.
            m_idPending = false;
            m_dump = nullptr;
            m_param.reset();
            return MidiDevice::SyncTimedOut;
        }
        if (!stopped && m_doubtful && m_marker.hasAddress()) {
            if (!m_markerSent) {
                // Armed again before the marker goes out: only its answer
                // clears it now. Set first, so that the answer is known.
                m_markerSent = true;
                m_markerUntil = QDeadlineTimer(m_timeoutMs);
                m_markerLateUntil = QDeadlineTimer(LateAnswerMs);
                signal(true);
                const MidiParam marker = m_marker;
                lock.unlock();
                // After a Cancel nothing more goes out.
                if (!WaitWatch::stopAsked()) {
                    m_device->paramRequest(marker);
                    waitMs = m_timeoutMs;
                    continue;
                }
                stopped = true;
                lock.relock();
                m_markerSent = false;
            } else if (!m_markerUntil.hasExpired()) {
                waitMs = msLeft(m_markerUntil);
                continue;
            }
        }
        if (!stopped && m_doubtful && !m_marker.hasAddress() && !m_listenUntil.hasExpired()) {
            // Armed again, for a second copy.
            signal(true);
            waitMs = msLeft(m_listenUntil);
            continue;
        }
        if (!stopped && m_again && !m_answered && !m_until.hasExpired()) {
            // The second copy began while the first was in doubt: its rest.
            waitMs = msLeft(m_until);
            continue;
        }
        const bool bulk = m_dump != nullptr;
        if (!stopped && m_doubtful && !m_marker.hasAddress()) {
            // No second copy came: the one in hand was the request's own,
            // and the cancelled request's answer will not come.
            removeNote(bulk, bulk ? m_block : m_param.address());
            m_doubtful = false;
        }
        // In doubt still: the marker went unanswered. The copy came whole,
        // but nothing tells whether it answers this request.
        const bool answered = m_answered && !m_doubtful;
        const bool unconfirmed = !stopped && m_answered && m_doubtful;
        if (!answered)
            abandon(stopped);
        // The result fields are read by the caller before init() runs again;
        // only the kind of request is disarmed here.
        m_idPending = false;
        m_dump = nullptr;
        m_param.reset();
        return answered      ? MidiDevice::SyncAnswered
               : stopped     ? MidiDevice::SyncCanceled
               : unconfirmed ? MidiDevice::SyncUnconfirmed
                             : MidiDevice::SyncTimedOut;
    }
}

MidiInPort* SysexSignal::requestId(MidiOutPort* out, int timeoutMs)
{
    // Testing and arming in one step: of two threads asking at once, one waits
    // and the other is refused.
    if (!admit(false))
        return nullptr;
    {
        QMutexLocker lock(&m_lock);
        m_idPending = true;
    }
    m_device->idRequest(out);

    MidiInPort* port = nullptr;
    const MidiDevice::SyncOutcome outcome = finish(timeoutMs);
    if (outcome == MidiDevice::SyncAnswered) {
        QMutexLocker lock(&m_lock);
        port = m_idPort;
    }
    init();
    noteOutcome(outcome);
    return port;
}

bool SysexSignal::requestBulkDump(unsigned int address, BulkDump& target, int timeoutMs)
{
    if (!admit())
        return false;
    askFor(true, address);
    int waitMs = timeoutMs;
    if (!awaitCancelledAnswers(true, address, waitMs)) {
        target.clear();
        return false;
    }

    {
        QMutexLocker lock(&m_lock);
        target.clear();
        m_dump = &target;
        m_block = address;
        m_timeoutMs = timeoutMs;
        m_until = QDeadlineTimer(waitMs);
        m_lateUntil = QDeadlineTimer(LateAnswerMs);
    }
    m_device->bulkRequest(address);

    const MidiDevice::SyncOutcome outcome = finish(waitMs);
    init();
    noteOutcome(outcome);
    return outcome == MidiDevice::SyncAnswered;
}

int SysexSignal::requestParameter(MidiParam param, int timeoutMs)
{
    // Nothing is sent for a parameter without an address, so no answer can
    // come: do not block the caller for the whole timeout.
    if (!param.hasAddress())
        return -1;
    if (!admit())
        return -1;
    askFor(false, param.address());
    int waitMs = timeoutMs;
    if (!awaitCancelledAnswers(false, param.address(), waitMs))
        return -1;
    {
        QMutexLocker lock(&m_lock);
        m_param = param;
        m_timeoutMs = timeoutMs;
        m_until = QDeadlineTimer(waitMs);
        m_lateUntil = QDeadlineTimer(LateAnswerMs);
    }
    m_device->paramRequest(param);

    int value = -1;
    const MidiDevice::SyncOutcome outcome = finish(waitMs);
    if (outcome == MidiDevice::SyncAnswered) {
        QMutexLocker lock(&m_lock);
        value = m_value;
    }
    init();
    noteOutcome(outcome);
    return value;
}

bool SysexSignal::OnId(Sysex* message, MidiInPort* in)
{
    QMutexLocker lock(&m_lock);
    if (!m_idPending || !message || !message->isId() || !m_device->checkId(message))
        return false;
    // The first accepted reply names the port; later ones are still consumed
    // while the request waits.
    if (!m_answered) {
        m_idPort = in;
        m_answered = true;
        signal(false);
    }
    return true;
}

bool SysexSignal::OnData(Sysex* message)
{
    if (!message)
        return false;
    QMutexLocker lock(&m_lock);
    if (m_markerSent && !message->isBulkDump() && message->address() == m_marker.address()) {
        settle();
        return true;
    }
    if (m_param.hasAddress() && message->address() == m_param.address() && (!m_answered || m_doubtful)) {
        if (m_answered)
            secondCopy(false, m_param.address());
        m_value = message->getParameterData(m_param);
        answered(false, m_param.address());
        return true;
    }
    if (m_dump && m_doubtful && m_device->opensBulkReply(m_block, message))
        secondCopy(true, m_block);
    if (dropAbandoned(message))
        return true;
    // Once the block's last message is in, what follows (a second copy of the
    // block, a message the user sent meanwhile) is not part of the reply: it
    // would land in the caller's dump until the request has woken and
    // disarmed.
    if (!m_dump || m_answered || !message->isValid() || !message->isBulkDump())
        return false;
    if (m_dump->isEmpty())
        m_wholeBlock = m_device->opensBulkReply(m_block, message);
    m_dump->addNew(message, m_device);
    if (message->isLastOfBulk())
        answered(true, m_block);
    return true;
}

// --- answers of requests that ended without them --------------------------------

void SysexSignal::answered(bool bulk, unsigned int address)
{
    m_answered = true;
    // In doubt already: the marker's answer settles it, and wakes the
    // request.
    if (m_doubtful && m_marker.hasAddress())
        return;
    // Only a whole block of the one asked for can be a copy of another
    // request's answer.
    m_doubtful = (!bulk || m_wholeBlock) && hasNote(bulk, address);
    if (m_doubtful) {
        m_marker = pickMarker(bulk, address);
        if (!m_marker.hasAddress())
            m_listenUntil = QDeadlineTimer(ListenMs);
    }
    // Wakes the request: to take its answer, to ask the marker or to listen.
    signal(false);
}

void SysexSignal::secondCopy(bool bulk, unsigned int address)
{
    m_answered = false;
    if (bulk)
        m_dump->clear();
    // The marker's answer tells which copy was the last.
    if (m_marker.hasAddress())
        return;
    removeNote(bulk, address);
    m_doubtful = false;
    m_again = true;
    m_until = QDeadlineTimer(m_timeoutMs);
}

void SysexSignal::settle()
{
    // The instrument answers in order: every answer to what was asked
    // before the marker has come, or will never come.
    m_abandoned.clear();
    m_dropping = false;
    m_doubtful = false;
    m_settled = true;
    m_marker.reset();
    m_markerSent = false;
    // A copy still coming in lost its end: the request fails.
    signal(false);
}

MidiParam SysexSignal::pickMarker(bool bulk, unsigned int address) const
{
    for (const MidiParam& marker : m_device->orderMarkers()) {
        if (!marker.hasAddress() || (!bulk && marker.address() == address) ||
            hasNote(false, marker.address()))
            continue;
        return marker;
    }
    return MidiParam();
}

void SysexSignal::abandon(bool stopped)
{
    forgetExpiredNotes();
    // Everything asked before the marker has come since: nothing more comes
    // for this request.
    if (m_settled)
        return;
    // Without a marker the late answer of a request that timed out could
    // only be told from the next one's by listening, which would slow every
    // read after one the instrument ignored: it takes the ordinary way.
    if (!stopped && m_device->orderMarkers().isEmpty())
        return;
    const bool bulk = m_dump != nullptr;
    if (!bulk && !m_param.hasAddress())
        return;
    const unsigned int address = bulk ? m_block : m_param.address();
    if (m_markerSent) {
        // The marker's late answer is no news for the clients either.
        m_abandoned.append({false, m_marker.address(), m_timeoutMs, m_markerUntil, m_markerLateUntil});
    }
    if (bulk && !m_dump->isEmpty() && !m_answered) {
        // A copy is coming in already: its rest goes. It is the request's
        // own when no earlier answer could still come.
        m_dropping = true;
        m_droppingMs = m_timeoutMs;
        m_droppingUntil = QDeadlineTimer(m_timeoutMs);
        if (!m_doubtful && !hasNote(true, address))
            return;
    }
    if (m_doubtful && !m_marker.hasAddress()) {
        // Of the two answers to the same question one is in, and the other
        // is still to come: the open note stands for it, from now on for as
        // long as this request's own would.
        removeNote(bulk, address);
    }
    m_abandoned.append({bulk, address, m_timeoutMs, m_until, m_lateUntil});
}

void SysexSignal::forgetExpiredNotes()
{
    m_abandoned.removeIf([this](const Abandoned& a) {
        // Its answer may yet come first to the request asking the same.
        return a.until.hasExpired() && !(m_out && a.bulk == m_outBulk && a.address == m_outAddress);
    });
}

bool SysexSignal::hasNote(bool bulk, unsigned int address) const
{
    return std::any_of(m_abandoned.cbegin(), m_abandoned.cend(),
                       [&](const Abandoned& a) { return a.bulk == bulk && a.address == address; });
}

void SysexSignal::removeNote(bool bulk, unsigned int address)
{
    const auto note = std::find_if(m_abandoned.begin(), m_abandoned.end(), [&](const Abandoned& a) {
        return a.bulk == bulk && a.address == address;
    });
    if (note != m_abandoned.end())
        m_abandoned.erase(note);
}

bool SysexSignal::awaitCancelledAnswers(bool bulk, unsigned int address, int& waitMs)
{
    qint64 remainingMs = 0;
    const bool marked = !m_device->orderMarkers().isEmpty();
    {
        QMutexLocker lock(&m_lock);
        forgetExpiredNotes();
        for (const Abandoned& a : std::as_const(m_abandoned)) {
            if (a.bulk == bulk && a.address == address)
                remainingMs = qMax(remainingMs, a.due.remainingTime());
        }
        if (remainingMs <= 0)
            return true;
        if (marked) {
            // Asked at once, and given the time it would have had, asked
            // once the cancelled request's was up: an answer a little late
            // for that one is still waited for.
            waitMs = int(qMin(qint64(INT_MAX) - waitMs, remainingMs)) + waitMs;
            return true;
        }
        m_awaitingNotes = true;
    }
    // The signal is armed since occupy(); the last of those answers clears it.
    bool stopped = false;
    wait(int(remainingMs), &stopped);
    bool cut = false;
    {
        QMutexLocker lock(&m_lock);
        m_awaitingNotes = false;
        cut = isCutOff();
        // Armed again, for the request's own answer.
        signal(true);
    }
    if (stopped || cut) {
        init();
        noteOutcome(cut ? MidiDevice::SyncTimedOut : MidiDevice::SyncCanceled);
    }
    return !stopped && !cut;
}

bool SysexSignal::takeNote(bool bulk, unsigned int address, Sysex* opening)
{
    forgetExpiredNotes();
    for (qsizetype i = 0; i < m_abandoned.size(); ++i) {
        const Abandoned& a = m_abandoned.at(i);
        if (a.bulk != bulk)
            continue;
        if (bulk ? m_device->opensBulkReply(a.address, opening) : a.address == address) {
            if (bulk) {
                m_dropping = !opening->isLastOfBulk();
                m_droppingMs = a.timeoutMs;
                m_droppingUntil = QDeadlineTimer(a.timeoutMs);
            }
            const unsigned int answered = a.address;
            m_abandoned.removeAt(i);
            // A request waits for the answers to the same question to be in.
            const auto same = [&](const Abandoned& n) { return n.bulk == bulk && n.address == answered; };
            if (m_awaitingNotes && m_outBulk == bulk && m_outAddress == answered &&
                std::none_of(m_abandoned.cbegin(), m_abandoned.cend(), same))
                signal(false);
            return true;
        }
    }
    return false;
}

bool SysexSignal::dropAbandoned(Sysex* message)
{
    if (m_abandoned.isEmpty() && !m_dropping)
        return false;
    // A parameter's value first, as for an armed request.
    if (takeNote(false, message->address()))
        return true;
    if (!message->isValid() || !message->isBulkDump())
        return false;
    // The armed request's own block, once it has begun, is all its own.
    const bool armed = m_dump && !m_answered;
    if (armed && !m_dump->isEmpty())
        return false;
    // A block that opens here ends whatever was being dropped: that one lost
    // its end. Every copy of it goes to the armed request, which tells its
    // own from the others (answered).
    if (armed && m_device->opensBulkReply(m_block, message)) {
        m_dropping = false;
        return false;
    }
    if (takeNote(true, 0, message))
        return true;
    if (m_dropping && !m_droppingUntil.hasExpired()) {
        m_dropping = !message->isLastOfBulk();
        m_droppingUntil = QDeadlineTimer(m_droppingMs);
        return true;
    }
    m_dropping = false;
    return false;
}
