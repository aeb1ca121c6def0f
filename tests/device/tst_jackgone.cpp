// The instrument's device on JACK when the server goes away under its open
// ports (killed, as a crash or a time-out ends it), with the simulated
// instrument on the far end: the device hears of it and is no longer
// connected, the MIDI system's problem says that no server runs, its ports
// close and fail to open again without a crash, whether that happens at
// once or once the device has heard; and a server started later is taken up
// by the next connect, as MIDI Setup and Autoconnect make one. A device
// with no port open on the server hears of its end too. Asking why there is
// no MIDI opens no client.
#include "JackServer.h"
#include "MidiSystems.h"
#include "RequiredPart.h"
#include "SimConsole.h"
#include "TestEnvironment.h"
#include "TestInstrument.h"
#include "Vesk.h"

namespace {

constexpr int GoneWaitMs = 30000;

// Made before the MIDI backend's JACK client and gone after it.
JackServer& goneServer()
{
    static JackServer instance;
    return instance;
}

// An identity request, as the device's poll sends it.
const unsigned char GoneIdentityRequest[] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

} // namespace

class TestJackGone : public QObject
{
    Q_OBJECT

    // The simulator on the server just started; the device connects to it.
    static void startOn(SimConsole& sim, Vesk& device)
    {
        QString error;
        QVERIFY2(sim.start(QStringLiteral("dsim-in"), QStringLiteral("dsim-out"), &error), qPrintable(error));
        device.connect(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.isConnected(), GoneWaitMs);
        QVERIFY(currentMidiSystemProblem().isEmpty());
    }

private slots:
    void initTestCase()
    {
        // Before anything opens the MIDI system: this process runs on JACK.
        qputenv("ORVANE_MIDI_BACKEND", "jack");
        goneServer();
    }

    void cleanupTestCase() { goneServer().stop(); }

    void serverGoesUnderOpenPorts_data()
    {
        // Whether the ports are opened again only once the device has heard
        // of the server's end, or at once (before libjack may have).
        QTest::addColumn<bool>("heard");
        QTest::newRow("opened again once heard") << true;
        QTest::newRow("opened again at once") << false;
    }

    void serverGoesUnderOpenPorts()
    {
        QFETCH(bool, heard);
        Vesk device;
        device.setDelay(10);
        device.midiIn()->setName(QStringLiteral("dsim-out:out"));
        device.midiOut()->setName(QStringLiteral("dsim-in:in"));
        QString error;
        REQUIRE_PART(goneServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        {
            SimConsole sim;
            startOn(sim, device);
            if (QTest::currentTestFailed())
                return;
            goneServer().kill();
            if (heard) {
                QTRY_VERIFY_WITH_TIMEOUT(!device.isConnected(), GoneWaitMs);
                // Nothing is sent on a port whose server went away.
                QCOMPARE(device.midiOut()->sendSysex(GoneIdentityRequest, int(sizeof GoneIdentityRequest)),
                         0);
                QCOMPARE(MidiOutPort::lastSendStatus(), int(MidiStatusSendFailed));
            }
            // As MIDI Setup does: the ports close and find nothing to open.
            device.connect(true);
            QVERIFY(!device.midiIn()->isOpened());
            QVERIFY(!device.midiOut()->isOpened());
            QVERIFY(!device.isConnected());
            // Once libjack has told the process, the next open finds none.
            QTRY_COMPARE_WITH_TIMEOUT(currentMidiSystemProblem().brief,
                                      QStringLiteral("no JACK server is running"), GoneWaitMs);
        }
        // A server started since is taken up by the next connect, not by
        // asking why there is no MIDI: the status bar and the windows ask it
        // on the GUI thread at any moment, and a client opened to find out
        // may wait seconds on a server that is ending.
        REQUIRE_PART(goneServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        QCOMPARE(currentMidiSystemProblem().brief, QStringLiteral("no JACK server is running"));
        // Looked at with a client of libjack's own, which may open only once
        // ours is closed: so once the device has heard.
        if (heard)
            QVERIFY2(!JackServer::hasClient(QStringLiteral("ORVANE")), "asking opened a client");
        SimConsole sim;
        startOn(sim, device);
        device.disconnect();
    }

    // A device that opened no port on the server (its endpoints were not
    // there, or the server went as they opened) is told all the same: its
    // windows hear why there is no MIDI now.
    void deviceWithoutPortsHears()
    {
        QString error;
        REQUIRE_PART(goneServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        QCOMPARE(midiBackend()->createClient(), int(MidiStatusOk));
        Vesk device;
        RecordingClient client(&device);
        QVERIFY(currentMidiSystemProblem().isEmpty());
        QCoreApplication::processEvents();
        const int connects = client.connects();
        goneServer().kill();
        QTRY_VERIFY_WITH_TIMEOUT(client.connects() > connects, GoneWaitMs);
        QCOMPARE(currentMidiSystemProblem().brief, QStringLiteral("no JACK server is running"));
    }
};

ORVANE_TEST_MAIN(TestJackGone)
#include "tst_jackgone.moc"
