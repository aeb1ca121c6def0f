// What waits for the end of work (RunWhenNoWork): it runs from the event
// loop once no operation's progress lives and no job is on display, its end
// box answered; a dialog that is no work does not hold it back, and it is
// dropped with its context or when the program is ending by its turn.
#include "TestEnvironment.h"

#include "MySignal.h"
#include "ProgressDlg.h"
#include "Prompts.h"
#include "SessionEnd.h"
#include "Task.h"
#include "TestJob.h"
#include "Timing.h"
#include "Waiting.h"
#include "WhenModal.h"

#include <QDialog>
#include <QMessageBox>
#include <QScopeGuard>

#include <atomic>

class TestNoWork : public QObject
{
    Q_OBJECT

private slots:
    // With no work, from the event loop (not inside the call), once.
    void runsFromTheLoop()
    {
        QObject context;
        int runs = 0;
        RunWhenNoWork(&context, [&runs] { ++runs; });
        QCOMPARE(runs, 0);
        QVERIFY(Waiting::drainPosted());
        QCOMPARE(runs, 1);
        QVERIFY(Waiting::drainPosted());
        QCOMPARE(runs, 1);
    }

    // Not while an operation's progress lives, though its waits run the
    // events past the moment its window shows; nor when an inner one ends
    // inside it. Once the outer one is over.
    void waitsForTheProgress()
    {
        QObject context;
        QStringList order;
        {
            ProgressDlg outer(QStringLiteral("Receive"), 2, 0,
                              ProgressDlg::Cancelable | ProgressDlg::Delayed);
            RunWhenNoWork(&context, [&order] { order << QStringLiteral("act"); });
            {
                ProgressDlg inner(QStringLiteral("Store"), 1, 0, ProgressDlg::Cancelable);
                QVERIFY(Pause(ProgressShowDelayMs + 100));
                QVERIFY(!inner.wasCanceled());
            }
            QVERIFY(Pause(50));
            QVERIFY(!outer.wasCanceled());
            QVERIFY(Waiting::drainPosted());
            order << QStringLiteral("over");
        }
        QVERIFY(Waiting::drainPosted());
        QCOMPARE(order, (QStringList{"over", "act"}));
    }

    // Not while a job is on display, nor while its end box waits for the
    // user: once that is answered.
    void waitsForTheJobAndItsBox()
    {
        TaskDisplay display;
        QObject context;
        std::atomic<bool> release{false};
        TestJob job([&release, &job] {
            while (!release)
                Sleep(1);
            job.abort(QStringLiteral("Receive timeout!"));
        });
        // A failing check returns early: the job must still end.
        const auto releaseAtEnd = qScopeGuard([&release] { release = true; });
        QVERIFY(job.start(QStringLiteral("Receive All"), 1));
        bool ran = false;
        RunWhenNoWork(&context, [&ran] { ran = true; });
        QVERIFY(Waiting::passTimers(ProgressShowDelayMs + 100));
        QVERIFY(!ran);

        bool ranUnderTheBox = true;
        bool boxSeen = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            boxSeen = true;
            ranUnderTheBox = !Waiting::drainPosted() || ran;
            box->accept();
        });
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), Waiting::EventMs);
        QVERIFY(boxSeen);
        QVERIFY(!ranUnderTheBox);
        QVERIFY(Waiting::drainPosted());
        QVERIFY(ran);
    }

    // A dialog that is no work (MIDI Setup, a box) does not hold it back.
    void notHeldByADialog()
    {
        QObject context;
        bool ran = false;
        bool ranInside = false;
        whenModal<QDialog>([&](QDialog* dialog) {
            RunWhenNoWork(&context, [&ran] { ran = true; });
            ranInside = Waiting::drainPosted() && ran;
            dialog->reject();
        });
        QDialog dialog;
        dialog.exec();
        QVERIFY(ranInside);
    }

    // Dropped, not kept for later, with its context or once the program
    // is ending.
    void dropped()
    {
        int runs = 0;
        {
            QObject gone;
            RunWhenNoWork(&gone, [&runs] { ++runs; });
        }
        QObject context;
        SessionEnd::setAsked(true);
        RunWhenNoWork(&context, [&runs] { ++runs; });
        QVERIFY(Waiting::drainPosted());
        SessionEnd::setAsked(false);
        QVERIFY(Waiting::drainPosted());
        QCOMPARE(runs, 0);
    }
};

ORVANE_TEST_MAIN(TestNoWork)
#include "tst_nowork.moc"
