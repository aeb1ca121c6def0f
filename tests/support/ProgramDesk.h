// The programs as a user runs them, on a desktop of the test's own: a
// private X server (XDisplay.h) where their windows show, MIDI on JACK
// toward the simulated instrument (SimConsole.h) through the ports their
// settings name. The test finds their windows, types into them, closes them
// as a window manager does or ends the process as the desktop's session
// does, and sees how the process ended.
//
// Test thread only.
#pragma once

#include "XDisplay.h"

#include <QKeySequence>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class SimConsole;

class ProgramDesk
{
public:
    // Starts the X server, with openbox on it as the desktop's window
    // manager when windowManager is set, and connects to it; false, with
    // the reason in error, when there is none to be had. A desk with a
    // window manager cannot play one (XDesk::holdWindows).
    bool start(QString* error, bool windowManager = false);
    // The same, tried at the first call only, for the test functions that
    // need this desk: "" while the desk runs, else why there is none, as a
    // test gives it (REQUIRE_PART).
    QString startOnce(bool windowManager);
    XDesk& desk() { return m_desk; }

    // The built program (for example "VeskVoice") on this desk, with the
    // arguments.
    void prepare(QProcess& process, const QString& program, const QStringList& arguments = {}) const;
    // Runs the event loop until done() holds, the process has ended or
    // timeoutMs have passed; done() is asked again each time the screen
    // changes. What done() last said.
    bool waitOnScreen(const QProcess& process, int timeoutMs, const std::function<bool()>& done);
    // Waits up to timeoutMs for a window of the process whose title is title
    // (or begins with it, with prefix) and that is not the window other (a
    // dialog of the same title that showed before); id 0 when none came or
    // the process ended. The limit is for a program that never shows it: a
    // loaded machine only makes it come later.
    XDesk::Window waitForWindow(const QProcess& process, const QString& title, bool prefix = false,
                                quint32 other = 0, int timeoutMs = 90000);
    // The windows a user works in that the process shows (normal windows
    // and dialogs).
    int windowCount(const QProcess& process);
    // The windows the process shows, titles and types, for a failure's
    // message.
    QString windowsOf(const QProcess& process);
    // Waits until the program has taken in what reached it before the
    // call (a signal, a message of the window manager, keys, its own
    // windows shown): for a while, its main thread and its reader of the
    // display have all but not run nor waited to run. False when it ended,
    // or did not within a loose bound.
    bool tookIn(const QProcess& process);
    // Waits until the program has settled: for a while it has sent the
    // instrument nothing and has all but not run, and it shows no window
    // but its main one. Keys typed then reach it (work that runs drops
    // them, as it does a user's).
    bool settled(SimConsole& sim, const QProcess& process);

private:
    XServer m_server;
    XDesk m_desk;
    bool m_tried = false; // startOnce has tried
    QString m_missing;    // why startOnce found no desk
};

// How a process ended.
struct ProcessEnd
{
    bool ended = false;  // within the time given
    bool clean = false;  // a normal exit with code 0
    qint64 afterMs = -1; // from the moment given to the end
    // Unless clean, how it ended (the signal, or the status), then what it
    // said on its way out (the end of its errors).
    QString detail;
};

// Waits up to timeoutMs for the process to end, counting from sinceMs
// (MonotonicMs); one that has ended already counts as ended now. A process
// that does not end is ended as the desktop's session ends it, and killed
// when it does not end then either; before that, shown (when given) tells
// what it still showed, which begins the detail.
ProcessEnd WaitForEnd(QProcess& process, qint64 sinceMs, int timeoutMs,
                      const std::function<QString()>& shown = {});

// A program ended in the middle of work: its window closed as the user
// closes it through the window manager, or the process ended as the
// desktop's session ends it (SIGTERM).
struct EndingCase
{
    QString program; // "VeskVoice"
    QString title;   // how its main window's title begins: "Vesk ES Voice Editor"
    QStringList arguments;
    // Console lines that put the instrument where the program expects it
    // (its mode, the kind of patch selected), given before each start, so
    // that the program's first read finds its edit buffer.
    QList<QByteArray> instrument;
    // The main window's title once the program has done what the arguments
    // ask (opened a file); "" when there is nothing to wait for.
    QString settledTitle;
    // How the request begins that the program makes once it has found the
    // instrument (the read of its edit buffer): settling waits for it, so
    // that a program still looking for the instrument is not taken for one
    // at rest; "" for a program that reads nothing as it starts.
    QByteArray startRead = "F0 43 20 7F 00";
    // What starts the work, typed into the main window once the program has
    // settled: a command's shortcut, or a menu by its mnemonics.
    QKeySequence keys;
    // A dialog that shows after the keys, answered with Return: one the keys
    // open, or a question the work asks (titled as the main window may be);
    // "" for none.
    QString dialog;
    // With a dialog and atOnce: the action comes while the dialog shows,
    // unanswered.
    bool dialogOpen = false;
    QString work;           // the title of the work's progress window
    bool terminate = false; // SIGTERM rather than a close
    // The action comes right after the keys (and the dialog), before the
    // work's window shows, rather than once it has shown.
    bool atOnce = false;
    // The action waits until the instrument has got, after the keys,
    // messages that begin so, in this order (the work has begun, its window
    // may still be due); none to wait for when empty.
    QList<QByteArray> actOnSent;
    // With atOnce: the action comes as the program makes the work's window
    // (WindowMade) or asks for it to be shown (WindowAsked). The test plays
    // the window manager meanwhile, which shows the window only after the
    // action, as a window manager shows a window a moment after it was asked.
    enum Edge
    {
        NoEdge,
        WindowMade,
        WindowAsked
    };
    Edge edge = NoEdge;
    // With an edge and a close: the window manager shows the window before
    // it hands the close over, as one busy with the map when the user
    // closed does (both reach the program in that order).
    bool mapFirst = false;
    // What the program sends on purpose as its window closes, by how the
    // messages begin (hex, "F0 43 10 7F 00 37"); anything else that comes
    // after the action fails the case.
    QList<QByteArray> sentOnClosing;
    // The message the instrument gets last, by how it begins; "" when any
    // may be (nothing at all among them).
    QByteArray sentLast;
    // CheckEndingAtAQuestion, CheckCloseAtTheSaveQuestion: the title of
    // the question the close asks (whether to save); "" when the close
    // asks nothing.
    QString saveQuestion;
};

// Runs the case against the simulated instrument, which answers no bulk
// request while the work runs: the program starts and settles (it has
// found the instrument, then sends nothing and rests for a while, and
// shows its main window alone), the work starts, its window shows and it
// has asked the instrument (unless the case acts at once), the action is
// taken; then the process ends
// cleanly within a loose bound, the instrument gets nothing more from the
// moment of the action but what the program sends as it closes, and the
// program starts again (its instance and its
// ports are free) and ends when its window closes. A program that says its
// work waited on the display until its bound ran out (a stall of seconds,
// whatever the machine) fails the case. Records failures through
// QtTest; endMs receives how long the process took to end after the
// action, actedAtMs the moment of the action (MonotonicMs).
void CheckEnding(ProgramDesk& desk, SimConsole& sim, const EndingCase& c, qint64* endMs = nullptr,
                 qint64* actedAtMs = nullptr);

// Ends the program as the desktop's session does (SIGTERM) while it asks
// the user something outside any operation: the program starts and
// settles, change (when given) changes its document, c.keys open the
// question (typed as a user types, each combination once the program has
// taken the one before in), a window titled c.dialog (a pop-up menu when
// c.dialog is "": a window of the process shown past any window manager,
// other than a menu the keys opened on the way, the keyboard held) shows,
// the program has taken its showing in, and the signal comes. The question closes as by its Cancel; the close
// then asks c.saveQuestion, once the question has gone, with the main window's title as it was before the
// keys (nothing made or opened), or asks nothing. The question to save stays for the user: another SIGTERM
// and the window manager's close of the main window, once taken in, leave it on the screen, and Return
// answers it (Save). The process ends cleanly within a loose bound, the instrument gets nothing from the
// moment of the signal but c.sentOnClosing, and the program starts again. A failure tells what the program
// showed and told the instrument while it still ran. Only c's program, title, arguments, instrument,
// settledTitle, startRead, keys, dialog, sentOnClosing and saveQuestion count. endMs receives how long the
// process took to end after the signal (the answer's time included).
void CheckEndingAtAQuestion(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                            const std::function<void(QProcess& process, quint32 main)>& change = {},
                            qint64* endMs = nullptr);

// How the program's window is asked to close.
enum class CloseBy
{
    WindowManager, // the window manager's close (its close button)
    Terminate,     // the desktop's session ends (SIGTERM)
    Exit           // the menus' Exit, typed into the main window
};

// The answer to the question to save.
enum class SaveAnswer
{
    Save,    // Return: the default button
    Discard, // Tab to the next button, Space
    Cancel   // Escape
};

// A close of the program's window while the question to save of an earlier
// close asks: on a desk with a window manager, the program starts and
// settles, change changes its document, first asks the window to close,
// the question to save (c.saveQuestion) shows, and again asks once more.
// That changes nothing: once the program has taken it in, the question is
// the same window on the screen and the program runs. Then answer: Save
// and Discard end the program cleanly within a loose bound; Cancel takes
// the question away and leaves the program running with its main window,
// and a later close by the window manager asks again and, answered
// Discard, ends it. c.keys are the menus' Exit; only c's program, title,
// arguments, instrument, settledTitle, startRead, keys and saveQuestion
// count. Failures through QtTest, telling what the program showed and
// told the instrument while it still ran.
void CheckCloseAtTheSaveQuestion(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                                 const std::function<void(QProcess& process, quint32 main)>& change,
                                 CloseBy first, CloseBy again, SaveAnswer answer);
// The columns "first", "again" (CloseBy) and "answer" (SaveAnswer), as
// ints, and the rows of a test of CheckCloseAtTheSaveQuestion: the window
// manager's close while the question of Exit or of the session's end
// asks, with each answer; another SIGTERM and Exit again, each
// after both, with the answers between them.
void AddCloseAtTheSaveQuestionRows();

// Ends the program as the desktop's session does (SIGTERM) while it starts,
// before it has made its window: another start of the program holds the
// program's instance name meanwhile (which this start waits for before it
// makes anything), and the signal comes once the program catches it. The
// process then ends cleanly within a loose bound, the instrument gets
// nothing from the moment of the signal, and the program starts again and
// ends when its window closes. Only c's program, title, arguments and
// instrument count. endMs receives how long the process took to end.
void CheckEndingWhileStarting(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                              qint64* endMs = nullptr);

// Ends the program as the desktop's session does right as it connects to
// the instrument, after its start-up has looked whether its end was asked:
// the signal comes as the program opens its first MIDI port (JACK's notice
// of it, JackPortWatch.h), before its identity poll has begun, and the
// instrument answers no identity request meanwhile (the poll would go on
// asking). The process
// then ends cleanly, the instrument gets nothing from the moment of the
// signal (the poll's identity request included, which runs on a thread of
// its own), and the program starts again. A start whose poll had begun by
// the time the test heard of the port is ended as the session ends it,
// cleanly too, and tried again, a few times at most, the case failing when
// none caught the moment; a program that ends on its own before its first
// port (a crash) fails the case at once. Only c's program, title,
// arguments, instrument and startRead count. endMs receives how long the
// process took to end.
void CheckEndingAtTheConnect(ProgramDesk& desk, SimConsole& sim, const EndingCase& c,
                             qint64* endMs = nullptr);
