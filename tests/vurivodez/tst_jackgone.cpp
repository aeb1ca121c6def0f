// The librarian whose JACK server goes away under it (killed, as a crash or
// a time-out ends it): as its JACK client opens, while it looks for the
// instrument, once it has settled, while a Receive All waits on the
// instrument, and as it ends on the desktop's SIGTERM. It never crashes: it
// says that there is no JACK server, as a start without one does, and ends
// cleanly on SIGTERM afterwards. The Receive All ends with that one box, not
// with a time-out box of its own beside it.
#include "JackGone.h"
#include "JackServer.h"
#include "ProgramDesk.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"

#include <QSettings>

class TestLibrarianJackGone : public QObject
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

    void init()
    {
        // No library opens as it starts.
        QSettings settings(QStringLiteral("Tamsel"), QStringLiteral("Vesk ES Ridev Vurivodez"));
        settings.clear();
        settings.setValue(QStringLiteral("OnStart"), 0);
    }

    void cleanup() { server.stop(); }

    void serverGoes_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("as its JACK client opens") << int(JackGoneCase::ClientOpen);
        QTest::newRow("while it looks for the instrument") << int(JackGoneCase::Polling);
        QTest::newRow("once settled") << int(JackGoneCase::Settled);
        QTest::newRow("during Receive All") << int(JackGoneCase::Working);
        QTest::newRow("as it ends") << int(JackGoneCase::Ending);
    }

    void serverGoes()
    {
        QFETCH(int, moment);
        QString error;
        REQUIRE_PART(server.start(&error), QStringLiteral("no JACK server for this test: %1").arg(error));
        JackGoneCase c;
        c.program = QStringLiteral("VeskLib");
        c.title = QStringLiteral("Vesk ES Ridev Vurivodez");
        c.moment = JackGoneCase::Moment(moment);
        if (c.moment == JackGoneCase::Working) {
            // A new Ridev Library at the start; Edit > Receive All over its
            // banks, all ticked.
            QSettings(QStringLiteral("Tamsel"), c.title).setValue(QStringLiteral("OnStart"), 1);
            c.workKeys = QKeySequence(QStringLiteral("Alt+E, V"));
            c.workDialog = QStringLiteral("Receive All");
            c.workTitle = QStringLiteral("Receive All");
        }
        CheckJackGone(desk, server, c);
    }
};

ORVANE_TEST_MAIN(TestLibrarianJackGone)
#include "tst_jackgone.moc"
