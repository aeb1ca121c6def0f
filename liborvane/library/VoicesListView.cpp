/*
 * Shows a library node as a table, with a different layout for each kind of node. A bank or type
 * group has one row per patch slot, showing the slot's name, number, category and comment. Any
 * other node has one row per child, showing its name, bank number or item count. Every table hook
 * finds the node's columns through columnSpec, so columns a kind does not list stay blank. The
 * selection queries are built on forEachSelectedRow. Both sorts take a copy of the group's dumps,
 * reorder it with PatchSorter and write it back through applyOrder.
 */
#include "VoicesListView.h"

#include "DependencyOptions.h"
#include "Library.h"
#include "LibraryView.h"
#include "MidiDevice.h"
#include "PatchDump.h"
#include "PatchSorter.h"

#include <algorithm>

namespace {

// The columns of each kind of node: header, width. A kind shows only the
// columns it lists; the others have no header, no width and no text.
struct ColumnSpec
{
    const char* header;
    int width;
};

// The index in each array is the column number: a TypeGroupFolder lists two columns, so columns 2
// and 3 get no spec for it.
constexpr ColumnSpec GroupColumns[] = {{"Patch", 180}, {"Number", 85}, {"Category", 117}, {"Comments", 72}};
constexpr ColumnSpec BankFolderColumns[] = {{"Bank", 180}, {"MSB/LSB", 100}, {"Patches", 60}};
constexpr ColumnSpec TypeFolderColumns[] = {{"Folder", 180}, {"Patches", 60}};
constexpr ColumnSpec FolderColumns[] = {{"Folder", 180}};

// The group layout's four entries are the most any kind has; narrower kinds leave the other
// columns empty because columnSpec returns null for them.
constexpr int ColumnCount = 4;

const QColor EmptyColor(160, 160, 160);

bool isGroup(int type)
{
    return type == Library::BankGroup || type == Library::TypeGroup;
}

// A negative or too large column gives null; for example, column 3 against FolderColumns (N = 1)
// gives null.
template <size_t N>
const ColumnSpec* columnOf(const ColumnSpec (&specs)[N], int column)
{
    return column >= 0 && size_t(column) < N ? &specs[column] : nullptr;
}

// A null node gives null, so a view with no library shows no headers and no text.
const ColumnSpec* columnSpec(const Library* node, int column)
{
    if (!node)
        return nullptr;
    switch (node->type()) {
    case Library::BankGroup:
    case Library::TypeGroup:
        return columnOf(GroupColumns, column);
    case Library::BankGroupFolder:
        return columnOf(BankFolderColumns, column);
    case Library::TypeGroupFolder:
        return columnOf(TypeFolderColumns, column);
    default:
        return columnOf(FolderColumns, column);
    }
}

// A slot without a dump counts as not filled, as does one holding an empty patch.
bool filled(const PatchDump* dump)
{
    return dump && !dump->isEmpty();
}

} // namespace

VoicesListView::VoicesListView(QWidget* parent, DependencyOptions* options) : ListView(parent), m_options(options)
{
    setDragDropMode(QAbstractItemView::DragDrop);
}

VoicesListView::~VoicesListView() = default;

// Only a group can take dropped patches, so only a group shows where a drop would land.
void VoicesListView::setLibrary(Library* library)
{
    m_library = library;
    setDropIndicatorShown(library && isGroup(library->type()));
    updateContents(true);
    moveCaret(0, 0);
}

BankPatchGroup* VoicesListView::bankPatchGroup() const
{
    // The static casts below depend on type() matching the node's class.
    return m_library && m_library->type() == Library::BankGroup ? static_cast<BankPatchGroup*>(m_library)
                                                                 : nullptr;
}

TypePatchGroup* VoicesListView::typePatchGroup() const
{
    return m_library && m_library->type() == Library::TypeGroup ? static_cast<TypePatchGroup*>(m_library)
                                                                 : nullptr;
}

PatchGroup* VoicesListView::patchGroup() const
{
    return m_library && isGroup(m_library->type()) ? static_cast<PatchGroup*>(m_library) : nullptr;
}

LibraryView* VoicesListView::view() const
{
    return qobject_cast<LibraryView*>(parentWidget());
}

MidiDevice* VoicesListView::device() const
{
    return m_library ? m_library->device() : nullptr;
}

PatchDump* VoicesListView::patchDumpAt(int row) const
{
    const PatchGroup* group = patchGroup();
    return group ? group->patchDumpAt(row) : nullptr;
}

PatchDump* VoicesListView::currentDump() const
{
    // A negative row means nothing is selected.
    const int row = curSel();
    return row < 0 ? nullptr : patchDumpAt(row);
}

Patch VoicesListView::patchAt(int row) const
{
    const BankPatchGroup* group = bankPatchGroup();
    // Only a bank group turns a row into a Patch, using the bank word and the row as the program;
    // any other node gives a default Patch.
    return group ? Patch(group->bank().word(), row) : Patch();
}

bool VoicesListView::forEachSelectedRow(const std::function<bool(int)>& visit) const
{
    // The selection as the view reports it (selectedIndexes), without
    // building an index per cell: only the name column's cells can be
    // selected (itemFlags), so each selected row is its name cell, in the
    // order of the selection's ranges and down each range.
    const QItemSelectionModel* model = selectionModel();
    if (!model || isColumnHidden(NameColumn))
        return true;
    const QItemSelection selection = model->selection();
    for (const QItemSelectionRange& range : selection) {
        if (range.left() > NameColumn || range.right() < NameColumn)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!isRowHidden(row) && !visit(row))
                return false;
        }
    }
    return true;
}

ints VoicesListView::selectedItems(bool all) const
{
    // Rows come back in selection order, not sorted; rows without a dump are always left out, and
    // empty patches are left out unless all is set.
    ints rows;
    forEachSelectedRow([&](int row) {
        const PatchDump* dump = patchDumpAt(row);
        if (dump && (all || !dump->isEmpty()))
            rows.append(row);
        return true;
    });
    return rows;
}

Vector<PatchDump*> VoicesListView::selectedPatchDumps(bool all) const
{
    Vector<PatchDump*> dumps;
    const ints rows = selectedItems(all);
    for (int row : rows)
        dumps.append(patchDumpAt(row));
    return dumps;
}

bool VoicesListView::validPatchSelected() const
{
    // The visitor stops the walk at the first filled row, making forEachSelectedRow return false,
    // so the result is true when at least one filled row is selected.
    return !forEachSelectedRow([this](int row) { return !filled(patchDumpAt(row)); });
}

bool VoicesListView::validPatchesSelected() const
{
    int n = 0;
    // Stops at the second filled row; for selected rows empty, filled, filled, n reaches 2 on the
    // third row and the result is true.
    return !forEachSelectedRow([&](int row) { return !(filled(patchDumpAt(row)) && ++n > 1); });
}

// The table's hooks ---------------------------------------------------------------

int VoicesListView::rows()
{
    return m_library ? m_library->itemCount() : 0;
}

int VoicesListView::columns()
{
    return ColumnCount;
}

QString VoicesListView::headerText(int column)
{
    const ColumnSpec* spec = columnSpec(m_library, column);
    return spec ? QString::fromLatin1(spec->header) : QString();
}

int VoicesListView::headerWidth(int column)
{
    const ColumnSpec* spec = columnSpec(m_library, column);
    return spec ? spec->width : 0;
}

int VoicesListView::itemFlags(int row, int column)
{
    if (!m_library)
        return 0;
    // Folder rows can be selected only in column 0 and cannot be edited.
    if (!isGroup(m_library->type()))
        return column == 0 ? int(Qt::ItemIsSelectable | Qt::ItemIsEnabled) : 0;
    PatchDump* dump = patchDumpAt(row);
    const bool isFilled = filled(dump);
    switch (column) {
    case NameColumn:
        // Only the name cell can be selected, which forEachSelectedRow depends on; an empty slot
        // can still be selected and dragged but not renamed.
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled | (isFilled ? Qt::ItemIsEditable : 0);
    case CategoryColumn:
        return Qt::ItemIsEnabled | (isFilled && dump->hasCategory() ? Qt::ItemIsEditable : 0);
    case CommentColumn:
        // A comment can be typed even on an empty slot.
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    default:
        return 0;
    }
}

QString VoicesListView::itemText(int row, int column)
{
    if (!m_library || !columnSpec(m_library, column))
        return QString();
    const int type = m_library->type();
    if (isGroup(type)) {
        // The number comes from the row alone, so it shows even when there is no dump; a type
        // group prints row 0 as "1".
        if (column == NumberColumn) {
            if (type == Library::BankGroup)
                return Patch::PrintProgram(row, Patch::OneBasedGrouped);
            return QString::number(row + 1);
        }
        PatchDump* dump = patchDumpAt(row);
        if (!dump)
            return QString();
        switch (column) {
        case NameColumn:
            return dump->name(false);
        case CategoryColumn:
            return dump->printCategory(true);
        case CommentColumn:
            return dump->comment();
        default:
            return QString();
        }
    }
    // A row past the end of the children gives null and an empty cell.
    const Library* child = m_library->children().value(row);
    if (!child)
        return QString();
    if (type == Library::BankGroupFolder) {
        // Without a bank group child or a device, the name falls back to the node's name and the
        // bank number is left blank.
        const auto* bank = child->type() == Library::BankGroup ? static_cast<const BankPatchGroup*>(child) : nullptr;
        MidiDevice* dev = child->device();
        switch (column) {
        case 0:
            return bank && dev ? dev->bankName(bank->bank().word()) : child->name();
        case 1:
            return bank && dev ? dev->bankNumber(bank->bank().word()) : QString();
        // Column 2 is the only other column with a spec here: the patch count.
        default:
            return QString::number(child->itemCount());
        }
    }
    // A type group folder shows the count in column 1; a plain folder never gets this far with
    // column 1, because it has no spec for it.
    if (column == 0)
        return child->name();
    return QString::number(child->itemCount());
}

// A row in no colour of its own takes the list's text colour (an invalid
// colour): black on a light desktop, light on a dark one, where black could
// not be read.
QColor VoicesListView::itemColor(int row, int /*column*/)
{
    if (!m_library || !isGroup(m_library->type()))
        return QColor();
    const PatchDump* dump = patchDumpAt(row);
    // Only a dump holding an empty patch is greyed; a slot without a dump keeps the default
    // colour.
    if (dump && dump->isEmpty())
        return EmptyColor;
    const LibraryView* libraryView = view();
    // The colour depends on whether the patch has dependency parents and children; black becomes
    // an invalid colour so that the desktop's text colour is used instead.
    if (m_library->type() == Library::BankGroup && m_options && m_options->Colorize && libraryView) {
        const Patch patch = patchAt(row);
        const QColor color = m_options->color(libraryView->getParents(patch) != nullptr,
                                              libraryView->getChildren(patch) != nullptr);
        return color == QColor(Qt::black) ? QColor() : color;
    }
    return QColor();
}

QString VoicesListView::itemTip(int row)
{
    const LibraryView* libraryView = view();
    if (!libraryView || !bankPatchGroup())
        return QString();
    return libraryView->dependencies().tipText(patchAt(row), libraryView->library());
}

int VoicesListView::itemIconIndex(int row)
{
    if (!m_library || !isGroup(m_library->type()))
        return 0;
    PatchDump* dump = patchDumpAt(row);
    // A slot without a dump takes icon 1.
    return dump ? dump->iconIndex() : 1;
}

bool VoicesListView::enableSort(int column)
{
    // The number column follows row position, so sorting it would change nothing.
    return patchGroup() && column != NumberColumn;
}

// Sorting ------------------------------------------------------------------------

void VoicesListView::sort(int column, bool ascending)
{
    PatchGroup* group = patchGroup();
    if (!group)
        return;
    QList<PatchDump*> order = group->dumps();
    // Only a type group treats a missing dump as an empty patch, so that it sorts last.
    PatchSorter(column, ascending, group->type() == Library::TypeGroup).sort(order);
    applyOrder(group, order);
}

void VoicesListView::sortSelected(int column)
{
    PatchGroup* group = patchGroup();
    if (!group)
        return;
    ints rows = selectedItems(true);
    if (rows.isEmpty())
        return;
    // The rows keep their places in the list: the sorted patches fill them
    // top to bottom, however the selection was made.
    std::sort(rows.begin(), rows.end());
    // Each row is written back once, and selected holds exactly one dump per row.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<PatchDump*> selected;
    selected.reserve(rows.size());
    for (int row : std::as_const(rows))
        selected.append(group->dumps().at(row));
    // Always ascending: the sort of a selection has no direction of its own.
    PatchSorter(column, true, group->type() == Library::TypeGroup).sort(selected);
    QList<PatchDump*> order = group->dumps();
    // With rows 2, 5 and 7, the sorted dumps go to positions 2, 5 and 7 in that order, and every
    // other row is left as it was.
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[rows.at(i)] = selected.at(i);
    applyOrder(group, order);
}

void VoicesListView::applyOrder(PatchGroup* group, const QList<PatchDump*>& order)
{
    // rememberOrder must run before the list is replaced, so that it records the old order;
    // updateMoveMap then runs on the new one.
    group->rememberOrder();
    static_cast<QList<PatchDump*>&>(group->dumps()) = order;
    group->updateMoveMap();
    LibraryView* libraryView = view();
    // Only bank groups have their dependency parents refreshed after a reorder.
    if (libraryView && group->type() == Library::BankGroup)
        libraryView->updateDependencyParents(static_cast<BankPatchGroup*>(group));
    finishEdit(false);
}
