// The instrument's table resource: it is what its generator writes, every
// section is well formed and of the size the instrument needs, the bank sets
// agree with each other and with the bank name sections, the lines the
// instrument's data fixes stand as written, and the effect document parses.
#include "DeviceBank.h"
#include "DeviceTable.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VeskRig.h"
#include "XmlDocument.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace {

// The directory comes from the ORVANE_SOURCE_DIR macro, a string literal joined to "/" at compile
// time, so the result is a path into the source tree and not into the build's resources.
QString sourceFile(const QString& relative)
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/") + relative;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // test isEmpty() to catch both.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One section as the file writes it: control keys and numbered lines in
// file order.
struct RawSection
{
    QString title;
    QMap<QString, QString> controls;  // Size, Hex, Ridev, Name
    QList<QPair<int, QString>> lines; // key, value
    QStringList badLines;             // neither control nor numbered line
};

// Lines are split only at "\r\n", so a bare "\n" stays inside a line. Blank lines and ';' comments
// are skipped, and a line before the first "[...]" header makes the whole result empty, which the
// isEmpty checks in initTestCase then catch.
QList<RawSection> rawSections(const QByteArray& bytes)
{
    QList<RawSection> sections;
    for (const QString& line : QString::fromLatin1(bytes).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The title is the text between the brackets, so "[MODES]" gives "MODES".
            sections.append(RawSection{line.mid(1, line.size() - 2), {}, {}, {}});
            continue;
        }
        if (sections.isEmpty())
            return {};
        RawSection& s = sections.last();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool number = false;
        // A numbered line needs an integer left of its first '='. For "25=127,Drums" the key is 25
        // and the value "127,Drums". A line that starts with '=' or has no '=' gets key -1 and
        // number stays false.
        const int key = eq > 0 ? line.left(eq).toInt(&number) : -1;
        if (number)
            s.lines.append({key, line.mid(eq + 1)});
        else if (eq > 0 && QStringList({"Size", "Hex", "Ridev", "Name"}).contains(line.left(eq)))
            s.controls.insert(line.left(eq), line.mid(eq + 1));
        else
            s.badLines.append(line);
    }
    return sections;
}

const QRegularExpression& decimalByte()
{
    // Two or three digits with no range check: "5" fails, while "05", "127" and even "999" pass.
    static const QRegularExpression re(QStringLiteral("^\\d{2,3}$"));
    return re;
}

const QRegularExpression& hexByte()
{
    // Exactly two upper-case hex digits, so "0f" or "F" fail.
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{2}$"));
    return re;
}

// The numeric fields of a table line are what the section's Size and Hex
// say, and its text holds no comma (the reader would take it for a field).
bool wellFormedTableLine(const QString& value, int size, bool hex)
{
    // Traced by shape: "01 ModWheel" has no comma and only needs to be non-empty; with Size 1,
    // "2,USR" needs one value of 1 to 3 digits (1 to 2 hex); "3FFF,none" is a whole 16-bit hex
    // value; otherwise "01,08,Large Hall" needs two byte fields and text.
    const QStringList fields = value.split(QLatin1Char(','));
    if (fields.size() == 1)
        return !value.isEmpty();
    const QRegularExpression& byte = hex ? hexByte() : decimalByte();
    if (size == 1)
        return fields.size() == 2 &&
               fields.at(0).contains(QRegularExpression(hex ? "^[0-9A-F]{1,2}$" : "^\\d{1,3}$"));
    // This check runs for any Size other than 1, so a four-character first field such as "0004" in
    // "0004,InsA-P1" is taken as one hex word even in a section whose other lines use two byte
    // fields.
    if (fields.at(0).size() == 4)
        return fields.size() == 2 &&
               fields.at(0).contains(QRegularExpression(QStringLiteral("^[0-9A-F]{4}$")));
    return fields.size() == 3 && fields.at(0).contains(byte) && fields.at(1).contains(byte);
}

enum Kind
{
    Table,      // a value table
    SetOfBanks, // banks by MSB, LSB and name
    BankNames,  // the patch names of a preset bank
    BankSize    // a user bank: its size only
};

// The value of a table entry written "HH,LL" in hex.
constexpr int typeValue(int hh, int ll)
{
    // The low part takes seven bits: typeValue(0x01, 0x02) is 130, typeValue(0x05, 0x00) is 640,
    // and typeValue(0x02, 0x48) is 256 + 72 = 328.
    return hh * 128 + ll;
}

// Every section of the file with its kind and size. min -1: exactly count
// entries; otherwise at least min. banks: the banks the set must hold, in
// order, where the instrument fixes them. values: values the table must offer.
struct Described
{
    QString section;
    Kind kind;
    int count;
    int min;
    QStringList banks;
    QList<int> values;
};

// The same list drives the rows of crossCheck, the title comparison in everySectionDescribed, and
// crossCheck's test for which instrument sections are bank sets.
QList<Described> describedSections()
{
    QList<Described> list;
    // With the default min of -1 the section needs exactly count keys. Passing count -1 and a min,
    // as for ARPType, asks only for at least min keys.
    const auto table = [&list](const char* name, int count, int min = -1, QList<int> values = {}) {
        list.append({QString::fromLatin1(name), Table, count, min, {}, values});
    };
    table("MODES", 4, -1, {0, 1, 2, 3});
    table("CHANNELS", 17, -1, {0, 15});
    table("CATEGORIES", 17);
    table("CATEGORIES_FULL", 49);
    table("WaveTypes", 2, -1, {0, 1});
    table("WaveTypes2", 2, -1, {0, 2});
    table("WaveList", 1860);
    table("DrumWaveList", 1860);
    // The two values are the first and last of 1024 entries, 0 and 1023.
    table("UserWaveList", 1024, -1, {0x0000, 0x03FF});
    table("CTRL_DEST", 69);
    table("ARPType", -1, 2044, {0x3FFF});
    table("Detune", 256, -1, {0, 255});
    table("CONTROLLERS", -1, 2);
    table("OUTPUT", -1, 26);
    table("FILTERS", -1, 10);
    // With the effect types the initial patches hold: reverb 01 02, chorus
    // 05 00, no insertion effect, master effect 02 48.
    table("REVERB_TYPES", -1, 2,
          {typeValue(0x01, 0x02), typeValue(0x01, 0x00), typeValue(0x01, 0x30), typeValue(0x01, 0x40)});
    table("CHORUS_TYPES", -1, 2, {typeValue(0x05, 0x00)});
    table("INSFX_TYPES", -1, 117, {0, typeValue(0x01, 0x00), typeValue(0x02, 0x00), typeValue(0x0A, 0x40)});
    table("MASTER_FX_TYPES", -1, 2, {typeValue(0x02, 0x48)});
    // The value lists of the panel layouts.
    for (int n = 1; n <= 27; ++n)
        table(qPrintable(QStringLiteral("TABLE_%1").arg(n)), -1, 2);

    // With named banks the count is their number and their order is checked. With an empty list
    // only the given count is checked.
    const auto set = [&list](const char* name, QStringList banks, int count = -1) {
        list.append({QString::fromLatin1(name),
                     SetOfBanks,
                     banks.isEmpty() ? count : int(banks.size()),
                     -1,
                     banks,
                     {}});
    };
    set("VOICES", {"PRE1", "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "GM", "USER1", "USER2", "DR:GM", "DR:PRE",
                   "DR:USR"});
    set("VOICES_USER", {"USER1", "USER2"});
    set("DRUMS_USER", {"DR:USR"});
    set("PLG_USER", {"P1-USER", "P2-USER", "P3-USER"});
    set("PERFORMANCES", {"PERF"});
    set("MASTERS", {"MASTER"});
    set("VOICES_USER_ALL", {"USER1", "USER2", "DR:USR", "P1-USER", "P2-USER", "P3-USER"});
    set("USER_BANKS", {}, 8);
    set("MULTIS", {}, 1);
    set("VOICES_NODRUM", {}, 9);
    set("DRUMS", {}, 3);
    set("MIX_VOICES", {}, 13);

    const auto bank = [&list](const char* name, Kind kind, int count) {
        list.append({QString::fromLatin1(name), kind, count, -1, {}, {}});
    };
    // Preset banks carry 128 numbered name lines. User banks are BankSize sections that give only
    // a Ridev and, as crossCheck requires, no numbered lines.
    for (const char* name : {"PRE1", "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "GM", "DR:GM", "DR:PRE"})
        bank(name, BankNames, 128);
    for (const char* name : {"USER1", "USER2", "PERF", "MASTER", "MIX"})
        bank(name, BankSize, 128);
    bank("DR:USR", BankSize, 32);
    for (const char* name : {"P1-USER", "P2-USER", "P3-USER"})
        bank(name, BankSize, 64);
    bank("MIX VOICE", BankSize, 16);
    return list;
}

} // namespace

// Declaring the metatype lets Kind serve as a QTest column and be read with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestDataIni : public QObject
{
    Q_OBJECT

    QList<RawSection> generic;
    // Parsed once in initTestCase from the built-in resources; every test reads these lists and
    // none changes them.
    QList<RawSection> instrument;
    // Built after resetVeskTest and dropped in cleanupTestCase; crossCheck and categories read
    // their tables from it.
    std::unique_ptr<Vesk> vesk;

private slots:
    void initTestCase()
    {
        generic = rawSections(fileBytes(QStringLiteral(":/orvane/data/data.ini")));
        instrument = rawSections(fileBytes(QStringLiteral(":/vesk/data/data_ES.ini")));
        QVERIFY(!generic.isEmpty());
        QVERIFY(!instrument.isEmpty());
        resetVeskTest();
        vesk = std::make_unique<Vesk>();
    }

    void cleanupTestCase() { vesk.reset(); }

    void regenerates()
    {
        // The generator runs into a temporary directory. Its output must then match both the file
        // in the source tree and the compiled resource, so changing any one of the three alone
        // fails here.
        REQUIRE_TOOL(python, "python3");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("data_ES.ini"));
        QProcess gen;
        gen.start(python, {sourceFile(QStringLiteral("tools/gen_data_es_ini.py")), out});
        // -1 waits with no timeout.
        QVERIFY(gen.waitForFinished(-1));
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());
        const QByteArray generated = fileBytes(out);
        QVERIFY(!generated.isEmpty());
        QVERIFY2(generated == fileBytes(sourceFile(QStringLiteral("resources/vesk/data/data_ES.ini"))),
                 "the committed data_ES.ini differs from the generator's output");
        QVERIFY2(generated == fileBytes(QStringLiteral(":/vesk/data/data_ES.ini")),
                 "the built-in data_ES.ini differs from the generator's output");
        // Any byte outside printable ASCII other than CR and LF fails. With a signed char, bytes
        // above 0x7F are negative and fail the first test as well.
        for (const char c : generated)
            QVERIFY2((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n', "not printable ASCII");
        // Equal counts mean every LF follows a CR, which rawSections relies on when it splits only
        // at "\r\n".
        QCOMPARE(generated.count("\r\n"), generated.count('\n'));
    }

    void crossCheck_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("min");
        QTest::addColumn<QStringList>("banks");
        QTest::addColumn<QList<int>>("values");
        // One row per described section, named after it.
        for (const Described& d : describedSections())
            QTest::newRow(d.section.toLatin1().constData())
                << d.section << d.kind << d.count << d.min << d.banks << d.values;
    }

    void crossCheck()
    {
        QFETCH(QString, section);
        QFETCH(Kind, kind);
        QFETCH(int, count);
        QFETCH(int, min);
        QFETCH(QStringList, banks);
        QFETCH(QList<int>, values);

        // Once across both files: a second section of the name would replace
        // the first whole.
        QList<const RawSection*> found;
        // Both files are searched together, so a name that appears in both, or twice in one, fails
        // the count of one.
        for (const QList<RawSection>* file : {&generic, &instrument}) {
            for (const RawSection& s : *file) {
                if (s.title == section)
                    found.append(&s);
            }
        }
        QCOMPARE(found.size(), 1);
        const RawSection& s = *found.first();
        QVERIFY2(s.badLines.isEmpty(), qPrintable(s.badLines.join(QLatin1Char('\n'))));

        // Keys 0..Ridev-1, each once, in order.
        const int ridev = s.controls.value(QStringLiteral("Ridev")).toInt();
        if (min == -1)
            QCOMPARE(ridev, count);
        else
            QVERIFY(ridev >= min);
        QCOMPARE(int(s.lines.size()), kind == BankSize ? 0 : ridev);
        // Lines keep file order, so key i at position i means keys 0 to Ridev-1 ascend with no gap
        // or repeat. givenLines relies on this when it indexes lines by key.
        for (int i = 0; i < s.lines.size(); ++i)
            QCOMPARE(s.lines.at(i).first, i);

        Vesk& device = *vesk;
        // The short category names, against which BankNames prefixes are checked.
        const QStringList shorts = [&device] {
            QStringList list;
            for (const TableData& entry : *device.createTable(QStringLiteral("CATEGORIES")))
                list << entry.text;
            return list;
        }();

        if (kind == Table) {
            // An absent or zero Size counts as 1 and an absent Hex as decimal.
            const int size = qMax(1, s.controls.value(QStringLiteral("Size")).toInt());
            const bool hex = s.controls.value(QStringLiteral("Hex")).toInt() != 0;
            for (const auto& line : s.lines)
                QVERIFY2(wellFormedTableLine(line.second, size, hex), qPrintable(line.second));
            // Read by our own reader: one entry per line, values distinct.
            const DeviceTable* t = device.createTable(section);
            QCOMPARE(int(t->size()), ridev);
            QSet<int> seen;
            // Every value is distinct; a missing required value is reported in hex.
            for (const TableData& entry : *t) {
                QVERIFY2(!seen.contains(entry.value), qPrintable(entry.text));
                seen.insert(entry.value);
                QVERIFY(!entry.text.isEmpty());
            }
            for (int value : values)
                QVERIFY2(seen.contains(value), qPrintable(QString::number(value, 16)));
        } else if (kind == SetOfBanks) {
            QStringList names;
            // Each set line is "MSB,LSB,name" in decimal, as in "63,08,USER1".
            for (const auto& line : s.lines) {
                const QStringList fields = line.second.split(QLatin1Char(','));
                QCOMPARE(fields.size(), 3);
                QVERIFY(fields.at(0).contains(decimalByte()) && fields.at(1).contains(decimalByte()));
                names << fields.at(2);
            }
            if (!banks.isEmpty())
                QCOMPARE(names, banks);
            // Every bank of every set has one name and one word, and a
            // section of its own.
            const ::BankSet loaded(&device, section);
            const QList<Described> list = describedSections();
            QCOMPARE(int(loaded.size()), ridev);
            // For each loaded bank, every line in any bank-set section with the same MSB<<8|LSB
            // word must carry this bank's name, and every other line a different name. For
            // "63,08,USER1" the word is 63*256+8 = 16136. So one name stands for one word across
            // all sets.
            for (const auto& b : loaded) {
                for (const RawSection& other : instrument) {
                    const bool isSet = std::any_of(list.cbegin(), list.cend(), [&other](const Described& d) {
                        return d.kind == SetOfBanks && d.section == other.title;
                    });
                    if (!isSet)
                        continue;
                    for (const auto& line : other.lines) {
                        const QStringList f = line.second.split(QLatin1Char(','));
                        // Malformed lines are skipped here; the row of their own set reports them.
                        if (f.size() != 3 || !f.at(0).contains(decimalByte()))
                            continue;
                        const unsigned short word =
                            static_cast<unsigned short>(f.at(0).toInt() << 8 | f.at(1).toInt());
                        if (word == b->bankWord())
                            QCOMPARE(f.at(2), b->name());
                        else
                            QVERIFY2(f.at(2) != b->name(), qPrintable(other.title + ": " + f.at(2)));
                    }
                }
                // Each bank needs exactly one instrument section under its name, such as the
                // BankSize section "USER1".
                QVERIFY2(std::count_if(instrument.cbegin(), instrument.cend(),
                                       [&b](const RawSection& r) { return r.title == b->name(); }) == 1,
                         qPrintable(b->name()));
            }
            // 480 is the sum of the sizes described for its six banks: 128 + 128 + 32 + 3 * 64.
            if (section == QLatin1String("VOICES_USER_ALL"))
                QCOMPARE(loaded.ridevPatchesCount(), 480);
            if (section == QLatin1String("USER_BANKS"))
                QCOMPARE(loaded.ridevPatchesCount(), 736);
        } else if (kind == BankNames) {
            // A name line is "category:name", as in "Ap:ConcertGnd": a non-empty short category,
            // then 1 to 10 characters with no comma.
            for (const auto& line : s.lines) {
                const qsizetype colon = line.second.indexOf(QLatin1Char(':'));
                QVERIFY2(colon > 0, qPrintable(line.second));
                QVERIFY2(shorts.contains(line.second.left(colon)), qPrintable(line.second));
                const QString name = line.second.mid(colon + 1);
                QVERIFY2(!name.isEmpty() && name.size() <= 10 && !name.contains(QLatin1Char(',')),
                         qPrintable(line.second));
            }
        }
    }

    // No section is left undescribed, and none stands twice in the two files.
    void everySectionDescribed()
    {
        // The sorted instrument titles must equal the sorted described names, so no instrument
        // section goes unchecked and no description lacks a section. The generic file's titles
        // join only for the repeat check.
        QStringList described;
        for (const Described& d : describedSections())
            described << d.section;
        QStringList titles;
        for (const RawSection& s : instrument)
            titles << s.title;
        QStringList sorted = titles;
        sorted.sort();
        described.sort();
        QCOMPARE(sorted, described);
        for (const RawSection& s : generic)
            titles << s.title;
        // removeDuplicates returns how many it removed, so 0 means no title repeats across the two
        // files.
        QCOMPARE(titles.removeDuplicates(), 0);
    }

    // What the instrument's data gives word for word.
    void givenLines_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("line");

        // Each pair is a section and a full "key=value" line as the file must hold it.
        const char* const lines[][2] = {
            {"GM", "0=Ap:ConcertGnd"},
            {"CONTROLLERS", "1=01 ModWheel"},
            {"OUTPUT", "25=127,Drums"},
            {"FILTERS", "9=10,BPFw"},
            {"CATEGORIES_FULL", "0=00,00,--"},
            {"CATEGORIES_FULL", "1=01,01,Ap|Ap:A.PIANO"},
            {"CATEGORIES_FULL", "14=05,02,Ba|Ba:E.BASS"},
            {"CATEGORIES_FULL", "36=12,03,Cp|Cp:PERC."},
            {"CATEGORIES_FULL", "48=16,03,Co|Co:OTHER"},
            {"VOICES", "7=63,08,USER1"},
            {"VOICES", "9=127,00,DR:GM"},
            {"PLG_USER", "0=63,24,P1-USER"},
            {"REVERB_TYPES", "1=01,08,Large Hall"},
            {"CHORUS_TYPES", "1=01,00,Reverb|Hall 1"},
            {"INSFX_TYPES", "116=0F,78,Misc|DynamFilter"},
            {"Detune", "255=00,FF,12.7"},
            {"ARPType", "2043=3FFF,none"},
            {"WaveList", "0=0000,-- SinTest"},
            {"WaveList", "1=0001,Ap|Ap GrndStSw1"},
            {"DrumWaveList", "0=0000,-- SinTest"},
            {"UserWaveList", "1023=03FF,User 1024"},
            {"WaveTypes2", "1=2,USR"},
            {"CTRL_DEST", "4=0004,InsA-P1"},
            {"CTRL_DEST", "35=0023,InsB-P16"},
        };
        for (const auto& l : lines)
            QTest::newRow(QStringLiteral("%1 %2").arg(l[0], l[1]).toLatin1().constData()) << l[0] << l[1];
    }

    void givenLines()
    {
        QFETCH(QString, section);
        QFETCH(QString, line);
        // Only the instrument file is searched, and the first section with the title is taken. For
        // "2043=3FFF,none", lines[2043] must hold "3FFF,none"; indexing by key is valid because
        // crossCheck proved keys equal positions.
        for (const RawSection& s : instrument) {
            if (s.title != section)
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const int key = line.left(eq).toInt();
            QVERIFY(key < s.lines.size());
            QCOMPARE(s.lines.at(key).second, line.mid(eq + 1));
            return;
        }
        QFAIL("no such section");
    }

    void categories()
    {
        Vesk& device = *vesk;
        QStringList texts;
        for (const TableData& entry : *device.createTable(QStringLiteral("CATEGORIES")))
            texts << entry.text;
        QCOMPARE(texts, QStringList({"--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp", "Ld", "Pd", "Sc",
                                     "Cp", "Dr", "Se", "Me", "Co"}));
        // Each full name is filed under its short name.
        for (const TableData& entry : *device.createTable(QStringLiteral("CATEGORIES_FULL"))) {
            // A value of 1539, or 12*128+3, gives main 12, which is "Cp" in texts, and sub 3.
            const int main = entry.value / 128;
            // Value 0 is the "--" entry, which has no main category to match.
            if (entry.value == 0)
                continue;
            QCOMPARE(entry.path, texts.at(main));
            QVERIFY(entry.text.startsWith(texts.at(main) + QLatin1Char(':')));
            QVERIFY(entry.value % 128 >= 1 && entry.value % 128 <= 3);
        }
    }

    void effectDocument()
    {
        // The effect document must pass two readers: the project's XmlDocument, which must also
        // find the "Effects Parameters" section, and QXmlStreamReader read to the end.
        const QByteArray bytes = fileBytes(QStringLiteral(":/vesk/data/effects_ES.xml"));
        XmlDocument ours;
        QVERIFY2(ours.loadData(bytes), qPrintable(ours.errorString()));
        QVERIFY(ours.findElement(QStringLiteral("section"), QStringLiteral("name"),
                                 QStringLiteral("Effects Parameters")));
        QXmlStreamReader standard(bytes);
        while (!standard.atEnd())
            standard.readNext();
        QVERIFY2(!standard.hasError(), qPrintable(standard.errorString()));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestDataIni)
#include "tst_dataini.moc"
