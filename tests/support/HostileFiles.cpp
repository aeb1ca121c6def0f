/*
 * Builds in memory the hostile files that HostileFiles.h describes, from the chunk builders of
 * AudioFixtures. Several shapes wrap a small, readable file around a run of empty chunks; others
 * repeat headers, markers, instruments, keygroups or records. The MIDI header, note track and tiny
 * sound are built once and shared by the functions that need them. programOf makes both sampler
 * programs, and LinkSounds works on disk, turning the linked sounds into hard links of the first.
 */
#include "HostileFiles.h"

#include "Archive.h"
#include "AudioFixtures.h"
#include "Buffer.h"

#include <QFile>

#include <unistd.h>

#include <functional>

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
    // QByteArray::repeated gives an empty array for a count below 1, so chunks <= 0 adds nothing.
    return riffChunk("JUNK", QByteArray()).repeated(chunks);
}

QByteArray list(const QByteArray& type, const QByteArray& chunks)
{
    // A RIFF list's body is its four-character type, then its chunks.
    return riffChunk("LIST", type + chunks);
}

// A SoundFont sample header: the points [0, end) at that rate, recorded at
// middle C, mono.
QByteArray sampleHeader(const char* name, quint32 end, quint32 rate)
{
    // The name fills a 20-byte field padded with NULs; leftJustified does not cut longer names.
    QByteArray record = QByteArray(name).leftJustified(20, '\0');
    // Start, end, loop start and loop end are little-endian words, so the loop spans the whole of
    // [0, end), followed by the rate.
    for (quint32 value : {0u, end, 0u, end, rate})
        record += le(value, 4);
    // Root key 60, pitch correction 0, sample link 0 and type 1 (mono) complete the 46-byte record
    // (20 + 5 × 4 + 1 + 1 + 2 + 2).
    return record + le(60, 1) + le(0, 1) + le(0, 2) + le(1, 2);
}

} // namespace

QByteArray RepeatedHeaderMidi(qsizetype size, int* pairs)
{
    const QByteArray pair = formChunk("MThd", QByteArray()) + formChunk("MTrk", QByteArray());
    // The fixed parts are taken from size before dividing by the pair's length, with the result
    // clamped at 0; a size below the fixed parts gives no pairs.
    const int n = int(qMax<qsizetype>(0, (size - OneTrackHeader.size() - 2 * NoteTrack.size()) / pair.size()));
    if (pairs)
        *pairs = n;
    // Each pair adds one empty track, so the note tracks are tracks 0 and n + 1.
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

QByteArray ManyMarkersAiff(int instruments)
{
    // MARK begins with a big-endian marker count; each marker is an id, a 4-byte position and a
    // name string.
    QByteArray markers = be(ManyMarkers, 2);
    for (quint32 id = 1; id <= quint32(ManyMarkers); ++id)
        markers += be(id, 2) + be(2 * id, 4) + QByteArray(2, '\0'); // an empty name and its pad byte
    // fromHex skips the spaces. After the zone bytes comes the sustain loop (play mode 1, begin
    // and end markers), then six zero bytes for the release loop.
    const QByteArray instrument = QByteArray::fromHex("3000244801 7F 0000") + be(1, 2) +
                                  be(ManyMarkers - 1, 2) + be(ManyMarkers, 2) + QByteArray(6, '\0');
    return formFile("AIFF", aiffComm(1, TinySoundFrames, 16, 44100) + formChunk("MARK", markers) +
                                formChunk("INST", instrument).repeated(instruments) +
                                formChunk("SSND", QByteArray(8, '\0') + TinySound));
}

// The program of that many keygroups, keygroup k naming the sound of
// soundOf(k).
QByteArray programOf(int keygroups, const std::function<QByteArray(int)>& soundOf)
{
    QByteArray groups;
    for (int k = 0; k < keygroups; ++k) {
        // The key wraps, so keygroup 130 covers key 2.
        const char key = char(k % 128);
        // The key is both the low and the high key, at offset 4.
        const QByteArray location = QByteArray(4, '\0') + key + key + QByteArray(10, '\0');
        const QByteArray zone =
            QByteArray(2, '\0') + soundOf(k).leftJustified(32, '\0') + "\x01\x7F" + QByteArray(12, '\0');
        // Each keygroup holds its location chunk, then its zone.
        groups += riffChunk("kgrp", riffChunk("kloc", location) + riffChunk("zone", zone));
    }
    return riffFile("APRG", groups);
}

QByteArray SharedSoundAkp(int keygroups)
{
    return programOf(keygroups, [](int) { return QByteArray(SharedSoundName); });
}

QByteArray LinkedSoundsAkp(int keygroups)
{
    return programOf(keygroups, [](int k) { return LinkedSoundName(k).toLatin1(); });
}

QString LinkedSoundName(int k)
{
    return QLatin1String(SharedSoundName) + QString::number(k);
}

bool LinkSounds(const QString& folder, int count)
{
    const QByteArray first =
        QFile::encodeName(folder + QLatin1Char('/') + LinkedSoundName(0) + QStringLiteral(".wav"));
    for (int k = 1; k < count; ++k) {
        const QString link = folder + QLatin1Char('/') + LinkedSoundName(k) + QStringLiteral(".wav");
        // ::link fails when its target exists, so any file of that name is removed first.
        QFile::remove(link); // made by an earlier run
        // On a failure the links already made stay in place.
        if (::link(first.constData(), QFile::encodeName(link).constData()) != 0)
            return false;
    }
    // A count of 1 or less makes nothing and succeeds.
    return true;
}

QByteArray SharedSoundWav()
{
    // Each frame has 2 bytes, so 512 × 1024 frames give 1 MiB of points.
    QByteArray points(2 * SharedSoundFrames, Qt::Uninitialized);
    for (int k = 0; k < points.size(); ++k)
        points[k] = char(k * 7);
    return riffFile("WAVE", wavFmt(1, 44100, 16) + riffChunk("data", points));
}

QByteArray TinyChunksDls(int chunks)
{
    const QByteArray wave = list("wave", wavFmt(1, 44100, 16) + riffChunk("data", TinySound));
    // Keys 0 .. 127, velocities 0 .. 127; a link to pool entry 0.
    const QByteArray region = list("rgn ", riffChunk("rgnh", le(0, 2) + le(127, 2) + le(0, 2) + le(127, 2)) +
                                               riffChunk("wlnk", le(0, 2) + le(0, 2) + le(1, 4) + le(0, 4)));
    const QByteArray instrument =
        list("ins ", list("INFO", riffChunk("INAM", QByteArray("Hostile\0", 8))) + list("lrgn", region));
    // The empty chunks sit between the wave pool and the instrument list.
    return riffFile("DLS ", list("wvpl", wave) + emptyChunks(chunks) + list("lins", instrument));
}

QByteArray EmptyRecordsLibrary(const QString& model, int records)
{
    Buffer bytes;
    Archive ar(bytes);
    ar << model;
    ar << QStringLiteral("Normal Voices") << records;
    for (int i = 0; i < records; ++i)
        ar << 0 << QString(); // no bytes, no comment
    // The second section is written with a count of 0 records.
    ar << QStringLiteral("Drum Kits") << 0;
    return bytes.bytes();
}

} // namespace HostileFiles
