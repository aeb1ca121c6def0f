// Editing the patch list of a library view: cells in place, new, initialised
// and deleted patches, paste, swap and drag and drop as rows before and
// after (with the users of moved bank programs following them), child
// patches coming along, keys, the back button and the context menu, the
// program change on the bus, properties and duplicates of the selection.
#include "BanksTreeCtrl.h"
#include "DependencyOptions.h"
#include "DuplicatePatchesDlg.h"
#include "EventMessage.h"
#include "LibraryFixture.h"
#include "LibraryView.h"
#include "MidiEdit.h"
#include "PatchClipboard.h"
#include "PatchDump.h"
#include "Prompts.h"
#include "PropertiesDlg.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VeskAll_Library.h"
#include "VeskRig.h"
#include "VirtualMidiBus.h"
#include "VoicesListView.h"
#include "LibraryBanks.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

namespace {


// The commands a window was posted.
class PostedCommands : public QObject
{
public:
    // Installs this object as an event filter on the window, so every event sent to that window
    // passes through eventFilter first.
    explicit PostedCommands(QObject* window) { window->installEventFilter(this); }
    // Command ids in the order the window received them; a test compares the whole list, so one
    // stray command makes it fail.
    QList<int> ids;

protected:
    // Records each CommandEvent and returns true, which stops Qt delivering it, so the window
    // never acts on a command during the test. Every other event goes on to the base filter and
    // reaches the window as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CommandEvent::Type()) {
            ids.append(static_cast<CommandEvent*>(event)->id());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Gives the token used in the expected strings: "?" for a null dump, "-" for an empty slot,
// otherwise the patch name as name(false) returns it.
QString shortName(PatchDump* dump)
{
    return !dump ? QStringLiteral("?") : dump->isEmpty() ? QStringLiteral("-") : dump->name(false);
}

// Joins the short names of rows 0 to count-1 with spaces, e.g. "A B C D E F - -" for USER1 after
// init with count 8.
QString rowsOf(PatchGroup* group, int count)
{
    QStringList out;
    for (int row = 0; row < count; ++row)
        out << shortName(group->patchDumpAt(row));
    return out.join(QLatin1Char(' '));
}

// Sorted so the result does not depend on the order the list reports its selection, e.g. {3, 1, 2}
// gives "1 2 3".
QString selectedRows(VoicesListView* list)
{
    ints rows = list->selectedItems(true);
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (int row : rows)
        out << QString::number(row);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each test gets fresh libraries from init(), so edits never carry over between tests. The Vesk
// device is created once in initTestCase and shared until cleanupTestCase.
class TestVoicesListEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<Vesk> m_device;
    // Library with the banks the tests use (USER1, USER2, Perf, Master); each bank is a fixed-size
    // slot group.
    std::unique_ptr<VeskAll_Library> m_ridev;
    // Voice library whose type group 0 grows and shrinks, unlike the fixed banks.
    std::unique_ptr<VeskVLib_Library> m_vlib;
    // Passed to every view by viewOf, so a test that changes PasteChildren must do so before
    // creating the views. init() resets it.
    DependencyOptions m_options;

    // Slot of a bank in m_ridev, addressed by bank word and program number.
    PatchDump* slot(unsigned short bank, int program) { return m_ridev->getPatchDump(Patch(bank, program)); }
    PatchGroup* bank(unsigned short word) { return m_ridev->getBankPatchGroup(word); }
    // Type group 0 of the voice library, holding V1 to V4 after init().
    PatchGroup* voices() { return m_vlib->getTypePatchGroup(0); }

    // The document that owns the edits and the library the list shows can differ, e.g. a bank of
    // the document or the document's root. setLibrary runs after updateView, so the list ends on
    // shown whatever updateView picked.
    std::unique_ptr<LibraryView> viewOf(Library* document, Library* shown)
    {
        auto view = std::make_unique<LibraryView>(document, &m_options);
        view->setWindowTitle(QStringLiteral("Library[*]"));
        view->updateView(false);
        view->voicesList()->setLibrary(shown);
        return view;
    }
    // Clears first, so the rows given are the whole selection and nothing from an earlier step
    // stays selected.
    static void select(VoicesListView* list, const QList<int>& rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->setRowSelected(row, true);
    }
    // Binds the clipboard to the source view and group, then adds each row's dump together with
    // its row number. Paste and swap use those rows.
    static void copy(PatchClipboard& clipboard, LibraryView* view, PatchGroup* group, const QList<int>& rows)
    {
        clipboard.init(view, group);
        for (int row : rows)
            clipboard.add(group->patchDumpAt(row), row);
    }
    // The names of the patches the performance's first two parts play.
    QString partNames()
    {
        // Performance slot 0, "Split", whose parts init() sets to USER1 4 and USER1 0, so the
        // result starts as "E A".
        PatchDump* performance = slot(Perf, 0);
        // Reads the slots the performance refers to now. After a move or swap that updates the
        // references, the same names come back from other slots.
        return shortName(m_ridev->getPatchDump(PartOf(performance, 0))) + QLatin1Char(' ') +
               shortName(m_ridev->getPatchDump(PartOf(performance, 1)));
    }

private slots:
    void initTestCase()
    {
        // Resets the test environment before the shared device is built.
        resetVeskTest();
        m_device = std::make_unique<Vesk>();
    }
    void init()
    {
        m_options = DependencyOptions();
        // Libraries are rebuilt for each test, so the slot contents below are the known starting
        // point of every case.
        m_ridev = std::make_unique<VeskAll_Library>(m_device.get());
        m_vlib = std::make_unique<VeskVLib_Library>(m_device.get());
        // USER1 rows 0 to 5 get A to F; rows 6 to 127 stay empty.
        const QStringList user1{"A", "B", "C", "D", "E", "F"};
        for (int row = 0; row < user1.size(); ++row)
            MakePatch(slot(User1, row), user1.at(row));
        const QStringList user2{"P", "Q", "R"};
        for (int row = 0; row < user2.size(); ++row)
            MakePatch(slot(User2, row), user2.at(row));
        MakePatch(slot(Perf, 0), QStringLiteral("Split"));
        // The performance plays USER1 4 first and USER1 0 second, which partNames reports as "E
        // A".
        SetParts(slot(Perf, 0), {Patch(User1, 4), Patch(User1, 0)});
        // The voice type group starts with four entries, rows 0 to 3.
        for (const char* name : {"V1", "V2", "V3", "V4"})
            AppendPatch(voices(), QString::fromLatin1(name));
    }
    void cleanup()
    {
        // Libraries go after each test; the device they were built on stays for the next test.
        m_ridev.reset();
        m_vlib.reset();
    }
    void cleanupTestCase() { m_device.reset(); }

    // Each _data function supplies the rows QTest runs through the test function of the same name.
    void bankRowsBeforeAndAfter_data();
    void bankRowsBeforeAndAfter();
    void typeRowsBeforeAndAfter_data();
    void typeRowsBeforeAndAfter();
    void childPatches_data();
    void childPatches();
    void childPatchesNotAsked();
    void cellsInPlace();
    void newInitialiseDelete();
    void keysMouseAndMenu();
    void programChangeOnTheBus();
    void propertiesAndDuplicatesOfTheSelection();
};

void TestVoicesListEdit::bankRowsBeforeAndAfter_data()
{
    // USER1 rows 0-7, USER1 row 128, USER2 rows 0-2; then the names of the
    // patches the performance's parts play (first USER1 4 "E", then USER1 0
    // "A"): a moved patch keeps its users.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<bool>("modified");
    // Expected rows for the cases that must leave everything as init() made it.
    const QString before = QStringLiteral("A B C D E F - - | - | P Q R");
    // Caret on row 2: P and Q overwrite C and D. E and A are not touched, so the parts still read
    // "E A".
    QTest::newRow("paste overwrites from the caret") << "paste USER2 0-1 at 2"
                                                     << "A B P Q E F - - | - | P Q R"
                                                     << "E A" << true;
    // No caret: the paste starts at slot 0. P overwrites A there, and the second part, still on
    // USER1 0, now names P.
    QTest::newRow("paste without a caret starts at slot 0") << "paste USER2 0-1, no caret"
                                                            << "P Q C D E F - - | - | P Q R"
                                                            << "E P" << true;
    // Only slot 127 is left from the caret, so only P is written; Q and R are dropped and the bank
    // stays at 128 slots.
    QTest::newRow("paste at the last slot writes that slot only") << "paste USER2 0-2 at 127"
                                                                  << "A B C D E F - - | P | P Q R"
                                                                  << "E A" << true;
    // A and B go to rows 5 and 6; F and the empty row 6 go back to rows 0 and 1. The performance
    // follows A to row 5, so the parts still read "E A".
    QTest::newRow("swap within a bank") << "swap USER1 0-1 at 5"
                                        << "F - C D E A B - | - | P Q R"
                                        << "E A" << true;
    // A and B go to USER2 1 and 2; Q and R come to USER1 0 and 1. The second part follows A into
    // USER2.
    QTest::newRow("swap between banks") << "swap USER1 0-1 at USER2 1"
                                        << "Q R C D E F - - | - | P A B"
                                        << "E A" << true;
    // Rows 0-3 and a target of 2-5 share rows 2 and 3, so the swap is refused with one warning and
    // the document stays unmodified.
    QTest::newRow("overlapping swap refused") << "swap USER1 0-3 at 2" << before << "E A" << false;
    // A is renamed after it is copied; the swap moves the current A2, not the copied state, and
    // the part follows it to row 4.
    QTest::newRow("swap takes the rows as they are now") << "rename A, swap USER1 0-1 at 4"
                                                         << "E F C D A2 B - - | - | P Q R"
                                                         << "E A2" << true;
    // All three rows are read before any is written, so the result is A A B C rather than A A A A.
    QTest::newRow("drag copy reads its rows first") << "select USER1 0-2, copy to 1"
                                                    << "A A B C E F - - | - | P Q R"
                                                    << "E A" << true;
    // E and F go to the top and A to D shift down; both parts follow their patches, so they still
    // read "E A".
    QTest::newRow("drag move") << "select USER1 4-5, move to 0"
                               << "E F A B C D - - | - | P Q R"
                               << "E A" << true;
    // The list shows the library root, not a group, so nothing is pasted and the document is not
    // modified.
    QTest::newRow("paste into a folder") << "paste USER2 0-1 into a folder" << before << "E A" << false;
    // A performance cannot go into a voice bank; nothing changes.
    QTest::newRow("paste of another kind") << "paste PERF 0 at 2" << before << "E A" << false;
}

void TestVoicesListEdit::bankRowsBeforeAndAfter()
{
    QFETCH(QString, op);
    QFETCH(QString, rows);
    QFETCH(QString, parts);
    QFETCH(bool, modified);
    // Counts and answers prompts during the test; only the overlapping swap expects one.
    ScriptedPrompts prompts;
    // The list shows USER1 in a view of the whole m_ridev document.
    auto view = viewOf(m_ridev.get(), bank(User1));
    VoicesListView* list = view->voicesList();
    PatchClipboard clipboard;

    if (op == "paste USER2 0-1 at 2") {
        copy(clipboard, view.get(), bank(User2), {0, 1});
        list->setCurSel(2, 0);
        list->pastePatches(clipboard, false);
        // The pasted rows become the selection and the caret stays on the last of them, row 3.
        QCOMPARE(selectedRows(list), QStringLiteral("2 3"));
        QCOMPARE(list->curSel(), 3);
    } else if (op == "paste USER2 0-1, no caret") {
        copy(clipboard, view.get(), bank(User2), {0, 1});
        // An invalid index leaves the list with no caret.
        list->setCurrentIndex(QModelIndex());
        list->pastePatches(clipboard, false);
    } else if (op == "paste USER2 0-2 at 127") {
        copy(clipboard, view.get(), bank(User2), {0, 1, 2});
        list->setCurSel(127, 0);
        list->pastePatches(clipboard, false);
    } else if (op == "swap USER1 0-1 at 5") {
        copy(clipboard, view.get(), bank(User1), {0, 1});
        list->setCurSel(5, 0);
        list->pastePatches(clipboard, true);
    } else if (op == "swap USER1 0-1 at USER2 1") {
        copy(clipboard, view.get(), bank(User1), {0, 1});
        // The clipboard still holds USER1 rows while the list now shows USER2, so the swap crosses
        // banks.
        list->setLibrary(bank(User2));
        list->setCurSel(1, 0);
        list->pastePatches(clipboard, true);
    } else if (op == "swap USER1 0-3 at 2") {
        copy(clipboard, view.get(), bank(User1), {0, 1, 2, 3});
        list->setCurSel(2, 0);
        list->pastePatches(clipboard, true);
        // The refusal is reported through exactly one warning.
        QCOMPARE(prompts.count(ScriptedPrompts::Kind::Warning), 1);
    } else if (op == "rename A, swap USER1 0-1 at 4") {
        copy(clipboard, view.get(), bank(User1), {0, 1});
        slot(User1, 0)->setName(QStringLiteral("A2"));
        list->setCurSel(4, 0);
        list->pastePatches(clipboard, true);
    } else if (op == "select USER1 0-2, copy to 1") {
        select(list, {0, 1, 2});
        // The second argument is the list the rows are dragged from; here it is the same list.
        list->onDropCopy(1, list);
        // The copied rows become the selection at their new place, rows 1 to 3.
        QCOMPARE(selectedRows(list), QStringLiteral("1 2 3"));
    } else if (op == "select USER1 4-5, move to 0") {
        select(list, {4, 5});
        list->onDropMove(0);
        QCOMPARE(selectedRows(list), QStringLiteral("0 1"));
        QCOMPARE(list->curSel(), 0);
    } else if (op == "paste USER2 0-1 into a folder") {
        copy(clipboard, view.get(), bank(User2), {0, 1});
        // Shows the document root, whose rows are folders, with the caret on one of them.
        list->setLibrary(m_ridev.get());
        list->setCurSel(2, 0);
        list->pastePatches(clipboard, false);
    } else if (op == "paste PERF 0 at 2") {
        copy(clipboard, view.get(), bank(Perf), {0});
        list->setCurSel(2, 0);
        list->pastePatches(clipboard, false);
    } else {
        QFAIL("unknown op");
    }

    // Same layout as the expected strings: USER1 rows 0-7, slot 127, USER2 rows 0-2.
    const QString after =
        rowsOf(bank(User1), 8) + " | " + shortName(slot(User1, 127)) + " | " + rowsOf(bank(User2), 3);
    QCOMPARE(after, rows);
    QCOMPARE(partNames(), parts);
    QCOMPARE(view->isWindowModified(), modified);
    // Every operation leaves the bank at its fixed 128 slots.
    QCOMPARE(bank(User1)->itemCount(), 128);
}

void TestVoicesListEdit::typeRowsBeforeAndAfter_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("selected");
    // A type group grows: with no caret the rows are appended at the end and become rows 4 and 5.
    QTest::newRow("paste without a caret appends") << "paste A-B, no caret"
                                                   << "V1 V2 V3 V4 A B"
                                                   << "4 5";
    // At the caret the rows are inserted, pushing V2 to V4 down rather than overwriting them.
    QTest::newRow("paste inserts at the caret") << "paste A-B at 1"
                                                << "V1 A B V2 V3 V4"
                                                << "1 2";
    // Dropping rows 2 and 3 on row 0 puts them first; the group keeps four rows.
    QTest::newRow("drop rows 2 and 3 on row 0") << "move 2-3 to 0"
                                                << "V3 V4 V1 V2"
                                                << "0 1";
    // Copies of V1 and V2 are inserted at row 1, giving six rows.
    QTest::newRow("drag copy within the group") << "copy 0-1 to 1"
                                                << "V1 V1 V2 V2 V3 V4"
                                                << "1 2";
    // The clipboard keeps its patches after the source view and its document are gone.
    QTest::newRow("paste after the source view closed") << "paste A-B, source closed"
                                                        << "V1 V2 V3 V4 A B"
                                                        << "4 5";
}

void TestVoicesListEdit::typeRowsBeforeAndAfter()
{
    QFETCH(QString, op);
    QFETCH(QString, rows);
    QFETCH(QString, selected);
    // A second document as the source, so every paste crosses documents.
    auto source = std::make_unique<VeskAll_Library>(m_device.get());
    MakePatch(source->getPatchDump(Patch(User1, 0)), QStringLiteral("A"));
    MakePatch(source->getPatchDump(Patch(User1, 1)), QStringLiteral("B"));
    auto sourceView = viewOf(source.get(), source->getBankPatchGroup(User1));
    auto view = viewOf(m_vlib.get(), voices());
    VoicesListView* list = view->voicesList();
    PatchClipboard clipboard;
    // Copies A and B from the source's USER1 bank; every case except the two drags pastes them
    // into the voice type group.
    copy(clipboard, sourceView.get(), source->getBankPatchGroup(User1), {0, 1});

    if (op == "paste A-B, no caret") {
        list->setCurrentIndex(QModelIndex());
        list->pastePatches(clipboard, false);
    } else if (op == "paste A-B at 1") {
        list->setCurSel(1, 0);
        list->pastePatches(clipboard, false);
    } else if (op == "move 2-3 to 0") {
        select(list, {2, 3});
        list->onDropMove(0);
    } else if (op == "copy 0-1 to 1") {
        select(list, {0, 1});
        list->onDropCopy(1, list);
    } else if (op == "paste A-B, source closed") {
        // The main window tells the clipboard, then the view and its
        // document go.
        clipboard.viewClosed(sourceView.get());
        // The view goes before the library it shows.
        sourceView.reset();
        source.reset();
        // Clears the caret so this case appends, like the first one.
        list->setCurrentIndex(QModelIndex());
        list->pastePatches(clipboard, false);
    } else {
        QFAIL("unknown op");
    }
    QCOMPARE(rowsOf(voices(), voices()->itemCount()), rows);
    QCOMPARE(selectedRows(list), selected);
    // Every case changes the group, so the view always ends modified.
    QVERIFY(view->isWindowModified());
}

void TestVoicesListEdit::childPatches_data()
{
    // PasteChildren value: 0 copies child patches without asking, 1 asks, 2 never copies them.
    QTest::addColumn<int>("option");
    // The scripted Yes/No answer; it is only read when option 1 asks.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("question"); // "text/title"; "" for none
    // Option 0 copies the children without a question.
    QTest::newRow("always") << 0 << false << false << true << "";
    QTest::newRow("asked, yes") << 1 << true << false << true
                                << "Do you also want to paste child patches?/Paste";
    QTest::newRow("asked, no") << 1 << false << false << false
                               << "Do you also want to paste child patches?/Paste";
    // Option 2 copies nothing extra and asks nothing, even though the scripted answer is Yes.
    QTest::newRow("never") << 2 << true << false << false << "";
    // A drag asks with its own text and title.
    QTest::newRow("dragged, asked, yes")
        << 1 << true << true << true << "Do you also want to copy child patches?/Drag and Drop";
}

void TestVoicesListEdit::childPatches()
{
    QFETCH(int, option);
    QFETCH(bool, answer);
    QFETCH(bool, drag);
    QFETCH(bool, copied);
    QFETCH(QString, question);
    ScriptedPrompts prompts;
    prompts.script(ScriptedPrompts::Kind::YesNo, answer);
    // Set before the views are built, because viewOf passes m_options to each view.
    m_options.PasteChildren = option;
    // The master calls up the performance, which plays USER1 4 and 0: a
    // child and two grandchildren.
    MakePatch(slot(Master, 0), QStringLiteral("Stage"));
    // Gives the Master a child (Perf 0), whose parts USER1 4 and 0 are the grandchildren.
    SetMasterCall(slot(Master, 0), Patch(Perf, 0));
    auto sourceView = viewOf(m_ridev.get(), bank(Master));
    // An empty document of the same kind as the target, so anything found there came from the
    // paste.
    VeskAll_Library target(m_device.get());
    auto targetView = viewOf(&target, target.getBankPatchGroup(Master));
    VoicesListView* list = targetView->voicesList();

    if (drag) {
        select(sourceView->voicesList(), {0});
        // The drop names the source list, which lives in another document.
        list->onDropCopy(5, sourceView->voicesList());
    } else {
        PatchClipboard clipboard;
        copy(clipboard, sourceView.get(), bank(Master), {0});
        list->setCurSel(5, 0);
        list->pastePatches(clipboard, false);
    }
    // The master itself always lands on row 5.
    QCOMPARE(shortName(target.getPatchDump(Patch(Master, 5))), QStringLiteral("Stage"));
    // The performance lands in its own slot number, Perf 0, or not at all.
    QCOMPARE(shortName(target.getPatchDump(Patch(Perf, 0))),
             copied ? QStringLiteral("Split") : QStringLiteral("-"));
    // Only the parts' slots, rows 0 and 4, are filled; B, C, D and F, which nothing uses, stay
    // out.
    QCOMPARE(rowsOf(target.getBankPatchGroup(User1), 6),
             copied ? QStringLiteral("A - - - E -") : "- - - - - -");
    // The last Yes/No prompt; it is only compared when a question is expected.
    const ScriptedPrompts::Call asked = prompts.last(ScriptedPrompts::Kind::YesNo);
    QCOMPARE(question.isEmpty() ? QString() : asked.text + QLatin1Char('/') + asked.title, question);
    // At most one question per paste or drop.
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::YesNo), question.isEmpty() ? 0 : 1);
}

void TestVoicesListEdit::childPatchesNotAsked()
{
    ScriptedPrompts prompts;
    // Set to asking, yet none of the pastes below may ask.
    m_options.PasteChildren = 1;
    auto view = viewOf(m_ridev.get(), bank(Perf));
    VoicesListView* list = view->voicesList();
    PatchClipboard clipboard;

    // Within one view.
    copy(clipboard, view.get(), bank(Perf), {0});
    // Within the same document the parts are already there, so Perf 0 is simply copied to row 1.
    list->setCurSel(1, 0);
    list->pastePatches(clipboard, false);
    QCOMPARE(rowsOf(bank(Perf), 2), QStringLiteral("Split Split"));

    // Patches that use none; patches of a Voice Library.
    VeskAll_Library target(m_device.get());
    auto targetView = viewOf(&target, target.getBankPatchGroup(User1));
    // A and B are used by no other patch, so there is nothing to ask about.
    copy(clipboard, view.get(), bank(User1), {0, 1});
    // The fresh target view has no caret, so the paste starts at row 0.
    targetView->voicesList()->pastePatches(clipboard, false);
    auto voiceView = viewOf(m_vlib.get(), voices());
    // A voice from the voice library, pasted after A and B.
    copy(clipboard, voiceView.get(), voices(), {0});
    targetView->voicesList()->setCurSel(2, 0);
    targetView->voicesList()->pastePatches(clipboard, false);
    QCOMPARE(rowsOf(target.getBankPatchGroup(User1), 3), QStringLiteral("A B V1"));
    // None of the three pastes asked a question.
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::YesNo), 0);

    // A document without the voices' bank: the performance comes, the
    // voices it plays have no slot and are left out.
    m_options.PasteChildren = 0;
    VeskPerfLibrary performances(m_device.get());
    auto perfView = viewOf(&performances, performances.getBankPatchGroup(Perf));
    copy(clipboard, view.get(), bank(Perf), {0});
    perfView->voicesList()->setCurSel(3, 0);
    perfView->voicesList()->pastePatches(clipboard, false);
    // The performance still lands on Perf 3 even though its voices are left out.
    QCOMPARE(shortName(performances.getPatchDump(Patch(Perf, 3))), QStringLiteral("Split"));
    QVERIFY(perfView->isWindowModified());
}

void TestVoicesListEdit::cellsInPlace()
{
    MakePatch(slot(User1, 0), QStringLiteral("Piano"), QStringLiteral("Ap:A.PIANO"), QStringLiteral("warm"));
    auto view = viewOf(m_ridev.get(), bank(User1));
    // The editors are found as index widgets of the shown view, so the view is shown and waited on
    // before editing.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    VoicesListView* list = view->voicesList();
    // Sets the caret, opens the editor of the column, types the text and commits with Return. A
    // failing QVERIFY returns only from the lambda.
    auto typeInto = [&](int row, int column, const QString& text) {
        list->setCurSel(row, 0);
        list->editSelectedItem(column);
        auto* line = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(row, column)));
        QVERIFY(line);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        // The editor takes Return after the key's event.
        QTRY_VERIFY(!list->indexWidget(list->model()->index(row, column)));
    };

    // The unchanged name and comment change nothing.
    typeInto(0, VoicesListView::NameColumn, QStringLiteral("Piano"));
    typeInto(0, VoicesListView::CommentColumn, QStringLiteral("warm"));
    // Writing back the same name and comment does not mark the document modified.
    QVERIFY(!view->isWindowModified());

    typeInto(0, VoicesListView::NameColumn, QStringLiteral("Grand Piano!"));
    // The name keeps its first 10 characters: "Grand Piano!" becomes "Grand Pian".
    QCOMPARE(slot(User1, 0)->name(false), QStringLiteral("Grand Pian"));
    QVERIFY(view->isWindowModified());
    typeInto(0, VoicesListView::NameColumn, QStringLiteral("EP"));
    QCOMPARE(list->itemText(0, VoicesListView::NameColumn), QStringLiteral("EP"));
    // After the shorter name "EP", data byte 2 of the first part reads 0x20, the ASCII space.
    QCOMPARE(slot(User1, 0)->first()->dataAt(2), 0x20);
    // An empty slot takes a comment.
    typeInto(100, VoicesListView::CommentColumn, QStringLiteral("free"));
    QCOMPARE(slot(User1, 100)->comment(), QStringLiteral("free"));
    // The comment is stored without turning the empty slot into a patch.
    QVERIFY(slot(User1, 100)->isEmpty());

    // The category list opens at once; when it closes the choice is stored.
    ScriptedPrompts prompts;
    list->setCurSel(0, 0);
    list->editSelectedItem(VoicesListView::CategoryColumn);
    auto* category =
        qobject_cast<MidiEdit*>(list->indexWidget(list->model()->index(0, VoicesListView::CategoryColumn)));
    QVERIFY(category);
    QCOMPARE(category->text(), QStringLiteral("Ap:A.PIANO"));
    category->selectTableData(QStringLiteral("Kb:E.PIANO"));
    // The choice is stored when the list closes, so the check waits for it.
    QTRY_COMPARE(slot(User1, 0)->printCategory(true), QStringLiteral("Kb:E.PIANO"));
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Popup), 1);
}

void TestVoicesListEdit::newInitialiseDelete()
{
    ScriptedPrompts prompts;
    auto view = viewOf(m_vlib.get(), voices());
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    VoicesListView* list = view->voicesList();

    // In a type group a new patch is appended at row 4, gets the caret and has its name editor
    // opened at once.
    list->newPatch();
    QCOMPARE(voices()->itemCount(), 5);
    QCOMPARE(list->curSel(), 4);
    QVERIFY(!voices()->patchDumpAt(4)->isEmpty());
    QVERIFY(list->indexWidget(list->model()->index(4, VoicesListView::NameColumn)));
    QVERIFY(view->isWindowModified());

    // Deleting asks first; No keeps everything.
    select(list, {1});
    // Answer No, so the deletion must not happen.
    prompts.script(ScriptedPrompts::Kind::YesNo, false);
    list->deleteSelectedPatches();
    // One selected row gives the singular question.
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::YesNo).text,
             QStringLiteral("Are you sure you want to delete the selected patch?"));
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::YesNo).title, QStringLiteral("Delete"));
    QCOMPARE(voices()->itemCount(), 5);
    // A type group drops the rows, the caret goes to row 0.
    select(list, {1, 2});
    // The caret is moved onto a deleted row; after the deletion it is on row 0.
    list->moveCaret(2, 0);
    prompts.script(ScriptedPrompts::Kind::YesNo, true);
    list->deleteSelectedPatches();
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::YesNo).text,
             QStringLiteral("Are you sure you want to delete the selected patches?"));
    // V2 and V3 go; the new patch, named "Init Voice", moves up to row 2.
    QCOMPARE(rowsOf(voices(), voices()->itemCount()), QStringLiteral("V1 V4 Init Voice"));
    QCOMPARE(list->curSel(), 0);

    // A bank group keeps its slots, emptied; initialising fills them again.
    list->setLibrary(bank(User1));
    select(list, {0, 2});
    prompts.script(ScriptedPrompts::Kind::YesNo, true);
    // A bank keeps 128 slots and only empties the deleted ones.
    list->deleteSelectedPatches();
    QCOMPARE(rowsOf(bank(User1), 4), QStringLiteral("- B - D"));
    QCOMPARE(bank(User1)->itemCount(), 128);
    select(list, {0, 1});
    list->initSelectedPatches();
    // Initialising refills the empty row 0 and overwrites B on row 1 alike.
    QCOMPARE(rowsOf(bank(User1), 4), QStringLiteral("Init Voice Init Voice - D"));
}

void TestVoicesListEdit::keysMouseAndMenu()
{
    // The list starts on the document root, whose rows are folders.
    auto view = viewOf(m_ridev.get(), m_ridev.get());
    VoicesListView* list = view->voicesList();
    PostedCommands posted(view.get());

    // Return on a folder row opens it; the back button comes back up.
    list->setCurSel(0, 0);
    list->onEnter();
    // Row 0 of the root is the document's first child folder.
    Library* voicesFolder = m_ridev->children().at(0);
    QCOMPARE(view->selectedLibrary(), voicesFolder);
    list->setCurSel(0, 0);
    list->onEnter();
    // Row 0 of that folder is the USER1 bank, which Return opens.
    QCOMPARE(view->selectedLibrary(), bank(User1));
    // A press of the extra mouse button XButton1 on the viewport goes back up one level.
    QMouseEvent back(QEvent::MouseButtonPress, QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)),
                     Qt::XButton1, Qt::XButton1, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &back);
    QCOMPARE(view->selectedLibrary(), voicesFolder);

    // The context menu is the main window's, for a group only.
    QContextMenuEvent onFolder(QContextMenuEvent::Mouse, QPoint(5, 5),
                              list->viewport()->mapToGlobal(QPoint(5, 5)));
    // On a folder the context menu posts nothing.
    QCoreApplication::sendEvent(list->viewport(), &onFolder);
    list->setLibrary(bank(User1));
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, QPoint(5, 5),
                              list->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list->viewport(), &onGroup);
    // On a group exactly one command is posted, asking the main window for the patch context menu;
    // it is queued, so the check waits.
    QTRY_COMPARE(posted.ids, QList<int>{cmdPatchContextMenu});
    // Custom events must use ids at or above QEvent::User.
    QVERIFY(cmdPatchContextMenu >= QEvent::User);
}

void TestVoicesListEdit::programChangeOnTheBus()
{
    VirtualMidiBus* bus = testBus();
    // Without the virtual bus there is nothing to check.
    QVERIFY(bus);
    VeskRig rig(*bus);
    // The libraries are built on the rig's device, so what they send reaches the rig.
    VeskAll_Library ridev(&rig.device);
    VeskVLib_Library vlib(&rig.device);
    AppendPatch(vlib.getTypePatchGroup(0), QStringLiteral("V1"));
    auto view = viewOf(&ridev, ridev.getBankPatchGroup(User2));
    VoicesListView* list = view->voicesList();

    // No caret: nothing.
    list->setCurrentIndex(QModelIndex());
    list->sendProgramChange();
    // With no caret nothing goes on the bus.
    QVERIFY(rig.received().isEmpty());

    // A voice: the voice mode, then bank and program on the channel.
    list->setCurSel(17, 0);
    list->sendProgramChange();
    const QStringList voice = rig.received();
    // The voice mode may come first as more than one message, so only the last three are compared.
    QVERIFY(voice.size() >= 3);
    // In MIDI terms: bank select MSB and LSB on channel 1, then program change 0x11, which is row
    // 17.
    QCOMPARE(voice.mid(voice.size() - 3), (QStringList{"B0 00 3F", "B0 20 09", "C0 11"}));
    rig.clearReceived();

    // A master: its selection goes as a parameter change.
    list->setLibrary(ridev.getBankPatchGroup(Master));
    list->setCurSel(2, 0);
    list->sendProgramChange();
    // The message starts with the system-exclusive byte F0 and its checked part ends with 02,
    // matching row 2.
    QVERIFY(rig.received().last().startsWith(QStringLiteral("F0 43 10 7F 00 0A 00 00 02")));
    rig.clearReceived();

    // A Voice Library's voice calls up the first user voice.
    auto voiceView = viewOf(&vlib, vlib.getTypePatchGroup(0));
    voiceView->voicesList()->setCurSel(0, 0);
    voiceView->voicesList()->sendProgramChange();
    const QStringList user = rig.received();
    // The same MSB as above, LSB 08 where USER2 sent 09, and program 0.
    QCOMPARE(user.mid(user.size() - 3), (QStringList{"B0 00 3F", "B0 20 08", "C0 00"}));
}

void TestVoicesListEdit::propertiesAndDuplicatesOfTheSelection()
{
    ScriptedPrompts prompts;
    // B gets a category and the comment "old", so unchanged fields can be checked.
    MakePatch(slot(User1, 1), QStringLiteral("B"), QStringLiteral("Ap:A.PIANO"), QStringLiteral("old"));
    auto view = viewOf(m_ridev.get(), bank(User1));
    VoicesListView* list = view->voicesList();

    // The user fills in the comment only; cancelled, nothing changes.
    select(list, {0, 1});
    // Runs for each dialog shown: it types "both" into the comment only, leaving the other fields
    // as the dialog filled them.
    prompts.onDialog([](QDialog* dialog) {
        if (auto* properties = qobject_cast<PropertiesDlg*>(dialog))
            properties->commentEdit()->setText(QStringLiteral("both"));
    });
    // The dialog is cancelled, so "both" must not be applied.
    prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Rejected));
    list->selectedPatchesProperties();
    // The prompt records the dialog by its class name.
    QCOMPARE(prompts.last(ScriptedPrompts::Kind::Dialog).text, QStringLiteral("PropertiesDlg"));
    QVERIFY(!view->isWindowModified());
    QCOMPARE(slot(User1, 1)->comment(), QStringLiteral("old"));
    // Accepted: only the comment changes, names and categories stay.
    prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Accepted));
    list->selectedPatchesProperties();
    // Clears the hook so later dialogs are left alone.
    prompts.onDialog(nullptr);
    QCOMPARE(prompts.count(ScriptedPrompts::Kind::Dialog), 2);
    // Names stay although two patches with different names were edited together.
    QCOMPARE(rowsOf(bank(User1), 2), QStringLiteral("A B"));
    QCOMPARE(slot(User1, 1)->printCategory(true), QStringLiteral("Ap:A.PIANO"));
    QCOMPARE(slot(User1, 0)->comment(), QStringLiteral("both"));
    QCOMPARE(slot(User1, 1)->comment(), QStringLiteral("both"));
    QVERIFY(view->isWindowModified());

    // Duplicates among the selected rows of a type group: the first copy
    // stays, the rows close up.
    voices()->patchDumpAt(3)->copyPatchDump(voices()->patchDumpAt(1), m_device.get());
    auto voiceView = viewOf(m_vlib.get(), voices());
    // Selected in reverse order; the row kept must not depend on it.
    select(voiceView->voicesList(), {3, 2, 1});
    prompts.script(ScriptedPrompts::Kind::YesNo, true);
    int offered = -1;
    // Records how many rows the duplicates dialog lists.
    prompts.onDialog([&offered](QDialog* dialog) {
        if (auto* duplicates = qobject_cast<DuplicatePatchesDlg*>(dialog))
            offered = duplicates->listView()->rows();
    });
    prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Accepted));
    voiceView->voicesList()->removeDuplicatePatches();
    prompts.onDialog(nullptr);
    // The dialog lists the two equal patches, rows 1 and 3.
    QCOMPARE(offered, 2);
    // The later copy on row 3 is removed and the group closes up to three rows.
    QCOMPARE(rowsOf(voices(), voices()->itemCount()), QStringLiteral("V1 V2 V3"));
    // After the removal the caret is on row 0.
    QCOMPARE(voiceView->voicesList()->curSel(), 0);
}

ORVANE_TEST_MAIN(TestVoicesListEdit)
#include "tst_voiceslistedit.moc"
