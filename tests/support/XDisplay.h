// A private X server for the program tests that act on windows as a window
// manager or a user does, and the client that acts.
//
// XServer runs Xvfb on a display number of its own (the server picks a free
// one and says which), so parallel test processes and a user's display never
// meet. XDesk connects to a display and does what the programs' windows get
// from outside: it lists the top-level windows shown (title and owning
// process), asks one to close as a window manager does (the ICCCM
// WM_DELETE_WINDOW message, which Qt takes as the user's close), and types
// keys into one as the user does (it takes the focus, then the keys go
// through the server's XTEST extension, so grabs and focus hold as for real
// keys). No window manager runs unless the test starts openbox
// (startWindowManager): a program's windows are the root window's children,
// else the frames openbox puts them in are, and the desk lists the windows
// inside.
// A test waits for the screen to change through the connection's descriptor
// (descriptor, takeEvents), not on a clock. For a while the desk may play
// the window manager itself (holdWindows): a window a program asks to show
// then shows only once the desk shows it, as a window manager shows it a
// moment after it was asked, and the desk can act in that moment.
//
// Test thread only; nothing here throws.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

struct xcb_connection_t;

class XServer
{
public:
    XServer() = default;
    ~XServer(); // stops the server
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The longest a start waits for a server: Xvfb or openbox take a second
    // or two alone, and many times that with every processor busy. The
    // bound is for one that never comes up.
    static constexpr int StartMs = 120000;

    // False, with the reason in error, when Xvfb is missing, ended, or did
    // not take clients within timeoutMs; the reason says how long it was
    // waited for and what Xvfb printed.
    bool start(QString* error, int timeoutMs = StartMs);
    void stop();
    // ":<n>", for DISPLAY; empty until started.
    QString display() const { return m_display; }
    // This process's environment, made for a Qt program that shows its
    // windows on this server.
    QProcessEnvironment programEnvironment() const;
    // Runs openbox on the server as a desktop's window manager, until the
    // server stops: it frames the windows, and places and sizes them itself,
    // in its own time. False, with the reason in error, when openbox is
    // missing, ended, or did not take the screen within timeoutMs; the
    // reason says how long it was waited for and what openbox printed.
    bool startWindowManager(QString* error, int timeoutMs = StartMs);

private:
    QString m_display;
    pid_t m_pid = -1;
    pid_t m_windowManager = -1;
};

class XDesk
{
public:
    // A top-level window as the desk sees it.
    struct Window
    {
        quint32 id = 0; // 0: none
        QString title;
        qint64 pid = 0; // the owning process, as its toolkit names it; 0 when unnamed
        // Its first window type as the toolkit names it ("NORMAL", "DIALOG",
        // "SPLASH", "POPUP_MENU"...); "" when unnamed.
        QString type;
        // Shown past any window manager, as a pop-up menu is: set as the
        // window is made, where a toolkit may name its type only later.
        bool overrideRedirect = false;
    };

    XDesk() = default;
    ~XDesk();
    XDesk(const XDesk&) = delete;
    XDesk& operator=(const XDesk&) = delete;

    bool open(const QString& display, QString* error);
    void close();

    // The top-level windows on screen, bottom to top.
    QList<Window> windows();
    // The window on screen of process pid whose title is title, or begins
    // with it when prefix is set, that a user works in (a normal window or a
    // dialog; a splash screen often takes the program's name as its title)
    // and that is not the window other (a question titled as the program's
    // window is); id 0 when none is.
    Window find(qint64 pid, const QString& title, bool prefix = false, quint32 other = 0);

    // Asks the window to close, as a window manager does when the user
    // clicks its close button: with openbox on the display, openbox is asked
    // (as a task bar asks it), and it asks the window; else the desk asks
    // the window itself.
    bool close(quint32 window);
    // Whether some client holds the keyboard grabbed (an open pop-up menu
    // does): the desk tries to grab it itself, and lets go at once when it
    // could.
    bool keyboardGrabbed();
    // The connection's descriptor: it turns readable when the server has
    // news of the windows listed (one made, shown, hidden, gone or renamed).
    int descriptor() const;
    // Reads that news, and answers what the windows ask of a window manager
    // while the desk plays one; true when there was any. A test that waits
    // for the screen to change looks again after each.
    bool takeEvents();

    // Gives the window the keyboard focus and types the key sequence into
    // it, one combination after the other ("Alt+S", "R" as two steps:
    // QKeySequence("Alt+S, R")). False for a key this desk cannot type.
    bool type(quint32 window, const QKeySequence& keys);
    // Types into whatever has the focus (a dialog that took it, a menu that
    // grabbed the keyboard).
    bool type(const QKeySequence& keys);

    // Plays the window manager until releaseWindows: the top-level windows
    // made from now on are noted, and a window of process pid titled title
    // that asks to be shown waits, held; the others show as asked. False
    // when another client plays the window manager.
    bool holdWindows(qint64 pid, const QString& title);
    // The first window made since holdWindows (made), or the first window
    // held, as the events taken so far tell (takeEvents); 0 when none has.
    quint32 held(bool made) const { return (made ? m_made : m_held).value(0); }
    // Shows the windows held and stops playing the window manager; nothing
    // when it does not play it.
    void releaseWindows();

private:
    // The window's title, owning process and type.
    Window describe(quint32 id);
    // The window a program made that a top-level window is or holds (a
    // window manager's frame holds it); the window itself when it holds
    // none.
    quint32 clientOf(quint32 id);
    bool hasProperty(quint32 id, quint32 property);
    // Whether a window manager owns the screen.
    bool managed();
    quint32 atom(const char* name);
    quint8 keycode(quint32 keysym);
    bool press(int combination);
    void sync();

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    // While the desk plays the window manager: the windows to hold, those
    // held, and those made since it began.
    bool m_managing = false;
    qint64 m_holdPid = 0;
    QString m_holdTitle;
    QList<quint32> m_held;
    QList<quint32> m_made;
};
