// Single samples read from and written to WAV and AIFF files (declared in
// Sample.h and AudioWave.h).
#include "AIFF_Document.h"
#include "Paths.h"
#include "Prompts.h"
#include "RIFF_Document.h"
#include "Sample.h"
#include "VarArgs.h"
#include "WAV_Document.h"

#include <climits>

namespace {

// These are compared with the 8-character tag that ReadRIFFHeader returns.
const QString TagAIFF = QStringLiteral("FORMAIFF");
const QString TagWAV = QStringLiteral("RIFFWAVE");

// Only the format and the two channel buffers are copied; other members of the destination, such
// as a Sample's loop and key fields, are left as they were.
void takeWave(AudioWave& to, const AudioWave& from)
{
    to.rate = from.rate;
    to.bits = from.bits;
    to.channels = from.channels;
    to.left = from.left;
    to.right = from.right;
}

// The message names the file, then why the reader refused it.
void reportUnsupported(const QString& format, const QString& path, const QString& reason)
{
    QString text = VarArgs::format(format, GetCompactPath(path));
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    error(nullptr, text, QString());
}

int loopPoint(quint32 frame)
{
    // Clamps an unsigned frame to int, so 4410 stays 4410 and 3000000000 becomes INT_MAX.
    return frame > quint32(INT_MAX) ? INT_MAX : int(frame);
}

} // namespace

SampleReadWatch::~SampleReadWatch()
{
    // The watch's failure message is shown on leaving scope, unless m_inner is set.
    if (m_watch.failed() && !m_inner)
        error(nullptr, m_watch.failure().message(), QString());
}

void Sample::fromFile(const QString& path)
{
    SampleReadWatch read;
    const QString tag = ReadRIFFHeader(path);
    // The watch reports the failed header read as it goes out of scope; the sample keeps its old
    // contents.
    if (read.failed())
        return;
    // A read that failed says so itself: the format is not at fault.
    if (tag == TagAIFF) {
        AIFF_Document doc;
        if (doc.loadFile(path))
            fromAIFF(&doc);
        else if (!doc.readFailed())
            reportUnsupported(QStringLiteral("Unsupported AIFF file\n\n%s"), path, doc.docError());
    } else if (tag == TagWAV) {
        WAV_Document doc;
        if (doc.loadFile(path))
            fromWAV(&doc);
        else if (!doc.readFailed())
            reportUnsupported(QStringLiteral("Unsupported WAV file\n\n%s"), path, doc.docError());
    }
}

void Sample::fromWAV(WAV_Document* doc)
{
    // Resetting first means a file without an "inst" chunk or loops leaves reset values, not the
    // previous file's keys.
    reset();
    takeWave(*this, doc->wave);
    if (!doc->loops.isEmpty()) {
        // Only the first loop is taken, and its type is ignored: any loop becomes LoopForward.
        const WAV_Loop& loop = doc->loops.first();
        loopMode = LoopForward;
        loopStart = loopPoint(loop.start);
        loopEnd = loopPoint(loop.end);
    } else {
        loopMode = LoopOff;
    }
    if (doc->hasInstrument) {
        rootKey = doc->instrument[WAV_Document::InstUnshiftedNote];
        keyHigh = doc->instrument[WAV_Document::InstHighNote];
        keyLow = doc->instrument[WAV_Document::InstLowNote];
        velocityHigh = doc->instrument[WAV_Document::InstHighVelocity];
        velocityLow = doc->instrument[WAV_Document::InstLowVelocity];
    }
}

// The whole sample is copied from the AIFF document, including its loop and key fields, not just
// the wave.
void Sample::fromAIFF(AIFF_Document* doc)
{
    *this = doc->sample;
}

bool Sample::toFile(const QString& path) const
{
    // The writer is chosen by the path's extension alone; any other extension returns false with
    // no message.
    if (CheckExtension(path, QStringLiteral("wav")))
        return toWAV(path);
    if (CheckExtensions(path, {QStringLiteral("aiff"), QStringLiteral("aif")}))
        return toAIFF(path);
    return false;
}

bool Sample::toWAV(const QString& path) const
{
    WAV_Document doc;
    takeWave(doc.wave, *this);
    doc.loops.clear();
    if (loopMode != LoopOff) {
        WAV_Loop loop;
        // Negative loop points are written as 0, because the WAV loop fields are unsigned.
        loop.start = quint32(qMax(0, loopStart));
        loop.end = quint32(qMax(0, loopEnd));
        doc.loops.append(loop);
    }
    // An "inst" chunk is always written, with fine tune and gain fixed at 0.
    doc.hasInstrument = true;
    doc.instrument[WAV_Document::InstUnshiftedNote] = static_cast<unsigned char>(rootKey);
    doc.instrument[WAV_Document::InstFineTune] = 0;
    doc.instrument[WAV_Document::InstGain] = 0;
    doc.instrument[WAV_Document::InstLowNote] = static_cast<unsigned char>(keyLow);
    doc.instrument[WAV_Document::InstHighNote] = static_cast<unsigned char>(keyHigh);
    doc.instrument[WAV_Document::InstLowVelocity] = static_cast<unsigned char>(velocityLow);
    doc.instrument[WAV_Document::InstHighVelocity] = static_cast<unsigned char>(velocityHigh);
    if (!doc.storeFile(path)) {
        error(nullptr, doc.docError(), QString());
        return false;
    }
    return true;
}

bool Sample::toAIFF(const QString& path) const
{
    AIFF_Document doc;
    doc.sample = *this;
    // Unlike toWAV, a failed store shows no message here and only returns false.
    return doc.storeFile(path);
}

void AudioWave::fromFile(const QString& path)
{
    ReadWatch read;
    // A tag that is neither AIFF nor WAV leaves the wave as it was.
    const QString tag = ReadRIFFHeader(path);
    // A file that does not load, or whose kind could not be read, leaves a
    // new, empty wave.
    if (read.failed()) {
        takeWave(*this, AudioWave());
    } else if (tag == TagAIFF) {
        AIFF_Document doc;
        // The cast takes the AudioWave part of the loaded AIFF sample; a failed load gives a
        // default wave.
        takeWave(*this, doc.loadFile(path) ? static_cast<const AudioWave&>(doc.sample) : AudioWave());
    } else if (tag == TagWAV) {
        WAV_Document doc;
        takeWave(*this, doc.loadFile(path) ? doc.wave : AudioWave());
    }
}
