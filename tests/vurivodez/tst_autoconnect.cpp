// Autoconnect in the librarian when no instrument answers on the ports it
// tries: the end box keeps "Connection failed" and says, after it, how many
// ports were tried and what to check; the real box is wide enough for its
// title.
#include "LibrarianRig.h"

#include "ProgressDlg.h"
#include "TitleBars.h"
#include "WhenModal.h"

#include <QMessageBox>

class TestLibrarianAutoconnect : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;

private slots:
    void initTestCase()
    {
        bus = testBus();
        QVERIFY(bus);
    }

    void silentPortsAreNamedInTheEndBox()
    {
        LibrarianRig rig(*bus);
        bus->addDestination(QStringLiteral("Dead Out"));
        auto window = rig.build();
        TaskDisplay tasks;
        QVERIFY(showLoaded(*window));
        QVERIFY(waitConnected(*window));
        (*rig.sim)->setFault(Sim::IdentityReply, Sim::Fault::Drop);
        const QString expected = QStringLiteral(
            "Connection failed\n\nNo instrument answered on the 2 ports tried. Check the MIDI cables and that "
            "the instrument is switched on.");
        {
            ScriptedPrompts prompts;
            window->onCommand(VeskLib::cmdAutoconnect);
            QTRY_VERIFY_WITH_TIMEOUT(!window->midiDevice()->isAutoConnecting(), 10000);
            const ScriptedPrompts::Call end = prompts.last(ScriptedPrompts::Kind::Error);
            QCOMPARE(end.title, QStringLiteral("Autoconnect"));
            QCOMPARE(end.text, expected);
        }

        // The box itself, as the user gets it.
        QString shownText;
        QString shownTitle;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            shownTitle = TitleBars::shownTitle(box);
            box->accept();
        });
        window->onCommand(VeskLib::cmdAutoconnect);
        QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), 10000);
        QCOMPARE(shownText, expected);
        QCOMPARE(shownTitle, QStringLiteral("Autoconnect"));
        QTRY_VERIFY(!window->midiDevice()->isAutoConnecting());
    }
};

ORVANE_TEST_MAIN(TestLibrarianAutoconnect)
#include "tst_autoconnect.moc"
