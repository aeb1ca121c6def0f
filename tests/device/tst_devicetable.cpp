/*
 * Tests how DeviceTable turns the entries of an ini section into indexed entries, each with a
 * value, a text and a path, then checks the generic data.ini resource. The fixture is loaded once
 * into m_ini and read by lines and missingSource. It covers how a table line is parsed under the
 * Size, Hex and Name keys, how the entry count follows Ridev, how a missing source empties the
 * table, how bar-separated tokens fill it, and lookup by value and text. The generic resource must
 * match its generator's output byte for byte, use CRLF line form, and hold texts that follow the
 * rules in genericText.
 */
#include "DeviceTable.h"
#include "IniFile.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Lines as the instrument's resources write them, and the odd shapes a
// hand-edited or damaged file may hold.
const char* const TableFixture = R"(; tables of a test instrument
[PAN]
Size=1
Ridev=128
64=C

[GM]
Ridev=1
0=Ap:ConcertGnd

[CONTROLLERS]
Size=1
Ridev=2
1=01 ModWheel

[OUTPUT]
Size=1
Ridev=26
25=127,Drums

[FILTERS]
Size=1
Ridev=10
9=10,BPFw

[CATEGORIES_FULL]
Size=2
Ridev=2
1=01,01,Ap|Ap:A.PIANO

[VOICES]
Size=2
Ridev=10
9=127,00,DR:GM

[REVERB_TYPES]
Size=2
Hex=1
Ridev=2
1=01,08,Large Hall

[CHORUS_TYPES]
Size=2
Hex=1
Ridev=2
1=01,00,Reverb|Hall 1

[INSFX_TYPES]
Size=2
Hex=1
Ridev=117
116=0F,78,Misc|DynamFilter

[Detune]
Size=2
Hex=1
Ridev=256
255=00,FF,12.7

[ARPType]
Size=2
Hex=1
Ridev=2044
2043=3FFF,none

[WaveList]
Size=2
Hex=1
Ridev=2
1=0001,Ap|Ap GrndStSw1

[Odd]
Size=1
Ridev=8
0=,x,y
1=300,Big
2=7F,Decimal section
3=a||b
4=a|b|
5=1,Two,Parts
7=Seven

[Wide]
Size=2
Ridev=2
0=1000,Wave
1=10,20,Decimal pair

[Board]
Name=VER150-AN
Size=1
Ridev=1
0=01,02,Board bank

[SizeZero]
Size=0
Ridev=1
0=200,Size one

[HexOne]
Size=1
Hex=1
Ridev=1
0=FF,Max

[SizeThree]
Size=3
Ridev=2
0=5,Unreadable
1=No comma
)";

QString sourcePath(const QString& relative)
{
    // Adjacent string literals are joined at compile time, so ORVANE_SOURCE_DIR must expand to a
    // string literal.
    return QStringLiteral(ORVANE_SOURCE_DIR "/") + relative;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the comparisons in genericDataRegenerates
    // fail rather than crash.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The order matters: genericDataForm compares it with the section titles in the order the file
// lists them.
const QStringList GenericSections = {QStringLiteral("BankNo"), QStringLiteral("ProgramNo"),
                                     QStringLiteral("off127"), QStringLiteral("PAN"),
                                     QStringLiteral("NOTENAME")};

// The text each generic table gives entry i, written out from the rules.
QString genericText(const QString& section, int i)
{
    // Each call runs through the names in turn, and any section not named falls through to note
    // names, which is the NOTENAME rule. For example, BankNo 5 gives "005", zero-padded to width
    // 3.
    if (section == QLatin1String("BankNo"))
        return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    // ProgramNo counts from one: entry 0 gives "001" and entry 127 gives "128".
    if (section == QLatin1String("ProgramNo"))
        return QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
    if (section == QLatin1String("off127"))
        return i == 0 ? QStringLiteral("off") : QString::number(i);
    if (section == QLatin1String("PAN")) {
        // Pan counts away from the centre at 64: entry 0 gives "L64", 63 gives "L1", 65 gives "R1"
        // and 127 gives "R63".
        if (i < 64)
            return QStringLiteral("L%1").arg(64 - i);
        return i == 64 ? QStringLiteral("C") : QStringLiteral("R%1").arg(i - 64);
    }
    static const QStringList names = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const QString name = names[i % 12];
    // The octave starts at -2 for entry 0, so entry 60 gives "C 3" and entry 127 (127 / 12 = 10,
    // and 10 - 2 = 8) gives "G 8".
    const int octave = i / 12 - 2;
    // Only a sharp with a minus sign drops the space: entry 1 gives "C#-2", but entry 0 gives "C
    // -2" and entry 25 gives "C# 0".
    const bool tight = name.endsWith(QLatin1Char('#')) && octave < 0;
    return name + (tight ? QString() : QStringLiteral(" ")) + QString::number(octave);
}

} // namespace

class TestDeviceTable : public QObject
{
    Q_OBJECT

private:
    // Filled once from TableFixture before any test and only read afterwards, so the row-driven
    // tests share it.
    IniFile m_ini;

private slots:
    void initTestCase() { m_ini.loadText(QString::fromLatin1(TableFixture)); }

    void entry()
    {
        // A default entry stands for "no entry": its value is -1, and converting it to int gives
        // that value.
        const TableData none;
        QCOMPARE(none.value, -1);
        QCOMPARE(int(none), -1);
        QVERIFY(none.text.isEmpty() && none.path.isEmpty());

        // Without a path, the full name is only the text. Once a path is set, the path and the
        // text are joined by a bar.
        TableData hall(136, QStringLiteral("Hall 1"));
        QCOMPARE(int(hall), 136);
        QCOMPARE(hall.fullPathName(), QStringLiteral("Hall 1"));
        QCOMPARE(hall.toString(), QStringLiteral("136 = Hall 1"));
        hall.path = QStringLiteral("Reverb|Large");
        QCOMPARE(hall.fullPathName(), QStringLiteral("Reverb|Large|Hall 1"));

        // Parsing resets the entry, also when there is nothing to read.
        hall.ParseIniLine(nullptr, 0, 1, 0);
        // The existing values 136, "Hall 1" and "Reverb|Large" must all be gone after parsing the
        // null line.
        QCOMPARE(hall.value, -1);
        QVERIFY(hall.text.isEmpty() && hall.path.isEmpty());
    }

    void lines_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");

        // Each row names a fixture section, an index in it, and the value, text and path expected
        // there. Here the size 1 field is the whole text "C", which has no comma, so the value is
        // the key 64.
        QTest::newRow("plain text, size 1") << "PAN" << 64 << 64 << "C"
                                            << "";
        // Without a Size key the line is still read: the value is the key, and ':' does not split
        // a path.
        QTest::newRow("no size key") << "GM" << 0 << 0 << "Ap:ConcertGnd"
                                     << "";
        // A number followed by a space and no comma is not a field: the whole "01 ModWheel" is the
        // text and the key gives 1.
        QTest::newRow("number inside the text") << "CONTROLLERS" << 1 << 1 << "01 ModWheel"
                                                << "";
        QTest::newRow("size 1 field") << "OUTPUT" << 25 << 127 << "Drums"
                                      << "";
        QTest::newRow("size 1 field, not the key") << "FILTERS" << 9 << 10 << "BPFw"
                                                   << "";
        // Two decimal fields combine as high * 128 + low: "01,01" gives 1 * 128 + 1 = 129, and the
        // path is what comes before the last bar.
        QTest::newRow("size 2 decimal, path") << "CATEGORIES_FULL" << 1 << 129 << "Ap:A.PIANO"
                                              << "Ap";
        // "127,00" gives 127 * 128 + 0 = 16256.
        QTest::newRow("size 2 decimal") << "VOICES" << 9 << 16256 << "DR:GM"
                                        << "";
        // With Hex=1 the fields are read in base 16: "01,08" gives 128 + 8 = 136.
        QTest::newRow("size 2 hex") << "REVERB_TYPES" << 1 << 136 << "Large Hall"
                                    << "";
        QTest::newRow("size 2 hex, path") << "CHORUS_TYPES" << 1 << 128 << "Hall 1"
                                          << "Reverb";
        // "0F,78" gives 15 * 128 + 120 = 2040.
        QTest::newRow("size 2 hex, high byte") << "INSFX_TYPES" << 116 << 2040 << "DynamFilter"
                                               << "Misc";
        // "00,FF" gives 0 * 128 + 255 = 255, so the low field keeps all eight bits.
        QTest::newRow("low byte not cut to 7 bits") << "Detune" << 255 << 255 << "12.7"
                                                    << "";
        // A single 4-character hex field is the whole value: "3FFF" gives 16383, even in a Size=2
        // section.
        QTest::newRow("4-char field") << "ARPType" << 2043 << 16383 << "none"
                                      << "";
        QTest::newRow("4-char field, path") << "WaveList" << 1 << 1 << "Ap GrndStSw1"
                                            << "Ap";

        // A line that starts with a comma has no field, so all of it is text and the key is the
        // value.
        QTest::newRow("leading comma is text") << "Odd" << 0 << 0 << ",x,y"
                                               << "";
        // A size 1 field keeps only its low byte: 300 - 256 = 44.
        QTest::newRow("size 1 masked to a byte") << "Odd" << 1 << 44 << "Big"
                                                 << "";
        // Without Hex, "7F" is not a decimal number and yields 0.
        QTest::newRow("not a number gives 0") << "Odd" << 2 << 0 << "Decimal section"
                                              << "";
        // Only the last bar splits, so "a||b" gives the path "a|" and the text "b".
        QTest::newRow("empty part kept") << "Odd" << 3 << 3 << "b"
                                         << "a|";
        // A trailing bar leaves an empty text under the path "a|b".
        QTest::newRow("trailing bar") << "Odd" << 4 << 4 << ""
                                      << "a|b";
        // Size 1 takes one field, and later commas stay in the text.
        QTest::newRow("comma kept in the rest") << "Odd" << 5 << 1 << "Two,Parts"
                                                << "";
        QTest::newRow("missing line") << "Odd" << 6 << -1 << ""
                                      << "";
        QTest::newRow("no comma, key value") << "Odd" << 7 << 7 << "Seven"
                                             << "";
        // In a section without Hex, a 4-character field is still read as hex: "1000" gives 4096.
        QTest::newRow("4-char field is hex without Hex") << "Wide" << 0 << 4096 << "Wave"
                                                         << "";
        // Two decimal fields: 10 * 128 + 20 = 1300.
        QTest::newRow("size 2 without Hex is decimal") << "Wide" << 1 << 1300 << "Decimal pair"
                                                       << "";
        // The Name key makes a Size=1 section read two fields: "01,02" gives 130.
        QTest::newRow("Name forces size 2") << "Board" << 0 << 130 << "Board bank"
                                            << "";
        // Size 0 is read as size 1, and 200 fits in a byte, so it is kept.
        QTest::newRow("size 0 counts as 1") << "SizeZero" << 0 << 200 << "Size one"
                                            << "";
        QTest::newRow("size 1 hex") << "HexOne" << 0 << 255 << "Max"
                                    << "";
        // In a section whose size is neither 1 nor 2, a line with a comma is left at the default.
        QTest::newRow("unknown size, comma") << "SizeThree" << 0 << -1 << ""
                                             << "";
        // A line without a comma in that section still takes its key as the value and its whole
        // text.
        QTest::newRow("unknown size, no comma") << "SizeThree" << 1 << 1 << "No comma"
                                                << "";
    }

    void lines()
    {
        QFETCH(QString, section);
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QString, path);

        DeviceTable table;
        table.loadTable(&m_ini, section);
        // The entry count comes from Ridev, not from the number of lines, so keys that are absent
        // leave default entries.
        QCOMPARE(int(table.size()), m_ini.section(section)->intValue(QStringLiteral("Ridev")));
        const TableData& entry = table.at(index);
        QCOMPARE(entry.value, value);
        QCOMPARE(entry.text, text);
        QCOMPARE(entry.path, path);
    }

    void entryCount_data()
    {
        QTest::addColumn<QString>("ridev");
        QTest::addColumn<int>("count");

        // A Ridev that is missing, not positive or not a number gives an empty table.
        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("zero") << "Ridev=0" << 0;
        QTest::newRow("negative") << "Ridev=-5" << 0;
        QTest::newRow("not a number") << "Ridev=many" << 0;
        // A Ridev above the highest key pads the table: with 4, entries 1 and 3 stay defaults.
        QTest::newRow("more than the lines") << "Ridev=4" << 4;
        // A huge count is cut down to DeviceTable::MaxEntries rather than allocated in full.
        QTest::newRow("damaged file") << "Ridev=2000000000" << int(DeviceTable::MaxEntries);
    }

    void entryCount()
    {
        QFETCH(QString, ridev);
        QFETCH(int, count);

        IniFile ini;
        ini.loadText(QStringLiteral("[T]\n%1\n0=a\n2=c\n").arg(ridev));
        DeviceTable table;
        // The two leftover tokens show that loadTable replaces the entries rather than adding to
        // them, also when it ends with none.
        table.loadTokens(QStringLiteral("left|over"));
        table.loadTable(&ini, QStringLiteral("T"));
        QCOMPARE(int(table.size()), count);
        if (count > 0) {
            QCOMPARE(table.at(0).text, QStringLiteral("a"));
            QCOMPARE(table.indexOf(-1), 1); // the first missing line
            QCOMPARE(table.last().value, count > 2 ? -1 : 2);
        }
    }

    void missingSource()
    {
        DeviceTable table;
        // Refilled before each load so that an empty table proves this load cleared it.
        const auto refill = [&table] { table.loadTokens(QStringLiteral("x|y")); };

        refill();
        table.loadTable(&m_ini, QString());
        QVERIFY(table.isEmpty());
        refill();
        table.loadTable(&m_ini, QStringLiteral("NoSuchSection"));
        QVERIFY(table.isEmpty());
        refill();
        // The cast picks the IniFile overload. With a null source the table is emptied.
        table.loadTable(static_cast<IniFile*>(nullptr), QStringLiteral("PAN"));
        QVERIFY(table.isEmpty());
        refill();
        // The cast picks the MidiDevice overload, which is emptied the same way.
        table.loadTable(static_cast<MidiDevice*>(nullptr), QStringLiteral("PAN"));
        QVERIFY(table.isEmpty());
        // Section names are compared exactly.
        table.loadTable(&m_ini, QStringLiteral("pan"));
        QVERIFY(table.isEmpty());
    }

    void tokens()
    {
        // Token i gets the value i and no path, even for a token with a bar-free text.
        DeviceTable table(nullptr, QStringLiteral("sync-off|off|on"));
        QCOMPARE(int(table.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(table.at(i).value, i);
            QVERIFY(table.at(i).path.isEmpty());
        }
        QCOMPARE(table.at(0).text, QStringLiteral("sync-off"));
        QCOMPARE(table.at(2).text, QStringLiteral("on"));

        // Empty tokens are kept: "|a|" gives three entries, the first and last with empty texts.
        table.loadTokens(QStringLiteral("|a|"));
        QCOMPARE(int(table.size()), 3);
        QCOMPARE(table.at(0).text, QString());
        QCOMPARE(table.at(1).text, QStringLiteral("a"));
        QCOMPARE(table.at(2).text, QString());

        // An empty string gives no entries, not one empty one.
        table.loadTokens(QString());
        QVERIFY(table.isEmpty());

        // Each entry prints as "value = text" followed by a newline, and an empty table prints as
        // an empty string.
        table.init(nullptr, QStringLiteral("off|on"));
        QCOMPARE(table.toString(), QStringLiteral("0 = off\n1 = on\n"));
        QCOMPARE(DeviceTable().toString(), QString());
    }

    void lookup()
    {
        IniFile ini;
        ini.loadText(QStringLiteral("[T]\nSize=1\nRidev=5\n0=5,Hall|Room\n1=5,Room\n2=7,room\n4=9,Room\n"));
        DeviceTable table;
        table.loadTable(&ini, QStringLiteral("T"));

        // Entries 0 and 1 both have the value 5, and the first one wins.
        QCOMPARE(table.indexOf(5), 0);
        QCOMPARE(table.indexOf(9), 4);
        QCOMPARE(table.indexOf(-1), 3);
        QCOMPARE(table.indexOf(8), -1);
        // Texts match exactly, whatever path they are under; the first wins.
        QCOMPARE(table.indexOf(QStringLiteral("Room")), 0);
        QCOMPARE(table.indexOf(QStringLiteral("room")), 2);
        QCOMPARE(table.indexOf(QStringLiteral("Hall|Room")), -1);

        // Index 1 takes the new text, while -1 and 5 (one past the end) are ignored without
        // growing the table.
        table.setItemText(1, QStringLiteral("Studio"));
        table.setItemText(-1, QStringLiteral("bad"));
        table.setItemText(5, QStringLiteral("bad"));
        QCOMPARE(table.at(1).text, QStringLiteral("Studio"));
        QCOMPARE(table.at(1).value, 5);
        QCOMPARE(table.indexOf(QStringLiteral("bad")), -1);
        QCOMPARE(int(table.size()), 5);
    }

    void genericDataRegenerates()
    {
        REQUIRE_TOOL(python, "python3");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("data.ini"));

        QProcess gen;
        gen.start(python, {sourcePath(QStringLiteral("tools/gen_data_ini.py")), out});
        // An argument of -1 waits with no time limit, so a slow generator is not cut short.
        QVERIFY(gen.waitForFinished(-1));
        // On failure, the generator's error output becomes the message.
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());

        const QByteArray generated = readAll(out);
        QVERIFY(!generated.isEmpty());
        // The committed file and the resource built into the program must both equal the generated
        // bytes.
        QVERIFY2(generated == readAll(sourcePath(QStringLiteral("resources/orvane/data/data.ini"))),
                 "the committed data.ini differs from the generator's output");
        QVERIFY2(generated == readAll(QStringLiteral(":/orvane/data/data.ini")),
                 "the built-in data.ini differs from the generator's output");
    }

    void genericDataForm()
    {
        // Reads the built-in resource and checks the form of its bytes before reading it as
        // tables.
        const QByteArray bytes = readAll(QStringLiteral(":/orvane/data/data.ini"));
        QVERIFY(!bytes.isEmpty());
        for (const char c : bytes)
            QVERIFY2((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n', "not printable ASCII");
        // Equal counts of '\r', '\n' and "\r\n" mean every line ends in CRLF and no CR or LF
        // stands alone.
        QCOMPARE(bytes.count('\r'), bytes.count('\n'));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QVERIFY(bytes.endsWith("\r\n"));

        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        // Splitting after the final CRLF leaves one empty piece, which is dropped here.
        lines.removeLast();
        QVERIFY(lines.size() > 4);
        // The file starts with an empty line, the comment "; GENERIC DATA" and another empty line,
        // and the first section follows them.
        QCOMPARE(lines.mid(0, 3), QStringList({"", "; GENERIC DATA", ""}));
        QVERIFY(lines.at(3).startsWith(QLatin1Char('[')));

        // Walk the sections: each holds Size=1, Ridev=128 and lines 0..127 in order.
        QStringList titles;
        QStringList controls;
        int next = 0;
        // Names the section in progress in a failure message, or nothing before the first one.
        const auto current = [&titles] { return titles.isEmpty() ? QString() : titles.last(); };
        // Passes before any section. Otherwise the section must have held keys 0 to 127 and
        // exactly the two control lines, in either order, since the sort removes order.
        const auto closeSection = [&] {
            if (titles.isEmpty())
                return true;
            controls.sort();
            return next == 128 && controls == QStringList({"Ridev=128", "Size=1"});
        };
        for (const QString& line : lines.mid(3)) {
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                QVERIFY2(closeSection(), qPrintable(current()));
                QVERIFY(line.endsWith(QLatin1Char(']')));
                titles.append(line.mid(1, line.size() - 2));
                controls.clear();
                next = 0;
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Each non-empty line needs an '=' after at least one character.
            QVERIFY2(eq > 0, qPrintable(line));
            bool numbered = false;
            // A key that does not parse as an integer marks a control line such as Size or Ridev.
            const int key = line.left(eq).toInt(&numbered);
            if (!numbered) {
                controls.append(line);
                continue;
            }
            QVERIFY2(key == next, qPrintable(line));
            // Keys must count up from 0 with no gap, and no line may have a comma, so each value
            // comes from the key and all the rest is text.
            QVERIFY2(!line.contains(QLatin1Char(',')), qPrintable(line));
            ++next;
        }
        // The last section has no header after it, so it is checked here.
        QVERIFY2(closeSection(), qPrintable(current()));
        QCOMPARE(titles, GenericSections);

        // Read back as tables: the value is the key and the text follows the rule.
        IniFile ini;
        QVERIFY(ini.loadResource(QStringLiteral(":/orvane/data/data.ini")));
        // The section count must equal the five expected names, so the file holds no extra
        // section.
        QCOMPARE(ini.size(), GenericSections.size());
        for (const QString& name : GenericSections) {
            DeviceTable table;
            table.loadTable(&ini, name);
            QCOMPARE(int(table.size()), 128);
            for (int i = 0; i < 128; ++i) {
                const TableData& entry = table.at(i);
                QCOMPARE(entry.value, i);
                QCOMPARE(entry.text, genericText(name, i));
                QVERIFY(entry.path.isEmpty());
            }
        }
    }

    void genericDataEntries_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");

        QTest::newRow("BankNo 0") << "BankNo" << 0 << "000";
        QTest::newRow("BankNo 127") << "BankNo" << 127 << "127";
        QTest::newRow("ProgramNo 0") << "ProgramNo" << 0 << "001";
        QTest::newRow("ProgramNo 127") << "ProgramNo" << 127 << "128";
        QTest::newRow("off127 0") << "off127" << 0 << "off";
        QTest::newRow("off127 1") << "off127" << 1 << "1";
        QTest::newRow("off127 127") << "off127" << 127 << "127";
        QTest::newRow("PAN 0") << "PAN" << 0 << "L64";
        QTest::newRow("PAN 63") << "PAN" << 63 << "L1";
        QTest::newRow("PAN 64") << "PAN" << 64 << "C";
        QTest::newRow("PAN 65") << "PAN" << 65 << "R1";
        QTest::newRow("PAN 127") << "PAN" << 127 << "R63";
        QTest::newRow("NOTENAME 0") << "NOTENAME" << 0 << "C -2";
        QTest::newRow("NOTENAME 1") << "NOTENAME" << 1 << "C#-2";
        QTest::newRow("NOTENAME 11") << "NOTENAME" << 11 << "B -2";
        QTest::newRow("NOTENAME 13") << "NOTENAME" << 13 << "C#-1";
        QTest::newRow("NOTENAME 23") << "NOTENAME" << 23 << "B -1";
        QTest::newRow("NOTENAME 24") << "NOTENAME" << 24 << "C 0";
        QTest::newRow("NOTENAME 25") << "NOTENAME" << 25 << "C# 0";
        QTest::newRow("NOTENAME 60") << "NOTENAME" << 60 << "C 3";
        QTest::newRow("NOTENAME 63") << "NOTENAME" << 63 << "D# 3";
        QTest::newRow("NOTENAME 75") << "NOTENAME" << 75 << "D# 4";
        QTest::newRow("NOTENAME 127") << "NOTENAME" << 127 << "G 8";
    }

    void genericDataEntries()
    {
        QFETCH(QString, section);
        QFETCH(int, index);
        QFETCH(QString, text);

        IniFile ini;
        QVERIFY(ini.loadResource(QStringLiteral(":/orvane/data/data.ini")));
        DeviceTable table;
        table.loadTable(&ini, section);
        QCOMPARE(int(table.size()), 128);
        QCOMPARE(table.at(index).text, text);
        QCOMPARE(table.at(index).value, index);
        // The text lookup returns the entry's own index, so no earlier entry has the same text.
        QCOMPARE(table.indexOf(text), index);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestDeviceTable)
#include "tst_devicetable.moc"
