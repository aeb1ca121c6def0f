// Library files: what a tree writes and reads back, how records find their
// groups, files of another model, and files that are damaged or of another
// kind, which are refused whole.
#include "Archive.h"
#include "Library.h"
#include "PatchSorter.h"
#include "Prompts.h"
#include "TestEnvironment.h"
#include "TestSysex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace {

// Loaded by each FileDevice into its ini. The VOICES section lists two banks, USER1 and DR:USR,
// and bankTree builds its groups from that section in the same order, so group 0 is USER1 and
// group 1 is DR:USR.
const char* const FileFixture = R"(
[VOICES]
Ridev=2
0=63,08,USER1
1=63,40,DR:USR

[DR:USR]
Ridev=4
)";

// These are the bank words that FileWriter::bank writes as a record's key. The tests expect a
// FileUser1 record to fill group 0 of bankTree and a DrUsr record to fill group 1.
constexpr unsigned short FileUser1 = 0x3F08;
constexpr unsigned short DrUsr = 0x3F28;

// Every bank holds voices.
class FileDevice : public TestDevice
{
public:
    // The fixture is loaded in the constructor so that addBankSet can read the VOICES section from
    // this device's ini when a tree is built.
    explicit FileDevice(const QString& name) : TestDevice(name) { ini()->loadText(QString::fromUtf8(FileFixture)); }
    // Every bank word gets the voice type, so any slot in either bank takes the dumps that
    // fileVoice makes.
    int bankType(unsigned short) override { return TestPatchDump::Voice; }
};

// Returns an initialised voice dump with the given name and comment. It is handed either to a
// group (setPatchDump or addPatchDump) or to messages, which deletes it after copying its bytes.
PatchDump* fileVoice(MidiDevice* device, const QString& name, const QString& comment = QString())
{
    auto* dump = new TestPatchDump(device, TestPatchDump::Voice);
    dump->init();
    dump->setName(name);
    dump->setComment(comment);
    return dump;
}

// USER1 (128 rows) and DR:USR (4 rows).
std::unique_ptr<LibraryFolder> bankTree(MidiDevice* device)
{
    // Builds the two bank groups from the device's VOICES set. Tests reach them by position
    // through group(), so the set's order fixes which index is which bank.
    auto tree = std::make_unique<LibraryFolder>(device, QStringLiteral("Ridev"));
    tree->addBankSet(QStringLiteral("VOICES"));
    return tree;
}

// Index 0 is Normal Voices and index 1 is Drum Kits. Records in type files carry the group's name
// as their key, and normalVoicesTakeTheFirstOfTheTwoNames shows that "Voices" is also read into
// group 0.
std::unique_ptr<LibraryFolder> typeTree(MidiDevice* device)
{
    auto tree = std::make_unique<LibraryFolder>(device, QStringLiteral("Voice Library"));
    tree->children().append(new TypePatchGroup(device, QStringLiteral("Normal Voices"), 0));
    tree->children().append(new TypePatchGroup(device, QStringLiteral("Drum Kits"), 1));
    return tree;
}

// The cast is unchecked. It holds only because bankTree and typeTree put nothing but patch groups
// among a tree's children.
PatchGroup* group(Library* tree, int i)
{
    return static_cast<PatchGroup*>(tree->children().at(i));
}

// Serialises the whole tree into memory. Tests compare these bytes to check that a load changed
// nothing or restored everything. A failed store yields an empty array, which makes any such
// comparison fail.
QByteArray save(Library& tree)
{
    Buffer bytes;
    Archive ar(bytes);
    if (!tree.storeDocument(ar))
        return QByteArray();
    return bytes.bytes();
}

// Reading archives are built from a const Buffer, here and in roundTrip's header check, while save
// and FileWriter pass a non-const one. Returns the tree's own verdict on the whole document.
bool load(Library& tree, const QByteArray& bytes)
{
    Buffer data;
    data.setBytes(bytes);
    Archive ar(static_cast<const Buffer&>(data));
    return tree.loadDocument(ar);
}

// Collects every row's name in row order. Empty rows come back as "(empty)", which the tests use
// to tell which slots a load left empty.
QStringList fileNames(const PatchGroup* group)
{
    QStringList list;
    for (int row = 0; row < group->itemCount(); ++row)
        list.append(group->patchDumpAt(row)->name(false));
    return list;
}

// Copies the dump's raw messages and then deletes the dump. Callers therefore pass a fresh dump
// and keep only the bytes.
QByteArray messages(PatchDump* dump)
{
    Buffer bytes;
    dump->toBuffer(bytes);
    delete dump;
    return bytes.bytes();
}

// A file written by hand: a model, then records of raw dumps (messages and
// comment).
class FileWriter
{
public:
    // The model name is the first field of a file, as roundTrip confirms by reading it back from a
    // stored tree. Every record written afterwards is a key, a count and that many dumps.
    explicit FileWriter(const QString& model) { m_ar << model; }

    using Dump = QPair<QByteArray, QString>;
    // A bank record's key is the 16-bit bank word, which the loader matches against the tree's
    // banks.
    FileWriter& bank(unsigned short word, const QList<Dump>& dumps)
    {
        m_ar << word;
        return records(dumps);
    }
    // A type record's key is the group name, matched against the names of the tree's type groups.
    FileWriter& type(const QString& name, const QList<Dump>& dumps)
    {
        m_ar << name;
        return records(dumps);
    }
    QByteArray bytes() const { return m_bytes.bytes(); }

private:
    // For each dump this writes its byte count, the raw bytes without any terminator, and then the
    // comment. A reader needs the count to find where the comment starts. An empty QByteArray
    // writes a count of 0 and no bytes, which the tests use as an empty dump.
    FileWriter& records(const QList<Dump>& dumps)
    {
        m_ar << int(dumps.size());
        for (const Dump& dump : dumps) {
            m_ar << int(dump.first.size());
            m_ar.writeRaw(dump.first.constData(), dump.first.size());
            m_ar << dump.second;
        }
        return *this;
    }

    // This must stay declared before m_ar, which is constructed from it: members are initialised
    // in declaration order.
    Buffer m_bytes;
    Archive m_ar{m_bytes};
};

} // namespace

class TestLibraryFile : public QObject
{
    Q_OBJECT

private:
    // Files written by the tests carry this device's name, so their loads need no conversion.
    std::unique_ptr<FileDevice> m_device;
    // A second device whose name is the other model in otherModelIsConverted. Dumps made on it are
    // converted on load.
    std::unique_ptr<FileDevice> m_other;
    // Builds one FileWriter record entry: the bytes of a fresh voice from m_device with this name,
    // paired with the comment.
    FileWriter::Dump named(const QString& name, const QString& comment = QString())
    {
        return {messages(fileVoice(m_device.get(), name)), comment};
    }

private slots:
    // Both devices are created once and shared by every test. Each test builds its own trees, so
    // no state carries between tests except the devices' ini.
    void initTestCase()
    {
        m_device = std::make_unique<FileDevice>(QStringLiteral("Lib ES"));
        m_other = std::make_unique<FileDevice>(QStringLiteral("Other ES"));
    }
    void cleanupTestCase()
    {
        m_device.reset();
        m_other.reset();
    }
    void roundTrip();
    void recordsFindTheirGroups();
    void normalVoicesTakeTheFirstOfTheTwoNames();
    void damagedFilesAreRefusedWhole_data();
    void damagedFilesAreRefusedWhole();
    void everyCutIsRefused();
    void otherModelIsConverted();
    void bytesThatAreNoMessagesAreCounted();
    void failedSaveKeepsTheOldFile();
    void emptyPatchesWaitUntilAskedFor();
};

void TestLibraryFile::roundTrip()
{
    ScriptedPrompts prompts;
    MidiDevice* dev = m_device.get();
    QTemporaryDir dir;

    // The tree has 128 plus 4 slots. Only three hold patches: the first and last of USER1 and the
    // third of DR:USR, so many empty slots lie between them.
    auto banks = bankTree(dev);
    group(banks.get(), 0)->setPatchDump(0, fileVoice(dev, QStringLiteral("First"), QStringLiteral("a comment")));
    group(banks.get(), 0)->setPatchDump(127, fileVoice(dev, QStringLiteral("Last")));
    group(banks.get(), 1)->setPatchDump(2, fileVoice(dev, QStringLiteral("Kit")));
    const QByteArray bankBytes = save(*banks);
    // The file starts with the device's name.
    Buffer head;
    head.setBytes(bankBytes);
    Archive headAr(static_cast<const Buffer&>(head));
    QString model;
    headAr >> model;
    QCOMPARE(model, QStringLiteral("Lib ES"));

    // Through a file and back: every slot, empty ones included, and comments.
    const QString path = dir.filePath(QStringLiteral("ridev.all"));
    QVERIFY(banks->storeFile(path));
    auto banksBack = bankTree(dev);
    // A patch placed before loading shows that a load replaces the tree's content: after it, row 0
    // of DR:USR must be empty again.
    group(banksBack.get(), 1)->setPatchDump(0, fileVoice(dev, QStringLiteral("Stale")));
    QVERIFY(banksBack->loadFile(path));
    // A byte-for-byte equal re-save shows that every slot kept its position, the empty slots
    // included.
    QCOMPARE(save(*banksBack), bankBytes);
    QCOMPARE(banksBack->nonEmptyPatchesCount(), 3);
    QCOMPARE(group(banksBack.get(), 0)->patchDumpAt(0)->comment(), QStringLiteral("a comment"));
    QCOMPARE(group(banksBack.get(), 1)->patchDumpAt(0)->isEmpty(), true);

    auto types = typeTree(dev);
    for (const QString& name : {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")})
        group(types.get(), 0)->addPatchDump(fileVoice(dev, name, name + QStringLiteral(" says é")));
    group(types.get(), 0)->addPatchDump(nullptr); // an empty dump is a row all the same
    group(types.get(), 1)->addPatchDump(fileVoice(dev, QStringLiteral("kit")));
    const QByteArray typeBytes = save(*types);
    auto typesBack = typeTree(dev);
    QVERIFY(load(*typesBack, typeBytes));
    // Rows come back in the order they were added, b, a, c, not sorted. The null dump added above
    // reads as an empty row at the end.
    QCOMPARE(fileNames(group(typesBack.get(), 0)), (QStringList{"b", "a", "c", "(empty)"}));
    // The non-ASCII comment survives the round trip unchanged.
    QCOMPARE(group(typesBack.get(), 0)->patchDumpAt(1)->comment(), QStringLiteral("a says é"));
    QCOMPARE(save(*typesBack), typeBytes);
    // The file names this model, so the load must not warn.
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 0);
}

void TestLibraryFile::recordsFindTheirGroups()
{
    ScriptedPrompts prompts;
    MidiDevice* dev = m_device.get();
    // Records in another order than the tree's, one for a bank the tree does
    // not have, USER1 twice (the first is read), and DR:USR with more dumps
    // than rows.
    const QByteArray file = FileWriter(QStringLiteral("Lib ES"))
                                .bank(DrUsr, {named("k0"), named("k1"), named("k2"), named("k3"), named("k4")})
                                .bank(0x1234, {named("stray")})
                                .bank(FileUser1, {named("u0"), {QByteArray(), QStringLiteral("empty")}, named("u2")})
                                .bank(FileUser1, {named("second")})
                                .bytes();
    auto tree = bankTree(dev);
    QVERIFY(load(*tree, file));
    // DR:USR has only 4 rows, so k4 is dropped, and the record keyed 0x1234 matches no bank and is
    // skipped.
    QCOMPARE(fileNames(group(tree.get(), 1)), (QStringList{"k0", "k1", "k2", "k3"}));
    // Row 1 is the record's explicit empty dump. Row 3 is empty because the first USER1 record had
    // only three dumps, and "second" never appears because only the first USER1 record is read.
    QCOMPARE(fileNames(group(tree.get(), 0)).mid(0, 4), (QStringList{"u0", "(empty)", "u2", "(empty)"}));
    QCOMPARE(group(tree.get(), 0)->patchDumpAt(1)->comment(), QStringLiteral("empty"));
    // The count is 6: k0 to k3 plus u0 and u2. The empty dump in row 1 does not count, even though
    // it has a comment.
    QCOMPARE(tree->nonEmptyPatchesCount(), 6);

    // A group whose record is missing ends up empty; a count of 0 empties too.
    QVERIFY(load(*tree, FileWriter(QStringLiteral("Lib ES")).bank(FileUser1, {}).bytes()));
    QCOMPARE(tree->nonEmptyPatchesCount(), 0);
    // Emptying clears the slots but keeps them: 128 + 4 = 132 rows remain.
    QCOMPARE(tree->ridevPatchesCount(), 132);

    auto types = typeTree(dev);
    // Drum Kits gets no record in the file below, so this patch must be gone after the load.
    group(types.get(), 1)->addPatchDump(fileVoice(dev, QStringLiteral("old kit")));
    QVERIFY(load(*types, FileWriter(QStringLiteral("Lib ES")).type(QStringLiteral("Normal Voices"), {named("v")}).bytes()));
    QCOMPARE(fileNames(group(types.get(), 0)), QStringList{"v"});
    QCOMPARE(group(types.get(), 1)->itemCount(), 0);
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 0);
}

void TestLibraryFile::normalVoicesTakeTheFirstOfTheTwoNames()
{
    MidiDevice* dev = m_device.get();
    auto tree = typeTree(dev);
    // Both records are accepted for group 0, but only the one that comes first is read, whichever
    // of the two names it carries.
    QVERIFY(load(*tree, FileWriter(QStringLiteral("Lib ES"))
                            .type(QStringLiteral("Voices"), {named("older")})
                            .type(QStringLiteral("Normal Voices"), {named("newer")})
                            .bytes()));
    QCOMPARE(fileNames(group(tree.get(), 0)), QStringList{"older"});
    QVERIFY(load(*tree, FileWriter(QStringLiteral("Lib ES"))
                            .type(QStringLiteral("Normal Voices"), {named("newer")})
                            .type(QStringLiteral("Voices"), {named("older")})
                            .bytes()));
    QCOMPARE(fileNames(group(tree.get(), 0)), QStringList{"newer"});
}

void TestLibraryFile::damagedFilesAreRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("file");
    // Selects which tree loads the file: true for bankTree, false for typeTree. Each row is chosen
    // so that the file's own kind or damage is what gets it refused.
    QTest::addColumn<bool>("banks");

    const QByteArray kit = messages(fileVoice(m_device.get(), QStringLiteral("kit")));
    // Builds a file as a prefix, one archived int, and then raw trailing bytes. Nesting calls puts
    // a count and then a size after a record key.
    auto withInt = [](const QByteArray& prefix, int value, const QByteArray& rest = QByteArray()) {
        Buffer bytes;
        Archive ar(bytes);
        ar.writeRaw(prefix.constData(), prefix.size());
        ar << value;
        ar.writeRaw(rest.constData(), rest.size());
        return bytes.bytes();
    };
    const QByteArray model = FileWriter(QStringLiteral("Lib ES")).bytes();
    // The model name followed by two raw bytes in the key position of a bank record.
    const QByteArray bankHead = model + QByteArray("\x3F\x08", 2);
    // The model name followed by hand-built key bytes and the group name text, in the key position
    // of a type record.
    const QByteArray typeHead = FileWriter(QStringLiteral("Lib ES")).bytes() + QByteArray("\0\0\0\x09", 4) +
                                QByteArray("Drum Kits");

    // The count claims far more records than the file holds, and no record follows it.
    QTest::newRow("a count beyond the file") << withInt(bankHead, 0x7FFFFFFF) << true;
    QTest::newRow("a negative count") << withInt(bankHead, -1) << true;
    QTest::newRow("a negative size") << withInt(withInt(typeHead, 1), -5) << false;
    QTest::newRow("a size beyond the file") << withInt(withInt(typeHead, 1), 1 << 30, kit) << false;
    // One well-formed dump follows, but its comment's length field claims 1000 while only three
    // bytes follow.
    QTest::newRow("a comment longer than the file")
        << withInt(withInt(withInt(bankHead, 1), int(kit.size()), kit), 1000, "abc") << true;
    // A valid file with a single trailing zero byte is refused just the same.
    QTest::newRow("bytes after the last record")
        << FileWriter(QStringLiteral("Lib ES")).bank(FileUser1, {named("u")}).bytes() + QByteArray(1, '\0') << true;
    // A file of type records is refused by a bank tree; the next row is the reverse case.
    QTest::newRow("a file of type groups")
        << FileWriter(QStringLiteral("Lib ES")).type(QStringLiteral("Normal Voices"), {named("v")}).bytes()
        << true;
    QTest::newRow("a file of bank groups")
        << FileWriter(QStringLiteral("Lib ES")).bank(FileUser1, {named("u")}).bytes() << false;
    // Ini text is not a library file at all.
    QTest::newRow("no library") << QByteArray("[VOICES]\nRidev=2\n0=63,08,USER1\n") << true;
    QTest::newRow("a model name longer than the file") << QByteArray("\0\0\1\0Lib ES", 10) << false;
    QTest::newRow("nothing") << QByteArray() << true;
}

void TestLibraryFile::damagedFilesAreRefusedWhole()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, banks);
    ScriptedPrompts prompts;
    MidiDevice* dev = m_device.get();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.all"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();

    // A tree with one patch in it, so the comparison after the refused load can show that nothing
    // was cleared.
    std::unique_ptr<LibraryFolder> tree = banks ? bankTree(dev) : typeTree(dev);
    PatchGroup* first = group(tree.get(), 0);
    if (banks)
        first->setPatchDump(3, fileVoice(dev, QStringLiteral("kept")));
    else
        first->addPatchDump(fileVoice(dev, QStringLiteral("kept")));
    const QByteArray before = save(*tree);

    QVERIFY(!tree->loadFile(path));
    // The error text names the file, and the whole file is refused without any prompt being shown.
    QVERIFY(tree->docError().startsWith(QStringLiteral("Cannot open file\n\n")));
    QVERIFY(tree->docError().endsWith(QStringLiteral("damaged.all")));
    QCOMPARE(save(*tree), before);
    QCOMPARE(prompts.calls().size(), 0);
}

void TestLibraryFile::everyCutIsRefused()
{
    // Cut anywhere but between two records, the file is refused and the tree
    // keeps what it held; cut between records, the records before load.
    MidiDevice* dev = m_device.get();
    FileWriter writer(QStringLiteral("Lib ES"));
    writer.bank(FileUser1, {named("u0", QStringLiteral("c")), {QByteArray(), QString()}});
    // The file's length right after the first record, which is the one cut point between two
    // records.
    const qsizetype firstEnd = writer.bytes().size();
    const QByteArray file = writer.bank(DrUsr, {named("k0")}).bytes();
    // The length of a file that holds only the model name. A cut at this point loads as well.
    const qsizetype modelEnd = FileWriter(QStringLiteral("Lib ES")).bytes().size();

    for (qsizetype n = 0; n < file.size(); ++n) {
        auto tree = bankTree(dev);
        group(tree.get(), 1)->setPatchDump(3, fileVoice(dev, QStringLiteral("kept")));
        const QByteArray before = save(*tree);
        // Cut points from n = 0 up to one short of the whole file are tried. Only the two record
        // boundaries load, so the empty prefix at n = 0 is refused too.
        const bool boundary = n == modelEnd || n == firstEnd;
        QCOMPARE(load(*tree, file.left(n)), boundary);
        // At a boundary the load succeeds and may change the tree, so the tree is compared only on
        // refusals.
        if (!boundary)
            QCOMPARE(save(*tree), before);
    }
    auto tree = bankTree(dev);
    QVERIFY(load(*tree, file));
    // The count is 2, for u0 and k0. The second USER1 dump has no bytes and no comment, so it is
    // not counted.
    QCOMPARE(tree->nonEmptyPatchesCount(), 2);
}

void TestLibraryFile::otherModelIsConverted()
{
    ScriptedPrompts prompts;
    MidiDevice* dev = m_device.get();
    // A voice of the other model converts (the same blocks); a dump whose
    // only block has no place in ours cannot be, and is left out, in a type
    // group without ending the group's load and in a bank group as an empty
    // slot.
    auto* odd = new TestPatchDump(m_other.get(), TestPatchDump::Plain);
    odd->init();
    const FileWriter::Dump unconvertible{messages(odd), QStringLiteral("lost")};
    const FileWriter::Dump good{messages(fileVoice(m_other.get(), QStringLiteral("Theirs"))), QStringLiteral("kept")};

    auto types = typeTree(dev);
    QVERIFY(load(*types, FileWriter(QStringLiteral("Other ES"))
                             .type(QStringLiteral("Normal Voices"), {good, unconvertible, good})
                             .bytes()));
    // The unconvertible dump is dropped from the type group and both good ones load, so the group
    // holds two rows where the file had three.
    QCOMPARE(fileNames(group(types.get(), 0)), (QStringList{"Theirs", "Theirs"}));
    QCOMPARE(group(types.get(), 0)->patchDumpAt(0)->comment(), QStringLiteral("kept"));
    // Two warnings: one saying the file is for another model before loading, and one counting the
    // patches that were left out.
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 2);
    const ScriptedPrompts::Call first = prompts.calls().at(0);
    QCOMPARE(first.title, QStringLiteral("Other ES File"));
    QCOMPARE(first.text,
             QStringLiteral("This library is for the Other ES!\r\nRidev Vurivodez will convert it to Lib ES format."));
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).title, QStringLiteral("Other ES File"));
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).text,
             QStringLiteral("1 patch could not be converted to Lib ES format and was left out."));

    prompts.clear();
    auto banks = bankTree(dev);
    QVERIFY(load(*banks, FileWriter(QStringLiteral("Other ES"))
                             .bank(FileUser1, {unconvertible, good, unconvertible})
                             .bytes()));
    // In a bank group each unconvertible dump leaves its slot empty, so the good dump stays in row
    // 1.
    QCOMPARE(fileNames(group(banks.get(), 0)).mid(0, 3), (QStringList{"(empty)", "Theirs", "(empty)"}));
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).text,
             QStringLiteral("2 patches could not be converted to Lib ES format and were left out."));

    // A file without a model name warns, but converts nothing.
    prompts.clear();
    // A file with an empty model name still warns, with the title built from that empty name. It
    // loads the dump as it stands, keeping the comment.
    QVERIFY(load(*banks, FileWriter(QString()).bank(FileUser1, {unconvertible}).bytes()));
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 1);
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).title, QStringLiteral(" File"));
    QCOMPARE(group(banks.get(), 0)->patchDumpAt(0)->comment(), QStringLiteral("lost"));
}

void TestLibraryFile::bytesThatAreNoMessagesAreCounted()
{
    ScriptedPrompts prompts;
    const FileWriter::Dump whole = named("whole");
    FileWriter::Dump junk = named("junk");
    // Two stray bytes are put before the dump's messages and two after them.
    junk.first.insert(0, "\x01\x02", 2);
    junk.first.append("\xF0\x43", 2);
    auto tree = bankTree(m_device.get());
    QVERIFY(load(*tree, FileWriter(QStringLiteral("Lib ES")).bank(FileUser1, {whole, junk}).bytes()));
    // The messages that are whole stay.
    QCOMPARE(fileNames(group(tree.get(), 0)).mid(0, 2), (QStringList{"whole", "(empty)"}));
    QCOMPARE(group(tree.get(), 0)->patchDumpAt(1)->size(), 2);
    // The warning counts patches, not bytes: one patch held stray bytes.
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 1);
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).title, QStringLiteral("Lib ES File"));
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Warning).text,
             QStringLiteral("1 patch held bytes that are no messages of the Lib ES; those bytes were left out."));
}

void TestLibraryFile::failedSaveKeepsTheOldFile()
{
    MidiDevice* dev = m_device.get();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.all"));
    auto tree = bankTree(dev);
    // Stores the empty tree first, so there is an old file whose bytes must survive the failed
    // store.
    QVERIFY(tree->storeFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    // The disk refuses the write half-way: files may grow to 1 kB only.
    for (int row = 0; row < 128; ++row)
        group(tree.get(), 0)->setPatchDump(row, fileVoice(dev, QStringLiteral("v%1").arg(row)));
    // The limit on file size applies to the whole process, so the limit and the signal handler are
    // put back before any check. A failing QVERIFY returns at once and would otherwise leave the
    // limit in place.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Going past the file-size limit raises SIGXFSZ, whose default action ends the process.
    // Ignoring it makes the write fail instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool stored = tree->storeFile(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!stored);
    QVERIFY(tree->docError().startsWith(QStringLiteral("Cannot save file\n\n")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    file.close();
    // No partial or temporary file is left beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.all"});

    // A folder that does not exist takes nothing either.
    QVERIFY(!tree->storeFile(dir.filePath(QStringLiteral("no/such/folder.all"))));
}

void TestLibraryFile::emptyPatchesWaitUntilAskedFor()
{
    // A type record's empty patches (no bytes and no comment) stand in the
    // list as nulls until their rows are asked for; one with a comment is
    // a patch like any other.
    MidiDevice* dev = m_device.get();
    const QByteArray file = FileWriter(QStringLiteral("Lib ES"))
                                .type(QStringLiteral("Normal Voices"),
                                      {named("a"), {}, {QByteArray(), QStringLiteral("note")}, {}, named("b")})
                                .type(QStringLiteral("Drum Kits"), {})
                                .bytes();
    auto tree = typeTree(dev);
    QVERIFY(load(*tree, file));
    PatchGroup* voices = group(tree.get(), 0);
    QCOMPARE(voices->itemCount(), 5);
    // The count equals the row count here: the null rows count as well as the three real ones.
    QCOMPARE(tree->nonEmptyPatchesCount(), 5);
    QVERIFY(!voices->dumps().at(1) && voices->dumps().at(2) && !voices->dumps().at(3));
    QCOMPARE(save(*tree), file);
    // The snapshot is taken while rows 1 and 3 are still null, before patchDumpAt fills in row 1.
    const auto state = tree->saveState();

    // Asked for, a row makes its empty patch, and keeps it.
    PatchDump* made = voices->patchDumpAt(1);
    QVERIFY(made && made->isEmpty() && made->comment().isEmpty());
    QCOMPARE(voices->dumps().at(1), made);
    // Asking again returns the same dump, not a new one.
    QCOMPARE(voices->patchDumpAt(1), made);
    // A created empty patch saves exactly as the null did, so the file bytes do not change.
    QCOMPARE(save(*tree), file);
    // An undo step puts back the rows as they stood.
    QVERIFY(tree->restoreState(*state));
    QVERIFY(!voices->dumps().at(1) && !voices->dumps().at(3));
    QCOMPARE(save(*tree), file);

    // Sorted, they go with the empty slots, after the patches, in their
    // order.
    QList<PatchDump*> order = voices->dumps();
    const QList<PatchDump*> rows = order;
    PatchSorter(0, true, true).sort(order);
    // a and b come first. Rows 1, 2 and 3 follow in their own order, so the comment-only row 2
    // sorts among the empty ones.
    QCOMPARE(order, (QList<PatchDump*>{rows[0], rows[4], rows[1], rows[2], rows[3]}));
    // Dropping the empty patches drops them too.
    voices->removeEmptyPatches();
    QCOMPARE(fileNames(voices), (QStringList{"a", "b"}));
}

ORVANE_TEST_GUILESS_MAIN(TestLibraryFile)
#include "tst_libraryfile.moc"
