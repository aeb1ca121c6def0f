#include "JackGone.h"

#include "JackServer.h"
#include "ProgramDesk.h"
#include "SimConsole.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>

namespace {

// Generous for a loaded machine: the programs start in about a second.
constexpr int WaitMs = 90000;
constexpr int EndMs = 60000;

// The program's window that says what became of its MIDI: a message box,
// which bears the program's title.
XDesk::Window messageBox(ProgramDesk& desk, const QProcess& process, const QString& title)
{
    for (const XDesk::Window& window : desk.desk().windows()) {
        if (window.pid == process.processId() && window.type == QLatin1String("DIALOG") &&
            window.title == title)
            return window;
    }
    return {};
}

// Waits until the instrument has got, after sinceMs, a message that begins
// with start; false when none came within WaitMs or the process ended.
bool waitUntilSent(SimConsole& sim, const QProcess& process, qint64 sinceMs, const QByteArray& start)
{
    const QDeadlineTimer deadline(WaitMs);
    for (;;) {
        const QList<SimConsole::Received> sent = sim.receivedAfter(sinceMs);
        if (std::any_of(sent.cbegin(), sent.cend(),
                        [&start](const SimConsole::Received& r) { return r.bytes.startsWith(start); }))
            return true;
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        sim.waitForOutput(int(deadline.remainingTime()));
    }
}

const char* momentName(JackGoneCase::Moment moment)
{
    switch (moment) {
    case JackGoneCase::ClientOpen:
        return "as its JACK client opened";
    case JackGoneCase::Polling:
        return "while it looked for the instrument";
    case JackGoneCase::Settled:
        return "once it had settled";
    case JackGoneCase::Working:
        return "while its work waited on the instrument";
    case JackGoneCase::Ending:
        return "as it ended";
    }
    return "";
}

} // namespace

void CheckJackGone(ProgramDesk& desk, JackServer& server, const JackGoneCase& c)
{
    SimConsole sim;
    QString error;
    QVERIFY2(sim.start(QStringLiteral("gsim-in"), QStringLiteral("gsim-out"), &error), qPrintable(error));
    sim.nameInSettings(c.title);
    QVERIFY(sim.command("log on"));
    for (const QByteArray& line : c.instrument)
        QVERIFY(sim.command(line));
    // Found by its identity request only once the server is gone: the
    // program goes on asking.
    if (c.moment == JackGoneCase::Polling)
        QVERIFY(sim.command("fault identity drop"));

    QProcess process;
    desk.prepare(process, c.program);
    const qint64 startedAt = MonotonicMs();
    process.start();
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // How the program ended if it did, and the end of what it printed.
    const auto said = [&process] {
        QString text;
        if (process.state() == QProcess::NotRunning)
            text = QStringLiteral("(it ended: %1, code %2)\n")
                       .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                        : QStringLiteral("exit"))
                       .arg(process.exitCode());
        return text + QString::fromLocal8Bit(process.readAllStandardError().right(3000));
    };
    // Whatever becomes of the case, the program does not outlive it.
    struct Stop
    {
        QProcess& process;
        ~Stop()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    } stop{process};

    XDesk::Window main;
    switch (c.moment) {
    case JackGoneCase::ClientOpen:
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return JackServer::hasClient(QStringLiteral("ORVANE")) ||
                                process.state() != QProcess::Running;
                     },
                     WaitMs),
                 "the program opens no JACK client");
        break;
    case JackGoneCase::Polling:
        QVERIFY2(waitUntilSent(sim, process, startedAt, "F0 7E"),
                 qPrintable(QStringLiteral("the program asks nothing: ") + said()));
        break;
    case JackGoneCase::Settled:
    case JackGoneCase::Working:
    case JackGoneCase::Ending:
        main = desk.waitForWindow(process, c.title, true);
        QVERIFY2(main.id, qPrintable(said()));
        if (!c.startRead.isEmpty())
            QVERIFY2(waitUntilSent(sim, process, startedAt, c.startRead),
                     qPrintable(QStringLiteral("the program does not find the instrument: ") + said()));
        QVERIFY2(desk.settled(sim, process), qPrintable(desk.windowsOf(process)));
        break;
    }
    if (c.moment == JackGoneCase::Working) {
        QVERIFY(sim.command("fault bulk drop"));
        const qint64 typedAt = MonotonicMs();
        QVERIFY(desk.desk().type(main.id, c.workKeys));
        quint32 dialog = 0;
        if (!c.workDialog.isEmpty()) {
            dialog = desk.waitForWindow(process, c.workDialog).id;
            QVERIFY2(dialog, qPrintable(desk.windowsOf(process)));
            QVERIFY(desk.desk().type(dialog, c.workDialogKeys));
        }
        QVERIFY2(desk.waitForWindow(process, c.workTitle, false, dialog).id, qPrintable(desk.windowsOf(process)));
        QVERIFY2(waitUntilSent(sim, process, typedAt, c.workRequest), "the work asks nothing");
    }
    QVERIFY2(process.state() == QProcess::Running, qPrintable(said()));

    qint64 terminatedAt = 0;
    if (c.moment == JackGoneCase::Ending) {
        terminatedAt = MonotonicMs();
        process.terminate();
    }
    server.kill();
    const qint64 killedAt = MonotonicMs();
    qint64 toldMs = -1;
    if (c.moment != JackGoneCase::Ending) {
        // It says so, as a start without a server does.
        QVERIFY2(
            desk.waitOnScreen(process, WaitMs, [&] { return messageBox(desk, process, c.title).id != 0; }),
            qPrintable(QStringLiteral("no word of the server's end %1: %2\n%3")
                           .arg(QLatin1String(momentName(c.moment)), desk.windowsOf(process), said())));
        toldMs = MonotonicMs() - killedAt;
        if (c.moment == JackGoneCase::Working) {
            // The work ended before the box came: its window is gone, and
            // no other box stands beside this one. X carries out a client's
            // requests in order, so the unmap of the work's window, made
            // before the box's map, is done once the box is seen.
            QVERIFY2(desk.windowCount(process) == 2,
                     qPrintable(QStringLiteral("the box about the server's end is not alone: %1")
                                    .arg(desk.windowsOf(process))));
            // That box is the one word of it: once answered, the work ends
            // without a box of its own (its time-out, a port that took
            // nothing), no question about the instrument's mode follows and
            // no read falls back; the program rests with its main window.
            QVERIFY(desk.desk().type(messageBox(desk, process, c.title).id, QKeySequence(Qt::Key_Return)));
            QVERIFY2(desk.settled(sim, process),
                     qPrintable(QStringLiteral("after the box about the server's end: %1\n%2")
                                    .arg(desk.windowsOf(process), said())));
        }
        terminatedAt = MonotonicMs();
        process.terminate();
    }
    const ProcessEnd end = WaitForEnd(process, terminatedAt, EndMs);
    QVERIFY2(end.ended, qPrintable(QStringLiteral("still running %1 ms after the SIGTERM").arg(EndMs)));
    QVERIFY2(end.clean, qPrintable(QStringLiteral("the server killed %1, the program did not end cleanly: %2")
                                       .arg(QLatin1String(momentName(c.moment)), end.detail)));
    qInfo("%s: the server killed %s %lld ms after the start; no server, it said %lld ms later; "
          "ended %lld ms after the SIGTERM",
          qPrintable(c.program), momentName(c.moment), killedAt - startedAt, toldMs, end.afterMs);
}
