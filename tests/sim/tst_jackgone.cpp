// instrument-sim when its JACK server goes away (killed, as a crash or a
// time-out ends it): idle, in the middle of a paced block, and as it is
// asked to end by its console or by SIGTERM. It never crashes; left alone it
// ends by itself, saying that the server went away, with exit code 1.
#include "JackServer.h"
#include "RequiredPart.h"
#include "SimConsole.h"
#include "TestEnvironment.h"

#include <QProcess>

namespace {

constexpr int GoneStartMs = 30000;
constexpr int GoneEndMs = 30000;

} // namespace

class TestSimJackGone : public QObject
{
    Q_OBJECT

    JackServer server; // a new one for each case: each is killed

private slots:
    void cleanup() { server.stop(); }

    void serverGoes_data()
    {
        // What the simulator does as the server goes: "" nothing, else a
        // console line or "SIGTERM", given right after the kill.
        QTest::addColumn<QByteArray>("then");
        QTest::addColumn<bool>("sending");
        QTest::newRow("idle") << QByteArray() << false;
        QTest::newRow("sending a paced block") << QByteArray() << true;
        QTest::newRow("quit at once") << QByteArray("quit") << false;
        QTest::newRow("SIGTERM at once") << QByteArray("SIGTERM") << false;
    }

    void serverGoes()
    {
        QFETCH(QByteArray, then);
        QFETCH(bool, sending);
        QString error;
        REQUIRE_PART(server.start(&error), QStringLiteral("no JACK server for this test: %1").arg(error));
        QProcess sim;
        sim.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/instrument-sim"));
        sim.setArguments({"--api", "jack", "--in", "gone-in", "--out", "gone-out"});
        sim.start();
        QVERIFY2(sim.waitForStarted(GoneStartMs), qPrintable(sim.errorString()));
        QByteArray output;
        const auto printed = [&](const QByteArray& text) {
            return QTest::qWaitFor(
                       [&] {
                           output += sim.readAllStandardOutput();
                           return output.contains(text) || sim.state() != QProcess::Running;
                       },
                       GoneStartMs) &&
                   output.contains(text);
        };
        QVERIFY2(printed("ready gone-in:in gone-out:out"), qPrintable(sim.readAllStandardError()));
        if (sending) {
            // A mix block at the wire rate takes a while on the cable; the
            // status line comes once the simulator has begun sending it.
            sim.write("pace on\nblock 5F00\nstatus\n");
            QVERIFY2(printed("; requests:"), qPrintable(sim.readAllStandardError()));
        }

        server.kill();
        const qint64 at = MonotonicMs();
        if (then == "SIGTERM")
            sim.terminate();
        else if (!then.isEmpty())
            sim.write(then + '\n');
        QVERIFY2(sim.waitForFinished(GoneEndMs), "the simulator goes on without its server");
        const QString said = QString::fromLocal8Bit(sim.readAllStandardError());
        QVERIFY2(sim.exitStatus() == QProcess::NormalExit, qPrintable(said));
        if (then.isEmpty()) {
            QCOMPARE(sim.exitCode(), 1);
            QVERIFY2(said.contains(QLatin1String("the JACK server went away")), qPrintable(said));
        } else {
            // Asked to end in the same moment: it ends either way.
            QVERIFY2(sim.exitCode() == 0 || sim.exitCode() == 1, qPrintable(said));
        }
        qInfo("the simulator ended %lld ms after the kill", MonotonicMs() - at);
    }
};

ORVANE_TEST_MAIN(TestSimJackGone)
#include "tst_jackgone.moc"
