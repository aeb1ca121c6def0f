// The dialog building blocks, the prompts every program asks through (the
// scripted ones that tests answer, and Qt's real boxes driven by keys), the
// file filters and remembered folders, and the core's images.
#include "Application.h"
#include "Dialog.h"
#include "Images.h"
#include "Profile.h"
#include "Prompts.h"
#include "TestEnvironment.h"
#include "TitleBars.h"
#include "WhenModal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using Kind = ScriptedPrompts::Kind;

// A dialog that counts how often its apply() ran.
class ApplyCounter : public Dialog
{
public:
    // Each test reads this count after the dialog ends: 1 when the dialog's accepting path ran
    // apply(), 0 when it was rejected or closed.
    int applied = 0;
    // dialogEndings expects this to run once for OK and Enter, and never for Cancel, Escape or
    // closing the window. So apply() is tied to accepting, not to the dialog ending.
    void apply() override { ++applied; }
};

// Sends one press and release of the key to the widget. The Enter and Escape rows send it to the
// line edit inside the dialog, and the box rows send it to the box itself.
void pressKey(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

// Collects the label text of each form row that has a label, in row order. Rows with no item in
// the label role, such as a spacer row, are skipped. With two fields and a spacer in between, the
// three rows give two labels. Each label item is taken to be a QLabel.
QStringList rowLabels(const DialogForm* form)
{
    QStringList labels;
    for (int r = 0; r < form->form()->rowCount(); ++r) {
        // itemAt gives null for a row that has nothing in the label column, so such rows add
        // nothing.
        if (QLayoutItem* item = form->form()->itemAt(r, QFormLayout::LabelRole))
            labels << qobject_cast<QLabel*>(item->widget())->text();
    }
    return labels;
}

// The names the programs ask "core:" for.
const QStringList SuiteImages = {
    QStringLiteral("open"),         QStringLiteral("save"),
    QStringLiteral("save2"),        QStringLiteral("new"),
    QStringLiteral("receive"),      QStringLiteral("store"),
    QStringLiteral("delete"),       QStringLiteral("dup"),
    QStringLiteral("searchfile"),   QStringLiteral("midi"),
    QStringLiteral("midi2"),        QStringLiteral("piano"),
    QStringLiteral("properties"),   QStringLiteral("copy2"),
    QStringLiteral("paste2"),       QStringLiteral("from"),
    QStringLiteral("to"),           QStringLiteral("zoomin"),
    QStringLiteral("zoomout"),      QStringLiteral("misc/up"),
    QStringLiteral("misc/down"),    QStringLiteral("sl2/undo"),
    QStringLiteral("sl2/redo"),     QStringLiteral("gnu/cc-new2"),
    QStringLiteral("gnu/cc-open2"), QStringLiteral("gnu/gn-undo"),
    QStringLiteral("gnu/nv-find"),  QStringLiteral("nuvola/options"),
    QStringLiteral("nuvola/pdf"),   QStringLiteral("tango/colors"),
};

} // namespace

// QtTest runs each private slot as a test function, in the order they are declared. It calls
// init() before each one, and runs data-driven functions once per row of their _data table.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Clears the remembered folders before every test. Without this, folders remembered by
    // rememberedFolders or defaultFolderIsTheUsers would change the start folder that a later test
    // expects.
    void init() { Profile::settings()->remove(QStringLiteral("Folders")); }

    // --- Dialog ---------------------------------------------------------------

    void dialogEndings_data()
    {
        // The columns are how the dialog is ended, the value exec() should return (1 accepted, 0
        // rejected), and how often apply() should have run.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("applied");
        QTest::newRow("OK button") << "ok" << 1 << 1;
        QTest::newRow("Enter") << "enter" << 1 << 1;
        QTest::newRow("Cancel button") << "cancel" << 0 << 0;
        QTest::newRow("Escape") << "escape" << 0 << 0;
        QTest::newRow("window closed") << "close" << 0 << 0;
    }

    void dialogEndings()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(int, applied);

        // A line edit is added as a row so that Enter and Escape are pressed inside a child. The
        // dialog must still react to them as if the buttons were used.
        ApplyCounter dlg;
        auto* edit = new QLineEdit(&dlg);
        dlg.addRow(edit);
        QDialogButtonBox* box = dlg.addHButtons(5, false);
        // buttons() must hand back the very box this call made, which is what the other tests use
        // to reach the buttons.
        QCOMPARE(dlg.buttons(), box);
        // exec() blocks until the dialog closes, so the test registers this callback first.
        // whenModal runs it once the dialog is the modal window, and that is where the dialog gets
        // ended.
        whenModal<QWidget>([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(&dlg));
            if (how == QLatin1String("ok"))
                box->button(QDialogButtonBox::Ok)->click();
            else if (how == QLatin1String("cancel"))
                box->button(QDialogButtonBox::Cancel)->click();
            else if (how == QLatin1String("enter"))
                pressKey(edit, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                pressKey(edit, Qt::Key_Escape);
            else
                dlg.close();
        });
        // Compares exec()'s return with the row's expected result, for example 1 for the Enter row
        // and 0 for the window-closed row.
        QCOMPARE(dlg.exec(), result);
        QCOMPARE(dlg.applied, applied);
    }

    void otherButtonSets()
    {
        ApplyCounter column;
        // The vertical button set works without exec(): clicking OK on a dialog that was never
        // shown still sets result() to 1 and runs apply() once.
        QDialogButtonBox* box = column.addVButtons(5, true);
        QCOMPARE(box->orientation(), Qt::Vertical);
        box->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(column.result(), 1);
        QCOMPARE(column.applied, 1);

        ApplyCounter closing;
        // A close-only set has no OK button, so the null check proves that only Close was made.
        QDialogButtonBox* close = closing.addCloseButton(3);
        QVERIFY(!close->button(QDialogButtonBox::Ok));
        // The result is set to -1 first, so that reading 0 afterwards proves the Close click
        // itself rejected the dialog and did not apply.
        closing.setResult(-1);
        close->button(QDialogButtonBox::Close)->click();
        QCOMPARE(closing.result(), 0);
        QCOMPARE(closing.applied, 0);
    }

    void rowsInOrder()
    {
        // Each add call appends exactly one item to rows(), in call order. The six calls give six
        // items, and the spacer, layouts and button box can each be found at their own index.
        Dialog dlg;
        // The test expects (8, -3) to come out as margins of 8 left and right and 0 top and
        // bottom, as checked at the end of this function.
        dlg.setMargin(8, -3);
        dlg.setSpacing(4);
        auto* first = new QLineEdit(&dlg);
        dlg.addRow(first);
        QLabel* label = dlg.addRow(QStringLiteral("Enter Name:"));
        dlg.addSpacer(3);
        QHBoxLayout* row = dlg.addHLayout(10);
        auto* form = new QFormLayout;
        dlg.addRow(form);
        dlg.addHButtons(1, false);

        QVBoxLayout* rows = dlg.rows();
        QCOMPARE(rows->count(), 6);
        QCOMPARE(rows->itemAt(0)->widget(), first);
        QCOMPARE(rows->itemAt(1)->widget(), label);
        QCOMPARE(label->text(), QStringLiteral("Enter Name:"));
        QVERIFY(rows->itemAt(2)->spacerItem());
        QCOMPARE(rows->itemAt(3)->layout(), row);
        QCOMPARE(row->spacing(), 10);
        QCOMPARE(rows->itemAt(4)->layout(), form);
        // The button box added last is the last row, and it is the same box that buttons()
        // returns.
        QCOMPARE(rows->itemAt(5)->widget(), dlg.buttons());
        QCOMPARE(rows->contentsMargins(), QMargins(8, 0, 8, 0));
        QCOMPARE(rows->spacing(), 4);
    }

    void fixedWindowFollowsItsRows()
    {
        // Called with null before the dialog is made, so this test starts from no fixed window.
        SetFixedWindow(nullptr);

        Dialog dlg;
        SetFixedWindow(&dlg);
        dlg.addRow(QStringLiteral("short"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A fixed window has equal minimum and maximum size, so the user cannot resize it.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        const int before = dlg.width();

        // The new row's minimum width is 200 px more than the shown width, so the dialog can only
        // stay fixed by growing.
        auto* wide = new QWidget(&dlg);
        wide->setMinimumWidth(before + 200);
        dlg.addRow(wide);
        // A child added to a widget that is already visible stays hidden until shown, and a hidden
        // widget takes no space in the layout.
        wide->show();
        // Activates the layout now, instead of waiting for the posted layout request. The width
        // checks can then run at once.
        dlg.layout()->activate();
        // The width must have grown by at least the new row's extra 200 px, and minimum and
        // maximum must still match, so the fixed size followed the new rows.
        QVERIFY(dlg.width() >= before + 200);
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    }

    // --- DialogForm -----------------------------------------------------------

    void formWithIcon()
    {
        Dialog dlg;
        QHBoxLayout* row = dlg.addHLayout(4);
        // A form built with an icon name, handed a row layout of a dialog, is expected to become
        // the dialog's child and the first item of that row.
        auto* form = new DialogForm(QStringLiteral("Vesk ES Setup"), QStringLiteral("core:midi.png"), 7, row);
        QCOMPARE(form->parentWidget(), &dlg);
        QCOMPARE(row->indexOf(form), 0);
        QCOMPARE(form->title(), QStringLiteral("Vesk ES Setup"));
        QCOMPARE(form->iconName(), QStringLiteral("core:midi.png"));
        QVERIFY(form->iconLabel());
        // The icon name is loaded through the core resources, so a null pixmap here would mean the
        // image did not load.
        QVERIFY(!form->iconLabel()->pixmap().isNull());

        auto* field = new QLineEdit;
        QLabel* label = form->addRow(QStringLiteral("MIDI &In"), field, 230);
        QCOMPARE(label->buddy(), field);
        QCOMPARE(field->minimumWidth(), 230);
        QCOMPARE(form->rowLabel(field), label);
        // Adding a row without a field adds nothing and returns null.
        QVERIFY(!form->addRow(QStringLiteral("nothing"), nullptr, -1));
    }

    void formWithoutIcon()
    {
        // This layout has no widget, so the form gets no parent widget. That is why the test
        // deletes the form itself at the end.
        QVBoxLayout outer;
        auto* form = new DialogForm(QStringLiteral("Parameters"), 5, 15, &outer);
        QCOMPARE(outer.indexOf(form), 0);
        QVERIFY(!form->iconLabel());
        // The third constructor argument sets the vertical spacing between the form's rows.
        QCOMPARE(form->form()->verticalSpacing(), 15);

        auto* slider = new QLineEdit;
        auto* other = new QLineEdit;
        form->addRow(QStringLiteral("hi"), slider, -1);
        form->addSpacer(4);
        form->addRow(QStringLiteral("hi"), other, 200);
        // A width of -1 leaves the field's minimum width untouched at 0.
        QCOMPARE(slider->minimumWidth(), 0);
        // The spacer counts as a row of the form, so two fields and one spacer make 3 rows.
        QCOMPARE(form->form()->rowCount(), 3);

        // Row labels are replaced later by the dialogs that show values in them.
        QVERIFY(form->setRowLabel(slider, QStringLiteral("Curve Hardness: 120%")));
        // Only the first label changed, and the spacer row gives no label, so two labels remain.
        QCOMPARE(rowLabels(form),
                 (QStringList{QStringLiteral("Curve Hardness: 120%"), QStringLiteral("hi")}));
        // A widget that is in no row of this form cannot be relabelled, and asking for the label
        // of null gives null.
        QLineEdit stranger;
        QVERIFY(!form->setRowLabel(&stranger, QStringLiteral("x")));
        QVERIFY(!form->rowLabel(nullptr));
        delete form;
    }

    // --- CheckListWidget --------------------------------------------------------

    void checkList()
    {
        CheckListWidget list;
        // add returns the index of the new item, counting from 0, in the order items are added.
        QCOMPARE(list.add(QStringLiteral("USER1"), true), 0);
        QCOMPARE(list.add(QStringLiteral("USER2"), false), 1);
        QCOMPARE(list.add(QStringLiteral("USER3"), true), 2);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.item(1)->text(), QStringLiteral("USER2"));
        QVERIFY(list.checked(0));
        QVERIFY(!list.checked(1));

        list.setChecked(0, false);
        list.setChecked(1, true);
        QVERIFY(!list.checked(0));
        QVERIFY(list.checked(1));

        // A tick the user makes is what checked() reports.
        QVERIFY(list.item(2)->flags() & Qt::ItemIsUserCheckable);
        // Changing the check state on the item directly stands in for the user's tick. checked()
        // must report the item's state, not a copy kept aside.
        list.item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(!list.checked(2));

        // -1, 3 (one past the last item) and 100 are all out of range. setChecked must ignore
        // them, checked() must say false, and no item may be added, so the count stays 3.
        for (int bad : {-1, 3, 100}) {
            list.setChecked(bad, true);
            QVERIFY(!list.checked(bad));
        }
        QCOMPARE(list.count(), 3);
    }

    // --- The scripted prompts ------------------------------------------------------

    void scriptedAnswers()
    {
        // While this object lives it is the current prompts. The free functions below therefore
        // record each call and answer from its script, and no real box is shown.
        ScriptedPrompts prompts;
        QWidget parent;

        error(&parent, QStringLiteral("Cannot open file."), QStringLiteral("Error"));
        warning(&parent, QStringLiteral("Bad file."), QStringLiteral("Native File"));
        info(nullptr, QStringLiteral("Done."), QString());
        // Message boxes take (parent, text, title).
        const ScriptedPrompts::Call err = prompts.last(Kind::Error);
        // The recorded parent is the widget passed in. The info call's null parent shows that no
        // parent is needed.
        QCOMPARE(err.parent.data(), &parent);
        QCOMPARE(err.text, QStringLiteral("Cannot open file."));
        QCOMPARE(err.title, QStringLiteral("Error"));
        QCOMPARE(prompts.last(Kind::Warning).title, QStringLiteral("Native File"));
        QCOMPARE(prompts.last(Kind::Info).text, QStringLiteral("Done."));

        // Answers for one kind queue up and are used in order: the first yesNo gets true, the
        // second gets false.
        prompts.script(Kind::YesNo, true);
        prompts.script(Kind::YesNo, false);
        QVERIFY(yesNo(&parent, QStringLiteral("Overwrite USER1:001?"), QString()));
        QVERIFY(!yesNo(&parent, QStringLiteral("Overwrite USER1:002?"), QString()));
        // last() gives the most recent call of that kind, here the second question.
        QCOMPARE(prompts.last(Kind::YesNo).text, QStringLiteral("Overwrite USER1:002?"));

        prompts.script(Kind::OkCancel, true);
        QVERIFY(okCancel(&parent, QStringLiteral("Load them now?"), QStringLiteral("Load User Voices")));

        prompts.script(Kind::Choice, QStringLiteral("Pattern"));
        QCOMPARE(choice(&parent, QStringLiteral("Select which mode you want to work with."),
                        QStringLiteral("Mix Mode Needed"), QStringLiteral("Song"), QStringLiteral("Pattern")),
                 QStringLiteral("Pattern"));
        // A choice records its two button texts as the call's items, in the order they were given.
        QCOMPARE(prompts.last(Kind::Choice).items,
                 (QStringList{QStringLiteral("Song"), QStringLiteral("Pattern")}));

        prompts.script(Kind::Save, int(PromptSaveDiscard));
        QCOMPARE(promptSave(&parent, QStringLiteral("/tmp/a.mix"), QString()), int(PromptSaveDiscard));
        // For promptSave the recorded text is the file path passed in.
        QCOMPARE(prompts.last(Kind::Save).text, QStringLiteral("/tmp/a.mix"));

        const QStringList models = {QStringLiteral("Model A"), QStringLiteral("Model B")};
        // ChoseItem takes title before text, the opposite of the message boxes. The call also
        // records the items and the initial index, -1 here.
        prompts.script(Kind::Item, QStringLiteral("Model B"));
        QCOMPARE(ChoseItem(nullptr, QStringLiteral("Select model"), QStringLiteral("Instrument model:"),
                           models, -1),
                 QStringLiteral("Model B"));
        const ScriptedPrompts::Call item = prompts.last(Kind::Item);
        QVERIFY(!item.parent);
        QCOMPARE(item.title, QStringLiteral("Select model"));
        QCOMPARE(item.text, QStringLiteral("Instrument model:"));
        QCOMPARE(item.items, models);
        QCOMPARE(item.initial, -1);

        prompts.script(Kind::FileOpen, QStringLiteral("/x/a.ins"));
        QCOMPARE(PromptFileOpen(nullptr, QStringLiteral("Instrument Definition Files (*.ins)"),
                                QStringLiteral("Select Instrument Definition File"), QString(),
                                QStringLiteral("ins")),
                 QStringLiteral("/x/a.ins"));
        // A several-files prompt is scripted with a list of paths and returns the list whole.
        prompts.script(Kind::FilesOpen, QStringList{QStringLiteral("/x/a.w7v"), QStringLiteral("/x/b.w7v")});
        QCOMPARE(PromptFilesOpen(nullptr, QStringLiteral("Native Files (*.w7v);;"), QStringLiteral("Import")),
                 (QStringList{QStringLiteral("/x/a.w7v"), QStringLiteral("/x/b.w7v")}));
        prompts.script(Kind::FileSave, QStringLiteral("/x/out.txt"));
        QCOMPARE(PromptFileSave(nullptr, QStringLiteral("Text Files (*.txt)"), QStringLiteral("Export"),
                                QStringLiteral("out.txt")),
                 QStringLiteral("/x/out.txt"));

        // Counting the calls above gives 12: three messages, two questions, one okCancel, one
        // choice, one save prompt, one chooser and three file prompts.
        QCOMPARE(prompts.calls().size(), 12);
        QCOMPARE(prompts.count(Kind::YesNo), 2);
    }

    // Without a scripted answer a prompt answers as if the user closed it.
    void unscriptedAnswersCancel()
    {
        ScriptedPrompts prompts;
        // Each kind's cancel value is false for questions, an empty string for choices, choosers
        // and file prompts, PromptSaveCancel for the save prompt, and an empty list for several
        // files.
        QVERIFY(!yesNo(nullptr, QStringLiteral("q"), QString()));
        QVERIFY(!okCancel(nullptr, QStringLiteral("q"), QString()));
        QCOMPARE(choice(nullptr, QStringLiteral("q"), QString(), QStringLiteral("A"), QStringLiteral("B")),
                 QString());
        QCOMPARE(promptSave(nullptr, QStringLiteral("/tmp/a.mix"), QString()), int(PromptSaveCancel));
        QCOMPARE(ChoseItem(nullptr, QString(), QString(), {QStringLiteral("A")}, 0), QString());
        QCOMPARE(PromptFileOpen(nullptr, QString(), QString()), QString());
        QCOMPARE(PromptFilesOpen(nullptr, QString(), QString()), QStringList());
        QCOMPARE(PromptFileSave(nullptr, QString(), QString()), QString());

        // Answers go to their own kind only, in order; clear() drops the rest.
        prompts.script(Kind::OkCancel, true);
        // The okCancel answer queued just before does not reach this yesNo, so yesNo still answers
        // as cancelled.
        QVERIFY(!yesNo(nullptr, QStringLiteral("q"), QString()));
        // Two okCancel answers are now queued, the one left over and this one. clear() drops both,
        // and it drops the recorded calls too.
        prompts.script(Kind::OkCancel, true);
        prompts.clear();
        QVERIFY(prompts.calls().isEmpty());
        QVERIFY(!okCancel(nullptr, QStringLiteral("q"), QString()));
    }

    void scriptedChoosersAndMenus()
    {
        // Unscripted, the color chooser returns an invalid color, and the font chooser returns
        // false and leaves the passed font as it was.
        ScriptedPrompts prompts;
        QFont font(QStringLiteral("Serif"), 9);
        QVERIFY(!ChooseColor(nullptr, Qt::red, QStringLiteral("Border")).isValid());
        QVERIFY(!ChooseFont(nullptr, font, QString()));
        QCOMPARE(font.family(), QStringLiteral("Serif"));
        prompts.script(Kind::Color, QColor(Qt::blue));
        QCOMPARE(ChooseColor(nullptr, Qt::red, QStringLiteral("Border")), QColor(Qt::blue));
        // The call records the color passed in (red), not the scripted answer.
        QCOMPARE(prompts.last(Kind::Color).color, QColor(Qt::red));
        prompts.script(Kind::Font, QFont(QStringLiteral("Monospace"), 11));
        // A scripted font is written into the font passed by reference, and the chooser returns
        // true.
        QVERIFY(ChooseFont(nullptr, font, QString()));
        QCOMPARE(font.family(), QStringLiteral("Monospace"));

        // A menu is answered by the data of an entry: the first enabled one,
        // sub-menus searched in menu order.
        QWidget owner;
        QMenu menu(&owner);
        // The menu has a disabled entry with data 7 first, a sub-menu whose entry has int 7, and a
        // later top-level entry with unsigned 7. The sub-menu entry is the first enabled match in
        // menu order.
        QAction* off = menu.addAction(QStringLiteral("off"));
        off->setData(7);
        off->setEnabled(false);
        QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
        QAction* inner = sub->addAction(QStringLiteral("inner"));
        inner->setData(7);
        QAction* outer = menu.addAction(QStringLiteral("outer"));
        outer->setData(7u);
        prompts.script(Kind::Popup, 7u);
        // The scripted answer is unsigned 7, yet the int 7 in the sub-menu matches. The search
        // goes into "Sub" before reaching "outer" and skips "off" because it is disabled.
        QCOMPARE(RunPopupMenu(&menu, QPoint(3, 4)), inner);
        const ScriptedPrompts::Call call = prompts.last(Kind::Popup);
        // The recorded parent is the menu's parent widget, and the items are the texts of the
        // top-level entries only, disabled and sub-menu titles included.
        QCOMPARE(call.parent.data(), &owner);
        QCOMPARE(call.items, (QStringList{"off", "Sub", "outer"}));
        QCOMPARE(call.pos, QPoint(3, 4));
        // An answer that matches no entry gives null, and a second call after it gives null as
        // well.
        prompts.script(Kind::Popup, 8);
        QCOMPARE(RunPopupMenu(&menu, QPoint()), nullptr);
        QCOMPARE(RunPopupMenu(&menu, QPoint()), nullptr);
    }

    void installingAndRestoring()
    {
        // The prompts start as Qt's real boxes. Each ScriptedPrompts becomes current when made and
        // puts back the one before it when destroyed, so nested ones behave like a stack.
        Prompts* real = Prompts::current();
        QVERIFY(dynamic_cast<QtPrompts*>(real));
        {
            ScriptedPrompts outer;
            QCOMPARE(Prompts::current(), &outer);
            {
                ScriptedPrompts inner;
                QCOMPARE(Prompts::current(), &inner);
                error(nullptr, QStringLiteral("inner"), QString());
                QCOMPARE(inner.count(Kind::Error), 1);
            }
            QCOMPARE(Prompts::current(), &outer);
            // The error went to the inner prompts only, and the outer one recorded nothing.
            QCOMPARE(outer.count(Kind::Error), 0);
        }
        QCOMPARE(Prompts::current(), real);

        ScriptedPrompts explicitOne;
        // install returns the prompts it replaces. Installing null removes the explicit one and
        // current() falls back to the real boxes; installing it again returns null, as nothing was
        // installed before.
        QCOMPARE(Prompts::install(nullptr), &explicitOne);
        QCOMPARE(Prompts::current(), real);
        QCOMPARE(Prompts::install(&explicitOne), nullptr);
    }

    // --- File prompts --------------------------------------------------------------

    void filterConversion_data()
    {
        // Each row pairs a filter with its Qt form. Patterns split by ';' become space-separated,
        // blanks inside the brackets go, and empty sections between or after ";;" are dropped.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native files") << "Native Files (*.w7a;*.w7v;*.w7e;*.s7a;*.s7v;*.s7e;*.m7a);;"
                                      << "Native Files (*.w7a *.w7v *.w7e *.s7a *.s7v *.s7e *.m7a)";
        QTest::newRow("trailing separator") << "Voice Files (*.voi);;"
                                            << "Voice Files (*.voi)";
        QTest::newRow("already Qt's") << "Ini Files (*.ini)"
                                      << "Ini Files (*.ini)";
        QTest::newRow("two filters, blanks, empties") << "Voice Files (*.voi);;Mix Files ( *.mix; *.mx2 );;;;"
                                                      << "Voice Files (*.voi);;Mix Files (*.mix *.mx2)";
        QTest::newRow("bare patterns") << "*.a;*.b"
                                       << "*.a *.b";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only separators") << ";;;;"
                                         << "";
    }

    void filterConversion()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        // For example, "Voice Files (*.voi);;" loses its trailing separator and becomes "Voice
        // Files (*.voi)".
        QCOMPARE(QtFileFilter(filter), expected);
    }

    void filePromptsGetQtFilters()
    {
        ScriptedPrompts prompts;
        // The file prompts hand the converted filter to the prompts in force, so the recording
        // shows the space-separated Qt form and not the semicolon form passed in.
        PromptFileOpen(nullptr, QStringLiteral("Native Files (*.w7a;*.w7v);;"),
                       QStringLiteral("Import Native File"), QString(), QStringLiteral("NativeFolder"));
        QCOMPARE(prompts.last(Kind::FileOpen).filter, QStringLiteral("Native Files (*.w7a *.w7v)"));
        QCOMPARE(prompts.last(Kind::FileOpen).title, QStringLiteral("Import Native File"));
        PromptFilesOpen(nullptr, QStringLiteral("Native Files (*.w7a;*.w7v);;"), QString());
        QCOMPARE(prompts.last(Kind::FilesOpen).filter, QStringLiteral("Native Files (*.w7a *.w7v)"));
        PromptFileSave(nullptr, QStringLiteral("Text Files (*.txt);;"), QString());
        QCOMPARE(prompts.last(Kind::FileSave).filter, QStringLiteral("Text Files (*.txt)"));
    }

    void rememberedFolders()
    {
        QTemporaryDir given;
        QTemporaryDir chosen;
        QVERIFY(given.isValid() && chosen.isValid());
        const QString key = QStringLiteral("NativeFolder");
        ScriptedPrompts prompts;

        // Nothing remembered yet: the caller's folder.
        prompts.script(Kind::FileOpen, chosen.filePath(QStringLiteral("a.w7v")));
        // Nothing is remembered under the key yet, so the prompt starts in the caller's folder.
        // The folder of the scripted answer (chosen/a.w7v) is then stored under the key.
        PromptFileOpen(nullptr, QString(), QString(), given.path(), key);
        QCOMPARE(prompts.last(Kind::FileOpen).start, given.path());
        QCOMPARE(RememberedFolder(key), chosen.path());

        // From now on the remembered folder wins; a cancelled prompt keeps it.
        PromptFileOpen(nullptr, QString(), QString(), given.path(), key);
        // The same call now starts in the remembered folder and no longer in the caller's. With
        // nothing scripted it is cancelled, and the remembered folder stays as it was.
        QCOMPARE(prompts.last(Kind::FileOpen).start, chosen.path());
        QCOMPARE(RememberedFolder(key), chosen.path());

        // The proposed name keeps its file name in the remembered folder.
        PromptFileSave(nullptr, QString(), QString(), given.filePath(QStringLiteral("Untitled.mix")), key);
        // A proposed save path keeps only its file name, which is joined to the remembered folder:
        // chosen/Untitled.mix.
        QCOMPARE(prompts.last(Kind::FileSave).start, chosen.filePath(QStringLiteral("Untitled.mix")));

        // Without a key the key's folder is neither read nor written: a bare
        // name starts where a file was last chosen.
        prompts.script(Kind::FileSave, given.filePath(QStringLiteral("x.txt")));
        // With no key, the bare name is placed in the folder where a file was last chosen
        // (chosen). The answer in "given" must not change the key's folder.
        PromptFileSave(nullptr, QString(), QString(), QStringLiteral("x.txt"), QString());
        QCOMPARE(prompts.last(Kind::FileSave).start, chosen.filePath(QStringLiteral("x.txt")));
        QCOMPARE(RememberedFolder(key), chosen.path());

        // Several files remember the folder of the first.
        prompts.script(Kind::FilesOpen, QStringList{given.filePath(QStringLiteral("1.w7v"))});
        // Several files are remembered by the folder of the first path in the answer, which moves
        // the key back to "given".
        PromptFilesOpen(nullptr, QString(), QString(), QString(), key);
        QCOMPARE(RememberedFolder(key), given.path());

        // A remembered folder that is gone is ignored.
        const QString gone = chosen.path();
        // The folder is deleted and its path is written back under the key by hand, so the
        // remembered entry points at nothing. RememberedFolder then returns an empty string, and
        // the prompt falls back to the caller's folder.
        chosen.remove();
        Profile::writeProfileString(QStringLiteral("Folders"), key, gone);
        QCOMPARE(RememberedFolder(key), QString());
        PromptFileOpen(nullptr, QString(), QString(), given.path(), key);
        QCOMPARE(prompts.last(Kind::FileOpen).start, given.path());
    }

    // A prompt with no folder of its own never starts in the working
    // directory: first in the user's documents folder (the home folder while
    // there is none), then wherever a file was last chosen, by any prompt.
    // Folders the caller or a key gives still win. Qt's own dialog opens
    // where the prompt says.
    void defaultFolderIsTheUsers()
    {
        QTemporaryDir elsewhere;
        QTemporaryDir picked;
        QVERIFY(elsewhere.isValid() && picked.isValid());
        const QString wasCurrent = QDir::currentPath();
        // The working directory is moved to an empty temporary folder, so a prompt that started
        // there would show up as a wrong start.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QString home = QDir::homePath();
        const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
        // With no Documents folder under home, the first prompt must fall back to the home folder.
        QDir(documents).removeRecursively();

        {
            ScriptedPrompts prompts;
            PromptFileSave(nullptr, QString(), QString(), QStringLiteral("Untitled.mix"));
            QCOMPARE(prompts.last(Kind::FileSave).start, QDir(home).filePath(QStringLiteral("Untitled.mix")));
            // Documents exists from here on, and is the default for every case in the table below.
            QVERIFY(QDir(home).mkpath(QStringLiteral("Documents")));
            // Each case gives the folder or name argument, the key, and the expected start. A key
            // with nothing remembered still starts in Documents, and a given folder wins over
            // both.
            const struct
            {
                QString folderOrName;
                QString key;
                QString start;
            } firsts[] = {
                {QString(), QString(), documents},
                {QStringLiteral("Untitled.mix"), QString(), documents + QStringLiteral("/Untitled.mix")},
                {QString(), QStringLiteral("NativeFolder"), documents},
                {picked.path(), QStringLiteral("NativeFolder"), picked.path()},
            };
            for (const auto& c : firsts) {
                PromptFileOpen(nullptr, QString(), QString(), c.folderOrName, c.key);
                QCOMPARE(prompts.last(Kind::FileOpen).start, c.start);
            }

            // One file chosen, with a key: every prompt without a folder of
            // its own starts there from now on.
            prompts.script(Kind::FileOpen, picked.filePath(QStringLiteral("a.w7v")));
            // One file chosen in "picked" under NativeFolder makes "picked" the start for prompts
            // without a folder of their own. This holds even under another key (MixFolder) that
            // has nothing remembered.
            PromptFileOpen(nullptr, QString(), QString(), QString(), QStringLiteral("NativeFolder"));
            PromptFilesOpen(nullptr, QString(), QString());
            QCOMPARE(prompts.last(Kind::FilesOpen).start, picked.path());
            PromptFileSave(nullptr, QString(), QString(), QStringLiteral("song.all"),
                           QStringLiteral("MixFolder"));
            QCOMPARE(prompts.last(Kind::FileSave).start, picked.filePath(QStringLiteral("song.all")));
            // A folder passed by the caller still wins over the last chosen one.
            PromptFileOpen(nullptr, QString(), QString(), documents);
            QCOMPARE(prompts.last(Kind::FileOpen).start, documents);
        }

        // Qt's dialog, for a name alone: in that folder, the name offered.
        QString shownFolder;
        QStringList offered;
        // Outside the scope above, the real prompts are back, so Qt's own file dialog opens. The
        // callback reads where it opened and the offered file, then rejects it, which makes the
        // prompt return an empty string.
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            shownFolder = dialog->directory().absolutePath();
            offered = dialog->selectedFiles();
            dialog->reject();
        });
        QCOMPARE(
            PromptFileSave(nullptr, QStringLiteral("Mix Files (*.mix)"), QString(), QStringLiteral("b.mix")),
            QString());
        QCOMPARE(shownFolder, picked.path());
        QCOMPARE(offered, QStringList{picked.filePath(QStringLiteral("b.mix"))});
        // The working directory is put back, so the tests after this one run from where they
        // began.
        QVERIFY(QDir::setCurrent(wasCurrent));
    }

    // --- Qt's real boxes, answered with keys and clicks -----------------------------

    void realSavePrompt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("Save") << "save" << int(PromptSaveSave);
        QTest::newRow("Discard") << "discard" << int(PromptSaveDiscard);
        QTest::newRow("Cancel") << "cancel" << int(PromptSaveCancel);
        QTest::newRow("Escape") << "escape" << int(PromptSaveCancel);
        QTest::newRow("window closed") << "close" << int(PromptSaveCancel);
    }

    // This goes through Qt's real message box. Each row ends it in one way, and Escape or closing
    // the window must give the same answer as Cancel.
    void realSavePrompt()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QVERIFY(dynamic_cast<QtPrompts*>(Prompts::current()));
        whenModal<QWidget>([how](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            // The box's text must name the file passed to promptSave.
            QVERIFY(box->text().contains(QStringLiteral("a.mix")));
            if (how == QLatin1String("save"))
                box->button(QMessageBox::Save)->click();
            else if (how == QLatin1String("discard"))
                box->button(QMessageBox::Discard)->click();
            else if (how == QLatin1String("cancel"))
                box->button(QMessageBox::Cancel)->click();
            else if (how == QLatin1String("escape"))
                pressKey(box, Qt::Key_Escape);
            else
                box->close();
        });
        QCOMPARE(promptSave(nullptr, QStringLiteral("/tmp/a.mix"), QString()), answer);
    }

    void realBoxesEscape()
    {
        // Escape answers no and Return answers yes, so yes is the box's default button. Closing an
        // okCancel box answers false.
        whenModal<QWidget>([](QWidget* w) { pressKey(w, Qt::Key_Escape); });
        QVERIFY(!yesNo(nullptr, QStringLiteral("Overwrite?"), QString()));
        whenModal<QWidget>([](QWidget* w) { pressKey(w, Qt::Key_Return); });
        QVERIFY(yesNo(nullptr, QStringLiteral("Overwrite?"), QString()));
        whenModal<QWidget>([](QWidget* w) { w->close(); });
        QVERIFY(!okCancel(nullptr, QStringLiteral("Load?"), QString()));

        // The error box shows the second argument as its window title and the first as its text.
        whenModal<QWidget>([](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Oops"));
            QCOMPARE(box->text(), QStringLiteral("Cannot read."));
            pressKey(box, Qt::Key_Escape);
        });
        error(nullptr, QStringLiteral("Cannot read."), QStringLiteral("Oops"));
    }

    // Qt sizes a box by its text; a short text under a longer title would
    // have the title elided in the frame. Every box is as wide as its title
    // needs, keeps its whole text, and stays on the screen with a long one.
    void realBoxesFitTheirTitles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("error, short text") << "error"
                                           << "Autoconnect"
                                           << "Connection failed";
        QTest::newRow("info, long title") << "info"
                                          << "Receive Child Patches"
                                          << "Done";
        QTest::newRow("question") << "yesNo"
                                  << "Transmit Child Patches"
                                  << "Overwrite?";
        QTest::newRow("choice") << "choice"
                                << "Mix Mode Needed"
                                << "Mode?";
        QTest::newRow("chooser") << "item"
                                 << "Destination Bank of the Copy"
                                 << "Bank";
        // Its title is the program's; its text, three short lines.
        QTest::newRow("about") << "about" << QString() << QString();
        // The row is 60 unbroken 'w's and then " and more words ", repeated 12 times: 76 × 12 =
        // 912 characters. The label cannot break inside a run of w's, yet the box must still fit
        // the screen.
        QTest::newRow("long text")
            << "warning"
            << "Export"
            << QString(60, QLatin1Char('w')).append(QStringLiteral(" and more words ")).repeated(12);
    }

    void realBoxesFitTheirTitles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The about box's title is made from the program's title, so the expected title is built
        // the same way here.
        if (kind == QLatin1String("about"))
            title = QStringLiteral("About %1").arg(Profile::title());
        // What the box showed, taken before it closes.
        QString shownTitle;
        int width = 0;
        int screenWidth = 0;
        bool textWhole = true;
        // The box is gone once its function returns, so everything checked is read inside the
        // callback before Escape closes it.
        whenModal<QWidget>([&](QWidget* w) {
            shownTitle = TitleBars::shownTitle(w);
            width = w->width();
            screenWidth = w->screen()->availableGeometry().width();
            const QList<QLabel*> labels = w->findChildren<QLabel*>();
            for (const QLabel* label : labels) {
                // Only the label carrying the row's text is checked. It is whole when its height
                // is at least what it needs at its own width, so no wrapped line is cut off.
                if (label->text() == text)
                    textWhole = label->height() >= label->heightForWidth(label->width());
            }
            pressKey(w, Qt::Key_Escape);
        });
        if (kind == QLatin1String("error"))
            error(nullptr, text, title);
        else if (kind == QLatin1String("info"))
            info(nullptr, text, title);
        else if (kind == QLatin1String("warning"))
            warning(nullptr, text, title);
        else if (kind == QLatin1String("yesNo"))
            yesNo(nullptr, text, title);
        else if (kind == QLatin1String("choice"))
            choice(nullptr, text, title, QStringLiteral("Song"), QStringLiteral("Pattern"));
        else if (kind == QLatin1String("about"))
            Application::about(QString());
        else
            ChoseItem(nullptr, title, text, {QStringLiteral("USR")});
        QVERIFY(width > 0);
        // The title bar must show the full title, unelided. On failure the message gives the box's
        // width and what was shown.
        QVERIFY2(shownTitle == title,
                 qPrintable(QStringLiteral("%1 wide shows \"%2\"").arg(width).arg(shownTitle)));
        // However long the text, the box may be no wider than the screen's free area.
        QVERIFY(width <= screenWidth);
        QVERIFY(textWhole);
    }

    void realChoice()
    {
        const QString song = QStringLiteral("Song");
        const QString pattern = QStringLiteral("Pattern");
        whenModal<QWidget>([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            // The box's buttons carry the texts passed to choice(). Clicking the one labelled
            // "Pattern" must return that text, and Escape returns an empty string.
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == pattern)
                    b->click();
            }
        });
        QCOMPARE(choice(nullptr, QStringLiteral("Which mode?"), QString(), song, pattern), pattern);
        whenModal<QWidget>([](QWidget* w) { pressKey(w, Qt::Key_Escape); });
        QCOMPARE(choice(nullptr, QStringLiteral("Which mode?"), QString(), song, pattern), QString());
    }

    void realChooser()
    {
        const QStringList banks = {QStringLiteral("USR"), QStringLiteral("FL1"), QStringLiteral("FL2")};
        whenModal<QWidget>([](QWidget* w) {
            QVERIFY(qobject_cast<QInputDialog*>(w));
            // Accepting without any change returns the item at the initial index, here index 2,
            // which is "FL2".
            qobject_cast<QDialog*>(w)->accept();
        });
        QCOMPARE(
            ChoseItem(nullptr, QStringLiteral("Bank"), QStringLiteral("Chose destination bank"), banks, 2),
            QStringLiteral("FL2"));
        whenModal<QWidget>([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
        // An initial index of -1 starts on the first item, so accepting gives "USR".
        QCOMPARE(ChoseItem(nullptr, QString(), QString(), banks, -1), QStringLiteral("USR"));
        whenModal<QWidget>([](QWidget* w) { pressKey(w, Qt::Key_Escape); });
        QCOMPARE(ChoseItem(nullptr, QString(), QString(), banks, 0), QString());
        // Nothing to choose from: no window at all.
        QCOMPARE(ChoseItem(nullptr, QString(), QString(), QStringList(), 0), QString());
    }

    // --- Images --------------------------------------------------------------------

    void coreImages()
    {
        // The core resources are registered first, so that the "core:" image names below can load.
        QCOMPARE(qInitResources_core(), 1);
        QVERIFY(!QImage(QStringLiteral("core:midi.png")).isNull());
        QVERIFY(!QImage(QStringLiteral("core:piano.png")).isNull());

        // Each of the 30 names must be listed, must load, and must differ from every image before
        // it, which makes 435 pairwise comparisons in all.
        const QStringList names = CoreImageNames();
        QList<QImage> seen;
        for (const QString& name : SuiteImages) {
            const QString file = name + QStringLiteral(".png");
            QVERIFY2(names.contains(file), qPrintable(file));
            const QImage image(QStringLiteral("core:") + file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            // Every image is a drawing of its own.
            for (const QImage& other : seen)
                QVERIFY2(image != other, qPrintable(file));
            seen << image;
        }
    }
};

// The meta-object code included after this line is what lets QtTest find the private slots as test
// functions.
ORVANE_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
