/*
 * Loads a multi-instrument sample file into this list of instruments. The file's leading tag is
 * read under a SampleReadWatch, and the matching document type is loaded through load(). Its
 * instruments are then converted or copied in, and the list is sorted. fromSF2 builds a new
 * Instrument and Sample for each zone, while fromGIG and fromAKP take the document's instrument
 * list whole. ridevSamples counts the samples held across all instruments.
 */
#include "SampleFile.h"

#include "AKP_Document.h"
#include "Archive.h"
#include "GIG_Document.h"
#include "Prompts.h"
#include "SF2_Document.h"

#include <climits>

namespace {

// Clamps a 64-bit value into int range, so 3000000000 becomes 2147483647 and -5 stays -5.
int clippedInt(qint64 value)
{
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

// Loads the document; a failure is shown to the user (a failed read by the
// watch of fromFile).
template <class Doc>
bool load(Doc& doc, const QString& path)
{
    if (doc.loadFile(path))
        return true;
    // A failed read is left to the watch's own report, so docError is shown only when the read
    // succeeded but the content was refused.
    if (!doc.readFailed())
        error(nullptr, doc.docError(), QString());
    return false;
}

} // namespace

bool SampleFile::fromFile(const QString& path)
{
    SampleReadWatch read;
    const QString tag = ReadRIFFHeader(path);
    // Returning here lets the watch report the failed header read when it leaves scope.
    if (read.failed())
        return false;
    if (tag == QLatin1String("RIFFsfbk")) {
        SF2_Document doc;
        if (!load(doc, path))
            return false;
        fromSF2(doc);
    } else if (tag == QLatin1String("RIFFDLS ")) {
        GIG_Document doc;
        if (!load(doc, path))
            return false;
        fromGIG(doc);
    } else if (tag == QLatin1String("RIFFAPRG")) {
        AKP_Document doc;
        if (!load(doc, path))
            return false;
        fromAKP(doc);
    } else if (tag == QLatin1String("CcnKFPCh")) {
        // Recognised, but it holds no instruments that can be read.
    }
    // Any other kind (a single sample file among them) adds nothing.
    sort();
    // Reaching this line means true, including for tags that add nothing; false comes only from a
    // failed header read or a refused document.
    return true;
}

void SampleFile::fromSF2(SF2_Document& doc)
{
    // Each SF2 instrument is appended even when none of its zones resolve, so an Instrument can
    // end up with no samples.
    for (const SF2_Instrument& source : std::as_const(doc.instruments)) {
        auto* instrument = new Instrument(source.name);
        for (const SF2_Keybank& zone : source.keybanks) {
            // A zone whose sample index does not resolve is skipped, not turned into an empty
            // sample.
            const SF2_Sample* s = doc.sampleAt(zone.sample);
            if (s == nullptr)
                continue;
            auto* sample = new Sample;
            sample->rate = double(s->sampleRate);
            sample->left = s->wave.left;
            sample->right = s->wave.right;
            // A zone root key of -1 means unset, so the sample's own pitch is used instead.
            sample->rootKey = zone.rootKey != -1 ? zone.rootKey : int(s->pitch);
            sample->keyHigh = zone.keyHigh;
            sample->keyLow = zone.keyLow;
            sample->velocityHigh = zone.velocityHigh;
            sample->velocityLow = zone.velocityLow;
            sample->volume = 127;
            sample->pan = zone.pan;
            sample->loopMode = zone.loop;
            sample->startOffset = zone.startOffset;
            // Loop points count from the sample's own first point.
            sample->loopStart = clippedInt(qint64(s->loopStart) - s->start + zone.loopStartOffset);
            // The sum is done in 64 bits before clamping; for example, loopEnd 5000, start 1000
            // and an offset of 10 give 4010.
            sample->loopEnd = clippedInt(qint64(s->loopEnd) - s->start + zone.loopEndOffset);
            sample->coarseTune = zone.coarseTune;
            sample->fineTune = zone.fineTune;
            instrument->samples.append(sample);
        }
        append(instrument);
    }
}

void SampleFile::fromGIG(GIG_Document& doc)
{
    // The document's instruments replace the current contents here, whereas fromSF2 appends to
    // them.
    Instruments::operator=(doc.instruments);
}

void SampleFile::fromAKP(AKP_Document& doc)
{
    Instruments::operator=(doc.instruments);
}

QStringList SampleFile::SupportedFormats()
{
    return {QStringLiteral("sf2"), QStringLiteral("gig"), QStringLiteral("akp"),
            QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff")};
}

int SampleFile::ridevSamples() const
{
    int count = 0;
    // The result is the total sample count over every instrument; it is 0 for an empty list.
    for (const Instrument* instrument : *this)
        count += instrument->samples.size();
    return count;
}
