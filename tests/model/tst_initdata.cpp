// The initial patch files: the generator's output is what is committed, and
// every file holds the instrument's memory image of its type, message by
// message. The bytes are read here directly, so a fault shared by the
// generator and the instrument library cannot hide.
#include "RequiredPart.h"
#include "TestEnvironment.h"

#include <QProcess>

namespace {

// The six patch types. Each one names both the generator's output file and the committed file in
// resources/vesk/data/init, and each has a row in memoryImage_data and a table in blockTable.
const QStringList InitTypes = {QStringLiteral("voice"), QStringLiteral("drum"),
                               QStringLiteral("plg"),   QStringLiteral("performance"),
                               QStringLiteral("mix"),   QStringLiteral("master")};

QString initSourcePath(const QString& relative)
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/") + relative;
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one. Callers check for emptiness before they compare.
QByteArray readInitFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// One bulk dump the instrument expects. address is the 24-bit value carried in bytes 7-9 of the
// message, and size is the number of data bytes between the address and the checksum.
struct InitBlock
{
    unsigned int address;
    int size;
};
using InitBlocks = QList<InitBlock>;

// `count` copies of blocks, copy i with i * step added to each address.
InitBlocks repeated(const InitBlocks& blocks, int count, unsigned int step)
{
    // Copies follow one another and are not interleaved. For the voice table the seven
    // 0x41xxxx-0x44xxxx blocks come first at offset 0, then all seven again with 0x100 added. With
    // four copies the last entry is 0x440050 + 3 * 0x100 = 0x440350.
    InitBlocks out;
    for (int i = 0; i < count; ++i) {
        for (const InitBlock& b : blocks)
            out.append({b.address + unsigned(i) * step, b.size});
    }
    return out;
}

// The instrument's blocks per patch type, in the order they are sent.
InitBlocks blockTable(const QString& type)
{
    // The block counts give the rows of memoryImage_data: voice has 9 + 7 * 4 = 37 blocks, drum 8
    // + 5 * 73 = 373, and plg 9.
    if (type == QLatin1String("voice"))
        return InitBlocks{{0x407000, 82}, {0x400000, 17}, {0x400040, 4},  {0x400100, 36}, {0x400200, 37},
                          {0x400300, 34}, {0x400400, 34}, {0x400500, 30}, {0x400600, 38}} +
               repeated({{0x410000, 29},
                         {0x410020, 30},
                         {0x420000, 30},
                         {0x430000, 50},
                         {0x440000, 8},
                         {0x440040, 8},
                         {0x440050, 4}},
                        4, 0x100);
    if (type == QLatin1String("drum"))
        return InitBlocks{{0x467000, 82}, {0x460000, 8},  {0x460040, 4},  {0x460100, 36},
                          {0x460200, 37}, {0x460300, 34}, {0x460400, 34}, {0x460500, 30}} +
               repeated({{0x470000, 19}, {0x470020, 12}, {0x480000, 3}, {0x490000, 8}, {0x4A0000, 8}}, 73,
                        0x100);
    if (type == QLatin1String("plg"))
        return {{0x4C7000, 82}, {0x4C0000, 13}, {0x4C0100, 36}, {0x4C0200, 37}, {0x4C0300, 34},
                {0x4C0400, 34}, {0x4C0500, 10}, {0x4C1000, 35}, {0x4C2000, 68}};
    // Performance and mix: common, effects, EQ, master effect, 68-byte block,
    // parts, PLG parts, audio inputs.
    const bool mix = type == QLatin1String("mix");
    if (mix || type == QLatin1String("performance")) {
        // Performance and mix share one layout and differ only in base addresses and in the number
        // of parts. Performance has 8 + 4 + 3 + 5 = 20 blocks and mix 8 + 16 + 3 + 5 = 32.
        const unsigned int b = mix ? 0x360000 : 0x300000;
        return InitBlocks{{b, 101},        {b + 0x100, 36},  {b + 0x200, 37},  {b + 0x300, 34},
                          {b + 0x400, 34}, {b + 0x1000, 20}, {b + 0x1100, 35}, {b + 0x2000, 68}} +
               repeated({{mix ? 0x370000u : 0x310000u, 58}}, mix ? 16 : 4, 0x100) +
               repeated({{mix ? 0x376000u : 0x316000u, 58}}, 3, 0x100) +
               repeated({{mix ? 0x384000u : 0x344000u, 8}}, 5, 0x100);
    }
    // One block at 0x330000 comes first, then 0x320000 to 0x320300, five in all. quotedMessages
    // pins messages 0 and 2 of this order.
    if (type == QLatin1String("master"))
        return InitBlocks{{0x330000, 19}} + repeated({{0x320000, 16}}, 4, 0x100);
    // An unknown type has no blocks, so memoryImage fails on the count instead of indexing past
    // the list.
    return {};
}

// Cuts a file into messages at each F7; a tail without F7 is a message too,
// so that it fails the checks.
QList<QByteArray> initMessages(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Only F7 ends a message, so the byte that closes one is always an F7.
        if (quint8(bytes[i]) == 0xF7) {
            out.append(bytes.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    // For example, F0 ... F7 followed by F0 43 with no closing F7 gives two messages. The second
    // is the two bytes F0 43, which fails the length check.
    if (start < bytes.size())
        out.append(bytes.mid(start));
    return out;
}

// Empty when the message is a well-formed bulk dump of device 0 at address
// with size data bytes; otherwise what is wrong.
QString bulkDumpFault(const QByteArray& m, unsigned int address, int size)
{
    // Twelve bytes is the frame without data: five header bytes, two count bytes, three address
    // bytes, the checksum and F7. The data count is therefore size - 12.
    if (m.size() < 12 || !m.startsWith(QByteArray::fromHex("F043007F00")) || quint8(m.back()) != 0xF7)
        return QStringLiteral("not a bulk dump of device 0");
    // Every byte between the opening F0 and the final F7 must have its top bit clear, so no second
    // F0 or other status byte can sit inside a message.
    for (qsizetype i = 1; i < m.size() - 1; ++i) {
        if (quint8(m[i]) >= 0x80)
            return QStringLiteral("status byte inside at %1").arg(i);
    }
    const unsigned int a = unsigned(quint8(m[7])) << 16 | unsigned(quint8(m[8])) << 8 | quint8(m[9]);
    if (a != address)
        return QStringLiteral("address %1, expected %2").arg(a, 6, 16).arg(address, 6, 16);
    // The count is two 7-bit bytes, high byte first. 82 data bytes are sent as 00 52 and 101 as 00
    // 65.
    const int count = quint8(m[5]) << 7 | quint8(m[6]);
    if (count != m.size() - 12)
        return QStringLiteral("count %1 for %2 data bytes").arg(count).arg(m.size() - 12);
    if (count != size)
        return QStringLiteral("%1 data bytes at %2, expected %3").arg(count).arg(address, 6, 16).arg(size);
    // The sum runs from the first count byte up to and including the checksum just before F7. The
    // checksum is right when the total is a multiple of 128.
    int sum = 0;
    for (qsizetype i = 5; i < m.size() - 1; ++i)
        sum += quint8(m[i]);
    if (sum % 128 != 0)
        return QStringLiteral("bad checksum at %1").arg(address, 6, 16);
    return QString();
}

} // namespace

class TestInitData : public QObject
{
    Q_OBJECT

private slots:
    // Runs tools/gen_init_dumps.py into a temporary directory and waits up to 60 seconds. Each
    // type's output must equal the committed file byte for byte, and the generator's stderr
    // becomes the failure text.
    void regenerates()
    {
        REQUIRE_TOOL(python, "python3");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess gen;
        gen.start(python, {initSourcePath(QStringLiteral("tools/gen_init_dumps.py")), dir.path()});
        QVERIFY(gen.waitForFinished(60000));
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());
        for (const QString& type : InitTypes) {
            const QByteArray generated = readInitFile(dir.filePath(type + QStringLiteral(".syx")));
            // Without this check, a file the generator failed to write and a missing committed
            // file would both read as empty and compare equal.
            QVERIFY2(!generated.isEmpty(), qPrintable(type));
            QVERIFY2(
                generated ==
                    readInitFile(initSourcePath(QStringLiteral("resources/vesk/data/init/%1.syx").arg(type))),
                qPrintable(
                    QStringLiteral("the committed %1.syx differs from the generator's output").arg(type)));
        }
    }

    void memoryImage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("name");

        // Names are ten bytes padded with spaces, so "Init Drum " keeps its trailing blank.
        QTest::newRow("voice") << "voice" << 37 << QByteArray("Init Voice");
        QTest::newRow("drum") << "drum" << 373 << QByteArray("Init Drum ");
        QTest::newRow("plg") << "plg" << 9 << QByteArray("----------");
        QTest::newRow("performance") << "performance" << 20 << QByteArray("Init Perf ");
        QTest::newRow("mix") << "mix" << 32 << QByteArray("Init Multi");
        QTest::newRow("master") << "master" << 5 << QByteArray("InitMaster");
    }

    void memoryImage()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(QByteArray, name);

        const QList<QByteArray> messages = initMessages(
            readInitFile(initSourcePath(QStringLiteral("resources/vesk/data/init/%1.syx").arg(type))));
        const InitBlocks blocks = blockTable(type);
        // Both the block table and the file are checked against the row's count, so a table change
        // and a file change must agree with each other and with the row.
        QCOMPARE(int(blocks.size()), count);
        QCOMPARE(int(messages.size()), count);
        for (int i = 0; i < count; ++i) {
            // Message i is matched to block i, so the file must send its blocks in exactly the
            // table's order.
            const QString fault = bulkDumpFault(messages.at(i), blocks.at(i).address, blocks.at(i).size);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("message %1: %2").arg(i).arg(fault)));
        }
        // The name is data 0-9 of the first block.
        QCOMPARE(messages.first().mid(10, 10), name);
    }

    void quotedMessages()
    {
        const QList<QByteArray> master =
            initMessages(readInitFile(initSourcePath(QStringLiteral("resources/vesk/data/init/master.syx"))));
        // Keeps at(2) in range before the fixed bytes are compared.
        QVERIFY(master.size() > 2);
        // fromHex skips the blanks.
        QCOMPARE(master.at(0),
                 QByteArray::fromHex("F0 43 00 7F 00 00 13 33 00 00 49 6E 69 74 4D 61 73 74 65 72 "
                                     "00 00 00 00 00 00 00 00 02 38 F7"));
        // Message 2 is the second copy of the 16-byte block, at 0x320100 (count 00 10, address 32
        // 01 00). Its data and checksum are fixed exactly.
        QCOMPARE(master.at(2),
                 QByteArray::fromHex("F0 43 00 7F 00 00 10 32 01 00 00 40 40 00 7F 04 7F 64 40 00 "
                                     "00 00 67 7F 07 0A 20 F7"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestInitData)
#include "tst_initdata.moc"
