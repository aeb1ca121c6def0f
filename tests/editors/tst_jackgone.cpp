// An editor whose JACK server goes away under it (killed, as a crash or a
// time-out ends it): as its JACK client opens, while it looks for the
// instrument, once it has settled, during a read that waits on the
// instrument, and as it ends on the desktop's SIGTERM. It never crashes:
// it says that there is no JACK server, as a start without one does, and
// ends cleanly on SIGTERM afterwards. The read ends with that one box: no
// question whether to switch the instrument's mode, no read that falls
// back.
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
};

ORVANE_TEST_MAIN(TestEditorsJackGone)
#include "tst_jackgone.moc"
