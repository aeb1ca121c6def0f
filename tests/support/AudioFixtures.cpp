/*
 * Builds byte images of RIFF and FORM audio files for tests, runs outside programs, and flattens
 * decoded audio into plain integer lists for comparison. The byte writers le and be underlie every
 * builder: a chunk builder wraps a body in its tag, size and pad byte, and a file builder wraps
 * concatenated chunks in the outer header. bufferOf turns any such image into a Buffer that
 * loaders and rawPoints read.
 */
#include "AudioFixtures.h"

#include "Archive.h"
#include "AudioWave.h"
#include "Encoding.h"

#include <QProcess>

namespace AudioFixtures {

QString fixturePath(const QString& name)
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/tests/audio/fixtures/") + name;
}

// Writes the lowest byte first: le(0x1234, 2) gives 0x34 0x12. The widening to quint64 keeps a
// shift by 32 or more defined, so widths above 4 add zero bytes.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int k = 0; k < bytes; ++k)
        out.append(char(quint64(value) >> (8 * k)));
    return out;
}

// Writes the highest of the given bytes first: be(0x1234, 4) gives 00 00 12 34.
QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int k = bytes - 1; k >= 0; --k)
        out.append(char(quint64(value) >> (8 * k)));
    return out;
}

QByteArray riffChunk(const QByteArray& tag, const QByteArray& body)
{
    // The size field counts only the body, not the pad. A 3-byte body gets one zero pad byte so
    // the next chunk starts at an even offset.
    return tag + le(quint32(body.size()), 4) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray formChunk(const QByteArray& tag, const QByteArray& body)
{
    return tag + be(quint32(body.size()), 4) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray riffFile(const QByteArray& form, const QByteArray& chunks)
{
    // The size counts the 4-byte form tag plus the chunks, but not the "RIFF" tag or the size
    // field itself.
    return "RIFF" + le(quint32(4 + chunks.size()), 4) + form + chunks;
}

QByteArray formFile(const QByteArray& kind, const QByteArray& chunks)
{
    return "FORM" + be(quint32(4 + chunks.size()), 4) + kind + chunks;
}

QByteArray wavFmt(int channels, quint32 rate, int bits, int tag)
{
    // Bytes per frame rounds bits up to whole bytes: 2 channels of 24 bits give 6, and 44100 Hz
    // then gives a byte rate of 264600.
    const int frame = channels * ((bits + 7) / 8);
    return riffChunk("fmt ", le(quint32(tag), 2) + le(quint32(channels), 2) + le(rate, 4) +
                                 le(rate * quint32(frame), 4) + le(quint32(frame), 2) + le(quint32(bits), 2));
}

QByteArray aiffComm(int channels, quint32 frames, int bits, double rate)
{
    Buffer body;
    // Fields go in COMM order: channels, frame count, bits, then the rate.
    Archive ar(body);
    ar.writeWORD(quint16(channels));
    ar.writeUINT(frames);
    ar.writeWORD(quint16(bits));
    ar.writeFloat80(rate);
    return formChunk("COMM", body.bytes());
}

Buffer bufferOf(const QByteArray& bytes)
{
    Buffer b;
    b.setBytes(bytes);
    return b;
}

QByteArray run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    // A run that passes 60 seconds, crashes or exits non-zero yields a null array, with its
    // standard error in *error. error must not be null.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 %2: %3")
                     .arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    // A successful run with no output still returns a non-null empty array, so callers can tell
    // failure by isNull alone.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QList<int> points(const AudioWave& wave)
{
    QList<int> out;
    // Channel 0's length is taken as the frame count for every channel.
    const int frames = wave.channelLength(0);
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < wave.channels; ++ch)
            out.append(wave.getPoint(ch, i));
    }
    return out;
}

QList<int> rawPoints(const QByteArray& raw, int bytes)
{
    QList<int> out;
    const Buffer b = bufferOf(raw);
    // A trailing partial sample is dropped: 5 bytes at width 2 give two values.
    for (int at = 0; at + bytes <= b.size(); at += bytes)
        out.append(DecodeSigned(b.readValueR(at, bytes), bytes));
    return out;
}

} // namespace AudioFixtures
