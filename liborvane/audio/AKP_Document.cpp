#include "AKP_Document.h"

#include "Archive.h"
#include "FileOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <deque>
#include <utility>

namespace {

constexpr int SubChunkHeader = 8; // identifier and size
// Bytes of a "kloc" and a "zone" sub-chunk.
constexpr int KeyLowAt = 4;
constexpr int KeyHighAt = 5;
constexpr int NameAt = 2;
constexpr int NameSize = 32;
constexpr int VelocityLowAt = 34;
constexpr int VelocityHighAt = 35;

} // namespace

// The sounds read in one load, each as Sample::fromFile leaves a new sample.
struct AKP_Document::Sounds
{
    // The sound of path, read the first time a zone names its file.
    const Sample& load(const QString& path);

    // A file is known by its device and inode, which every name of it
    // shares: a symbolic link, a path through a linked folder, and a hard
    // link, which no path tells from another file. One that cannot be looked
    // at (a missing sound) is known by its path alone.
    using FileId = std::pair<quint64, quint64>;
    std::deque<Sample> read;              // in the order read; never moves
    QHash<QString, const Sample*> byPath; // a path as made
    QHash<FileId, const Sample*> byFile;
};

const Sample& AKP_Document::Sounds::load(const QString& path)
{
    if (const Sample* known = byPath.value(path))
        return *known;
    struct stat info;
    const bool found = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    const FileId id{found ? quint64(info.st_dev) : 0, found ? quint64(info.st_ino) : 0};
    const Sample* sound = found ? byFile.value(id) : nullptr;
    if (!sound) {
        read.emplace_back().fromFile(path);
        sound = &read.back();
        if (found)
            byFile.insert(id, sound);
    }
    byPath.insert(path, sound);
    return *sound;
}

AKP_Document::AKP_Document() = default;

AKP_Document::~AKP_Document()
{
    clearDocument();
}

void AKP_Document::clearDocument()
{
    RIFF_Document::clearDocument();
    qDeleteAll(instruments);
    instruments.clear();
}

bool AKP_Document::storeDocument(Archive& ar)
{
    Q_UNUSED(ar);
    return true;
}

bool AKP_Document::keepsChunk(const RIFF_Chunk& list, QLatin1StringView id) const
{
    return &list == &root && id == QLatin1String("kgrp");
}

QString AKP_Document::soundPath(const QString& folder, const QString& name)
{
    // The name comes from the file: one naming another folder ("../x",
    // "/x") must not make the program read files beside it.
    if (folder.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    return folder + QLatin1Char('/') + name + QStringLiteral(".wav");
}

bool AKP_Document::loadDocument(Archive& ar)
{
    clearDocument();
    // A file that is not RIFF gives no keygroups; one whose read was refused
    // is refused whole (loadFile tells why), with no sound read for it.
    if (!RIFF_Document::loadDocument(ar) && !ar.readError().isEmpty())
        return false;
    const QFileInfo file(ar.filename());
    // A program read from memory has no folder to take sounds from.
    const QString folder = ar.filename().isEmpty() ? QString() : file.absolutePath();
    auto* instrument = new Instrument(file.baseName());
    instruments.append(instrument);
    Sounds sounds;
    // A sound file whose read was refused refuses the program: the sounds
    // after it are not read.
    const ReadWatch reads;
    for (RIFF_Chunk* chunk : std::as_const(root.list)) {
        if (chunk->id == QLatin1String("kgrp"))
            instrument->samples.append(readKeygroup(chunk->data(), folder, sounds));
        if (reads.failed())
            return false;
    }
    return true;
}

Sample* AKP_Document::readKeygroup(const Buffer& data, const QString& folder, Sounds& sounds) const
{
    auto* sample = new Sample;
    int keyLow = 0;
    int keyHigh = 0;
    int zones = -1;
    Archive ar(data);
    const qint64 end = data.size();
    // Every sub-chunk moves reading on by its header at least, and none runs
    // past the keygroup, whatever its size says.
    while (end - ar.pos() >= SubChunkHeader) {
        const ChunkTag id = ar.readTag();
        const qint64 size = ar.readValueR(4);
        const qint64 start = ar.pos();
        const qint64 stop = qMin(end, start + size);
        Buffer body;
        body.share(data.bytes(), start, stop - start);
        if (id == QLatin1String("kloc")) {
            keyLow = body.at(KeyLowAt);
            keyHigh = body.at(KeyHighAt);
        } else if (id == QLatin1String("zone") && ++zones == 0) {
            const QString path = soundPath(folder, body.readText(NameAt, NameSize));
            if (!path.isEmpty())
                *sample = sounds.load(path);
            sample->keyLow = keyLow;
            sample->keyHigh = keyHigh;
            sample->velocityLow = body.at(VelocityLowAt);
            sample->velocityHigh = body.at(VelocityHighAt);
        }
        ar.seek(stop);
    }
    return sample;
}
