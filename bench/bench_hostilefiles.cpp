// Files shaped to make a reader slow or greedy (tests/support/HostileFiles.h,
// the shapes the hostile-file test bounds): each loaded from disk, timed,
// with the heap the loaded document keeps and the peak growth of the process
// while it loads, both per byte of the file. The MIDI file of an empty header
// and track again and again at three sizes shows how its time grows; the
// sample and MIDI files of 100,000 empty chunks, the Voice Library of 120,000
// empty patches, the header of 65,535 tracks, the AIFF file of 65,535 markers
// and 16,000 instrument chunks, the sampler programs of 2,000 keygroups
// naming one 1 MB sound beside them (by one name, and by 2,000 hard links of
// it) and the DLS bank of 100,000 empty chunks are one size each. Each
// should load in well under 100 ms.
#include "AIFF_Document.h"
#include "AKP_Document.h"
#include "BenchMain.h"
#include "GIG_Document.h"
#include "HostileFiles.h"
#include "MIDI_Document.h"
#include "PeakMemory.h"
#include "SF2_Document.h"
#include "Vesk.h"
#include "VeskAll_Library.h"
#include "WAV_Document.h"

#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <functional>
#include <memory>

namespace {

Vesk* device = nullptr;

using Make = std::function<Document*()>;
// Files written beside the one loaded, by name.
using Beside = QMap<QString, QByteArray>;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Bytes the allocator has handed out and not had back.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// links: hard links of the sound beside the file, HostileFiles::LinkSounds.
void loadShape(benchmark::State& state, const QString& name, const QByteArray& bytes, const Make& make,
               const Beside& beside = {}, int links = 0)
{
    const QString path = writeFile(name, bytes);
    bool written = !path.isEmpty();
    for (auto it = beside.cbegin(); it != beside.cend(); ++it)
        written = written && !writeFile(it.key(), it.value()).isEmpty();
    written = written && (links == 0 || HostileFiles::LinkSounds(folder().path(), links));
    if (!written) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Document> doc(make());
        if (!doc->loadFile(path)) {
            state.SkipWithError(qPrintable(doc->docError()));
            return;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    // Once more, for the memory: what the document keeps, and the peak.
    std::unique_ptr<Document> doc(make());
    malloc_trim(0);
    const qint64 before = heapInUse();
    const qint64 peak = PeakGrowth([&] { doc->loadFile(path); });
    const double size = double(bytes.size());
    state.counters["file_KB"] = size / 1024;
    state.counters["heap_bytes_per_file_byte"] = double(heapInUse() - before) / size;
    state.counters["peak_rss_bytes_per_file_byte"] = double(peak) / size;
    state.counters["peak_rss_MB"] = double(peak) / (1024 * 1024);
}

Document* newMidi()
{
    return new MIDI_Document;
}

void registerShapes()
{
    // The old reader took about a minute for the largest: one iteration each.
    for (const int kb : {60, 240, 960}) {
        const QByteArray bytes = HostileFiles::RepeatedHeaderMidi(qsizetype(kb) * 1024);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("BM_MidiRepeatedHeader/%1KB").arg(kb)),
                                     [bytes](benchmark::State& s) { loadShape(s, QStringLiteral("repeated.mid"), bytes, newMidi); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kb == 960 ? 1 : 3);
    }
    constexpr int Chunks = 100000;
    const struct
    {
        const char* name;
        QByteArray bytes;
        Make make;
        Beside beside = {};
        int links = 0;
    } shapes[] = {
        {"BM_MidiEmptyChunks/100000", HostileFiles::TinyChunksMidi(Chunks), newMidi},
        {"BM_MidiHeaderOf65535Tracks", HostileFiles::ManyTracksHeader(), newMidi},
        {"BM_WavEmptyChunks/100000", HostileFiles::TinyChunksWav(Chunks), [] { return new WAV_Document; }},
        {"BM_Sf2EmptyChunks/100000", HostileFiles::TinyChunksSf2(Chunks), [] { return new SF2_Document; }},
        {"BM_AiffEmptyChunks/100000", HostileFiles::TinyChunksAiff(Chunks), [] { return new AIFF_Document; }},
        {"BM_VoiceLibraryEmptyPatches/120000",
         HostileFiles::EmptyRecordsLibrary(device->originalName(), 120000),
         [] { return new VeskVLib_Library(device); }},
        {"BM_AiffMarkersAndInstruments/16000", HostileFiles::ManyMarkersAiff(16000),
         [] { return new AIFF_Document; }},
        {"BM_AkpKeygroupsOfOneSound/2000",
         HostileFiles::SharedSoundAkp(2000),
         [] { return new AKP_Document; },
         {{QLatin1String(HostileFiles::SharedSoundName) + QStringLiteral(".wav"),
           HostileFiles::SharedSoundWav()}}},
        {"BM_AkpKeygroupsOfHardLinks/2000",
         HostileFiles::LinkedSoundsAkp(2000),
         [] { return new AKP_Document; },
         {{HostileFiles::LinkedSoundName(0) + QStringLiteral(".wav"), HostileFiles::SharedSoundWav()}},
         2000},
        {"BM_DlsEmptyChunks/100000", HostileFiles::TinyChunksDls(Chunks), [] { return new GIG_Document; }},
    };
    for (const auto& shape : shapes) {
        const QString file = QString::fromLatin1(shape.name).section(QLatin1Char('/'), 0, 0);
        benchmark::RegisterBenchmark(shape.name, [file, bytes = shape.bytes, make = shape.make,
                                                  beside = shape.beside,
                                                  links = shape.links](benchmark::State& s) {
            loadShape(s, file, bytes, make, beside, links);
        })->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment env;
    QCoreApplication app(argc, argv);
    Vesk vesk;
    device = &vesk;
    registerShapes();
    return RunRegisteredBenchmarks(argc, argv);
}
