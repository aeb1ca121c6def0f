// The private JACK servers the tests run (JackServer.h), on a machine whose
// JACK registry holds eight servers at most: killed test servers, which
// leave their entries behind, never keep the next test from its server; a
// registry full of others' servers holds a start back until one stops; and
// a test whose server cannot start fails under CI=true, and says why
// wherever it runs. The servers here fill the registry of the whole machine
// for a moment: ctest runs this file alone.
#include "JackServer.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// What jackd says when the registry has no room for it.
const QString RegistryFull = QStringLiteral("Too many servers already active");

// The dead entries of test servers in JACK's registry.
QList<JackNames::Entry> deadTestEntries()
{
    QList<JackNames::Entry> dead = JackNames::registry();
    dead.removeIf([](const JackNames::Entry& e) {
        return e.alive || e.uid != getuid() || !JackNames::isTestName(e.server);
    });
    return dead;
}

// Starts servers of the names name(1), name(2)... until JACK has no room
// for the next; each is given to keep (which may end it). False, with the
// reason, when a start fails for another reason.
template <typename Name, typename Keep>
bool fillRegistry(Name name, Keep keep, QString* error)
{
    for (int n = 1; n <= 9; ++n) {
        auto server = std::make_unique<JackServer>(name(n));
        if (!server->start(error))
            return error->contains(RegistryFull);
        keep(std::move(server));
    }
    *error = QStringLiteral("JACK's registry took more than eight servers");
    return false;
}

} // namespace

class TestJackServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty(),
                     QStringLiteral("no JACK server for this test: jackd is not installed"));
    }

    // Killed servers of every name of the pool, then of the names earlier
    // runs gave theirs ("orvane-test-<pid>-<n>"), fill the registry: a test
    // still gets its server, and no dead entry of a test server stays.
    void killedServersLeaveRoom()
    {
        QString error;
        std::vector<std::unique_ptr<JackServer>> killed;
        for (int i = 0; i < JackNames::PoolSize; ++i) {
            killed.push_back(std::make_unique<JackServer>());
            QVERIFY2(killed.back()->start(&error), qPrintable(error));
            killed.back()->kill();
        }
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY2(fillRegistry([pid](int n) { return QStringLiteral("orvane-test-%1-%2").arg(pid).arg(n); },
                              [](std::unique_ptr<JackServer> server) { server->kill(); }, &error),
                 qPrintable(error));
        QCOMPARE(JackNames::registry().size(), 8);
        QVERIFY2(deadTestEntries().size() >= JackNames::PoolSize,
                 qPrintable(JackNames::describe(JackNames::registry())));
        // The killed servers' names are free again, as when their tests end.
        killed.clear();

        JackServer server;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(JackNames::poolIndex(server.name()) >= 0);
        QVERIFY2(deadTestEntries().isEmpty(), qPrintable(JackNames::describe(JackNames::registry())));
        server.stop();
        const QList<JackNames::Entry> after = JackNames::registry();
        QVERIFY2(std::none_of(after.cbegin(), after.cend(),
                              [](const JackNames::Entry& e) { return JackNames::isTestName(e.server); }),
                 qPrintable(JackNames::describe(after)));
    }

    // Running servers of others fill the registry: the start waits, and runs
    // once one of them stops.
    void fullRegistryWaitsForAServerToStop()
    {
        QString error;
        std::vector<std::unique_ptr<JackServer>> others;
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY2(fillRegistry(
                     [pid](int n) { return QStringLiteral("orvane-other-%1-%2").arg(pid).arg(n); },
                     [&others](std::unique_ptr<JackServer> server) { others.push_back(std::move(server)); },
                     &error),
                 qPrintable(error));
        QVERIFY(!others.empty());

        JackServer server;
        QStringList waits;
        server.setWaitNotice([&](const QString& why) {
            waits.append(why);
            if (!others.empty())
                others.pop_back();
        });
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(!waits.isEmpty() && waits.first().startsWith(QLatin1String("JACK's registry is full")),
                 qPrintable(waits.join(QLatin1Char('\n'))));
    }

    // The same test run with no jackd to be found: under CI=true it fails,
    // elsewhere it skips; both say why.
    void missingServerFailsUnderCi_data()
    {
        QTest::addColumn<bool>("ci");
        QTest::newRow("CI=true") << true;
        QTest::newRow("elsewhere") << false;
    }

    void missingServerFailsUnderCi()
    {
        QFETCH(bool, ci);
        QTemporaryDir emptyPath;
        QVERIFY(emptyPath.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), emptyPath.path());
        if (ci)
            env.insert(QStringLiteral("CI"), QStringLiteral("true"));
        else
            env.remove(QStringLiteral("CI"));
        // The transport's own tests: the first thing they do is start their
        // server.
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("jack")});
        QVERIFY2(run.waitForFinished(120000), qPrintable(run.errorString()));
        const QString said = QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
        QVERIFY2(said.contains(QLatin1String("no JACK server for this test: jackd is not installed")),
                 qPrintable(said));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        if (ci) {
            QVERIFY2(run.exitCode() != 0 && said.contains(QLatin1String("FAIL!  : TestJack::initTestCase()")),
                     qPrintable(said));
        } else {
            QVERIFY2(run.exitCode() == 0 && said.contains(QLatin1String("SKIP   : TestJack::initTestCase()")),
                     qPrintable(said));
        }
    }
};

ORVANE_TEST_GUILESS_MAIN(TestJackServers)
#include "tst_jackservers.moc"
