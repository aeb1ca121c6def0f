// What the five editor windows do with the instrument, told once and driven
// by each editor's table (EditorTraits.h):
//
//   - reading the edit buffer, switching the instrument's mode when it does
//     not answer (asking first once the window has connected), the voice and
//     drum kit editors' fall-back to the first user program, the mix
//     editor's panel re-request; following program changes;
//   - the command dispatch shared by all five: patch files, receive,
//     initialise, GM reset, store, the bank-name reads, the settings and
//     help commands, the effect blocks and the sub-units;
//   - the patch name, store and initialise of the patch editors;
//   - copy, paste and swap of sub-units and effect blocks, and the context
//     menu of a sub-unit row's caption (EditorWire_Blocks.cpp).
//
// Each window owns one, made in its constructor, and hands it the panels and
// message buffers the operations need. The window keeps its own hooks
// (MidiReceive, OnPatchChange, onCommand, onMessage) and calls in here.
//
// Every operation runs on the GUI thread and waits there for the instrument
// (at most the table's timeouts), under a wait cursor. A read or store shows
// its progress once it has taken longer than a moment, also in the middle of
// a wait or a pause (the mode switch's), and its Cancel ends the wait or
// pause at once: nothing further is asked, requested or sent, but what puts
// the instrument back as it was. A store, once sent, cannot be called off:
// its window goes on without Cancel through the instrument's pause after
// the store-all. Failures of a read are silent unless said otherwise (a
// failed store is told, and so is a read whose buffer came but that the
// instrument did not confirm as its answer); nothing is sent from a buffer
// or block that is not whole.
#pragma once

#include "EditorTraits.h"
#include "MidiBackend.h"
#include "MidiTypes.h"
#include "Patch.h"
#include "ProgressDlg.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class BulkDump;
class MidiEditorWindow;
class Panel;
class TabPanel;
class Vesk;
class VeskSysex;

class EditorWire
{
public:
    // window: the editor's window, on the instrument's device; traits: its
    // table, which must outlive this.
    EditorWire(MidiEditorWindow* window, const EditorTraits& traits);

    // --- what the window hands over ----------------------------------------------
    // The panel holding "Cat" and "Name" (the patch name).
    void setSelectionPanel(Panel* panel) { m_selection = panel; }
    // The panel whose controls are requested after every read (mix).
    void setRereadPanel(Panel* panel) { m_rereadPanel = panel; }
    // The window's chosen mix mode (-1 none, 2 Pattern, 3 Song); mix only.
    void setMixMode(int* mode) { m_mixMode = mode; }
    // The window's copy and swap buffers (traits.subUnits.blocks messages
    // each) and its kept effect messages (one per kept index).
    void setBuffers(VeskSysex* copy, VeskSysex* swap, VeskSysex* effects);

    Vesk* device() const;
    const EditorTraits& traits() const { return m_traits; }

    // While one lives, the editor waits on the instrument with its events
    // running (a progress window with Cancel): a read asked for meanwhile (a
    // program change the instrument reports, a connection report) would start
    // in the middle of that wait, and is dropped.
    class Waiting
    {
    public:
        explicit Waiting(EditorWire& wire) : m_wire(wire) { ++m_wire.m_waiting; }
        ~Waiting() { --m_wire.m_waiting; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        EditorWire& m_wire;
    };

    // An operation that waits on the instrument from the GUI thread: its
    // progress window shows once it has taken longer than a moment (at once
    // with ProgressDlg's Plain) and its Cancel ends a wait at once; a read
    // asked for meanwhile is dropped (Waiting). The operation asks canceled()
    // after every request and before it sends anything.
    class Operation
    {
    public:
        Operation(EditorWire& wire, const QString& title, int steps = 1, int show = ProgressDlg::Delayed);
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

        ProgressDlg& progress() { return m_progress; }
        bool canceled() { return m_progress.wasCanceled(); }
        // What the failed operation says instead of own (MidiSystemMark).
        QString failureText(const QString& own) const { return m_midi.failureText(own); }

    private:
        const MidiSystemMark m_midi; // the MIDI system as the operation began
        Waiting m_waiting;
        ProgressDlg m_progress;
    };

    // --- the edit buffer -------------------------------------------------------------
    // Reads the edit buffer into the panels (the window's MidiReceive, after
    // the base's). See the top of the file.
    void receive();
    // Puts the instrument into the editor's mode; once the window has
    // connected it asks first. False when the user declined (or chose no mix
    // mode).
    bool askToSwitch();
    // The mix mode chooser ("Mix Mode Needed"): true when a mix mode is now
    // known.
    bool chooseMixMode();
    // Before the first read of every connection: the receive channel.
    void initDevice();
    // A program change, after the base window's handling.
    void onPatchChange(Patch patch, MidiSource source);
    // A bank-name receive has ended: the patch selectors of those titles on
    // the panels show the new names; then, after the instrument's pause,
    // mode is set again (the receive may have switched it); -1: not.
    void banksReceived(const QList<Panel*>& panels, const QStringList& titles, int mode);
    // The rows of a tab panel.
    static QList<Panel*> rowsOf(const TabPanel& tab);

    // --- commands ------------------------------------------------------------------------
    // Runs a command of the table; false for an id the table does not know.
    bool dispatch(int id);
    // Why a file of whole system-exclusive messages is not this editor's
    // patch file: it must be exactly the edit buffer's block of this
    // instrument, header to footer. "" when it is.
    QString patchFileError(const QByteArray& bytes) const;
    void openFromFile();
    void saveToFile();
    // What a save that did not get the whole answer it asked for says,
    // reason being why the answer was refused (the instrument's
    // transferError()).
    static QString saveRefusal(const QString& reason);

    // --- patch name, store, initialise -------------------------------------------------
    // "Cat:Name" of the selection panel, or the name alone; trimmed.
    QString patchName() const;
    // Stores the edit buffer to target (invalid: asks with the bank menu).
    // Only a program of the editor's user banks takes it; any other target
    // is refused with a message and nothing is sent.
    void store(Patch target);
    void initialise();

    // --- sub-units (EditorWire_Blocks.cpp) ------------------------------------------------
    void copySubUnit(int i);
    void pasteSubUnit(int i);
    void swapSubUnit(int i);
    // The copy buffer holds a whole sub-unit: every block, of one sub-unit,
    // at the addresses of that sub-unit's blocks.
    bool hasCopy() const;
    // Pastes a buffer of traits.subUnits.blocks messages onto sub-unit i;
    // whether the edit buffer came and went back. The buffer keeps its
    // addresses. canceled, when given, tells that the user stopped it.
    bool pasteBuffers(const VeskSysex* buffer, int i, bool* canceled = nullptr);

    // --- effect blocks ---------------------------------------------------------------------
    // The copy or paste command of an effect block; false for another id.
    bool effectCommand(int id);

    // --- the caption context menu ------------------------------------------------------------
    // Message 4203 of a row's caption: shows Copy, Paste and Swap of the
    // row's sub-unit. False when the message is not to go on to the base
    // window (a row without an iterator, where the iterator names it).
    bool captionMenu(const QVariant& panel);

private:
    // How the read of receive() ended: with nothing more to do, with the
    // mix panel's values to ask for, or with neither request answered and
    // the editor to fall back to its first user program.
    enum class ReadEnd
    {
        Over,
        Reread,
        FallBack
    };
    ReadEnd readEditBuffer();
    // Whether the device is not connected or its MIDI system not there: a
    // JACK server that has just ended is known to the system at once, to
    // the device a moment later. A read that failed on a device not
    // connected asks no mode question, shows no mode chooser and falls back
    // to nothing; where the system was down before it began, op's window
    // says so (MidiSystemMark).
    bool notConnected(Operation& op) const;
    // The edit buffer, under op's progress and wait cursor (wait: whether
    // to show that cursor); false when it did not come whole or the user
    // cancelled.
    bool requestEditBuffer(Operation& op, BulkDump& dump, int timeoutMs, bool wait = true) const;
    // The sub-unit and effect operations, without the read after them; true
    // when the edit buffer is to be read again.
    bool copySubUnitBlocks(int i);
    bool swapSubUnitBlocks(int i, int source);
    bool effectBlock(const EditorTraits::EffectBlock& block, bool paste);
    void fallBack();
    // Store's read and send; false when nothing was stored.
    bool storeTo(Patch target, const QString& where);
    void readBanks(const EditorTraits::BankRead& read);
    void enablePastes(bool enable);
    // The blocks of sub-unit i of dump, or false when one is missing.
    bool takeBlocks(const BulkDump& dump, int i, VeskSysex* into) const;
    // The sub-unit a whole buffer holds; -1 when it holds none.
    int bufferUnit(const VeskSysex* buffer) const;
    int readChannel(int part) const;

    MidiEditorWindow* m_window;
    const EditorTraits& m_traits;
    Panel* m_selection = nullptr;
    Panel* m_rereadPanel = nullptr;
    int* m_mixMode = nullptr;
    VeskSysex* m_copy = nullptr;
    VeskSysex* m_swap = nullptr;
    VeskSysex* m_effects = nullptr;
    // A fall-back's echo is reading again: it falls back no further.
    bool m_fallingBack = false;
    // How many Waiting scopes live (see there).
    int m_waiting = 0;
};
