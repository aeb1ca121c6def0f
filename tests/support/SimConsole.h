// The simulated instrument as the program tests run it: instrument-sim as a
// process of its own on the test's JACK server, driven through its console
// (see tools/instrument-sim/main.cpp), its output kept for reading.
//
// With "log on" the simulator prints every message it receives with the
// moment it came on the system's monotonic clock, the clock of MonotonicMs:
// a test tells what the programs sent after a moment of its own.
//
// Test thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

// Now on the system's monotonic clock, in ms; the simulator's log uses it.
qint64 MonotonicMs();

class SimConsole
{
public:
    SimConsole() = default;
    ~SimConsole(); // quits the simulator
    SimConsole(const SimConsole&) = delete;
    SimConsole& operator=(const SimConsole&) = delete;

    // Starts it on JACK with the ports "<inClient>:in" and
    // "<outClient>:out" and waits until they are open. False, with the
    // reason in error, when it did not come up.
    bool start(const QString& inClient, const QString& outClient, QString* error);
    void quit();
    // Saves, in the settings of the program of that title (organisation
    // "Tamsel"), ports that name the simulator's and no pause between
    // messages: the program finds the instrument as it starts.
    void nameInSettings(const QString& title) const;

    // One console line ("fault bulk drop", "log on"); false when the
    // simulator does not run.
    bool command(const QByteArray& line);
    // The status line ("mode 0; requests: identity 1, ..."), once every
    // message sent before the call reached the simulator; "" when it did not
    // answer.
    QString status();
    // A number of the status line, after its name ("identity", "writes");
    // -1 when there is none.
    int counter(const char* name);

    // A message the log shows.
    struct Received
    {
        qint64 atMs = 0;  // when it came (MonotonicMs)
        QByteArray bytes; // as hex text, "F0 43 ..."
    };
    // Every message logged so far.
    QList<Received> received();
    // Those that came after the moment atMs.
    QList<Received> receivedAfter(qint64 atMs);
    // When the last message came (MonotonicMs); -1 before the first.
    qint64 lastReceivedMs();
    // Runs the event loop until the simulator prints something (a message
    // logged, an answer to the console) or ms have passed.
    void waitForOutput(int ms);

private:
    // Waits until the output from index from holds text.
    bool waitFor(const QByteArray& text, qsizetype from, int timeoutMs);
    void read();

    QProcess m_process;
    QByteArray m_output;
    QString m_inPort;  // where the programs send
    QString m_outPort; // where they receive from
};
