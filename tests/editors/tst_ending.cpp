// The five editor programs ended in the middle of work, as a user and the
// desktop end them: each on a private X server, on JACK toward the simulated
// instrument (instrument-sim on a private JACK server), which answers no bulk
// request once the work has begun. Closing the main window during a job
// (the instrument then put back in the editor's mode), during an operation
// that waits on the instrument (before its window shows, as it shows,
// whichever the window manager hands over first, or once it is on the
// screen), or the desktop's SIGTERM then, stops the work at once, ends the
// process, and leaves the instance and the ports free for the next start;
// the mix editor's Save leaves its files as they were. So does a close at
// the question to switch the instrument's mode, or after "Yes" to it, in the
// pause that follows the switch or once the read asks again, which it does
// right after that pause. The SIGTERM of a start that has no window yet ends
// the program too, and so does one that comes while the editor asks the user
// something outside any work (the Store to menu, Store's question, a file
// dialog), which closes as by its Cancel. Under a window manager (openbox),
// a close of the mix editor made while the question to save of another
// asks changes nothing: the question stays for the user, whose answer is
// the one that counts.
#include "JackServer.h"
#include "ProgramDesk.h"
#include "RequiredPart.h"
#include "SimConsole.h"
#include "SimInstrument.h"
#include "SimMemory.h"
#include "TestEnvironment.h"

#include "Vesk.h"
#include "VeskAll_Library.h"

#include <QCryptographicHash>
#include <QDir>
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

// How the programs' bulk requests begin (device number 1), and their mode
// switch, a parameter change.
const QByteArray BulkRequest = "F0 43 20 7F 00";
const QByteArray ModeSet = "F0 43 10 7F 00 0A 00 01";

// When the main window is closed around the question to switch the mode.
enum ModeMoment
{
    AtTheQuestion,     // the question shows, unanswered
    InThePause,        // answered Yes: the mode is set, the instrument's pause runs
    AsTheReadAsksAgain // the pause is over and the read has asked again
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

// An edit of the mix from the keyboard: the control that has the focus as
// the window shows steps up.
const QKeySequence MixEdit(Qt::Key_Up);

// A mix file of the instrument's first mix, as the mix editor saves it, and
// beside it an empty companion library.
bool writeMix(const QString& mix, const QString& companion)
{
    Sim::Instrument instrument;
    if (!instrument.load(Sim::Options(), nullptr))
        return false;
    QFile file(mix);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(instrument.sendBlock(Sim::editBuffer(Sim::Mix)).messages.join()) <= 0 || !file.flush())
        return false;
    Vesk device;
    std::unique_ptr<LibraryFolder> library(CreateVeskLibrary(0, &device));
    return library->storeFile(companion);
}

} // namespace

class TestEditorsEnding : public QObject
{
    Q_OBJECT

    SimConsole sim;
    ProgramDesk desk;
    QTemporaryDir files;
    // A desk with a window manager, made for the first row that needs it.
    ProgramDesk managed;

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
        // The main window closed while the read's window is on the screen:
        // the close is not refused for the modal window over it.
        QTest::newRow("VeskVoice closed, Receive")
            << 0 << receive << QString() << reading << false << false << -1;
        QTest::newRow("VeskMaster closed, Receive")
            << 3 << receive << QString() << reading << false << false << -1;
        QTest::newRow("VeskMix closed, Receive")
            << 4 << receive << QString() << reading << false << false << -1;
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
            c.actOnSent = {BulkRequest};
        else if (atOnce)
            c.sentOnClosing.append(BulkRequest + " 0E");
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
    // shown. The window manager shows it a moment later, and hands the close
    // over before or after it has shown it, as it goes. The close is kept,
    // not dropped behind the modal window once it shows.
    void endsAsTheWorkShows_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<int>("edge");
        QTest::addColumn<bool>("mapFirst");
        QTest::newRow("VeskVoice closed as Receive's window is made")
            << 0 << int(EndingCase::WindowMade) << false;
        QTest::newRow("VeskVoice closed as Receive's window is asked for")
            << 0 << int(EndingCase::WindowAsked) << false;
        QTest::newRow("VeskPerf closed as Receive's window is asked for")
            << 2 << int(EndingCase::WindowAsked) << false;
        QTest::newRow(
            "VeskVoice closed as Receive's window is asked for, the close handed over after the map")
            << 0 << int(EndingCase::WindowAsked) << true;
        QTest::newRow("VeskPerf closed as Receive's window is asked for, the close handed over after the map")
            << 2 << int(EndingCase::WindowAsked) << true;
    }

    void endsAsTheWorkShows()
    {
        QFETCH(int, editor);
        QFETCH(int, edge);
        QFETCH(bool, mapFirst);
        EndingCase c = ending(editor);
        c.keys = QKeySequence(Qt::Key_F5);
        c.work = QStringLiteral("Receive");
        c.atOnce = true;
        c.edge = EndingCase::Edge(edge);
        c.mapFirst = mapFirst;
        qint64 endMs = -1;
        CheckEnding(desk, sim, c, &endMs);
        if (!QTest::currentTestFailed())
            qInfo("%s ended %lld ms after the close as the read's window %s", Editors[editor].name, endMs,
                  edge == EndingCase::WindowMade ? "was made"
                  : mapFirst                     ? "was asked for, handed over after the map"
                                                 : "was asked for");
    }

    // A read the instrument leaves unanswered asks whether to switch the
    // instrument to the editor's mode (the mix editor that knows no mix
    // mode asks which, "Mix Mode Needed"). The main window closed while the
    // question shows: the question is closed as its own close button
    // would, and the program ends without setting the mode. Answered Yes
    // (Song), the mode is set, and after the instrument's pause the read
    // asks again, its window back on the screen as at first; the main
    // window closed in that pause, or once the read has asked again: the
    // program ends at once and sends nothing more (the second request may
    // still go out when the close comes just as the pause ends).
    void endsAroundTheModeQuestion_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("moment");
        const auto asked = [](int editor) { return QString::fromLatin1(Editors[editor].title); };
        const QString mixMode = QStringLiteral("Mix Mode Needed");
        QTest::newRow("VeskVoice closed at the question") << 0 << asked(0) << int(AtTheQuestion);
        QTest::newRow("VeskMix closed at Mix Mode Needed") << 4 << mixMode << int(AtTheQuestion);
        QTest::newRow("VeskVoice closed in the switch's pause") << 0 << asked(0) << int(InThePause);
        QTest::newRow("VeskPerf closed in the switch's pause") << 2 << asked(2) << int(InThePause);
        QTest::newRow("VeskMix closed in the switch's pause, Mix Mode Needed")
            << 4 << mixMode << int(InThePause);
        QTest::newRow("VeskVoice closed as the read asks again") << 0 << asked(0) << int(AsTheReadAsksAgain);
        QTest::newRow("VeskMix closed as the read asks again, Mix Mode Needed")
            << 4 << mixMode << int(AsTheReadAsksAgain);
    }

    void endsAroundTheModeQuestion()
    {
        QFETCH(int, editor);
        QFETCH(QString, question);
        QFETCH(int, moment);
        EndingCase c = ending(editor);
        c.keys = QKeySequence(Qt::Key_F5);
        c.work = QStringLiteral("Receive");
        c.dialog = question;
        switch (moment) {
        case AtTheQuestion:
            c.atOnce = true;
            c.dialogOpen = true;
            break;
        case InThePause:
            c.atOnce = true;
            c.actOnSent = {ModeSet};
            c.sentOnClosing.append(BulkRequest + " 0E");
            break;
        default:
            c.actOnSent = {ModeSet, BulkRequest};
            break;
        }
        const qint64 startedAt = MonotonicMs();
        qint64 endMs = -1;
        qint64 closedAt = -1;
        CheckEnding(desk, sim, c, &endMs, &closedAt);
        if (QTest::currentTestFailed())
            return;
        if (moment == AtTheQuestion) {
            qInfo("%s ended %lld ms after the close at the question", Editors[editor].name, endMs);
            return;
        }
        // When the mode was set, and when the read asked again.
        qint64 setAt = -1;
        qint64 askedAt = -1;
        for (const SimConsole::Received& r : sim.receivedAfter(startedAt)) {
            if (r.atMs > closedAt)
                break;
            if (setAt < 0 && r.bytes.startsWith(ModeSet))
                setAt = r.atMs;
            else if (setAt >= 0 && askedAt < 0 && r.bytes.startsWith(BulkRequest))
                askedAt = r.atMs;
        }
        QVERIFY(setAt >= 0);
        // The read goes on after the instrument's pause of 350 ms, and a
        // close in it ends the program as at any other moment: a wait of
        // seconds on the display between, the program says so, and
        // CheckEnding fails the case. The figures are in the log.
        if (moment == InThePause) {
            qInfo("%s ended %lld ms after the close, made %lld ms after the mode was set%s",
                  Editors[editor].name, endMs, closedAt - setAt,
                  askedAt < 0 ? "" : ", after the read had asked again");
        } else {
            QVERIFY(askedAt >= 0);
            qInfo("%s asked again %lld ms after the mode was set, ended %lld ms after the close",
                  Editors[editor].name, askedAt - setAt, endMs);
        }
    }

    // The desktop's SIGTERM while an editor asks the user something outside
    // any operation: the Store to menu, the box of Store, a file dialog.
    // What asks closes as by its Cancel (no store, no file chosen, nothing
    // written) and the program ends, asking nothing: nothing is modified.
    void endsAtAQuestion_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QKeySequence>("keys");
        // The title of the question's window; "" for a pop-up menu.
        QTest::addColumn<QString>("question");
        // What the instrument's panel does once the editor has settled (the
        // console's line); "" nothing.
        QTest::addColumn<QByteArray>("panel");
        QTest::newRow("VeskVoice, the Store to menu")
            << 0 << QKeySequence(QStringLiteral("Alt+V, T")) << QString() << QByteArray();
        QTest::newRow("VeskDrum, the Store to menu")
            << 1 << QKeySequence(QStringLiteral("Alt+D, T")) << QString() << QByteArray();
        // The panel selects a user voice: Store asks whether to overwrite it.
        QTest::newRow("VeskVoice, Store's Overwrite question")
            << 0 << QKeySequence(Qt::Key_F6) << QString::fromLatin1(Editors[0].title)
            << QByteArray("patch 63 8 0");
        QTest::newRow("VeskVoice, Save Voice")
            << 0 << QKeySequence(QKeySequence::Save) << QStringLiteral("Save Voice") << QByteArray();
        QTest::newRow("VeskDrum, Load Drum Kit")
            << 1 << QKeySequence(QKeySequence::Open) << QStringLiteral("Load Drum Kit") << QByteArray();
    }

    void endsAtAQuestion()
    {
        QFETCH(int, editor);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, question);
        QFETCH(QByteArray, panel);
        // Where the file dialogs start: a save taken for an answer would
        // write there, a file of its own or a hidden one.
        const QDir documents(UserDocuments());
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList before = documents.entryList(all);
        EndingCase c = ending(editor);
        c.keys = keys;
        c.dialog = question;
        const auto selects = [&](QProcess&, quint32) { QVERIFY(sim.command(panel)); };
        qint64 endMs = -1;
        CheckEndingAtAQuestion(desk, sim, c,
                               panel.isEmpty() ? std::function<void(QProcess&, quint32)>() : selects, &endMs);
        if (QTest::currentTestFailed())
            return;
        qInfo("%s ended %lld ms after the SIGTERM at %s", Editors[editor].name, endMs,
              question.isEmpty() ? "the pop-up menu" : qPrintable(question));
        QCOMPARE(documents.entryList(all), before);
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

    // The desktop's SIGTERM as an editor connects, once its start has looked
    // whether its end was asked: the identity poll the connection starts
    // sends nothing from the signal on.
    void endsAsItConnects_data()
    {
        QTest::addColumn<int>("editor");
        QTest::newRow("VeskVoice") << 0;
    }

    void endsAsItConnects()
    {
        QFETCH(int, editor);
        qint64 endMs = -1;
        CheckEndingAtTheConnect(desk, sim, ending(editor), &endMs);
        if (!QTest::currentTestFailed())
            qInfo("%s ended %lld ms after the SIGTERM as it connected", Editors[editor].name, endMs);
    }

    // The desktop's SIGTERM while a mix is saved over its files: the save
    // stops before anything is written, and once it has, the window that
    // refused to close meanwhile closes.
    void endsInTheMiddleOfMixSave()
    {
        const QString mix = files.filePath(QStringLiteral("song.mix"));
        const QString companion = files.filePath(QStringLiteral("song.all"));
        QVERIFY(writeMix(mix, companion));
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

    // A close of the mix editor's window while the question to save of an
    // earlier close asks, on a desktop with a window manager: the window
    // manager's close (a second click on the close button), the session's
    // end, Mix > Exit typed into the window the question blocks. None
    // ends the program or answers the question; the user's answer does:
    // Save writes the mix as the instrument holds it, edit and all, Discard
    // leaves the files as they were, and Cancel keeps the program running
    // until a later close.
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
        const QString mix = files.filePath(QStringLiteral("asked.mix"));
        const QString companion = files.filePath(QStringLiteral("asked.all"));
        QVERIFY(writeMix(mix, companion));
        const QByteArray mixBefore = fileState(mix);
        const QByteArray companionBefore = fileState(companion);
        QFile original(mix);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray firstMix = original.readAll();

        EndingCase c = ending(4);
        c.arguments = QStringList{mix};
        c.settledTitle = c.title + QStringLiteral(" - [asked.mix]");
        // Mix > Exit.
        c.keys = QKeySequence(QStringLiteral("Alt+M, X"));
        c.saveQuestion = c.title;
        // An edit of the mix typed into the window marks the document.
        const qint64 startedAt = MonotonicMs();
        qint64 editedAt = -1;
        const auto edit = [&](QProcess& process, quint32 main) {
            QVERIFY(managed.desk().type(main, MixEdit));
            QVERIFY2(managed.waitForWindow(process, c.title + QStringLiteral(" - [asked.mix*]")).id == main,
                     qPrintable(managed.windowsOf(process)));
            QVERIFY2(managed.settled(sim, process), qPrintable(managed.windowsOf(process)));
            editedAt = MonotonicMs();
        };
        CheckCloseAtTheSaveQuestion(managed, sim, c, edit, CloseBy(first), CloseBy(again),
                                    SaveAnswer(answer));
        if (QTest::currentTestFailed())
            return;
        if (SaveAnswer(answer) != SaveAnswer::Save) {
            QCOMPARE(fileState(mix), mixBefore);
            QCOMPARE(fileState(companion), companionBefore);
            return;
        }
        // The mix as the instrument holds it once it has taken what the
        // program sent up to the edit: its first mix, the file sent over it,
        // the edit.
        Sim::Instrument instrument;
        QVERIFY(instrument.load(Sim::Options(), nullptr));
        instrument.selectMode(3);
        for (const SimConsole::Received& r : sim.receivedAfter(startedAt)) {
            if (r.atMs > editedAt)
                break;
            QList<Sim::Reply> replies;
            instrument.receive(QByteArray::fromHex(r.bytes), replies);
        }
        const QByteArray held = instrument.sendBlock(Sim::editBuffer(Sim::Mix)).messages.join();
        QFile saved(mix);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        QVERIFY(written != firstMix);
        QCOMPARE(written.toHex(' '), held.toHex(' '));
    }
};

ORVANE_TEST_MAIN(TestEditorsEnding)
#include "tst_ending.moc"
