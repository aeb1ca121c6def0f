// Synchronous requests: a reply awaited with a timeout.
#pragma once

#include "MidiParam.h"
#include "MySignal.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>

class BulkDump;
class MidiDevice;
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
// The answer to a cancelled request may still come. It is not the clients'
// news: a panel would show the patch the user called off and ask after it.
// So the request leaves a note of what it asked for, and its answer is taken
// off the line and dropped when it comes: a parameter's value, or a block
// from its first message (as the instrument tells it, opensBulkReply)
// through its last. A slow instrument may answer long after the request
// would have given up, so a note is kept for LateAnswerMs from its sending,
// and for as long as a request for the same block or value is out. A
// request that only timed out leaves none: its late answer takes the
// ordinary way to the clients.
//
// The instrument answers in the order it was asked, and the answer to a
// cancelled request tells nothing of what the next request for the same
// block or value would be told (the user may have changed the voice
// meanwhile). Such a request therefore waits, watched as its own wait is,
// until the cancelled one's answer has come and gone, or the cancelled
// request's own time is up, and only then asks. An instrument that never
// answered the cancelled request (another mode, switched off) costs it no
// more than that. One that answers later still sends the old answer first
// and the new one right after it: so when the request's block or value has
// come while a note for it is still open, the request listens on for
// ListenMs. A second copy then is its own answer, and the first goes with
// the note; when none comes, the first was its own, and the note goes.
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

private:
    // How long after its sending the answer of a cancelled request is still
    // told from other messages, and dropped.
    static constexpr int LateAnswerMs = 15000;
    // How long a request whose answer came while the answer of a cancelled
    // request for the same block or value was still awaited listens for a
    // second copy: the instrument sends its answers one right after the
    // other.
    static constexpr int ListenMs = 1000;

    // What a cancelled request asked for, until its answer has come or can
    // no longer come.
    struct Abandoned
    {
        bool bulk = false;        // a block, else a parameter
        unsigned int address = 0; // the block as bulkRequest takes it, or the parameter's
        int timeoutMs = 0;        // the request's own time
        QDeadlineTimer due;       // that time, from its sending: a request for the same waits that long
        QDeadlineTimer until;     // LateAnswerMs from its sending
    };

    // Clears what is awaited; the caller holds m_lock. The occupation of the
    // signal is left alone.
    void disarm();
    // Takes the signal for a request that may go out: not while another
    // request holds it, nor once the caller's watch has stopped the work.
    // The outcome of a refusal is noted.
    bool admit();
    // Takes the signal for one request and arms it, in one step; false when
    // another request holds it.
    bool occupy();
    // Notes what the armed request asked for, as it was cancelled; the
    // caller holds m_lock.
    void abandon();
    // Drops the notes whose answers can no longer come, but those of the
    // armed request's own block or value; the caller holds m_lock.
    void forgetExpiredNotes();
    // Whether a note of the block (bulk) or parameter at address is open;
    // the caller holds m_lock.
    bool hasNote(bool bulk, unsigned int address) const;
    // Removes the oldest note of the block or parameter at address; the
    // caller holds m_lock.
    void removeNote(bool bulk, unsigned int address);
    // The armed request's block or value is in whole (m_answered): it may be
    // the answer of a cancelled request for the same while a note of it is
    // open, and the request listens on for a second copy. The caller holds
    // m_lock.
    void answered(bool bulk, unsigned int address);
    // A second copy of the armed request's block or value begins: the first
    // was a cancelled request's answer and goes with its note. The caller
    // holds m_lock.
    void secondCopy(bool bulk, unsigned int address);
    // Takes the message off the line when it belongs to the answer of a
    // cancelled request; the caller holds m_lock.
    bool dropAbandoned(Sysex* message);
    // Removes the oldest live note of a parameter at address (bulk false), or
    // of the block the message opening opens (bulk true), and tells whether
    // there was one; the caller holds m_lock.
    bool takeNote(bool bulk, unsigned int address, Sysex* opening = nullptr);
    // Before a request for a block (bulk) or a value asks: while a cancelled
    // request for the same one may still be answered, waits until its answer
    // is in or its time is up. False when the caller's watch stopped the
    // wait; nothing has been asked then, and the signal is freed with the
    // outcome noted, as admit() leaves a refusal. The request holds the
    // signal.
    bool awaitCancelledAnswers(bool bulk, unsigned int address);
    // Waits for the armed reply, and for a second copy while it is in
    // doubt, then disarms it; the request keeps the signal until its init().
    // True when the reply came, even if it came just as the time ran out;
    // stopped tells that the thread's watch ended the wait.
    bool finish(int timeoutMs, bool& stopped);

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
    // The reply in hand may be a cancelled request's answer: a note for the
    // same block or value was open when it came whole. Until m_listenUntil,
    // a second copy replaces it.
    bool m_doubtful = false;
    QDeadlineTimer m_listenUntil;
    bool m_again = false;       // a second copy is coming in
    QDeadlineTimer m_lateUntil; // LateAnswerMs from the armed request's sending
    // Cancelled requests whose answers are still to come, oldest first:
    // added by the requesting thread, taken by the receive thread.
    QList<Abandoned> m_abandoned;
    // What awaitCancelledAnswers waits for, while it waits: the receive
    // thread clears the signal once the last answer for it is in.
    bool m_awaitingNotes = false;
    bool m_awaitingBulk = false;
    unsigned int m_awaitingAddress = 0;
    // A cancelled block whose messages are coming in now: dropped through
    // its last, each one renewing the time its rest is awaited.
    bool m_dropping = false;
    int m_droppingMs = 0;
    QDeadlineTimer m_droppingUntil;
    // A request holds the signal from occupy() to its closing init(). The
    // reply only wakes the waiter: the signal stays taken until the request
    // has read its result, so no other request can arm in between and swap
    // the answers.
    bool m_busy = false;
};
