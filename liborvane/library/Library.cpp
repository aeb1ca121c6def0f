// The library tree: node classes, counts, emptying, bank folders and lookups.
#include "Library.h"

#include "DeviceBank.h"
#include "ListMoves.h"
#include "MidiDevice.h"
#include "PatchDump.h"

#include <QHash>

// Library ------------------------------------------------------------------------

Library::Library(MidiDevice* device, const QString& name) : m_device(device), m_name(name) {}

Library::~Library()
{
    for (Library* child : std::as_const(m_children))
        delete child;
    m_children.clear();
}

// The node's own name is checked before any child, so a folder named like a group under it wins;
// the recursion stops at the first non-null hit.
Library* Library::getLibrary(Library* node, const QString& name)
{
    if (!node)
        return nullptr;
    if (node->m_name == name)
        return node;
    for (Library* child : std::as_const(node->m_children)) {
        if (Library* found = getLibrary(child, name))
            return found;
    }
    return nullptr;
}

PatchGroup* Library::getTypePatchGroup(Library* node, int patchType)
{
    if (!node)
        return nullptr;
    if (node->type() == TypeGroup) {
        auto* group = static_cast<PatchGroup*>(node);
        if (group->patchType() == patchType)
            return group;
    }
    for (Library* child : std::as_const(node->m_children)) {
        if (PatchGroup* found = getTypePatchGroup(child, patchType))
            return found;
    }
    return nullptr;
}

BankPatchGroup* Library::getBankPatchGroup(Library* node, unsigned short bankWord)
{
    if (!node)
        return nullptr;
    if (node->type() == BankGroup) {
        auto* group = static_cast<BankPatchGroup*>(node);
        if (group->bank().word() == bankWord)
            return group;
    }
    for (Library* child : std::as_const(node->m_children)) {
        if (BankPatchGroup* found = getBankPatchGroup(child, bankWord))
            return found;
    }
    return nullptr;
}

PatchDump* Library::getPatchDump(Library* node, Patch patch)
{
    if (!node)
        return nullptr;
    if (node->type() == BankGroup) {
        auto* group = static_cast<BankPatchGroup*>(node);
        // For a bank group patchDumpAt makes nothing, so a group with fewer rows than the program
        // gives null here, and the search goes on into the children and later siblings.
        if (group->bank().word() == patch.bank.word()) {
            if (PatchDump* dump = group->patchDumpAt(patch.program))
                return dump;
        }
    }
    for (Library* child : std::as_const(node->m_children)) {
        if (PatchDump* found = getPatchDump(child, patch))
            return found;
    }
    return nullptr;
}

// LibraryFolder ------------------------------------------------------------------

LibraryFolder::LibraryFolder(MidiDevice* device, const QString& name) : Library(device, name) {}

int LibraryFolder::type() const
{
    // Only the first child decides: a folder holding a bank group and then a type group answers
    // BankGroupFolder.
    const Library* first = m_children.isEmpty() ? nullptr : m_children.first();
    if (!first)
        return PlainFolder;
    switch (first->type()) {
    case TypeGroup:
        return TypeGroupFolder;
    case BankGroup:
        return BankGroupFolder;
    default:
        return PlainFolder;
    }
}

int LibraryFolder::itemCount() const
{
    return int(m_children.size());
}

void LibraryFolder::clear()
{
    for (Library* child : std::as_const(m_children)) {
        if (child)
            child->clear();
    }
}

int LibraryFolder::ridevPatchesCount() const
{
    int total = 0;
    // Null children add nothing; every group counts all its rows.
    for (const Library* child : m_children) {
        if (child)
            total += child->ridevPatchesCount();
    }
    return total;
}

int LibraryFolder::nonEmptyPatchesCount() const
{
    int total = 0;
    for (const Library* child : m_children) {
        if (child)
            total += child->nonEmptyPatchesCount();
    }
    return total;
}

void LibraryFolder::removeEmptyPatches()
{
    for (Library* child : std::as_const(m_children)) {
        if (child)
            child->removeEmptyPatches();
    }
}

void LibraryFolder::addBankSet(const QString& bankSet)
{
    // Without a device there is no bank set to read.
    if (!m_device)
        return;
    const BankSet set(m_device, bankSet);
    for (const auto& bank : set) {
        if (!bank)
            continue;
        const unsigned short word = bank->bankWord();
        auto* group =
            new BankPatchGroup(m_device, m_device->bankName(word), m_device->bankType(word), Bank(word));
        m_children.append(group);
        // Each slot's dump comes from the device for the group's type, because addPatchDump is
        // given null. For a type the device makes no dumps of, addPatchDump adds no row, so such a
        // group ends up with fewer rows than the bank's count.
        for (int i = 0; i < bank->count(); ++i)
            group->addPatchDump(nullptr, -1);
    }
}

// PatchGroup ---------------------------------------------------------------------

PatchGroup::PatchGroup(MidiDevice* device, const QString& name, int patchType)
    : Library(device, name), m_patchType(patchType)
{
}

PatchGroup::~PatchGroup()
{
    deleteDumps();
}

void PatchGroup::deleteDumps()
{
    for (PatchDump* dump : std::as_const(m_dumps))
        delete dump;
    m_dumps.clear();
}

int PatchGroup::itemCount() const
{
    return int(m_dumps.size());
}

int PatchGroup::ridevPatchesCount() const
{
    // Every row counts, including nulls and dumps without messages.
    return int(m_dumps.size());
}

bool PatchGroup::addPatchDump(PatchDump* dump, int index)
{
    if (!dump && m_device)
        dump = m_device->createPatchDump(m_patchType);
    if (!dump)
        return false;
    // An index equal to the row count appends as well. With 3 rows, -1, 3 and 7 all append, and 1
    // inserts before the old row 1.
    if (index < 0 || index > m_dumps.size())
        m_dumps.append(dump);
    else
        m_dumps.insert(index, dump);
    return true;
}

PatchDump* PatchGroup::patchDumpAt(int row) const
{
    PatchDump* dump = madeDumpAt(row);
    // Only a type group's null row is made here; a bank group's null row stays null. The new dump
    // goes into the mutable list, so a const caller still changes the group.
    if (!dump && row >= 0 && row < m_dumps.size() && type() == TypeGroup && m_device) {
        dump = m_device->createPatchDump(m_patchType);
        m_dumps[row] = dump;
    }
    return dump;
}

PatchDump* PatchGroup::madeDumpAt(int row) const
{
    return row >= 0 && row < m_dumps.size() ? m_dumps.at(row) : nullptr;
}

bool PatchGroup::setPatchDump(int row, PatchDump* dump)
{
    // patchDumpAt rather than madeDumpAt, so a type group's empty row not yet made is made first
    // and can take the messages.
    PatchDump* slot = patchDumpAt(row);
    if (!slot || !dump) {
        // dump was handed over, so it is deleted on failure too.
        delete dump;
        return false;
    }
    // When dump is already the row's object, nothing is swapped or deleted.
    if (slot != dump) {
        // The row's object stays: views and lookups may hold it.
        slot->swapMessages(*dump);
        slot->setComment(dump->comment());
        delete dump;
    }
    return true;
}

bool PatchGroup::reorganize(int& target, ints& rows)
{
    // The order must be noted before Reorganize moves the pointers, or updateMoveMap would have
    // nothing to compare the new order with.
    rememberOrder();
    Reorganize(m_dumps, target, rows);
    if (!m_trackMoves)
        return true;
    return updateMoveMap();
}

void PatchGroup::rememberOrder()
{
    if (m_trackMoves)
        m_previousOrder = m_dumps;
}

bool PatchGroup::updateMoveMap()
{
    if (!m_trackMoves || m_previousOrder.isEmpty())
        return false;
    // Maps each dump to its new row. Null rows share the key null, so the lookup gives the last
    // null row.
    QHash<const PatchDump*, int> rowOf;
    rowOf.reserve(m_dumps.size());
    for (int row = 0; row < m_dumps.size(); ++row)
        rowOf.insert(m_dumps.at(row), row);
    bool changed = false;
    m_moveMap.clear();
    for (int old = 0; old < m_previousOrder.size(); ++old) {
        const PatchDump* dump = m_previousOrder.at(old);
        // A dump still at its old row maps to itself without a lookup, so unmoved null rows keep
        // their own rows.
        if (old < m_dumps.size() && m_dumps.at(old) == dump) {
            m_moveMap.append(old);
            continue;
        }
        // A dump no longer in the list keeps its old row. Example: rows A, B, C reordered to C, A,
        // B give the map 1, 2, 0 and true.
        m_moveMap.append(rowOf.value(dump, old));
        changed = true;
    }
    return changed;
}

// BankPatchGroup -----------------------------------------------------------------

BankPatchGroup::BankPatchGroup(MidiDevice* device, const QString& name, int patchType, Bank bank)
    : PatchGroup(device, name, patchType), m_bank(bank)
{
    m_trackMoves = true;
}

void BankPatchGroup::clear()
{
    // A null slot stays null.
    for (PatchDump* dump : std::as_const(m_dumps)) {
        if (dump)
            dump->clear();
    }
}

int BankPatchGroup::nonEmptyPatchesCount() const
{
    int total = 0;
    for (const PatchDump* dump : m_dumps) {
        // A null slot counts as empty.
        if (dump && !dump->isEmpty())
            ++total;
    }
    return total;
}

// TypePatchGroup -----------------------------------------------------------------

TypePatchGroup::TypePatchGroup(MidiDevice* device, const QString& name, int patchType)
    : PatchGroup(device, name, patchType)
{
}

void TypePatchGroup::clear()
{
    // Rows go too, so itemCount drops to zero and pointers handed out for them no longer point
    // into the group.
    deleteDumps();
}

int TypePatchGroup::nonEmptyPatchesCount() const
{
    return int(m_dumps.size());
}

void TypePatchGroup::removeEmptyPatches()
{
    ints rows;
    for (int row = 0; row < m_dumps.size(); ++row) {
        PatchDump* dump = m_dumps.at(row);
        // A null is an empty patch not made yet.
        if (!dump || dump->isEmpty()) {
            // An empty dump is deleted here; only its row is collected for removal.
            delete dump;
            rows.append(row);
        }
    }
    // The rows are removed in one call after the scan, so the indexes collected stay those of the
    // list as scanned. Example: five rows with rows 1 and 3 empty leave three rows.
    RemoveItems(m_dumps, rows);
}
