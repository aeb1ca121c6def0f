// An editor whose JACK server goes away under it (killed, as a crash or a
// time-out ends it): as its JACK client opens, while it looks for the
// instrument, once it has settled, during a read that waits on the
// instrument, and as it ends on the desktop's SIGTERM. It never crashes:
// it says that there is no JACK server, as a start without one does, and
// ends cleanly on SIGTERM afterwards. The read ends before that one box
// shows, which is then alone beside the main window: no question whether
// to switch the instrument's mode, no read that falls back. So does the
// read of the other editors' Receive, and the performance editor's voice
// copier.
#include "JackGone.h"
#include "JackServer.h"
#include "ProgramDesk.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"

class TestEditorsJackGone : public QObject
{
    Q_OBJECT

    ProgramDesk desk;
    JackServer server; // a new one for each case: each is killed

private slots:
    void initTestCase()
    {
        QString error;
        REQUIRE_PART(desk.start(&error), QStringLiteral("no X server for this test: %1").arg(error));
    }

    void cleanup() { server.stop(); }

    void serverGoes_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("as its JACK client opens") << int(JackGoneCase::ClientOpen);
        QTest::newRow("while it looks for the instrument") << int(JackGoneCase::Polling);
        QTest::newRow("once settled") << int(JackGoneCase::Settled);
        QTest::newRow("during Receive") << int(JackGoneCase::Working);
        QTest::newRow("as it ends") << int(JackGoneCase::Ending);
    }

    void serverGoes()
    {
        QFETCH(int, moment);
        QString error;
        REQUIRE_PART(server.start(&error), QStringLiteral("no JACK server for this test: %1").arg(error));
        JackGoneCase c;
        c.program = QStringLiteral("VeskVoice");
        c.title = QStringLiteral("Vesk ES Voice Editor");
        c.instrument = {"mode 0", "patch 0 0 0"};
        c.startRead = "F0 43 20 7F 00";
        c.moment = JackGoneCase::Moment(moment);
        // Receive (F5) reads the edit buffer.
        c.workKeys = QKeySequence(Qt::Key_F5);
        c.workTitle = QStringLiteral("Receive");
        CheckJackGone(desk, server, c);
    }

    void workGoes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("dialog"); // "" for none
        QTest::addColumn<QKeySequence>("answer");
        QTest::addColumn<QString>("work");
        QTest::newRow("VeskMix, Refresh")
            << QStringLiteral("VeskMix") << QStringLiteral("Vesk ES Mix Editor") << QByteArray("mode 3")
            << QKeySequence(Qt::Key_F5) << QString() << QKeySequence() << QStringLiteral("Receive");
        // Edit > Voice Copier, its dialog's OK from the part's list (Return
        // on the source voice browses the voices); its first request keeps
        // the performance.
        QTest::newRow("VeskPerf, Voice Copier")
            << QStringLiteral("VeskPerf") << QStringLiteral("Vesk ES Performance Editor")
            << QByteArray("mode 1") << QKeySequence(QStringLiteral("Alt+E, V"))
            << QStringLiteral("Voice Copier") << QKeySequence(QStringLiteral("Tab, Return"))
            << QStringLiteral("Voice Copier");
    }

    // The server goes while the editor's work waits on the instrument.
    void workGoes()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(QByteArray, mode);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, dialog);
        QFETCH(QKeySequence, answer);
        QFETCH(QString, work);
        QString error;
        REQUIRE_PART(server.start(&error), QStringLiteral("no JACK server for this test: %1").arg(error));
        JackGoneCase c;
        c.program = program;
        c.title = title;
        c.instrument = {mode};
        c.startRead = "F0 43 20 7F 00";
        c.moment = JackGoneCase::Working;
        c.workKeys = keys;
        c.workDialog = dialog;
        c.workDialogKeys = answer;
        c.workTitle = work;
        CheckJackGone(desk, server, c);
    }
};

ORVANE_TEST_MAIN(TestEditorsJackGone)
#include "tst_jackgone.moc"
