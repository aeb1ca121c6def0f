// Reading the edit buffer, as the simulated instrument sees it: each editor
// at its first connection, in the right mode and in a wrong one (switched
// without a question during the first connection, with one afterwards), a
// declined switch and the mix editor's mode chooser; none of it before the
// window's first paint; a read the user cancelled, after which nothing more
// is asked and whose answer, should it come late, goes nowhere, also when
// the edit buffer is read again before it has come. The
// fall-back after a second failure, and program changes: tst_patchchange.
#include "BoundedTries.h"
#include "EditorKinds.h"
#include "MidiPatchEdit.h"
#include "MidiString.h"
#include "PaintWitness.h"
#include "ProgressDlg.h"
#include "ProgressWindows.h"
#include "Prompts.h"
#include "TestInstrument.h"
#include "Waiting.h"

#include <QElapsedTimer>

#include <functional>

using Kind = ScriptedPrompts::Kind;

class TestEditorReceive : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;
    std::unique_ptr<EditorRig> rig;
    std::unique_ptr<ScriptedPrompts> prompts;

    Sim::BusSimulator& sim() { return *rig->sim; }

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY2(bus, "the tests run on the virtual MIDI bus (ORVANE_MIDI_BACKEND=virtual)");
    }

    void init()
    {
        prompts = std::make_unique<ScriptedPrompts>();
        rig = std::make_unique<EditorRig>(*bus);
        QVERIFY2(rig->sim->isLoaded(), qPrintable(rig->sim->error()));
    }

    void cleanup()
    {
        rig.reset();
        prompts.reset();
    }

    void connect_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("voice") << "voice" << QStringList{"ask 00000A", "request 0E0F00"};
        QTest::newRow("drum kit") << "drum" << QStringList{"ask 00000A", "request 0E2F00"};
        QTest::newRow("performance") << "perf" << QStringList{"request 0E4F00"};
        QTest::newRow("master") << "master" << QStringList{"request 0E7F00"};
        QTest::newRow("mix") << "mix" << QStringList{"request 0E5F00"};
    }

    // In the right mode: the receive channel (voice and drum kit), one
    // request, and the panels show what came; the mix editor then asks for
    // its system panel's values.
    void connect()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, expected);
        Wire::answerFor(sim(), editor);
        auto window = Wire::build(*rig, editor);
        QVERIFY(Wire::showConnected(*window));
        const QStringList texts = Wire::received(*bus, sim());
        QCOMPARE(Wire::withoutAsks(texts), expected);
        if (editor == QLatin1String("mix"))
            QVERIFY(texts.size() > expected.size());
        else
            QCOMPARE(Wire::shownName(*window), sim()->name(Wire::kind(editor).editBuffer).trimmed());
        QCOMPARE(prompts->count(Kind::YesNo) + prompts->count(Kind::Choice), 0);
    }

    void paintsBeforeAsking_data() { connect_data(); }

    // The window appears before anything waits on the instrument: at its
    // first paint it has neither connected nor asked for anything; right
    // after, it reads its edit buffer as at any connection.
    void paintsBeforeAsking()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, expected);
        Wire::answerFor(sim(), editor);
        auto window = Wire::build(*rig, editor);
        // The instrument has answered before the window shows, as a quick
        // one does while a program builds its window: its notice waits.
        QVERIFY(QTest::qWaitFor([&] { return rig->device->isConnected(); }, 30000));
        PaintWitness witness(
            *window, [&] { return !window->isConnectedOnce() && Wire::received(*bus, sim()).isEmpty(); });
        // What was posted goes before the window system's expose, as it may
        // in a program's first turn of its event loop.
        window->show();
        QCoreApplication::sendPostedEvents();
        QVERIFY(Wire::showConnected(*window));
        QVERIFY(witness.painted);
        QVERIFY2(witness.held, "the window asked the instrument before it painted");
        QCOMPARE(Wire::withoutAsks(Wire::received(*bus, sim())), expected);
    }

    void cancelledReadAsksNoMore_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("voice") << "voice";
        QTest::newRow("performance") << "perf";
        QTest::newRow("mix") << "mix";
    }

    // A read the instrument does not answer, after the first connection:
    // its progress shows while it waits, once its delay has passed, and
    // Cancel pressed then ends the wait at once, with no question, no mode
    // switch and no second request.
    void cancelledReadAsksNoMore()
    {
        QFETCH(QString, editor);
        const QString request = Wire::request(Wire::kind(editor).editBuffer);
        Wire::answerFor(sim(), editor);
        prompts->script(Kind::Choice, QStringLiteral("Song"));
        auto window = Wire::build(*rig, editor);
        QVERIFY(Wire::showConnected(*window));
        QVERIFY(Waiting::deliverAll(*bus));
        Wire::take(*bus, sim());
        prompts->clear();
        sim()->setFault(Sim::BulkReply, Sim::Fault::Drop);
        auto seen = cancelWhenShown();
        window->MidiReceive();
        QVERIFY(seen->found && seen->canceled);
        QCOMPARE(MidiDevice::lastSyncOutcome(), MidiDevice::SyncCanceled);
        QVERIFY2(seen->atMs >= ProgressShowDelayMs, qPrintable(QString::number(seen->atMs)));
        QCOMPARE(seen->title, QStringLiteral("Receive"));
        QCOMPARE(seen->text, QStringLiteral("Receiving edit buffer..."));
        QVERIFY(!shownProgress());
        QCOMPARE(Wire::withoutWaveAsks(Wire::take(*bus, sim())), QStringList{request});
        QCOMPARE(prompts->calls().size(), 0);
    }

    void lateAnswerOfACancelledRead_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("voice") << "voice";
        QTest::newRow("drum kit") << "drum";
        QTest::newRow("performance") << "perf";
    }

    // A read cancelled while a slow instrument takes its time: its answer,
    // when it comes, reaches neither the panels nor any other client, and
    // nothing more goes out (the voice's elements would ask after their
    // waves).
    void lateAnswerOfACancelledRead()
    {
        QFETCH(QString, editor);
        Wire::answerFor(sim(), editor);
        auto window = Wire::build(*rig, editor);
        QVERIFY(Wire::showConnected(*window));
        QVERIFY(Waiting::deliverAll(*bus));
        Wire::take(*bus, sim());
        RecordingClient client(rig->device.get());

        sim()->setFault(Sim::BulkReply, Sim::Fault::Delay, 1500, 1);
        auto seen = cancelWhenShown();
        window->MidiReceive();
        QVERIFY(seen->found && seen->canceled);
        QCOMPARE(MidiDevice::lastSyncOutcome(), MidiDevice::SyncCanceled);
        QVERIFY(Waiting::deliverAll(*bus));
        QCOMPARE(client.texts(RecordingClient::Event::Sysex, SourceDev), QStringList());
        QCOMPARE(Wire::take(*bus, sim()), QStringList{Wire::request(Wire::kind(editor).editBuffer)});
    }

    void askedAgainAfterACancel_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("lateMs"); // the read's own time is 3 s
        QTest::newRow("another voice on the instrument, Receive again") << "panel" << 1500;
        QTest::newRow("another voice selected in the editor") << "editor" << 1500;
        QTest::newRow("unanswered in Performance mode, Receive again in Voice mode") << "mode" << -1;
        QTest::newRow("answered after the read's time, another voice on the instrument, Receive again")
            << "panel" << 3300;
        QTest::newRow("answered after the read's time, another voice selected in the editor")
            << "editor" << 3300;
    }

    // The instrument answers in the order it was asked. A read cancelled
    // while it takes its time (or goes unanswered in another mode), the
    // voice changed, and the edit buffer read again: the cancelled read's
    // answer, if it comes, goes nowhere, also when it comes after the read's
    // own time, and the panels show the voice now on the instrument, without
    // a question. The late answer must come while the second read waits:
    // that read asks well before it (halfway between the Cancel and the
    // answer, for one that comes after the read's time, so that a stall
    // delays neither past the other), and a case whose stall kept it from
    // asking in time is set up again.
    void askedAgainAfterACancel()
    {
        QFETCH(QString, change);
        QFETCH(int, lateMs);
        constexpr int ReadMs = 3000; // a read's own time
        constexpr int Tries = 3;
        constexpr int LeadMs = 300;
        TryBounded(
            Tries,
            [&](QString* missed) {
                const unsigned int editBuffer = Wire::kind(QStringLiteral("voice")).editBuffer;
                Wire::answerFor(sim(), QStringLiteral("voice"));
                auto window = Wire::build(*rig, QStringLiteral("voice"));
                QVERIFY(Wire::showConnected(*window));
                QVERIFY(Waiting::deliverAll(*bus));
                const QString old = Wire::shownName(*window);
                QCOMPARE(old, sim()->name(editBuffer).trimmed());
                // The instrument's own report of a change must not start a
                // read of its own.
                window->setSelectDelay(Waiting::HoldMs);

                if (change == QLatin1String("mode"))
                    sim()->selectMode(Sim::PerformanceMode);
                else
                    sim()->setFault(Sim::BulkReply, Sim::Fault::Delay, lateMs, 1);
                auto seen = cancelWhenShown();
                QElapsedTimer sent;
                sent.start();
                window->MidiReceive();
                QVERIFY(seen->found && seen->canceled);
                if (lateMs > ReadMs) {
                    const qint64 askAtMs = (ProgressShowDelayMs + lateMs) / 2;
                    QVERIFY(QTest::qWaitFor([&] { return sent.elapsed() >= askAtMs; },
                                            askAtMs + Waiting::EventMs));
                }
                const Patch other(0x3F08, 5);
                const qint64 askedAt = sent.elapsed();
                if (change == QLatin1String("editor")) {
                    window->patchEdit()->changePatch(other, true);
                } else {
                    if (change == QLatin1String("mode"))
                        sim()->selectMode(Sim::VoiceMode);
                    sim()->selectPatch(other.bank.word(), other.program);
                    window->MidiReceive();
                }
                if (lateMs > 0 && askedAt >= lateMs - LeadMs) {
                    *missed = QStringLiteral("the second read asked %1 ms after the first, not before the "
                                             "late answer at %2 ms")
                                  .arg(askedAt)
                                  .arg(lateMs);
                    return;
                }
                const QString now = sim()->name(editBuffer).trimmed();
                QVERIFY2(now != old, qPrintable(now));
                QCOMPARE(MidiDevice::lastSyncOutcome(), MidiDevice::SyncAnswered);
                QCOMPARE(Wire::shownName(*window), now);
                QCOMPARE(prompts->calls().size(), 0);
                QVERIFY(Waiting::deliverAll(*bus));
                QCOMPARE(Wire::shownName(*window), now);
            },
            [this] {
                cleanup();
                init();
            });
    }

    void unconfirmedReadSaysSo_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("what");
        QTest::newRow("voice, the patch it shows") << "voice"
                                                   << "USER1:006 (A06)";
        QTest::newRow("performance, its edit buffer") << "perf"
                                                      << "Edit buffer";
    }

    // The instrument answers in the order it was asked. A read cancelled
    // while the instrument stays silent (for the voice editor, another
    // voice selected on the instrument then), and the edit buffer read
    // again: its copy comes whole, but
    // the instrument answers nothing after it, the question that would
    // tell whose answer it is neither. The editor says so in a sentence,
    // naming what it asked for (the patch it shows, else the edit buffer):
    // no mode question (the mode answered), and the panels keep what they
    // showed.
    void unconfirmedReadSaysSo()
    {
        QFETCH(QString, editor);
        QFETCH(QString, what);
        Wire::answerFor(sim(), editor);
        auto window = Wire::build(*rig, editor);
        QVERIFY(Wire::showConnected(*window));
        QVERIFY(Waiting::deliverAll(*bus));
        const QString old = Wire::shownName(*window);
        // The instrument's own report of a change must not start a read of
        // its own.
        window->setSelectDelay(Waiting::HoldMs);
        sim()->setFault(Sim::BulkReply, Sim::Fault::Drop, -1, 1);
        auto seen = cancelWhenShown();
        window->MidiReceive();
        QVERIFY(seen->found && seen->canceled);

        if (editor == QLatin1String("voice"))
            sim()->selectPatch(0x3F08, 5);
        sim()->setFault(Sim::ParameterReply, Sim::Fault::Drop);
        prompts->clear();
        window->MidiReceive();
        QCOMPARE(MidiDevice::lastSyncOutcome(), MidiDevice::SyncUnconfirmed);
        QCOMPARE(prompts->count(Kind::YesNo), 0);
        QCOMPARE(prompts->count(Kind::Error), 1);
        QCOMPARE(
            prompts->last(Kind::Error).text,
            QStringLiteral("Receive failed!\n\n%1: The instrument did not confirm that the answer was to "
                           "this request.")
                .arg(what));
        QCOMPARE(Wire::shownName(*window), old);
    }

    // A read that times out asks whether to switch the mode; the question is
    // then the only window on the screen, so that Escape answers it.
    void questionAloneOnScreen()
    {
        class SeeingPrompts : public ScriptedPrompts
        {
        public:
            bool yesNo(QWidget* parent, const QString& text, const QString& title) override
            {
                progressShown = shownProgress() != nullptr;
                return ScriptedPrompts::yesNo(parent, text, title);
            }
            bool progressShown = true;
        };
        prompts.reset();
        SeeingPrompts seeing;
        Wire::answerFor(sim(), QStringLiteral("perf"));
        auto window = Wire::build(*rig, QStringLiteral("perf"));
        QVERIFY(Wire::showConnected(*window));
        sim()->setFault(Sim::BulkReply, Sim::Fault::Drop);
        seeing.script(Kind::YesNo, false);
        window->MidiReceive();
        QCOMPARE(seeing.count(Kind::YesNo), 1);
        QVERIFY(!seeing.progressShown);
        QVERIFY(!shownProgress());
    }

    void wrongMode_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("voice") << "voice" << 0 << "Do you want to switch to Voice mode?";
        QTest::newRow("drum kit") << "drum" << 0 << "Do you want to switch to Voice mode?";
        QTest::newRow("performance") << "perf" << 1 << "Do you want to switch to Performance mode?";
        QTest::newRow("master") << "master" << 4 << "Do you want to switch to Master mode?";
        QTest::newRow("mix, Song chosen") << "mix" << 3 << "Do you want to switch to Song mode?";
    }

    // A request that fails switches the mode and asks again: without a
    // question during the first connection (the mix editor has its mode
    // chosen first), with the editor's question afterwards.
    void wrongMode()
    {
        QFETCH(QString, editor);
        QFETCH(int, mode);
        QFETCH(QString, question);
        const QString request = Wire::request(Wire::kind(editor).editBuffer);
        const QStringList channel = editor == QLatin1String("voice") || editor == QLatin1String("drum")
                                        ? QStringList{"ask 00000A"}
                                        : QStringList();
        Wire::answerFor(sim(), editor);
        sim()->selectMode(Wire::wrongMode(editor));
        prompts->script(Kind::Choice, QStringLiteral("Song"));
        auto window = Wire::build(*rig, editor);
        QVERIFY(Wire::showConnected(*window));
        const QStringList expected = channel + QStringList{request, Wire::setMode(mode), request};
        QCOMPARE(Wire::withoutAsks(Wire::take(*bus, sim())), expected);
        QCOMPARE(prompts->count(Kind::YesNo), 0);
        if (editor == QLatin1String("mix")) {
            const ScriptedPrompts::Call chooser = prompts->last(Kind::Choice);
            QCOMPARE(chooser.text, QStringLiteral("Select which mode you want to work with."));
            QCOMPARE(chooser.title, QStringLiteral("Mix Mode Needed"));
            QCOMPARE(chooser.items, (QStringList{"Song", "Pattern"}));
        }
        QCOMPARE(sim()->mode(), mode);

        sim()->selectMode(Wire::wrongMode(editor));
        prompts->script(Kind::YesNo, true);
        window->MidiReceive();
        QCOMPARE(Wire::withoutAsks(Wire::take(*bus, sim())),
                 (QStringList{request, Wire::setMode(mode), request}));
        QCOMPARE(prompts->count(Kind::YesNo), 1);
        QCOMPARE(prompts->last(Kind::YesNo).text, question);
        QCOMPARE(prompts->last(Kind::YesNo).title, QString());
        QCOMPARE(prompts->count(Kind::Choice), editor == QLatin1String("mix") ? 1 : 0);
    }

    // A no to the question, or a mix chooser closed without a choice: the
    // one request, nothing else, and the panels as they were.
    void declined_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("voice, after the first connection") << "voice";
        QTest::newRow("mix chooser closed") << "mix";
    }

    void declined()
    {
        QFETCH(QString, editor);
        const QString request = Wire::request(Wire::kind(editor).editBuffer);
        auto window = Wire::build(*rig, editor);
        if (editor == QLatin1String("mix")) {
            // The chooser shows during the first connection already.
            QVERIFY(Wire::showConnected(*window));
            QCOMPARE(Wire::received(*bus, sim()), QStringList{request});
            QCOMPARE(prompts->count(Kind::Choice), 1);
            QCOMPARE(static_cast<VeskMix*>(window.get())->mode(), -1);
            return;
        }
        QVERIFY(Wire::showConnected(*window));
        const QString name = Wire::shownName(*window);
        sim()->clearReceived();
        sim()->selectMode(Sim::PerformanceMode);
        window->MidiReceive();
        // The first read's wave number requests may still come in.
        QCOMPARE(Wire::withoutWaveAsks(Wire::received(*bus, sim())), QStringList{request});
        QCOMPARE(prompts->count(Kind::YesNo), 1);
        QCOMPARE(Wire::shownName(*window), name);
        QCOMPARE(sim()->mode(), int(Sim::PerformanceMode));
    }
};

ORVANE_TEST_MAIN(TestEditorReceive)
#include "tst_receive.moc"
