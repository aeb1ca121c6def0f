// Files shaped to make a reader slow or greedy (HostileFiles.h): each loads,
// and what the load costs is bounded by the file's size in counts that do not
// depend on the machine (WorkCost.h). A reader that makes work for every
// earlier track or record (quadratic) runs past the bound of allocations; one
// that reads or moves in the file for every small chunk, past the bound of
// calls that reach the file; one that keeps an object for every empty chunk
// or record, past the bound of heap. The library file is here with the sample
// and MIDI files: it is read the same way, and its shape is the same (many
// records of nothing). A program whose sounds lie beside it may keep those
// too, once each: its bound is the program's size plus the sound it keeps,
// and a sound named through many hard links is still one file, read once.
#include "AIFF_Document.h"
#include "AKP_Document.h"
#include "Archive.h"
#include "GIG_Document.h"
#include "HostileFiles.h"
#include "Library.h"
#include "MIDI_Document.h"
#include "PatchDump.h"
#include "SF2_Document.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VeskAll_Library.h"
#include "WAV_Document.h"
#include "WorkCost.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace hostile {

// Checks a loaded document; "" when it holds what the file does.
using Check = std::function<QString(Document&)>;
using Make = std::function<Document*()>;
// Files written beside the one loaded, by name.
using Beside = QMap<QString, QByteArray>;

// A document holds what was expected when every pair is equal.
QString expect(std::initializer_list<std::pair<qint64, qint64>> pairs)
{
    QStringList wrong;
    int i = 0;
    for (const auto& [got, wanted] : pairs) {
        if (got != wanted)
            wrong.append(QStringLiteral("#%1: %2, not %3").arg(i).arg(got).arg(wanted));
        ++i;
    }
    return wrong.join(QStringLiteral("; "));
}

// The sound of the sample files' shapes.
QString tinySound(const AudioWave& wave)
{
    return expect({{wave.sampleLength(), HostileFiles::TinySoundFrames}, {qint64(wave.rate), 44100}});
}

// What a load may cost beyond what grows with the file: the archive's read
// window, the file's device, the document's first blocks.
constexpr qint64 HeapAllowance = 256 * 1024;
constexpr qint64 AllocationAllowance = 1000;
constexpr qint64 FileCallAllowance = 16;

} // namespace hostile

Q_DECLARE_METATYPE(hostile::Check)
Q_DECLARE_METATYPE(hostile::Make)
Q_DECLARE_METATYPE(hostile::Beside)

class TestHostileFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<Vesk> m_device;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { m_device = std::make_unique<Vesk>(); }
    void cleanupTestCase() { m_device.reset(); }

    void loadsInBoundedWork_data();
    void loadsInBoundedWork();
};

void TestHostileFiles::loadsInBoundedWork_data()
{
    using namespace hostile;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Make>("make");
    QTest::addColumn<Check>("check");
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<qint64>("kept"); // bytes of sound from beside the file that the document keeps
    // Names of the sound beside the file: LinkedSoundName(0) and its hard
    // links up to this count (HostileFiles::LinkSounds).
    QTest::addColumn<int>("links");
    const auto add = [](const char* name, const QByteArray& bytes, const Make& make, const Check& check,
                        const Beside& beside = {}, qint64 kept = 0, int links = 0) {
        QTest::newRow(name) << bytes << make << check << beside << kept << links;
    };

    const Make midi = [] { return new MIDI_Document; };
    const Make wav = [] { return new WAV_Document; };
    const Make sf2 = [] { return new SF2_Document; };
    const Make aiff = [] { return new AIFF_Document; };
    const Make akp = [] { return new AKP_Document; };
    const Make dls = [] { return new GIG_Document; };
    int pairs = 0;
    const QByteArray repeated = HostileFiles::RepeatedHeaderMidi(96 * 1024, &pairs);
    // Every header empties the tracks and the index goes on: the last track
    // is the one after all the pairs, and only it holds events.
    add("MIDI: an empty header and track, again and again", repeated, midi, [pairs](Document& d) {
        const auto& doc = static_cast<MIDI_Document&>(d);
        return expect({{doc.tracks().size(), pairs + 2},
                       {doc.eventCount(), 3},
                       {doc.tracks().at(pairs + 1).events.size(), 3}});
    });
    add("MIDI: 100,000 empty chunks of another tag", HostileFiles::TinyChunksMidi(100000), midi,
        [](Document& d) {
            const auto& doc = static_cast<MIDI_Document&>(d);
            return expect({{doc.tracks().size(), 1}, {doc.eventCount(), 3}});
        });
    add("MIDI: a header of 65,535 tracks", HostileFiles::ManyTracksHeader(), midi, [](Document& d) {
        const auto& doc = static_cast<MIDI_Document&>(d);
        return expect({{doc.tracks().size(), 65535}, {doc.eventCount(), 1}});
    });

    add("WAV: 100,000 empty chunks", HostileFiles::TinyChunksWav(100000), wav,
        [](Document& d) { return tinySound(static_cast<WAV_Document&>(d).wave); });
    add("SF2: 100,000 empty chunks in the tables' list", HostileFiles::TinyChunksSf2(100000), sf2,
        [](Document& d) {
            const auto& doc = static_cast<SF2_Document&>(d);
            if (doc.name != QLatin1String("Hostile") || doc.samples.size() != 1)
                return QStringLiteral("\"%1\", %2 samples").arg(doc.name).arg(doc.samples.size());
            return expect({{doc.samples.first()->wave.sampleLength(), HostileFiles::TinySoundFrames}});
        });
    add("AIFF: 100,000 empty chunks", HostileFiles::TinyChunksAiff(100000), aiff,
        [](Document& d) { return tinySound(static_cast<AIFF_Document&>(d).sample); });
    // Every zone looks its loop up among all the markers (a walk through all
    // of them allocates nothing: the benchmark times it), and the last zone
    // is the one that counts.
    add("AIFF: 65,535 markers and 16,000 instrument chunks", HostileFiles::ManyMarkersAiff(16000), aiff,
        [](Document& d) {
            const auto& doc = static_cast<AIFF_Document&>(d);
            const Sample& s = doc.sample;
            return tinySound(s) + expect({{doc.markers.size(), HostileFiles::ManyMarkers},
                                          {s.rootKey, 48},
                                          {s.keyLow, 36},
                                          {s.keyHigh, 72},
                                          {s.loopMode, Sample::LoopForward},
                                          {s.loopStart, 2 * (HostileFiles::ManyMarkers - 1)},
                                          {s.loopEnd, 2 * HostileFiles::ManyMarkers}});
        });
    // Every keygroup names the one sound beside the program: it is read once,
    // and all the zones hold the same bytes.
    const QByteArray shared = HostileFiles::SharedSoundWav();
    const Check oneSound = [](Document& d) {
        const auto& zones = static_cast<AKP_Document&>(d).instruments.at(0)->samples;
        int sharing = 0;
        for (const Sample* s : zones)
            sharing += s->left.bytes().constData() == zones.first()->left.bytes().constData() ? 1 : 0;
        const Sample& last = *zones.last();
        return expect({{zones.size(), 2000},
                       {sharing, 2000},
                       {last.sampleLength(), HostileFiles::SharedSoundFrames},
                       {last.keyLow, 1999 % 128},
                       {last.velocityHigh, 127}});
    };
    add("AKP: 2,000 keygroups naming one 1 MB sound", HostileFiles::SharedSoundAkp(2000), akp, oneSound,
        {{QLatin1String(HostileFiles::SharedSoundName) + QStringLiteral(".wav"), shared}},
        2 * HostileFiles::SharedSoundFrames);
    // No path tells a hard link from another file: the sound is known by
    // its device and inode.
    add("AKP: 2,000 keygroups naming 2,000 hard links of one 1 MB sound", HostileFiles::LinkedSoundsAkp(2000),
        akp, oneSound, {{HostileFiles::LinkedSoundName(0) + QStringLiteral(".wav"), shared}},
        2 * HostileFiles::SharedSoundFrames, 2000);
    // The bank keeps its whole chunk tree, the empty chunks too.
    add("DLS: 100,000 empty chunks", HostileFiles::TinyChunksDls(100000), dls, [](Document& d) {
        const auto& doc = static_cast<GIG_Document&>(d);
        if (doc.instruments.size() != 1 || doc.instruments.first()->samples.size() != 1)
            return QStringLiteral("%1 instruments").arg(doc.instruments.size());
        const Instrument& instrument = *doc.instruments.first();
        return tinySound(*instrument.samples.first()) +
               expect({{instrument.name == QLatin1String("Hostile"), true},
                       {doc.wavePool.size(), 1},
                       {doc.root.list.size(), 100000 + 2}});
    });

    // Saved again, the file is the same bytes.
    const QByteArray library = HostileFiles::EmptyRecordsLibrary(m_device->originalName(), 120000);
    const Make voices = [this] { return new VeskVLib_Library(m_device.get()); };
    add("Voice Library: 120,000 empty patches", library, voices, [library](Document& d) {
        auto& tree = static_cast<Library&>(d);
        auto* voices = static_cast<PatchGroup*>(tree.children().at(0));
        const PatchDump* first = voices->patchDumpAt(0);
        Buffer saved;
        Archive ar(saved);
        tree.storeDocument(ar);
        return expect({{voices->itemCount(), 120000},
                       {first && first->isEmpty(), true},
                       {saved.bytes() == library, true}});
    });
}

void TestHostileFiles::loadsInBoundedWork()
{
    using namespace hostile;
    QFETCH(QByteArray, bytes);
    QFETCH(Make, make);
    QFETCH(Check, check);
    QFETCH(Beside, beside);
    QFETCH(qint64, kept);
    QFETCH(int, links);
    QVERIFY(bytes.size() < 1024 * 1024);
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("XXXXXX")));
    const auto write = [&dir](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    const QString path = dir.filePath(QStringLiteral("hostile"));
    QVERIFY(write(QStringLiteral("hostile"), bytes));
    qint64 besideSize = 0;
    for (auto it = beside.cbegin(); it != beside.cend(); ++it) {
        QVERIFY(write(it.key(), it.value()));
        besideSize += it.value().size();
    }
    QVERIFY(links == 0 || HostileFiles::LinkSounds(dir.path(), links));

    std::unique_ptr<Document> doc(make());
    bool loaded = false;
    const WorkCost cost = MeasureWork([&] { loaded = doc->loadFile(path); });
    QVERIFY2(loaded, qPrintable(doc->docError()));
    const QString wrong = check(*doc);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    const qint64 size = bytes.size();
    qInfo("%lld bytes: %lld reads of %lld bytes, %lld seeks, heap peak %lld, %lld allocations", size, cost.reads,
          cost.bytesRead, cost.seeks, cost.peakHeap, cost.allocations);
    // Each file is read in windows, not asked again (or moved in) for every
    // chunk, and a file beside it no more than once.
    const qint64 files = 1 + beside.size();
    const qint64 all = size + besideSize;
    QVERIFY2(cost.reads >= 0, "the process's read counts are not there");
    QVERIFY2(cost.reads + cost.seeks <= files * FileCallAllowance + all / Archive::WindowSize,
             qPrintable(QStringLiteral("%1 reads, %2 seeks").arg(cost.reads).arg(cost.seeks)));
    QVERIFY2(cost.bytesRead <= 2 * all + files * Archive::WindowSize,
             qPrintable(QString::number(cost.bytesRead)));
    if (!WorkCost::watchesHeap())
        return;
    // No more than an allocation for every chunk or record of the smallest
    // size, and no more heap than eight times the file, besides the sound it
    // keeps.
    QVERIFY2(cost.allocations <= AllocationAllowance + size / 8,
             qPrintable(QString::number(cost.allocations)));
    QVERIFY2(cost.peakHeap <= HeapAllowance + 8 * size + kept, qPrintable(QString::number(cost.peakHeap)));
}

ORVANE_TEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
