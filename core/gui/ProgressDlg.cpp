#include "ProgressDlg.h"

#include "Application.h"
#include "MainWindow.h"
#include "Prompts.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QInputEvent>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <functional>

// The window both kinds of progress show. Closing it, Escape and Cancel all
// ask to stop (when it can stop); none of them closes it: the work does, once
// it has stopped. Only a program that ends closes it at once.
class ProgressWindow : public QDialog
{
public:
    // onCancel: null for work that cannot stop (no Cancel button).
    ProgressWindow(QWidget* parent, const QString& title, int steps, int start,
                   std::function<void()> onCancel)
        : QDialog(parent), m_onCancel(std::move(onCancel))
    {
        setObjectName(QStringLiteral("progress"));
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("progressText"));
        m_label->setMinimumWidth(260);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, std::max(steps, 1));
        m_bar->setValue(std::clamp(start, 0, m_bar->maximum()));
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        if (m_onCancel) {
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
            m_cancel = buttons->button(QDialogButtonBox::Cancel);
            m_cancel->setObjectName(QStringLiteral("cancel"));
            connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
            layout->addWidget(buttons);
        }
    }

    // Shown by work that holds the GUI thread. The window system's notice
    // that the window is on the screen would come in only once the work lets
    // events run, and until then Qt draws nothing in it: it is taken as on
    // the screen at once, so that paintNow() draws it.
    void showNow()
    {
        show();
        setAttribute(Qt::WA_Mapped);
    }

    // Shown after ms, unless retired first.
    void showAfter(int ms)
    {
        m_showTimer.setSingleShot(true);
        QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { show(); });
        m_showTimer.start(ms);
    }
    // The work is over: the window never shows again, and goes once the
    // event loop is back (it may be the sender of what ended the work).
    void retire()
    {
        m_showTimer.stop();
        hide();
        deleteLater();
    }

    void setText(const QString& text) { m_label->setText(text); }
    QString text() const { return m_label->text(); }
    void setValue(int value) { m_bar->setValue(std::min(value, m_bar->maximum())); }
    void setSteps(int steps) { m_bar->setMaximum(std::max(steps, 1)); }
    bool isCanceled() const { return m_canceled; }

    // The work holds the GUI thread: paint now, without the event loop.
    void paintNow()
    {
        if (isVisible())
            repaint();
    }

    void reject() override { cancel(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        cancel();
        // The user's close waits for the work to stop; the program's (it is
        // asked to end and closes every window) must not hold it up.
        if (event->spontaneous())
            event->ignore();
    }

private:
    void cancel()
    {
        if (!m_onCancel || m_canceled)
            return;
        m_canceled = true;
        m_cancel->setEnabled(false);
        m_onCancel();
    }

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void()> m_onCancel;
    bool m_canceled = false;
    QTimer m_showTimer;
};

// Notes that the program was asked to end (the desktop's SIGTERM, the last
// window closed) while work runs: the loops running then end, but one the
// work would start afterwards (a question) would never end; and a window
// that refused to close meanwhile (it was busy) needs to be asked again.
class QuitWatch : public QObject
{
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            asked = true;
        return false;
    }
};

namespace {

// The longest the display is waited for as the input held until a window
// of work shows is taken in. Its answer comes within a round trip, and the
// close watch sees it whenever it comes: the bound is for a display that
// does not answer at all.
constexpr int HeldInputMs = 5000;

// ProgressDlgs alive: the work of the outermost is not over before none is.
int liveProgress = 0;
// Jobs on a TaskDisplay, shown or still due, and end boxes of jobs on the
// screen: work as much as a ProgressDlg is (RunWhenNoWork). GUI thread.
int displayedJobs = 0;
// The program's window was asked to close while work ran or a dialog held
// the event loop: the work stops as by Cancel, and the close is made once
// it is over (closeWhenIdle). GUI thread only.
bool closeAsked = false;

// Runs act from the event loop once no work runs and no dialog holds the
// loop (the work may end in a question whose own loop runs). pending keeps
// it to one at a time.
void whenIdle(int ms, bool& pending, void (*act)())
{
    if (pending && ms == 0)
        return;
    pending = true;
    QTimer::singleShot(ms, qApp, [&pending, act] {
        if (liveProgress > 0 || QThread::currentThread()->loopLevel() > 1) {
            whenIdle(50, pending, act);
            return;
        }
        pending = false;
        act();
    });
}

// A request to end the program, made again once the work is over: every
// window is then asked to close as when the request first came.
bool quitPending = false;
void quitWhenIdle()
{
    whenIdle(0, quitPending, [] { QCoreApplication::quit(); });
}

// Whether the window holds the event loop as a question does until the
// user answers it: a pop-up menu, or a modal window (a box, a file dialog,
// a dialog of the program's) other than the window of an operation, which
// the operation takes away as it stops.
bool isQuestion(const QWidget* widget)
{
    return widget->isWindow() && widget->isVisible() &&
           (widget->windowType() == Qt::Popup || widget->isModal()) &&
           !dynamic_cast<const ProgressWindow*>(widget);
}

// Closes the questions on the screen, each as its own close button would
// (a menu as Escape would): the code that asked takes its Cancel path (no
// entry picked, no file chosen) once their loops have ended. Pop-up menus
// go first, as they hold the input of the windows beneath them; nested
// ones (a menu from a dialog, a box from a box) all go. A window that
// refuses its close stays.
void closeQuestions()
{
    QList<QPointer<QWidget>> questions;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isQuestion(widget))
            questions.append(widget);
    }
    std::stable_partition(questions.begin(), questions.end(),
                          [](const QPointer<QWidget>& w) { return w->windowType() == Qt::Popup; });
    for (const QPointer<QWidget>& question : std::as_const(questions)) {
        if (question && question->isVisible())
            question->close();
    }
}

// While the close of the program's window waits for the loops to end: a
// question that shows meanwhile (one the Cancel path of another asks, or
// the work's) is closed as well, else it would hold the close for good.
// It is closed once its own loop runs, which ends the loop; closed as it
// shows, before the loop begins, the loop would never end.
class QuestionWatch : public QObject
{
public:
    void start() { qApp->installEventFilter(this); }
    void stop() { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (isQuestion(widget))
            QTimer::singleShot(0, widget, [widget] {
                if (closeAsked && isQuestion(widget))
                    widget->close();
            });
        return false;
    }
};

// Asks for the close of the program's window (closeAsked): work with
// Cancel stops, and the close is made once the work is over and no
// question holds the event loop, as the user's close would be made then.
// The close's own questions (to save) then show as for any close.
void closeWhenIdle()
{
    static QuestionWatch questions;
    if (!closeAsked)
        questions.start();
    closeAsked = true;
    static bool pending = false;
    whenIdle(0, pending, [] {
        closeAsked = false;
        questions.stop();
        if (MainWindow* window = MainWindow::programWindow())
            window->close();
        else
            QCoreApplication::quit();
    });
}

// While a window of work is about to show: the input left aside until then
// goes nowhere, as it would once the modal window shows, but a close of the
// program's window is kept (closeAsked) rather than dropped. On X the close
// watch takes a close before Qt sees it, but for one Qt had queued before
// the work began, which comes here.
class HeldInput : public QObject
{
public:
    HeldInput() { qApp->installEventFilter(this); }
    ~HeldInput() override { qApp->removeEventFilter(this); }
    bool closeSeen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous())
            return false;
        if (event->type() == QEvent::Close) {
            const QWidget* program = MainWindow::programWindow();
            if (program && (watched == program || watched == static_cast<QObject*>(program->windowHandle())))
                closeSeen = true;
            event->ignore();
            return true;
        }
        return dynamic_cast<QInputEvent*>(event) != nullptr || event->type() == QEvent::ShortcutOverride ||
               event->type() == QEvent::Shortcut;
    }
};

// The X atoms the close watch reads and writes; interned once, on the
// display's connection.
struct XAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;    // WM_PROTOCOLS, the window manager's requests
    xcb_atom_t deleteWindow = XCB_ATOM_NONE; // WM_DELETE_WINDOW, the user's close among them
    xcb_atom_t marker = XCB_ATOM_NONE;       // our own property, changed to mark a moment
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

// On X, for the whole life of a ProgressDlg: the window manager's close of
// the program's window is taken off the line and made as the desktop's
// SIGTERM is (CloseProgramWindow), whatever is on the screen when it comes:
// nothing yet, the window of work, or a question the work asks. Qt would
// refuse it while a modal window shows (the window of work, the question),
// and would close the program's window in the middle of the work while
// none does. Taken whenever Qt reads it, it is never lost, whatever the
// order in which the window manager hands it and the map of the window of
// work over.
class CloseWatch : public QAbstractNativeEventFilter
{
public:
    // Null when the program does not run on X.
    static std::unique_ptr<CloseWatch> make()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        static const XAtoms atoms = {internAtom(connection, "WM_PROTOCOLS"),
                                     internAtom(connection, "WM_DELETE_WINDOW"),
                                     internAtom(connection, "_ORVANE_SYNC")};
        if (atoms.protocols == XCB_ATOM_NONE || atoms.deleteWindow == XCB_ATOM_NONE ||
            atoms.marker == XCB_ATOM_NONE)
            return nullptr;
        return std::unique_ptr<CloseWatch>(new CloseWatch(connection, atoms));
    }
    ~CloseWatch() override { qApp->removeNativeEventFilter(this); }

    // Runs the events until what the window system sent so far has come in:
    // it changes a property of window (made now, not shown) and waits for
    // the display's notice of that change, which comes after all it sent
    // before. X events run the input Qt has queued: a close the window
    // manager sent just before the work began waits there, behind the keys
    // that began it, until another of the display's events comes in.
    // Bounded by boundMs.
    void takeDelivered(QWidget* window, int boundMs)
    {
        m_marked = xcb_window_t(window->winId());
        const quint32 value = ++m_markers;
        m_markerSeen = false;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_marked, m_atoms.marker, XCB_ATOM_CARDINAL,
                            32, 1, &value);
        xcb_flush(m_connection);
        // Wakes the wait below if the notice never comes.
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(boundMs);
        while (!m_markerSeen && bound.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The work stood still all that time for nothing: said, so that a
        // stall of seconds is told from a slow machine.
        if (!m_markerSeen)
            qWarning("The display did not answer within %d s; the work went on without it", boundMs / 1000);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit tells an event another client sent, as the window
        // manager sends its requests.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notice->window == m_marked && notice->atom == m_atoms.marker)
                m_markerSeen = true;
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const QWidget* program = MainWindow::programWindow();
            if (!program || request->window != program->internalWinId() || request->format != 32 ||
                request->type != m_atoms.protocols || request->data.data32[0] != m_atoms.deleteWindow)
                return false;
            CloseProgramWindow();
            return true;
        }
        default:
            return false;
        }
    }

private:
    CloseWatch(xcb_connection_t* connection, const XAtoms& atoms) : m_connection(connection), m_atoms(atoms)
    {
        qApp->installNativeEventFilter(this);
    }

    xcb_connection_t* const m_connection;
    const XAtoms m_atoms;
    xcb_window_t m_marked = XCB_WINDOW_NONE; // the window the last marker was set on
    quint32 m_markers = 0;                   // markers sent, the last one's value
    bool m_markerSeen = false;               // the display's notice of the last marker came
};

namespace {

// The window work's progress belongs to: the program's, else (a test's bare
// widgets) the active one, but not another job's window, which goes when
// that job ends.
QWidget* progressOwner()
{
    if (QWidget* window = MainWindow::programWindow())
        return window;
    QWidget* parent = QApplication::activeWindow();
    while (dynamic_cast<ProgressWindow*>(parent))
        parent = parent->parentWidget();
    return parent;
}

} // namespace

void CloseProgramWindow()
{
    MainWindow* window = MainWindow::programWindow();
    if (!window) {
        QCoreApplication::quit();
        return;
    }
    // The close is being made: its questions wait for the user's answer.
    if (window->isClosing())
        return;
    // A question on the screen would hold the close back for good. The
    // window of an operation is not closed: the operation stops
    // (closeAsked) and takes it away.
    closeQuestions();
    closeWhenIdle();
}

// Waiting for the end of work -------------------------------------------------------

namespace {

struct NoWorkAct
{
    QPointer<QObject> context;
    std::function<void()> act;
};

// The acts of RunWhenNoWork still to run, in the order asked. GUI thread.
QList<NoWorkAct>& noWorkActs()
{
    static QList<NoWorkAct> acts;
    return acts;
}
// A run of them is posted (noteWorkEnded). GUI thread.
bool noWorkPosted = false;

bool workRuns()
{
    return liveProgress > 0 || displayedJobs > 0;
}

// Whether the program is on its way out: what waited for the work to end
// would only hold that up.
bool programEnding()
{
    if (Application::isEndAsked() || closeAsked || quitPending)
        return true;
    const MainWindow* window = MainWindow::programWindow();
    return window && (window->isClosing() || window->wasClosed());
}

void runNoWorkActs()
{
    noWorkPosted = false;
    QList<NoWorkAct>& acts = noWorkActs();
    // Each one's turn is looked at as it comes: an act may show a box,
    // whose loop runs events, and the program may be asked to end then.
    while (!acts.isEmpty() && !workRuns()) {
        const NoWorkAct next = acts.takeFirst();
        if (next.context && !programEnding())
            next.act();
    }
}

// Work ended: once none runs, the acts waiting for that run from the event
// loop, after whatever the work's end does on its way out (its box, its
// callers' own steps).
void noteWorkEnded()
{
    if (workRuns() || noWorkPosted || noWorkActs().isEmpty())
        return;
    noWorkPosted = true;
    QTimer::singleShot(0, qApp, &runNoWorkActs);
}

// A job's end is under way: for RunWhenNoWork the job is not over before
// the user has answered its end box, if it shows one.
class JobEnding
{
public:
    JobEnding() { ++displayedJobs; }
    ~JobEnding()
    {
        --displayedJobs;
        noteWorkEnded();
    }
    JobEnding(const JobEnding&) = delete;
    JobEnding& operator=(const JobEnding&) = delete;
};

} // namespace

void RunWhenNoWork(QObject* context, std::function<void()> act)
{
    if (!context || !act)
        return;
    noWorkActs().append({context, std::move(act)});
    noteWorkEnded();
}

// ProgressDlg ------------------------------------------------------------------------

ProgressDlg::ProgressDlg(QWidget* parent, const QString& title, int steps, int start, int options)
    : m_parent(parent), m_title(title), m_done(start), m_options(options),
      m_quit(std::make_unique<QuitWatch>())
{
    ++liveProgress;
    std::function<void()> onCancel;
    if (options & Cancelable)
        onCancel = [] {}; // the window keeps the flag; wasCanceled() reads it
    m_window = new ProgressWindow(parent, title, steps, start, std::move(onCancel));
    if (options & Cancelable)
        m_window->setWindowModality(Qt::ApplicationModal);
    m_closeWatch = CloseWatch::make();
    m_clock.start();
    if (!(options & Delayed))
        m_window->showNow();
}

ProgressDlg::ProgressDlg(const QString& title, int steps, int start, int options)
    : ProgressDlg(progressOwner(), title, steps, start, options)
{
}

ProgressDlg::~ProgressDlg()
{
    m_closeWatch.reset();
    delete m_window;
    --liveProgress;
    // The request stopped the work; the work's window may have refused to
    // close while it ran.
    if (m_quit->asked)
        quitWhenIdle();
    noteWorkEnded();
}

void ProgressDlg::update()
{
    if (m_aborted)
        return;
    if (!m_window->isVisible() && !closeAsked && m_clock.elapsed() >= ProgressShowDelayMs) {
        // Work with Cancel has run the events until now leaving input aside,
        // among it perhaps the user's close of the program's window: once the
        // modal window shows, Qt would drop that close.
        if (m_options & Cancelable)
            takeHeldInput();
        if (!closeAsked)
            m_window->showNow();
    }
    m_window->paintNow();
}

void ProgressDlg::takeHeldInput()
{
    HeldInput held;
    // X keeps the input held back in queues of its own, run again only once
    // another of its events comes in; and what the window manager sent just
    // now may not have come in yet. The close watch waits for a notice of
    // the display's that comes after all of it, at every showing.
    if (m_closeWatch)
        m_closeWatch->takeDelivered(m_window, HeldInputMs);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // What those events queued in turn: a close the window system reported.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (held.closeSeen)
        closeWhenIdle();
}

void ProgressDlg::message(const QString& text)
{
    if (m_aborted)
        return;
    m_messages.append(text);
    m_window->setText(text);
    update();
}

void ProgressDlg::step()
{
    if (m_aborted)
        return;
    ++m_done;
    m_window->setValue(m_done);
    update();
}

void ProgressDlg::setSteps(int steps)
{
    m_window->setSteps(steps);
    m_window->setValue(m_done);
}

bool ProgressDlg::wasCanceled()
{
    if (!(m_options & Cancelable) || m_aborted)
        return false;
    update();
    return takeInCancel();
}

bool ProgressDlg::takeInCancel()
{
    // The window is modal: what runs here is the Cancel button and what the
    // instrument sent meanwhile, not another command. Before it shows, the
    // main window would still take clicks and keys: they are left aside. A
    // program asked to end stops its work as if cancelled.
    if (!m_window->isCanceled() && !endAsked())
        QCoreApplication::processEvents(m_window->isVisible() ? QEventLoop::AllEvents
                                                              : QEventLoop::ExcludeUserInputEvents);
    return m_window->isCanceled() || endAsked();
}

bool ProgressDlg::endAsked() const
{
    return m_quit->asked || closeAsked || Application::isEndAsked();
}

bool ProgressDlg::stopWaiting()
{
    if (m_aborted)
        return false;
    update();
    return (m_options & Cancelable) && takeInCancel();
}

void ProgressDlg::hide()
{
    m_window->hide();
}

void ProgressDlg::abort(const QString& text)
{
    if (m_aborted)
        return;
    m_aborted = true;
    m_window->hide();
    // A box now would hold up a program that is to end.
    if (!endAsked())
        error(m_parent, text, m_title);
}

QString ProgressDlg::text() const
{
    return m_window->text();
}

// TaskDisplay ------------------------------------------------------------------------

TaskDisplay::TaskDisplay()
{
    m_replaced = Task::ui();
    Task::setUi(this);
}

TaskDisplay::~TaskDisplay()
{
    if (Task::ui() == this)
        Task::setUi(m_replaced);
    for (const Shown& shown : std::as_const(m_shown))
        delete shown.window.data();
    displayedJobs -= int(m_shown.size());
    noteWorkEnded();
}

void TaskDisplay::begin(Task* task, const QString& title, int maximum)
{
    // Windows belong to the GUI thread; a job owned elsewhere shows nothing.
    if (!task || QThread::currentThread() != qApp->thread())
        return;
    drop(task);
    if (m_ending)
        return;
    QWidget* parent = progressOwner();
    auto* window = new ProgressWindow(parent, title, maximum, 0, [task] { task->cancel(); });
    // A job that ends within a moment shows no window at all.
    window->showAfter(ProgressShowDelayMs);
    // A job deleted while it runs never ends: its window goes with it.
    QObject::connect(task, &QObject::destroyed, window, [this, task] { drop(task); });
    m_shown.insert(task, {window, parent, title});
    ++displayedJobs;
}

void TaskDisplay::message(Task* task, const QString& text)
{
    if (ProgressWindow* window = m_shown.value(task).window)
        window->setText(text);
}

void TaskDisplay::step(Task* task, int pos)
{
    if (ProgressWindow* window = m_shown.value(task).window)
        window->setValue(pos);
}

void TaskDisplay::end(Task* task, const QString& text, bool failed)
{
    if (!m_shown.contains(task))
        return;
    const Shown shown = m_shown.value(task);
    const JobEnding ending;
    drop(task);
    if (text.isEmpty())
        return;
    if (failed)
        error(shown.parent, text, shown.title);
    else
        info(shown.parent, text, shown.title);
}

void TaskDisplay::cancelAll()
{
    m_ending = true;
    const QList<Task*> tasks = m_shown.keys();
    for (Task* task : tasks) {
        task->cancel();
        drop(task);
    }
}

QWidget* TaskDisplay::window(Task* task) const
{
    return m_shown.value(task).window;
}

void TaskDisplay::drop(Task* task)
{
    // The end text's box runs an event loop that takes no deferred delete:
    // the window must not come back over it when its time to show comes.
    const auto found = m_shown.constFind(task);
    if (found == m_shown.cend())
        return;
    const Shown shown = *found;
    m_shown.erase(found);
    if (ProgressWindow* window = shown.window)
        window->retire();
    --displayedJobs;
    noteWorkEnded();
}
