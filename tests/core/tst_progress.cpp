// The progress the programs show: the jobs' display (a window once a job has
// run for a moment, its steps, Cancel, the end text through the prompts in
// force) and the progress of work that holds the GUI thread (shown late,
// Cancel taken in between its steps); both belong to the program's window
// and end with the program.
#include "TestEnvironment.h"

#include "BoundedTries.h"
#include "Dialog.h"
#include "MainWindow.h"
#include "MySignal.h"
#include "ProgressDlg.h"
#include "ProgressWindows.h"
#include "Prompts.h"
#include "Task.h"
#include "Timing.h"
#include "Waiting.h"
#include "WhenModal.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// A job whose body the test gives.
class ShownJob : public Task
{
public:
    explicit ShownJob(std::function<void(ShownJob&)> body)
        : Task(QStringLiteral("ShownJob")), m_body(std::move(body))
    {
    }
    ~ShownJob() override { safeTerminate(); }

protected:
    void run() override { m_body(*this); }

private:
    std::function<void(ShownJob&)> m_body;
};

using Kind = ScriptedPrompts::Kind;

// Notes every progress window that is ever shown while it lives.
class ShowWatch : public QObject
{
public:
    ShowWatch() { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("progress"))
            ++shown;
        return false;
    }
};

// A window that refuses to close while it is busy, as the mix editor's does
// while its document is saved.
class BusyWindow : public QWidget
{
public:
    bool busy = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (busy)
            event->ignore();
    }
};

// Waits under progress, as work does, on a reply that never comes: true
// when the wait ended early because the work is to stop.
bool waitIsStopped(ProgressDlg& progress)
{
    MySignal reply;
    reply.signal(true);
    bool ended = false;
    return !reply.wait(60000, &ended) && ended && progress.wasCanceled();
}

// Runs the event loop until the program ends it; 1 when it has not after
// 30 s.
int execUntilTheEnd()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    return QCoreApplication::exec();
}

// A program's window that can refuse its close, as one whose question to
// save is answered Cancel; it counts the closes asked of it.
class RefusingWindow : public MainWindow
{
public:
    bool refuse = false;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        if (refuse)
            event->ignore();
    }
};

// A program's window whose close asks whether to save a changed document
// (through the prompts in force); it counts the questions.
class SavingWindow : public MainWindow
{
public:
    bool changed = false;
    int asked = 0;
    int saved = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!changed)
            return;
        ++asked;
        const int answer = promptSave(this, QStringLiteral("song.mix"));
        if (answer == PromptSaveCancel)
            event->ignore();
        else if (answer == PromptSaveSave)
            ++saved;
    }
};

// Runs action once, from the event loop, as soon as holds() does; looked
// at every 5 ms.
void whenHolds(std::function<bool()> holds, std::function<void()> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, holds, action] {
        if (!holds())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// How the program's window is closed in aCloseWhileTheQuestionToSaveAsks.
enum Close
{
    OwnClose,         // the program closes it (File > Exit)
    SessionEnd,       // the desktop's session ends the program
    WindowSystemClose // the window system's close of it (the window manager's close button)
};

// What asks the user something outside an operation.
enum Asking
{
    PopupMenu,      // a pop-up menu
    MenuFromDialog, // a pop-up menu opened from a dialog
    BoxAfterNo      // a box, and another once it is answered No
};

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void jobEndText_data()
    {
        QTest::addColumn<int>("ending"); // 0 abort, 1 complete, 2 nothing, 3 abort without text
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("infos");
        QTest::newRow("failed") << 0 << 1 << 0;
        QTest::newRow("completed with a text") << 1 << 0 << 1;
        QTest::newRow("completed") << 2 << 0 << 0;
        QTest::newRow("stopped by the program") << 3 << 0 << 0;
    }

    // A job's end text reaches the user through the prompts in force, under
    // the job's title; its window goes.
    void jobEndText()
    {
        QFETCH(int, ending);
        QFETCH(int, errors);
        QFETCH(int, infos);
        ScriptedPrompts prompts;
        TaskDisplay display;
        QCOMPARE(Task::ui(), &display);
        ShownJob job([ending](ShownJob& j) {
            if (ending == 0)
                j.abort(QStringLiteral("Receive timeout!"));
            else if (ending == 1)
                j.complete(QStringLiteral("Vesk ES connected!"));
            else if (ending == 3)
                j.abort(QString());
        });
        QVERIFY(job.start(QStringLiteral("Receive All"), 3));
        QVERIFY(display.window(&job));
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 30000);
        QVERIFY(!display.window(&job));
        QCOMPARE(prompts.count(Kind::Error), errors);
        QCOMPARE(prompts.count(Kind::Info), infos);
        if (errors)
            QCOMPARE(prompts.last(Kind::Error).text, QStringLiteral("Receive timeout!"));
        if (infos)
            QCOMPARE(prompts.last(Kind::Info).text, QStringLiteral("Vesk ES connected!"));
        const QString title = errors ? prompts.last(Kind::Error).title : prompts.last(Kind::Info).title;
        if (errors + infos)
            QCOMPARE(title, QStringLiteral("Receive All"));
    }

    // A long job shows its window with its text and steps; Cancel stops it,
    // and a cancelled job ends without a box. A job started without a
    // display (startNonGui) shows nothing.
    void longJobShowsItsStepsAndCancels()
    {
        ScriptedPrompts prompts;
        TaskDisplay display;
        ShownJob job([](ShownJob& j) {
            j.message(QStringLiteral("Receiving 5 patches..."));
            j.step();
            j.step();
            while (!j.wasCanceled())
                Sleep(1);
        });
        QVERIFY(job.start(QStringLiteral("Receive All"), 5));
        QTRY_VERIFY_WITH_TIMEOUT(shownProgress() && seeProgress(shownProgress()).value == 2, 30000);
        const ProgressSeen seen = seeProgress(shownProgress());
        QCOMPARE(seen.title, QStringLiteral("Receive All"));
        QCOMPARE(seen.text, QStringLiteral("Receiving 5 patches..."));
        QVERIFY(pressCancel(shownProgress()));
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 30000);
        QTRY_VERIFY(!shownProgress());
        QCOMPARE(prompts.calls().size(), 0);

        ShownJob quiet([](ShownJob& j) {
            while (!j.wasCanceled())
                Sleep(1);
        });
        QVERIFY(quiet.startNonGui());
        QVERIFY(!display.window(&quiet));
        quiet.safeTerminate();
    }

    // A program that ends closes every window: a job's window does not hold
    // it up, and the job is cancelled.
    void endingProgramClosesTheWindow()
    {
        ScriptedPrompts prompts;
        TaskDisplay display;
        ShownJob job([](ShownJob& j) {
            while (!j.wasCanceled())
                Sleep(1);
        });
        QVERIFY(job.start(QStringLiteral("Transmit All"), 4));
        QTRY_VERIFY_WITH_TIMEOUT(shownProgress(), 30000);
        QVERIFY(shownProgress()->close());
        QVERIFY(job.wasCanceled());
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 30000);
        QCOMPARE(prompts.calls().size(), 0);
    }

    // A job deleted while it runs takes its window along; the display that
    // goes puts back the one it replaced.
    void deletedJobAndDisplay()
    {
        ScriptedPrompts prompts;
        TaskDisplay outer;
        QPointer<QWidget> window;
        {
            TaskDisplay inner;
            auto job = std::make_unique<ShownJob>([](ShownJob& j) {
                while (!j.wasCanceled())
                    Sleep(1);
            });
            QVERIFY(job->start(QStringLiteral("Transmit"), 1));
            window = inner.window(job.get());
            QVERIFY(window);
            job.reset();
            QTRY_VERIFY(!window);
        }
        QCOMPARE(Task::ui(), &outer);
        QCOMPARE(prompts.calls().size(), 0);
    }

    void quickJobShowsOnlyItsBox_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("completed with a text") << false;
        QTest::newRow("failed") << true;
    }

    // A job that ends before its window is due leaves its end box alone on
    // the screen: the box's own event loop runs past the moment the window
    // would have shown, and no progress window ever comes. A stall that
    // kept the job past that moment shows the window, rightly: such a case
    // is set up again.
    void quickJobShowsOnlyItsBox()
    {
        QFETCH(bool, failed);
        const QString text =
            failed ? QStringLiteral("Receive timeout!") : QStringLiteral("Vesk ES6 connected!");
        constexpr int LeadMs = 200;
        TryBounded(
            3,
            [&](QString* missed) {
                TaskDisplay display;
                ShowWatch watch;
                QElapsedTimer started;
                std::atomic<qint64> endedAtMs{-1};
                ShownJob job([&](ShownJob& j) {
                    Sleep(100);
                    endedAtMs = started.elapsed();
                    if (failed)
                        j.abort(text);
                    else
                        j.complete(text);
                });
                QString boxText;
                bool delayPassed = false;
                whenModal<QMessageBox>([&](QMessageBox* box) {
                    boxText = box->text();
                    delayPassed = Waiting::passTimers(ProgressShowDelayMs + 100);
                    box->accept();
                });
                started.start();
                QVERIFY(job.start(QStringLiteral("Autoconnect"), 1));
                QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 30000);
                if (endedAtMs.load() >= ProgressShowDelayMs - LeadMs) {
                    *missed = QStringLiteral("the job ended %1 ms after its start").arg(endedAtMs.load());
                    return;
                }
                QCOMPARE(boxText, text);
                QVERIFY(delayPassed);
                QVERIFY(Waiting::passTimers(ProgressShowDelayMs));
                QCOMPARE(watch.shown, 0);
            },
            [] {});
    }

    // A wait on the instrument under a progress window with Cancel: the
    // window shows while the wait goes on, not before its delay, and a
    // click on its Cancel ends the wait there, unanswered and marked
    // stopped. A reply that comes meanwhile ends it as answered.
    void waitUnderProgress()
    {
        ScriptedPrompts prompts;
        MySignal reply;
        {
            ProgressDlg progress(nullptr, QStringLiteral("Receive"), 2, 0,
                                 ProgressDlg::Cancelable | ProgressDlg::Delayed);
            progress.message(QStringLiteral("Receiving edit buffer..."));
            auto seen = cancelWhenShown();
            reply.signal(true);
            bool stopped = false;
            // Only the Cancel can end this wait within the test's time.
            QVERIFY(!reply.wait(60000, &stopped));
            QVERIFY(stopped);
            QVERIFY(seen->found && seen->canceled);
            QVERIFY2(seen->atMs >= ProgressShowDelayMs, qPrintable(QString::number(seen->atMs)));
            QCOMPARE(seen->text, QStringLiteral("Receiving edit buffer..."));
            QVERIFY(progress.wasCanceled());
        }
        QVERIFY(!shownProgress());
        {
            ProgressDlg progress(nullptr, QStringLiteral("Receive"), 2, 0,
                                 ProgressDlg::Cancelable | ProgressDlg::Delayed);
            reply.signal(true);
            std::thread instrument([&reply] {
                Sleep(50);
                reply.signal(false);
            });
            bool stopped = true;
            QVERIFY(reply.wait(60000, &stopped));
            QVERIFY(!stopped);
            instrument.join();
            QVERIFY(!progress.wasCanceled());
        }
        QCOMPARE(prompts.calls().size(), 0);
    }

    // Work on the GUI thread: a delayed window shows at the first call after
    // the delay; a click on Cancel made meanwhile is taken in by
    // wasCanceled(). Work without Cancel never runs the event loop.
    void workOnTheGuiThread()
    {
        ScriptedPrompts prompts;
        QWidget parent;
        {
            ProgressDlg progress(&parent, QStringLiteral("Receive"), 2, 0,
                                 ProgressDlg::Cancelable | ProgressDlg::Delayed);
            progress.message(QStringLiteral("Receiving edit buffer..."));
            QVERIFY(!shownProgress());
            QElapsedTimer clock;
            clock.start();
            // The work holds the thread past the delay.
            while (!clock.hasExpired(ProgressShowDelayMs))
                Sleep(10);
            auto seen = cancelWhenShown();
            QVERIFY(progress.wasCanceled());
            QVERIFY(seen->found && seen->canceled);
            QCOMPARE(seen->title, QStringLiteral("Receive"));
            QCOMPARE(seen->text, QStringLiteral("Receiving edit buffer..."));
            QVERIFY(progress.wasCanceled());
        }
        QVERIFY(!shownProgress());

        bool ran = false;
        {
            ProgressDlg progress(&parent, QStringLiteral("Voice Copier"), 3, 0);
            QVERIFY(shownProgress());
            QMetaObject::invokeMethod(
                qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
            progress.step();
            QVERIFY(!progress.wasCanceled());
            QVERIFY(!ran);
            QCOMPARE(progress.stepsDone(), 1);
            progress.abort(QStringLiteral("Time out!"));
            QVERIFY(!shownProgress());
        }
        QCOMPARE(prompts.count(Kind::Error), 1);
        QCOMPARE(prompts.last(Kind::Error).text, QStringLiteral("Time out!"));
        QCOMPARE(prompts.last(Kind::Error).title, QStringLiteral("Voice Copier"));
        QTRY_VERIFY(ran);
    }

    // The windows of work belong to the program's window, whatever window
    // is active when the work starts (none, after a dialog has closed). Once
    // the program's window has closed, its jobs stop and end without a word,
    // whatever they end with.
    void programWindowOwnsTheWork()
    {
        ScriptedPrompts prompts;
        TaskDisplay display;
        MainWindow main;
        main.show();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(MainWindow::programWindow(), &main);
        {
            ProgressDlg progress(QStringLiteral("Import Native File"), 2);
            QVERIFY(shownProgress());
            QCOMPARE(shownProgress()->parentWidget(), &main);
        }
        ShownJob job([](ShownJob& j) {
            while (!j.wasCanceled())
                Sleep(1);
            j.abort(QStringLiteral("Receive timeout!"));
        });
        QVERIFY(job.start(QStringLiteral("Receive All"), 3));
        QCOMPARE(display.window(&job)->parentWidget(), &main);

        QVERIFY(main.close());
        QVERIFY(job.wasCanceled());
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 30000);
        QVERIFY(!display.window(&job));
        QCOMPARE(prompts.calls().size(), 0);
    }

    // The desktop's end of the session is the user's close of the program's
    // window, nothing more: refused (a question to save answered Cancel), it
    // leaves the job on display going. During an operation with Cancel, the
    // operation stops as by Cancel, with no reason shown, and the close is
    // made once it is over; taken, the close ends the program.
    void sessionEndClosesTheProgramWindow()
    {
        ScriptedPrompts prompts;
        TaskDisplay display;
        RefusingWindow main;
        main.show();
        QCOMPARE(MainWindow::programWindow(), &main);
        ShownJob job([](ShownJob& j) {
            while (!j.wasCanceled())
                Sleep(1);
        });
        QVERIFY(job.start(QStringLiteral("Receive All"), 3));
        main.refuse = true;
        CloseProgramWindow();
        QTRY_COMPARE(main.closes, 1);
        QVERIFY(main.isVisible());
        QVERIFY(!job.wasCanceled());
        QVERIFY(display.window(&job));

        main.refuse = false;
        bool stopped = false;
        int closesDuring = -1;
        QTimer::singleShot(0, &main, [&] {
            ProgressDlg progress(QStringLiteral("Receive"), 2, 0,
                                 ProgressDlg::Cancelable | ProgressDlg::Delayed);
            CloseProgramWindow();
            stopped = waitIsStopped(progress);
            progress.abort(QStringLiteral("Receive timeout!"));
            closesDuring = main.closes;
        });
        QCOMPARE(execUntilTheEnd(), 0);
        QVERIFY(stopped);
        QCOMPARE(closesDuring, 1);
        QCOMPARE(main.closes, 2);
        QVERIFY(!main.isVisible());
        QVERIFY(job.wasCanceled());
        QCOMPARE(prompts.calls().size(), 0);
    }

    void sessionEndClosesWhatAsks_data()
    {
        QTest::addColumn<int>("asking");
        // What each question gave the code that asked, in order.
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("a pop-up menu") << int(PopupMenu) << QStringList{"closed"};
        QTest::newRow("a pop-up menu opened from a dialog")
            << int(MenuFromDialog) << QStringList{"closed", "rejected"};
        QTest::newRow("a box asked once another was answered No")
            << int(BoxAfterNo) << QStringList{"no", "told"};
    }

    // The desktop's end of the session while the program asks the user
    // something outside any operation, in Qt's own windows: what asks
    // closes as by its Cancel (a menu as by Escape), nested ones and one
    // asked after the first has closed as well, and the program's window
    // closes, asking nothing as nothing was changed.
    void sessionEndClosesWhatAsks()
    {
        QFETCH(int, asking);
        QFETCH(QStringList, answers);
        SavingWindow main;
        main.show();
        QStringList given;
        QTimer::singleShot(0, &main, [&] {
            switch (asking) {
            case PopupMenu: {
                QMenu menu(&main);
                menu.addAction(QStringLiteral("USER1"));
                given << (RunPopupMenu(&menu, main.mapToGlobal(QPoint())) ? "picked" : "closed");
                break;
            }
            case MenuFromDialog: {
                Dialog dialog(&main);
                dialog.addHButtons(0, false);
                QTimer::singleShot(0, &dialog, [&] {
                    QMenu menu(&dialog);
                    menu.addAction(QStringLiteral("USER1"));
                    given << (RunPopupMenu(&menu, dialog.mapToGlobal(QPoint())) ? "picked" : "closed");
                });
                given << (RunDialog(&dialog) == QDialog::Accepted ? "accepted" : "rejected");
                break;
            }
            default:
                given << (yesNo(&main, QStringLiteral("Overwrite USER1:001?")) ? "yes" : "no");
                info(&main, QStringLiteral("Nothing was stored."));
                given << "told";
                break;
            }
        });
        whenHolds(
            [asking] {
                return asking == BoxAfterNo ? QApplication::activeModalWidget() != nullptr
                                            : QApplication::activePopupWidget() != nullptr;
            },
            [] { CloseProgramWindow(); });
        QCOMPARE(execUntilTheEnd(), 0);
        QCOMPARE(given, answers);
        QVERIFY(!main.isVisible());
        QCOMPARE(main.asked, 0);
    }

    // The close the session's end makes asks what any close asks: once the
    // box before it has closed, the question to save a changed document
    // shows; the session's end made again while it shows leaves it to the
    // user, and the user's answer ends the program.
    void sessionEndLeavesTheQuestionToSave()
    {
        SavingWindow main;
        main.changed = true;
        main.show();
        bool overwrite = true;
        QTimer::singleShot(0, &main,
                           [&] { overwrite = yesNo(&main, QStringLiteral("Overwrite USER1:001?")); });
        bool stayed = false;
        whenModal<QMessageBox>([&](QMessageBox*) {
            CloseProgramWindow();
            whenModal<QMessageBox>([&](QMessageBox* question) {
                CloseProgramWindow();
                stayed = question->isVisible() && QApplication::activeModalWidget() == question;
                if (stayed)
                    question->button(QMessageBox::Discard)->click();
            });
        });
        QCOMPARE(execUntilTheEnd(), 0);
        QVERIFY(!overwrite);
        QVERIFY(stayed);
        QCOMPARE(main.asked, 1);
        QVERIFY(!main.isVisible());
    }

    void aCloseWhileTheQuestionToSaveAsks_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("answer");
        QTest::newRow("File > Exit, the window manager's close, Save")
            << int(OwnClose) << int(WindowSystemClose) << int(QMessageBox::Save);
        QTest::newRow("File > Exit, the window manager's close, Discard")
            << int(OwnClose) << int(WindowSystemClose) << int(QMessageBox::Discard);
        QTest::newRow("File > Exit, the window manager's close, Cancel")
            << int(OwnClose) << int(WindowSystemClose) << int(QMessageBox::Cancel);
        QTest::newRow("File > Exit, File > Exit again, Save")
            << int(OwnClose) << int(OwnClose) << int(QMessageBox::Save);
        QTest::newRow("the session's end, the window manager's close, Save")
            << int(SessionEnd) << int(WindowSystemClose) << int(QMessageBox::Save);
        QTest::newRow("the session's end, the window manager's close, Cancel")
            << int(SessionEnd) << int(WindowSystemClose) << int(QMessageBox::Cancel);
        QTest::newRow("the session's end twice, Save")
            << int(SessionEnd) << int(SessionEnd) << int(QMessageBox::Save);
        QTest::newRow("the window manager's close twice, Save")
            << int(WindowSystemClose) << int(WindowSystemClose) << int(QMessageBox::Save);
    }

    // A close of the program's window made while its close asks whether to
    // save changes nothing, however each was made: the question stays on
    // the screen for the user over the window; Save saves and ends the
    // program, Discard ends it unsaved, Cancel keeps it running. Qt lets
    // the window system's close through the question while a close the
    // program made runs, and would take it without asking.
    void aCloseWhileTheQuestionToSaveAsks()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, answer);
        SavingWindow main;
        main.changed = true;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QPointer<QWindow> handle = main.windowHandle();
        const auto close = [&](int how) {
            switch (how) {
            case OwnClose:
                main.close();
                break;
            case SessionEnd:
                CloseProgramWindow();
                break;
            default: {
                QCloseEvent event;
                QCoreApplication::sendEvent(handle, &event);
                break;
            }
            }
        };
        QString stayed = QStringLiteral("the question never showed");
        bool runsOn = false;
        whenModal<QMessageBox>([&](QMessageBox* question) {
            close(second);
            // Whatever the close set going: a quit, a window destroyed.
            QCoreApplication::processEvents();
            if (!handle || !main.isVisible())
                stayed = QStringLiteral("the program's window went under the question");
            else if (!question->isVisible() || QApplication::activeModalWidget() != question)
                stayed = QStringLiteral("the question went");
            else
                stayed.clear();
            question->button(QMessageBox::StandardButton(answer))->click();
            // Once the question's loop is over, the close taken or refused.
            QTimer::singleShot(0, &main, [&] {
                runsOn = main.isVisible();
                if (runsOn) {
                    main.changed = false;
                    main.close();
                }
            });
        });
        QTimer::singleShot(0, &main, [&] { close(first); });
        QCOMPARE(execUntilTheEnd(), 0);
        QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
        QCOMPARE(main.asked, 1);
        QCOMPARE(main.saved, answer == QMessageBox::Save ? 1 : 0);
        QCOMPARE(runsOn, answer == QMessageBox::Cancel);
        QVERIFY(!main.isVisible());
    }

    // A request to quit the program, coming while work waits on the
    // instrument, stops the work as a Cancel does and shows no reason;
    // once the work is over it is made again, so that the window that
    // refused to close while busy closes then and the event loop ends.
    void endingProgramWaitsForTheWork()
    {
        ScriptedPrompts prompts;
        BusyWindow window;
        window.show();
        bool stopped = false;
        QTimer::singleShot(0, &window, [&] {
            window.busy = true;
            {
                ProgressDlg progress(&window, QStringLiteral("Save"), 2, 0,
                                     ProgressDlg::Cancelable | ProgressDlg::Delayed);
                // As a quit reaches the event loop.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                stopped = waitIsStopped(progress);
                progress.abort(QStringLiteral("Receive timeout!"));
            }
            window.busy = false;
        });
        // Without the second request the loop would never end.
        QCOMPARE(execUntilTheEnd(), 0);
        QVERIFY(stopped);
        QVERIFY(!window.isVisible());
        QCOMPARE(prompts.calls().size(), 0);
    }
};

ORVANE_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
