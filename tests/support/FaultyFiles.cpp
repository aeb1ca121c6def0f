/*
 * Installs a file opener that counts reads per absolute path and injects one chosen fault.
 * Construction makes it the opener in force and destruction puts back the previous one. Each
 * opened file is a FaultyFile whose readData calls countRead; countRead raises that path's count
 * under the mutex and returns the fault when path and count match. FaultyFile turns that fault
 * into a failed, halved, or halved-then-failing read. Its per-opening flags carry the effect to
 * later reads.
 */
#include "FaultyFiles.h"

#include <QFileInfo>

namespace {

// What a path is counted as: the same file however it is named.
QString keyOf(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

class FaultyFile : public ReadOnlyFile
{
public:
    FaultyFile(const QString& path, FaultyFiles* files)
        : ReadOnlyFile(path), m_files(files), m_key(keyOf(path))
    {
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once a short read has ended the file, later reads return 0 without being counted.
        if (m_ended)
            return 0;
        const std::optional<FaultyFiles::Fault> fault = m_files->countRead(m_key);
        // The read after a PartThenRefused part fails here. It has already been counted by
        // countRead above.
        if (m_badBlock || (fault && *fault == FaultyFiles::Refused)) {
            m_badBlock = false;
            setErrorString(FaultyFiles::Reason);
            return -1;
        }
        if (!fault)
            return QFile::readData(data, maxSize);
        if (*fault == FaultyFiles::Short) {
            m_ended = true;
            return QFile::readData(data, maxSize / 2);
        }
        m_badBlock = true;
        // Brings at least one byte, so a request of 1 still delivers a part before the failing
        // read.
        return QFile::readData(data, qMax<qint64>(1, maxSize / 2));
    }

private:
    FaultyFiles* m_files;
    QString m_key;
    bool m_ended = false;    // a short read was made: the file ends there
    bool m_badBlock = false; // a part was read: the next read fails
};

} // namespace

const QString FaultyFiles::Reason = QStringLiteral("Input/output error");

// install returns the opener it replaces, which is kept to restore in the destructor.
FaultyFiles::FaultyFiles() : m_replaced(FileOpener::install(this)) {}

FaultyFiles::~FaultyFiles()
{
    FileOpener::install(m_replaced);
}

void FaultyFiles::failRead(const QString& path, int n, Fault fault)
{
    QMutexLocker lock(&m_lock);
    // Only one fault is held at a time, so a new call replaces the earlier target.
    m_faultyKey = keyOf(path);
    m_faultyRead = n;
    m_fault = fault;
}

int FaultyFiles::reads(const QString& path) const
{
    QMutexLocker lock(&m_lock);
    return m_reads.value(keyOf(path));
}

void FaultyFiles::reset()
{
    QMutexLocker lock(&m_lock);
    m_reads.clear();
    m_faultyKey.clear();
    // Counts start at 1 after the increment, so a faulty read of 0 matches no read.
    m_faultyRead = 0;
}

std::optional<FaultyFiles::Fault> FaultyFiles::countRead(const QString& key)
{
    QMutexLocker lock(&m_lock);
    // operator[] inserts 0 for a new key, so the first read counts as 1.
    const int n = ++m_reads[key];
    if (key == m_faultyKey && n == m_faultyRead)
        return m_fault;
    return std::nullopt;
}

std::unique_ptr<QFile> FaultyFiles::openForReading(const QString& path)
{
    auto file = std::make_unique<FaultyFile>(path, this);
    file->openRegular();
    return file;
}
