// The librarian's tool bar follows every change its command states read,
// with no menu opened and no command run: an edit made in the patch list
// itself (a sort by the header, a move by drag and drop, a rename in place,
// the Delete key), an undo from the tool bar, the list's selection and the
// folder shown.
#include "LibrarianRig.h"
#include "LibraryFixture.h"

#include "BanksTreeCtrl.h"
#include "Library.h"
#include "PatchDump.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// The states as the tool bar shows them: its button of the command.
bool shownEnabled(VeskLib& window, int id)
{
    QWidget* button = window.mainToolBar()->widgetForAction(window.command(id));
    return button && button->isEnabled();
}

// A Ridev Library in front, showing USER1 with named patches in its first
// four slots (in no name order), nothing selected, no undo step yet.
LibraryView* openUser1(VeskLib& window)
{
    window.newFile(0);
    LibraryView* view = window.currentLibraryView();
    BankPatchGroup* user1 = view->library()->getBankPatchGroup(0x3F08);
    const char* names[] = {"Delta", "Alpha", "Charlie", "Bravo"};
    for (int row = 0; row < 4; ++row)
        MakePatch(user1->patchDumpAt(row), QString::fromLatin1(names[row]));
    view->resetUndo();
    view->selectPatch(Patch(0x3F08, 0));
    view->voicesList()->clearSelection();
    view->updateView(false);
    return view;
}

QString nameAt(LibraryView* view, int row)
{
    return view->library()->getBankPatchGroup(0x3F08)->patchDumpAt(row)->name(false);
}

} // namespace

class TestLibrarianCommandStates : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY(bus);
    }

    // Each edit of the list marks the document and enables Undo on the tool
    // bar by itself; Undo from the tool bar takes the edit back and enables
    // Redo there.
    void listEditsReachTheToolBar_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("nameThere");
        QTest::newRow("header click sorts") << "sort" << 0 << "Alpha";
        QTest::newRow("drag and drop moves") << "move" << 3 << "Delta";
        QTest::newRow("rename in place") << "rename" << 0 << "Echo";
        QTest::newRow("Delete key") << "delete" << 0 << "(empty)";
    }

    void listEditsReachTheToolBar()
    {
        QFETCH(QString, edit);
        QFETCH(int, row);
        QFETCH(QString, nameThere);
        LibrarianRig rig(*bus);
        auto window = rig.build();
        ScriptedPrompts prompts;
        QVERIFY(showLoaded(*window));
        // Keys reach the window's shortcuts only while it is active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        LibraryView* view = openUser1(*window);
        VoicesListView* list = view->voicesList();
        // Whatever the opening scheduled has run: only the edit may change
        // the states from here on.
        QVERIFY(Waiting::drainPosted());
        QVERIFY(shownEnabled(*window, VeskLib::cmdSave));
        QVERIFY(!shownEnabled(*window, VeskLib::cmdUndo));
        QVERIFY(!view->isWindowModified());

        if (edit == QLatin1String("sort")) {
            QHeaderView* header = list->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(VoicesListView::NameColumn) + 4,
                                     header->height() / 2));
        } else if (edit == QLatin1String("move")) {
            list->setCurSel(0, 0);
            list->onDropMove(4);
        } else if (edit == QLatin1String("rename")) {
            list->setFocus();
            list->setCurSel(0, VoicesListView::NameColumn);
            QTest::keyClick(list, Qt::Key_F2);
            auto* line = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(0, 0)));
            QVERIFY(line);
            line->selectAll();
            QTest::keyClicks(line, QStringLiteral("Echo"));
            QTest::keyClick(line, Qt::Key_Return);
        } else {
            prompts.script(ScriptedPrompts::Kind::YesNo, true);
            list->setFocus();
            list->setCurSel(0, 0);
            // The selection enables Delete (and Copy) by itself.
            QTRY_VERIFY(window->command(VeskLib::cmdDelete)->isEnabled());
            QVERIFY(shownEnabled(*window, VeskLib::cmdCopy));
            QTest::keyClick(list, Qt::Key_Delete);
        }
        // An editor in place takes Return after the key's event.
        QTRY_COMPARE(nameAt(view, row), nameThere);
        QVERIFY(view->isWindowModified());
        QTRY_VERIFY(shownEnabled(*window, VeskLib::cmdUndo));
        QVERIFY(!shownEnabled(*window, VeskLib::cmdRedo));

        QTest::mouseClick(window->mainToolBar()->widgetForAction(window->command(VeskLib::cmdUndo)),
                          Qt::LeftButton);
        QCOMPARE(nameAt(view, 0), QStringLiteral("Delta"));
        QTRY_VERIFY(shownEnabled(*window, VeskLib::cmdRedo));
        QVERIFY(!shownEnabled(*window, VeskLib::cmdUndo));
    }

    // Copy follows the selection, Up Folder the folder shown, Save and
    // Receive All whether a library is in front, without a menu opened.
    void selectionAndFolderReachTheToolBar()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        QVERIFY(showLoaded(*window));
        QTRY_VERIFY(!shownEnabled(*window, VeskLib::cmdSave));
        QVERIFY(!shownEnabled(*window, VeskLib::cmdReceiveAll));

        LibraryView* view = openUser1(*window);
        VoicesListView* list = view->voicesList();
        QTRY_VERIFY(shownEnabled(*window, VeskLib::cmdSave));
        QVERIFY(shownEnabled(*window, VeskLib::cmdReceiveAll));
        QVERIFY(shownEnabled(*window, VeskLib::cmdUpFolder));
        QVERIFY(!shownEnabled(*window, VeskLib::cmdCopy));

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(shownEnabled(*window, VeskLib::cmdCopy));
        list->clearSelection();
        QTRY_VERIFY(!shownEnabled(*window, VeskLib::cmdCopy));

        // Up to the top of the tree: nothing above it.
        while (view->banksTree()->canGoUp())
            view->banksTree()->navigateUp();
        QTRY_VERIFY(!shownEnabled(*window, VeskLib::cmdUpFolder));
    }
};

ORVANE_TEST_MAIN(TestLibrarianCommandStates)
#include "tst_commandstates.moc"
