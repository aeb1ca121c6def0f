/*
 * Runs a headless X server for tests and drives its display the way a user would. XServer::start
 * launches Xvfb and waits on a pipe for the display number it writes. startWindowManager then runs
 * openbox on that display and waits until some window owns the WM_S0 selection, and stop hands
 * both processes to StopServerProcess. XDesk keeps its own xcb connection to a display: it lists
 * the shown top-level windows with their names, pids and kinds, closes them, and types keys
 * through XTEST. It can also take the window manager's place on the root to hold back chosen
 * windows until releaseWindows shows them.
 */
#include "XDisplay.h"

#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Replies are the caller's to free.
template <typename Reply>
struct Owned
{
    // May be null when a request failed; std::free of null does nothing, so the destructor needs
    // no check.
    Reply* reply;
    ~Owned() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Where a server this process runs writes its output: a folder of the
// process's own, gone at exit; quoted by a start that fails.
QString logPath(const QString& server)
{
    // Made once per process on the first call and removed with its files when the static is
    // destroyed at exit.
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("orvane-x-logs-XXXXXX")));
    static int started = 0;
    // The counter is shared by every server, so an Xvfb started first and an openbox started next
    // get "Xvfb-1.log" and "openbox-2.log".
    const QString name = QStringLiteral("%1-%2.log").arg(server).arg(++started);
    // If the folder could not be made, the file goes straight into the temp folder with the pid in
    // its name, so two test processes cannot write to the same log.
    return folder.isValid() ? QDir(folder.path()).filePath(name)
                            : QDir::temp().filePath(QStringLiteral("orvane-x-%1-%2").arg(getpid()).arg(name));
}

// What the server printed, for a failure's message; the file goes.
QString takeLog(const QString& path)
{
    QFile file(path);
    const QString said =
        file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
    // The file is removed whether or not it could be read.
    file.remove();
    // Only the last 4000 characters are kept, so a chatty server cannot swamp the failure message.
    return said.isEmpty() ? QStringLiteral("(it printed nothing)") : said.right(4000);
}

// Milliseconds as seconds with one decimal: 12500 gives "12.5".
QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000, 'f', 1);
}

} // namespace

// XServer

XServer::~XServer()
{
    // Destruction also ends the window manager.
    stop();
}

// error is written without a check, so the caller must pass one; it is set only when false is
// returned.
bool XServer::start(QString* error, int timeoutMs)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // The server writes the display number it took to this pipe once it
    // takes clients.
    int ready[2];
    // O_CLOEXEC keeps both ends out of any later child; the read end stays with this process only.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    // -noreset: the server stays as it is when the last program leaves.
    const QString log = logPath(QStringLiteral("Xvfb"));
    // Screen 0 is 1280x1024 at depth 24, and no TCP port is opened.
    m_pid = StartServerProcess({xvfb.toLocal8Bit(), "-displayfd", QByteArray::number(ready[1]), "-screen",
                                "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                               log.toLocal8Bit(), ready[1]);
    // A negative pid means the start failed; both pipe ends are closed here because nothing else
    // will close them.
    if (m_pid < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        *error = QStringLiteral("cannot start Xvfb");
        return false;
    }
    ::close(ready[1]);

    // Waited on the pipe alone: it turns readable with the number, or at
    // its end when the server ends first.
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray number;
    bool ended = false;
    // The number can arrive in pieces, so bytes are gathered until a newline ends them.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd wait{ready[0], POLLIN, 0};
        // The wait never exceeds what is left of the deadline and is at least 1 ms; a timeout
        // returns 0 and the loop re-checks the deadline.
        if (poll(&wait, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the pipe reached its end: the server closed it or died.
        if (got <= 0) {
            ended = true;
            break;
        }
        number.append(buffer, got);
    }
    ::close(ready[0]);
    // Without the newline the server either ended or never answered; it is stopped and its log is
    // quoted.
    if (!number.endsWith('\n')) {
        stop();
        *error = (ended ? QStringLiteral("Xvfb ended after %1 s without taking clients: %2")
                        : QStringLiteral("Xvfb did not come up: no display taken in %1 s of waiting: %2"))
                     .arg(seconds(waited.elapsed()), takeLog(log));
        return false;
    }
    QFile::remove(log);
    // A server that wrote "99\n" gives ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

void XServer::stop()
{
    // The window manager goes first, before the server it runs on.
    StopServerProcess(m_windowManager);
    StopServerProcess(m_pid);
    // An empty display marks that no server is running; startWindowManager refuses to start in
    // that case.
    m_display.clear();
}

// The environment a program under test needs to open its windows on this server through Qt's xcb
// platform.
QProcessEnvironment XServer::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Nothing of the windows is drawn with OpenGL; the display has none.
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // The X keyboard library copies counted strings that end without a zero
    // with strndup, which the sanitizer's strict string checks take for
    // reads past their end.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    return env;
}

// Needs a display from a successful start. On success openbox keeps running until stop, and its
// log stays in place.
bool XServer::startWindowManager(QString* error, int timeoutMs)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        *error = QStringLiteral("openbox is not installed (tools/deps installs it)");
        return false;
    }
    if (m_display.isEmpty()) {
        *error = QStringLiteral("no X server for openbox");
        return false;
    }
    // This connection is used only for the wait and is dropped before the method returns.
    xcb_connection_t* connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *error = QStringLiteral("cannot connect to display %1").arg(m_display);
        return false;
    }
    // A window manager takes the screen by owning its WM_S0 selection, then
    // makes windows and sets the root's properties: each of those wakes the
    // wait to look at the owner again.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const quint32 events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    // 5 is the length of "WM_S0".
    Owned<xcb_intern_atom_reply_t> selection{
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 5, "WM_S0"), nullptr)};
    // Asks the server afresh on each call, so the result is true as soon as any window owns WM_S0.
    const auto owned = [&] {
        Owned<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection ? selection->atom : 0), nullptr)};
        return owner && owner->owner != XCB_NONE;
    };
    const QString log = logPath(QStringLiteral("openbox"));
    // Run through env so that DISPLAY is set in openbox's own environment.
    m_windowManager = StartServerProcess(
        {"/usr/bin/env", "DISPLAY=" + m_display.toLocal8Bit(), openbox.toLocal8Bit(), "--sm-disable"},
        log.toLocal8Bit());
    // Its process's descriptor turns readable when it ends: a window
    // manager that gives up is seen at once.
    const int ended = m_windowManager > 0 ? int(syscall(SYS_pidfd_open, m_windowManager, 0)) : -1;
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer deadline(timeoutMs);
    bool taken = false;
    bool gone = m_windowManager <= 0;
    // The owner is checked before each wait, so a manager that has already taken the screen costs
    // no wait.
    while (!gone && !(taken = owned()) && !deadline.hasExpired()) {
        pollfd wait[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {ended, POLLIN, 0}};
        poll(wait, ended >= 0 ? 2 : 1, int(qMax<qint64>(1, deadline.remainingTime())));
        // Events only serve to wake the poll; they are drained and freed so they do not pile up in
        // the connection's queue.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
        int status = 0;
        // WNOHANG reaps an ended openbox without blocking; the pid is then cleared so a reaped
        // process is not handed to StopServerProcess.
        gone = waitpid(m_windowManager, &status, WNOHANG) == m_windowManager;
        if (gone)
            m_windowManager = -1;
    }
    if (ended >= 0)
        ::close(ended);
    xcb_disconnect(connection);
    if (!taken) {
        StopServerProcess(m_windowManager);
        *error = (gone ? QStringLiteral("openbox ended after %1 s without taking the screen: %2")
                       : QStringLiteral("openbox did not take the screen in %1 s of waiting: %2"))
                     .arg(seconds(waited.elapsed()), takeLog(log));
        return false;
    }
    return true;
}

// XDesk

namespace {

// The X key symbols of the keys the tests type.
quint32 keysymOf(int key)
{
    // Letters map to their lowercase keysyms: Key_C gives 'c'. An upper-case letter needs the
    // Shift modifier in the combination.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint32('0' + (key - Qt::Key_0));
    // The function keys are consecutive: Key_F5 gives 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Down:
        return 0xff54;
    default:
        // Any other key gives 0, which press treats as failure.
        return 0;
    }
}

// The left-hand modifier keys that press holds down around a key.
constexpr quint32 ShiftL = 0xffe1;
constexpr quint32 ControlL = 0xffe3;
constexpr quint32 AltL = 0xffe9;
// What the desk hears of the root window when it plays no window manager.
constexpr quint32 RootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

} // namespace

XDesk::~XDesk()
{
    // Closing also shows any windows still held.
    close();
}

// Reopening first drops the previous connection. xcb_connect fills screenNumber from the display
// string.
bool XDesk::open(const QString& display, QString* error)
{
    close();
    int screenNumber = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        *error = QStringLiteral("cannot connect to display %1").arg(display);
        close();
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Walks to the screen named by the display string, stopping at the last one if there are
    // fewer.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    // News of the top-level windows: made, shown, hidden, gone.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &RootEvents);
    // press fakes its keys through XTEST, so a display without it is refused and the connection is
    // dropped.
    Owned<xcb_test_get_version_reply_t> xtest{
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr)};
    if (!xtest) {
        *error = QStringLiteral("display %1 has no XTEST extension").arg(display);
        close();
        return false;
    }
    return true;
}

void XDesk::close()
{
    // Windows are released before disconnecting because releasing sends requests on this
    // connection.
    releaseWindows();
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_root = 0;
}

quint32 XDesk::atom(const char* name)
{
    // only_if_exists is 0, so the server creates a missing atom; NONE comes back only when there
    // is no reply.
    Owned<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr)};
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

// Only viewable children of the root are listed, in the order the query tree reports them. A
// window under a manager is reported by the id of its client, not its frame.
QList<XDesk::Window> XDesk::windows()
{
    QList<Window> shown;
    if (!m_connection)
        return shown;
    Owned<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr)};
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    for (int i = 0; i < count; ++i) {
        Owned<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr)};
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // A window manager frames only the windows it manages.
        const quint32 id = attributes->override_redirect ? children[i] : clientOf(children[i]);
        // And of their names and kinds, which may change once they show.
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // This replaces this client's mask on the window each time the windows are listed.
        xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
        Window window = describe(id);
        window.overrideRedirect = attributes->override_redirect != 0;
        shown.append(window);
    }
    return shown;
}

bool XDesk::hasProperty(quint32 id, quint32 property)
{
    // A length of 0 asks for the type alone, with no value.
    Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, id, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr)};
    return reply && reply->type != XCB_ATOM_NONE;
}

quint32 XDesk::clientOf(quint32 id)
{
    // The window manager marks the windows it manages with WM_STATE; with
    // none running, nothing is framed.
    const quint32 state = atom("WM_STATE");
    // Searches depth first, passing itself in to recurse. Levels 0 to 3 are checked, so a client
    // at most three levels below id is found, for example frame, then inner box, then client.
    const auto find = [&](const auto& self, quint32 window, int level) -> quint32 {
        if (hasProperty(window, state))
            return window;
        if (level >= 3)
            return 0;
        Owned<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr)};
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.reply);
        for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
            if (const quint32 found = self(self, children[i], level + 1))
                return found;
        }
        return 0;
    };
    const quint32 found = find(find, id, 0);
    // When no window carries WM_STATE, as with no manager running, id itself is used.
    return found ? found : id;
}

bool XDesk::managed()
{
    // Asked on each call, so a manager that starts or ends later is seen.
    Owned<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom("WM_S0")), nullptr)};
    return owner && owner->owner != XCB_NONE;
}

XDesk::Window XDesk::describe(quint32 id)
{
    const quint32 netName = atom("_NET_WM_NAME");
    const quint32 utf8 = atom("UTF8_STRING");
    const quint32 netPid = atom("_NET_WM_PID");
    const quint32 netType = atom("_NET_WM_WINDOW_TYPE");
    const QByteArray typePrefix = "_NET_WM_WINDOW_TYPE_";
    Window window;
    window.id = id;
    // The length is counted in 32-bit units, so up to 4096 bytes of the name are fetched.
    Owned<xcb_get_property_reply_t> name{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, id, netName, utf8, 0, 1024), nullptr)};
    if (name && xcb_get_property_value_length(name.reply) > 0) {
        window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.reply)),
                                         xcb_get_property_value_length(name.reply));
    } else {
        // Falls back to WM_NAME, read as Latin-1; the title stays empty when neither property is
        // set.
        Owned<xcb_get_property_reply_t> plain{xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024),
            nullptr)};
        if (plain)
            window.title = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(plain.reply)),
                                               xcb_get_property_value_length(plain.reply));
    }
    Owned<xcb_get_property_reply_t> pid{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, id, netPid, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
    // Taken only when the property is exactly one 32-bit value; otherwise pid keeps its default.
    if (pid && xcb_get_property_value_length(pid.reply) == 4)
        window.pid = *static_cast<const quint32*>(xcb_get_property_value(pid.reply));
    Owned<xcb_get_property_reply_t> type{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, id, netType, XCB_ATOM_ATOM, 0, 1), nullptr)};
    // Only the first listed type is read: _NET_WM_WINDOW_TYPE_DIALOG gives "DIALOG". A name
    // without the prefix is kept whole.
    if (type && xcb_get_property_value_length(type.reply) == 4) {
        const xcb_atom_t first = *static_cast<const xcb_atom_t*>(xcb_get_property_value(type.reply));
        Owned<xcb_get_atom_name_reply_t> typeName{
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, first), nullptr)};
        if (typeName) {
            const QByteArray full(xcb_get_atom_name_name(typeName.reply),
                                  xcb_get_atom_name_name_length(typeName.reply));
            window.type =
                QString::fromLatin1(full.startsWith(typePrefix) ? full.mid(typePrefix.size()) : full);
        }
    }
    return window;
}

// Returns the first matching window in listing order that is NORMAL or DIALOG and is not other, so
// a caller can skip a window it already found. A default Window means no match.
XDesk::Window XDesk::find(qint64 pid, const QString& title, bool prefix, quint32 other)
{
    const QList<Window> shown = windows();
    for (const Window& window : shown) {
        if (window.pid == pid && window.id != other &&
            (window.type == QLatin1String("NORMAL") || window.type == QLatin1String("DIALOG")) &&
            (prefix ? window.title.startsWith(title) : window.title == title))
            return window;
    }
    return Window();
}

// Returns false only when there is no connection or window is 0; true means the request was sent,
// not that the window closed.
bool XDesk::close(quint32 window)
{
    if (!m_connection || !window)
        return false;
    // Zeroed, so the data words that are not set go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    if (managed()) {
        // As a task bar or a pager asks the window manager (source 2: a
        // user's action), which then asks the window as its close button
        // does.
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;
        // Sent to the root with both substructure masks, so the window manager, which selects the
        // redirect, receives it.
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    } else {
        // With no manager, the window's owner gets the WM_DELETE_WINDOW protocol message directly;
        // an empty event mask delivers it to the owning client.
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }
    sync();
    return true;
}

// Finds out whether another client holds the keyboard by trying to grab it; a grab that succeeds
// means nobody held it, and it is given back at once.
bool XDesk::keyboardGrabbed()
{
    if (!m_connection)
        return false;
    Owned<xcb_grab_keyboard_reply_t> grab{
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr)};
    if (!grab)
        return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        sync();
        return false;
    }
    // Any other status, such as frozen or not viewable, counts as not grabbed.
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool XDesk::type(quint32 window, const QKeySequence& keys)
{
    if (!m_connection || !window)
        return false;
    // The focus is synced before typing so that the first faked key goes to window.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
    return type(keys);
}

bool XDesk::type(const QKeySequence& keys)
{
    if (!m_connection)
        return false;
    // Each combination of the sequence, at most four, is pressed in turn; an unknown key stops the
    // typing, but the keys before it have already been typed.
    for (int i = 0; i < keys.count(); ++i) {
        if (!press(keys[i].toCombined()))
            return false;
    }
    return true;
}

bool XDesk::holdWindows(qint64 pid, const QString& title)
{
    // Any earlier hold is given back first. X lets only one client select the redirect on a
    // window, so the checked request fails while a window manager runs.
    releaseWindows();
    if (!m_connection)
        return false;
    // What a window manager selects: the requests to show, move or stack a
    // top-level window come to it instead of taking effect, and it hears of
    // the windows made. One client at a time may.
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return false;
    }
    // From here, takeEvents acts for the windows of the whole display.
    m_managing = true;
    m_holdPid = pid;
    m_holdTitle = title;
    return true;
}

void XDesk::releaseWindows()
{
    if (!m_managing)
        return;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &RootEvents);
    sync();
    // The requests that came before: shown or done as asked.
    m_holdPid = 0;
    takeEvents();
    for (const quint32 window : std::as_const(m_held))
        xcb_map_window(m_connection, window);
    sync();
    m_managing = false;
    m_held.clear();
    m_made.clear();
}

int XDesk::descriptor() const
{
    // For a caller to poll; when it turns readable, takeEvents handles what came in.
    return m_connection ? xcb_get_file_descriptor(m_connection) : -1;
}

bool XDesk::takeEvents()
{
    if (!m_connection)
        return false;
    // Flushed first, so requests still buffered reach the server and their events can come back.
    xcb_flush(m_connection);
    // Also the events that came in with the replies of earlier requests,
    // which the descriptor no longer tells of.
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        any = true;
        const Owned<xcb_generic_event_t> owned{event};
        if (!m_managing)
            continue;
        // The top bit marks events sent with SendEvent; it is masked so those are handled like the
        // server's own.
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* made = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (!made->override_redirect)
                m_made.append(made->window);
            break;
        }
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
            const Window asked = describe(window);
            // A window is held only when both its pid and its exact title match; a pid of 0 holds
            // nothing.
            if (m_holdPid && asked.pid == m_holdPid && asked.title == m_holdTitle)
                m_held.append(window);
            else
                xcb_map_window(m_connection, window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            // Granted as asked, each value in the order of its mask bit.
            const auto* asked = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            // Listed in the order of the configure mask bits, from x at bit 0 to stack_mode at bit
            // 6. A mask of 0x0c (width and height) sends {width, height}.
            const quint32 given[] = {quint32(asked->x),   quint32(asked->y), asked->width,     asked->height,
                                     asked->border_width, asked->sibling,    asked->stack_mode};
            quint32 values[7];
            int count = 0;
            for (int bit = 0; bit < 7; ++bit) {
                if (asked->value_mask & (1 << bit))
                    values[count++] = given[bit];
            }
            xcb_configure_window(m_connection, asked->window, asked->value_mask, values);
            break;
        }
        case XCB_CIRCULATE_REQUEST: {
            const auto* asked = reinterpret_cast<const xcb_circulate_request_event_t*>(event);
            xcb_circulate_window(m_connection, asked->place, asked->window);
            break;
        }
        default:
            break;
        }
    }
    // Flushed so the maps and configures issued above go out before returning.
    xcb_flush(m_connection);
    return any;
}

// Looks through every column of every keycode, so a keysym in any column matches. Returns 0 when
// no keycode carries keysym.
quint8 XDesk::keycode(quint32 keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    // With the usual min_keycode 8 and max_keycode 255, this is 248 codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Owned<xcb_get_keyboard_mapping_reply_t> map{xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, quint8(first), quint8(count)), nullptr)};
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.reply);
    const int perCode = map->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode; ++column) {
            if (syms[code * perCode + column] == keysym)
                return quint8(first + code);
        }
    }
    return 0;
}

bool XDesk::press(int combination)
{
    // The modifier bits are masked off to find the key; an unknown key fails before any input is
    // faked.
    const quint32 key = keysymOf(combination & ~Qt::KeyboardModifierMask);
    const quint8 code = key ? keycode(key) : 0;
    if (!code)
        return false;
    QList<quint8> held;
    const std::pair<Qt::KeyboardModifier, quint32> modifiers[] = {
        {Qt::ControlModifier, ControlL}, {Qt::AltModifier, AltL}, {Qt::ShiftModifier, ShiftL}};
    for (const auto& [modifier, sym] : modifiers) {
        if (combination & modifier) {
            // A modifier with no keycode is left out without failing the press.
            if (const quint8 heldCode = keycode(sym))
                held.append(heldCode);
        }
    }
    const auto fake = [this](quint8 type, quint8 detail) {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    // Modifiers go down in the order Control, Alt, Shift, then the key goes down and up, then the
    // modifiers come up in reverse order.
    for (quint8 modifier : std::as_const(held))
        fake(XCB_KEY_PRESS, modifier);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        fake(XCB_KEY_RELEASE, *it);
    sync();
    return true;
}

void XDesk::sync()
{
    // A round trip: everything asked before has reached the server.
    Owned<xcb_get_input_focus_reply_t> reply{
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
}
