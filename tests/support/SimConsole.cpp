/*
 * Runs instrument-sim as a child process and talks to it over stdin and stdout. Every reader first
 * calls read(), which appends all new stdout to m_output; only start() clears it, so an index
 * taken into m_output stays valid across later calls. status() sends a console line and looks for
 * the answer only past the output's size before the send, while received() parses the "rx" log
 * lines. waitFor() blocks on the process without running the event loop, and waitForOutput() runs
 * one.
 */
#include "SimConsole.h"

#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

// How long status() waits for each part of the simulator's answer.
constexpr int AnswerMs = 30000;
// The simulator opens its ports in a moment alone, many times that on a
// loaded machine under the sanitizers: the bound is for one that never
// comes up.
constexpr int StartMs = 120000;

} // namespace

// msecsSinceReference() counts from the clock's own reference rather than from start(), so values
// from separate calls, and the simulator's log times, can be compared.
qint64 MonotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// A console object never leaves its simulator behind: destruction goes through the same quit() a
// test calls.
SimConsole::~SimConsole()
{
    quit();
}

bool SimConsole::start(const QString& inClient, const QString& outClient, QString* error)
{
    // Cleared so the ready line of this start is searched for from index 0 of fresh output, not
    // matched in an earlier run's text.
    m_output.clear();
    // The simulator is expected next to the test executable.
    m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/instrument-sim"));
    m_process.setArguments({QStringLiteral("--api"), QStringLiteral("jack"), QStringLiteral("--in"), inClient,
                            QStringLiteral("--out"), outClient});
    QElapsedTimer waited;
    waited.start();
    m_process.start();
    if (!m_process.waitForStarted(StartMs)) {
        *error = QStringLiteral("instrument-sim did not start (%1 s waited): %2")
                     .arg(waited.elapsed() / 1000)
                     .arg(m_process.errorString());
        return false;
    }
    // With inClient "a" and outClient "b" this is "ready a:in b:out".
    const QByteArray ready = "ready " + inClient.toLatin1() + ":in " + outClient.toLatin1() + ":out";
    if (!waitFor(ready, 0, StartMs)) {
        const bool runs = m_process.state() == QProcess::Running;
        *error = QStringLiteral("instrument-sim %1 after %2 s without opening its ports; it printed:\n%3")
                     .arg(runs ? QStringLiteral("still not ready") : QStringLiteral("ended"))
                     .arg(waited.elapsed() / 1000)
                     .arg(QString::fromLocal8Bit(m_output + m_process.readAllStandardError()).right(4000));
        return false;
    }
    // The port names are set only once the simulator has reported them open.
    m_inPort = inClient + QStringLiteral(":in");
    m_outPort = outClient + QStringLiteral(":out");
    return true;
}

// Crossed on purpose: the program's input is the simulator's output port and its output is the
// simulator's input port.
void SimConsole::nameInSettings(const QString& title) const
{
    QSettings settings(QStringLiteral("Tamsel"), title);
    settings.setValue(QStringLiteral("MidiIn"), m_outPort);
    settings.setValue(QStringLiteral("MidiOut"), m_inPort);
    settings.setValue(QStringLiteral("Delay"), 0);
}

void SimConsole::quit()
{
    QuitSimulator(m_process);
}

bool SimConsole::command(const QByteArray& line)
{
    if (m_process.state() != QProcess::Running)
        return false;
    // Waits up to 5 s for the line to be handed to the process; false when it was not.
    m_process.write(line + '\n');
    return m_process.waitForBytesWritten(5000);
}

void SimConsole::read()
{
    m_output += m_process.readAllStandardOutput();
}

bool SimConsole::waitFor(const QByteArray& text, qsizetype from, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    read();
    // Searching from from lets a caller skip output that existed before its own command.
    while (m_output.indexOf(text, from) == -1) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        // Wakes with the output, or as the simulator ends.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        read();
    }
    return true;
}

QString SimConsole::status()
{
    read();
    // Taken before the command, so an earlier status answer still in m_output cannot be mistaken
    // for this one.
    const qsizetype from = m_output.size();
    if (!command("status") || !waitFor("; requests:", from, AnswerMs))
        return QString();
    const qsizetype at = m_output.indexOf("mode ", from);
    // The answer may arrive in pieces: this waits for the end of the line that starts at "mode ".
    waitFor("\n", at, AnswerMs);
    return QString::fromLatin1(m_output.mid(at, m_output.indexOf('\n', at) - at));
}

int SimConsole::counter(const char* name)
{
    // For name "identity" and a status of "mode 0; requests: identity 1, ..." the pattern
    // "identity (\d+)" captures 1.
    const auto match =
        QRegularExpression(QStringLiteral("%1 (\\d+)").arg(QLatin1String(name))).match(status());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QList<SimConsole::Received> SimConsole::received()
{
    read();
    QList<Received> list;
    // The whole output is parsed again on each call. A line "rx 12345 F0 43 F7" gives atMs 12345
    // and bytes "F0 43 F7"; a line with no space after the time is skipped.
    for (const QByteArray& line : m_output.split('\n')) {
        if (!line.startsWith("rx "))
            continue;
        const qsizetype space = line.indexOf(' ', 3);
        if (space < 0)
            continue;
        list.append({line.mid(3, space - 3).toLongLong(), line.mid(space + 1).trimmed()});
    }
    return list;
}

QList<SimConsole::Received> SimConsole::receivedAfter(qint64 atMs)
{
    QList<Received> after;
    for (const Received& r : received()) {
        // Strictly after: a message logged at exactly atMs is left out.
        if (r.atMs > atMs)
            after.append(r);
    }
    return after;
}

qint64 SimConsole::lastReceivedMs()
{
    const QList<Received> list = received();
    return list.isEmpty() ? -1 : list.last().atMs;
}

void SimConsole::waitForOutput(int ms)
{
    read();
    if (m_process.state() != QProcess::Running)
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Any of the three signals ends the loop: new stdout, the process ending, or the time limit. A
    // negative ms is treated as 0.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(qMax(0, ms));
    loop.exec();
    read();
}
