/*
 * Reads and writes a binary stream whose values are big-endian unless a name ends in R, over one
 * of four backings: a read-only file, a file replaced only on a successful close, an auto-removed
 * temporary file, or a caller's Buffer. Every open call first discards the previous backing and
 * clears the failure state, then sets m_mode, and canRead and canWrite gate every transfer on that
 * mode. Typed reads go through readExact, which in file mode serves bytes from a cached window and
 * otherwise hands back zeros and a sticky m_failed flag. willPutSize and putSize work as a pair to
 * back-patch length fields once their content is written.
 */
#include "Archive.h"

#include "FileOpener.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Stores the low n bytes of value, most significant first: 0x1234 with n=2 gives 12 34. Higher
// bytes are dropped.
void putBigEndian(unsigned char* p, quint64 value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

// Inverse of putBigEndian; n must be at most 8 to fit the result.
quint64 getBigEndian(const unsigned char* p, int n)
{
    quint64 value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

Archive::Archive() = default;

// A non-const Buffer opens for reading and writing; the const overload below opens for reading
// only.
Archive::Archive(Buffer& buffer)
{
    openBuffer(buffer);
}

Archive::Archive(const Buffer& buffer)
{
    openBuffer(buffer);
}

// Discarding rather than closing means a write file is committed only by an explicit close().
Archive::~Archive()
{
    discard();
}

// Leaves m_failed and m_readError alone, so a failure can still be queried after close() or
// discard().
void Archive::reset()
{
    m_mode = Mode::Closed;
    m_file.reset();
    m_buffer = nullptr;
    m_constBuffer = nullptr;
    m_path.clear();
    m_pos = 0;
    m_fileSize = 0;
    m_window = QByteArray();
    m_windowAt = 0;
    m_devicePos = 0;
    m_sizeMarks.clear();
}

// The size is taken once at open; remaining() and the read window depend on it.
bool Archive::readFile(const QString& path)
{
    discard();
    m_failed = false;
    m_readError.clear();
    // Unbuffered: the archive's window is the only buffer.
    std::unique_ptr<QFile> file = FileOpener::current()->openForReading(path);
    if (!file->isOpen())
        return false;
    m_fileSize = file->size();
    m_file = std::move(file);
    m_path = path;
    m_mode = Mode::ReadFile;
    return true;
}

// QSaveFile writes aside and replaces the target only in close(); m_fileSize starts at zero from
// discard().
bool Archive::writeFile(const QString& path)
{
    discard();
    m_failed = false;
    m_readError.clear();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    m_file = std::move(file);
    m_path = path;
    m_mode = Mode::WriteFile;
    return true;
}

// Returns an empty string on failure. The file is removed when the archive is closed or discarded,
// since the QTemporaryFile is owned here.
QString Archive::openTempFile(const QString& prefix)
{
    discard();
    m_failed = false;
    m_readError.clear();
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1Char('/') +
                                                 SafeFolderName(prefix) + QStringLiteral("XXXXXX"));
    file->setAutoRemove(true);
    if (!file->open())
        return QString();
    m_path = file->fileName();
    m_file = std::move(file);
    m_mode = Mode::TempFile;
    return m_path;
}

void Archive::openBuffer(Buffer& buffer)
{
    discard();
    m_failed = false;
    m_readError.clear();
    m_buffer = &buffer;
    m_constBuffer = &buffer;
    m_mode = Mode::Memory;
}

// m_buffer stays null, which is what makes canWrite() false for this backing.
void Archive::openBuffer(const Buffer& buffer)
{
    discard();
    m_failed = false;
    m_readError.clear();
    m_constBuffer = &buffer;
    m_mode = Mode::Memory;
}

// For the read and temporary modes the result is always true; only a write file can fail here, and
// that failure also sets m_failed.
bool Archive::close()
{
    bool ok = true;
    if (m_mode == Mode::WriteFile) {
        // A stream that failed anywhere is not committed: the old file stays.
        // The buffered rest is written out first and checked on its own:
        // commit() takes a failed last write (a full disk, a file size
        // limit) for success and would put a cut file in place of the old.
        auto* file = static_cast<QSaveFile*>(m_file.get());
        ok = !m_failed && file->flush() && file->error() == QFileDevice::NoError && file->commit();
    } else if (m_file) {
        m_file->close();
    }
    if (!ok)
        m_failed = true;
    reset();
    return ok;
}

void Archive::discard()
{
    // Destroying an uncommitted QSaveFile removes its temporary file.
    reset();
}

// For files this is m_fileSize as tracked by writeExact, not a fresh query of the device.
qint64 Archive::size() const
{
    switch (m_mode) {
    case Mode::Memory:
        return m_constBuffer->size();
    case Mode::ReadFile:
    case Mode::WriteFile:
    case Mode::TempFile:
        return m_fileSize;
    case Mode::Closed:
        break;
    }
    return 0;
}

// Clamped to zero because writable streams may seek past the end.
qint64 Archive::remaining() const
{
    const qint64 left = size() - m_pos;
    return left > 0 ? left : 0;
}

bool Archive::canRead() const
{
    return m_mode == Mode::ReadFile || m_mode == Mode::TempFile || m_mode == Mode::Memory;
}

bool Archive::canWrite() const
{
    return m_mode == Mode::WriteFile || m_mode == Mode::TempFile || (m_mode == Mode::Memory && m_buffer);
}

// A read-only stream clamps a seek past its end to the end and reports false while still moving
// there. Writable streams keep the position but move the device only to m_fileSize: with 10 bytes
// written, seek(20) leaves the device at 10 and m_pos at 20.
bool Archive::seek(qint64 position)
{
    if (!isOpen() || position < 0)
        return false;
    bool ok = true;
    if (!canWrite() && position > size()) {
        position = size();
        ok = false;
    }
    // A file device never goes past its end; writeExact fills the gap first.
    // A read-only file moves only when the next read misses the window.
    if (m_file && m_mode != Mode::ReadFile && !m_file->seek(qMin(position, m_fileSize)))
        ok = false;
    m_pos = position;
    return ok;
}

// A backward skip before the start is refused without moving.
bool Archive::skip(qint64 count)
{
    if (count < 0 && -count > m_pos)
        return false;
    return seek(m_pos + count);
}

// Moving to the end makes remaining() zero, so every later read of one or more bytes fails as
// well.
void Archive::failRead()
{
    m_failed = true;
    if (canRead() && m_pos < size())
        seek(size());
}

// Only the first device error is kept and reported, so one bad block yields one report.
void Archive::failDevice(const QString& reason)
{
    m_failed = true;
    if (!m_readError.isEmpty())
        return;
    const ReadFailure failure = ReadFailure::of(m_path, reason);
    m_readError = failure.reason;
    ReadWatch::report(failure);
}

// A negative count or an unreadable mode sets m_failed without zero-filling dst.
bool Archive::readExact(char* dst, qint64 count)
{
    // Whatever fails, the caller finds zeros where the bytes would be.
    auto fail = [&] {
        if (dst && count > 0)
            std::memset(dst, 0, size_t(count));
        return false;
    };
    if (count < 0 || !canRead()) {
        m_failed = true;
        return false;
    }
    // After a refused read the stream is not trusted again.
    if (!m_readError.isEmpty() || count > remaining()) {
        failRead();
        return fail();
    }
    if (count == 0)
        return true;
    if (m_mode == Mode::Memory) {
        std::memcpy(dst, m_constBuffer->data() + m_pos, size_t(count));
    } else if (m_mode == Mode::ReadFile) {
        if (!readWindowed(dst, count)) {
            failRead();
            return fail();
        }
    } else if (!readFully(dst, count)) {
        failRead();
        return fail();
    }
    m_pos += count;
    return true;
}

// Served from the window only if the whole request lies inside it. Reads of WindowSize or more go
// straight to the device and leave the window untouched; smaller misses refill the window from
// m_pos, shorter near the end of the file.
bool Archive::readWindowed(char* dst, qint64 count)
{
    const qint64 at = m_pos - m_windowAt;
    if (at >= 0 && at + count <= m_window.size()) {
        std::memcpy(dst, m_window.constData() + at, size_t(count));
        return true;
    }
    if (count >= WindowSize)
        return readDevice(m_pos, dst, count);
    // count is within what is left (readExact checked it).
    const qint64 n = qMin(WindowSize, m_fileSize - m_pos);
    m_window.resize(n);
    m_windowAt = m_pos;
    if (!readDevice(m_pos, m_window.data(), n)) {
        m_window.clear();
        return false;
    }
    std::memcpy(dst, m_window.constData(), size_t(count));
    return true;
}

// m_devicePos spares a seek when reads follow each other; -1 forces the next read to seek.
bool Archive::readDevice(qint64 position, char* dst, qint64 count)
{
    if (m_devicePos != position) {
        if (!m_file->seek(position)) {
            failDevice(m_file->errorString());
            return false;
        }
        m_devicePos = position;
    }
    if (!readFully(dst, count)) {
        // Where a failed read left the device is not known.
        m_devicePos = -1;
        return false;
    }
    m_devicePos += count;
    return true;
}

bool Archive::readFully(char* dst, qint64 count)
{
    // A read that brings part of what was asked is not the end yet: a disk
    // gives the bytes before a bad block, and only the next read tells the
    // error. The file has ended early only when a read brings nothing.
    for (qint64 have = 0; have < count;) {
        const qint64 got = m_file->read(dst + have, count - have);
        if (got <= 0) {
            failDevice(got < 0 ? m_file->errorString() : ReadFailure::endedEarly());
            return false;
        }
        have += got;
    }
    return true;
}

// Writes at m_pos, overwriting any bytes already there and growing the backing as needed. The
// memory backing is capped at INT_MAX because Buffer sizes are int.
void Archive::writeExact(const char* src, qint64 count)
{
    if (count < 0 || !canWrite()) {
        m_failed = true;
        return;
    }
    if (count == 0)
        return;
    if (m_mode == Mode::Memory) {
        Buffer& buffer = *m_buffer;
        if (m_pos + count > INT_MAX) {
            m_failed = true;
            return;
        }
        const int at = int(m_pos);
        // A position past the end is first filled with zeros, matching the file branch below.
        if (at > buffer.size()) {
            const QByteArray gap(at - buffer.size(), '\0');
            buffer.append(reinterpret_cast<const unsigned char*>(gap.constData()), int(gap.size()));
        }
        // Example: a 6-byte buffer, m_pos 4 and count 5 overwrite 2 bytes and append 3, giving 9.
        const int over = qMin(int(count), buffer.size() - at);
        if (over > 0)
            std::memcpy(buffer.data() + at, src, size_t(over));
        if (over < count)
            buffer.append(reinterpret_cast<const unsigned char*>(src) + over, int(count) - over);
    } else {
        // The device stopped at m_fileSize in seek, so the zero gap is written from there.
        if (m_pos > m_fileSize) {
            const QByteArray gap(m_pos - m_fileSize, '\0');
            if (!m_file->seek(m_fileSize) || m_file->write(gap) != gap.size()) {
                m_failed = true;
                return;
            }
        }
        if (m_file->write(src, count) != count) {
            m_failed = true;
            return;
        }
        // Another program reads the temporary file while it stays open.
        if (m_mode == Mode::TempFile && !m_file->flush())
            m_failed = true;
    }
    m_pos += count;
    if (m_pos > m_fileSize)
        m_fileSize = m_pos;
}

bool Archive::readRaw(void* dst, qint64 count)
{
    return readExact(static_cast<char*>(dst), count);
}

void Archive::writeRaw(const void* src, qint64 count)
{
    writeExact(static_cast<const char*>(src), count);
}

// A failed read yields 0, the same as a real zero byte; only failed() tells them apart.
int Archive::readBYTE()
{
    unsigned char b = 0;
    return readExact(reinterpret_cast<char*>(&b), 1) ? b : 0;
}

unsigned short Archive::readWORD()
{
    unsigned char b[2];
    return readExact(reinterpret_cast<char*>(b), 2) ? static_cast<unsigned short>(getBigEndian(b, 2)) : 0;
}

unsigned int Archive::readUINT()
{
    unsigned char b[4];
    return readExact(reinterpret_cast<char*>(b), 4) ? static_cast<unsigned int>(getBigEndian(b, 4)) : 0;
}

// Reinterprets the bits, so FF FF FF FF reads as -1.
int Archive::readInt()
{
    return static_cast<int>(readUINT());
}

// Little-endian field of n bytes of which only the first four count. Bytes 34 12 with n=2 give
// 0x1234. The length is checked first so a field cut short reads nothing.
unsigned int Archive::readValueR(int n)
{
    if (n <= 0)
        return 0;
    if (n > remaining()) {
        failRead();
        return 0;
    }
    unsigned char b[4];
    const int kept = qMin(n, 4);
    if (!readExact(reinterpret_cast<char*>(b), kept))
        return 0;
    skip(n - kept);
    unsigned int value = 0;
    for (int i = kept - 1; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

// 80-bit extended float: sign and 15-bit exponent, then a 64-bit mantissa with an explicit integer
// bit. For 1.0, exponent 0x3FFF and mantissa 0x8000000000000000 give ldexp(2^63, -63) = 1. An
// exponent of 0x7FFF is infinity when the bits below the integer bit are zero and NaN otherwise.
double Archive::readFloat80()
{
    unsigned char b[10];
    if (!readExact(reinterpret_cast<char*>(b), 10))
        return 0.0;
    const unsigned int signExp = static_cast<unsigned int>(getBigEndian(b, 2));
    const quint64 mantissa = getBigEndian(b + 2, 8);
    const bool negative = signExp & 0x8000;
    const int exponent = int(signExp & 0x7FFF);
    double value;
    if (exponent == 0 && mantissa == 0)
        value = 0.0;
    else if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        // The integer bit is explicit: value = mantissa / 2^63 * 2^(exponent - bias).
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

// A count of 4 takes 5 bytes, so one pad byte follows; a count of 5 takes 6 and has none. A
// missing pad at the very end is not a failure. The text stops at its first NUL.
QString Archive::readPString()
{
    if (eof()) {
        failRead();
        return QString();
    }
    const int count = readBYTE();
    QByteArray text(count, '\0');
    if (!readExact(text.data(), count))
        return QString();
    // The count byte and the characters together take an even number of bytes.
    if ((count + 1) % 2 != 0 && remaining() > 0)
        skip(1);
    return QString::fromLatin1(text.constData(), qstrnlen(text.constData(), size_t(count)));
}

// n = -1 reads the rest of the stream. Text stops at its first NUL, and the position still moves
// past the whole field.
QString Archive::readText(int n)
{
    qint64 count = n;
    if (n == -1)
        count = remaining();
    if (count <= 0)
        return QString();
    if (count > remaining()) {
        failRead();
        return QString();
    }
    QByteArray field(count, Qt::Uninitialized);
    if (!readExact(field.data(), count))
        return QString();
    return QString::fromLatin1(field.constData(), qsizetype(qstrnlen(field.constData(), size_t(count))));
}

// size counts the characters before the first NUL, at most 4. On a failed read the bytes are zeros
// and size is left as constructed.
ChunkTag Archive::readTag()
{
    ChunkTag tag;
    if (readExact(tag.bytes, 4))
        tag.size = int(qstrnlen(tag.bytes, 4));
    return tag;
}

// MIDI variable-length quantity, seven bits a byte, high bit meaning more follows: 81 00 gives
// 128. Four bytes that all carry the high bit set m_failed, and the value so far is returned.
unsigned int Archive::readVarLength()
{
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i) {
        if (eof()) {
            failRead();
            return 0;
        }
        const int b = readBYTE();
        value = value << 7 | unsigned(b & 0x7F);
        if (!(b & 0x80))
            return value;
    }
    // A quantity never takes more than four bytes; a fifth is not part of it.
    m_failed = true;
    return value;
}

// Four-byte big-endian length, then that many bytes. The length is checked against what remains
// before allocating, and the buffer is emptied on any failure.
bool Archive::readBuffer(Buffer& buffer)
{
    if (remaining() < 4) {
        failRead();
        buffer.setBytes(QByteArray());
        return false;
    }
    const unsigned int length = readUINT();
    if (length > INT_MAX || qint64(length) > remaining()) {
        failRead();
        buffer.setBytes(QByteArray());
        return false;
    }
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!readExact(bytes.data(), length)) {
        buffer.setBytes(QByteArray());
        return false;
    }
    buffer.setBytes(bytes);
    return true;
}

void Archive::writeBYTE(int value)
{
    const char b = static_cast<char>(value & 0xFF);
    writeExact(&b, 1);
}

void Archive::writeWORD(unsigned int value)
{
    unsigned char b[2];
    putBigEndian(b, value, 2);
    writeExact(reinterpret_cast<const char*>(b), 2);
}

void Archive::writeUINT(unsigned int value)
{
    unsigned char b[4];
    putBigEndian(b, value, 4);
    writeExact(reinterpret_cast<const char*>(b), 4);
}

void Archive::writeInt(int value)
{
    writeUINT(static_cast<unsigned int>(value));
}

// Little-endian over n bytes with zeros past the fourth: 0x1234 with n=3 gives 34 12 00.
void Archive::writeValueR(unsigned int value, int n)
{
    for (int i = 0; i < n; ++i) {
        writeBYTE(i < 4 ? int(value & 0xFF) : 0);
        value = i < 4 ? value >> 8 : 0;
    }
}

void Archive::writeFloat80(double value)
{
    unsigned char b[10] = {};
    unsigned int signExp = std::signbit(value) ? 0x8000 : 0;
    quint64 mantissa = 0;
    const double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        signExp |= 0x7FFF;
        mantissa = Q_UINT64_C(0xC000000000000000);
    } else if (std::isinf(value)) {
        signExp |= 0x7FFF;
        mantissa = Q_UINT64_C(0x8000000000000000);
    } else if (magnitude != 0.0) {
        int e = 0;
        const double fraction = std::frexp(magnitude, &e); // magnitude = fraction * 2^e, fraction in [0.5, 1)
        mantissa = static_cast<quint64>(std::ldexp(fraction, 64));
        signExp |= unsigned(e - 1 + 16383);
    }
    putBigEndian(b, signExp, 2);
    putBigEndian(b + 2, mantissa, 8);
    writeExact(reinterpret_cast<const char*>(b), 10);
}

// Cut to 255 bytes to fit the count byte; an even count gets a zero pad so the field has even
// length, as readPString expects.
void Archive::writePString(const QString& text)
{
    const QByteArray latin = text.toLatin1().left(255);
    const int count = int(latin.size());
    writeBYTE(count);
    writeExact(latin.constData(), count);
    if ((count + 1) % 2 != 0)
        writeBYTE(0);
}

// With n < 0 the text is written as is; otherwise exactly n bytes are written, cut or padded with
// NULs.
void Archive::writeText(const QString& text, int n)
{
    const QByteArray latin = text.toLatin1();
    if (n < 0) {
        writeExact(latin.constData(), latin.size());
        return;
    }
    const qint64 chars = qMin<qint64>(n, latin.size());
    writeExact(latin.constData(), chars);
    if (n > chars) {
        const QByteArray filler(n - chars, '\0');
        writeExact(filler.constData(), filler.size());
    }
}

// Clamped to 28 bits, the most four bytes can carry. 200 splits into groups 0x01 and 0x48 and is
// written 81 48.
void Archive::writeVarLength(unsigned int value)
{
    if (value > 0x0FFFFFFF)
        value = 0x0FFFFFFF;
    unsigned char b[4];
    int n = 0;
    // Seven bits a byte, most significant group first, the high bit set on all but the last.
    unsigned char groups[4];
    do {
        groups[n++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(groups[n - 1 - i] | (i < n - 1 ? 0x80 : 0));
    writeExact(reinterpret_cast<const char*>(b), n);
}

void Archive::writeBuffer(const Buffer& buffer)
{
    writeUINT(static_cast<unsigned int>(buffer.size()));
    writeExact(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Marks nest as a stack: each willPutSize must be matched by one putSize or putSizeR, innermost
// first.
void Archive::willPutSize()
{
    m_sizeMarks.append(m_pos);
    writeUINT(0);
}

// Patches the newest mark with the byte count after its 4-byte placeholder: a mark at 8 with the
// stream at 20 writes 8. The stream then returns to the end. A read-only stream or an empty stack
// only sets m_failed.
void Archive::putSizeAs(bool bigEndian)
{
    if (m_sizeMarks.isEmpty() || !canWrite()) {
        m_failed = true;
        return;
    }
    const qint64 mark = m_sizeMarks.takeLast();
    const qint64 end = m_pos;
    qint64 count = end - (mark + 4);
    if (count < 0)
        count = 0;
    if (count > qint64(UINT_MAX))
        count = qint64(UINT_MAX);
    if (!seek(mark)) {
        m_failed = true;
        return;
    }
    if (bigEndian)
        writeUINT(static_cast<unsigned int>(count));
    else
        writeValueR(static_cast<unsigned int>(count), 4);
    seek(end);
}

void Archive::putSize()
{
    putSizeAs(true);
}

void Archive::putSizeR()
{
    putSizeAs(false);
}

Archive& Archive::operator<<(int value)
{
    writeInt(value);
    return *this;
}

Archive& Archive::operator<<(unsigned int value)
{
    writeUINT(value);
    return *this;
}

Archive& Archive::operator<<(unsigned short value)
{
    writeWORD(value);
    return *this;
}

Archive& Archive::operator<<(unsigned char value)
{
    writeBYTE(value);
    return *this;
}

// A 4-byte length, then UTF-8, read back by operator>>(QString&).
Archive& Archive::operator<<(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    writeUINT(static_cast<unsigned int>(utf8.size()));
    writeExact(utf8.constData(), utf8.size());
    return *this;
}

// Raw bytes with no length; the reading side must size the Buffer beforehand.
Archive& Archive::operator<<(const Buffer& buffer)
{
    writeExact(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    return *this;
}

Archive& Archive::operator>>(int& value)
{
    value = readInt();
    return *this;
}

Archive& Archive::operator>>(unsigned int& value)
{
    value = readUINT();
    return *this;
}

Archive& Archive::operator>>(unsigned short& value)
{
    value = readWORD();
    return *this;
}

Archive& Archive::operator>>(unsigned char& value)
{
    value = static_cast<unsigned char>(readBYTE());
    return *this;
}

// The length is read first; zero leaves the text empty and reads nothing more.
Archive& Archive::operator>>(QString& text)
{
    text.clear();
    const unsigned int length = readUINT();
    if (length == 0)
        return *this;
    // The stated length is checked before anything is allocated for it.
    if (qint64(length) > remaining() || length > INT_MAX) {
        failRead();
        return *this;
    }
    QByteArray utf8(qsizetype(length), Qt::Uninitialized);
    if (readExact(utf8.data(), length))
        text = QString::fromUtf8(utf8);
    return *this;
}

// Reads as many bytes as the buffer already holds. If the stream is too short, the buffer keeps
// its size and is filled with zeros.
Archive& Archive::operator>>(Buffer& buffer)
{
    const int n = buffer.size();
    if (n > remaining()) {
        failRead();
        buffer.setBytes(QByteArray(n, '\0'));
        return *this;
    }
    QByteArray bytes(n, Qt::Uninitialized);
    if (!readExact(bytes.data(), n))
        bytes.fill('\0');
    buffer.setBytes(bytes);
    return *this;
}
