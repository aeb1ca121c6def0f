// The tests' file opener (FileOpener.h): it counts the reads of every file it
// opens, and makes a chosen read of a chosen file fail as a disk or a share
// that went away would refuse it, come back short as a file that another
// program cut while it was read would, or bring the bytes before a bad block
// and fail at the next read. It opens as the system's opener does
// (ReadOnlyFile): a pipe or a folder is refused the same way.
//
// Reads are counted per file, over all of its openings since the opener was
// made (or reset): a load that opens its file twice, or opens other files
// beside it, counts each file's reads in the order they happen. A test learns
// how many reads a load takes by running it once without a fault.
//
// Made, it is the opener in force; destroyed, it puts back the one before.
// Reads may come from any thread.
#pragma once

#include "FileOpener.h"

#include <QHash>
#include <QMutex>

#include <optional>

class FaultyFiles : public FileOpener
{
public:
    enum Fault
    {
        Refused,        // the read fails with Reason
        Short,          // the read brings half of what was asked, and every
                        // later read of that opening nothing, as at the end
                        // of the file
        PartThenRefused // the read brings half of what was asked (one byte
                        // at least), and the next read of that opening fails
                        // with Reason: a bad block within what was asked
    };
    // The system's text of a refused read.
    static const QString Reason;

    FaultyFiles();
    ~FaultyFiles() override;

    // The nth read (1: the first) of the file at path fails so.
    void failRead(const QString& path, int n, Fault fault = Refused);
    int reads(const QString& path) const;
    // Every count back to 0, and no fault.
    void reset();

    std::unique_ptr<QFile> openForReading(const QString& path) override;

    // For the files it opens: counts one read of the file, and gives the
    // fault when it is the faulty one.
    std::optional<Fault> countRead(const QString& key);

private:
    FileOpener* m_replaced;
    mutable QMutex m_lock; // guards the rest: any thread may read
    QHash<QString, int> m_reads;
    QString m_faultyKey;
    int m_faultyRead = 0;
    Fault m_fault = Refused;
};
