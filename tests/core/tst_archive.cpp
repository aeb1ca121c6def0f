// Byte streams over buffers and files, and the documents written through them.
#include "Archive.h"
#include "Document.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

// Runs the given writer against an empty in-memory Buffer and returns that buffer as hex text,
// space-separated uppercase pairs such as "01 02", so tests can compare exact byte layouts as
// strings.
QString hexOf(const std::function<void(Archive&)>& write)
{
    Buffer b;
    Archive ar(b);
    write(ar);
    return b.toString();
}

// Parses hex text into a Buffer. The result serves both as raw data for << and, held const, as a
// read-only source for an Archive.
Buffer hexBuffer(const QString& hex)
{
    Buffer b;
    b.fromString(hex);
    return b;
}

// Returns the marker "<missing>" when the file cannot be opened, so a missing file never compares
// equal to expected contents, even empty ones.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every value kind the stream knows, written and then checked in the same order.
void writeEveryKind(Archive& ar)
{
    // operator<< writes numbers big-endian, so -123456 takes four bytes, the unsigned short two
    // and the unsigned char one.
    ar << -123456 << 0xDEADBEEFu << static_cast<unsigned short>(0xBEEF) << static_cast<unsigned char>(0xF7);
    // A QString goes out as a four-byte big-endian count of its UTF-8 bytes, then those bytes. The
    // null string writes just the count and reads back as QString().
    ar << QStringLiteral("Grand Piano ÄÖ ♪") << QString();
    // A Buffer written with << carries no length, so the reader must size its target beforehand.
    ar << hexBuffer(QStringLiteral("F0 43 00 F7"));
    // Only the low byte of 0x1FF is written; checkEveryKind reads back 0xFF.
    ar.writeBYTE(0x1FF);
    ar.writeWORD(0x1234);
    ar.writeUINT(0x89ABCDEF);
    ar.writeInt(-2);
    // writeValueR writes the low N bytes little-endian: 0x0A0B becomes 0B 0A.
    ar.writeValueR(0x0A0B, 2);
    ar.writeValueR(0x010203, 3);
    // An 80-bit extended float takes ten bytes: a sign and 15-bit exponent, then a 64-bit mantissa
    // with an explicit integer bit.
    ar.writeFloat80(44100.0);
    // A pstring is a length byte and the text, padded with a zero to an even total. "odd" is 1+3 =
    // 4 bytes with no pad; "even" is 1+4 = 5, padded to 6.
    ar.writePString(QStringLiteral("odd"));
    ar.writePString(QStringLiteral("even"));
    // A field length of -1 writes the text with no padding; 8 pads "name" with zeros to eight
    // bytes.
    ar.writeText(QStringLiteral("RIFF"), -1);
    ar.writeText(QStringLiteral("name"), 8);
    ar.writeVarLength(0x3FFF);
    // writeBuffer puts a four-byte length before the bytes. An empty Buffer writes only a zero
    // length.
    ar.writeBuffer(hexBuffer(QStringLiteral("01 02 03")));
    ar.writeBuffer(Buffer());
}

void checkEveryKind(Archive& ar)
{
    int i = 0;
    unsigned int u = 0;
    unsigned short w = 0;
    unsigned char c = 0;
    QString s1, s2;
    // The raw form has no length, so >> reads exactly as many bytes as the target already holds:
    // four here.
    Buffer raw(4);
    ar >> i >> u >> w >> c >> s1 >> s2 >> raw;
    QCOMPARE(i, -123456);
    QCOMPARE(u, 0xDEADBEEFu);
    QCOMPARE(w, static_cast<unsigned short>(0xBEEF));
    QCOMPARE(c, static_cast<unsigned char>(0xF7));
    QCOMPARE(s1, QStringLiteral("Grand Piano ÄÖ ♪"));
    QCOMPARE(s2, QString());
    QCOMPARE(raw.toString(), QStringLiteral("F0 43 00 F7"));
    QCOMPARE(ar.readBYTE(), 0xFF);
    QCOMPARE(ar.readWORD(), static_cast<unsigned short>(0x1234));
    QCOMPARE(ar.readUINT(), 0x89ABCDEFu);
    QCOMPARE(ar.readInt(), -2);
    QCOMPARE(ar.readValueR(2), 0x0A0Bu);
    QCOMPARE(ar.readValueR(3), 0x010203u);
    QCOMPARE(ar.readFloat80(), 44100.0);
    QCOMPARE(ar.readPString(), QStringLiteral("odd"));
    QCOMPARE(ar.readPString(), QStringLiteral("even"));
    QCOMPARE(ar.readText(4), QStringLiteral("RIFF"));
    QCOMPARE(ar.readText(8), QStringLiteral("name"));
    QCOMPARE(ar.readVarLength(), 0x3FFFu);
    // readBuffer replaces the target's size with the stored length. Starting `empty` at size 3
    // shows that a stored zero length clears it.
    Buffer sized, empty(3);
    QVERIFY(ar.readBuffer(sized));
    QCOMPARE(sized.toString(), QStringLiteral("01 02 03"));
    QVERIFY(ar.readBuffer(empty));
    QVERIFY(empty.isEmpty());
    // eof and ok together show that every written byte was consumed in order and no step failed.
    QVERIFY(ar.eof());
    QVERIFY(ar.ok());
}

// A document of a list of texts, refusing to store when told to.
class TextsDocument : public Document
{
public:
    // The texts that are stored as an int count followed by one string each.
    QStringList texts;
    // Makes storeDocument report failure after it has written everything.
    bool refuseStore = false;
    // Counts clearDocument calls, so a test can see how often a load cleared the document.
    int cleared = 0;

    void clearDocument() override
    {
        ++cleared;
        texts.clear();
    }
    bool loadDocument(Archive& ar) override
    {
        clearDocument();
        int n = 0;
        ar >> n;
        // Each string needs at least its four-byte length, so a count above remaining()/4 cannot
        // be met. Refusing it here avoids a loop of up to two billion appends. Example: "7F FF FF
        // FF 00 00" gives n = 2147483647 against 2/4 = 0.
        if (n < 0 || n > ar.remaining() / 4) {
            setDocError(QStringLiteral("Unknown format"));
            return false;
        }
        for (int k = 0; k < n; ++k) {
            QString s;
            ar >> s;
            texts.append(s);
        }
        // A string cut short inside the loop shows up only through ok().
        return ar.ok();
    }
    bool storeDocument(Archive& ar) override
    {
        ar << int(texts.size());
        for (const QString& s : texts)
            ar << s;
        // The return value alone decides failure; the bytes are written either way.
        return !refuseStore;
    }
};

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void byteOrder_data();
    void byteOrder();
    void float80_data();
    void float80();
    void varLength_data();
    void varLength();
    void fixedText();
    void truncatedStream_data();
    void truncatedStream();
    void scanningToTheEndStops();
    void nestedSizes();
    void positions();
    void readOnlyBuffer();
    void fileWriteCommitsOnlyOnClose();
    void fileOpenFailures();
    void fileReadsAgreeWithMemoryAcrossWindows();
    void tempFile();
    void documentLoadAndStore();
    void documentFailedStoreKeepsOldFile();
};

// The same sequence of writes and reads is run on a memory buffer, a named file and a temporary
// file.
void TestArchive::roundTrip_data()
{
    QTest::addColumn<QString>("storage");
    QTest::newRow("buffer") << QStringLiteral("buffer");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("temp file") << QStringLiteral("temp");
}

void TestArchive::roundTrip()
{
    QFETCH(QString, storage);
    if (storage == QLatin1String("buffer")) {
        Buffer b;
        Archive ar(b);
        writeEveryKind(ar);
        QVERIFY(ar.ok());
        // The buffer archive both writes and reads, so seeking to 0 is enough to read back.
        QVERIFY(ar.seek(0));
        checkEveryKind(ar);
    } else if (storage == QLatin1String("file")) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("every.bin"));
        Archive ar;
        QVERIFY(ar.writeFile(path));
        writeEveryKind(ar);
        // close() commits the file before readFile reopens the same path for reading.
        QVERIFY(ar.close());
        QVERIFY(ar.readFile(path));
        QCOMPARE(ar.filename(), path);
        checkEveryKind(ar);
        QVERIFY(ar.close());
    } else {
        Archive ar;
        // An empty path means the temporary file could not be made. The open file is readable too,
        // so seek(0) starts the read-back.
        const QString path = ar.openTempFile(QStringLiteral("pe"));
        QVERIFY(!path.isEmpty());
        writeEveryKind(ar);
        QVERIFY(ar.seek(0));
        checkEveryKind(ar);
    }
}

// `kind` selects one writer in byteOrder's switch; `hex` is the exact layout expected.
void TestArchive::byteOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("hex");
    QTest::newRow("int") << 0 << QStringLiteral("01 02 03 04");
    QTest::newRow("negative int") << 1 << QStringLiteral("FF FF FF FE");
    QTest::newRow("unsigned short") << 2 << QStringLiteral("01 02");
    // The length counts UTF-8 bytes, not characters: "Aé" is 41 C3 A9, so the count is 3.
    QTest::newRow("string") << 3 << QStringLiteral("00 00 00 03 41 C3 A9");
    QTest::newRow("buffer, no length") << 4 << QStringLiteral("F0 F7");
    QTest::newRow("sized buffer") << 5 << QStringLiteral("00 00 00 02 F0 F7");
    QTest::newRow("little-endian") << 6 << QStringLiteral("04 03 02 01 02 01");
    QTest::newRow("text field") << 7 << QStringLiteral("41 42 00 00");
    // "AB" is 1+2 = 3 bytes and gets a pad byte; "ABC" is already 4 and gets none.
    QTest::newRow("pstring padded") << 8 << QStringLiteral("02 41 42 00 03 41 42 43");
}

void TestArchive::byteOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, hex);
    const QString written = hexOf([kind](Archive& ar) {
        switch (kind) {
        case 0:
            ar << 0x01020304;
            break;
        case 1:
            ar << -2;
            break;
        case 2:
            ar << static_cast<unsigned short>(0x0102);
            break;
        case 3:
            ar << QStringLiteral("Aé");
            break;
        case 4:
            ar << hexBuffer(QStringLiteral("F0 F7"));
            break;
        case 5:
            ar.writeBuffer(hexBuffer(QStringLiteral("F0 F7")));
            break;
        case 6:
            ar.writeValueR(0x01020304, 4);
            ar.writeValueR(0x0102, 2);
            break;
        case 7:
            ar.writeText(QStringLiteral("AB"), 4);
            break;
        case 8:
            ar.writePString(QStringLiteral("AB"));
            ar.writePString(QStringLiteral("ABC"));
            break;
        }
    });
    QCOMPARE(written, hex);
}

void TestArchive::float80_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("hex");
    // 44100 lies between 2^15 and 2^16, so the exponent is 16383+15 = 0x400E. The mantissa starts
    // AC44, with the integer bit as its top bit.
    QTest::newRow("44100") << 44100.0 << QStringLiteral("40 0E AC 44 00 00 00 00 00 00");
    QTest::newRow("one") << 1.0 << QStringLiteral("3F FF 80 00 00 00 00 00 00 00");
    QTest::newRow("minus two") << -2.0 << QStringLiteral("C0 00 80 00 00 00 00 00 00 00");
    QTest::newRow("zero") << 0.0 << QStringLiteral("00 00 00 00 00 00 00 00 00 00");
    // An empty hex skips the layout check. Only the exact round trip of a fraction, a huge value
    // and a double subnormal is tested.
    QTest::newRow("fraction") << 0.1 << QString();
    QTest::newRow("huge") << 1e300 << QString();
    QTest::newRow("tiny") << 1e-310 << QString();
    // Infinity has the all-ones exponent 7FFF with only the integer bit set.
    QTest::newRow("infinite") << HUGE_VAL << QStringLiteral("7F FF 80 00 00 00 00 00 00 00");
}

void TestArchive::float80()
{
    QFETCH(double, value);
    QFETCH(QString, hex);
    Buffer b;
    Archive ar(b);
    ar.writeFloat80(value);
    if (!hex.isEmpty())
        QCOMPARE(b.toString(), hex);
    QVERIFY(ar.seek(0));
    QCOMPARE(ar.readFloat80(), value);
    QVERIFY(ar.eof());
}

void TestArchive::varLength_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<uint>("readBack");
    QTest::newRow("0") << 0u << QStringLiteral("00") << 0u;
    QTest::newRow("7F") << 0x7Fu << QStringLiteral("7F") << 0x7Fu;
    // Seven bits per byte, most significant group first, with the high bit marking that more bytes
    // follow: 0x80 = 1·128 + 0 gives 81 00.
    QTest::newRow("80") << 0x80u << QStringLiteral("81 00") << 0x80u;
    QTest::newRow("2000") << 0x2000u << QStringLiteral("C0 00") << 0x2000u;
    QTest::newRow("3FFF") << 0x3FFFu << QStringLiteral("FF 7F") << 0x3FFFu;
    QTest::newRow("4000") << 0x4000u << QStringLiteral("81 80 00") << 0x4000u;
    // Four bytes carry 28 bits, so 0x0FFFFFFF is the largest value that can be written.
    QTest::newRow("largest") << 0x0FFFFFFFu << QStringLiteral("FF FF FF 7F") << 0x0FFFFFFFu;
    // Larger values are written as the 28-bit maximum and read back as that maximum.
    QTest::newRow("clipped") << 0xFFFFFFFFu << QStringLiteral("FF FF FF 7F") << 0x0FFFFFFFu;
}

void TestArchive::varLength()
{
    QFETCH(uint, value);
    QFETCH(QString, hex);
    QFETCH(uint, readBack);
    QCOMPARE(hexOf([value](Archive& ar) { ar.writeVarLength(value); }), hex);
    const Buffer b = hexBuffer(hex);
    Archive ar(b);
    QCOMPARE(ar.readVarLength(), readBack);
    QVERIFY(ar.eof());
    QVERIFY(ar.ok());
}

void TestArchive::fixedText()
{
    // A field is consumed whole; its text stops at the first zero and keeps leading blanks.
    const Buffer b = hexBuffer(QStringLiteral("20 38 45 35 37 00 41 41  00 00 00 00  52 49 46 46 58"));
    Archive ar(b);
    // All eight bytes are consumed although the text ends at the zero in the sixth byte. The two
    // 41 bytes after it are dropped.
    QCOMPARE(ar.readText(8), QStringLiteral(" 8E57"));
    QCOMPARE(ar.pos(), 8);
    // Four zero bytes give an empty text. A length of 0 reads nothing, and -1 reads the five bytes
    // up to the end.
    QCOMPARE(ar.readText(4), QString());
    QCOMPARE(ar.readText(0), QString());
    QCOMPARE(ar.readText(-1), QStringLiteral("RIFFX"));
    QVERIFY(ar.eof());
    QVERIFY(ar.ok());
}

void TestArchive::truncatedStream_data()
{
    // Each stream states more than it holds; reading must fail without allocating
    // or reading what is not there.
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("kind");
    // A length of 0x7FFFFFF0 is followed by only three bytes; the next row's length is 0xFFFFFFFF.
    QTest::newRow("string longer than the stream") << QStringLiteral("7F FF FF F0 41 42 43") << 0;
    QTest::newRow("string of 4 GB") << QStringLiteral("FF FF FF FF 41") << 0;
    QTest::newRow("sized buffer longer than the stream") << QStringLiteral("FF FF FF F0 01 02") << 1;
    // Only two of the four length bytes are present.
    QTest::newRow("sized buffer without its length") << QStringLiteral("00 00") << 1;
    QTest::newRow("raw buffer past the end") << QStringLiteral("01 02 03") << 2;
    QTest::newRow("int past the end") << QStringLiteral("01 02") << 3;
    QTest::newRow("text past the end") << QStringLiteral("41 42") << 4;
    QTest::newRow("pstring past the end") << QStringLiteral("09 41 42") << 5;
    QTest::newRow("float past the end") << QStringLiteral("40 0E AC") << 6;
    QTest::newRow("unfinished var length") << QStringLiteral("81 80") << 7;
}

void TestArchive::truncatedStream()
{
    QFETCH(QString, hex);
    QFETCH(int, kind);
    const Buffer b = hexBuffer(hex);
    Archive ar(b);
    switch (kind) {
    case 0: {
        QString s = QStringLiteral("old");
        ar >> s;
        // On failure the string is reset, not left holding "old".
        QCOMPARE(s, QString());
        break;
    }
    case 1: {
        Buffer target = hexBuffer(QStringLiteral("AA"));
        // readBuffer returns false and empties the target instead of keeping AA.
        QVERIFY(!ar.readBuffer(target));
        QVERIFY(target.isEmpty());
        break;
    }
    case 2: {
        Buffer target(100);
        target.setAt(0, 0x55);
        ar >> target;
        QCOMPARE(target.size(), 100);
        // The raw read keeps the target's size of 100 but zeroes every byte, the earlier 0x55
        // included.
        QCOMPARE(target.bytes(), QByteArray(100, '\0'));
        break;
    }
    case 3:
        QCOMPARE(ar.readUINT(), 0u);
        break;
    case 4:
        QCOMPARE(ar.readText(8), QString());
        break;
    case 5:
        QCOMPARE(ar.readPString(), QString());
        break;
    case 6:
        QCOMPARE(ar.readFloat80(), 0.0);
        break;
    case 7:
        QCOMPARE(ar.readVarLength(), 0u);
        break;
    }
    // A failed read moves the position to the end, so eof() turns true and loops that stop at eof
    // end.
    QVERIFY(ar.failed());
    QVERIFY(ar.eof());
    QCOMPARE(ar.pos(), qint64(b.size()));
    // Further reads keep giving 0 and "".
    QCOMPARE(ar.readInt(), 0);
    QCOMPARE(ar.readBYTE(), 0);
    QString s;
    ar >> s;
    QCOMPARE(s, QString());
}

void TestArchive::scanningToTheEndStops()
{
    // A loader that reads records until eof() ends even when the last record is cut short.
    const Buffer b = hexBuffer(QStringLiteral("00 00 00 01 00 00 00 02 00 00"));
    Archive ar(b);
    QList<int> values;
    // The third readInt finds two bytes, gives 0 and reaches the end. The guard only caps the loop
    // should eof never become true.
    for (int guard = 0; !ar.eof() && guard < 10; ++guard)
        values.append(ar.readInt());
    QCOMPARE(values, (QList<int>{1, 2, 0}));
    QVERIFY(ar.failed());
}

void TestArchive::nestedSizes()
{
    Buffer b;
    Archive ar(b);
    ar.writeText(QStringLiteral("FORM"));
    // willPutSize reserves four bytes and remembers where they are. Each putSize or putSizeR
    // closes the most recently opened one and fills in the byte count written since it, like a
    // stack.
    ar.willPutSize();
    ar.writeText(QStringLiteral("AB"));
    ar.willPutSize();
    ar.writeBYTE(1);
    ar.writeBYTE(2);
    ar.writeBYTE(3);
    ar.putSizeR(); // inner: 3 bytes, little-endian
    ar.writeBYTE(4);
    ar.putSize();    // outer: "AB" + inner size + 3 bytes + 1 byte
    ar.writeBYTE(5); // writing goes on after the end, not over the size
    QVERIFY(ar.ok());
    // Outer size 0x0A = 2 ("AB") + 4 (inner size) + 3 + 1. The trailing 05 falls outside both
    // sizes.
    QCOMPARE(b.toString(), QStringLiteral("46 4F 52 4D 00 00 00 0A 41 42 03 00 00 00 01 02 03 04 05"));
    ar.putSize(); // nothing left open
    QVERIFY(ar.failed());
}

void TestArchive::positions()
{
    Buffer b;
    Archive ar(b);
    ar << 7 << hexBuffer(QStringLiteral("01 02 03 04 05")) << 9;
    // 4 for the int, 5 raw bytes with no length, 4 for the second int.
    QCOMPARE(ar.pos(), 13);
    QVERIFY(ar.seek(0));
    QCOMPARE(ar.readInt(), 7);
    QVERIFY(ar.skip(5)); // passes over exactly what << (Buffer) wrote
    QCOMPARE(ar.readInt(), 9);
    QVERIFY(ar.eof());
    QVERIFY(ar.reached(13));
    QVERIFY(ar.seek(2));
    QVERIFY(ar.reached(2));
    QVERIFY(!ar.reached(3));
    QVERIFY(!ar.seek(-1));
    // A refused seek or skip leaves the position at 2 and does not fail the stream, as ok() at the
    // end confirms.
    QCOMPARE(ar.pos(), 2);
    QVERIFY(!ar.skip(-3));
    // 13 - 2 = 11.
    QCOMPARE(ar.remaining(), 11);

    // A writable archive may go past its end; the gap is zero-filled.
    QVERIFY(ar.seek(15));
    QVERIFY(ar.eof());
    ar.writeBYTE(0xEE);
    // Writing at 15 zero-fills bytes 13 and 14, so the buffer grows from 13 to 16.
    QCOMPARE(b.size(), 16);
    QCOMPARE(b.toString().right(11), QStringLiteral("09 00 00 EE"));
    QVERIFY(ar.ok());
}

void TestArchive::readOnlyBuffer()
{
    const Buffer b = hexBuffer(QStringLiteral("01 02 03"));
    // An Archive over a const Buffer is read-only: the write fails the stream and the bytes stay
    // as they were.
    Archive ar(b);
    ar.writeBYTE(9);
    QVERIFY(ar.failed());
    QCOMPARE(b.toString(), QStringLiteral("01 02 03"));
    QVERIFY(!ar.seek(10)); // a read-only archive stops at its end
    // After the failed write and the refused seek, the position is at the end, 3.
    QCOMPARE(ar.pos(), 3);
}

void TestArchive::fileWriteCommitsOnlyOnClose()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.all"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        Archive ar;
        // writeFile does not touch the path until close() succeeds. Destroying or discarding the
        // archive leaves "old" in place.
        QVERIFY(ar.writeFile(path));
        ar << 1;
        // destroyed without close(): nothing committed
    }
    QCOMPARE(readAll(path), QByteArray("old"));
    Archive ar;
    QVERIFY(ar.writeFile(path));
    ar << 1;
    ar.discard();
    QCOMPARE(readAll(path), QByteArray("old"));

    // A failed step anywhere keeps the old file too.
    QVERIFY(ar.writeFile(path));
    ar << 1;
    // The file is open only for writing, so this read fails the stream, and close() then refuses
    // to commit.
    ar.readInt(); // not readable: fails the stream
    QVERIFY(!ar.close());
    QCOMPARE(readAll(path), QByteArray("old"));

    // Sizes are back-patched in files as well.
    QVERIFY(ar.writeFile(path));
    ar.willPutSize();
    ar << 2;
    ar.putSize();
    QVERIFY(ar.close());
    // The reserved size counts the four bytes of the int written after it.
    QCOMPARE(readAll(path), QByteArray("\x00\x00\x00\x04\x00\x00\x00\x02", 8));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lib.all")});
}

void TestArchive::fileOpenFailures()
{
    QTemporaryDir dir;
    Archive ar;
    QVERIFY(!ar.readFile(dir.filePath(QStringLiteral("missing.all"))));
    QVERIFY(!ar.readFile(dir.path())); // a folder is not a file
    QVERIFY(!ar.writeFile(dir.filePath(QStringLiteral("no/such/folder/x.all"))));
    // After the failed opens nothing is open, and reading gives 0.
    QVERIFY(!ar.isOpen());
    QCOMPARE(ar.readInt(), 0);
}

void TestArchive::fileReadsAgreeWithMemoryAcrossWindows()
{
    // A file of three and a half windows read as a chunk walk reads it:
    // small reads, seeks forward and back (inside the window and out of
    // it), reads that straddle a window's end, reads of a window or more
    // that go past it, a read at the very end and one beyond. The file gives
    // what the same bytes in memory give, read for read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("windows.bin"));
    // Three and a half windows, so reads cross two inner window borders and end in a partial
    // window.
    QByteArray bytes(int(Archive::WindowSize * 7 / 2), Qt::Uninitialized);
    // A fixed-seed linear congruential sequence, taking the top byte of each step. The content is
    // the same on every run and varied enough to expose bytes taken from the wrong window.
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    Buffer memory;
    memory.setBytes(bytes);

    Archive fromFile;
    QVERIFY(fromFile.readFile(path));
    // The cast picks the const constructor, a read-only archive like the file one.
    Archive fromMemory(static_cast<const Buffer&>(memory));
    const qint64 size = bytes.size();
    const qint64 w = Archive::WindowSize;
    // (seek to, read count) pairs; -1: read on from where the last read ended.
    const QList<std::pair<qint64, qint64>> steps{
        {0, 8},          {-1, 12},        {w - 4, 8},         {100, 4},      {w * 2 + 7, 3},
        {w - 1, w + 2},  {-1, 5},         {w / 2, 2 * w},     {-1, 1},       {size - 3, 3},
        {-1, 1},         {size - 10, 20}, {5, 6},             {size, 0},     {3 * w, w / 2 - 1}};
    for (const auto& [at, count] : steps) {
        // A negative position continues from where the previous read ended.
        if (at >= 0)
            QCOMPARE(fromFile.seek(at), fromMemory.seek(at));
        QByteArray a(int(count), '\0');
        QByteArray b(int(count), '\0');
        QCOMPARE(fromFile.readRaw(a.data(), count), fromMemory.readRaw(b.data(), count));
        QCOMPARE(a, b);
        QCOMPARE(fromFile.pos(), fromMemory.pos());
        // Both sources must agree on failure as well, for instance on the reads past the end, {-1,
        // 1} after size-3 and {size-10, 20}.
        QCOMPARE(fromFile.failed(), fromMemory.failed());
    }
    // The readers of numbers and texts on a fresh pass.
    QVERIFY(fromFile.seek(w - 2) && fromMemory.seek(w - 2));
    QCOMPARE(fromFile.readUINT(), fromMemory.readUINT());
    QCOMPARE(fromFile.readValueR(3), fromMemory.readValueR(3));
    QCOMPARE(fromFile.readText(w), fromMemory.readText(w));
    QCOMPARE(fromFile.pos(), fromMemory.pos());
}

void TestArchive::tempFile()
{
    Archive ar;
    const QString first = ar.openTempFile(QStringLiteral("pe"));
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("pe")));
    ar << hexBuffer(QStringLiteral("F0 43 F7"));
    QVERIFY(ar.seek(0));
    // Another program sees every byte while the archive keeps the file open.
    QCOMPARE(readAll(first), QByteArray("\xF0\x43\xF7", 3));
    QVERIFY(ar.close());
    // Closing a temporary file deletes it.
    QVERIFY(!QFile::exists(first));

    // The prefix's directory part is not followed, so the file is made directly in the system
    // temporary folder.
    const QString second = ar.openTempFile(QStringLiteral("../pe"));
    QVERIFY(second != first);
    QCOMPARE(QFileInfo(second).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
}

void TestArchive::documentLoadAndStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.doc"));
    TextsDocument doc;
    doc.texts = {QStringLiteral("one"), QStringLiteral("two")};
    QVERIFY(doc.storeFile(path));
    TextsDocument back;
    QVERIFY(back.loadFile(path));
    QCOMPARE(back.texts, doc.texts);
    // One clear, the one loadDocument makes itself, so the load path adds none.
    QCOMPARE(back.cleared, 1);

    QVERIFY(!back.loadFile(dir.filePath(QStringLiteral("missing.doc"))));
    // The error is "Cannot open file", a blank line, then the path.
    QVERIFY(back.docError().startsWith(QStringLiteral("Cannot open file\n\n")));
    QVERIFY(back.docError().endsWith(QStringLiteral("missing.doc")));

    // A count the file cannot hold is refused before anything is allocated for it.
    const Buffer bad = hexBuffer(QStringLiteral("7F FF FF FF 00 00"));
    QVERIFY(bad.toFile(path));
    QVERIFY(!back.loadFile(path));
    QCOMPARE(back.docError(), QStringLiteral("Unknown format"));
}

void TestArchive::documentFailedStoreKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.doc"));
    TextsDocument doc;
    doc.texts = {QStringLiteral("kept")};
    QVERIFY(doc.storeFile(path));
    const QByteArray before = readAll(path);

    doc.texts = {QStringLiteral("lost")};
    doc.refuseStore = true;
    // storeDocument reports failure after writing, and storeFile keeps the previous contents.
    QVERIFY(!doc.storeFile(path));
    QVERIFY(doc.docError().startsWith(QStringLiteral("Cannot save file\n\n")));
    QCOMPARE(readAll(path), before);

    doc.refuseStore = false;
    // The folder does not exist, so the store fails with the same message.
    QVERIFY(!doc.storeFile(dir.filePath(QStringLiteral("gone/texts.doc"))));
    QVERIFY(doc.docError().startsWith(QStringLiteral("Cannot save file\n\n")));
    // Neither failed store leaves a stray file in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("texts.doc")});
}

ORVANE_TEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
