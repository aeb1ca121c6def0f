// Every box of the prompts shows whole (its text, its buttons, its title),
// whatever the order in which the layout and the window system report.
//
// A window manager reports a window's size in its own time: for a moment
// after a box shows, the last report may still carry the size its window was
// made with (100x30 for a box with a parent). A box that lays itself out
// then must not take that size for its own. The first test plays that order
// on the offscreen platform, every time; the second shows each box many
// times on a private X server under openbox, as a desktop shows it. That one
// runs this executable again on the X server (a process has one platform),
// the same function for all its rows: there the boxes are shown and checked,
// and each row here reports what its row there found. A program's window
// shown there the same way stays inside the screen with its frame.
#include "BoxWhole.h"
#include "MainWindow.h"
#include "Prompts.h"
#include "RequiredPart.h"
#include "TestEnvironment.h"
#include "Waiting.h"
#include "WhenModal.h"
#include "XDisplay.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace {

// A size reported before the box was laid out: the size a window with a
// parent is made with.
const QSize EarlySize(100, 30);
// How often each box shows on the X server.
constexpr int ShowsOnX = 25;

// A row of the boxes' table.
struct BoxRow
{
    QString kind;
    QString title;
    QString text;
    bool parented = true;
};

// The row in a test function of the boxes' table.
BoxRow fetchRow()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, parented);
    return {kind, title, text, parented};
}

// Shows the row's box through the prompts in force, over window when it has
// a parent, and waits until it is closed; look runs on it once it is the
// modal window.
void showBox(const BoxRow& row, QWidget* window, std::function<void(QWidget*)> look)
{
    whenModal<QWidget>(std::move(look));
    QWidget* parent = row.parented ? window : nullptr;
    if (row.kind == QLatin1String("error"))
        error(parent, row.text, row.title);
    else if (row.kind == QLatin1String("warning"))
        warning(parent, row.text, row.title);
    else if (row.kind == QLatin1String("info"))
        info(parent, row.text, row.title);
    else if (row.kind == QLatin1String("yesNo"))
        yesNo(parent, row.text, row.title);
    else if (row.kind == QLatin1String("choice"))
        choice(parent, row.text, row.title, QStringLiteral("Song"), QStringLiteral("Pattern"));
    else
        ChoseItem(parent, row.title, row.text, {QStringLiteral("USR"), QStringLiteral("FL1")});
}

// The program's window the boxes show over.
bool showWindow(QMainWindow& window)
{
    window.resize(800, 600);
    window.show();
    // On the X server with a window manager, as long as any event: a loaded
    // machine maps and frames late.
    return QTest::qWaitForWindowExposed(&window, Waiting::EventMs);
}

// The sizes a widget is given while one of these watches it.
class SizesSeen : public QObject
{
public:
    explicit SizesSeen(QWidget* widget) { widget->installEventFilter(this); }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            sizes << static_cast<QResizeEvent*>(event)->size();
        return QObject::eventFilter(watched, event);
    }
};

void closeBox(QWidget* box)
{
    if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
}

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT

private:
    // The runs of the functions that show windows on the X server, each
    // made for its first row, by function: what it printed, and why it
    // could not be made ("" when it could).
    QHash<QString, QString> m_xOutputs;
    QHash<QString, QString> m_xMissing;

    // The boxes' table: their kind, title and text, and whether they have a
    // parent window (the programs' boxes do; the about box may not).
    static void boxRows()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parented");
        const QString receiveFailed =
            QStringLiteral("Receive timeout!\n\nUSER1:001 (A01): Only 39 of 39 messages arrived");
        QTest::newRow("Receive All error") << "error"
                                           << "Receive All" << receiveFailed << true;
        QTest::newRow("Receive All error, no parent") << "error"
                                                      << "Receive All" << receiveFailed << false;
        QTest::newRow("short text, longer title") << "error"
                                                  << "Autoconnect"
                                                  << "Connection failed" << true;
        QTest::newRow("one word, long title") << "info"
                                              << "Receive Child Patches"
                                              << "Done" << true;
        QTest::newRow("wrapped text")
            << "warning"
            << "Export"
            << QStringLiteral("The file could not be written, as the folder is full or not yours. ")
                   .repeated(6)
            << true;
        QTest::newRow("question") << "yesNo"
                                  << "Receive"
                                  << "Do you want to switch to Voice mode?" << true;
        QTest::newRow("two-button choice") << "choice"
                                           << "Mix Mode Needed"
                                           << "Which mode?" << true;
        QTest::newRow("chooser") << "item"
                                 << "Destination Bank of the Copy"
                                 << "Bank" << true;
    }

private slots:
    void initTestCase() { QVERIFY(dynamic_cast<QtPrompts*>(Prompts::current())); }

    // A report of the size the window was made with comes after the box
    // showed, and then the box lays itself out: it keeps its whole size.
    void lateSizeReport_data() { boxRows(); }
    void lateSizeReport()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("plays the window system's reports on the offscreen platform");
        QMainWindow window;
        QVERIFY(showWindow(window));

        QStringList problems;
        bool reported = false;
        showBox(fetchRow(), &window, [&](QWidget* box) {
            // The late report, as it comes from the server: it sets the
            // window's size whatever the box's limits. One that the box's
            // own settling overtook is made again, after what the box asked
            // of the window system so far is done.
            for (int attempt = 0; attempt < 5 && !reported; ++attempt) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                const SizesSeen seen(box);
                box->windowHandle()->resize(EarlySize);
                reported = QTest::qWaitFor([&] { return seen.sizes.contains(EarlySize); }, 5000) &&
                           box->size() == EarlySize;
            }
            // And the box lays itself out.
            QCoreApplication::postEvent(box, new QEvent(QEvent::LayoutRequest));
            QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            problems = BoxWhole::problems(box);
            closeBox(box);
        });
        QVERIFY(reported);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Each box shown many times under a window manager is whole, and
    // framed, once it shows.
    void wholeUnderAWindowManager_data() { boxRows(); }
    void wholeUnderAWindowManager()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            runOnX(QStringLiteral("wholeUnderAWindowManager"));
            return;
        }
        const BoxRow row = fetchRow();
        QMainWindow window;
        QVERIFY(showWindow(window));

        QStringList failures;
        for (int shown = 1; shown <= ShowsOnX; ++shown) {
            bool looked = false;
            showBox(row, &window, [&](QWidget* box) {
                looked = true;
                // Once shown: exposed, framed by the window manager, whole.
                // A box cut for good stays so; the time only bounds the wait.
                const auto framed = [box] {
                    QWindow* handle = box->windowHandle();
                    return handle && handle->isExposed() && handle->frameGeometry() != handle->geometry();
                };
                if (!QTest::qWaitFor([&] { return framed() && BoxWhole::problems(box).isEmpty(); },
                                     Waiting::EventMs)) {
                    QStringList problems = BoxWhole::problems(box);
                    if (!framed())
                        problems << QStringLiteral("not shown in a frame");
                    failures
                        << QStringLiteral("show %1: %2").arg(shown).arg(problems.join(QStringLiteral("; ")));
                }
                closeBox(box);
            });
            QVERIFY(looked);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A program's window made a little smaller than the screen's free area
    // but larger than it less the window manager's frame (the librarian's
    // 1020x760 on a 1366x768 laptop) is kept inside the area, frame and
    // all, once the frame is round it: its status bar is not cut off at
    // the bottom of the screen.
    void programWindowInsideTheScreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            runOnX(QStringLiteral("programWindowInsideTheScreen"));
            return;
        }
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        MainWindow window(area.size() - QSize(100, 8));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, Waiting::EventMs));
        const auto inside = [&] {
            const QWindow* handle = window.windowHandle();
            return handle && !handle->frameMargins().isNull() && area.contains(window.frameGeometry());
        };
        QVERIFY2(QTest::qWaitFor(inside, Waiting::EventMs),
                 qPrintable(QStringLiteral("the window's frame %1,%2 %3x%4 is not inside the area %5x%6")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
    }

private:
    // This row of function, from a run of all its rows in this executable
    // on a private X server with openbox, made for the first row: a run
    // starts Qt on the display once for all of them.
    void runOnX(const QString& function)
    {
        if (!m_xOutputs.contains(function)) {
            XServer x;
            QString missing;
            if (!x.start(&missing) || !x.startWindowManager(&missing))
                missing.prepend(QStringLiteral("no X server with a window manager: "));
            m_xMissing.insert(function, missing);
            m_xOutputs.insert(function, missing.isEmpty() ? runOn(x, function) : QString());
        }
        REQUIRE_PART(m_xMissing.value(function).isEmpty(), m_xMissing.value(function));
        const QString row = QStringLiteral("TestBoxes::%1(%2)").arg(function, QTest::currentDataTag());
        const QString output = m_xOutputs.value(function);
        QVERIFY2(output.contains(QStringLiteral("PASS   : ") + row), qPrintable(reportOf(output, row)));
    }

    static QString runOn(const XServer& x, const QString& function)
    {
        QProcess run;
        run.setProcessEnvironment(x.programEnvironment());
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("boxes"), function});
        if (!run.waitForStarted())
            return run.errorString();
        // Bounds a run gone astray; ctest's limit is the whole file's.
        const bool ended = run.waitForFinished(240000);
        QString output = QString::fromLocal8Bit(run.readAll());
        if (!ended) {
            run.kill();
            run.waitForFinished();
            output += QStringLiteral("\n(the run on the X server did not end within 4 minutes)");
        }
        return output;
    }

    // What the run on the X server says of the row: its failure, else the
    // end of the run (one that ended before the row).
    static QString reportOf(const QString& output, const QString& row)
    {
        const int failed = output.indexOf(QStringLiteral("FAIL!  : ") + row);
        if (failed < 0)
            return output.right(4000);
        const int next =
            output.indexOf(QRegularExpression(QStringLiteral("\n(PASS|FAIL!|SKIP|Totals)")), failed + 1);
        return output.mid(failed, next < 0 ? -1 : next - failed);
    }
};

ORVANE_TEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
