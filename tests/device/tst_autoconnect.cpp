// The search for the instrument on the virtual bus: which destination wins,
// what the search shows on its way, what it leaves in the device and the
// profile, and the searches that fail (and why), are cancelled, find another
// request waiting, are started twice or lose their device.
#include "BulkDump.h"
#include "MidiDevice.h"
#include "MidiSystems.h"
#include "Profile.h"
#include "Task.h"
#include "Task_AutoConnector.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "TestInstrument.h"
#include "VirtualMidiBus.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QByteArray IdentityRequest = QByteArray::fromHex("F07E000601F7");
// Long enough for every search here: each dead destination costs 500 ms.
constexpr int SearchEndMs = 10000;

// The instrument's device, with its search within reach. A bulk request is
// sent once it holds the device's one request slot, and says so.
class SearchDevice : public BusDevice
{
public:
    Task_AutoConnector* connector() { return m_autoConnector.get(); }
    void bulkRequest(unsigned int address) override
    {
        BusDevice::bulkRequest(address);
        bulkWaiting = true;
    }
    std::atomic<bool> bulkWaiting{false};
};

QString silentPorts(int n)
{
    return QStringLiteral("end Connection failed\n\nNo instrument answered on the %1 tried. Check the MIDI "
                          "cables and that the instrument is switched on. (failed)")
        .arg(n == 1 ? QStringLiteral("one port") : QStringLiteral("%1 ports").arg(n));
}

// A display that writes down what the search shows.
class RecordingUi : public TaskUi
{
public:
    QStringList calls;

    void begin(Task*, const QString& title, int maximum) override
    {
        calls << QStringLiteral("begin %1 %2").arg(title).arg(maximum);
    }
    void message(Task*, const QString& text) override { calls << text; }
    void step(Task*, int pos) override { calls << QStringLiteral("step %1").arg(pos); }
    void end(Task*, const QString& text, bool failed) override
    {
        calls << QStringLiteral("end %1%2").arg(text, failed ? QStringLiteral(" (failed)") : QString());
    }
};

int identityRequests(VirtualMidiBus& bus, int destination)
{
    return int(bus.sentPackets(destination).count(IdentityRequest));
}

int openPorts(VirtualMidiBus& bus)
{
    int n = 0;
    for (MidiEndpointKind kind : {MidiEndpointKind::Source, MidiEndpointKind::Destination}) {
        for (int i = 0; i < bus.endpointCount(kind); ++i)
            n += bus.openPortCount(kind, i);
    }
    return n;
}

} // namespace

class TestAutoConnect : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;
    RecordingUi ui;

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
    }

    void init()
    {
        resetBusAndPorts();
        ui = RecordingUi();
        Task::setUi(&ui);
    }

    void cleanup() { Task::setUi(nullptr); }

    // Each destination is asked in turn until one answers; the pair found
    // becomes the device's main ports and is saved, and the device connects.
    void findsTheAnsweringDestination_data()
    {
        QTest::addColumn<bool>("instrumentFirst");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("deadRequests");

        QTest::newRow("answer on the second")
            << false
            << QStringList({"begin Autoconnect 2", "Trying Dead Out...", "step 1", "Trying Synth...",
                            "end TI-1 connected!"})
            << 1;
        QTest::newRow("answer on the first")
            << true << QStringList({"begin Autoconnect 2", "Trying Synth...", "end TI-1 connected!"}) << 0;
    }

    void findsTheAnsweringDestination()
    {
        QFETCH(bool, instrumentFirst);
        QFETCH(QStringList, calls);
        QFETCH(int, deadRequests);
        bus->addSource(QStringLiteral("Dead In"));
        int dead = instrumentFirst ? -1 : bus->addDestination(QStringLiteral("Dead Out"));
        TestInstrument instrument(*bus, QStringLiteral("Synth"));
        if (instrumentFirst)
            dead = bus->addDestination(QStringLiteral("Dead Out"));
        SearchDevice device;
        QCOMPARE(device.connectionStatus(), QStringLiteral("Not connected"));

        device.autoConnect();
        QVERIFY(device.isAutoConnecting());
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), SearchEndMs);

        QCOMPARE(ui.calls, calls);
        QCOMPARE(identityRequests(*bus, dead), deadRequests);
        QVERIFY(device.connector()->found());
        QCOMPARE(device.connector()->inName(), QStringLiteral("Synth"));
        QCOMPARE(device.connector()->outName(), QStringLiteral("Synth"));
        QCOMPARE(device.midiIn()->name(), QStringLiteral("Synth"));
        QCOMPARE(device.midiOut()->name(), QStringLiteral("Synth"));
        QCOMPARE(Profile::readProfileString(QString(), QStringLiteral("MidiIn")), QStringLiteral("Synth"));
        QCOMPARE(Profile::readProfileString(QString(), QStringLiteral("MidiOut")), QStringLiteral("Synth"));
        QTRY_VERIFY(device.isConnected());
        QCOMPARE(device.connectionStatus(), QStringLiteral("TI-1 connected"));
        // Only the device's own pair is open now; the trial ports are gone.
        QCOMPARE(openPorts(*bus), 2);
    }

    // Without any answer the search fails visibly and leaves the device
    // disconnected, its ports closed. Without any destination it fails at
    // once and nothing is opened. Where the reason is known (nothing to try,
    // no MIDI system), the end text gives it after the system's own first
    // line.
    void failsWithoutAnswer_data()
    {
        QTest::addColumn<bool>("destinations");
        QTest::addColumn<bool>("systemDown");
        QTest::addColumn<QStringList>("calls");

        const QString noPort = QStringLiteral(
            "end Connection failed\n\nThe MIDI system lists no output port to try: connect the instrument "
            "(or start its simulator), then use Autoconnect again. (failed)");
        const QString noSystem = QStringLiteral("end Connection failed\n\n") +
                                 midiSystemProblem(MidiSystem::Virtual, true).text +
                                 QStringLiteral(" (failed)");
        QTest::newRow("nobody answers")
            << true << false
            << QStringList({"begin Autoconnect 2", "Trying Synth...", "step 1", "Trying Dead Out...",
                            "step 2", silentPorts(2)});
        QTest::newRow("no destination") << false << false << QStringList({"begin Autoconnect 0", noPort});
        QTest::newRow("no MIDI system") << true << true
                                        << QStringList({"begin Autoconnect 2", "Trying Synth...", "step 1",
                                                        "Trying Dead Out...", "step 2", noSystem});
    }

    void failsWithoutAnswer()
    {
        QFETCH(bool, destinations);
        QFETCH(bool, systemDown);
        QFETCH(QStringList, calls);
        SearchDevice device;
        std::unique_ptr<TestInstrument> instrument;
        if (destinations) {
            instrument = std::make_unique<TestInstrument>(*bus, QStringLiteral("Synth"));
            bus->addDestination(QStringLiteral("Dead Out"));
            device.attach(*instrument, true);
            QTRY_VERIFY(device.isConnected());
            instrument->setAnswersIdentity(false);
        } else {
            bus->addSource(QStringLiteral("Lonely In"));
        }
        if (systemDown)
            bus->setClientFailure(MidiStatusClientFailed);

        device.autoConnect();
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), SearchEndMs);
        bus->setClientFailure(MidiStatusOk);

        QCOMPARE(ui.calls, calls);
        QVERIFY(!device.connector()->found());
        QVERIFY(device.connector()->inName().isEmpty());
        QVERIFY(!device.isConnected());
        QCOMPARE(device.connectionStatus(), QStringLiteral("Not connected"));
        QCOMPARE(openPorts(*bus), 0);
    }

    // A second search while one runs would delete the ports the first is
    // using: it is refused, and the first goes on to its end.
    void secondSearchRefused()
    {
        const int dead = bus->addDestination(QStringLiteral("Dead Out"));
        SearchDevice device;

        device.autoConnect();
        QVERIFY(device.isAutoConnecting());
        device.autoConnect();
        QVERIFY(!device.connector()->connect(&device));
        QCOMPARE(bus->openPortCount(MidiEndpointKind::Destination, dead), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), SearchEndMs);

        QCOMPARE(ui.calls, QStringList({"begin Autoconnect 1", "Trying Dead Out...", "step 1", silentPorts(1)}));
        QCOMPARE(identityRequests(*bus, dead), 1);

        // Once it is over, a new search may start.
        QVERIFY(device.connector()->connect(&device));
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), SearchEndMs);
        QCOMPARE(identityRequests(*bus, dead), 2);
    }

    // Another request holds the device's one request slot: no destination can
    // be asked, and the end text says so rather than that nothing answered.
    void refusedWhileAnotherRequestWaits()
    {
        const int dead = bus->addDestination(QStringLiteral("Dead Out"));
        SearchDevice device;
        // Joined before the device goes, however the test ends.
        std::jthread other([&device] {
            BulkDump dump;
            device.syncBulkRequest(0x0F00, dump, 3000);
        });
        QTRY_VERIFY(device.bulkWaiting);

        device.autoConnect();
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), SearchEndMs);
        other.join();

        QCOMPARE(ui.calls, QStringList({"begin Autoconnect 1", "Trying Dead Out...", "step 1",
                                        "end Connection failed\n\nAnother request was still waiting for the "
                                        "instrument's answer, so no port could be asked. Use Autoconnect again "
                                        "once it has ended. (failed)"}));
        QCOMPARE(identityRequests(*bus, dead), 0);
    }

    // Cancelled while the first destination is asked: the later ones are not.
    void cancelEndsTheSearch()
    {
        const int first = bus->addDestination(QStringLiteral("Dead One"));
        const int second = bus->addDestination(QStringLiteral("Dead Two"));
        SearchDevice device;
        // The search says whom it tries before it asks: the Cancel is made
        // once the first request has reached the instrument's side, and the
        // first destination is waited on long enough for any load to let
        // it come within that wait (the Cancel ends the wait at once).
        Task_AutoConnector* search = device.connector();
        search->setTimeout(SearchEndMs);
        bus->setResponder(first, [search](VirtualMidiBus&, const QByteArray& packet) {
            if (packet == IdentityRequest)
                search->cancel();
        });

        device.autoConnect();
        // Longer than both waits: a search the Cancel missed ends too, and
        // shows it.
        QTRY_VERIFY_WITH_TIMEOUT(!device.isAutoConnecting(), 3 * SearchEndMs);
        bus->setResponder(first, {});

        QCOMPARE(ui.calls, QStringList({"begin Autoconnect 2", "Trying Dead One...", "step 1",
                                        "end Connection failed (failed)"}));
        QCOMPARE(identityRequests(*bus, first), 1);
        QCOMPARE(identityRequests(*bus, second), 0);
    }

    // A device destroyed mid-search ends the search first; nothing is left
    // open, nothing reaches the gone device, and the search ends without a
    // text: the program is going, there is nobody to tell.
    void deviceGoneMidSearch()
    {
        bus->addSource(QStringLiteral("Dead In"));
        bus->addDestination(QStringLiteral("Dead Out"));
        auto device = std::make_unique<SearchDevice>();
        device->autoConnect();
        QVERIFY(device->isAutoConnecting());
        QCOMPARE(openPorts(*bus), 2);

        device.reset();

        QCOMPARE(openPorts(*bus), 0);
        QCOMPARE(ui.calls.last(), QStringLiteral("end  (failed)"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestAutoConnect)
#include "tst_autoconnect.moc"
