// SoundFont 2 banks: the sample headers and their sound, the zones each
// instrument gets with the generators they keep, banks whose tables are
// missing, short or inconsistent, and the samples the multi-sample import
// makes of them. The fixtures are hand-made by tools/gen_instrument_fixtures.py;
// Debian's TimGM6mb.sf2 and the fixture bank are also read by sf2dump
// (gigtools), which must see the same samples and zones (without the tools
// these skip, and fail under CI=true).
#include "AudioFixtures.h"
#include "SF2_Document.h"
#include "SampleFile.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace AudioFixtures;

namespace {

// Builds the path of a hand-made bank under the instruments/sf2 fixture directory that fixturePath
// resolves.
QString bankPath(const QString& name)
{
    return fixturePath(QStringLiteral("instruments/sf2/") + name);
}

// Path of the system bank that agreesWithSf2dump reads; REQUIRE_PART there handles the case where
// it is missing.
const char* const TimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Gives one "name:count" entry per instrument, in the document's order. An instrument that owns no
// zone still shows as "Empty:0" rather than dropping out, so one list comparison checks both the
// grouping and the order.
QStringList keybankCounts(const SF2_Document& doc)
{
    QStringList out;
    for (const SF2_Instrument& inst : doc.instruments)
        out << QStringLiteral("%1:%2").arg(inst.name).arg(inst.keybanks.size());
    return out;
}

// What sf2dump prints of a bank's samples and instrument zones.
struct DumpSample
{
    // The values of one header line and its points line as sf2dump prints them; compareSamples
    // also holds end minus start against the decoded wave length.
    QString name;
    qint64 rate = 0, pitch = 0, correction = 0, start = 0, end = 0, loopStart = 0, loopEnd = 0;
};

// Defaults cover the full key and velocity range, which a "None" range leaves in place. rootKey -1
// means no Overriding Root Key was printed, and compareZones then falls back to the header's
// pitch.
struct DumpRegion
{
    QString sample;
    int fineTune = 0;
    int coarseTune = 0;
    int rootKey = -1;
    // Set only when a "Loop Start" field appears on the region's sample line.
    bool loops = false;
    qint64 loopStart = 0, loopEnd = 0;
    int keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
};

struct DumpInstrument
{
    QString name;
    QList<DumpRegion> regions;
};

struct Dump
{
    QList<DumpSample> samples;
    QList<DumpInstrument> instruments;
};

// Walks the dump a line at a time, remembering the last section heading seen. In Samples, a header
// line opens a DumpSample and the following points line fills its positions. In Instruments, an
// instrument line opens a DumpInstrument, and each "Region" line opens a zone that the next sample
// and range lines fill. Lines that match no pattern are ignored.
Dump parseSf2dump(const QString& text)
{
    // The correction is captured as unsigned digits only, which is why compareSamples compares the
    // header's correction as quint8: a correction of -7 is held as 249.
    static const QRegularExpression sampleRe(
        QStringLiteral("^\\t(.*) \\(Depth: \\d+, SampleRate: (\\d+), Pitch: (\\d+), Pitch Correction: (\\d+)$"));
    static const QRegularExpression pointsRe(
        QStringLiteral("^\\t\\tStart: (\\d+), End: (\\d+), Start Loop: (\\d+), End Loop: (\\d+)$"));
    static const QRegularExpression instrumentRe(QStringLiteral("^\\t(.*) \\(Instrument bag: \\d+\\)$"));
    // Capture 3 keeps the rest of the line after the fine tune, which fieldRe splits into named
    // fields.
    static const QRegularExpression regionSampleRe(QStringLiteral("^\\t\\t    Sample: (.*), Fine Tune: (-?\\d+)(.*)$"));
    // Where a range prints "None", the group stays uncaptured and the region keeps its default
    // range.
    static const QRegularExpression rangesRe(QStringLiteral(
        "^\\t\\t    Key range=(?:None|(\\d+)-(\\d+)), Velocity range=(?:None|(\\d+)-(\\d+))$"));
    // Matches each ", Name: value" pair, with an optional minus sign on the value.
    static const QRegularExpression fieldRe(QStringLiteral(", ([A-Za-z ]+): (-?\\d+)"));

    Dump dump;
    // Only Samples and Instruments lines are parsed; None covers the text before the first heading
    // and everything after the Presets heading.
    enum { None, Samples, Instruments } section = None;
    // Points at the zone being filled in the last instrument. It is cleared on each new instrument
    // and on a global region, so the fields of a global region are never written into a zone.
    DumpRegion* region = nullptr;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The heading test runs before the section's own patterns, so the lines after a heading
        // are read by the new section's rules.
        if (line.startsWith(QLatin1String("Samples (")))
            section = Samples;
        else if (line.startsWith(QLatin1String("Instruments (")))
            section = Instruments;
        else if (line.startsWith(QLatin1String("Presets (")))
            section = None;
        // Reused by each branch of the chain below; each test assigns it before checking hasMatch.
        QRegularExpressionMatch m;
        if (section == Samples) {
            if ((m = sampleRe.match(line)).hasMatch()) {
                DumpSample s;
                s.name = m.captured(1);
                s.rate = m.captured(2).toLongLong();
                s.pitch = m.captured(3).toLongLong();
                s.correction = m.captured(4).toLongLong();
                dump.samples.append(s);
            } else if ((m = pointsRe.match(line)).hasMatch() && !dump.samples.isEmpty()) {
                DumpSample& s = dump.samples.last();
                s.start = m.captured(1).toLongLong();
                s.end = m.captured(2).toLongLong();
                s.loopStart = m.captured(3).toLongLong();
                s.loopEnd = m.captured(4).toLongLong();
            }
        } else if (section == Instruments) {
            if ((m = instrumentRe.match(line)).hasMatch()) {
                dump.instruments.append({m.captured(1), {}});
                region = nullptr;
            } else if (line.startsWith(QLatin1String("\t\tGlobal Region"))) {
                region = nullptr;
            } else if (line.startsWith(QLatin1String("\t\tRegion ")) && !dump.instruments.isEmpty()) {
                dump.instruments.last().regions.append(DumpRegion());
                region = &dump.instruments.last().regions.last();
            } else if (region != nullptr && (m = regionSampleRe.match(line)).hasMatch()) {
                region->sample = m.captured(1);
                region->fineTune = m.captured(2).toInt();
                auto fields = fieldRe.globalMatch(m.captured(3));
                while (fields.hasNext()) {
                    const QRegularExpressionMatch f = fields.next();
                    const QString key = f.captured(1);
                    const qint64 value = f.captured(2).toLongLong();
                    // Only these four field names are kept; any other field on the line is
                    // ignored.
                    if (key == QLatin1String("Coarse Tune"))
                        region->coarseTune = int(value);
                    else if (key == QLatin1String("Overriding Root Key"))
                        region->rootKey = int(value);
                    else if (key == QLatin1String("Loop Start"))
                        region->loops = true, region->loopStart = value;
                    else if (key == QLatin1String("Loop End"))
                        region->loopEnd = value;
                }
            } else if (region != nullptr && (m = rangesRe.match(line)).hasMatch()) {
                // A "None" range leaves groups 1 and 2 (or 3 and 4) uncaptured, so the defaults
                // stand.
                if (m.hasCaptured(1)) {
                    region->keyLow = m.captured(1).toInt();
                    region->keyHigh = m.captured(2).toInt();
                }
                if (m.hasCaptured(3)) {
                    region->velocityLow = m.captured(3).toInt();
                    region->velocityHigh = m.captured(4).toInt();
                }
            }
        }
    }
    return dump;
}

// The first difference between the dump and what was read; "" when none.
QString compareSamples(const Dump& dump, const SF2_Document& doc)
{
    // The header counts must agree before the per-index comparison, since sample i of the document
    // is matched with line i of the dump.
    if (dump.samples.size() != doc.samples.size())
        return QStringLiteral("%1 samples, sf2dump %2").arg(doc.samples.size()).arg(dump.samples.size());
    for (int i = 0; i < dump.samples.size(); ++i) {
        const DumpSample& d = dump.samples[i];
        const SF2_Sample& s = *doc.samples[i];
        // Both lists hold eight values in the same order. The last pairs the decoded wave's point
        // count with sf2dump's end minus start, so a wrong slice of the pool shows even when the
        // header fields agree.
        const QList<qint64> ours{s.sampleRate, s.pitch, quint8(s.pitchCorrection), s.start, s.end,
                                 s.loopStart, s.loopEnd, s.wave.sampleLength()};
        const QList<qint64> theirs{d.rate, d.pitch, d.correction, d.start, d.end, d.loopStart, d.loopEnd,
                                   d.end - d.start};
        // The message reports the first mismatching index with the document's own toString of that
        // header.
        if (s.name != d.name || ours != theirs)
            return QStringLiteral("sample %1: %2 differs from sf2dump's %3").arg(i).arg(s.toString(), d.name);
    }
    return QString();
}

// Converts the bank with fromSF2 and compares, per instrument and per zone in order, both the raw
// keybanks and the converted samples with the dump. It returns at the first difference, or an
// empty string if none is found.
QString compareZones(const Dump& dump, SF2_Document& doc)
{
    SampleFile file;
    file.fromSF2(doc); // one instrument per instrument of the bank, in its order
    if (dump.instruments.size() != file.size())
        return QStringLiteral("%1 instruments, sf2dump %2").arg(file.size()).arg(dump.instruments.size());
    for (int i = 0; i < file.size(); ++i) {
        const DumpInstrument& d = dump.instruments[i];
        const SF2_Instrument& inst = doc.instruments[i];
        const Instrument& ours = *file[i];
        const QString where = QStringLiteral("instrument %1 '%2'").arg(i).arg(inst.name);
        // Both the bank's name and the converted instrument's name must match sf2dump's.
        if (inst.name != d.name || ours.name != d.name)
            return where + QStringLiteral(": sf2dump names it '%1'").arg(d.name);
        // The zone count is checked for the keybanks and for the converted samples alike, so a
        // zone dropped in conversion shows here.
        if (inst.keybanks.size() != d.regions.size() || ours.samples.size() != d.regions.size())
            return where + QStringLiteral(": %1 zones, sf2dump %2").arg(inst.keybanks.size()).arg(d.regions.size());
        for (int j = 0; j < d.regions.size(); ++j) {
            const DumpRegion& r = d.regions[j];
            // The keybank's sample is a header index; sampleAt maps it to the header that was
            // read.
            const SF2_Sample* s = doc.sampleAt(inst.keybanks[j].sample);
            const Sample& z = *ours.samples[j];
            // Turns sf2dump's semitones into the sample's scale centred at 64 and clamps it to
            // 0..127: -70 gives 0 and 12 gives 76, as in readsBank.
            const int coarse = qBound(0, r.coarseTune + 64, 127);
            // Turns cents into the sample's 1..127 scale. For -50: (-6300 + 12474) / 198 = 31,
            // plus 1 gives 32. For 50: 18774 / 198 = 94, plus 1 gives 95. For 0 it gives 64.
            const int fine = (r.fineTune * 126 + 12474) / 198 + 1;
            // A zone without an overriding root key takes the header's pitch, as importedSamples
            // shows with 72.
            const int root = r.rootKey != -1 ? r.rootKey : int(s->pitch);
            // The same order in both lists: the key and velocity ranges, then the root, coarse and
            // fine tune.
            const QList<qint64> got{z.keyLow, z.keyHigh, z.velocityLow, z.velocityHigh, z.rootKey, z.coarseTune,
                                    z.fineTune};
            const QList<qint64> want{r.keyLow, r.keyHigh, r.velocityLow, r.velocityHigh, root, coarse, fine};
            bool same = s->name == r.sample && got == want;
            // sf2dump shows the loop of every looping mode; a zone here loops
            // only in the mode that loops continuously.
            if (r.loops)
                same = same && z.loopStart == r.loopStart && z.loopEnd == r.loopEnd;
            else
                same = same && z.loopMode == Sample::LoopOff;
            // The message names the zone by index and by its sample's name.
            if (!same)
                return where + QStringLiteral(" zone %1 (%2) differs from sf2dump's").arg(j).arg(s->name);
        }
    }
    return QString();
}

} // namespace

class TestSoundFont : public QObject
{
    Q_OBJECT

private slots:
    void readsBank();
    void zonesGoToTheirInstruments_data();
    void zonesGoToTheirInstruments();
    void headersOfRateZero();
    void pointsOutsideThePool();
    void importedSamples();
    void texts();
    void agreesWithSf2dump_data();
    void agreesWithSf2dump();
};

// Loads the fixture bank and checks the header fields, the slice of the shared sample pool each
// header gets, and the generator values gathered into each keybank.
void TestSoundFont::readsBank()
{
    SF2_Document doc;
    QVERIFY(doc.loadFile(bankPath(QStringLiteral("bank.sf2"))));
    QCOMPARE(doc.name, QStringLiteral("Test Bank"));
    QCOMPARE(doc.samples.size(), 3);
    const SF2_Sample& a = *doc.samples[0];
    QCOMPARE(a.name, QStringLiteral("Ramp A"));
    QCOMPARE(a.sampleRate, 22050u);
    QCOMPARE(a.pitch, quint8(57));
    QCOMPARE(a.pitchCorrection, qint8(-7));
    // 2400 bytes for 1200 points: 16-bit mono, two bytes a point.
    QCOMPARE(a.data.size(), 2400);
    QCOMPARE(a.wave.sampleLength(), 1200);
    QCOMPARE(a.wave.getPoint(0, 1), 97 + 500 - 30000);
    const SF2_Sample& c = *doc.samples[2];
    QCOMPARE(c.start, 1592u);
    // A header's start counts points, so its data begins at byte 2 * 1592 of the pool and runs for
    // 64 two-byte points.
    QCOMPARE(c.data.bytes(), doc.sampleData.bytes().mid(2 * 1592, 2 * 64));

    // The global zone gives no keybank and none of its values; "Empty" owns
    // no zone, so Strings keeps both of its own.
    QCOMPARE(keybankCounts(doc), QStringList({"Piano:2", "Empty:0", "Strings:2"}));
    // Equals the zone counts above summed, 2 + 0 + 2.
    QCOMPARE(doc.ridevKeybanks(), 4);
    const SF2_Keybank& k1 = doc.instruments[0].keybanks[0];
    // The fields listed in the order of the expected list below.
    const QList<int> first{k1.sample, k1.loop, k1.velocityLow, k1.velocityHigh, k1.keyLow, k1.keyHigh, k1.pan,
                           k1.rootKey, k1.startOffset, k1.loopStartOffset, k1.loopEndOffset, k1.coarseTune,
                           k1.fineTune};
    // keyRange 0x3C24, pan -250, root key 55, offsets 2/10/-3, coarse -70
    // (limited), fine -50.
    QCOMPARE(first, QList<int>({0, 1, 0, 100, 36, 60, 32, 55, 2, 10, -3, 0, 32}));
    const SF2_Keybank& k2 = doc.instruments[0].keybanks[1];
    const QList<int> second{k2.sample, k2.loop, k2.velocityLow, k2.velocityHigh, k2.keyLow, k2.keyHigh, k2.pan,
                            k2.rootKey, k2.startOffset, k2.loopStartOffset, k2.loopEndOffset, k2.coarseTune,
                            k2.fineTune};
    // Sample mode 3 (loop with release) is no loop; pan 250, coarse 12, fine 50.
    QCOMPARE(second, QList<int>({2, 0, 101, 127, 61, 127, 95, -1, 0, 0, 0, 76, 95}));
    // First zone of Strings: it loops over keys 0 to 59 with a centred pan and coarse tune.
    const SF2_Keybank& k3 = doc.instruments[2].keybanks[0];
    QCOMPARE(QList<int>({k3.sample, k3.loop, k3.keyLow, k3.keyHigh, k3.pan, k3.coarseTune}),
             QList<int>({1, 1, 0, 59, 64, 64}));

    // Loading again starts from nothing.
    QVERIFY(doc.loadFile(bankPath(QStringLiteral("bank.sf2"))));
    // The counts match the first load rather than doubling.
    QCOMPARE(doc.samples.size(), 3);
    QCOMPARE(doc.ridevKeybanks(), 4);
}

// Each row gives the bag and generator counts as stored, and the zones per instrument once
// grouped.
void TestSoundFont::zonesGoToTheirInstruments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<int>("bags");
    QTest::addColumn<int>("gens");
    // The bank has 6 bags and 27 generators; the bank without the terminal record has one
    // generator fewer, 26.
    QTest::newRow("laid out as asked") << "bank.sf2" << QStringList{"Piano:2", "Empty:0", "Strings:2"} << 6 << 27;
    // Without its terminal record the last zone is still closed.
    QTest::newRow("no terminal generator")
        << "no-terminal.sf2" << QStringList{"Piano:2", "Empty:0", "Strings:2"} << 6 << 26;
    // Zones and generators with no instrument to own them.
    QTest::newRow("no instrument table") << "no-instruments.sf2" << QStringList() << 6 << 27;
    // Generators with no zone to own them.
    QTest::newRow("no zone table") << "no-bags.sf2" << QStringList{"Piano:0", "Empty:0", "Strings:0"} << 0 << 27;
}

// Whatever the instrument and zone tables hold, the three sample headers are always read.
void TestSoundFont::zonesGoToTheirInstruments()
{
    QFETCH(QString, file);
    QFETCH(QStringList, counts);
    SF2_Document doc;
    QVERIFY(doc.loadFile(bankPath(file)));
    QTEST(int(doc.bags.size()), "bags");
    QTEST(int(doc.gens.size()), "gens");
    QCOMPARE(keybankCounts(doc), counts);
    QCOMPARE(doc.samples.size(), 3);
}

// The document holds 3 of the 4 headers, and index keeps the header number, so samples[1] is
// header 2. All 5 zones stay as keybanks, but sampleAt gives nothing for the rate-zero header and
// for index 99, so the imported instrument ends up with three samples.
void TestSoundFont::headersOfRateZero()
{
    // Headers 0, 2 and 3 have sounds; header 1 has rate 0, and zones name
    // 0, 2, 3, 1 and a header past the table.
    SF2_Document doc;
    QVERIFY(doc.loadFile(bankPath(QStringLiteral("rate-zero.sf2"))));
    QCOMPARE(doc.samples.size(), 3);
    QCOMPARE(doc.samples[1]->index, 2);
    QCOMPARE(doc.instruments[0].keybanks.size(), 5);
    QVERIFY(doc.sampleAt(1) == nullptr);
    QVERIFY(doc.sampleAt(99) == nullptr);
    QCOMPARE(doc.sampleAt(3)->name, QStringLiteral("Third"));

    SampleFile file;
    file.fromSF2(doc);
    QCOMPARE(file.size(), 1);
    QList<int> rates, lengths;
    for (const Sample* s : file[0]->samples) {
        rates << int(s->rate);
        lengths << s->sampleLength();
    }
    // Rates and lengths in zone order, from headers 0, 2 and 3.
    QCOMPARE(rates, QList<int>({11025, 22050, 44100}));
    QCOMPARE(lengths, QList<int>({40, 50, 60}));
    QCOMPARE(file.ridevSamples(), 3);
}

// The document still lists every header, but the ones with bad points get neither data nor a wave.
void TestSoundFont::pointsOutsideThePool()
{
    // Byte offsets past 2^32, an end past the pool, an end before the start:
    // each header stays, without sound.
    SF2_Document doc;
    QVERIFY(doc.loadFile(bankPath(QStringLiteral("bad-points.sf2"))));
    QStringList got;
    for (const SF2_Sample* s : doc.samples)
        got << QStringLiteral("%1:%2:%3").arg(s->name).arg(s->data.size()).arg(s->wave.sampleLength());
    QCOMPARE(got, QStringList({"Good:60:30", "Huge:0:0", "Past:0:0", "Backward:0:0"}));
}

// Loading a bank into a file that already holds "Zither" keeps it beside the bank's three
// instruments. The list comes out in name order, with the empty instrument included.
void TestSoundFont::importedSamples()
{
    SampleFile file;
    file.append(new Instrument(QStringLiteral("Zither")));
    QVERIFY(file.fromFile(bankPath(QStringLiteral("bank.sf2"))));
    QStringList names;
    for (const Instrument* i : std::as_const(file))
        names << QStringLiteral("%1:%2").arg(i->name).arg(i->samples.size());
    QCOMPARE(names, QStringList({"Empty:0", "Piano:2", "Strings:2", "Zither:0"}));
    // The 2 + 0 + 2 zones, with nothing from Zither.
    QCOMPARE(file.ridevSamples(), 4);

    // file[1] is Piano in the list above.
    const Sample& a = *file[1]->samples[0];
    QCOMPARE(a.rate, 22050.0);
    QCOMPARE(a.bits, 16);
    QCOMPARE(a.channels, 1);
    QCOMPARE(a.sampleLength(), 1200);
    // loopMode 1 is the looping zone. loopStart is the header loop at 1000 plus 10, and loopEnd is
    // 1150 minus 3.
    const QList<int> zone{a.rootKey, a.keyHigh, a.keyLow, a.velocityHigh, a.velocityLow, a.volume, a.pan,
                          a.loopMode, a.startOffset, a.loopStart, a.loopEnd, a.coarseTune, a.fineTune};
    // The loop starts 1000 points into the sample, and the zone moves it on
    // by 10 and its end back by 3.
    QCOMPARE(zone, QList<int>({55, 60, 36, 100, 0, 127, 32, 1, 2, 1010, 1147, 0, 32}));
    // A zone without a root key takes the header's pitch.
    const Sample& c = *file[1]->samples[1];
    QCOMPARE(c.rootKey, 72);
    // Sample mode 3 imports as no loop.
    QCOMPARE(c.loopMode, int(Sample::LoopOff));
    // The loop points are kept even when the loop is off.
    QCOMPARE(QList<int>({c.loopStart, c.loopEnd}), QList<int>({8, 60}));
}

// PrintGenerator names known generator numbers and prints any other number, unused or negative, as
// the number itself. toString lays out a header's fields on one line.
void TestSoundFont::texts()
{
    const QList<QPair<int, QString>> names{
        {0, "startAddrsOffset"}, {13, "modLfoToVolume"}, {14, "14"}, {17, "pan"}, {20, "20"},
        {21, "delayModLFO"}, {40, "keynumToVolEnvDecay"}, {41, "41"}, {42, "42"}, {43, "keyRange"},
        {48, "initialAttenuation"}, {49, "49"}, {52, "fineTune"}, {53, "53"}, {54, "sampleModes"}, {55, "55"},
        {58, "overridingRootKey"}, {59, "59"}, {-1, "-1"}};
    for (const auto& [oper, name] : names)
        QCOMPARE(PrintGenerator(oper), name);

    SF2_Sample s;
    s.name = QStringLiteral("Bell");
    s.sampleRate = 44100;
    s.sampleLink = 3;
    s.start = 100;
    s.end = 90;
    s.loopStart = 95;
    s.loopEnd = 99;
    // size is end minus start, 90 - 100 = -10, printed even though it is negative.
    QCOMPARE(s.toString(), QStringLiteral(">'Bell' rate=44100 link=3 type=monoSample size=-10 pos=100-90 loop=95-99"));
    s.sampleType = SF2_Sample::LinkedSample;
    QVERIFY(s.toString().contains(QStringLiteral(" type=linkedSample ")));
    // A type with no name is printed as its decimal value, 0x8001 = 32769.
    s.sampleType = 0x8001;
    QVERIFY(s.toString().contains(QStringLiteral(" type=32769 ")));
}

void TestSoundFont::agreesWithSf2dump_data()
{
    // One row for the system bank and one for the fixture bank.
    QTest::addColumn<QString>("path");
    QTest::newRow("TimGM6mb.sf2") << QString::fromLatin1(TimGM6mb);
    QTest::newRow("bank.sf2") << bankPath(QStringLiteral("bank.sf2"));
}

void TestSoundFont::agreesWithSf2dump()
{
    QFETCH(QString, path);
    // Without the tool the row is skipped, like a missing bank below.
    REQUIRE_TOOL(sf2dump, "sf2dump");
    REQUIRE_PART(QFileInfo::exists(path),
                 path + QStringLiteral(" is missing (tools/deps installs timgm6mb-soundfont)"));
    QString error;
    // A null result means the run failed, with the reason in error.
    const QByteArray out = run(sf2dump, {path}, &error);
    QVERIFY2(!out.isNull(), qPrintable(error));
    // The dump is decoded as Latin-1 before parsing.
    const Dump dump = parseSf2dump(QString::fromLatin1(out));
    // Guards against a dump the patterns no longer match, which would otherwise compare empty with
    // empty.
    QVERIFY(!dump.samples.isEmpty() && !dump.instruments.isEmpty());

    SF2_Document doc;
    // The same file is read by the document, and the samples are compared before the zones.
    QVERIFY(doc.loadFile(path));
    const QString samples = compareSamples(dump, doc);
    QVERIFY2(samples.isEmpty(), qPrintable(samples));
    const QString zones = compareZones(dump, doc);
    QVERIFY2(zones.isEmpty(), qPrintable(zones));
}

ORVANE_TEST_GUILESS_MAIN(TestSoundFont)
#include "tst_soundfont.moc"
