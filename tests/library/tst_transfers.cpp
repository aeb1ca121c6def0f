// The library's transfer jobs against the simulated instrument on the virtual
// bus: a selection and child patches, and every way a transfer can go wrong:
// no answer, a late one, a block without footer or without content, a second
// request while one waits, an output that refuses, a cancel, the owner going.
// Nothing received is lost without a word, a failed transfer leaves the
// library as it was from the failed patch on, and the library changes on the
// GUI thread only.
#include "BoundedTries.h"
#include "DeviceBank.h"
#include "LibraryBanks.h"
#include "LibraryTasks.h"
#include "MidiBackend.h"
#include "MidiSystems.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "TransferSim.h"
#include "Waiting.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr unsigned short Pre1 = 0x3F00;
constexpr int VoiceMessages = 39; // header, 37 blocks, footer
constexpr int AnswerMs = 3000;
// The longest a job here takes: a few answers, a time-out, a store-all.
constexpr int TransferEndMs = 20000;
// A case whose request must be out before a late answer comes, or that a
// stall past an answer's time fails, is set up again, Tries times at most;
// a request asked this long before the late answer is out before it.
constexpr int Tries = 3;
constexpr int LeadMs = 300;

} // namespace

class TestTransfers : public QObject, public TransferSim::SimTransferRig
{
    Q_OBJECT

    PatchGroup* user1() { return library->getBankPatchGroup(User1); }
    // Slots 0 to n-1 of USER1 hold voices named "Before <row>".
    void fillUser1(int n)
    {
        for (int row = 0; row < n; ++row) {
            PatchDump* dump = user1()->patchDumpAt(row);
            dump->init();
            dump->setName(QStringLiteral("Before %1").arg(row));
        }
    }

    // Takes the case down and sets the bus up again, for another try.
    void restart()
    {
        stop();
        resetBusAndPorts();
    }

    QStringList user1Names(int n)
    {
        QStringList names;
        for (int row = 0; row < n; ++row)
            names << user1()->patchDumpAt(row)->name(false);
        return names;
    }

    // One try of receivedAfterACancelAndATimeOut (below); missed says why
    // it could not check the claim.
    void receivedAfterACancelAndATimeOutOnce(QString* missed)
    {
        start(0);
        fillUser1(6);
        const QList<int> rows{0, 1, 2, 3, 4, 5};
        const unsigned int first = TransferSim::location(User1, 0);
        QList<QByteArray> answers = TransferSim::reply(sim->sim(), first);
        (*sim)->setFault(Sim::BulkReply, Sim::Fault::Drop, -1, 3);
        auto* group = static_cast<BankPatchGroup*>(user1());
        QVERIFY(group->receivePatches(rows, owner.get()));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 1, Waiting::EventMs);
        QCOMPARE(display->running.size(), 1);
        display->running.firstKey()->cancel();
        QVERIFY(ended(TransferEndMs));

        TransferSim::renameUserLocations(sim->sim(), "Then ");
        answers += TransferSim::reply(sim->sim(), first);
        QVERIFY(group->receivePatches(rows, owner.get()));
        QVERIFY(ended(TransferEndMs));
        const QString slot1TimedOut = QStringLiteral("Receive timeout!\n\nUSER1:001 (A01)");
        QCOMPARE(display->last().endText, slot1TimedOut);

        TransferSim::renameUserLocations(sim->sim());
        answers += TransferSim::reply(sim->sim(), first);
        QVERIFY(group->receivePatches(rows, owner.get()));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 3, Waiting::EventMs);
        QVERIFY(bus->inject(sim->source(), answers));
        QVERIFY(ended(TransferEndMs));
        const QString unconfirmed = QStringLiteral("Receive failed!\n\nUSER1:001 (A01): The instrument did "
                                                   "not confirm that the answer was to this request.");
        if (display->last().failed &&
            (display->last().endText == slot1TimedOut || display->last().endText == unconfirmed)) {
            // Stalled past the request's time or its marker's: nothing
            // changed, and the case is to be set up again.
            QCOMPARE(user1Names(6),
                     (QStringList{"Before 0", "Before 1", "Before 2", "Before 3", "Before 4", "Before 5"}));
            *missed = QStringLiteral("the third Receive All failed on slot 1: ") + display->last().endText;
            return;
        }
        QCOMPARE(display->last().endText, QString());
        QCOMPARE(display->last().steps, 6);
        for (int row : rows) {
            QCOMPARE(user1()->patchDumpAt(row)->name(false), simName(User1, row));
            QCOMPARE(TransferSim::blocks(user1()->patchDumpAt(row)),
                     TransferSim::blocks(sim->sim(), TransferSim::location(User1, row)));
        }
        QVERIFY(simName(User1, 0).startsWith(QLatin1String("Mine ")));
    }

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
    }

    void init() { resetBusAndPorts(); }

    void cleanup() { stop(); }

    // The worker never touches the library: with the GUI thread held up until
    // the instrument has answered everything, the slots are as they were;
    // they change when the GUI thread takes the patches, in the order asked,
    // each slot keeping its comment.
    void selectionChangesOnTheGuiThread()
    {
        start(0);
        user1()->patchDumpAt(2)->setComment(QStringLiteral("mine"));
        QVERIFY(static_cast<BankPatchGroup*>(user1())->receivePatches({5, 2}, owner.get()));

        // Waits, without running the event loop, until the worker has
        // handed both patches over: it counts a step after each.
        QCOMPARE(display->running.size(), 1);
        const Task* job = display->running.firstKey();
        QElapsedTimer clock;
        clock.start();
        while (job->pos() < 2 && clock.elapsed() < Waiting::EventMs)
            QThread::msleep(5);
        QVERIFY2(job->pos() == 2, qPrintable(QStringLiteral("the worker took %1 of 2 patches in %2 ms")
                                                 .arg(job->pos())
                                                 .arg(clock.elapsed())));
        QVERIFY(user1()->patchDumpAt(5)->isEmpty());
        QVERIFY(user1()->patchDumpAt(2)->isEmpty());
        QVERIFY(owner->received.isEmpty());

        QVERIFY(ended(TransferEndMs));
        QCOMPARE(owner->received, (QStringList{"USER1:5", "USER1:2"}));
        QCOMPARE(owner->offThread, 0);
        QCOMPARE(user1()->patchDumpAt(2)->name(false), simName(User1, 2));
        QCOMPARE(user1()->patchDumpAt(2)->comment(), QStringLiteral("mine"));
        QCOMPARE(display->last().messages,
                 (QStringList{"Receiving 2 patches...", shownPatch(User1, 5), shownPatch(User1, 2)}));
        QCOMPARE(owner->ends, QList<bool>{false});
    }

    // The third of six patches fails: the first two are in the library, the
    // failed one and those after it keep what they held, and the end text
    // names the failed patch.
    void failedReceive_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("wireRate");
        QTest::addColumn<int>("failed"); // the patch that fails, 0-based
        QTest::addColumn<QString>("reason");
        QTest::newRow("no answer") << int(Sim::Fault::Drop) << -1 << false << 2 << "";
        QTest::newRow("no answer to the first") << int(Sim::Fault::Drop) << -1 << false << 0 << "";
        QTest::newRow("late answer") << int(Sim::Fault::Delay) << AnswerMs + 500 << true << 2 << "";
        QTest::newRow("block without footer")
            << int(Sim::Fault::Omit) << VoiceMessages - 1 << false << 2 << ": Only 38 of 39 messages arrived";
        QTest::newRow("empty block") << int(Sim::Fault::Hollow) << -1 << false << 2
                                     << ": Block 0x407000 and 36 more missing";
    }

    void failedReceive()
    {
        QFETCH(int, fault);
        QFETCH(int, value);
        QFETCH(bool, wireRate);
        QFETCH(int, failed);
        QFETCH(QString, reason);
        start(0);
        fillUser1(6);
        (*sim)->setPacing(wireRate);
        (*sim)->setFault(Sim::BulkReply, Sim::Fault(fault), value, 1, failed);

        QVERIFY(static_cast<BankPatchGroup*>(user1())->receivePatches({0, 1, 2, 3, 4, 5}, owner.get()));
        QVERIFY(ended(TransferEndMs));
        const TaskRecorder::Shown& shown = display->last();
        QVERIFY(shown.failed);
        QCOMPARE(shown.endText, QStringLiteral("Receive timeout!\n\nUSER1:%1 (A%2)%3")
                                    .arg(failed + 1, 3, 10, QLatin1Char('0'))
                                    .arg(failed + 1, 2, 10, QLatin1Char('0'))
                                    .arg(reason));
        QCOMPARE(shown.steps, failed);
        QCOMPARE((*sim)->counters().bulkRequests, failed + 1);
        QStringList expected;
        for (int row = 0; row < 6; ++row)
            expected << (row < failed ? simName(User1, row) : QStringLiteral("Before %1").arg(row));
        QCOMPARE(user1Names(6), expected);
        QCOMPARE(owner->ends, failed > 0 ? QList<bool>{false} : QList<bool>());
    }

    // The device takes one synchronous request at a time: a receive started
    // while another waits for its answer fails at once and says why, as a
    // refusal, not as a time-out (nothing was asked); the first goes on.
    void secondRequestWhileOneWaits()
    {
        start(0);
        fillUser1(2);
        (*sim)->setFault(Sim::BulkReply, Sim::Fault::Delay, 1500, 1);
        auto* group = static_cast<BankPatchGroup*>(user1());
        QVERIFY(group->receivePatches({0}, owner.get()));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 1, AnswerMs);
        QVERIFY(group->receivePatches({1}, owner.get()));

        QVERIFY(ended(TransferEndMs));
        QCOMPARE(display->shown.size(), 2);
        QCOMPARE(
            display->shown[1].endText,
            QStringLiteral("Receive refused\n\nUSER1:002 (A02): Another request is still waiting for the "
                           "instrument's answer. Try again once it has ended."));
        QCOMPARE(display->shown[0].endText, QString());
        QCOMPARE(user1Names(2), (QStringList{simName(User1, 0), "Before 1"}));
        QCOMPARE((*sim)->counters().bulkRequests, 1);
    }

    // The instrument answers in the order it was asked. A receive cancelled
    // while the first slot's answer is on its way, later than the request's
    // own time; the instrument's patches changed; the same slots received
    // again at once: the old answer goes nowhere, the job ends well and
    // every slot holds the instrument's present patch. (A late answer to
    // another block: sim.veskflows.) Set up again when a stall kept the
    // second receive from asking before the old answer came.
    void receivedAgainAfterACancel()
    {
        TryBounded(
            Tries,
            [this](QString* missed) {
                start(0);
                fillUser1(6);
                const QList<int> rows{0, 1, 2, 3, 4, 5};
                constexpr int LateMs = AnswerMs + 300;
                (*sim)->setFault(Sim::BulkReply, Sim::Fault::Delay, LateMs, 1);
                auto* group = static_cast<BankPatchGroup*>(user1());
                QElapsedTimer sent;
                sent.start();
                QVERIFY(group->receivePatches(rows, owner.get()));
                QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 1, Waiting::EventMs);
                QCOMPARE(display->running.size(), 1);
                display->running.firstKey()->cancel();
                QVERIFY(ended(TransferEndMs));
                QCOMPARE(display->last().steps, 0);

                TransferSim::renameUserLocations(sim->sim());
                const qint64 askedAt = sent.elapsed();
                QVERIFY(group->receivePatches(rows, owner.get()));
                QVERIFY(ended(TransferEndMs));
                QCOMPARE(display->last().endText, QString());
                QCOMPARE(display->last().steps, 6);
                QStringList expected;
                for (int row : rows)
                    expected << simName(User1, row);
                QCOMPARE(user1Names(6), expected);
                QVERIFY(expected.first().startsWith(QLatin1String("Mine ")));
                if (askedAt >= LateMs - LeadMs)
                    *missed = QStringLiteral("the second receive asked at %1 ms, not before the old answer")
                                  .arg(askedAt);
            },
            [this] { restart(); });
    }

    // The instrument answers in order. Slot 1 asked and cancelled while its
    // answer is late; the next Receive All times out on slot 1 (that answer
    // queues behind the late one); the instrument's patches renamed; a third
    // Receive All, during whose wait for slot 1 the two old answers come,
    // then its own. Slot 1 gets the instrument's present patch, and so does
    // every slot after it. The instrument's first three answers for slot 1
    // are played by the test, as the instrument held the patch when each was
    // asked, once the third request is out; they stand for answers up to
    // 15 s late. A machine that stalls past the third request's time, or
    // its order marker's, fails the job on slot 1 with no slot changed:
    // the case is then set up again, a few times at most.
    void receivedAfterACancelAndATimeOut()
    {
        TryBounded(
            Tries, [this](QString* missed) { receivedAfterACancelAndATimeOutOnce(missed); },
            [this] { restart(); });
    }

    // An answer whose order marker the instrument does not answer: slot 1
    // asked and cancelled while the instrument stays silent, then received
    // again; its copy comes whole, but the marker asked after it goes
    // unanswered, so it may be the cancelled request's. The job ends naming
    // the patch and that cause, not as a time-out of a block whose every
    // message came, and no slot changes.
    void unconfirmedAnswer()
    {
        start(0);
        fillUser1(2);
        (*sim)->setFault(Sim::BulkReply, Sim::Fault::Drop, -1, 1);
        auto* group = static_cast<BankPatchGroup*>(user1());
        QVERIFY(group->receivePatches({0, 1}, owner.get()));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 1, Waiting::EventMs);
        QCOMPARE(display->running.size(), 1);
        display->running.firstKey()->cancel();
        QVERIFY(ended(TransferEndMs));

        (*sim)->setFault(Sim::ParameterReply, Sim::Fault::Drop);
        const int values = (*sim)->counters().parameterRequests;
        QVERIFY(group->receivePatches({0, 1}, owner.get()));
        QVERIFY(ended(TransferEndMs));
        QVERIFY(display->last().failed);
        QCOMPARE(display->last().endText,
                 QStringLiteral("Receive failed!\n\nUSER1:001 (A01): The instrument did not confirm that the "
                                "answer was to this request."));
        QCOMPARE(display->last().steps, 0);
        QCOMPARE((*sim)->counters().bulkRequests, 2);
        QCOMPARE((*sim)->counters().parameterRequests, values + 1);
        QCOMPARE(user1Names(2), (QStringList{"Before 0", "Before 1"}));
    }

    // A receive that fails while the MIDI system is down fails all the same,
    // and says so once: where the system went away during the job, the
    // window's own box about it does (the job shows none, which would blame
    // the instrument's silence); where it was down before the job began,
    // nothing else tells of it now, and the job's box gives the system's own
    // text, not a time-out.
    void failsWithTheSystemDown_data()
    {
        QTest::addColumn<bool>("downBefore");
        QTest::newRow("went away during the job") << false;
        QTest::newRow("down before the job") << true;
    }

    void failsWithTheSystemDown()
    {
        QFETCH(bool, downBefore);
        start(0);
        fillUser1(2);
        // The instrument stays silent: the request waits out its time.
        (*sim)->setFault(Sim::BulkReply, Sim::Fault::Drop);
        if (downBefore)
            bus->setClientFailure(MidiStatusClientFailed);
        auto* group = static_cast<BankPatchGroup*>(user1());
        QVERIFY(group->receivePatches({0, 1}, owner.get()));
        QTRY_COMPARE_WITH_TIMEOUT((*sim)->counters().bulkRequests, 1, Waiting::EventMs);
        if (!downBefore) {
            bus->setClientFailure(MidiStatusClientFailed);
            reportMidiSystemLost();
        }
        QVERIFY(ended(TransferEndMs));
        QVERIFY(display->last().failed);
        QCOMPARE(display->last().endText, downBefore ? currentMidiSystemProblem().text : QString());
        QVERIFY(!currentMidiSystemProblem().text.isEmpty());
        QCOMPARE(user1Names(2), (QStringList{"Before 0", "Before 1"}));
    }

    // A transmission with the device disconnected, or through an output that
    // does not take the message, sends nothing more, no store-all either,
    // and ends saying which patch and why.
    void refusedTransmit_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disconnected") << true << "The MIDI output \"Vesk Sim\" is not open";
        QTest::newRow("output refuses") << false << "The MIDI output \"Vesk Sim\" did not take the message";
    }

    void refusedTransmit()
    {
        QFETCH(bool, disconnect);
        QFETCH(QString, reason);
        start(0);
        fillUser1(2);
        if (disconnect)
            device->disconnect();
        else
            bus->setSendFailure(sim->destination(), true);
        QVERIFY(static_cast<BankPatchGroup*>(user1())->transmitPatches({0, 1}, owner.get()));
        QVERIFY(ended(TransferEndMs));
        QVERIFY(display->last().failed);
        QCOMPARE(display->last().endText,
                 QStringLiteral("Transmit failed!\n\n%1: %2").arg(shownPatch(User1, 0), reason));
        QCOMPARE(display->last().steps, 0);
        const Sim::Instrument::Counters n = (*sim)->counters();
        QCOMPARE(n.bulkDumps, 0);
        QCOMPARE(n.storeAll, 0);
    }

    // A cancelled transmission ends without the store-all message, whichever
    // job it is.
    void cancelSendsNoStoreAll_data()
    {
        QTest::addColumn<int>("job");
        QTest::newRow("Transmit") << 0;
        QTest::newRow("Transmit All") << 1;
        QTest::newRow("Transmit Child Patches") << 2;
    }

    void cancelSendsNoStoreAll()
    {
        QFETCH(int, job);
        start(0);
        fillUser1(3);
        // Slow enough that the cancel comes while the second patch goes out.
        device->setDelay(10);
        display->onStep = [](Task* task, int pos) {
            if (pos == 1)
                task->cancel();
        };
        PatchList children;
        for (int row = 0; row < 3; ++row)
            children.add(Patch(User1, row));
        const bool started =
            job == 0 ? static_cast<BankPatchGroup*>(user1())->transmitPatches({0, 1, 2}, owner.get())
            : job == 1
                ? library->transmitAll(BankSet(device.get(), QStringLiteral("VOICES_USER")), owner.get())
                : Task_TransmitChildren::begin(owner.get(), children);
        QVERIFY(started);
        QVERIFY(ended(TransferEndMs));
        QVERIFY(!display->last().failed);
        QCOMPARE(display->last().maximum, 3);
        QVERIFY(display->last().steps < 3);
        QVERIFY(bus->waitIdle(Waiting::EventMs));
        QVERIFY((*sim)->counters().writes >= 1);
        QCOMPARE((*sim)->counters().storeAll, 0);
    }

    // Ending the owner's transfers (its view closes, its document goes)
    // stops the job between two requests; nothing reaches the owner
    // afterwards, and the document and device may go at once.
    void closingTheOwnerEndsTheTransfer()
    {
        start(0);
        (*sim)->setPacing(true);
        QVERIFY(Task_ReceiveAll::begin(owner.get(), BankSet(library.get())));
        QTRY_VERIFY_WITH_TIMEOUT(display->last().steps >= 2, Waiting::EventMs);
        QVERIFY(owner->isTransferring());

        owner->endTransfers();
        QVERIFY(!owner->isTransferring());
        QVERIFY(display->allEnded());
        const QStringList received = owner->received;
        // Short of the whole, however far a stall of this thread let the
        // worker run ahead of the steps seen; that it asks nothing more is
        // checked below.
        const int requests = (*sim)->counters().bulkRequests;
        QVERIFY2(requests < display->last().maximum,
                 qPrintable(QStringLiteral("%1 of %2").arg(requests).arg(display->last().maximum)));
        library.reset();
        device.reset();
        // Waits for what was on the cable and what was posted before to arrive.
        QVERIFY(Waiting::deliverAll(*bus));
        QCOMPARE(owner->received, received);
        QCOMPARE(owner->ends, QList<bool>());
        QCOMPARE((*sim)->counters().bulkRequests, requests);
    }

    // Child patches: one without a slot in the library takes a step and no
    // request; in the other direction a missing or empty dump is left out
    // without a step, and the rest are stored.
    void childPatches()
    {
        start(0);
        fillUser1(1);
        PatchList wanted;
        wanted.add(Patch(User1, 4));
        wanted.add(Patch(Pre1, 0));
        wanted.add(Patch(User2, 10));
        QVERIFY(Task_ReceiveChildren::begin(owner.get(), wanted));
        QVERIFY(ended(TransferEndMs));
        QCOMPARE(display->last().title, QStringLiteral("Receive Child Patches"));
        QCOMPARE(display->last().steps, 3);
        QCOMPARE(display->last().endText, QString());
        QCOMPARE((*sim)->counters().bulkRequests, 2);
        QCOMPARE(owner->received, (QStringList{"USER1:4", "USER2:10"}));
        QCOMPARE(slot(User2, 10)->name(false), simName(User2, 10));

        PatchList sent;
        sent.add(Patch(User1, 0));
        sent.add(Patch(User1, 5)); // empty
        sent.add(Patch(Pre1, 0));  // no slot
        QVERIFY(Task_TransmitChildren::begin(owner.get(), sent));
        QVERIFY(ended(TransferEndMs));
        QCOMPARE(display->last().maximum, 3);
        QCOMPARE(display->last().steps, 1);
        QCOMPARE(display->last().endText, QString());
        QCOMPARE(simName(User1, 0), QStringLiteral("Before 0"));
        QCOMPARE((*sim)->counters().writes, 1);
        QCOMPARE((*sim)->counters().storeAll, 1);
    }

    // Nothing to move starts nothing.
    void nothingToDo()
    {
        start(0);
        const BankSet voices(device.get(), QStringLiteral("VOICES_USER"));
        QCOMPARE(library->countNonEmptyPatches(voices), 0);
        QVERIFY(!library->transmitAll(voices, owner.get()));
        QVERIFY(!Task_ReceiveAll::begin(owner.get(), BankSet()));
        QVERIFY(!Task_ReceiveChildren::begin(owner.get(), PatchList()));
        // Waits for anything posted or sent meanwhile to have arrived.
        QVERIFY(Waiting::deliverAll(*bus));
        QCOMPARE(display->shown.size(), 0);
        QCOMPARE((*sim)->counters().bulkDumps + (*sim)->counters().bulkRequests, 0);
    }
};

ORVANE_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
