// A pause (MySignal.h) under the watches a thread may have: under a progress
// window with Cancel it shows the window when its time comes and ends at the
// Cancel; under one without Cancel it shows and paints the window and runs
// its whole time; in a job it ends at the job's cancel; with no watch in
// force (none at all, or a scope of null over another) it runs whole.
#include "TestEnvironment.h"

#include "MySignal.h"
#include "ProgressDlg.h"
#include "ProgressWindows.h"
#include "Prompts.h"
#include "TestJob.h"
#include "WaitWatch.h"

#include <QElapsedTimer>

#include <atomic>

class TestPause : public QObject
{
    Q_OBJECT

private slots:
    // Only the Cancel can end this pause within the test's time.
    void cancelEndsIt()
    {
        ScriptedPrompts prompts;
        ProgressDlg progress(nullptr, QStringLiteral("Switch"), 1, 0,
                             ProgressDlg::Cancelable | ProgressDlg::Delayed);
        auto seen = cancelWhenShown();
        QVERIFY(!Pause(60000));
        QVERIFY(seen->found && seen->canceled);
        QVERIFY2(seen->atMs >= ProgressShowDelayMs, qPrintable(QString::number(seen->atMs)));
        QCOMPARE(seen->title, QStringLiteral("Switch"));
        QVERIFY(progress.wasCanceled());
        // Once stopped, a pause ends at its first look at the watch.
        QVERIFY(!Pause(60000));
    }

    // Without Cancel the window shows once its time has come and is painted
    // through the pause, which runs its whole time. What is left of the
    // pause once the window shows is longer than a stall of a loaded
    // machine, so that it is painted again in it.
    void withoutCancelRunsWhole()
    {
        constexpr int AfterShowMs = 2000;
        ScriptedPrompts prompts;
        // Started before the window's own clock: no paint can come earlier
        // than the show delay on it.
        QElapsedTimer clock;
        clock.start();
        ProgressDlg progress(nullptr, QStringLiteral("Store"), 1, 0, ProgressDlg::Delayed);
        progress.message(QStringLiteral("Storing..."));
        ProgressPaints painted([&clock] { return int(clock.elapsed()); });
        QVERIFY(Pause(ProgressShowDelayMs + AfterShowMs));
        QVERIFY(clock.elapsed() >= ProgressShowDelayMs + AfterShowMs);
        QVERIFY2(painted.paints.size() >= 2, qPrintable(QString::number(painted.paints.size())));
        for (const ProgressPaints::Paint& paint : std::as_const(painted.paints)) {
            QVERIFY(paint.note >= ProgressShowDelayMs);
            QCOMPARE(paint.text, QStringLiteral("Storing..."));
            QVERIFY(!paint.cancel);
        }
    }

    // In a job, the job's cancel ends a pause at once; a scope of null puts
    // the job's watch out of force, and its pause runs whole all the same.
    void jobCancel()
    {
        std::atomic<bool> started{false};
        bool ranWhole = true, wholeUnwatched = false;
        qint64 unwatchedMs = 0;
        TestJob job([&] {
            started = true;
            ranWhole = Pause(60000);
            WaitWatch::Scope none(nullptr);
            QElapsedTimer clock;
            clock.start();
            wholeUnwatched = Pause(200);
            unwatchedMs = clock.elapsed();
        });
        QVERIFY(job.startNonGui());
        QTRY_VERIFY(started.load());
        job.cancel();
        QVERIFY(job.wait(30000));
        QVERIFY(!ranWhole);
        QVERIFY(wholeUnwatched);
        QVERIFY(unwatchedMs >= 200);
    }
};

ORVANE_TEST_MAIN(TestPause)
#include "tst_pause.moc"
