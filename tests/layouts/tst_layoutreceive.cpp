// Each editor's panels, built from its layout on the instrument's device
// against the simulated instrument, show the instrument's edit buffer after
// one receive, as the editor window receives it: the edit buffer asked for
// with one bulk request and each message handed to the panels, the system
// settings (no patch holds them) asked for parameter by parameter. Every
// control that reads a parameter then holds the value the instrument holds,
// none is left without one; the effect panels of the types the buffer holds
// show their parameters too.
#include "../sim/VeskOnSim.h"
#include "BulkDump.h"
#include "EditorLayouts.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "MidiEgCtrl.h"
#include "MidiPatchEdit.h"
#include "MidiRange.h"
#include "MidiString.h"
#include "Panel.h"
#include "Simulator.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VirtualMidiBus.h"
#include "Waiting.h"

#include <memory>

namespace {

// Upper limit in milliseconds for each wait on the simulated instrument: the bulk request, the bus
// falling idle, and the panels settling on the values they show.
constexpr int AnswerMs = 10000;

// A big-endian value of 7-bit bytes.
int value7(const QByteArray& bytes)
{
    // Each byte adds seven bits with its top bit masked off; for example, bytes 0x01 0x05 give
    // 1*128+5 = 133. An empty array gives 0.
    int v = 0;
    for (char b : bytes)
        v = v * 128 + (quint8(b) & 0x7F);
    return v;
}

// These are the panels whose settings no patch holds, so they are filled by asking parameter by
// parameter rather than from the edit buffer dump.
bool isSystemPanel(const QString& section)
{
    return section.endsWith(QLatin1String(":System")) || section == QLatin1String("Mix:System1");
}

} // namespace

// Each data row builds one editor's panels on a fresh simulator and device made by init(). The
// panels receive the edit buffer, and then every control is compared with what inspect() reads
// straight from the instrument's memory.
class TestLayoutReceive : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;
    std::unique_ptr<Sim::BusSimulator> sim;
    std::unique_ptr<Vesk> device;

    // What the instrument holds at a parameter: a system parameter, or the
    // bytes of its edit buffer.
    QByteArray held(unsigned int address, int size)
    {
        // A system parameter wins and is cut to size. Otherwise the address is located as type,
        // block and offset, and the bytes are taken from that type's edit buffer image. An address
        // that locates nowhere gives an empty array, which value7 reads as 0.
        return (*sim)->inspect([address, size](const Sim::Instrument& instrument) {
            const QByteArray system = instrument.systemBytes(address);
            if (!system.isEmpty())
                return system.left(size);
            Sim::PatchType type;
            int block = 0;
            int offset = 0;
            if (!instrument.memory().locate(address, type, block, offset))
                return QByteArray();
            // The block's offset places it in the image; the length is clipped to the block's end,
            // so a block of size 16 read at offset 14 for 4 bytes yields only 2.
            const Sim::Layout::Block& b = instrument.memory().layout(type).blocks[size_t(block)];
            return instrument.image(Sim::editBuffer(type))
                .mid(b.offset + offset, qMin(size, b.size - offset));
        });
    }

    // The raw bytes go through the parameter's own dataToValue, so the expected number is in the
    // same terms the control shows.
    int heldValue(const ParamInfo& p) { return p.dataToValue(value7(held(p.address(), p.size))); }

    // Why a control does not show what the instrument holds, or "".
    QString mismatch(MidiCtrl* c)
    {
        // Only an exact match that is not -1 passes, so a control left without a value fails even
        // when the instrument also reads as -1.
        const auto differs = [](int shown, int expected) {
            return shown == expected && shown != -1
                       ? QString()
                       : QStringLiteral("shows %1, the instrument %2").arg(shown).arg(expected);
        };
        switch (c->type()) {
        case MidiCtrl::EditType: {
            auto* edit = static_cast<MidiEdit*>(c);
            return edit->editInfo().param.hasAddress()
                       ? differs(edit->value(), heldValue(edit->editInfo().param))
                       : QString();
        }
        case MidiCtrl::CheckType: {
            auto* check = static_cast<MidiCheckBox*>(c);
            return check->checkInfo().param.hasAddress()
                       ? differs(check->value(), heldValue(check->checkInfo().param))
                       : QString();
        }
        case MidiCtrl::RangeType: {
            auto* range = static_cast<MidiRange*>(c);
            // The low end is checked first, and only when it matches is the high end compared and
            // reported.
            const QString low = differs(range->value(true), heldValue(*range->param(true)));
            return low.isEmpty() ? differs(range->value(false), heldValue(*range->param(false))) : low;
        }
        case MidiCtrl::StringType: {
            auto* string = static_cast<MidiString*>(c);
            QByteArray bytes;
            // One byte is read per character from consecutive addresses. Trailing spaces are
            // trimmed on both sides, and an empty name counts as a mismatch.
            for (int i = 0; i < string->stringInfo().chars; ++i)
                bytes += held(string->stringInfo().param.address() + unsigned(i), 1);
            const auto trimmed = [](QString text) {
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                return text;
            };
            const QString name = trimmed(QString::fromLatin1(bytes));
            return trimmed(string->text()) == name && !name.isEmpty()
                       ? QString()
                       : QStringLiteral("shows \"%1\", the instrument \"%2\"").arg(string->text(), name);
        }
        case MidiCtrl::PatchEditType: {
            auto* patch = static_cast<MidiPatchEdit*>(c);
            // The bank MSB, bank LSB and program are read from three consecutive addresses. Any
            // address that holds nothing shortens the result below three bytes.
            const QByteArray bytes = held(patch->info.param.address(), 1) +
                                     held(patch->info.param.address() + 1, 1) +
                                     held(patch->info.param.address() + 2, 1);
            const Patch shown = patch->patch();
            if (bytes.size() != 3)
                return QStringLiteral("the instrument holds no patch there");
            return shown.bank.msb == bytes[0] && shown.bank.lsb == bytes[1] && shown.program == bytes[2]
                       ? QString()
                       : QStringLiteral("shows patch %1/%2/%3")
                             .arg(shown.bank.msb)
                             .arg(shown.bank.lsb)
                             .arg(shown.program);
        }
        case MidiCtrl::EgType:
            // Only node values that adjust and have an address are checked. They are compared as
            // raw value7 numbers, with no dataToValue conversion, and the first differing node is
            // named.
            for (const EgNode& node : static_cast<MidiEgCtrl*>(c)->nodes()) {
                for (const EgValue* v : {&node.time, &node.level}) {
                    if (!v->adjust || !v->hasAddress())
                        continue;
                    const QString why = differs(v->value, value7(held(v->address(), v->size)));
                    if (!why.isEmpty())
                        return QStringLiteral("node %1: %2").arg(node.shortName, why);
                }
            }
            return QString();
        // Other control types read no parameter this test compares, so they never report.
        default:
            return QString();
        }
    }

    QStringList mismatches(Panel* panel, const QString& where)
    {
        QStringList list;
        for (int i = 0; i < panel->itemCount(); ++i) {
            MidiCtrl* c = panel->itemAt(i);
            // Patch and string controls without an address are skipped here. For the edit, check
            // and EG types, mismatch() itself handles a missing address.
            if (c->type() == MidiCtrl::PatchEditType &&
                !static_cast<MidiPatchEdit*>(c)->info.param.hasAddress())
                continue;
            if (c->type() == MidiCtrl::StringType &&
                !static_cast<MidiString*>(c)->stringInfo().param.hasAddress())
                continue;
            const QString why = mismatch(c);
            if (!why.isEmpty())
                list << QStringLiteral("%1 \"%2\": %3").arg(where, controlTitle(c), why);
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        bus = testBus();
        // The simulator and device both need the virtual bus; without it every test would fail.
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
    }

    void init()
    {
        // The bus and ports are reset and a new simulator is started for every row, so no
        // instrument state carries over from the previous editor.
        resetBusAndPorts();
        sim = std::make_unique<Sim::BusSimulator>(*bus, QStringLiteral("Vesk Sim"));
        QVERIFY2(sim->isLoaded(), qPrintable(sim->error()));
        device = SimVesk::deviceOn(*sim);
        device->connect(true);
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), Waiting::EventMs);
    }

    void cleanup()
    {
        // The device goes first, because it is connected through the simulator.
        device.reset();
        sim.reset();
    }

    void showsEditBuffer_data() { addEditorRows(); }

    void showsEditBuffer()
    {
        QFETCH(int, editor);
        const EditorLayout& layout = editorLayouts().at(editor);
        (*sim)->selectMode(layout.mode);
        if (layout.bank)
            (*sim)->selectPatch(layout.bank, 0);
        QVERIFY(bus->waitIdle(AnswerMs));
        QVERIFY(loadEditorLayout(device.get(), layout));
        EditorPanels panels(device.get(), layout, {0, 72});

        BulkDump dump;
        // One bulk request brings the whole edit buffer, and each message is then handed to the
        // panels as if it came from the device.
        QVERIFY(device->syncBulkRequest(layout.editBuffer, dump, AnswerMs));
        QVERIFY(!dump.isEmpty());
        for (Sysex* message : dump)
            panels.OnSysex(message, SourceDev);
        // System panels are not filled by the dump; MidiReceive makes each of them ask for its own
        // parameters.
        for (const EditorPanels::Built& b : panels.panels()) {
            if (isSystemPanel(b.section))
                b.panel->MidiReceive();
        }
        QVERIFY(bus->waitIdle(AnswerMs));

        const auto all = [&] {
            QStringList list;
            for (const EditorPanels::Built& b : panels.panels())
                list += mismatches(b.panel, QStringLiteral("%1 %2").arg(b.section).arg(b.iterator));
            return list;
        };
        (void)QTest::qWaitFor([&] { return all().isEmpty(); }, AnswerMs);
        const QStringList wrong = all();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

        // The effect panels of the types the buffer holds, opened on their
        // blocks as the type controls open them.
        int effects = 0;
        for (const EditorPanels::Built& b : panels.panels()) {
            for (int i = 0; i < b.panel->itemCount(); ++i) {
                MidiCtrl* c = b.panel->itemAt(i);
                if (c->type() != MidiCtrl::EditType ||
                    c->gInfo()->section != QLatin1String("Effects Parameters"))
                    continue;
                auto* type = static_cast<MidiEdit*>(c);
                // The type's data, converted from 7-bit form, becomes four uppercase hex digits;
                // for example, 419 gives "01A3", the key of that type's parameter subsection.
                const QString key =
                    QStringLiteral("%1").arg(Data7to8(type->getData()), 4, 16, QLatin1Char('0')).toUpper();
                // The window's base address is the type control's address, so the subsection's
                // parameters resolve relative to that effect block.
                Panel window(&panels, panels.editorWindow());
                window.setBaseAddress(type->editInfo().param.address());
                window.init(panels.editorWindow(), QPoint(0, 0), true);
                window.loadSubSection(QStringLiteral("Effects Parameters"), QStringLiteral("value"), key,
                                      b.iterator, c->gInfo()->flag);
                // A type whose subsection has no controls is skipped and not counted.
                if (window.isEmpty())
                    continue;
                ++effects;
                // An effect on a system panel asks for its own parameters. Any other effect panel
                // is fed the same dump messages the main panels received.
                if (isSystemPanel(b.section)) {
                    window.MidiReceive();
                    QVERIFY(bus->waitIdle(AnswerMs));
                    (void)QTest::qWaitFor([&] { return mismatches(&window, key).isEmpty(); }, AnswerMs);
                } else {
                    for (Sysex* message : dump)
                        window.OnSysex(message);
                }
                const QStringList wrong = mismatches(&window, QStringLiteral("%1 on %2").arg(key, b.section));
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
            }
        }
        // Every layout except VeskMaster must have opened at least one effect panel, so the effect
        // checks cannot pass by finding none.
        if (layout.program != QLatin1String("VeskMaster"))
            QVERIFY(effects > 0);
    }
};

ORVANE_TEST_MAIN(TestLayoutReceive)
#include "tst_layoutreceive.moc"
