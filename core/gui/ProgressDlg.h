// How long work shows its progress: a small window with a title, the current
// action, a bar of steps and, where the work can stop, a Cancel button.
//
// ProgressDlg is for an operation run on the GUI thread (an import, an
// editor's read, the voice copier). It lives from construction to
// destruction. Without Cancel it never runs the event loop, so nothing else
// can start in the middle of the operation; it paints itself at each call.
// With Cancel the window is application-modal and wasCanceled() lets the
// pending events run, so that a click on Cancel is taken in: the operation
// asks between its steps and stops before the next request or send. A
// delayed window shows only once the operation has taken longer than
// ShowDelayMs. abort ends it with a reason, shown to the user through the
// prompts in force (Prompts.h).
//
// While it lives, a ProgressDlg is the GUI thread's wait watch (WaitWatch.h):
// a wait on the instrument made meanwhile shows the delayed window when its
// time comes and keeps it painted, and with Cancel runs the events as
// wasCanceled() does and ends at once when Cancel is pressed (the request
// then fails as cancelled). Until the window shows, the events run leave
// clicks and keys aside, so that no command starts in the middle of the
// operation. What was left aside is taken in at the first turn of the events
// that takes input: when the operation ended before its window showed, once
// it is over, and the main window gets it; else as soon as the window shows,
// and what was meant for a window blocked behind the modal one is dropped.
//
// A close of the program's window made while a ProgressDlg lives is kept,
// not refused behind the modal window nor dropped with the other input,
// whatever is on the screen when it comes: nothing yet, the window of work
// (shown again after a question as at first), or a question the operation
// asks, which is closed as its own close button would, so that the
// operation gets its No or Cancel. An operation with Cancel stops as by
// Cancel; one without goes on to its end. The close is made once the work
// is over (CloseProgramWindow), with the questions a user's close asks. On
// X the window manager's close is taken whenever it comes in, whatever the
// order in which the window manager hands it and the map of the window of
// work over. Each time the window of work is about to show, the events run
// until the display has answered a mark of the dialog's own (a round
// trip), so that a close sent just before is taken in and the window does
// not show at all. Without X, only a close left aside until the window of
// work shows is kept.
//
// A request to quit (the last window closed) that comes while a ProgressDlg
// lives stops an operation with Cancel as its Cancel does, and abort then
// shows no reason; once the operation is over and the event loop is back at
// its top, the request is made again, so that a window that refused to
// close while busy closes then. The desktop's session's end
// (Application::isEndAsked) stops it so from the moment of the signal.
//
// TaskDisplay is the display of the worker jobs (Task.h): one window per
// job, shown once the job has run for ShowDelayMs, with Cancel; the end text
// of a job that failed goes to the user as an error box, that of a job that
// completed with a text as an information box, both through the prompts in
// force. A job that was cancelled, or ended without a text, ends silently,
// and so does every job once the program's window has closed
// (TaskUi::cancelAll). The programs install one at start.
//
// The windows of both belong to the program's window
// (MainWindow::programWindow), whatever window is active when the work
// starts: they stay over it and never keep the program running without it.
// Without a program window (a test's bare widgets) they belong to the active
// window.
//
// GUI thread only.
#pragma once

#include "Task.h"
#include "WaitWatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProgressWindow;
class QuitWatch;
class CloseWatch;
class QWidget;

// How long work runs before its window shows.
constexpr int ProgressShowDelayMs = 500;

class ProgressDlg : private WaitWatch
{
public:
    enum Option
    {
        Plain = 0,
        Cancelable = 1, // a Cancel button; wasCanceled() takes in its click
        Delayed = 2     // shown only after ProgressShowDelayMs
    };

    // start: the steps already done. options: Option flags.
    ProgressDlg(QWidget* parent, const QString& title, int steps, int start = 0, int options = Plain);
    // The same, belonging to the program's window.
    ProgressDlg(const QString& title, int steps, int start = 0, int options = Plain);
    ~ProgressDlg();
    ProgressDlg(const ProgressDlg&) = delete;
    ProgressDlg& operator=(const ProgressDlg&) = delete;

    // The line of text above the bar.
    void message(const QString& text);
    // One step further.
    void step();
    // The number of steps, once the operation knows it.
    void setSteps(int steps);
    // Closes the window and shows text as the reason (none once the program
    // was asked to end); later calls do nothing.
    void abort(const QString& text);
    // Whether the user pressed Cancel (or closed the window), or the program
    // was asked to end. Runs the pending events first; always false without
    // a Cancel button.
    bool wasCanceled();
    // Takes the window off the screen while the operation asks the user
    // something; it comes back at the next call or wait.
    void hide();

    QString text() const;
    int value() const { return m_done; }
    int stepsDone() const { return m_done; }
    bool isAborted() const { return m_aborted; }
    // Every text shown, in order.
    QStringList messages() const { return m_messages; }

private:
    // Shows a delayed window once its time has come, and paints it.
    void update();
    // Runs the pending events (user input only once the window shows) and
    // tells whether the operation should stop.
    bool takeInCancel();
    bool stopWaiting() override;
    // Runs the events held until the window shows; a close of the program's
    // window among them is kept (CloseProgramWindow), the rest dropped.
    void takeHeldInput();
    // Whether the program was asked to end: quit, its window's close, or the
    // desktop's session.
    bool endAsked() const;

    QWidget* m_parent;
    QString m_title;
    ProgressWindow* m_window = nullptr; // owned; deleted with the dialog
    QElapsedTimer m_clock;
    QStringList m_messages;
    int m_done = 0;
    int m_options = Plain;
    bool m_aborted = false;
    std::unique_ptr<QuitWatch> m_quit; // whether the program was asked to end meanwhile
    // On X: keeps a close of the program's window, for the dialog's life.
    std::unique_ptr<CloseWatch> m_closeWatch;
    // Last, so that the watch is out of force before the window goes.
    WaitWatch::Scope m_watching{this};
};

// Closes the program's window as the user would (the desktop's SIGTERM
// does so): what asks the user something is closed first, as its own close
// button would (a pop-up menu as Escape would; a box, a file dialog, a
// dialog of the program's, nested ones all), and so is one that shows
// after, until the close is made; an operation with Cancel stops as by
// Cancel, with no reason shown; and the close is made once the work is over
// and no dialog holds the event loop. The close then asks what any close
// asks (whether to save); while the window handles a close, a call leaves
// that question to the user. The window may refuse the close as ever (a
// question to save, answered Cancel), and a job on display then goes on.
// Without a program window, the program quits.
void CloseProgramWindow();

// Runs act from the event loop once no work runs: no ProgressDlg lives, no
// job is on a TaskDisplay (shown or still due) and no job's end box shows;
// soon after the call when none runs now. Only work holds it back: a box
// or a dialog of another kind (MIDI Setup) does not. The end of the last
// work tells it; nothing polls meanwhile. act is dropped with context, and
// when the program is ending by the time its turn comes (the desktop's
// session asked it to end, the program's window was asked to close, is
// closing or has closed). What act is about is to be looked at again when
// it runs: it may be over by then. GUI thread only.
void RunWhenNoWork(QObject* context, std::function<void()> act);

class TaskDisplay : public TaskUi
{
public:
    // Puts itself in force for the jobs (Task::setUi); destroying it puts
    // back the display it replaced.
    TaskDisplay();
    ~TaskDisplay() override;
    TaskDisplay(const TaskDisplay&) = delete;
    TaskDisplay& operator=(const TaskDisplay&) = delete;

    void begin(Task* task, const QString& title, int maximum) override;
    void message(Task* task, const QString& text) override;
    void step(Task* task, int pos) override;
    void end(Task* task, const QString& text, bool failed) override;
    void cancelAll() override;

    // The window of a running job (shown or not yet); null when there is none.
    QWidget* window(Task* task) const;

private:
    struct Shown
    {
        QPointer<ProgressWindow> window;
        QPointer<QWidget> parent; // where the end text goes
        QString title;
    };
    void drop(Task* task);

    TaskUi* m_replaced = nullptr;
    QHash<Task*, Shown> m_shown;
    bool m_ending = false; // the program is ending: nothing more shows
};
