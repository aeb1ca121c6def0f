#include "Application.h"

#include "MainWindow.h"
#include "ProgressDlg.h"
#include "Prompts.h"
#include "SessionEnd.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QSplashScreen>
#include <QStringList>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The splash on screen, owned here; GUI thread only.
QPointer<QSplashScreen>& splash()
{
    static QPointer<QSplashScreen> screen;
    return screen;
}

QString& programImagePrefix()
{
    static QString prefix;
    return prefix;
}

// The signal handler writes to [0]; the GUI thread reads [1].
int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    SessionEnd::setAsked(true);
    const char byte = 1;
    // Async-signal-safe, and never blocking: a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[0], &byte, 1);
}

// Catches SIGTERM and SIGINT from here on; once per process. Runs before
// Qt's application object is made, which takes a while (the display's
// connection, the plugins): a signal meanwhile would end the process on the
// spot, its settings and instance socket left behind.
int& catchTermination(int& argc)
{
    if (terminationPipe[0] != -1)
        return argc;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminationPipe) != 0) {
        terminationPipe[0] = terminationPipe[1] = -1;
        return argc;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return argc;
}

// While the program starts: a wait on the instrument (or on another start)
// ends once the session has asked the program to end, as by Cancel. It runs
// no events: the start-up has no window to keep painted.
class StartWatch : public WaitWatch
{
public:
    bool stopWaiting() override { return SessionEnd::isAsked(); }
};

StartWatch startWatch;

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(catchTermination(argc), argv), m_starting(std::make_unique<WaitWatch::Scope>(&startWatch))
{
    if (terminationPipe[1] == -1)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, []() {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(terminationPipe[1], &byte, 1);
        // Before the loop runs (the splash runs the events once), the
        // start-up takes the request in itself: Qt's quit would be lost.
        if (!SessionEnd::isLoopRunning())
            return;
        SessionEnd::setAsked(false);
        // The session ending is the user's close of the program's window:
        // the same question to save, and the work under way left running
        // when it is answered Cancel. Qt's quit would close every window
        // first, a job's window among them, which cancels its job.
        CloseProgramWindow();
    });
}

bool Application::isEndAsked()
{
    return SessionEnd::isAsked();
}

int Application::run()
{
    if (SessionEnd::isAsked() && endStart())
        return 0;
    SessionEnd::setAsked(false);
    m_starting.reset();
    SessionEnd::setLoopRunning(true);
    const int result = exec();
    SessionEnd::setLoopRunning(false);
    return result;
}

bool Application::endStart()
{
    closeSplash();
    // As the user's close: the settings are written, and a question may
    // keep the program.
    if (MainWindow* window = MainWindow::programWindow()) {
        if (!window->close())
            return false;
    }
    // No loop will delete what was left to it (the splash among it).
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

Application::~Application() = default;

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::readVersion(const QString& title, const QString& organisation, const QString& version)
{
    setIdentity(title, organisation, version);
}

void Application::showSplash(const QString& image)
{
    closeSplash();
    const QPixmap pixmap(image);
    if (pixmap.isNull())
        return;
    splash() = new QSplashScreen(pixmap);
    splash()->setAttribute(Qt::WA_DeleteOnClose);
    splash()->show();
}

void Application::about(const QString& image)
{
    // Sized as every box is: a short text under the long title would have
    // the title cut in the frame.
    TitledMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("About %1").arg(Profile::title()));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("%1\nVersion %2\n%3")
                    .arg(Profile::title(), Profile::version(), Profile::organisation()));
    const QPixmap picture(image);
    if (!picture.isNull())
        box.setIconPixmap(picture);
    box.setStandardButtons(QMessageBox::Ok);
    RunDialog(&box);
}

void Application::closeSplash()
{
    if (QSplashScreen* screen = splash())
        screen->close();
    splash() = nullptr;
}

bool Application::isSplashShown()
{
    return splash() && splash()->isVisible();
}

void Application::setImageFolder(const QString& prefix, const QString& folder)
{
    QDir::setSearchPaths(prefix, QStringList{folder});
    programImagePrefix() = prefix;
}

QString Application::imagePrefix()
{
    return programImagePrefix();
}

void Win_SetIcon(QWidget* window, unsigned int id)
{
    const QString prefix = programImagePrefix();
    if (!window || prefix.isEmpty())
        return;
    const QString image = prefix + QStringLiteral(":icon%1.png").arg(id);
    if (QFile::exists(image))
        window->setWindowIcon(QIcon(image));
}

QString Application::arg(int i)
{
    // Index 0 of the list is the program itself.
    const QStringList args = QCoreApplication::arguments();
    if (i < 0 || i + 1 >= args.size())
        return QString();
    return args.at(i + 1);
}

QColor Application::readProfileColor(const QString& section, const QString& key, const QColor& def)
{
    const QString text = readProfileString(section, key).trimmed();
    if (text.isEmpty())
        return def;
    const QColor c = QColor::fromString(text);
    return c.isValid() ? c : def;
}

bool Application::writeProfileColor(const QString& section, const QString& key, const QColor& value)
{
    QString text;
    if (value.isValid())
        text = value.name(value.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    return writeProfileString(section, key, text);
}

QFont Application::readProfileFont(const QString& section, const QString& key, const QFont& def)
{
    const QString text = readProfileString(section, key).trimmed();
    if (text.isEmpty())
        return def;
    QFont f;
    return f.fromString(text) ? f : def;
}

bool Application::writeProfileFont(const QString& section, const QString& key, const QFont& value)
{
    return writeProfileString(section, key, value.toString());
}
