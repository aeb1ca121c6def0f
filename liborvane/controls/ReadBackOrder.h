// Which of the instrument's messages about one parameter a control takes
// while its own changes are still on their way.
//
// A control sends each change of the user as a parameter change followed by
// a request for the same parameter, and the instrument answers requests in
// the order they came. While the answer to the request that followed the
// control's latest change is still out, what the instrument says of the
// parameter answers an older request: the read-back of an earlier step, or a
// value read before the change. Taken, it would put the control back, and the
// next step would go out from the old value: two quick Down presses on 126
// and 125 would, with the read-back of 126 coming in between, send 125 twice.
// So such an answer is not taken, and the later edit wins.
//
// What the instrument made of the latest change still shows: its read-back
// is taken whatever it holds (the value sent, or one the instrument clamped
// or kept). Once it is in, every message is taken again: an edit on the
// instrument's front panel, a dump.
//
// Counting: the control tells of every request it sends for the parameter,
// and each message holding the parameter is taken as the answer to the oldest
// request still out. A message it did not ask for (a dump, another control's
// request) uses up an answer early; then an older answer may show for a
// moment, as it would without this order, until the read-back after it puts
// it right. Nothing is held back unless a later answer is still due, so the
// last word of the instrument always shows. A request with no answer within
// AnswerLostMs is taken as lost, so that a reply the instrument never gave
// does not hold back its later messages.
//
// One parameter of one control; GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QList>

#include <functional>

class ReadBackOrder
{
public:
    // The longest the program waits for any answer of the instrument (a bulk
    // request's time-out): a request still unanswered after it is lost.
    static constexpr int AnswerLostMs = 3000;
    // Milliseconds from any fixed origin; the default is a monotonic clock.
    using Clock = std::function<qint64()>;

    // A change of the parameter went out, followed by a request for its
    // read-back: the answers to every earlier request are older than it.
    void changed();
    // A request for the parameter went out.
    void requested();
    // Whether to show data, what a message of the instrument holds of the
    // parameter: false for -1 (it holds nothing of it), and when the message
    // answers a request sent before the latest change.
    bool take(int data);
    // Forgets the requests out: the control reads another parameter now.
    void clear() { m_out.clear(); }

    // Tests give a clock they turn.
    void setClock(const Clock& clock) { m_clock = clock; }

private:
    qint64 now();
    // Forgets the requests sent more than AnswerLostMs before time.
    void dropLost(qint64 time);

    struct Request
    {
        quint64 number; // counted from 1
        qint64 sentMs;
    };
    // Requests not answered yet, oldest first. Empty, it holds no memory:
    // every control of a window has one from its start.
    QList<Request> m_out;
    quint64 m_sent = 0;         // requests sent so far
    quint64 m_latestChange = 0; // the number of the latest change's read-back
    Clock m_clock;
    QElapsedTimer m_timer;
};
