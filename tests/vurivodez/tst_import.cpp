// The import of the instrument's native all-data files, on files built here:
// a Ridev Library takes the user patches slot by slot into its user banks, a
// Voice Library appends voices and drum kits; files of the sibling model are
// converted; short entries, files without anything to import and files that
// are no native files change nothing they should not; an imported library
// stays untitled.
#include "LibrarianRig.h"
#include "LibraryFixture.h"

#include "ES_Document.h"
#include "Library.h"
#include "PatchDump.h"

#include <QTemporaryDir>

namespace {

// A native file: header, catalogue, then the chunks in the order added.
class NativeFile
{
public:
    // The file starts as CatalogueEnd zero bytes with the header written over its start, so every
    // catalogue slot reads as zeros until a chunk is listed in it. Each chunk body is appended
    // after the catalogue.
    explicit NativeFile(const QByteArray& header = QByteArrayLiteral("A0745 ALL DATA"))
        : m_bytes(ES_Document::CatalogueEnd, '\0')
    {
        m_bytes.replace(0, header.size(), header);
    }

    // A data chunk of the entries and its count chunk ("DNVC" and "ENVC").
    void data(const QByteArray& tag, const QList<QByteArray>& entries)
    {
        // The data chunk's body is 32 zero bytes, the big-endian value 48, 4 more zero bytes, then
        // the entries back to back. The first entry therefore starts 40 bytes into the body.
        QByteArray body(32, '\0');
        body += uint32(48) + QByteArray(4, '\0');
        for (const QByteArray& entry : entries)
            body += entry;
        chunk(tag, body);
        // The count chunk's tag is the data tag with its first letter swapped for 'E'. Its body is
        // zeros, 32 bytes per entry plus 24, so three entries give 120 bytes.
        chunk('E' + tag.mid(1), QByteArray(entries.size() * 32 + 24, '\0'));
    }

    // Succeeds only if the file opens and all of m_bytes is written. A short write counts as a
    // failure.
    bool write(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size();
    }

private:
    // Big-endian: k = 0 shifts by 24 and so stores the top byte first; 48 becomes 00 00 00 30.
    static QByteArray uint32(quint32 v)
    {
        QByteArray bytes(4, '\0');
        for (int k = 0; k < 4; ++k)
            bytes[k] = char(v >> (24 - 8 * k));
        return bytes;
    }
    void chunk(const QByteArray& tag, const QByteArray& body)
    {
        // Each call takes the next catalogue slot, because m_listed is post-incremented. A data()
        // call uses two slots: the data chunk, then its count chunk.
        const int at = ES_Document::CatalogueOffset + m_listed++ * ES_Document::CatalogueEntrySize;
        m_bytes.replace(at, 4, tag);
        // The slot records where the chunk will start, which is the current size taken before the
        // append. For the first chunk this is CatalogueEnd.
        m_bytes.replace(at + 4, 4, uint32(quint32(m_bytes.size())));
        // The stored length counts the tag and the length field as well as the body, so a body of
        // 120 bytes is recorded as 128.
        m_bytes += tag + uint32(quint32(body.size() + 8)) + body;
    }

    QByteArray m_bytes;
    int m_listed = 0;
};

QByteArray dataOf(PatchDump* dump)
{
    // The patch's data buffer is copied into a QByteArray, so imported slots can be compared byte
    // for byte with built entries.
    Buffer data;
    dump->toDataBuffer(data);
    return QByteArray(reinterpret_cast<const char*>(data.data()), data.size());
}

} // namespace

class TestNativeImport : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;
    // Holds every file these tests write; it must be valid before any test runs, which
    // initTestCase checks.
    QTemporaryDir dir;

    // The data of the device's initial patch of the type, named.
    QByteArray entry(VeskLib& window, int type, const QString& name, const QString& model = QStringLiteral("Vesk ES"))
    {
        // The unique_ptr deletes the dump on return; only its data bytes leave this method.
        std::unique_ptr<PatchDump> dump(window.midiDevice()->createPatchDump(type));
        dump->buildInit(model);
        dump->setName(name);
        return dataOf(dump.get());
    }

    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY(bus);
        QVERIFY(dir.isValid());
    }

    void ridevLibraryTakesTheUserBanks()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        NativeFile file;
        // Three voices with one kit are enough to show slot-by-slot filling and an untouched
        // fourth slot.
        file.data("DNVC", {entry(*window, 0, QStringLiteral("Imp 1")), entry(*window, 0, QStringLiteral("Imp 2")),
                           entry(*window, 0, QStringLiteral("Imp 3"))});
        file.data("DDVC", {entry(*window, 1, QStringLiteral("Kit 1"))});
        QVERIFY(file.write(path("song.w7a")));

        window->newFile(0);
        LibraryView* view = window->currentLibraryView();
        Library* library = view->library();
        PatchDump* master = MakePatch(library->getBankPatchGroup(0x7F7F)->patchDumpAt(0), QStringLiteral("Kept"));
        // Slot 1 gets a comment so the test can show that an imported entry replaces the whole
        // slot, comment included.
        library->getBankPatchGroup(0x3F08)->patchDumpAt(1)->setComment(QStringLiteral("old comment"));

        ScriptedPrompts prompts;
        prompts.script(ScriptedPrompts::Kind::FileOpen, path("song.w7a"));
        window->onCommand(VeskLib::cmdImportNative);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::FileOpen).title, QStringLiteral("Import Native File"));

        BankPatchGroup* user1 = library->getBankPatchGroup(0x3F08);
        QCOMPARE(user1->patchDumpAt(0)->name(false), QStringLiteral("Imp 1"));
        QCOMPARE(user1->patchDumpAt(2)->name(false), QStringLiteral("Imp 3"));
        // The comment is gone because the slot now holds "Imp 2" as imported.
        QCOMPARE(user1->patchDumpAt(1)->comment(), QString());
        QVERIFY(user1->patchDumpAt(3)->isEmpty());
        QCOMPARE(library->getBankPatchGroup(0x3F28)->patchDumpAt(0)->name(false), QStringLiteral("Kit 1"));
        // No chunk of masters: the bank stays.
        QCOMPARE(master->name(false), QStringLiteral("Kept"));

        // Modified, one undo step, and untitled: Save asks where, starting in
        // the folder the native file was imported from.
        QVERIFY(view->isWindowModified());
        QVERIFY(view->canUndo());
        QVERIFY(view->filePath().isEmpty());
        // The untitled name comes from the native file's base name, so "song.w7a" gives "song".
        QCOMPARE(view->untitledName(), QStringLiteral("song"));
        // An empty answer stands for a cancelled Save dialog, so save() must return false after
        // asking once.
        prompts.script(ScriptedPrompts::Kind::FileSave, QString());
        QVERIFY(!view->save());
        QCOMPARE(prompts.count(ScriptedPrompts::Kind::FileSave), 1);
        // The proposed path joins the import's folder, the untitled name and the ".all" extension.
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::FileSave).start, path("song.all"));

        view->undo();
        // One undo reverts the whole import in one step, emptying slot 0 again.
        QVERIFY(library->getBankPatchGroup(0x3F08)->patchDumpAt(0)->isEmpty());
    }

    void entriesBeyondTheBanksAreIgnored()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        QList<QByteArray> kits;
        // With 40 kits against 32 slots, the last 8 have nowhere to go.
        for (int i = 0; i < 40; ++i) // the user drum bank holds 32
            kits << entry(*window, 1, QStringLiteral("Kit %1").arg(i));
        NativeFile file;
        file.data("DDVC", kits);
        QVERIFY(file.write(path("kits.w7a")));
        window->newFile(0);
        // The import is called directly, skipping the file prompt.
        QVERIFY(window->ImportNativeFile_ES(path("kits.w7a")));
        BankPatchGroup* drums = window->currentLibraryView()->library()->getBankPatchGroup(0x3F28);
        QCOMPARE(drums->itemCount(), 32);
        // The bank stays at its 32 slots, and slot 31 holds the 32nd kit, "Kit 31", so the import
        // stops when the bank is full.
        QCOMPARE(drums->patchDumpAt(31)->name(false), QStringLiteral("Kit 31"));
    }

    void voiceLibraryAppends()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        NativeFile first;
        first.data("DNVC", {entry(*window, 0, QStringLiteral("A")), entry(*window, 0, QStringLiteral("B"))});
        first.data("DDVC", {entry(*window, 1, QStringLiteral("K"))});
        first.data("DPFM", {entry(*window, 3, QStringLiteral("Perf"))});
        QVERIFY(first.write(path("first.w7v")));
        NativeFile second;
        second.data("DNVC", {entry(*window, 0, QStringLiteral("C"))});
        QVERIFY(second.write(path("second.s7v")));

        window->newFile(1);
        LibraryView* view = window->currentLibraryView();
        ScriptedPrompts prompts;
        // first.w7v is listed twice to show that a repeated file is appended again, not skipped.
        prompts.script(ScriptedPrompts::Kind::FilesOpen,
                       QStringList{path("first.w7v"), path("second.s7v"), path("first.w7v")});
        window->onCommand(VeskLib::cmdImportNative);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::FilesOpen).title, QStringLiteral("Import Native Files"));

        PatchGroup* voices = view->library()->getTypePatchGroup(0);
        QStringList names;
        for (PatchDump* dump : voices->dumps())
            names << dump->name(false);
        // Voices follow the order of the files and of their entries: A and B, C, then A and B
        // again.
        QCOMPARE(names, QStringList({"A", "B", "C", "A", "B"}));
        // Only the two copies of "K" arrive as kits; the performance chunk adds nothing to a Voice
        // Library.
        QCOMPARE(view->library()->getTypePatchGroup(1)->itemCount(), 2);
        QCOMPARE(view->untitledName(), QStringLiteral("first"));
        QVERIFY(view->isWindowModified());
    }

    void otherModelIsConverted()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        // A different header and entries built for another model drive the conversion path.
        NativeFile file(QByteArrayLiteral(" 8E24 ALL DATA"));
        file.data("DNVC", {entry(*window, 0, QStringLiteral("Old One"), QStringLiteral("V90 ES"))});
        QVERIFY(file.write(path("old.w7a")));
        window->newFile(0);
        QVERIFY(window->ImportNativeFile_ES(path("old.w7a")));
        PatchDump* slot = window->currentLibraryView()->library()->getBankPatchGroup(0x3F08)->patchDumpAt(0);
        QCOMPARE(slot->name(false), QStringLiteral("Old One"));
        // In this instrument's layout.
        std::unique_ptr<PatchDump> own(window->midiDevice()->createPatchDump(0));
        own->buildInit(QStringLiteral("Vesk ES"));
        // After conversion the slot has the same size as this instrument's own initial voice, not
        // the size of the other model's layout.
        QCOMPARE(slot->size(), own->size());
        QCOMPARE(slot->getRidevDataSize(), own->getRidevDataSize());
    }

    void shortEntryFillsWhatItHolds()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        const QByteArray whole = entry(*window, 0, QStringLiteral("Shorty"));
        // Each entry keeps only the first 20 bytes of a full voice.
        const QByteArray part = whole.left(20);
        // Entries of 20 bytes: the chunk's entry size is what the file says.
        NativeFile file;
        file.data("DNVC", {part, part});
        QVERIFY(file.write(path("short.w7a")));
        window->newFile(0);
        QVERIFY(window->ImportNativeFile_ES(path("short.w7a")));
        // Slot 1 is checked, so the second short entry is read at the right offset.
        PatchDump* slot = window->currentLibraryView()->library()->getBankPatchGroup(0x3F08)->patchDumpAt(1);
        const QByteArray data = dataOf(slot);
        QCOMPARE(data.size(), whole.size());
        QCOMPARE(data.left(20), part);
        std::unique_ptr<PatchDump> fresh(window->midiDevice()->createPatchDump(0));
        fresh->buildInit(QStringLiteral("Vesk ES"));
        // The rest keeps the initial patch's values.
        QCOMPARE(data.mid(20), dataOf(fresh.get()).mid(20));
    }

    void nothingToImport()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        // The file holds only a performance chunk, which a Voice Library has no group for.
        NativeFile onlyPerformances;
        onlyPerformances.data("DPFM", {entry(*window, 3, QStringLiteral("Perf"))});
        QVERIFY(onlyPerformances.write(path("perf.w7a")));

        // A Voice Library takes no performances: nothing changes, and it says so.
        window->newFile(1);
        LibraryView* view = window->currentLibraryView();
        ScriptedPrompts prompts;
        // The import returns false when nothing was taken, and it leaves no undo step, no modified
        // flag and no new untitled name.
        QVERIFY(!window->ImportNativeFile_ES(path("perf.w7a")));
        QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 1);
        QVERIFY(prompts.last(ScriptedPrompts::Kind::Warning).text.startsWith(QLatin1String("Nothing was imported")));
        QVERIFY(!view->isWindowModified());
        QVERIFY(!view->canUndo());
        QCOMPARE(view->untitledName(), QStringLiteral("Voice Library 1"));
    }

    void refusedFilesChangeNothing()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        QFile other(path("notes.w7a"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // 600 bytes of 'x' carry no native header, so the file is refused before any chunk is
        // read.
        other.write(QByteArray(600, 'x'));
        other.close();
        window->newFile(0);
        LibraryView* view = window->currentLibraryView();
        ScriptedPrompts prompts;
        QVERIFY(!window->ImportNativeFile_ES(path("notes.w7a")));
        // The error text is exactly "Unknown format", with no path or system reason added.
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Error).text, QStringLiteral("Unknown format"));
        QVERIFY(!view->isWindowModified());

        // A cancelled prompt does nothing at all.
        prompts.clear();
        // An empty answer cancels the open prompt.
        prompts.script(ScriptedPrompts::Kind::FileOpen, QString());
        window->onCommand(VeskLib::cmdImportNative);
        // The prompt itself is the only recorded call: a cancel brings no error and no warning.
        QCOMPARE(prompts.calls().size(), 1);
        QVERIFY(!view->isWindowModified());
    }
};

ORVANE_TEST_MAIN(TestNativeImport)
#include "tst_import.moc"
