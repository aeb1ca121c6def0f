// The librarian's window as its program builds it, against the simulated
// instrument: title, connection status, the menus and tool bars against the
// command table, the rules that enable and show the commands, the first
// action after start-up, the splash closed once the window has painted, the
// selection message, the editors tool bar, the preferences, and the end box
// of an Autoconnect that no instrument answers.
#include "LibrarianRig.h"
#include "PaintWitness.h"
#include "PreferencesDlg.h"
#include "ProgressDlg.h"
#include "TitleBars.h"
#include "WhenModal.h"

#include "Application.h"
#include "ColorButton.h"
#include "EventMessage.h"
#include "Library.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace {

// "text [shortcut] (off)" for a shown entry, "-" between groups, "title{...}"
// for a sub-menu; hidden entries left out, entries joined by "; ".
QString menuText(const QMenu* menu)
{
    // Entries build up in menu order. Hidden actions add nothing, so a separator next to a hidden
    // entry can fold into a neighbouring one.
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        // Example: visible A, separator, hidden B, separator, C gives "A; -; C". The second
        // separator is dropped because the last entry is already "-". A separator before any entry
        // is never added.
        if (action->isSeparator()) {
            // As a menu shows them: never first, last or twice in a row.
            if (!entries.isEmpty() && entries.last() != QLatin1String("-"))
                entries << QStringLiteral("-");
            continue;
        }
        QString entry;
        // A sub-menu is written as its title followed by its own entries in braces, through the
        // same rules, so nested menus compare as one string.
        if (QMenu* sub = action->menu())
            entry = sub->title() + QLatin1Char('{') + menuText(sub) + QLatin1Char('}');
        else
            entry = action->text();
        // The shortcut is added in QKeySequence::toString's default portable form, which is also
        // what withKeys writes for the expected text.
        if (!action->shortcut().isEmpty())
            entry += QStringLiteral(" [%1]").arg(action->shortcut().toString());
        // An entry is "(off)" when the action is disabled or when its sub-menu is disabled. That
        // is how "Recent Files{} (off)" shows an empty, disabled list.
        if (!action->isEnabled() || (action->menu() && !action->menu()->isEnabled()))
            entry += QStringLiteral(" (off)");
        entries << entry;
    }
    // Only a trailing separator can be left, because leading and doubled ones were never added.
    if (!entries.isEmpty() && entries.last() == QLatin1String("-"))
        entries.removeLast();
    return entries.join(QStringLiteral("; "));
}

// The title must match exactly, "&" mnemonic included. A missing menu returns a marker text, so
// QCOMPARE fails and shows which title was absent.
QString menuOf(QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() && action->menu()->title() == title)
            return menuText(action->menu());
    }
    return QStringLiteral("(no menu %1)").arg(title);
}

// Turns "%Token%" placeholders into this platform's text for standard keys, so one expected string
// works on every platform. If a standard key has no binding here, toString gives an empty text and
// " []" is left. The last replace removes it: "&Redo [%Redo%]" becomes "&Redo [Ctrl+Y]", or just
// "&Redo".
QString withKeys(QString text)
{
    const QList<QPair<const char*, QKeySequence::StandardKey>> keys = {
        {"%Open%", QKeySequence::Open},     {"%Save%", QKeySequence::Save},   {"%New%", QKeySequence::New},
        {"%SaveAs%", QKeySequence::SaveAs}, {"%Copy%", QKeySequence::Copy},   {"%Paste%", QKeySequence::Paste},
        {"%Help%", QKeySequence::HelpContents}, {"%Undo%", QKeySequence::Undo}, {"%Redo%", QKeySequence::Redo},
        {"%All%", QKeySequence::SelectAll}, {"%Delete%", QKeySequence::Delete},
    };
    for (const auto& [token, key] : keys)
        text.replace(QLatin1String(token), QKeySequence(key).toString());
    return text.replace(QStringLiteral(" []"), QString());
}

// Unlike menuText, every action is listed, hidden or disabled, and without shortcuts or "(off)".
// Only the bar's order and separators are compared.
QString toolBarText(QToolBar* bar)
{
    QStringList entries;
    for (QAction* action : bar->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries.join(QStringLiteral("; "));
}

} // namespace

// Every case builds its own window on the one shared bus taken in initTestCase.
class TestLibrarianWindow : public QObject
{
    Q_OBJECT

    VirtualMidiBus* bus = nullptr;

private slots:
    void initTestCase()
    {
        // The bus is fetched once. If there is none, the QVERIFY stops the whole run before any
        // case uses a null bus.
        bus = testBus();
        QVERIFY(bus);
    }

    void startUpAndStatus()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        // The title and icon are checked before the window is shown. They must be set by
        // construction alone.
        QCOMPARE(window->windowTitle(), QStringLiteral("Vesk ES Ridev Vurivodez"));
        QVERIFY(!window->windowIcon().isNull());
        // Before the instrument answers.
        QCOMPARE(window->statusLabel()->text(), QStringLiteral("Not connected"));
        // The status label may change only after the connection is made, so it is polled for up to
        // 5 s before being compared with the device's own status text.
        QVERIFY(showLoaded(*window));
        QVERIFY(waitConnected(*window));
        QVERIFY(QTest::qWaitFor([&] { return window->statusLabel()->text() != QLatin1String("Not connected"); },
                                5000));
        QCOMPARE(window->statusLabel()->text(), window->midiDevice()->connectionStatus());
        // OnStart 0: an empty environment.
        QVERIFY(window->views().isEmpty());
        QCOMPARE(window->currentLibraryView(), nullptr);
    }

    // The program's splash stays while the window is not on screen and goes
    // once the window has painted.
    void splashClosesAfterFirstPaint()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        // The splash is put up before the window is shown. Draining posted events alone must not
        // close it, so only the window's first paint may.
        Application::showSplash(QStringLiteral("vesklib:splash_es.png"));
        QVERIFY(Application::isSplashShown());
        // The witness records, at the first paint, whether the splash was still up. "held" proves
        // the splash did not close before the window had painted.
        PaintWitness firstPaint(*window, [] { return Application::isSplashShown(); });
        QVERIFY(Waiting::drainPosted());
        QVERIFY(Application::isSplashShown());

        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!Application::isSplashShown(), Waiting::EventMs);
        QVERIFY(firstPaint.painted);
        QVERIFY(firstPaint.held);
    }

    void menusAgainstTheCommandTable()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        QVERIFY(showLoaded(*window));
        // Enable and visible states are refreshed by onUpdateUi, so it is called before every menu
        // read.
        window->onUpdateUi();

        // No document: the view's commands and the patch menu are hidden,
        // Save is off.
        QCOMPARE(menuOf(*window, QStringLiteral("&File")),
                 withKeys(QStringLiteral("New{New &Ridev Library; New &Voice Library}; &Open... [%Open%]; "
                                         "&Save [%Save%] (off); -; Recent Files{} (off); -; E&xit")));
        QCOMPARE(menuOf(*window, QStringLiteral("&Edit")),
                 withKeys(QStringLiteral("&Undo [%Undo%] (off); &Redo [%Redo%] (off); -; &Transmit All... (off); "
                                         "Recei&ve All... (off); -; Remove &Duplicates... (off); -; "
                                         "Select &All [%All%] (off); &Invert Selection (off); -; "
                                         "&Search... [F3] (off)")));
        QCOMPARE(menuOf(*window, QStringLiteral("&View")), QStringLiteral("&Up Folder (off); -; &Editors Toolbar"));
        QCOMPARE(menuOf(*window, QStringLiteral("E&ditors")),
                 QStringLiteral("&Voice Editor; &Drum Kit Editor; &Performance Editor; &Mix Editor; Ma&ster Editor"));
        QCOMPARE(menuOf(*window, QStringLiteral("&Setup")),
                 QStringLiteral("&MIDI Setup... [Ctrl+M]; Auto&connect; -; &Preferences..."));
        QCOMPARE(menuOf(*window, QStringLiteral("&Help")), withKeys(QStringLiteral("&About; &Manual [%Help%]")));
        QVERIFY(window->command(VeskLib::cmdEditorsToolbar)->isCheckable());
        QVERIFY(window->command(VeskLib::cmdEditorsToolbar)->isChecked());

        // A Ridev Library.
        window->onCommand(VeskLib::cmdNewRidevLibrary);
        // A Ridev Library view now exists. This turns on Save, shows Save As, Close, the import
        // and export entries, and the patch menu.
        QVERIFY(window->currentLibraryView());
        window->onUpdateUi();
        QCOMPARE(menuOf(*window, QStringLiteral("&File")),
                 withKeys(QStringLiteral("New{New &Ridev Library; New &Voice Library}; &Open... [%Open%]; "
                                         "&Save [%Save%]; Save &As... [%SaveAs%]; &Close; Close All; -; "
                                         "Import Native File...; Export Patches Names...; "
                                         "Export Instrument Definition File...; -; Recent Files{} (off); -; E&xit")));
        // The patch menu is read directly through patchMenu rather than looked up on the menu bar
        // by title.
        const QString patchMenu = menuText(window->patchMenu());
        // The new library's caret stands on its first row, an empty slot.
        QCOMPARE(patchMenu, QStringLiteral("Send to &Edit Buffer [Enter] (off); Receive &from Edit Buffer; Edit (off); "
                                           "-; &Transmit [Ctrl+Right] (off); &Receive [Ctrl+Left]; -; "
                                           "Transmit Child Patches (off); Receive Child Patches; -; "
                                           "&Copy [%1] (off); &Paste [%2] (off); &Swap [Ctrl+B] (off); -; "
                                           "&Initialize [Ctrl+I]; Rena&me (off); &Delete [%3] (off); -; "
                                           "Send Pro&gram Change [F8]; Remove D&uplicates... (off); "
                                           "Sort{Sort by Name (off); Sort by Category (off); Sort by Comment (off)} "
                                           "(off); -; Pr&operties (off)")
                                .arg(QKeySequence(QKeySequence::Copy).toString(),
                                     QKeySequence(QKeySequence::Paste).toString(),
                                     QKeySequence(QKeySequence::Delete).toString()));
        // Only the start of the Edit menu is checked: Transmit All and Receive All lose their
        // "(off)" once a Ridev Library is current.
        QVERIFY(menuOf(*window, QStringLiteral("&Edit")).startsWith(withKeys(
            QStringLiteral("&Undo [%Undo%] (off); &Redo [%Redo%] (off); -; &Transmit All...; Recei&ve All...;"))));

        // A Voice Library without a current row: the row's operations are
        // hidden, New Patch shows once a group is selected, and the library
        // never shows the instrument's transfers of single patches.
        window->onCommand(VeskLib::cmdNewVoiceLibrary);
        LibraryView* voices = window->currentLibraryView();
        // documentType is 1 for a Voice Library and 0 for a Ridev Library, the same values
        // firstActionAfterStart_data expects.
        QCOMPARE(voices->documentType(), 1);
        window->onUpdateUi();
        QVERIFY(!window->command(VeskLib::cmdTransmitAll)->isEnabled());
        QVERIFY(menuOf(*window, QStringLiteral("&Edit")).contains(QLatin1String("&Transmit All... (off)")));
        // Selecting the group with row -1 leaves no current patch. This is the state where New
        // Patch must show and row operations must not.
        voices->selectPatch(QStringLiteral("Normal Voices"), -1);
        window->onUpdateUi();
        const QString voiceMenu = menuText(window->patchMenu());
        // "Edit;" carries its separator so that it matches the plain Edit entry only, not "Send to
        // &Edit Buffer" or "Receive &from Edit Buffer".
        for (const char* hidden : {"&Transmit", "&Receive", "&Swap", "Send Pro&gram Change", "Edit;", "Rena&me"})
            QVERIFY2(!voiceMenu.contains(QLatin1String(hidden)), qPrintable(voiceMenu + " / " + hidden));
        QVERIFY2(voiceMenu.contains(QLatin1String("&New Patch")), qPrintable(voiceMenu));
        QVERIFY(window->command(VeskLib::cmdReceiveFromEditBuffer)->isEnabled());

        // The tool bars.
        QCOMPARE(toolBarText(window->mainToolBar()),
                 QStringLiteral("&New...; &Open...; &Save; -; &Undo; &Redo; -; &Copy; &Paste; -; &Search...; -; "
                                "&Up Folder; -; &Transmit All...; Recei&ve All...; -; &MIDI Setup...; "
                                "&Preferences..."));
        QCOMPARE(toolBarText(window->editorsBar()),
                 QStringLiteral("&Voice Editor; &Drum Kit Editor; &Performance Editor; &Mix Editor; Ma&ster Editor"));
        // The tool bars carry fixed object names. QMainWindow's saveState and restoreState key
        // tool bars by object name.
        QCOMPARE(window->editorsBar()->objectName(), QStringLiteral("Editors"));
        QCOMPARE(window->mainToolBar()->objectName(), QStringLiteral("Main"));
    }

    void firstActionAfterStart_data()
    {
        // onStart is the value written to the OnStart profile key. type is the documentType of the
        // single view expected, or -1 for no view at all.
        QTest::addColumn<int>("onStart");
        QTest::addColumn<int>("type"); // of the view opened; -1 for none
        QTest::newRow("empty environment") << 0 << -1;
        QTest::newRow("new Ridev Library") << 1 << 0;
        QTest::newRow("new Voice Library") << 2 << 1;
        // Value 3 reopens the most recent file, which the case saves as a Voice Library first, so
        // type 1 is expected. Value 7 matches no choice and opens nothing.
        QTest::newRow("last library") << 3 << 1;
        QTest::newRow("unknown value") << 7 << -1;
    }

    void firstActionAfterStart()
    {
        QFETCH(int, onStart);
        QFETCH(int, type);
        // The inner block's window is destroyed before the one under test is built. It only leaves
        // behind a saved file that RecentFiles can point to.
        QTemporaryDir dir;
        const QString recent = dir.filePath(QStringLiteral("recent.vlib"));
        {
            // A Voice Library saved earlier is the most recent file.
            LibrarianRig rig(*bus);
            auto window = rig.build();
            ScriptedPrompts prompts;
            // The scripted answer gives saveAs the path without a real file dialog.
            prompts.script(ScriptedPrompts::Kind::FileSave, recent);
            window->newFile(1);
            QVERIFY(window->currentLibraryView()->saveAs());
        }
        LibrarianRig rig(*bus);
        // The lambda runs before the window reads its profile, so OnStart and RecentFiles are in
        // place at start-up.
        auto window = rig.build([&] {
            Profile::writeProfileInt(QString(), QStringLiteral("OnStart"), onStart);
            Profile::settings()->setValue(QStringLiteral("RecentFiles"), QStringList{recent});
        });
        QVERIFY(showLoaded(*window));
        if (type < 0) {
            QVERIFY(window->views().isEmpty());
            return;
        }
        QCOMPARE(window->views().size(), 1);
        QCOMPARE(window->currentLibraryView()->documentType(), type);
        // Only onStart 3 opens a file from disk. A new library of either kind has no file path.
        QCOMPARE(window->currentLibraryView()->filePath().isEmpty(), onStart != 3);
    }

    void selectionMessage()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        QVERIFY(showLoaded(*window));
        // The count travels as the message's first parameter. 5 gives "5 patches selected", while
        // 1 empties the status text, so a single selection shows no message.
        PostMessage(window.get(), LibraryView::SelectionMessage, 5, 0);
        QVERIFY(QTest::qWaitFor([&] { return window->statusWidget()->text() == QLatin1String("5 patches selected"); },
                                Waiting::EventMs));
        PostMessage(window.get(), LibraryView::SelectionMessage, 1, 0);
        QVERIFY(QTest::qWaitFor([&] { return window->statusWidget()->text().isEmpty(); },
                                Waiting::EventMs));
    }

    void editorsToolbarIsRemembered()
    {
        // One rig serves both windows, so the second start sees the same device and settings as
        // the first.
        LibrarianRig rig(*bus);
        {
            auto window = rig.build();
            QVERIFY(showLoaded(*window));
            QVERIFY(window->editorsBar()->isVisible());
            // The command hides the bar at once. The checked state of the menu entry follows only
            // after onUpdateUi.
            window->onCommand(VeskLib::cmdEditorsToolbar);
            QVERIFY(!window->editorsBar()->isVisible());
            window->onUpdateUi();
            QVERIFY(!window->command(VeskLib::cmdEditorsToolbar)->isChecked());
        }
        // After the first window is gone, the profile holds EditorsBar 0. Its default of 1 would
        // make the check fail if nothing had been written.
        QCOMPARE(Profile::readProfileInt(QString(), QStringLiteral("EditorsBar"), 1), 0);
        // The next start keeps the settings written by the last.
        Profile::setIdentity(VeskLib::Title, QStringLiteral("Tamsel"), QStringLiteral("2.8.0"));
        VeskLib again(rig.device.get());
        QVERIFY(showLoaded(again));
        QVERIFY(!again.editorsBar()->isVisible());
    }

    void preferences()
    {
        // The dialog edits this record in place. "before" keeps a copy, and "same" compares the
        // fields the dialog shows, since the record is compared field by field.
        VeskLib_Properties properties;
        properties.OnStart = 1;
        properties.dependencyOptions.PasteChildren = 1;
        properties.EditorsBar = false;
        const VeskLib_Properties before = properties;
        const auto same = [](const VeskLib_Properties& a, const VeskLib_Properties& b) {
            const DependencyOptions& x = a.dependencyOptions;
            const DependencyOptions& y = b.dependencyOptions;
            return a.OnStart == b.OnStart && a.EditorsBar == b.EditorsBar && x.PasteChildren == y.PasteChildren &&
                   x.Colorize == y.Colorize && x.Color1 == y.Color1 && x.Color2 == y.Color2 && x.Color3 == y.Color3;
        };
        {
            PreferencesDlg dialog(properties);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
            // Each combo box index is the stored value: OnStart 1 shows as "Create empty Ridev
            // Library", and PasteChildren 1 as "Prompt". Index 2 and index 3 set later become
            // values 2 and 3.
            QCOMPARE(dialog.startList()->currentText(), QStringLiteral("Create empty Ridev Library"));
            QCOMPARE(dialog.pasteList()->currentText(), QStringLiteral("Prompt"));
            QCOMPARE(dialog.colorButton(2)->text(), QStringLiteral("Parent/Child"));
            dialog.pasteList()->setCurrentIndex(2);
            // Reject drops the change made to the paste list, so the record stays as it was.
            dialog.reject();
            QVERIFY(same(properties, before));
        }
        {
            PreferencesDlg dialog(properties);
            // Accept with no edits writes back the same values.
            dialog.accept();
            QVERIFY(same(properties, before));
        }
        PreferencesDlg dialog(properties);
        dialog.pasteList()->setCurrentIndex(2);
        dialog.startList()->setCurrentIndex(3);
        dialog.colorizeBox()->setChecked(false);
        dialog.colorButton(0)->setColor(QColor(1, 2, 3));
        dialog.accept();
        // Each accepted edit lands in its field. EditorsBar, not touched by these edits, keeps its
        // false.
        QCOMPARE(properties.dependencyOptions.PasteChildren, 2);
        QCOMPARE(properties.OnStart, 3);
        QVERIFY(!properties.dependencyOptions.Colorize);
        QCOMPARE(properties.dependencyOptions.Color1, QColor(1, 2, 3));
        QVERIFY(!properties.EditorsBar);

        // Through the command: the window's own record, which every view reads.
        LibrarianRig rig(*bus);
        auto window = rig.build();
        // A Ridev Library is opened first, so there is a view whose list must see the new paste
        // option.
        window->newFile(0);
        ScriptedPrompts prompts;
        prompts.onDialog([](QDialog* d) {
            if (auto* preferences = qobject_cast<PreferencesDlg*>(d))
                preferences->pasteList()->setCurrentIndex(2);
        });
        prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Accepted));
        window->onCommand(VeskLib::cmdPreferences);
        // The scripted dialog call records the class name of the dialog as its text, which proves
        // the command opened PreferencesDlg.
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Dialog).text, QStringLiteral("PreferencesDlg"));
        QCOMPARE(window->properties().dependencyOptions.PasteChildren, 2);
        // The view's list reads the window's record, so one accepted change reaches both.
        QCOMPARE(window->currentLibraryView()->voicesList()->dependencyOptions()->PasteChildren, 2);
    }

    // MIDI Setup from the menu: what the user sets reaches the device on OK
    // only.
    void midiSetup()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        ScriptedPrompts prompts;
        // The hook finds the spin box by its object name "Delay" and sets 7 each time the dialog
        // opens. The scripted result alone then decides whether the device gets it.
        prompts.onDialog([](QDialog* d) {
            if (auto* delay = d->findChild<QSpinBox*>(QStringLiteral("Delay")))
                delay->setValue(7);
        });
        prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Rejected));
        window->onCommand(VeskLib::cmdMidiSetup);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Dialog).text, QStringLiteral("MidiSetupDlg"));
        // After Rejected the device keeps its delay of 0.
        QCOMPARE(window->midiDevice()->delay(), 0);
        prompts.script(ScriptedPrompts::Kind::Dialog, int(QDialog::Accepted));
        // The hook is still installed, so the second dialog also sets 7, and Accepted applies it.
        window->onCommand(VeskLib::cmdMidiSetup);
        QCOMPARE(prompts.count(ScriptedPrompts::Kind::Dialog), 2);
        QCOMPARE(window->midiDevice()->delay(), 7);
    }

    // The about box: title, version and the librarian's picture.
    void aboutBox()
    {
        LibrarianRig rig(*bus);
        auto window = rig.build();
        ScriptedPrompts prompts;
        QString text;
        bool pictured = false;
        // The hook captures the box's text and whether it carries a pixmap, because the box is
        // only answered through the script and never shown.
        prompts.onDialog([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            pictured = box && !box->iconPixmap().isNull();
            text = box ? box->text() : QString();
        });
        window->onCommand(VeskLib::cmdAbout);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Dialog).title, QStringLiteral("About Vesk ES Ridev Vurivodez"));
        QVERIFY2(text.contains(QStringLiteral("Version 2.8.0")), qPrintable(text));
        QVERIFY(pictured);
    }

    // Autoconnect on ports where no instrument answers keeps "Connection
    // failed" and says after it how many ports it tried and what to check;
    // the box the user gets shows its title whole.
    void autoconnectNamesSilentPorts()
    {
        LibrarianRig rig(*bus);
        // A destination no instrument listens on is added before the window is built. Autoconnect
        // has it among the ports it tries, which the "2 ports" in the expected text counts.
        bus->addDestination(QStringLiteral("Dead Out"));
        auto window = rig.build();
        TaskDisplay tasks;
        QVERIFY(showLoaded(*window));
        // The first connection is made while the simulator still answers. Only the later
        // Autoconnect meets the dropped identity replies.
        QVERIFY(waitConnected(*window));
        (*rig.sim)->setFault(Sim::IdentityReply, Sim::Fault::Drop);
        const QString expected = QStringLiteral(
            "Connection failed\n\nNo instrument answered on the 2 ports tried. Check the MIDI cables and that "
            "the instrument is switched on.");
        {
            // With scripted prompts the end message is caught as a call, so its title and text are
            // checked without any box on screen.
            ScriptedPrompts prompts;
            window->onCommand(VeskLib::cmdAutoconnect);
            QTRY_VERIFY_WITH_TIMEOUT(!window->midiDevice()->isAutoConnecting(), Waiting::EventMs);
            const ScriptedPrompts::Call end = prompts.last(ScriptedPrompts::Kind::Error);
            QCOMPARE(end.title, QStringLiteral("Autoconnect"));
            QCOMPARE(end.text, expected);
        }

        QString shownText;
        QString shownTitle;
        // Without scripted prompts a real QMessageBox appears. The handler is registered before
        // the command so it catches the modal box, reads the title as its title bar shows it, and
        // closes it.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            shownTitle = TitleBars::shownTitle(box);
            box->accept();
        });
        window->onCommand(VeskLib::cmdAutoconnect);
        QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), Waiting::EventMs);
        QCOMPARE(shownText, expected);
        QCOMPARE(shownTitle, QStringLiteral("Autoconnect"));
        // Accepting the box lets Autoconnect finish. QTRY waits for that before the window is
        // destroyed.
        QTRY_VERIFY(!window->midiDevice()->isAutoConnecting());
    }
};

ORVANE_TEST_MAIN(TestLibrarianWindow)
#include "tst_window.moc"
