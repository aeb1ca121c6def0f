// An editor whose MIDI system cannot be opened says so in its status bar and,
// the first time only, in a message box that names the system and what to
// do (a search for the instrument gives the same reason in its end box);
// once the system opens again, connecting finds the instrument and the
// status bar says so. A search on ports where no instrument answers says how
// many it tried and what to check.
#include "EditorKinds.h"
#include "MidiSystems.h"
#include "ProgressDlg.h"
#include "Prompts.h"

namespace {

const QString AutoconnectTitle = QStringLiteral("Autoconnect");

// The boxes about the MIDI system; the search's end box is not one.
int editorSystemBoxes(const ScriptedPrompts& prompts)
{
    int n = 0;
    for (const ScriptedPrompts::Call& call : prompts.calls()) {
        if (call.kind == ScriptedPrompts::Kind::Error && call.title != AutoconnectTitle &&
            call.text.contains(QLatin1String("MIDI bus")))
            ++n;
    }
    return n;
}

} // namespace

class TestEditorMidiSystem : public QObject
{
    Q_OBJECT

private slots:
    void saysWhyItCannotConnect()
    {
        VirtualMidiBus* bus = testBus();
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
        ScriptedPrompts prompts;
        EditorRig rig(*bus);
        Wire::answerFor(*rig.sim, QStringLiteral("voice"));
        bus->setClientFailure(MidiStatusClientFailed);
        auto window = rig.build<VeskVoice>();
        window->show();

        const QString down = QStringLiteral("Not connected: the virtual MIDI bus cannot be opened");
        QTRY_COMPARE_WITH_TIMEOUT(window->connectionLabel()->text(), down, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(editorSystemBoxes(prompts), 1, 30000);
        QVERIFY(prompts.last(ScriptedPrompts::Kind::Error).text.contains(QLatin1String("ORVANE_MIDI_BACKEND")));

        // Failing again: the status bar, no second box.
        rig.device->connect(true);
        QCOMPARE(window->connectionLabel()->text(), down);

        // Autoconnect ends with its own text and, after it, the reason.
        {
            TaskDisplay tasks;
            window->onCommand(VeskVoice::AutoconnectCommand);
            QTRY_VERIFY_WITH_TIMEOUT(!rig.device->isAutoConnecting(), 30000);
            const ScriptedPrompts::Call end = prompts.last(ScriptedPrompts::Kind::Error);
            QCOMPARE(end.title, AutoconnectTitle);
            QCOMPARE(end.text, QStringLiteral("Connection failed\n\n") +
                                   midiSystemProblem(MidiSystem::Virtual, true).text);
            QCOMPARE(editorSystemBoxes(prompts), 1);
        }

        bus->setClientFailure(MidiStatusOk);
        rig.device->connect(true);
        QTRY_COMPARE_WITH_TIMEOUT(window->connectionLabel()->text(), QStringLiteral("Vesk ES6 connected"), 30000);
        QCOMPARE(editorSystemBoxes(prompts), 1);
        window.reset();
        bus->reset();
    }

    void silentPortsAreNamedInTheEndBox()
    {
        VirtualMidiBus* bus = testBus();
        QVERIFY(bus);
        ScriptedPrompts prompts;
        EditorRig rig(*bus);
        auto window = rig.build<VeskVoice>();
        QVERIFY(Wire::showConnected(*window));
        (*rig.sim)->setFault(Sim::IdentityReply, Sim::Fault::Drop);
        bus->addDestination(QStringLiteral("Dead Out"));
        bus->addDestination(QStringLiteral("Dead Too"));

        TaskDisplay tasks;
        window->onCommand(VeskVoice::AutoconnectCommand);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.device->isAutoConnecting(), 30000);
        const ScriptedPrompts::Call end = prompts.last(ScriptedPrompts::Kind::Error);
        QCOMPARE(end.title, AutoconnectTitle);
        QCOMPARE(end.text, QStringLiteral("Connection failed\n\nNo instrument answered on the 3 ports tried. "
                                          "Check the MIDI cables and that the instrument is switched on."));
        window.reset();
        bus->reset();
    }
};

ORVANE_TEST_MAIN(TestEditorMidiSystem)
#include "tst_midisystem.moc"
