#include "FileOpener.h"

#include "Paths.h"
#include "VarArgs.h"

#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SystemFiles : public FileOpener
{
public:
    std::unique_ptr<QFile> openForReading(const QString& path) override
    {
        auto file = std::make_unique<ReadOnlyFile>(path);
        file->openRegular();
        return file;
    }
};

// What a file that is not a regular one is, for its reason.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

std::atomic<FileOpener*> g_installed{nullptr};

// The innermost watch of this thread.
thread_local ReadWatch* t_innermost = nullptr;

} // namespace

FileOpener::~FileOpener() = default;

FileOpener* FileOpener::current()
{
    static SystemFiles system;
    FileOpener* installed = g_installed.load();
    return installed ? installed : &system;
}

FileOpener* FileOpener::install(FileOpener* opener)
{
    return g_installed.exchange(opener);
}

bool ReadOnlyFile::openRegular()
{
    // The tables built into the programs (":/vesk/...") are no files of the
    // system: Qt reads them from memory, where nothing waits.
    if (m_path.startsWith(QLatin1Char(':')) || m_path.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive)) {
        setFileName(m_path);
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Without O_NONBLOCK a pipe's open waits until a writer opens it, which
    // may be never. What was opened is looked at on the descriptor: the path
    // may name something else by now.
    const auto refuse = [this](mode_t mode) {
        const ReadFailure failure = ReadFailure::of(m_path, ReadFailure::notRegularFile(kindOf(mode)));
        setErrorString(failure.reason);
        ReadWatch::report(failure);
        return false;
    };
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (fd < 0) {
        const int openError = errno;
        // Some of what is no file cannot be opened at all: a socket (and a
        // device without its driver) fails with ENXIO, whose text says
        // nothing to the user. The path, looked at now, tells what it is;
        // looking never waits.
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return refuse(info.st_mode);
        setErrorString(qt_error_string(openError));
        return false;
    }
    if (::fstat(fd, &info) != 0) {
        setErrorString(qt_error_string(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(info.st_mode);
    }
    // The flag means nothing to a regular file's reads; it goes all the
    // same, so that the descriptor is an ordinary one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The callers hold the only buffer they need: the device's own would
    // copy every byte once more and refill itself after every seek. The
    // file owns the descriptor from here on, and closes it.
    if (!QFile::open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        close();
        return false;
    }
    return true;
}

ReadFailure ReadFailure::of(const QString& path, const QString& systemText)
{
    return {path, systemText.isEmpty() ? QStringLiteral("Unknown error") : systemText};
}

QString ReadFailure::endedEarly()
{
    return QStringLiteral("The file ended early: it is shorter than when it was opened");
}

QString ReadFailure::notRegularFile(const QString& kind)
{
    return QStringLiteral("It is not a regular file: it is %1").arg(kind);
}

QString ReadFailure::message() const
{
    return VarArgs::format(QStringLiteral("Cannot read file\n\n%s\n\n%s"), GetCompactPath(path), reason);
}

ReadWatch::ReadWatch() : m_outer(t_innermost)
{
    t_innermost = this;
}

ReadWatch::~ReadWatch()
{
    // Watches end in the reverse order of their making.
    t_innermost = m_outer;
}

void ReadWatch::report(const ReadFailure& failure)
{
    for (ReadWatch* watch = t_innermost; watch; watch = watch->m_outer) {
        if (watch->m_failure.isNull())
            watch->m_failure = failure;
    }
}

bool ReadWatch::watching()
{
    return t_innermost != nullptr;
}
