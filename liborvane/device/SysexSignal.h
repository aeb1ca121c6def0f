// Synchronous requests: a reply awaited with a timeout.
#pragma once

#include "MidiDevice.h"
#include "MidiParam.h"
#include "MySignal.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>

class BulkDump;
class MidiInPort;
class MidiOutPort;
class Sysex;

// Turns an identity, bulk or parameter request into a blocking call. The
// device owns one, so at most one request waits per device; a second one made
// meanwhile fails at once. The requests run on the caller's thread; OnId and
// OnData run on the receive thread. A caller with a wait watch in force (a
// progress window with Cancel, a job) can stop the wait early: the request
// then fails as SyncCanceled, and one asked for once the watch has stopped
// the work fails so at once, sending nothing.
//
// The instrument answers in the order it was asked, however late. A request
// that ends without its answer, cancelled or timed out, may still be
// answered, and that answer tells nothing of what the next request for the
// same block or value would be told (the user may have changed the voice
// meanwhile). So the request leaves a note of what it asked for: a
// parameter's value, or a block from its first message (as the instrument
// tells it, opensBulkReply) through its last. A note is kept for LateAnswerMs
// from its sending, and for as long as a request for the same block or value
// is out; an answer that comes while no such request is out is taken off
// the line and dropped. Identity requests leave none: the connection logic
// takes their replies.
//
// A request whose block or value comes whole while a note of it is open
// cannot tell from the copy whose answer it is: the earlier requests may
// have been answered or ignored (another mode, a cable pulled). It then
// asks the instrument one of its order markers (MidiDevice::orderMarkers),
// a value the instrument answers in every mode, and takes the copies that
// come meanwhile, each in place of the last. When the marker's answer
// comes, everything asked before it has come: the last copy is the
// request's own, and every note is done with. The marker's answer is taken
// off the line and reaches no client. A request whose marker is not
// answered within the request's own time fails as unconfirmed (its copy
// came whole, but whose answer it is cannot be told), and leaves a note of
// itself and one of the marker. So a request after one nobody answered
// (the editors' read after a mode switch, a read after a Cancel) costs one
// round trip more, and only when a note of it is open. It asks at once;
// after a Cancel it waits at the least as long as it would have, had it
// asked once the cancelled request's own time was up, so that an answer a
// little later than that time is still its to wait for.
//
// A device that names no marker keeps the older way. A request for a block
// or value a cancelled request asked waits, watched as its own wait is,
// until that answer has come and gone or the cancelled request's own time
// is up, and only then asks; when its block or value has come while a note
// of it is open, it listens on for ListenMs. A second copy then is its own
// answer, and the first goes with the note; when none comes, the first was
// its own, and the note goes. Such a device's request that times out
// leaves no note: telling its late answer from the next request's would
// cost every read after an ignored one that listen. A request in doubt
// whose device's markers all have notes open (each went unanswered within
// LateAnswerMs) listens so too.
class SysexSignal : public MySignal
{
public:
    SysexSignal(MidiDevice* device, int n);

    // Disarms everything and frees the signal.
    void init();

    // The input on which an accepted identity reply came; null on timeout or
    // when another request is pending.
    MidiInPort* requestId(MidiOutPort* out, int timeoutMs);
    // True when the last message of the bulk arrived in time; target keeps what
    // did arrive. Whatever came before the footer counts: a reply that lost
    // its header or a block still ends here, as this knows no block's layout.
    // Callers that keep or write what came ask through the instrument's
    // syncPatchRequest or syncEditBufferRequest, which take a block only whole.
    bool requestBulkDump(unsigned int address, BulkDump& target, int timeoutMs);
    // The value; -1 on timeout, when busy, or when the parameter has no address.
    int requestParameter(MidiParam param, int timeoutMs);

    // True when the message was the awaited reply and has been consumed.
    bool OnId(Sysex* message, MidiInPort* in);
    bool OnData(Sysex* message);

    // The MIDI system under the device's ports went away (the device's
    // system watch, on the backend's thread; any thread): nothing can answer
    // through ports of a system that is gone. The request waiting now ends
    // at once, failing as SyncTimedOut unless its answer was in whole
    // already, and leaves no note of itself; a request for a block or a
    // value made from now on fails so at once, sending nothing, until the
    // device opens its ports again (portsReopened). An identity request
    // names its own output (the search's, opened on whatever system stands
    // then) and is refused for none of this.
    void cutOff();
    void portsReopened();
    // Whether the device's ports are on a system that went away: from
    // cutOff until portsReopened. Any thread.
    bool portsGone() const;

private:
    // How long after its sending the answer of a request that ended without
    // it is still told from other messages, and dropped.
    static constexpr int LateAnswerMs = 15000;
    // Without an order marker: how long a request whose answer came while
    // the answer of a cancelled request for the same block or value was still
    // awaited listens for a second copy: the instrument sends its answers one
    // right after the other.
    static constexpr int ListenMs = 1000;

    // What a request that ended without its answer asked for, until its
    // answer has come or can no longer come.
    struct Abandoned
    {
        bool bulk = false;        // a block, else a parameter
        unsigned int address = 0; // the block as bulkRequest takes it, or the parameter's
        int timeoutMs = 0;        // the request's own time
        // That time from its sending: a request for the same waits that
        // long at the least (awaitCancelledAnswers).
        QDeadlineTimer due;
        QDeadlineTimer until; // LateAnswerMs from its sending
    };

    // Clears what is awaited; the caller holds m_lock. The occupation of the
    // signal is left alone.
    void disarm();
    // Takes the signal for a request that may go out: not while another
    // request holds it, nor once the caller's watch has stopped the work,
    // nor (ownPorts: through the device's own ports) while those ports are
    // on a system that went away. The outcome of a refusal is noted.
    bool admit(bool ownPorts = true);
    // Whether the MIDI system went away since the request holding the
    // signal was admitted; the caller holds m_lock.
    bool isCutOff() const { return m_cutOffs != m_cutOffsAtAdmit; }
    // Takes the signal for one request and arms it, in one step; false when
    // another request holds it.
    bool occupy();
    // Tells which block (bulk) or value the request now holding the signal
    // asks for, before anything else: the notes of it stay while it is out.
    void askFor(bool bulk, unsigned int address);
    // Notes what the armed request asked for, as it ended without its
    // answer (stopped: by the caller's watch, else by its time); the caller
    // holds m_lock.
    void abandon(bool stopped);
    // Drops the notes whose answers can no longer come, but those of the
    // block or value a request is out for; the caller holds m_lock.
    void forgetExpiredNotes();
    // Whether a note of the block (bulk) or parameter at address is open;
    // the caller holds m_lock.
    bool hasNote(bool bulk, unsigned int address) const;
    // Removes the oldest note of the block or parameter at address; the
    // caller holds m_lock.
    void removeNote(bool bulk, unsigned int address);
    // The order marker a request for the block (bulk) or parameter at
    // address can ask: the device's first whose answer cannot be taken for
    // another (no note of it is open, and it is not the value asked); none
    // when there is no such one. The caller holds m_lock.
    MidiParam pickMarker(bool bulk, unsigned int address) const;
    // The armed request's block or value is in whole (m_answered). While a
    // note of it is open it may be the answer of an earlier request, and the
    // request is in doubt until its marker's answer (or, without one, a
    // listen for a second copy) settles it. The caller holds m_lock.
    void answered(bool bulk, unsigned int address);
    // Another copy of the armed request's block or value begins while the
    // one in hand is in doubt: it takes the place of the first. The caller
    // holds m_lock.
    void secondCopy(bool bulk, unsigned int address);
    // The marker's answer is in: whatever was asked before it has come. The
    // caller holds m_lock.
    void settle();
    // Takes the message off the line when it belongs to the answer of a
    // request that ended without it; the caller holds m_lock.
    bool dropAbandoned(Sysex* message);
    // Removes the oldest live note of a parameter at address (bulk false), or
    // of the block the message opening opens (bulk true), and tells whether
    // there was one; the caller holds m_lock.
    bool takeNote(bool bulk, unsigned int address, Sysex* opening = nullptr);
    // Before a request for a block (bulk) or a value asks, while a cancelled
    // request for the same one may still be answered in its own time. With
    // an order marker the request asks at once, and waitMs (its own time)
    // grows by the rest of that time. Without one it waits until that answer
    // is in or that time is up. False when the caller's watch stopped the
    // wait, or the MIDI system went away meanwhile; nothing has been asked
    // then, and the signal is freed with the outcome noted, as admit()
    // leaves a refusal. The request holds the signal.
    bool awaitCancelledAnswers(bool bulk, unsigned int address, int& waitMs);
    // Waits for the armed reply, and while it is in doubt for what settles
    // it (asking the marker), then disarms it; the request keeps the signal
    // until its init(). SyncAnswered when the reply came, even if it came
    // just as the time ran out; SyncCanceled when the thread's watch ended
    // the wait; SyncUnconfirmed when the reply came whole but its marker
    // went unanswered; else SyncTimedOut, at once when the MIDI system went
    // away meanwhile (cutOff).
    MidiDevice::SyncOutcome finish(int timeoutMs);

    MidiDevice* const m_device;

    // Everything below is armed and disarmed by the requesting thread and
    // written by the receive thread, both under m_lock. Holding it while a
    // reply is copied into m_dump means that once the request has disarmed,
    // nothing writes into the caller's dump any more.
    mutable QMutex m_lock;
    MidiParam m_param;              // the parameter whose value is awaited
    int m_value = -1;               // its value, as the reply held it
    BulkDump* m_dump = nullptr;     // the caller's dump being filled; not owned
    bool m_idPending = false;       // an identity reply is awaited
    MidiInPort* m_idPort = nullptr; // where the accepted identity reply came
    bool m_answered = false;        // the awaited reply is in
    unsigned int m_block = 0;       // the block the armed bulk request asked for
    bool m_wholeBlock = false;      // m_dump began with the opening of m_block
    int m_timeoutMs = 0;            // how long the armed request waits
    QDeadlineTimer m_until;         // when it gives up, from its sending or a second copy's start
    // The block (m_outBulk) or value a request holding the signal asks for,
    // from askFor() to its closing init(): its notes are kept meanwhile.
    bool m_out = false;
    bool m_outBulk = false;
    unsigned int m_outAddress = 0;
    // The reply in hand may be an earlier request's answer: a note for the
    // same block or value was open when it came whole.
    bool m_doubtful = false;
    // The order marker that settles the doubt (none: the listen below). The
    // receive thread picks it; the requesting thread asks it and sets
    // m_markerSent before it goes out, and its answer is taken only then.
    MidiParam m_marker;
    bool m_markerSent = false;
    QDeadlineTimer m_markerUntil;     // the marker's answer is awaited until then
    QDeadlineTimer m_markerLateUntil; // LateAnswerMs from the marker's sending
    // The marker's answer came: nothing asked before it is still to come.
    bool m_settled = false;
    // Without a marker: until m_listenUntil, a second copy replaces the one in
    // hand.
    QDeadlineTimer m_listenUntil;
    bool m_again = false;       // a second copy is coming in
    QDeadlineTimer m_lateUntil; // LateAnswerMs from the armed request's sending
    // Requests that ended without their answers, whose answers may still
    // come, oldest first: added by the requesting thread, taken by the
    // receive thread, all cleared by a marker's answer.
    QList<Abandoned> m_abandoned;
    // awaitCancelledAnswers waits for the answers to what the request asks
    // (m_outBulk, m_outAddress): the receive thread clears the signal once
    // the last of them is in.
    bool m_awaitingNotes = false;
    // An abandoned block whose messages are coming in now: dropped through
    // its last, each one renewing the time its rest is awaited.
    bool m_dropping = false;
    int m_droppingMs = 0;
    QDeadlineTimer m_droppingUntil;
    // A request holds the signal from occupy() to its closing init(). The
    // reply only wakes the waiter: the signal stays taken until the request
    // has read its result, so no other request can arm in between and swap
    // the answers.
    bool m_busy = false;
    // How often the MIDI system went away under the device's ports (cutOff,
    // from the backend's thread), and that count as the request holding the
    // signal was admitted: its wait ends once they differ.
    quint64 m_cutOffs = 0;
    quint64 m_cutOffsAtAdmit = 0;
    // The device's ports are on a system that went away, until they open
    // again: requests through them are refused at once.
    bool m_portsGone = false;
};
