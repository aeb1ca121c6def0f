// The seam through which every file is opened for reading, and the watch
// that tells a load whether any of its reads failed.
//
// Documents (Archive::readFile) and the readers that take a file in one
// piece (ReadFileBytes, and through it INI tables, instrument definitions,
// XML, sysex and mix files) open their files through the opener in force,
// FileOpener::current(). Two openers exist: the system's, a plain QFile, and
// the tests' (FaultyFiles in tests/support), which makes a chosen read of a
// file fail or come back short, as a disk, a share that goes away or another
// program shortening the file would.
//
// A read the system refuses, or one that brings fewer bytes than the file
// held when it was opened, is a ReadFailure. It is not the same thing as
// reading past the end of the data, which the format readers meet and
// tolerate (a chunk that claims more than the file holds): that is
// Archive::failed() alone. The code that reads (Archive, ReadFileBytes)
// reports every ReadFailure to the ReadWatches of its thread, and a load
// that ran under a watch that saw one is refused, whatever its reader made
// of the bytes; Document::loadFile is the one place that decides so for
// every document, and for the files its reader opens itself.
//
// Nothing here throws.
#pragma once

#include <QFile>
#include <QString>

#include <memory>

class FileOpener
{
public:
    FileOpener() = default;
    FileOpener(const FileOpener&) = delete;
    FileOpener& operator=(const FileOpener&) = delete;
    virtual ~FileOpener();

    // The file opened read-only and unbuffered, so that each read() of the
    // caller is one read of the file. When it cannot be opened, the file is
    // returned closed, its errorString() telling why.
    virtual std::unique_ptr<QFile> openForReading(const QString& path) = 0;

    // The opener in force: the installed one, else the system's. Any thread
    // may open files; installing is for a test, while no file is read.
    static FileOpener* current();
    // Puts the opener in force (null: the system's again); gives the one it
    // replaces.
    static FileOpener* install(FileOpener* opener);
};

// A read of a file that failed.
struct ReadFailure
{
    QString path;
    QString reason; // the system's text, or what was missing

    // A failure of path; a system that gave no text still gives a reason.
    static ReadFailure of(const QString& path, const QString& systemText);
    // The reason of a read that brought fewer bytes than the file held
    // when it was opened.
    static QString endedEarly();

    bool isNull() const { return path.isEmpty() && reason.isEmpty(); }
    // "Cannot read file\n\n<path, shortened>\n\n<reason>", as the user is
    // shown it wherever load failures are shown.
    QString message() const;
};

// Collects the first ReadFailure on its thread while it lives. Watches nest:
// a failure reaches every watch of the thread, so that a load sees the
// failed reads of the files its reader opened itself (an instrument's zone
// sample), even when an inner load has already refused them.
class ReadWatch
{
public:
    ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    ~ReadWatch();

    bool failed() const { return !m_failure.isNull(); }
    const ReadFailure& failure() const { return m_failure; }

    // For the code that reads: tells every watch of this thread.
    static void report(const ReadFailure& failure);
    // Whether any watch lives on this thread: work is under way whose owner
    // shows a failure itself, so a reader it called need not.
    static bool watching();

private:
    ReadWatch* m_outer;
    ReadFailure m_failure;
};
