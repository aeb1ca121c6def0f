/*
 * Builds the library window's two panes and carries the view's own commands: refreshing the
 * dependencies and the list, jumping to a patch, gathering the patches a selection uses, and
 * removing duplicates. The tree's selected node decides what the list shows. Changes to the list's
 * selection and caret are passed on as viewStateChanged. The selection count also goes to the MDI
 * parent as a message. updateView recomputes the dependencies from the document each time, so
 * removeDuplicates rebuilds the view after marking the document modified and calling undoCheck.
 */
#include "LibraryView.h"

#include "BanksTreeCtrl.h"
#include "DuplicatePatchesDlg.h"
#include "Duplicates.h"
#include "EventMessage.h"
#include "Library.h"
#include "Prompts.h"
#include "VoicesListView.h"
#include "WaitCursor.h"
#include "WindowState.h"

#include <QGridLayout>
#include <QItemSelectionModel>

namespace {
// The tree's column; the list takes the rest of the window.
constexpr int TreeWidth = 176;
} // namespace

LibraryView::LibraryView(Library* library, DependencyOptions* options, QWidget* parent) : MdiView(parent)
{
    SetAccessibleText(this, QStringLiteral("Library View"));
    setDocument(library);
    move(200, 200);
    resize(600, 360);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnMinimumWidth(0, TreeWidth);

    m_banksTree = new BanksTreeCtrl(this);
    m_banksTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_banksTree->setMaximumWidth(TreeWidth);
    m_banksTree->setLibrary(library);
    grid->addWidget(m_banksTree, 0, 0);

    m_voicesList = new VoicesListView(this, options);
    m_voicesList->setLibrary(library);
    m_voicesList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_voicesList, 0, 1);

    connect(m_banksTree, &QTreeWidget::itemSelectionChanged, this, &LibraryView::onFolderChanged);
    connect(m_voicesList, qOverload<>(&ListView::selectionChanged), this, &LibraryView::onVoiceSelectionChanged);
    // The caret alone moves too (Ctrl with the arrows): the commands on the
    // current row follow it.
    connect(m_voicesList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MdiView::viewStateChanged);
}

LibraryView::~LibraryView()
{
    // No transfer may call back into a view that is going.
    endTransfers();
}

Library* LibraryView::library() const
{
    // The cast gives null when there is no document or it is not a Library, so callers check the
    // result before using it.
    return dynamic_cast<Library*>(document());
}

Library* LibraryView::selectedLibrary() const
{
    return m_voicesList->library();
}

void LibraryView::updateView(bool resetCaret)
{
    updateDependencies();
    m_voicesList->updateContents(resetCaret);
    // The caret moves only after updateContents, so it lands on the rebuilt rows rather than the
    // old ones.
    if (resetCaret)
        m_voicesList->moveCaret(0, 0);
}

void LibraryView::updateDependencies()
{
    m_dependencies.calculate(library());
}

void LibraryView::updateDependencyParents(BankPatchGroup* group)
{
    m_dependencies.updateParents(group, library());
}

void LibraryView::updateDependencyParents(BankPatchGroup* group1, ints* rows1, BankPatchGroup* group2, ints* rows2)
{
    m_dependencies.updateParents(group1, rows1, group2, rows2, library());
}

void LibraryView::selectPatch(const QString& node, int row)
{
    Library* document = library();
    // A view without a document, or a name no node has, leaves the tree and the list untouched.
    Library* found = document ? document->getLibrary(node) : nullptr;
    if (!found)
        return;
    document->selectToTree(found, m_banksTree);
    m_voicesList->setLibrary(found);
    m_voicesList->setFocus(Qt::OtherFocusReason);
    // Row picks the list row and column 0 its first column.
    m_voicesList->setCurSel(row, 0);
    m_voicesList->viewport()->update();
}

void LibraryView::selectPatch(Patch patch)
{
    Library* document = library();
    BankPatchGroup* group = document ? document->getBankPatchGroup(patch.bank.word()) : nullptr;
    if (!group)
        return;
    document->selectToTree(group, m_banksTree);
    m_voicesList->setLibrary(group);
    m_voicesList->setFocus(Qt::OtherFocusReason);
    // The program number is used directly as the row in its bank group: program 5 becomes row 5.
    m_voicesList->setCurSel(patch.program, 0);
    m_voicesList->viewport()->update();
}

PatchList LibraryView::childPatches() const
{
    PatchList children;
    const ints rows = m_voicesList->selectedItems(false);
    for (int row : rows)
        m_dependencies.getAllChildren(m_voicesList->patchAt(row), &children);
    return children;
}

void LibraryView::removeDuplicates()
{
    Library* document = library();
    if (!document)
        return;
    Duplicates<PatchDumpItem> table;
    {
        WaitCursor wait;
        // The users of a removed copy are pointed at the copy that stays:
        // the dependencies must describe the document as it is now.
        updateDependencies();
        document->calcDuplicates(table);
    }
    DuplicatePatchesDlg dialog(this);
    // When setData returns false, the dialog is never shown and the document stays unmodified.
    if (!dialog.setData(table))
        return;
    dialog.setDependencies(&m_dependencies, document);
    if (RunDialog(&dialog) != QDialog::Accepted)
        return;
    // The document drops its empty patches only after the user accepts, and before it is marked
    // modified and an undo step is checked.
    document->removeEmptyPatches();
    setWindowModified(true);
    undoCheck();
    const Library* shown = selectedLibrary();
    // The caret returns to the first row only when the list shows a type group; any other node
    // keeps its caret.
    updateView(shown && shown->type() == Library::TypeGroup);
}

void LibraryView::onFolderChanged()
{
    QTreeWidgetItem* item = m_banksTree->selectedItem();
    // The item's data is the node pointer. With nothing selected, the list keeps its current node,
    // but viewStateChanged still fires.
    if (item)
        m_voicesList->setLibrary(static_cast<Library*>(m_banksTree->itemData(item)));
    emit viewStateChanged();
}

void LibraryView::onVoiceSelectionChanged()
{
    // The first parameter is the number of selected rows, the second is 0.
    PostMessage(mdiParent(), SelectionMessage, int(m_voicesList->selectedItems(false).size()), 0);
    emit viewStateChanged();
}
