/*
 * Reads a DLS bank's chunk tree, then its wave pool, then its instruments. loadDocument clears
 * everything, lets RIFF_Document parse the tree, and calls readWavePool to decode each "wvpl"
 * entry into wavePool. The pool must be filled before the regions are read, because readRegion
 * takes each region's format and channels from the pool entry its link names. readsData keeps the
 * pool's "data" bytes out of the tree; readWavePool reads them from the file instead. The document
 * owns the instruments and deletes them in clearDocument.
 */
#include "GIG_Document.h"

#include "Archive.h"
#include "PcmCodec.h"

#include <climits>

namespace {

// Saturates to int. For example, a loop starting at 0xFFFFFFF0 with length 0x20 sums to
// 4294967312, which is stored as 2147483647 rather than wrapping.
int clippedInt(qint64 value)
{
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

} // namespace

GIG_Document::GIG_Document() = default;

GIG_Document::~GIG_Document()
{
    clearDocument();
}

void GIG_Document::clearDocument()
{
    qDeleteAll(instruments);
    instruments.clear();
    wavePool.clear();
    RIFF_Document::clearDocument();
}

bool GIG_Document::loadDocument(Archive& ar)
{
    // Clearing first keeps a reload from mixing the previous file's instruments or waves with the
    // new ones.
    clearDocument();
    if (!RIFF_Document::loadDocument(ar))
        return false;
    if (const QString why = readWavePool(ar); !why.isEmpty()) {
        setDocError(why);
        // Dropping the tree and the partly filled pool leaves nothing of a refused file behind.
        clearDocument();
        return false;
    }

    RIFF_List* lins = root.getList(QStringLiteral("lins"));
    // A bank without instruments still loads and keeps its pool.
    if (lins == nullptr)
        return true;
    for (RIFF_Chunk* ins : std::as_const(*lins)) {
        // An instrument without a name chunk gets an empty name.
        RIFF_Chunk* inam = ins->getChunk(QStringLiteral("INFO"), QStringLiteral("INAM"));
        auto* instrument = new Instrument(inam != nullptr ? inam->text() : QString());
        if (RIFF_List* regions = ins->getList(QStringLiteral("lrgn"))) {
            for (RIFF_Chunk* region : std::as_const(*regions))
                instrument->samples.append(readRegion(*region));
        }
        instruments.append(instrument);
    }
    return true;
}

bool GIG_Document::readsData(const RIFF_Chunk& chunk) const
{
    // The chain data -> entry -> "wvpl" directly under root picks out exactly the pool's sound
    // chunks, which readWavePool reads from the file.
    const RIFF_Chunk* entry = chunk.parent;
    const RIFF_Chunk* pool = entry != nullptr ? entry->parent : nullptr;
    return !(chunk.id == QLatin1String("data") && pool != nullptr && pool->parent == &root &&
             pool->id == QLatin1String("wvpl"));
}

QString GIG_Document::readWavePool(Archive& ar)
{
    RIFF_List* pool = root.getList(QStringLiteral("wvpl"));
    if (pool == nullptr)
        return QString();
    wavePool.reserve(pool->size());
    for (RIFF_Chunk* entry : std::as_const(*pool)) {
        // Positions in the pool are those of the entries, empty ones too.
        AudioWave wave;
        if (RIFF_Chunk* fmt = entry->getChunk(QStringLiteral("fmt "))) {
            const Buffer format = fmt->data();
            Archive in(format);
            // Fields are read in order, little-endian; only the channel count, rate and width are
            // kept.
            in.readValueR(2); // format tag: every wave is taken as PCM
            wave.channels = int(in.readValueR(2));
            wave.rate = double(in.readValueR(4));
            in.readValueR(4); // byte rate
            in.readValueR(2); // block alignment
            wave.bits = int(in.readValueR(2));
            if (const QString why = wave.rateRefusal(); !why.isEmpty())
                return why + QStringLiteral(" (wave %1 of the wave pool)").arg(wavePool.size() + 1);
        }
        if (RIFF_Chunk* data = entry->getChunk(QStringLiteral("data"))) {
            // The tree holds no bytes for this chunk, so they are read from the file at the
            // chunk's offset.
            ar.seek(data->offset);
            PcmCodec::readFrames(ar, data->dataSize(), wave, false);
        }
        // An entry is appended even without "fmt " or "data", so pool indices stay aligned with
        // the numbers in "wlnk".
        wavePool.append(wave);
    }
    return QString();
}

Sample* GIG_Document::readRegion(RIFF_Chunk& region) const
{
    auto* sample = new Sample;
    if (RIFF_Chunk* rgnh = region.getChunk(QStringLiteral("rgnh"))) {
        const Buffer ranges = rgnh->data();
        Archive ar(ranges);
        sample->keyLow = int(ar.readValueR(2));
        sample->keyHigh = int(ar.readValueR(2));
        sample->velocityLow = int(ar.readValueR(2));
        sample->velocityHigh = int(ar.readValueR(2));
    }
    if (RIFF_Chunk* wsmp = region.getChunk(QStringLiteral("wsmp"))) {
        const Buffer sampler = wsmp->data();
        Archive ar(sampler);
        ar.readValueR(4); // structure size
        sample->rootKey = int(ar.readValueR(2));
        ar.readValueR(2); // fine tune
        ar.readValueR(4); // gain
        ar.readValueR(4); // options
        const int loops = int(ar.readValueR(4));
        // A count of 0 turns looping off.
        if (loops >= 1) {
            // Only the first loop is kept, so no more is read, whatever the
            // count says.
            sample->loopMode = Sample::LoopForward;
            ar.readValueR(4); // loop record size
            ar.readValueR(4); // loop type
            const quint32 start = ar.readValueR(4);
            const quint32 length = ar.readValueR(4);
            sample->loopStart = clippedInt(start);
            // The sum is taken in 64 bits so that start plus length cannot wrap before clipping.
            sample->loopEnd = clippedInt(qint64(start) + length);
        } else {
            sample->loopMode = Sample::LoopOff;
        }
    }
    if (RIFF_Chunk* wlnk = region.getChunk(QStringLiteral("wlnk"))) {
        const Buffer link = wlnk->data();
        Archive ar(link);
        ar.readValueR(2); // options
        ar.readValueR(2); // phase group
        ar.readValueR(4); // channel
        const quint32 index = ar.readValueR(4);
        // A link past the pool leaves the region without sound.
        if (index < quint32(wavePool.size())) {
            const AudioWave& wave = wavePool.at(qsizetype(index));
            sample->rate = wave.rate;
            sample->bits = wave.bits;
            sample->channels = wave.channels;
            sample->left = wave.left;
            sample->right = wave.right;
        }
    }
    return sample;
}
