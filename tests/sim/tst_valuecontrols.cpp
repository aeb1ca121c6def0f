// The value control, the name control and a bit-field check box on the
// instrument's own device against the simulated instrument: what they ask
// for comes back and shows, what the user changes lands in the instrument's
// voice edit buffer and is read back, and the instrument's own edits show
// without being sent back. Quick steps on the voice editor's own controls
// against an instrument slow to read back each go out from the step before.
#include "EditorLayouts.h"
#include "MidiCheckBox.h"
#include "MidiClient.h"
#include "MidiEdit.h"
#include "MidiRange.h"
#include "MidiString.h"
#include "Panel.h"
#include "Simulator.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VeskOnSim.h"
#include "VirtualMidiBus.h"
#include "Waiting.h"

#include <memory>

namespace {

// As long as any awaited event: an answer a loaded machine delays comes
// later, and one that never comes fails after it.
constexpr int ValueAnswerMs = Waiting::EventMs;
// The voice edit buffer's first block: the name at data 0 to 9.
constexpr unsigned int ValueVoiceCommon = 0x407000;
constexpr unsigned int ValueVoiceBuffer = 0x0F00;
constexpr int ValueLevelOffset = 0x10;
constexpr int SwitchesOffset = 0x11;

struct ClientWindowHolder
{
    QWidget editorWindow;
};

// The editor's part of the road: every message the device hands its client
// goes to the controls, as the client's panels pass it on; the program's own
// sends are left out, as panels ignore them.
class ControlsClient : private ClientWindowHolder, public MidiClient
{
public:
    explicit ControlsClient(MidiDevice* device)
        : MidiClient(QStringLiteral("Sim Editor"), device, &editorWindow),
          panel(new Panel(this, &editorWindow))
    {
    }
    ~ControlsClient() override { delete panel; }

    void OnSysex(Sysex* message, MidiSource source) override
    {
        if (source == SourceGUI)
            return;
        for (IMidiReceiver* receiver : std::as_const(receivers))
            receiver->OnSysex(message);
    }

    Panel* panel;
    QList<IMidiReceiver*> receivers;
};

// The first value control, check box or range of that title on the panel of
// section and iterator.
MidiCtrl* findControl(const EditorPanels& panels, const QString& section, int iterator, const QString& title)
{
    for (const EditorPanels::Built& built : panels.panels()) {
        if (built.section != section || built.iterator != iterator)
            continue;
        if (MidiCtrl* found = built.panel->getEdit(title, 0))
            return found;
        if (MidiCtrl* found = built.panel->getCheckBox(title, 0))
            return found;
        return built.panel->getRange(title, 0);
    }
    return nullptr;
}

// The value a value control, a check box or a range (its low end) shows.
int shownValue(MidiCtrl* control)
{
    switch (control->type()) {
    case MidiCtrl::EditType:
        return static_cast<MidiEdit*>(control)->value();
    case MidiCtrl::CheckType:
        return static_cast<MidiCheckBox*>(control)->value();
    case MidiCtrl::RangeType:
        return static_cast<MidiRange*>(control)->value(true);
    default:
        return -1;
    }
}

void setReadBackClock(MidiCtrl* control, const ReadBackOrder::Clock& clock)
{
    if (auto* edit = dynamic_cast<MidiEdit*>(control))
        edit->setReadBackClock(clock);
    else if (auto* box = dynamic_cast<MidiCheckBox*>(control))
        box->setReadBackClock(clock);
    else if (auto* range = dynamic_cast<MidiRange*>(control))
        range->setReadBackClock(clock);
}

} // namespace

class TestSimValueControls : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;
    std::unique_ptr<Sim::BusSimulator> sim;
    std::unique_ptr<Vesk> device;
    std::unique_ptr<ControlsClient> client;

    unsigned char bufferByte(int offset) { return quint8((*sim)->image(ValueVoiceBuffer).at(offset)); }

    int heldByte(unsigned int address) { return SimVesk::voiceEditByte(sim->sim(), address); }

    // The data of every parameter change at address the instrument received,
    // in order.
    QByteArray changesAt(unsigned int address)
    {
        QByteArray data;
        for (const QByteArray& bytes : (*sim)->received()) {
            const Sim::Message m = Sim::Message::parse(bytes);
            if (m.kind == Sim::Message::ParameterChange && m.address == address)
                data.append(m.data);
        }
        return data;
    }

    // Steps a control by presses of key, each step before the instrument's
    // read-back of the one before could be handled: the first step's
    // read-back reaches the device while the second step is already typed,
    // as on a loaded machine, and is handled between the second and the
    // third. Then everything on its way is delivered.
    void quickSteps(QWidget* control, int key, int presses)
    {
        QTest::keyClick(control, Qt::Key(key));
        QVERIFY(bus->waitIdle(Waiting::EventMs));
        QTest::keyClick(control, Qt::Key(key));
        QVERIFY(Waiting::drainPosted());
        for (int i = 2; i < presses; ++i)
            QTest::keyClick(control, Qt::Key(key));
        QVERIFY(Waiting::deliverAll(*bus));
    }

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
    }

    void init()
    {
        resetBusAndPorts();
        sim = std::make_unique<Sim::BusSimulator>(*bus, QStringLiteral("Vesk Sim"));
        QVERIFY2(sim->isLoaded(), qPrintable(sim->error()));
        device = SimVesk::deviceOn(*sim);
        device->connect(false);
        client = std::make_unique<ControlsClient>(device.get());
    }

    void cleanup()
    {
        client.reset();
        device.reset();
        sim.reset();
    }

    // The name is read character by character; an accepted edit lands in
    // the edit buffer blank-padded, 7-bit, and reads back as shown.
    void nameRoundTrip()
    {
        StringInfo info;
        info.title = QStringLiteral("Name");
        info.param.setAddress(ValueVoiceCommon);
        info.chars = 10;
        auto* name = new MidiString(client->panel, info);
        client->receivers << name;

        name->MidiReceive();
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("SimV 0F00"), ValueAnswerMs);

        name->changeText(QStringLiteral("Café Noir"));
        QCOMPARE(name->text(), QStringLiteral("Cafe Noir"));
        QVERIFY(bus->waitIdle(ValueAnswerMs));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->name(ValueVoiceBuffer), QStringLiteral("Cafe Noir "),
                                  ValueAnswerMs);
        // Waits for the read-back's answers to reach the control.
        QVERIFY(Waiting::deliverAll(*bus));
        QCOMPARE(name->text(), QStringLiteral("Cafe Noir"));
    }

    // A value read, changed by the user and stored by the instrument; an
    // edit on the instrument's panel shows and is not sent back.
    void valueRoundTrip()
    {
        EditInfo info;
        info.title = QStringLiteral("Level");
        info.param.setAddress(ValueVoiceCommon + ValueLevelOffset);
        info.param.min = 0;
        info.param.max = 127;
        auto* level = new MidiEdit(client->panel, info);
        client->receivers << level;

        level->MidiReceive();
        const int initial = bufferByte(ValueLevelOffset);
        QTRY_COMPARE_WITH_TIMEOUT(level->value(), initial, ValueAnswerMs);

        const int wanted = initial == 100 ? 101 : 100;
        level->changeValue(wanted);
        QTRY_COMPARE_WITH_TIMEOUT(int(bufferByte(ValueLevelOffset)), wanted, ValueAnswerMs);
        QVERIFY(bus->waitIdle(ValueAnswerMs));
        QCOMPARE(level->value(), wanted);

        const int changes = (*sim)->counters().parameterChanges;
        (*sim)->editParameter(ValueVoiceCommon + ValueLevelOffset, QByteArray(1, 0x22));
        QTRY_COMPARE_WITH_TIMEOUT(level->value(), 0x22, ValueAnswerMs);
        QVERIFY(bus->waitIdle(ValueAnswerMs));
        QCOMPARE((*sim)->counters().parameterChanges, changes);
    }

    // A bit-field box or value control changed before its byte arrived reads
    // the byte first and leaves the instrument's other bits as they are.
    void bitFieldKeepsOtherBits_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("check box") << false;
        QTest::newRow("value control") << true;
    }
    void bitFieldKeepsOtherBits()
    {
        QFETCH(bool, edit);
        device->paramChange(MidiParam(ValueVoiceCommon + SwitchesOffset, 1, false, false), 0x41);
        QTRY_COMPARE_WITH_TIMEOUT(int(bufferByte(SwitchesOffset)), 0x41, ValueAnswerMs);
        if (edit) {
            EditInfo info;
            info.title = QStringLiteral("Mode");
            info.param.setAddress(ValueVoiceCommon + SwitchesOffset);
            info.param.setBitField(4, 2);
            info.param.max = 3;
            auto* control = new MidiEdit(client->panel, info);
            client->receivers << control;
            control->changeValue(2);
            QCOMPARE(control->value(), 2);
        } else {
            CheckInfo info;
            info.title = QStringLiteral("Mono");
            info.param.setAddress(ValueVoiceCommon + SwitchesOffset);
            info.param.setBitField(5, 1);
            info.param.max = 1;
            auto* box = new MidiCheckBox(client->panel, info);
            client->receivers << box;
            box->click();
            QCOMPARE(box->value(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(bufferByte(SwitchesOffset)), 0x61, ValueAnswerMs);
    }

    // Quick steps on the voice editor's controls while the instrument reads
    // back 300 ms late: the late read-back of the first step does not put
    // the control back, so every step goes out from the one before and the
    // instrument ends where the control shows. Once the steps have settled,
    // an edit on the instrument's panel shows again.
    void quickStepsOnSlowInstrument_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("iterator");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("volume down") << "Voice:Common" << -1 << "Volume" << int(Qt::Key_Down) << 127
                                     << QByteArray("\x7E\x7D\x7C\x7B\x7A");
        QTest::newRow("portamento toggled") << "Voice:Common" << -1 << "Portamento" << int(Qt::Key_Space) << 0
                                            << QByteArray("\x01\x00\x01", 3);
        QTest::newRow("element key range low end up")
            << "Voice:Elem" << 0 << "Key Range" << int(Qt::Key_Up) << 10 << QByteArray("\x0B\x0C\x0D");
    }
    void quickStepsOnSlowInstrument()
    {
        QFETCH(QString, section);
        QFETCH(int, iterator);
        QFETCH(QString, title);
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(QByteArray, sent);
        QVERIFY(loadEditorLayout(device.get(), editorLayouts().at(0)));
        const EditorPanels voice(device.get(), editorLayouts().at(0), {}, true);
        MidiCtrl* control = findControl(voice, section, iterator, title);
        QVERIFY(control);
        // No answer counts as lost, however slow the machine.
        setReadBackClock(control, [] { return qint64(0); });
        const QList<ControlParam> params = controlParams(control);
        const unsigned int address = params.first().address;
        // A range's high end leaves the low end room.
        for (qsizetype i = 1; i < params.size(); ++i)
            (*sim)->editParameter(params.at(i).address, QByteArray(1, 0x7F));
        (*sim)->editParameter(address, QByteArray(1, char(start)));
        QTRY_COMPARE_WITH_TIMEOUT(shownValue(control), start, ValueAnswerMs);
        QVERIFY(Waiting::deliverAll(*bus));
        (*sim)->clearReceived();

        (*sim)->setFault(Sim::ParameterReply, Sim::Fault::Delay, 300);
        quickSteps(control->widget(), key, int(sent.size()));
        if (QTest::currentTestFailed())
            return;
        const int last = quint8(sent.back());
        QCOMPARE(changesAt(address).toHex(' '), sent.toHex(' '));
        QCOMPARE(shownValue(control), last);
        QCOMPARE(heldByte(address), last);
        if (auto* edit = dynamic_cast<MidiEdit*>(control))
            QCOMPARE(edit->text(), QString::number(last));

        const int edited = last ^ 1;
        (*sim)->editParameter(address, QByteArray(1, char(edited)));
        QTRY_COMPARE_WITH_TIMEOUT(shownValue(control), edited, ValueAnswerMs);
    }

    // The last step asks for a mode the instrument does not have: the
    // instrument keeps the mode of the step before, and its read-back shows
    // that, not what was sent.
    void refusedLastStepShows()
    {
        EditInfo info;
        info.title = QStringLiteral("Mode");
        info.param.setAddress(0x0A0001);
        info.param.min = 0;
        info.param.max = 7;
        auto* mode = new MidiEdit(client->panel, info);
        client->receivers << mode;
        mode->setReadBackClock([] { return qint64(0); });
        (*sim)->selectMode(Sim::SongMode);
        QTRY_COMPARE_WITH_TIMEOUT(mode->value(), int(Sim::SongMode), ValueAnswerMs);
        QVERIFY(Waiting::deliverAll(*bus));
        (*sim)->clearReceived();

        (*sim)->setFault(Sim::ParameterReply, Sim::Fault::Delay, 300);
        quickSteps(mode, Qt::Key_Up, 2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(changesAt(0x0A0001).toHex(' '), QByteArray("04 05"));
        QCOMPARE((*sim)->mode(), int(Sim::MasterMode));
        QCOMPARE(mode->value(), int(Sim::MasterMode));
    }

    // Read-backs the instrument never gives are lost after a while: they
    // hold back none of its later messages for good.
    void lostReadBacksExpire()
    {
        QVERIFY(loadEditorLayout(device.get(), editorLayouts().at(0)));
        const EditorPanels voice(device.get(), editorLayouts().at(0), {}, true);
        auto* volume = static_cast<MidiEdit*>(
            findControl(voice, QStringLiteral("Voice:Common"), -1, QStringLiteral("Volume")));
        QVERIFY(volume);
        qint64 now = 0;
        volume->setReadBackClock([&now] { return now; });
        const unsigned int address = controlParams(volume).first().address;
        (*sim)->editParameter(address, QByteArray(1, 0x7F));
        QTRY_COMPARE_WITH_TIMEOUT(volume->value(), 127, ValueAnswerMs);

        (*sim)->setFault(Sim::ParameterReply, Sim::Fault::Drop, -1, 2);
        QTest::keyClick(volume, Qt::Key_Down);
        QTest::keyClick(volume, Qt::Key_Down);
        QVERIFY(Waiting::deliverAll(*bus));
        QCOMPARE(volume->value(), 125);
        QCOMPARE(heldByte(address), 125);

        now += ReadBackOrder::AnswerLostMs + 1;
        (*sim)->editParameter(address, QByteArray(1, 0x30));
        QTRY_COMPARE_WITH_TIMEOUT(volume->value(), 0x30, ValueAnswerMs);
    }
};

ORVANE_TEST_MAIN(TestSimValueControls)
#include "tst_valuecontrols.moc"
