// The seam through which every file is opened for reading, and the watch
// that tells a load whether any of its reads failed.
//
// Documents (Archive::readFile) and the readers that take a file in one
// piece (ReadFileBytes, and through it INI tables, instrument definitions,
// XML, sysex and mix files) open their files through the opener in force,
// FileOpener::current(). Two openers exist: the system's, a plain file, and
// the tests' (FaultyFiles in tests/support), which makes a chosen read of a
// file fail or come back short, as a disk, a share that goes away or another
// program shortening the file would.
//
// Only a regular file is opened. A pipe, a device, a socket or a folder is
// there but is no file to read: a pipe's open would wait for a writer for
// ever, and a device may never end. Both openers go through ReadOnlyFile,
// which opens without waiting and looks at what it opened (not at the path,
// which another program may change in between); such a file is refused as
// a failed read, with the reason "It is not a regular file: it is a pipe".
// A socket cannot be opened at all: when the open fails, the path is looked
// at, and what is there but no regular file is refused the same way.
//
// A read the system refuses, or reading that finds the end before the
// bytes the file held when it was opened, is a ReadFailure. It is not the
// same thing as reading past the end of the data, which the format readers
// meet and tolerate (a chunk that claims more than the file holds): that is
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
    // caller is one read of the file (ReadOnlyFile::openRegular). When it
    // cannot be opened, the file is returned closed, its errorString()
    // telling why; one that is not a regular file is a failed read, already
    // reported.
    virtual std::unique_ptr<QFile> openForReading(const QString& path) = 0;

    // The opener in force: the installed one, else the system's. Any thread
    // may open files; installing is for a test, while no file is read.
    static FileOpener* current();
    // Puts the opener in force (null: the system's again); gives the one it
    // replaces.
    static FileOpener* install(FileOpener* opener);
};

// The file an opener gives, opened by openRegular(): read-only, unbuffered,
// and only when it is a regular file or one built into the program (a Qt
// resource, ":/..."). A file of the system is opened from its descriptor,
// so its fileName() is empty once it is open: its callers hold the path.
class ReadOnlyFile : public QFile
{
public:
    explicit ReadOnlyFile(const QString& path) : m_path(path) {}

    // False, the file closed and its errorString() telling why, when it
    // cannot be opened or is not a regular file; the second is reported to
    // the thread's ReadWatches as a failed read of the path. Never waits.
    bool openRegular();

private:
    QString m_path;
};

// A read of a file that failed.
struct ReadFailure
{
    QString path;
    QString reason; // the system's text, or what was missing

    // A failure of path; a system that gave no text still gives a reason.
    static ReadFailure of(const QString& path, const QString& systemText);
    // The reason of reading that found the end before the bytes the file
    // held when it was opened.
    static QString endedEarly();
    // The reason of a file that is no regular file; kind: "a pipe",
    // "a device", "a socket", "a folder".
    static QString notRegularFile(const QString& kind);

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
