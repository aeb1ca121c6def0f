#include "ProgramDesk.h"

#include "BoundedTries.h"
#include "JackPortWatch.h"
#include "SimConsole.h"

#include "Instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>

namespace {

// Generous for a loaded machine: the programs take about a second, and
// several with every processor busy.
constexpr int EndMs = 60000;
// The programs have settled when they have sent nothing, and their main
// thread has been busy no longer than this, for SettledMs.
constexpr int SettledMs = 1000;
constexpr int IdleBusyMs = 50;
constexpr int SettleMs = 120000;
// How the programs' bulk requests begin (device number 1): the first thing
// every work of theirs asks.
constexpr const char* BulkRequest = "F0 43 20 7F 00";

// Ends a process the way the desktop's session does; kills it only when
// that fails. A JACK client that is killed holds up the server's cycles for
// a while, and with them the programs that come after it.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// A program a case started: stopped, not killed, when the case fails with it
// still running.
struct Started
{
    QProcess process;
    ~Started() { stopProcess(process); }
};

QString shownList(const QList<SimConsole::Received>& messages)
{
    QStringList lines;
    for (const SimConsole::Received& r : messages)
        lines.append(QStringLiteral("%1 %2").arg(r.atMs).arg(QString::fromLatin1(r.bytes)));
    return lines.join(QLatin1Char('\n'));
}

// How long the program's main thread has run or waited to run, in ms; -1
// when the system does not say. On a loaded machine a thread that has work
// may wait for a processor longer than it runs: both count.
qint64 busyMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Nanoseconds run, nanoseconds waited to run, turns.
    const QList<QByteArray> fields = stat.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return (fields[0].toLongLong() + fields[1].toLongLong()) / 1000000;
}

// The threads that take the window system's news in: the main thread,
// which handles it, and Qt's reader of the display's connection, which
// hands it over (a reader kept from running would leave the main thread
// asleep with news on its way).
struct WindowThreads
{
    qint64 busyMs = -1;    // how long they have run or waited to run; -1 when the system does not say
    bool runnable = false; // one of them runs or waits to run now
};

WindowThreads windowThreads(qint64 pid)
{
    WindowThreads threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 busy = 0;
    bool main = false;
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        const bool isMain = id == QString::number(pid);
        if (!isMain && (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "QXcbEventQueue"))
            continue;
        QFile schedstat(tasks.filePath(id + QStringLiteral("/schedstat")));
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!schedstat.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            return threads;
        // Nanoseconds run, nanoseconds waited to run (counted once the
        // wait is over), turns.
        const QList<QByteArray> fields = schedstat.readAll().split(' ');
        if (fields.size() < 2)
            return threads;
        busy += (fields[0].toLongLong() + fields[1].toLongLong()) / 1000000;
        // "pid (name) state ...": the name may hold anything but the last
        // parenthesis.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && line.mid(close + 2, 1) == "R")
            threads.runnable = true;
        main = main || isMain;
    }
    if (main)
        threads.busyMs = busy;
    return threads;
}

// How busy a process was over the last SettledMs, from readings of its
// busy time taken as the test looks (busyMs, windowThreads).
class RecentBusy
{
public:
    // Notes the reading taken now (ms; -1 when the system does not say);
    // true when the readings span SettledMs and grew by IdleBusyMs at most
    // over it.
    bool idle(qint64 busyMs)
    {
        const qint64 now = MonotonicMs();
        m_used.emplace_back(now, busyMs);
        while (m_used.size() > 1 && m_used[1].first <= now - SettledMs)
            m_used.pop_front();
        return m_used.front().first <= now - SettledMs &&
               m_used.back().second - m_used.front().second <= IdleBusyMs;
    }
    void clear() { m_used.clear(); }

private:
    // Each reading, with its moment; the oldest SettledMs back.
    std::deque<std::pair<qint64, qint64>> m_used;
};

// Waits until the program has taken in what reached it before the call: for
// SettledMs the threads that take the window system's news in have all but
// not run nor waited to run, and neither runs or waits to now, whatever the
// load. False when the process ended, or SettleMs passed first.
bool rested(const QProcess& process)
{
    const qint64 start = MonotonicMs();
    RecentBusy busy;
    while (MonotonicMs() - start < SettleMs) {
        if (process.state() != QProcess::Running)
            return false;
        const WindowThreads threads = windowThreads(process.processId());
        // Unknown, it tells nothing.
        if (busy.idle(threads.busyMs) && threads.busyMs >= 0 && !threads.runnable)
            return true;
        // The processor time has no event of its own.
        QTest::qWait(100);
    }
    return false;
}

// Waits until the instrument has got, after sinceMs, messages that begin
// with starts, in that order (others between them); false when they did not
// come within timeoutMs or the process ended.
bool waitUntilSent(SimConsole& sim, const QProcess& process, qint64 sinceMs, const QList<QByteArray>& starts,
                   int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        qsizetype found = 0;
        for (const SimConsole::Received& r : sim.receivedAfter(sinceMs)) {
            if (found < starts.size() && r.bytes.startsWith(starts.at(found)))
                ++found;
        }
        if (found == starts.size())
            return true;
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        sim.waitForOutput(int(deadline.remainingTime()));
    }
}

bool waitUntilSent(SimConsole& sim, const QProcess& process, qint64 sinceMs, const QByteArray& start,
                   int timeoutMs)
{
    return waitUntilSent(sim, process, sinceMs, QList<QByteArray>{start}, timeoutMs);
}

// Waits until the program has settled: for SettledMs it has sent the
// instrument nothing and its main thread has all but not run nor waited to
// (on a loaded machine its work stretches out rather than stopping, and a
// quiet instrument alone would not tell), and it shows no window but its
// main one (a read that waits on the instrument shows its progress).
bool settle(ProgramDesk& desk, SimConsole& sim, const QProcess& process)
{
    const qint64 start = MonotonicMs();
    RecentBusy busy;
    while (MonotonicMs() - start < SettleMs) {
        if (process.state() != QProcess::Running)
            return false;
        const bool idle = busy.idle(busyMs(process.processId()));
        const bool quiet = MonotonicMs() - qMax(start, sim.lastReceivedMs()) >= SettledMs;
        if (quiet && idle) {
            if (desk.windowCount(process) == 1)
                return true;
            // A read's progress shows: it goes when the read ends, and the
            // program is looked at again after that.
            desk.waitOnScreen(process, int(SettleMs - (MonotonicMs() - start)),
                              [&] { return desk.windowCount(process) == 1; });
            busy.clear();
            continue;
        }
        // Looked at again when the instrument gets a message, or in a moment:
        // the processor time has no event of its own.
        sim.waitForOutput(100);
    }
    return false;
}

// The instance and the ports are free: the next start shows its window
// and ends with it.
void startsAgain(ProgramDesk& desk, SimConsole& sim, const EndingCase& c)
{
    Started secondStart;
    QProcess& again = secondStart.process;
    desk.prepare(again, c.program);
    const qint64 againAt = MonotonicMs();
    again.start();
    QVERIFY2(again.waitForStarted(), qPrintable(again.errorString()));
    const XDesk::Window second = desk.waitForWindow(again, c.title, true);
    QVERIFY2(second.id, qPrintable(again.readAllStandardError().right(4000)));
    if (!c.startRead.isEmpty())
        QVERIFY2(waitUntilSent(sim, again, againAt, c.startRead, SettleMs),
                 qPrintable(QStringLiteral("Started again, it does not find the instrument: ") +
                            shownList(sim.receivedAfter(againAt))));
    QVERIFY2(settle(desk, sim, again), qPrintable(desk.windowsOf(again)));
    const qint64 closed = MonotonicMs();
    QVERIFY(desk.desk().close(second.id));
    const ProcessEnd secondEnd = WaitForEnd(again, closed, EndMs);
    QVERIFY2(secondEnd.ended, qPrintable(QStringLiteral("still running %1 ms later").arg(EndMs)));
    QVERIFY2(secondEnd.clean, qPrintable(secondEnd.detail));
}

// Whether the process has its own handler for SIGTERM (the kernel's list of
// the signals it catches).
bool catchesTermination(const QProcess& process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

} // namespace

bool ProgramDesk::settled(SimConsole& sim, const QProcess& process)
{
    return settle(*this, sim, process);
}

bool ProgramDesk::start(QString* error, bool windowManager)
{
    return m_server.start(error) && (!windowManager || m_server.startWindowManager(error)) &&
           m_desk.open(m_server.display(), error);
}

QString ProgramDesk::startOnce(bool windowManager)
{
    if (!m_tried) {
        m_tried = true;
        if (!start(&m_missing, windowManager))
            m_missing =
                QStringLiteral("no X server%1 for this test: %2")
                    .arg(windowManager ? QStringLiteral(" with a window manager") : QString(), m_missing);
    }
    return m_missing;
}

void ProgramDesk::prepare(QProcess& process, const QString& program, const QStringList& arguments) const
{
    QProcessEnvironment env = m_server.programEnvironment();
    env.insert(QStringLiteral("ORVANE_MIDI_BACKEND"), QStringLiteral("jack"));
    process.setProcessEnvironment(env);
    process.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program);
    process.setArguments(arguments);
}

int ProgramDesk::windowCount(const QProcess& process)
{
    int count = 0;
    for (const XDesk::Window& window : m_desk.windows()) {
        if (window.pid == process.processId() &&
            (window.type == QLatin1String("NORMAL") || window.type == QLatin1String("DIALOG")))
            ++count;
    }
    return count;
}

QString ProgramDesk::windowsOf(const QProcess& process)
{
    // An ended process has no id: its windows have gone with it.
    const qint64 pid = process.processId();
    QStringList shown;
    for (const XDesk::Window& window : m_desk.windows()) {
        if (pid && window.pid == pid)
            shown.append(
                QStringLiteral("\"%1\" (%2%3)")
                    .arg(window.title, window.type,
                         window.overrideRedirect ? QStringLiteral(", past the window manager") : QString()));
    }
    QString state = QStringLiteral("running");
    if (process.state() == QProcess::NotRunning)
        state = process.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral("ended by signal %1").arg(process.exitCode())
                    : QStringLiteral("ended with status %1").arg(process.exitCode());
    return (shown.isEmpty() ? QStringLiteral("no window") : shown.join(QStringLiteral(", "))) +
           QStringLiteral(" (%1)").arg(state);
}

bool ProgramDesk::tookIn(const QProcess& process)
{
    return rested(process);
}

bool ProgramDesk::waitOnScreen(const QProcess& process, int timeoutMs, const std::function<bool()>& done)
{
    QEventLoop loop;
    QSocketNotifier news(m_desk.descriptor(), QSocketNotifier::Read);
    bool held = false;
    const auto look = [&] {
        // Looking brings news in with its replies: looked at again until it
        // brings none.
        m_desk.takeEvents();
        held = done();
        while (!held && m_desk.takeEvents())
            held = done();
        if (held || process.state() == QProcess::NotRunning)
            loop.quit();
    };
    QObject::connect(&news, &QSocketNotifier::activated, &loop, look);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    look();
    if (held || process.state() == QProcess::NotRunning)
        return held;
    limit.start(timeoutMs);
    loop.exec();
    return held;
}

XDesk::Window ProgramDesk::waitForWindow(const QProcess& process, const QString& title, bool prefix,
                                         quint32 other, int timeoutMs)
{
    XDesk::Window found;
    waitOnScreen(process, timeoutMs, [&] {
        const XDesk::Window window = m_desk.find(process.processId(), title, prefix, other);
        if (window.id)
            found = window;
        return found.id != 0;
    });
    return found;
}

ProcessEnd WaitForEnd(QProcess& process, qint64 sinceMs, int timeoutMs, const std::function<QString()>& shown)
{
    ProcessEnd end;
    end.ended = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    if (end.ended) {
        end.afterMs = MonotonicMs() - sinceMs;
    } else {
        if (shown)
            end.detail = shown() + QLatin1Char('\n');
        stopProcess(process);
    }
    end.clean = end.ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // How it ended first: a crash's output may say nothing of it.
    if (end.ended && !end.clean)
        end.detail = process.exitStatus() == QProcess::CrashExit
                         ? QStringLiteral("ended by signal %1\n").arg(process.exitCode())
                         : QStringLiteral("ended with status %1\n").arg(process.exitCode());
    end.detail += QString::fromLocal8Bit(process.readAllStandardError().right(4000));
    return end;
}

namespace {

// What the program has told the instrument since startedAt, and what it
// said meanwhile, for a failure's message.
QString toldSince(SimConsole& sim, QProcess& process, qint64 startedAt)
{
    return QStringLiteral("\nthe instrument got:\n") + shownList(sim.receivedAfter(startedAt)) +
           QStringLiteral("\nthe program said:\n") +
           QString::fromLocal8Bit(process.readAllStandardError().right(4000));
}

// Starts c's program with the instrument as c puts it, and waits until its
// main window (main) shows what c expects and the program has settled;
// startedAt receives the moment of the start. Records failures through
// QtTest.
void startSettled(ProgramDesk& desk, SimConsole& sim, const EndingCase& c, QProcess& process,
                  qint64* startedAt, XDesk::Window* main)
{
    QVERIFY(sim.command("fault bulk none"));
    QVERIFY(sim.command("log on"));
    for (const QByteArray& line : c.instrument)
        QVERIFY(sim.command(line));
    desk.prepare(process, c.program, c.arguments);
    *startedAt = MonotonicMs();
    process.start();
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    *main = desk.waitForWindow(process, c.title, true);
    QVERIFY2(main->id, qPrintable(process.readAllStandardError().right(4000)));
    if (!c.settledTitle.isEmpty())
        QVERIFY2(desk.waitForWindow(process, c.settledTitle).id == main->id,
                 qPrintable(c.settledTitle + QStringLiteral(" does not show: ") + desk.windowsOf(process)));
    if (!c.startRead.isEmpty())
        QVERIFY2(waitUntilSent(sim, process, *startedAt, c.startRead, SettleMs),
                 qPrintable(QStringLiteral("It does not find the instrument: ") + desk.windowsOf(process) +
                            toldSince(sim, process, *startedAt)));
    QVERIFY2(settle(desk, sim, process),
             qPrintable(desk.windowsOf(process) + toldSince(sim, process, *startedAt)));
}

// What an operation says when it gave up waiting for the display's answer
// (ProgressDlg.cpp) and stood still until its bound ran out.
constexpr const char* DisplayStall = "The display did not answer";

// Hears whether the process said text on its standard error, whoever reads
// that output later: it only looks at what waits there, each time more
// comes.
class SaidWatch
{
public:
    SaidWatch(QProcess& process, const QByteArray& text) : m_process(process), m_text(text)
    {
        QObject::connect(&process, &QProcess::readyReadStandardError, &m_context, [this] { look(); });
    }
    // The first line that said it, also of what came since the last
    // notice; "" while none has.
    QString heard()
    {
        look();
        return m_line;
    }

private:
    void look()
    {
        if (!m_line.isEmpty())
            return;
        const QProcess::ProcessChannel channel = m_process.readChannel();
        m_process.setReadChannel(QProcess::StandardError);
        const QByteArray waiting = m_process.peek(m_process.bytesAvailable());
        m_process.setReadChannel(channel);
        const qsizetype at = waiting.indexOf(m_text);
        if (at >= 0) {
            const qsizetype start = waiting.lastIndexOf('\n', at) + 1;
            const qsizetype end = waiting.indexOf('\n', at);
            m_line = QString::fromLocal8Bit(waiting.mid(start, end < 0 ? -1 : end - start));
        }
    }

    QProcess& m_process;
    const QByteArray m_text;
    QObject m_context;
    QString m_line;
};

} // namespace

void CheckEnding(ProgramDesk& desk, SimConsole& sim, const EndingCase& c, qint64* endMs, qint64* actedAtMs)
{
    Started first;
    QProcess& process = first.process;
    // A wait on the display that ran out holds the work for seconds: on any
    // machine a fault, however the case ends.
    SaidWatch stalled(process, DisplayStall);
    const auto noStall = qScopeGuard([&stalled] {
        const QString said = stalled.heard();
        if (!said.isEmpty())
            QFAIL(qPrintable(QStringLiteral("its work stood still: the program said \"%1\"").arg(said)));
    });
    qint64 startedAt = -1;
    XDesk::Window main;
    startSettled(desk, sim, c, process, &startedAt, &main);
    if (QTest::currentTestFailed())
        return;
    // What the program has told the instrument so far, for a failure's message.
    const auto told = [&] { return toldSince(sim, process, startedAt); };

    QVERIFY(sim.command("fault bulk drop"));
    // Whatever becomes of the case, the desk stops playing the window manager.
    const auto release = qScopeGuard([&desk] { desk.desk().releaseWindows(); });
    if (c.edge != EndingCase::NoEdge)
        QVERIFY2(desk.desk().holdWindows(process.processId(), c.work), "another window manager runs");
    const qint64 typedAt = MonotonicMs();
    QVERIFY(desk.desk().type(main.id, c.keys));
    quint32 dialog = 0;
    if (!c.dialog.isEmpty()) {
        dialog = desk.waitForWindow(process, c.dialog, false, main.id).id;
        QVERIFY2(dialog, qPrintable(c.dialog + QStringLiteral(" does not show: ") + desk.windowsOf(process) +
                                    told()));
        if (!c.dialogOpen)
            QVERIFY(desk.desk().type(dialog, QKeySequence(Qt::Key_Return)));
    }
    if (!c.actOnSent.isEmpty())
        QVERIFY2(waitUntilSent(sim, process, typedAt, c.actOnSent, EndMs),
                 qPrintable(desk.windowsOf(process) + told()));
    if (!c.atOnce) {
        const XDesk::Window work = desk.waitForWindow(process, c.work, false, dialog);
        QVERIFY2(work.id,
                 qPrintable(c.work + QStringLiteral(" does not show: ") + desk.windowsOf(process) + told()));
        // The work's window may show before its first request leaves (a job
        // asks from a thread of its own): what the instrument gets after
        // the action must be news, not that request on its way.
        QVERIFY2(waitUntilSent(sim, process, typedAt, BulkRequest, EndMs),
                 qPrintable(c.work + QStringLiteral(" asks nothing: ") + told()));
    }
    if (c.edge != EndingCase::NoEdge)
        QVERIFY2(desk.waitOnScreen(process, EndMs,
                                   [&] { return desk.desk().held(c.edge == EndingCase::WindowMade) != 0; }),
                 qPrintable(c.work + QStringLiteral(" is not asked for: ") + desk.windowsOf(process)));

    const qint64 at = MonotonicMs();
    if (actedAtMs)
        *actedAtMs = at;
    if (c.mapFirst)
        desk.desk().releaseWindows();
    if (c.terminate)
        process.terminate();
    else
        QVERIFY(desk.desk().close(main.id));
    // Else the work's window shows after the action.
    desk.desk().releaseWindows();
    const ProcessEnd end = WaitForEnd(process, at, EndMs);
    QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later").arg(EndMs)));
    QVERIFY2(end.clean, qPrintable(end.detail));
    if (endMs)
        *endMs = end.afterMs;
    QVERIFY(sim.command("fault bulk none"));
    for (const QByteArray& line : c.instrument)
        QVERIFY(sim.command(line));
    // Nothing asked any more, nothing sent but the closing's own: what came
    // after came from work that went on.
    sim.status();
    QList<SimConsole::Received> after = sim.receivedAfter(at);
    if (!c.sentLast.isEmpty())
        QVERIFY2(!after.isEmpty() && after.last().bytes.startsWith(c.sentLast), qPrintable(shownList(after)));
    after.removeIf([&c](const SimConsole::Received& r) {
        return std::any_of(c.sentOnClosing.cbegin(), c.sentOnClosing.cend(),
                           [&r](const QByteArray& start) { return r.bytes.startsWith(start); });
    });
    QVERIFY2(after.isEmpty(), qPrintable(shownList(after)));

    startsAgain(desk, sim, c);
}

void CheckEndingWhileStarting(ProgramDesk& desk, SimConsole& sim, const EndingCase& c, qint64* endMs)
{
    QVERIFY(sim.command("fault bulk none"));
    QVERIFY(sim.command("log on"));
    for (const QByteArray& line : c.instrument)
        QVERIFY(sim.command(line));
    // Another start of the program holds its instance name: this start
    // waits for it before it makes anything, its splash and window
    // included, and the session's end comes in that wait.
    QLockFile otherStart(Instance::socketName(QStringLiteral("Tamsel"), c.title) + QStringLiteral(".lock"));
    QVERIFY2(otherStart.tryLock(0), "the program's instance name is taken");
    Started first;
    QProcess& process = first.process;
    desk.prepare(process, c.program, c.arguments);
    process.start();
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return catchesTermination(process) || process.state() != QProcess::Running; }, EndMs),
             "the program does not catch SIGTERM as it starts");
    QVERIFY2(process.state() == QProcess::Running, qPrintable(process.readAllStandardError().right(4000)));

    const qint64 at = MonotonicMs();
    process.terminate();
    const ProcessEnd end = WaitForEnd(process, at, EndMs);
    QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later").arg(EndMs)));
    QVERIFY2(end.clean, qPrintable(end.detail));
    if (endMs)
        *endMs = end.afterMs;
    otherStart.unlock();
    sim.status();
    const QList<SimConsole::Received> after = sim.receivedAfter(at);
    QVERIFY2(after.isEmpty(), qPrintable(shownList(after)));

    startsAgain(desk, sim, c);
}

namespace {

bool isShown(const QList<XDesk::Window>& shown, quint32 id)
{
    return std::any_of(shown.cbegin(), shown.cend(),
                       [id](const XDesk::Window& window) { return window.id == id; });
}

XDesk::Window shownAs(const QList<XDesk::Window>& shown, quint32 id)
{
    const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                    [id](const XDesk::Window& window) { return window.id == id; });
    return found == shown.cend() ? XDesk::Window() : *found;
}

// The question to save among the windows shown: a dialog of the process
// titled title (as the main window may be), other than the main window and
// the window other; id 0 when none is.
XDesk::Window saveQuestionIn(const QList<XDesk::Window>& shown, qint64 pid, const QString& title,
                             quint32 main, quint32 other = 0)
{
    for (const XDesk::Window& window : shown) {
        if (window.pid == pid && window.id != main && window.id != other && !window.overrideRedirect &&
            window.type == QLatin1String("DIALOG") && window.title == title)
            return window;
    }
    return XDesk::Window();
}

// Asks the program's window (main) to close as how says; exitKeys are File
// > Exit's.
bool askClose(ProgramDesk& desk, QProcess& process, quint32 main, const QKeySequence& exitKeys, CloseBy how)
{
    switch (how) {
    case CloseBy::WindowManager:
        return desk.desk().close(main);
    case CloseBy::Terminate:
        process.terminate();
        return true;
    case CloseBy::Exit:
        return !exitKeys.isEmpty() && desk.desk().type(main, exitKeys);
    }
    return false;
}

QKeySequence answerKeys(SaveAnswer answer)
{
    switch (answer) {
    case SaveAnswer::Save:
        return QKeySequence(Qt::Key_Return);
    case SaveAnswer::Discard:
        // The buttons in their order: Save (the default, which has the
        // focus), Discard, Cancel.
        return QKeySequence(QStringLiteral("Tab, Space"));
    case SaveAnswer::Cancel:
        break;
    }
    return QKeySequence(Qt::Key_Escape);
}

// The question to save stays for the user whatever else asks the window to
// close meanwhile: each of closes is made, the program takes them in, and
// the question is then the same window on the screen, over the main
// window, with the program running. Failures through QtTest.
void staysAsked(ProgramDesk& desk, SimConsole& sim, QProcess& process, qint64 startedAt, quint32 main,
                quint32 question, const QList<CloseBy>& closes, const QKeySequence& exitKeys)
{
    for (const CloseBy how : closes)
        QVERIFY(askClose(desk, process, main, exitKeys, how));
    const bool takenIn = desk.tookIn(process);
    const QList<XDesk::Window> shown = desk.desk().windows();
    QVERIFY2(takenIn && isShown(shown, question) && isShown(shown, main),
             qPrintable(QStringLiteral("The question to save does not stay: ") + desk.windowsOf(process) +
                        toldSince(sim, process, startedAt)));
}

} // namespace

void CheckEndingAtAQuestion(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                            const std::function<void(QProcess& process, quint32 main)>& change, qint64* endMs)
{
    Started first;
    QProcess& process = first.process;
    qint64 startedAt = -1;
    XDesk::Window main;
    startSettled(desk, sim, c, process, &startedAt, &main);
    if (QTest::currentTestFailed())
        return;
    if (change) {
        change(process, main.id);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(settle(desk, sim, process),
                 qPrintable(desk.windowsOf(process) + toldSince(sim, process, startedAt)));
    }
    const auto shownNow = [&] { return desk.windowsOf(process) + toldSince(sim, process, startedAt); };
    const qint64 pid = process.processId();

    // The question, from one look at the screen: a dialog of its title, or
    // a pop-up menu, which Qt may give the program's title and a normal
    // window's type, but shows past any window manager. The keys may open
    // menus on the way (the menu bar's): the question's is the last to
    // show, none that showed before the last combination was typed.
    QList<quint32> earlier;
    const auto menu = [&](const XDesk::Window& window) {
        return window.pid == pid && window.overrideRedirect && window.type != QLatin1String("TOOLTIP");
    };
    const auto question = [&](const QList<XDesk::Window>& shown) {
        quint32 found = 0;
        for (const XDesk::Window& window : shown) {
            if (window.pid != pid || window.id == main.id)
                continue;
            if (c.dialog.isEmpty() && menu(window) && !earlier.contains(window.id))
                found = window.id;
            else if (!c.dialog.isEmpty() && !window.overrideRedirect &&
                     window.type == QLatin1String("DIALOG") && window.title == c.dialog)
                return window.id;
        }
        return found;
    };
    const QString mainTitle = shownAs(desk.desk().windows(), main.id).title;
    // Typed as a user types them, each once the program has taken the one
    // before in: a combination that opens a menu has opened it before the
    // next comes (a key that came first would go to the window).
    for (int i = 0; i < c.keys.count(); ++i) {
        if (i > 0)
            QVERIFY2(desk.tookIn(process),
                     qPrintable(QStringLiteral("The keys are not taken in: ") + shownNow()));
        if (i == c.keys.count() - 1) {
            for (const XDesk::Window& window : desk.desk().windows()) {
                if (menu(window))
                    earlier.append(window.id);
            }
        }
        const QKeySequence step(c.keys[i]);
        QVERIFY(i == 0 ? desk.desk().type(main.id, step) : desk.desk().type(step));
    }
    quint32 asked = 0;
    QVERIFY2(
        desk.waitOnScreen(process, EndMs, [&] { return (asked = question(desk.desk().windows())) != 0; }),
        qPrintable((c.dialog.isEmpty() ? QStringLiteral("No pop-up menu") : c.dialog) +
                   QStringLiteral(" shows: ") + shownNow()));
    // Open before the signal comes: the program has handled its showing,
    // and a menu has taken the keyboard, as it does once it is open.
    const QString what = c.dialog.isEmpty() ? QStringLiteral("The pop-up menu") : c.dialog;
    QVERIFY2(desk.tookIn(process) && question(desk.desk().windows()) == asked,
             qPrintable(what + QStringLiteral(" does not stay: ") + shownNow()));
    QVERIFY2(!c.dialog.isEmpty() || desk.desk().keyboardGrabbed(),
             qPrintable(what + QStringLiteral(" does not hold the keyboard: ") + shownNow()));

    const qint64 at = MonotonicMs();
    process.terminate();
    if (!c.saveQuestion.isEmpty()) {
        // Asked once the question has gone, over the document as it was.
        XDesk::Window save;
        QString titleThen;
        QVERIFY2(desk.waitOnScreen(process, EndMs,
                                   [&] {
                                       const QList<XDesk::Window> shown = desk.desk().windows();
                                       titleThen = shownAs(shown, main.id).title;
                                       save =
                                           isShown(shown, asked)
                                               ? XDesk::Window()
                                               : saveQuestionIn(shown, pid, c.saveQuestion, main.id, asked);
                                       return save.id != 0;
                                   }),
                 qPrintable(c.saveQuestion + QStringLiteral(" is not asked: ") + shownNow()));
        QCOMPARE(titleThen, mainTitle);
        // Left on the screen for the user to answer, whatever else closes.
        staysAsked(desk, sim, process, startedAt, main.id, save.id,
                   {CloseBy::Terminate, CloseBy::WindowManager}, QKeySequence());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(desk.desk().type(save.id, answerKeys(SaveAnswer::Save)));
    }
    const ProcessEnd end = WaitForEnd(process, at, EndMs, shownNow);
    QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later: ").arg(EndMs) + end.detail));
    QVERIFY2(end.clean, qPrintable(end.detail));
    if (endMs)
        *endMs = end.afterMs;
    sim.status();
    QList<SimConsole::Received> after = sim.receivedAfter(at);
    after.removeIf([&c](const SimConsole::Received& r) {
        return std::any_of(c.sentOnClosing.cbegin(), c.sentOnClosing.cend(),
                           [&r](const QByteArray& start) { return r.bytes.startsWith(start); });
    });
    QVERIFY2(after.isEmpty(), qPrintable(shownList(after)));

    startsAgain(desk, sim, c);
}

void CheckCloseAtTheSaveQuestion(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                                 const std::function<void(QProcess& process, quint32 main)>& change,
                                 CloseBy first, CloseBy again, SaveAnswer answer)
{
    Started started;
    QProcess& process = started.process;
    qint64 startedAt = -1;
    XDesk::Window main;
    startSettled(desk, sim, c, process, &startedAt, &main);
    if (QTest::currentTestFailed())
        return;
    change(process, main.id);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(settle(desk, sim, process),
             qPrintable(desk.windowsOf(process) + toldSince(sim, process, startedAt)));
    const auto shownNow = [&] { return desk.windowsOf(process) + toldSince(sim, process, startedAt); };

    // A close, and the question to save it asks.
    XDesk::Window question;
    const auto asks = [&](CloseBy how) {
        QVERIFY(askClose(desk, process, main.id, c.keys, how));
        QVERIFY2(desk.waitOnScreen(process, EndMs,
                                   [&] {
                                       question = saveQuestionIn(desk.desk().windows(), process.processId(),
                                                                 c.saveQuestion, main.id);
                                       return question.id != 0;
                                   }),
                 qPrintable(c.saveQuestion + QStringLiteral(" is not asked: ") + shownNow()));
    };
    asks(first);
    if (QTest::currentTestFailed())
        return;
    staysAsked(desk, sim, process, startedAt, main.id, question.id, {again}, c.keys);
    if (QTest::currentTestFailed())
        return;

    const qint64 at = MonotonicMs();
    QVERIFY(desk.desk().type(question.id, answerKeys(answer)));
    if (answer == SaveAnswer::Cancel) {
        // The program runs on with its window, asking nothing.
        QVERIFY2(
            desk.waitOnScreen(process, EndMs, [&] { return !isShown(desk.desk().windows(), question.id); }),
            qPrintable(QStringLiteral("Cancel leaves the question: ") + shownNow()));
        const bool takenIn = desk.tookIn(process);
        const QList<XDesk::Window> shown = desk.desk().windows();
        QVERIFY2(takenIn && isShown(shown, main.id) &&
                     !saveQuestionIn(shown, process.processId(), c.saveQuestion, main.id).id,
                 qPrintable(QStringLiteral("After Cancel: ") + shownNow()));
        // A later close asks again, and ends the program once answered.
        asks(CloseBy::WindowManager);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(desk.desk().type(question.id, answerKeys(SaveAnswer::Discard)));
    }
    const ProcessEnd end = WaitForEnd(process, at, EndMs, shownNow);
    QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later: ").arg(EndMs) + end.detail));
    QVERIFY2(end.clean, qPrintable(end.detail));
}

void AddCloseAtTheSaveQuestionRows()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("again");
    QTest::addColumn<int>("answer");
    struct Row
    {
        CloseBy first;
        CloseBy again;
        SaveAnswer answer;
    };
    const Row rows[] = {
        {CloseBy::Exit, CloseBy::WindowManager, SaveAnswer::Save},
        {CloseBy::Exit, CloseBy::WindowManager, SaveAnswer::Discard},
        {CloseBy::Exit, CloseBy::WindowManager, SaveAnswer::Cancel},
        {CloseBy::Terminate, CloseBy::WindowManager, SaveAnswer::Save},
        {CloseBy::Terminate, CloseBy::WindowManager, SaveAnswer::Discard},
        {CloseBy::Terminate, CloseBy::WindowManager, SaveAnswer::Cancel},
        {CloseBy::Exit, CloseBy::Terminate, SaveAnswer::Discard},
        {CloseBy::Terminate, CloseBy::Terminate, SaveAnswer::Cancel},
        {CloseBy::Exit, CloseBy::Exit, SaveAnswer::Cancel},
        {CloseBy::Terminate, CloseBy::Exit, SaveAnswer::Save},
    };
    const auto close = [](CloseBy how) {
        switch (how) {
        case CloseBy::WindowManager:
            return "the window manager's close";
        case CloseBy::Terminate:
            return "SIGTERM";
        case CloseBy::Exit:
            break;
        }
        return "Exit";
    };
    const auto answered = [](SaveAnswer answer) {
        switch (answer) {
        case SaveAnswer::Save:
            return "Save";
        case SaveAnswer::Discard:
            return "Discard";
        case SaveAnswer::Cancel:
            break;
        }
        return "Cancel";
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, then %s%s, %s", close(row.first), close(row.again),
                      row.again == row.first ? " again" : "", answered(row.answer))
            << int(row.first) << int(row.again) << int(row.answer);
    }
}

namespace {

// Whether a thread of the process bears that name (as the system shows it,
// cut to 15 characters).
bool hasThread(qint64 pid, const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

} // namespace

void CheckEndingAtTheConnect(ProgramDesk& desk, SimConsole& sim, const EndingCase& c, qint64* endMs)
{
    QVERIFY(sim.command("fault bulk none"));
    QVERIFY(sim.command("log on"));
    for (const QByteArray& line : c.instrument)
        QVERIFY(sim.command(line));
    // The instrument does not answer the poll while the signal is due, so
    // that the poll would go on asking.
    QVERIFY(sim.command("fault identity drop"));
    auto answer = qScopeGuard([&sim] { sim.command("fault identity none"); });
    // The signal comes as the program opens its first port, before the
    // identity poll that follows the ports has started. A machine that
    // keeps the notice of the port from the test until the poll runs
    // misses that moment: the program is then ended as ever, and must end
    // cleanly, and the start is tried again. A program that ends on its
    // own before its first port (it crashed) fails the case at once.
    const auto attempt = [&](QString* missed) {
        Started first;
        QProcess& process = first.process;
        desk.prepare(process, c.program, c.arguments);
        // The start waits on this lock for the watch to be in place: the
        // program's pid is known only once it runs.
        QLockFile otherStart(Instance::socketName(QStringLiteral("Tamsel"), c.title) +
                             QStringLiteral(".lock"));
        QVERIFY2(otherStart.tryLock(0), "the program's instance name is taken");
        process.start();
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        const qint64 pid = process.processId();
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return catchesTermination(process) || process.state() != QProcess::Running; }, EndMs),
            "the program does not catch SIGTERM as it starts");
        std::atomic<qint64> at{-1}; // written on JACK's thread, read here once it has fired
        JackPortWatch watch;
        QString why;
        QVERIFY2(watch.watch(
                     QStringLiteral("ORVANE"),
                     [&at, pid] {
                         if (hasThread(pid, "Task_Poller"))
                             return;
                         at = MonotonicMs();
                         ::kill(pid_t(pid), SIGTERM);
                     },
                     &why),
                 qPrintable(why));
        otherStart.unlock();
        QVERIFY2(
            QTest::qWaitFor([&] { return watch.fired() || process.state() != QProcess::Running; }, EndMs),
            qPrintable(QStringLiteral("the program opened no MIDI port: ") +
                       QString::fromLocal8Bit(process.readAllStandardError().right(4000))));
        watch.close();
        if (at < 0) {
            const qint64 stoppedAt = MonotonicMs();
            const bool byItself = process.state() != QProcess::Running;
            if (!byItself)
                process.terminate();
            const ProcessEnd end = WaitForEnd(process, stoppedAt, EndMs);
            QVERIFY2(!byItself, qPrintable(QStringLiteral("the program ended before its first MIDI port: ") +
                                           end.detail));
            QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later").arg(EndMs)));
            QVERIFY2(end.clean, qPrintable(end.detail));
            *missed = QStringLiteral("the poll had begun when the port showed");
            return;
        }
        const ProcessEnd end = WaitForEnd(process, at, EndMs);
        QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms later").arg(EndMs)));
        QVERIFY2(end.clean, qPrintable(end.detail));
        if (endMs)
            *endMs = end.afterMs;
        sim.status();
        const QList<SimConsole::Received> after = sim.receivedAfter(at);
        QVERIFY2(after.isEmpty(), qPrintable(shownList(after)));
        answer.dismiss();
        QVERIFY(sim.command("fault identity none"));
        startsAgain(desk, sim, c);
    };
    TryBounded(5, attempt, [] {});
}
