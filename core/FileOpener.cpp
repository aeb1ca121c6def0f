#include "FileOpener.h"

#include "Paths.h"
#include "VarArgs.h"

#include <atomic>

namespace {

class SystemFiles : public FileOpener
{
public:
    std::unique_ptr<QFile> openForReading(const QString& path) override
    {
        auto file = std::make_unique<QFile>(path);
        // The callers hold the only buffer they need: the device's own would
        // copy every byte once more and refill itself after every seek.
        file->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return file;
    }
};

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

ReadFailure ReadFailure::of(const QString& path, const QString& systemText)
{
    return {path, systemText.isEmpty() ? QStringLiteral("Unknown error") : systemText};
}

QString ReadFailure::endedEarly()
{
    return QStringLiteral("The file ended early: it is shorter than when it was opened");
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
