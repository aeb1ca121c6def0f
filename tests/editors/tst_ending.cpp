// The five editor programs ended in the middle of work, as a user and the
// desktop end them: each on a private X server, on JACK toward the simulated
// instrument (instrument-sim on a private JACK server), which answers no bulk
// request once the work has begun. Closing the main window during a job
// (the instrument then put back in the editor's mode), also right as an
// operation starts, or the desktop's SIGTERM during an operation that waits
// on the instrument, stops the work at once, ends the process, and leaves
// the instance and the ports free for the next start; the mix editor's Save
// leaves its files as they were. A close in the last moment before an
// operation's window shows, and the SIGTERM of a start that has no window
// yet, end the program too.
#include "JackServer.h"
#include "ProgramDesk.h"
#include "RequiredPart.h"
#include "SimConsole.h"
#include "SimInstrument.h"
#include "TestEnvironment.h"

#include "Vesk.h"
#include "VeskAll_Library.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// Made before this process's first JACK client and gone after it.
JackServer& jackServer()
{
    static JackServer instance;
    return instance;
}

struct Editor
{
    const char* name;
    const char* title;
    // The instrument as the editor finds it at its best: in its mode, with
    // a patch of its kind selected (the console's lines).
    QList<QByteArray> instrument;
};

const Editor Editors[] = {
    {"VeskVoice", "Vesk ES Voice Editor", {"mode 0", "patch 0 0 0"}},
    {"VeskDrum", "Vesk ES Drum Kit Editor", {"mode 0", "patch 63 40 0"}},
    {"VeskPerf", "Vesk ES Performance Editor", {"mode 1"}},
    {"VeskMaster", "Vesk ES Master Editor", {"mode 4"}},
    {"VeskMix", "Vesk ES Mix Editor", {"mode 3"}},
};

// The bytes of a file and when it was written; empty when it cannot be read.
QByteArray fileState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1) +
           QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}

} // namespace

class TestEditorsEnding : public QObject
{
    Q_OBJECT

    SimConsole sim;
    ProgramDesk desk;
    QTemporaryDir files;

    static EndingCase ending(int editor)
    {
        EndingCase c;
        c.program = QLatin1String(Editors[editor].name);
        c.title = QLatin1String(Editors[editor].title);
        c.instrument = Editors[editor].instrument;
        // The mix editor gives every part its volume back as it closes, so
        // that no part stays muted or another soloed.
        if (c.program == QLatin1String("VeskMix"))
            c.sentOnClosing = {"F0 43 10 7F 00 37"};
        return c;
    }

private slots:
    void initTestCase()
    {
        QString error;
        REQUIRE_PART(jackServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        REQUIRE_PART(desk.start(&error), QStringLiteral("no X server for this test: %1").arg(error));
        QVERIFY(files.isValid());
        QVERIFY2(sim.start(QStringLiteral("xsim-in"), QStringLiteral("xsim-out"), &error), qPrintable(error));
        for (const Editor& editor : Editors)
            sim.nameInSettings(QLatin1String(editor.title));
    }

    void cleanupTestCase() { sim.quit(); }

    void endsInTheMiddleOfWork_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("terminate");
        QTest::addColumn<bool>("atOnce");
        // The mode the editor puts the instrument back in as it ends; -1 none.
        QTest::addColumn<int>("mode");
        // The main window closed during the job that reads the names of the
        // user banks, started from the Setup menu and its bank dialog. The
        // job switches the instrument to Voice mode; the editors of other
        // modes put theirs back.
        const QString banks = QStringLiteral("Receive Banks");
        const QString voices = QStringLiteral("Receive Voices");
        QTest::newRow("VeskVoice closed, Read User Voices")
            << 0 << QKeySequence(QStringLiteral("Alt+S, R")) << voices << banks << false << false << -1;
        QTest::newRow("VeskDrum closed, Read User Drum Kits")
            << 1 << QKeySequence(QStringLiteral("Alt+S, R")) << voices << banks << false << false << -1;
        QTest::newRow("VeskPerf closed, Read User Banks > Voices")
            << 2 << QKeySequence(QStringLiteral("Alt+S, R, V")) << voices << banks << false << false << 1;
        QTest::newRow("VeskMaster closed, Read User Banks")
            << 3 << QKeySequence(QStringLiteral("Alt+S, R")) << QStringLiteral("Receive User Banks") << banks
            << false << false << 4;
        QTest::newRow("VeskMix closed, Read User Voices")
            << 4 << QKeySequence(QStringLiteral("Alt+S, V")) << voices << banks << false << false << 3;
        QTest::newRow("VeskPerf ended, Read User Banks > Voices")
            << 2 << QKeySequence(QStringLiteral("Alt+S, R, V")) << voices << banks << true << false << 1;
        // The same in the half second before the job's window shows, once
        // the job has asked for its first patch.
        QTest::newRow("VeskPerf closed before the job's window, Read User Banks > Voices")
            << 2 << QKeySequence(QStringLiteral("Alt+S, R, V")) << voices << banks << false << true << 1;
        QTest::newRow("VeskPerf ended before the job's window, Read User Banks > Voices")
            << 2 << QKeySequence(QStringLiteral("Alt+S, R, V")) << voices << banks << true << true << 1;
        // The desktop's SIGTERM while the edit buffer is read again (F5).
        const QKeySequence receive(Qt::Key_F5);
        const QString reading = QStringLiteral("Receive");
        QTest::newRow("VeskVoice ended, Receive")
            << 0 << receive << QString() << reading << true << false << -1;
        QTest::newRow("VeskDrum ended, Receive")
            << 1 << receive << QString() << reading << true << false << -1;
        QTest::newRow("VeskPerf ended, Receive")
            << 2 << receive << QString() << reading << true << false << -1;
        QTest::newRow("VeskMaster ended, Receive")
            << 3 << receive << QString() << reading << true << false << -1;
        // The main window closed at once, before the read's window shows: the
        // close is kept, not lost as the window comes up.
        QTest::newRow("VeskVoice closed at once, Receive")
            << 0 << receive << QString() << reading << false << true << -1;
        QTest::newRow("VeskPerf closed at once, Receive")
            << 2 << receive << QString() << reading << false << true << -1;
        QTest::newRow("VeskVoice ended at once, Receive")
            << 0 << receive << QString() << reading << true << true << -1;
    }

    void endsInTheMiddleOfWork()
    {
        QFETCH(int, editor);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, dialog);
        QFETCH(QString, work);
        QFETCH(bool, terminate);
        QFETCH(bool, atOnce);
        QFETCH(int, mode);
        EndingCase c = ending(editor);
        c.keys = keys;
        c.dialog = dialog;
        c.work = work;
        c.terminate = terminate;
        c.atOnce = atOnce;
        // A job is acted on once it has asked for its first patch; the
        // read's own request may go out after the action: both come at once.
        if (atOnce && !dialog.isEmpty())
            c.actOnSent = "F0 43 20 7F 00";
        else if (atOnce)
            c.sentOnClosing.append("F0 43 20 7F 00 0E");
        if (mode >= 0) {
            // The mode parameter set, as the instrument's parameter change.
            c.sentLast = "F0 43 10 7F 00 0A 00 01 0" + QByteArray::number(mode);
            c.sentOnClosing.append(c.sentLast);
        }
        qint64 endMs = -1;
        CheckEnding(desk, sim, c, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("%s ended %lld ms after the %s%s", Editors[editor].name, endMs,
                  terminate ? "SIGTERM" : "close", atOnce ? ", before the work's window" : "");
    }

    // The main window closed in the last moment before the read's window
    // shows: as the program makes that window, and as it asks for it to be
    // shown (the window manager shows it a moment later, after the close).
    // The close is kept, not dropped behind the modal window once it shows.
    void endsAsTheWorkShows_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<int>("edge");
        QTest::newRow("VeskVoice closed as Receive's window is made") << 0 << int(EndingCase::WindowMade);
        QTest::newRow("VeskVoice closed as Receive's window is asked for")
            << 0 << int(EndingCase::WindowAsked);
        QTest::newRow("VeskPerf closed as Receive's window is asked for")
            << 2 << int(EndingCase::WindowAsked);
    }

    void endsAsTheWorkShows()
    {
        QFETCH(int, editor);
        QFETCH(int, edge);
        EndingCase c = ending(editor);
        c.keys = QKeySequence(Qt::Key_F5);
        c.work = QStringLiteral("Receive");
        c.atOnce = true;
        c.edge = EndingCase::Edge(edge);
        qint64 endMs = -1;
        CheckEnding(desk, sim, c, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("%s ended %lld ms after the close as the read's window %s", Editors[editor].name, endMs,
                  edge == EndingCase::WindowMade ? "was made" : "was asked for");
    }

    // The desktop's session ends an editor while it starts, before its
    // window is made.
    void endsWhileStarting_data()
    {
        QTest::addColumn<int>("editor");
        QTest::newRow("VeskVoice") << 0;
        QTest::newRow("VeskPerf") << 2;
    }

    void endsWhileStarting()
    {
        QFETCH(int, editor);
        qint64 endMs = -1;
        CheckEndingWhileStarting(desk, sim, ending(editor), &endMs);
        if (!QTest::currentTestFailed())
            qInfo("%s ended %lld ms after the SIGTERM while it started", Editors[editor].name, endMs);
    }

    // The desktop's SIGTERM while a mix is saved over its files: the save
    // stops before anything is written, and once it has, the window that
    // refused to close meanwhile closes.
    void endsInTheMiddleOfMixSave()
    {
        const QString mix = files.filePath(QStringLiteral("song.mix"));
        const QString companion = files.filePath(QStringLiteral("song.all"));
        {
            Sim::Instrument instrument;
            QVERIFY(instrument.load(Sim::Options(), nullptr));
            QFile file(mix);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(instrument.sendBlock(0x5F00).messages.join());
            Vesk device;
            std::unique_ptr<LibraryFolder> library(CreateVeskLibrary(0, &device));
            QVERIFY(library->storeFile(companion));
        }
        const QByteArray mixBefore = fileState(mix);
        const QByteArray companionBefore = fileState(companion);
        QVERIFY(!mixBefore.isEmpty() && !companionBefore.isEmpty());

        EndingCase c = ending(4);
        c.arguments = QStringList{mix};
        c.settledTitle = c.title + QStringLiteral(" - [song.mix]");
        c.keys = QKeySequence(QKeySequence::Save);
        c.work = QStringLiteral("Save");
        c.terminate = true;
        qint64 endMs = -1;
        CheckEnding(desk, sim, c, &endMs);
        if (QTest::currentTestFailed())
            return;
        qInfo("VeskMix ended %lld ms after the SIGTERM during Save", endMs);
        QCOMPARE(fileState(mix), mixBefore);
        QCOMPARE(fileState(companion), companionBefore);
    }
};

ORVANE_TEST_MAIN(TestEditorsEnding)
#include "tst_ending.moc"
