#include "HostileFiles.h"

#include "Archive.h"
#include "AudioFixtures.h"
#include "Buffer.h"

namespace HostileFiles {

using namespace AudioFixtures;

namespace {

// A format-1 header of one track at 96 ticks.
const QByteArray OneTrackHeader = formChunk("MThd", QByteArray::fromHex("000100010060"));
// A track of a note on, its note off 96 ticks later, and the end.
const QByteArray NoteTrack = formChunk("MTrk", QByteArray::fromHex("00903C64" "60803C00" "00FF2F00"));
// TinySoundFrames 16-bit points.
const QByteArray TinySound = QByteArray::fromHex("0100020003000400");

// That many empty chunks of a tag no reader looks for (its size is 0 in
// either byte order).
QByteArray emptyChunks(int chunks)
{
    return riffChunk("JUNK", QByteArray()).repeated(chunks);
}

QByteArray list(const QByteArray& type, const QByteArray& chunks)
{
    return riffChunk("LIST", type + chunks);
}

// A SoundFont sample header: the points [0, end) at that rate, recorded at
// middle C, mono.
QByteArray sampleHeader(const char* name, quint32 end, quint32 rate)
{
    QByteArray record = QByteArray(name).leftJustified(20, '\0');
    for (quint32 value : {0u, end, 0u, end, rate})
        record += le(value, 4);
    return record + le(60, 1) + le(0, 1) + le(0, 2) + le(1, 2);
}

} // namespace

QByteArray RepeatedHeaderMidi(qsizetype size, int* pairs)
{
    const QByteArray pair = formChunk("MThd", QByteArray()) + formChunk("MTrk", QByteArray());
    const int n = int(qMax<qsizetype>(0, (size - OneTrackHeader.size() - 2 * NoteTrack.size()) / pair.size()));
    if (pairs)
        *pairs = n;
    return OneTrackHeader + NoteTrack + pair.repeated(n) + NoteTrack;
}

QByteArray TinyChunksMidi(int chunks)
{
    return OneTrackHeader + NoteTrack + emptyChunks(chunks);
}

QByteArray ManyTracksHeader()
{
    return formChunk("MThd", QByteArray::fromHex("0001FFFF0060")) + formChunk("MTrk", QByteArray::fromHex("00FF2F00"));
}

QByteArray TinyChunksWav(int chunks)
{
    return riffFile("WAVE", wavFmt(1, 44100, 16) + emptyChunks(chunks) + riffChunk("data", TinySound));
}

QByteArray TinyChunksSf2(int chunks)
{
    // The terminal sample header is of rate 0.
    return riffFile("sfbk", list("INFO", riffChunk("INAM", QByteArray("Hostile\0", 8))) +
                                list("sdta", riffChunk("smpl", TinySound)) +
                                list("pdta", emptyChunks(chunks) +
                                                 riffChunk("shdr", sampleHeader("Point", TinySoundFrames, 22050) +
                                                                       sampleHeader("EOS", 0, 0))));
}

QByteArray TinyChunksAiff(int chunks)
{
    // The sound after its offset and block size.
    return formFile("AIFF", aiffComm(1, TinySoundFrames, 16, 44100) + emptyChunks(chunks) +
                                formChunk("SSND", QByteArray(8, '\0') + TinySound));
}

QByteArray EmptyRecordsLibrary(const QString& model, int records)
{
    Buffer bytes;
    Archive ar(bytes);
    ar << model;
    ar << QStringLiteral("Normal Voices") << records;
    for (int i = 0; i < records; ++i)
        ar << 0 << QString(); // no bytes, no comment
    ar << QStringLiteral("Drum Kits") << 0;
    return bytes.bytes();
}

} // namespace HostileFiles
