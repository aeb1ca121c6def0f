// The librarian as a user starts it, against the simulated instrument:
// instrument-sim on a private JACK server (its dummy driver needs no sound
// hardware), the librarian on JACK with its saved ports naming the
// simulator's. Offscreen, it finds the instrument, takes over a library file
// from a second start (which returns 0 at once), opens a file named on its
// command line, and ends cleanly on the desktop's SIGTERM, its settings
// written. On a private X server, it ends in the middle of Receive All with
// the instrument silent, when its main window is closed or the desktop's
// session ends it; the session's end while it starts, before its window is
// made, ends it too; the session's end while the librarian asks something
// outside any work (a pop-up menu, a file dialog, a dialog) closes what asks
// as by its Cancel and ends it; and the session's end asks to save a changed
// library as the close does. Under a window manager (openbox), a close made
// while the question to save of another asks changes nothing: the question
// stays for the user, whose answer is the one that counts.
#include "JackServer.h"
#include "ProgramDesk.h"
#include "SimConsole.h"
#include "TestEnvironment.h"

#include "Archive.h"
#include "Library.h"
#include "PatchDump.h"
#include "PatchGroupList.h"
#include "RequiredPart.h"
#include "SimInstrument.h"
#include "SimMemory.h"
#include "Sysex.h"
#include "Vesk.h"
#include "VeskAll_Library.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int StartMs = 30000;

JackServer& jackServer()
{
    static JackServer instance;
    return instance;
}

const QString Title = QStringLiteral("Vesk ES Ridev Vurivodez");

// What a folder holds, hidden files included.
QStringList listed(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> messagesOf(const BulkDump* dump)
{
    QList<QByteArray> out;
    if (dump) {
        for (const Sysex* message : dump->list())
            out << message->bytes();
    }
    return out;
}

// The messages of a patch location as the instrument sends them, header and
// footer left out; none for a bank it lacks.
QList<QByteArray> instrumentHolds(Sim::Instrument& instrument, unsigned short bankWord, int program)
{
    for (const Sim::Bank& bank : Sim::banks()) {
        if (bank.bankWord == bankWord) {
            const QList<QByteArray> framed =
                instrument.sendBlock(bank.firstBlock + unsigned(program)).messages;
            return framed.size() > 2 ? framed.mid(1, framed.size() - 2) : QList<QByteArray>();
        }
    }
    return {};
}

} // namespace

class TestLibrarianProgram : public QObject
{
    Q_OBJECT

    SimConsole sim;
    QTemporaryDir files;
    ProgramDesk desk;
    QString noDesk; // why there is no desk
    // A desk with a window manager, made for the first row that needs it.
    ProgramDesk managed;

    int identityRequests() { return sim.counter("identity"); }

    static void prepare(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVANE_MIDI_BACKEND"), QStringLiteral("jack"));
        process.setProcessEnvironment(env);
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/VeskLib"));
        process.setArguments(arguments);
    }

    // An empty library of the kind, saved as the program saves it.
    QString library(const char* name, int type)
    {
        const QString path = files.filePath(QLatin1String(name));
        Vesk device;
        std::unique_ptr<LibraryFolder> tree(CreateVeskLibrary(type, &device));
        return tree->storeFile(path) ? path : QString();
    }

    // The librarian on the library file at path, with the instrument in
    // voice mode; it reads nothing as it starts.
    static EndingCase librarianOn(const QString& path)
    {
        EndingCase c;
        c.program = QStringLiteral("VeskLib");
        c.title = Title;
        c.arguments = QStringList{path};
        c.instrument = {"mode 0"};
        c.startRead.clear();
        return c;
    }

    static QStringList recentFiles()
    {
        QSettings settings(QStringLiteral("Tamsel"), Title);
        return settings.value(QStringLiteral("RecentFiles")).toStringList();
    }

    // A Receive All called off after a few patches changes the library the
    // librarian shows; requested receives how many patches it asked for.
    void receiveSome(ProgramDesk& on, QProcess& process, quint32 main, int* requested)
    {
        QVERIFY(sim.command("fault bulk delay 300"));
        QVERIFY(on.desk().type(main, QKeySequence(QStringLiteral("Alt+E, V"))));
        const quint32 dialog = on.waitForWindow(process, QStringLiteral("Receive All")).id;
        QVERIFY2(dialog, qPrintable(on.windowsOf(process)));
        const int asked = sim.counter("bulk");
        QVERIFY(on.desk().type(dialog, QKeySequence(Qt::Key_Return)));
        const quint32 job = on.waitForWindow(process, QStringLiteral("Receive All"), false, dialog).id;
        QVERIFY2(job, qPrintable(on.windowsOf(process)));
        QVERIFY(QTest::qWaitFor([&] { return sim.counter("bulk") >= asked + 3; }, StartMs));
        QVERIFY(on.desk().type(job, QKeySequence(Qt::Key_Escape)));
        QVERIFY(on.waitOnScreen(process, StartMs, [&] { return on.windowCount(process) == 1; }));
        QVERIFY(sim.command("fault bulk none"));
        *requested = sim.counter("bulk") - asked;
    }

    // The Ridev Library saved at path holds, slot for slot, what the
    // instrument holds there (received) or what a new library holds (not
    // received), and the received ones are more than one and no more than
    // were asked for.
    static void holdsWhatWasReceived(const QString& path, int requested)
    {
        Vesk device;
        std::unique_ptr<LibraryFolder> saved(CreateVeskLibrary(0, &device));
        QVERIFY(saved->loadFile(path));
        std::unique_ptr<LibraryFolder> fresh(CreateVeskLibrary(0, &device));
        Sim::Instrument instrument;
        QString error;
        QVERIFY2(instrument.load(Sim::Options(), &error), qPrintable(error));
        const PatchGroupList groups(saved.get());
        const PatchGroupList freshGroups(fresh.get());
        QCOMPARE(groups.size(), freshGroups.size());
        int received = 0;
        QStringList neither;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            PatchGroup* group = groups.at(g);
            if (group->type() != Library::BankGroup)
                continue;
            const unsigned short word = static_cast<BankPatchGroup*>(group)->bank().word();
            for (int row = 0; row < group->itemCount(); ++row) {
                const QList<QByteArray> held = messagesOf(group->patchDumpAt(row));
                if (held == messagesOf(freshGroups.at(g)->patchDumpAt(row)))
                    continue;
                if (held == instrumentHolds(instrument, word, row))
                    ++received;
                else
                    neither << QStringLiteral("%1:%2").arg(group->name()).arg(row);
            }
        }
        QVERIFY2(neither.isEmpty(), qPrintable(neither.join(QStringLiteral(", "))));
        QVERIFY2(received >= 2 && received <= requested,
                 qPrintable(QStringLiteral("%1 received of %2 asked for").arg(received).arg(requested)));
        qInfo("The library saved holds the %d patches received of %d asked for", received, requested);
    }

    static bool ends(QProcess& process)
    {
        process.terminate();
        return process.waitForFinished(StartMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QString error;
        REQUIRE_PART(jackServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        QVERIFY(files.isValid());
        QVERIFY2(sim.start(QStringLiteral("lsim-in"), QStringLiteral("lsim-out"), &error), qPrintable(error));
        if (!desk.start(&noDesk))
            noDesk = QStringLiteral("no X server for this test: %1").arg(noDesk);
    }

    void init()
    {
        {
            QSettings settings(QStringLiteral("Tamsel"), Title);
            settings.clear();
            settings.setValue(QStringLiteral("OnStart"), 0);
        }
        sim.nameInSettings(Title);
    }

    void cleanupTestCase() { sim.quit(); }

    void startHandOverAndExit()
    {
        const int identityBefore = identityRequests();
        QProcess first;
        prepare(first, {});
        first.start();
        QVERIFY2(first.waitForStarted(StartMs), qPrintable(first.errorString()));
        QVERIFY(QTest::qWaitFor([&] { return identityRequests() > identityBefore; }, StartMs));

        // A second start hands its library over and ends at once with 0; the
        // first opens it (and lists it among the recent files).
        const QString path = library("handed.all", 0);
        QVERIFY(!path.isEmpty());
        QProcess second;
        prepare(second, {path});
        second.start();
        QVERIFY(second.waitForFinished(StartMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(QTest::qWaitFor([&] { return recentFiles().value(0) == path; }, StartMs));

        // The desktop ends it: its settings are written, the sanitizers find
        // nothing.
        QVERIFY2(ends(first), first.readAllStandardError().right(4000).constData());
        QSettings settings(QStringLiteral("Tamsel"), Title);
        QVERIFY(settings.contains(QStringLiteral("EditorsBar")));
    }

    void fileOnTheCommandLine()
    {
        // The file wins over OnStart ("Load last loaded library" here).
        QSettings(QStringLiteral("Tamsel"), Title).setValue(QStringLiteral("OnStart"), 3);
        const QString path = library("named.vlib", 1);
        QProcess process;
        prepare(process, {path});
        process.start();
        QVERIFY(process.waitForStarted(StartMs));
        QVERIFY(QTest::qWaitFor([&] { return recentFiles().value(0) == path; }, StartMs));
        QVERIFY2(ends(process), process.readAllStandardError().right(4000).constData());
    }

    void endsInTheMiddleOfReceiveAll_data()
    {
        QTest::addColumn<bool>("terminate");
        QTest::newRow("main window closed") << false;
        QTest::newRow("session ended") << true;
    }

    // Receive All into the library it starts with, from an instrument that
    // does not answer: the job stops at once and asks nothing more, the
    // process ends, and the next start finds its instance and ports free.
    void endsInTheMiddleOfReceiveAll()
    {
        REQUIRE_PART(noDesk.isEmpty(), noDesk);
        QFETCH(bool, terminate);
        // A new Ridev Library at start.
        QSettings(QStringLiteral("Tamsel"), Title).setValue(QStringLiteral("OnStart"), 1);
        EndingCase ending;
        ending.program = QStringLiteral("VeskLib");
        ending.title = Title;
        // Edit > Receive All, over the banks of the library, all ticked.
        ending.keys = QKeySequence(QStringLiteral("Alt+E, V"));
        ending.dialog = QStringLiteral("Receive All");
        ending.work = QStringLiteral("Receive All");
        ending.terminate = terminate;
        // A librarian reads nothing as it starts.
        ending.startRead.clear();
        qint64 endMs = -1;
        CheckEnding(desk, sim, ending, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("VeskLib ended %lld ms after the %s", endMs, terminate ? "SIGTERM" : "close");
    }

    // The desktop's session ends the librarian while it starts, before its
    // window is made.
    void endsWhileStarting()
    {
        REQUIRE_PART(noDesk.isEmpty(), noDesk);
        EndingCase starting;
        starting.program = QStringLiteral("VeskLib");
        starting.title = Title;
        // A librarian reads nothing as it starts.
        starting.startRead.clear();
        qint64 endMs = -1;
        CheckEndingWhileStarting(desk, sim, starting, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("VeskLib ended %lld ms after the SIGTERM while it started", endMs);
    }

    // The desktop's SIGTERM just after the start looked whether its end was
    // asked, as the librarian connects: the identity poll that the
    // connection starts, on a thread of its own, sends nothing from the
    // signal on.
    void endsAsItConnects()
    {
        REQUIRE_PART(noDesk.isEmpty(), noDesk);
        EndingCase starting;
        starting.program = QStringLiteral("VeskLib");
        starting.title = Title;
        starting.startRead.clear();
        qint64 endMs = -1;
        CheckEndingAtTheConnect(desk, sim, starting, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("VeskLib ended %lld ms after the SIGTERM as it connected", endMs);
    }

    // The desktop's SIGTERM while the librarian asks the user something
    // outside any operation: the New menu, the Open file dialog, the Receive
    // All dialog. What asks closes as by its Cancel (no library made or
    // opened, nothing received); then the close asks what any close asks:
    // nothing for a library as it was opened, whether to save one that a
    // receive has changed, which question stays on the screen and, answered
    // Save, saves it and ends the program.
    void endsAtAQuestion_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        // The title of the question's window; "" for a pop-up menu.
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("changed");
        QTest::newRow("the New menu") << QKeySequence(QKeySequence::New) << QString() << false;
        QTest::newRow("Open") << QKeySequence(QKeySequence::Open) << QStringLiteral("Open") << false;
        QTest::newRow("the New menu, the library changed")
            << QKeySequence(QKeySequence::New) << QString() << true;
        QTest::newRow("Receive All, the library changed")
            << QKeySequence(QStringLiteral("Alt+E, V")) << QStringLiteral("Receive All") << true;
    }

    void endsAtAQuestion()
    {
        REQUIRE_PART(noDesk.isEmpty(), noDesk);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, question);
        QFETCH(bool, changed);
        const QString path = library(changed ? "asked-changed.all" : "asked.all", 0);
        QVERIFY(!path.isEmpty());
        const QByteArray before = contents(path);
        // Where a library made or saved by mistake would land.
        const QStringList documents = listed(UserDocuments());
        const QStringList folder = listed(files.path());
        EndingCase c = librarianOn(path);
        c.keys = keys;
        c.dialog = question;
        int requested = 0;
        const auto receive = [&](QProcess& process, quint32 main) {
            receiveSome(desk, process, main, &requested);
        };
        if (changed)
            c.saveQuestion = Title;
        qint64 endMs = -1;
        CheckEndingAtAQuestion(desk, sim, c, changed ? receive : std::function<void(QProcess&, quint32)>(),
                               &endMs);
        sim.command("fault bulk none");
        if (QTest::currentTestFailed())
            return;
        qInfo("VeskLib ended %lld ms after the SIGTERM at %s%s", endMs,
              question.isEmpty() ? "the pop-up menu" : qPrintable(question),
              changed ? ", the question to save answered" : "");
        // Saved when the question to save was answered so, else untouched;
        // nothing else made or written.
        if (changed)
            holdsWhatWasReceived(path, requested);
        else
            QCOMPARE(contents(path), before);
        QCOMPARE(listed(UserDocuments()), documents);
        QCOMPARE(listed(files.path()), folder);
    }

    // A close of the librarian's window while the question to save of an
    // earlier close asks, on a desktop with a window manager: the window
    // manager's close (a second click on the close button), the session's
    // end, File > Exit typed into the window the question blocks. None
    // ends the program or answers the question; the user's answer does:
    // Save writes what was received, Discard leaves the file as it was, and
    // Cancel keeps the program running until a later close.
    void closeAtTheSaveQuestion_data()
    {
        AddCloseAtTheSaveQuestionRows();
    }

    void closeAtTheSaveQuestion()
    {
        QFETCH(int, first);
        QFETCH(int, again);
        QFETCH(int, answer);
        const QString noManaged = managed.startOnce(true);
        REQUIRE_PART(noManaged.isEmpty(), noManaged);
        const QString path = library("closed-twice.all", 0);
        QVERIFY(!path.isEmpty());
        const QByteArray before = contents(path);
        EndingCase c = librarianOn(path);
        // File > Exit.
        c.keys = QKeySequence(QStringLiteral("Alt+F, X"));
        c.saveQuestion = Title;
        int requested = 0;
        CheckCloseAtTheSaveQuestion(
            managed, sim, c,
            [&](QProcess& process, quint32 main) { receiveSome(managed, process, main, &requested); },
            CloseBy(first), CloseBy(again), SaveAnswer(answer));
        sim.command("fault bulk none");
        if (QTest::currentTestFailed())
            return;
        if (SaveAnswer(answer) == SaveAnswer::Save)
            holdsWhatWasReceived(path, requested);
        else
            QCOMPARE(contents(path), before);
    }

    // The desktop's SIGTERM during Receive All into a library the receive
    // has changed is the close of the main window: it asks whether to save;
    // Cancel keeps the program and its job going, and Save, the next time,
    // saves and ends it.
    void sessionEndAsksAsTheCloseDoes()
    {
        REQUIRE_PART(noDesk.isEmpty(), noDesk);
        const QString path = library("received.all", 0);
        QVERIFY(!path.isEmpty());
        const QByteArray before = contents(path);
        QVERIFY(sim.command("fault bulk none"));
        QVERIFY(sim.command("mode 0"));
        const int bulkBefore = sim.counter("bulk");
        QProcess process;
        desk.prepare(process, QStringLiteral("VeskLib"), {path});
        process.start();
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        const XDesk::Window main = desk.waitForWindow(process, Title);
        QVERIFY2(main.id, qPrintable(desk.windowsOf(process)));
        QVERIFY2(desk.settled(sim, process), qPrintable(desk.windowsOf(process)));

        // Every patch comes, slowly: a Receive All runs for minutes.
        QVERIFY(sim.command("fault bulk delay 300"));
        const auto receiveAll = [&] {
            QVERIFY(desk.desk().type(main.id, QKeySequence(QStringLiteral("Alt+E, V"))));
            const quint32 dialog = desk.waitForWindow(process, QStringLiteral("Receive All")).id;
            QVERIFY2(dialog, qPrintable(desk.windowsOf(process)));
            const int asked = sim.counter("bulk");
            QVERIFY(desk.desk().type(dialog, QKeySequence(Qt::Key_Return)));
            const XDesk::Window shown =
                desk.waitForWindow(process, QStringLiteral("Receive All"), false, dialog);
            QVERIFY2(shown.id, qPrintable(desk.windowsOf(process)));
            QVERIFY(QTest::qWaitFor([&] { return sim.counter("bulk") >= asked + 3; }, StartMs));
        };
        // A first one, cancelled, changes the library.
        receiveAll();
        if (QTest::currentTestFailed())
            return;
        XDesk::Window job = desk.desk().find(process.processId(), QStringLiteral("Receive All"));
        QVERIFY(desk.desk().type(job.id, QKeySequence(Qt::Key_Escape)));
        QVERIFY(QTest::qWaitFor(
            [&] { return !desk.desk().find(process.processId(), QStringLiteral("Receive All")).id; },
            StartMs));
        receiveAll();
        if (QTest::currentTestFailed())
            return;
        job = desk.desk().find(process.processId(), QStringLiteral("Receive All"));

        // The question to save: a box of the program's title over the main
        // window.
        const auto questionShown = [&] {
            const QList<XDesk::Window> windows = desk.desk().windows();
            const auto box = std::find_if(windows.cbegin(), windows.cend(), [&](const XDesk::Window& w) {
                return w.pid == process.processId() && w.title == Title && w.id != main.id;
            });
            return box == windows.cend() ? XDesk::Window() : *box;
        };
        const auto question = [&] {
            XDesk::Window box;
            [[maybe_unused]] const bool shown =
                QTest::qWaitFor([&] { return (box = questionShown()).id != 0; }, StartMs);
            return box;
        };
        process.terminate();
        XDesk::Window asked = question();
        QVERIFY2(asked.id, qPrintable(desk.windowsOf(process)));
        QCOMPARE(desk.desk().find(process.processId(), QStringLiteral("Receive All")).id, job.id);
        QVERIFY(desk.desk().type(asked.id, QKeySequence(Qt::Key_Escape)));
        QVERIFY(QTest::qWaitFor([&] { return !questionShown().id; }, StartMs));
        // The job goes on asking.
        const int asking = sim.counter("bulk");
        QVERIFY(QTest::qWaitFor([&] { return sim.counter("bulk") > asking + 1; }, StartMs));
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(desk.desk().find(process.processId(), QStringLiteral("Receive All")).id, job.id);

        const qint64 at = MonotonicMs();
        process.terminate();
        asked = question();
        QVERIFY2(asked.id, qPrintable(desk.windowsOf(process)));
        QVERIFY(desk.desk().type(asked.id, QKeySequence(Qt::Key_Return)));
        const ProcessEnd end = WaitForEnd(process, at, 60000);
        QVERIFY2(end.ended && end.clean, qPrintable(end.detail));
        QVERIFY(sim.command("fault bulk none"));
        QVERIFY(contents(path) != before);
        holdsWhatWasReceived(path, sim.counter("bulk") - bulkBefore);
    }
};

ORVANE_TEST_MAIN(TestLibrarianProgram)
#include "tst_program.moc"
