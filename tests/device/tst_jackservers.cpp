// The private JACK servers the tests run (JackServer.h), on a machine whose
// JACK registry holds eight servers at most, some of them others': killed
// test servers, which leave their entries behind, never keep the next test
// from its server, nor does one that its parent has not reaped (JACK still
// counts it as running); a registry full of others' servers holds a start
// back until one stops; a server's log is its test's own, whoever else runs
// servers of the same names; and a test whose server cannot start fails
// under CI=true, and says why wherever it runs. Each case runs beside
// entries that others hold (a running "default" and a dead server of
// another name, two running servers, an unreaped test server), and uses
// what room they leave; entries of test names that others left (dead,
// unreaped, their process id another program's) take room and names, and
// the cases claim nothing of them. A machine whose jackd cannot start a
// server skips the file, and fails it under CI=true, as every JACK test.
// The servers here fill the registry of the whole machine for a moment:
// ctest runs each row of this file alone, as a test of its own.
#include "JackServer.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What jackd says when the registry has no room for it.
const QString RegistryFull = QStringLiteral("Too many servers already active");
constexpr int MaxServers = 8;

// The dead entries of test servers in JACK's registry: those a test's
// start clears.
QList<JackNames::Entry> deadTestEntries()
{
    QList<JackNames::Entry> dead = JackNames::registry();
    dead.removeIf([](const JackNames::Entry& e) {
        return e.held() || e.uid != getuid() || !JackNames::isTestName(e.server);
    });
    return dead;
}

// The room a test's server may have in the registry: what is free, and the
// dead entries of test servers, which a start clears.
int roomForTests()
{
    return MaxServers - int(JackNames::registry().size()) + int(deadTestEntries().size());
}

QString registryNow()
{
    return QStringLiteral("JACK's registry:\n") + JackNames::describe(JackNames::registry());
}

// An entry a case made: its server's name, and the process id the registry
// gave it. Others' tests take the pool's names again once the case lets
// them go, so the name alone does not tell the case's entry.
struct MadeEntry
{
    QString server;
    qint64 pid = 0;
};

// The process id of the user's entry of that server's name; 0 when there is
// none.
qint64 entryPid(const QString& server)
{
    const QList<JackNames::Entry> entries = JackNames::registry();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const JackNames::Entry& e) {
        return e.uid == getuid() && e.server == server;
    });
    return entry == entries.cend() ? 0 : entry->pid;
}

// Of the entries made, those still in the registry, and among them with
// deadOnly those held by no process.
QList<JackNames::Entry> entriesMade(const QList<MadeEntry>& made, bool deadOnly)
{
    QList<JackNames::Entry> entries = JackNames::registry();
    entries.removeIf([&](const JackNames::Entry& e) {
        const bool ours =
            e.uid == getuid() && std::any_of(made.cbegin(), made.cend(), [&](const MadeEntry& m) {
                return m.server == e.server && m.pid == e.pid;
            });
        return !ours || (deadOnly && e.held());
    });
    return entries;
}

// Of the entries made, those that stay the case's to clear: the name of one
// that another test claims now is that test's, and its server takes the
// entry back as it starts.
QList<JackNames::Entry> entriesLeft(const QList<MadeEntry>& made)
{
    QList<JackNames::Entry> left = entriesMade(made, false);
    left.removeIf([](const JackNames::Entry& e) {
        const int index = JackNames::poolIndex(e.server);
        JackNames::Claim claim;
        return index >= 0 && !claim.tryTake(index);
    });
    return left;
}

// Starts servers of the names name(1), name(2)... until JACK has no room
// for the next; each is given to keep (which may end it). False, with the
// reason, when a start fails for another reason.
template <typename Name, typename Keep>
bool fillRegistry(Name name, Keep keep, QString* error)
{
    for (int n = 1; n <= MaxServers + 1; ++n) {
        auto server = std::make_unique<JackServer>(name(n));
        if (!server->start(error))
            return error->contains(RegistryFull);
        keep(std::move(server));
    }
    *error = QStringLiteral("JACK's registry took more than eight servers");
    return false;
}

// Entries that others hold while a case runs, made by the test and taken
// away after it.
enum class Others
{
    None,
    DefaultAndDead, // a user's running "default", a crashed server of another name
    TwoRunning,     // two servers of others that run
    Unreaped,       // a killed test server that its parent does not reap
};

class OthersEntries
{
public:
    ~OthersEntries() { clear(); }

    bool make(Others others, QString* error)
    {
        const qint64 pid = QCoreApplication::applicationPid();
        switch (others) {
        case Others::None:
            return true;
        case Others::DefaultAndDead: {
            // The machine's own "default", when it runs, serves as well.
            const QList<JackNames::Entry> entries = JackNames::registry();
            const bool defaultRuns =
                std::any_of(entries.cbegin(), entries.cend(), [](const JackNames::Entry& e) {
                    return e.alive() && e.uid == getuid() && e.server == QLatin1String("default");
                });
            if (!defaultRuns && !startServer(QStringLiteral("default"), error))
                return false;
            m_dead = QStringLiteral("orvane-crashed-%1").arg(pid);
            if (!startServer(m_dead, error))
                return false;
            m_servers.back()->kill();
            return true;
        }
        case Others::TwoRunning:
            return startServer(QStringLiteral("orvane-other-%1-a").arg(pid), error) &&
                   startServer(QStringLiteral("orvane-other-%1-b").arg(pid), error);
        case Others::Unreaped: {
            JackServer server;
            if (!server.start(error))
                return false;
            m_zombieName = server.name();
            m_zombie = server.killUnreaped();
            return true;
        }
        }
        return false;
    }

    QString zombieName() const { return m_zombieName; }

    // Lets the zombie go: reaped, its entry is dead and a test's start
    // clears it.
    void reap()
    {
        if (m_zombie > 0)
            waitpid(m_zombie, nullptr, 0);
        m_zombie = -1;
    }

    // Leaves the registry as it was: the crashed server's entry is taken
    // back by a server of its name that then stops cleanly.
    void clear()
    {
        m_servers.clear();
        reap();
        if (!m_dead.isEmpty()) {
            QString error;
            JackServer again(m_dead);
            if (!again.start(&error))
                qWarning("the entry of %s stays in JACK's registry: %s", qPrintable(m_dead),
                         qPrintable(error));
            m_dead.clear();
        }
        JackServer::clearDeadEntries();
    }

private:
    bool startServer(const QString& name, QString* error)
    {
        m_servers.push_back(std::make_unique<JackServer>(name));
        return m_servers.back()->start(error);
    }

    std::vector<std::unique_ptr<JackServer>> m_servers;
    QString m_dead;
    QString m_zombieName;
    pid_t m_zombie = -1;
};

void addOthersRows()
{
    QTest::addColumn<Others>("others");
    QTest::newRow("no others") << Others::None;
    QTest::newRow("a running default and a dead server") << Others::DefaultAndDead;
    QTest::newRow("two running servers") << Others::TwoRunning;
    QTest::newRow("a killed test server not reaped") << Others::Unreaped;
}

} // namespace

Q_DECLARE_METATYPE(Others)

class TestJackServers : public QObject
{
    Q_OBJECT

    OthersEntries others;

private slots:
    void initTestCase()
    {
        REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty(),
                     QStringLiteral("no JACK server for this test: jackd is not installed"));
        // A machine whose jackd cannot start a server at all is the machine's
        // lack, as for every JACK test; a start that fails once one could
        // is a failure of what is under test.
        QString error;
        JackServer server;
        REQUIRE_PART(server.start(&error), QStringLiteral("no JACK server for this test: %1").arg(error));
    }

    // Dead entries of test servers that others left are cleared first, as
    // any start clears them, so that each case counts from a registry that
    // holds only what others keep.
    void init() { JackServer::clearDeadEntries(); }

    void cleanup() { others.clear(); }

    // What the registry's process ids stand for: a zombie, or an id that
    // another program now has, is no running test server, while JACK
    // still counts both.
    void processesOfEntries()
    {
        QString error;
        JackServer server;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QList<JackNames::Entry> entries = JackNames::registry();
        const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const JackNames::Entry& e) {
            return e.server == server.name() && e.uid == getuid();
        });
        QVERIFY2(entry != entries.cend(), qPrintable(registryNow()));
        QCOMPARE(entry->process, JackNames::Entry::Process::Server);
        QCOMPARE(JackNames::processOf(entry->pid, QStringLiteral("orvane-test-99")),
                 JackNames::Entry::Process::Other);

        const qint64 self = QCoreApplication::applicationPid();
        QCOMPARE(JackNames::processOf(self, server.name()), JackNames::Entry::Process::Other);
        // Of a server not named by the tests, any running program may hold
        // the id.
        QCOMPARE(JackNames::processOf(self, QStringLiteral("default")), JackNames::Entry::Process::Server);

        const pid_t zombie = server.killUnreaped();
        QCOMPARE(JackNames::processOf(zombie, server.name()), JackNames::Entry::Process::Zombie);
        waitpid(zombie, nullptr, 0);
        QCOMPARE(JackNames::processOf(zombie, server.name()), JackNames::Entry::Process::Gone);
        JackServer::clearDeadEntries();
    }

    // A server's log is its test process's own: another run on the machine
    // that uses the same name and clears its log up (the pool's names are
    // the same for all) takes nothing from it.
    void logIsTheProcesssOwn()
    {
        QString error;
        JackServer server;
        QVERIFY2(server.start(&error), qPrintable(error));
        QFile::remove(QDir::temp().filePath(server.name() + QStringLiteral(".log")));
        QVERIFY2(server.log().contains(QLatin1String("jackdmp")), qPrintable(server.log()));
    }

    // Beside what others hold, the transport's own tests (which start their
    // server first) run and pass. An unreaped server's name is passed over,
    // and taken again once it is reaped.
    void testsRunBesideOthers_data() { addOthersRows(); }

    void testsRunBesideOthers()
    {
        QFETCH(Others, others);
        QString error;
        QVERIFY2(this->others.make(others, &error), qPrintable(error + QLatin1Char('\n') + registryNow()));

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("jack")});
        QVERIFY2(run.waitForFinished(240000), qPrintable(run.errorString()));
        const QString said = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 qPrintable(said + QLatin1Char('\n') + registryNow()));
        QVERIFY2(said.contains(QLatin1String(", 0 failed, 0 skipped")), qPrintable(said));

        if (others == Others::Unreaped) {
            JackServer server;
            QVERIFY2(server.start(&error), qPrintable(error));
            QVERIFY2(server.name() != this->others.zombieName(), qPrintable(registryNow()));
            server.stop();
            this->others.reap();
            QVERIFY2(server.start(&error), qPrintable(error));
            QCOMPARE(server.name(), this->others.zombieName());
        }
    }

    // Killed servers of the pool's names, then of the names earlier runs
    // gave theirs ("orvane-test-<pid>-<n>"), fill what room others leave: a
    // test still gets its server, and no dead entry of a test server stays.
    void killedServersLeaveRoom_data() { addOthersRows(); }

    void killedServersLeaveRoom()
    {
        QFETCH(Others, others);
        QString error;
        QVERIFY2(this->others.make(others, &error), qPrintable(error + QLatin1Char('\n') + registryNow()));
        const int room = roomForTests();
        REQUIRE_PART(room >= 2,
                     QStringLiteral("JACK's registry has room for %1 test server(s), 2 are needed: %2")
                         .arg(room)
                         .arg(registryNow()));

        // One place at least is left to the old names. The claims are made
        // only of the entries the case made: others may hold entries of
        // test names that no start can clear (an unreaped server, one whose
        // process id another program took), which take room and names
        // alike, and their tests take the pool's names again once the case
        // lets them go.
        std::vector<std::unique_ptr<JackServer>> killed;
        QList<MadeEntry> made;
        for (int i = 0; i < qMin(JackNames::PoolSize, room - 1); ++i) {
            killed.push_back(std::make_unique<JackServer>());
            QVERIFY2(killed.back()->start(&error), qPrintable(error));
            killed.back()->kill();
            made.append({killed.back()->name(), entryPid(killed.back()->name())});
        }
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY2(fillRegistry([pid](int n) { return QStringLiteral("orvane-test-%1-%2").arg(pid).arg(n); },
                              [&made](std::unique_ptr<JackServer> server) {
                                  server->kill();
                                  made.append({server->name(), entryPid(server->name())});
                              },
                              &error),
                 qPrintable(error));
        QVERIFY2(entriesMade(made, true).size() == made.size(), qPrintable(registryNow()));
        // The killed servers' names are free again, as when their tests end.
        killed.clear();

        JackServer server;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(JackNames::poolIndex(server.name()) >= 0);
        const MadeEntry own{server.name(), entryPid(server.name())};
        QVERIFY2(entriesLeft(made).isEmpty(), qPrintable(registryNow()));
        server.stop();
        // A server that stops cleanly leaves no entry.
        QVERIFY2(entriesMade({own}, false).isEmpty(), qPrintable(registryNow()));
    }

    // Running servers of others fill the registry: the start waits, and runs
    // once one of them stops.
    void fullRegistryWaitsForAServerToStop_data() { addOthersRows(); }

    void fullRegistryWaitsForAServerToStop()
    {
        QFETCH(Others, others);
        QString error;
        QVERIFY2(this->others.make(others, &error), qPrintable(error + QLatin1Char('\n') + registryNow()));
        std::vector<std::unique_ptr<JackServer>> running;
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY2(fillRegistry(
                     [pid](int n) { return QStringLiteral("orvane-other-%1-%2").arg(pid).arg(n); },
                     [&running](std::unique_ptr<JackServer> server) { running.push_back(std::move(server)); },
                     &error),
                 qPrintable(error));
        REQUIRE_PART(
            !running.empty(),
            QStringLiteral("JACK's registry has no room for a server of the test: %1").arg(registryNow()));

        JackServer server;
        QStringList waits;
        server.setWaitNotice([&](const QString& why) {
            waits.append(why);
            if (!running.empty())
                running.pop_back();
        });
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(!waits.isEmpty() && waits.first().startsWith(QLatin1String("JACK's registry is full")),
                 qPrintable(waits.join(QLatin1Char('\n'))));
    }

    // The same test run with no jackd to be found: under CI=true it fails,
    // elsewhere it is reported skipped; both say why.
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
            QVERIFY2(run.exitCode() == 1 && said.contains(QLatin1String("FAIL!  : TestJack::initTestCase()")),
                     qPrintable(said));
        } else {
            QVERIFY2(run.exitCode() == OrvaneTest::SkippedExitCode &&
                         said.contains(QLatin1String("SKIP   : TestJack::initTestCase()")),
                     qPrintable(said));
        }
    }
};

ORVANE_TEST_GUILESS_MAIN(TestJackServers)
#include "tst_jackservers.moc"
