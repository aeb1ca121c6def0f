/*
 * Implements a main window that holds many documents, each in its own view inside a QMdiArea.
 * Document templates are kept in registration order and looked up by type or by a path's
 * extension. Every view comes from the createView hook through makeView, which makes the view's
 * destruction delete its document. place puts a view in the area and ties its signals to
 * autoUpdateUi. openFile(path) brings an open view to the front, or else tries the path's type, or
 * every type, until one document loads it.
 */
#include "MdiParent.h"

#include "Document.h"
#include "MdiView.h"
#include "Profile.h"
#include "Prompts.h"
#include "WaitCursor.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

namespace {
// Settings key that loadDockState reads and saveDockState writes, holding the bytes of saveState.
const QString DockStateKey = QStringLiteral("DockState");
}

MdiParent::MdiParent(QSize size, QSize minimum, QWidget* parent) : MainWindow(size, parent)
{
    m_area = new QMdiArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    // boundedTo takes the smaller of each dimension: minimum 800x600 with size 640x480 keeps
    // 640x480.
    if (minimum.isValid())
        setMinimumSize(minimum.boundedTo(size.isValid() ? size : minimum));
    // The frame is null once no sub-window is active, so viewChanged then gets null; a frame whose
    // widget is not an MdiView also gives null.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        viewChanged(frame ? qobject_cast<MdiView*>(frame->widget()) : nullptr);
        autoUpdateUi();
    });
}

MdiParent::~MdiParent()
{
    // The views go first, each taking its document with it, while the
    // window's own parts still exist.
    const QList<QMdiSubWindow*> frames = m_area->subWindowList();
    // The list is a copy, so deleting frames does not disturb the loop.
    for (QMdiSubWindow* frame : frames)
        delete frame;
}

void MdiParent::setBackgroundColor(const QColor& color)
{
    m_area->setBackground(color);
}

void MdiParent::addMultiDocTemplate(const ints& types, const QString& filterTitle)
{
    m_multiTemplates.append({types, filterTitle});
}

void MdiParent::addDocTemplate(int type, const QString& filterTitle, const QString& name, const QString& extension,
                               const QString& icon)
{
    m_templates.append({type, filterTitle, name, extension, icon});
}

const MdiParent::DocTemplate* MdiParent::findTemplate(int type) const
{
    // With duplicate types the first registered one wins. The pointer points into m_templates, so
    // it must not be kept across addDocTemplate.
    for (const DocTemplate& t : m_templates) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

int MdiParent::typeOfPath(const QString& path) const
{
    const QString suffix = QFileInfo(path).suffix();
    for (const DocTemplate& t : m_templates) {
        // QFileInfo::suffix is the text after the last dot, compared case-insensitively:
        // "a/b.x.ALL" matches extension "all".
        if (suffix.compare(t.extension, Qt::CaseInsensitive) == 0)
            return t.type;
    }
    return -1;
}

QString MdiParent::documentName(int type) const
{
    const DocTemplate* t = findTemplate(type);
    return t ? t->name : QString();
}

QString MdiParent::extension(int type) const
{
    const DocTemplate* t = findTemplate(type);
    return t ? t->extension : QString();
}

QString MdiParent::filter(int type) const
{
    const DocTemplate* t = findTemplate(type);
    if (!t)
        return QString();
    // The trailing ";;" lets filters be concatenated: filterTitle "Text" with extension "txt"
    // gives "Text (*.txt);;".
    return QStringLiteral("%1 (*.%2);;").arg(t->filterTitle, t->extension);
}

MdiView* MdiParent::currentView() const
{
    QMdiSubWindow* frame = m_area->currentSubWindow();
    if (!frame)
        frame = m_area->activeSubWindow();
    return frame ? qobject_cast<MdiView*>(frame->widget()) : nullptr;
}

QList<MdiView*> MdiParent::views() const
{
    QList<MdiView*> list;
    // Views are listed oldest first; frames holding other widgets are skipped.
    const QList<QMdiSubWindow*> frames = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* frame : frames) {
        if (auto* view = qobject_cast<MdiView*>(frame->widget()))
            list.append(view);
    }
    return list;
}

MdiView* MdiParent::makeView(int type)
{
    MdiView* view = createView(type);
    if (!view)
        return nullptr;
    // Set before place, which looks up the icon by this type.
    view->setDocumentType(type);
    // The document lives as long as its view.
    if (Document* document = view->document())
        connect(view, &QObject::destroyed, this, [document]() { delete document; });
    return view;
}

void MdiParent::place(MdiView* view)
{
    QMdiSubWindow* frame = m_area->addSubWindow(view);
    // Closing a frame destroys it and its view, and so the document.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (const DocTemplate* t = findTemplate(view->documentType()); t && !t->icon.isEmpty())
        frame->setWindowIcon(QIcon(t->icon));
    view->show();
    frame->show();
    m_area->setActiveSubWindow(frame);
    // The new or just loaded state becomes the first undo state, so undo never goes back before
    // it.
    view->resetUndo();
    view->updateView(true);
    // The command states read the view: they follow its every change, also
    // those made in the view itself (a sort by its header, a drag, a rename
    // in place), not only those a command made.
    connect(view, &MdiView::documentChanged, this, &MainWindow::autoUpdateUi);
    connect(view, &MdiView::viewStateChanged, this, &MainWindow::autoUpdateUi);
    autoUpdateUi();
}

MdiView* MdiParent::newFile(int type)
{
    MdiView* view = makeView(type);
    if (!view)
        return nullptr;
    // The counter starts at 1 for each type and never goes down: a second untitled "Library" is
    // "Library 2", even after the first has closed.
    const int n = ++m_untitledCount[type];
    view->setUntitledName(QStringLiteral("%1 %2").arg(documentName(type)).arg(n));
    place(view);
    return view;
}

void MdiParent::openFile()
{
    QString all;
    // A multi-template of title "All" over extensions "a" and "b" gives "All (*.a;*.b);;". Types
    // without a template are left out of it.
    for (const auto& [types, title] : m_multiTemplates) {
        QStringList patterns;
        for (int type : types) {
            if (const DocTemplate* t = findTemplate(type))
                patterns << QStringLiteral("*.") + t->extension;
        }
        all += QStringLiteral("%1 (%2);;").arg(title, patterns.join(QLatin1Char(';')));
    }
    for (const DocTemplate& t : m_templates)
        all += filter(t.type);
    const QStringList paths = PromptFilesOpen(this, all, QStringLiteral("Open"));
    // Each path goes through openFile(path), so a file already open only comes to the front.
    for (const QString& path : paths)
        openFile(path);
}

MdiView* MdiParent::viewOfPath(const QString& path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    const QList<MdiView*> list = views();
    for (MdiView* view : list) {
        // Untitled views have an empty path and never match; relative paths are made absolute
        // against the current directory first.
        if (!view->filePath().isEmpty() && QFileInfo(view->filePath()).absoluteFilePath() == wanted)
            return view;
    }
    return nullptr;
}

void MdiParent::openFile(const QString& path)
{
    if (path.isEmpty())
        return;
    if (MdiView* open = viewOfPath(path)) {
        // addSubWindow wrapped the view, so its parent is its frame.
        m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));
        return;
    }
    // The type of the extension; a file of another name may still be either.
    QList<int> types;
    if (const int type = typeOfPath(path); type >= 0)
        types << type;
    else
        for (const DocTemplate& t : m_templates)
            types << t.type;

    // Replaced by the last non-empty docError any attempt reports.
    QString failure = QStringLiteral("Cannot open file\n\n%1").arg(path);
    for (int type : types) {
        MdiView* view = makeView(type);
        // The factory may not know the type, or may return a view without a document; the next
        // type is tried.
        if (!view || !view->document()) {
            delete view;
            continue;
        }
        bool loaded = false;
        {
            // Scoped, so the normal cursor is back before any error box.
            WaitCursor wait;
            loaded = view->document()->loadFile(path);
        }
        if (!loaded) {
            if (!view->document()->docError().isEmpty())
                failure = view->document()->docError();
            // A file that could not be read is no better read as another kind.
            const bool unreadable = view->document()->readFailed();
            // A file that was read but not understood goes on to the next type; one that could not
            // be read ends the attempts.
            delete view;
            if (unreadable)
                break;
            continue;
        }
        view->setFilePath(QFileInfo(path).absoluteFilePath());
        place(view);
        storeMRU(view->filePath());
        return;
    }
    // Also reached when no template is registered or no type made a view.
    error(this, failure);
}

void MdiParent::onMRU(int index)
{
    const QStringList files = recentFiles();
    // The index may be out of range if the list changed after its menu was built; that choice is
    // ignored.
    if (index >= 0 && index < files.size())
        openFile(files.at(index));
}

bool MdiParent::closeAll()
{
    const QList<QMdiSubWindow*> frames = m_area->subWindowList();
    for (QMdiSubWindow* frame : frames) {
        // The first refusal stops the loop: views closed before it stay closed.
        if (!frame->close())
            return false;
    }
    return true;
}

void MdiParent::loadDockState()
{
    restoreState(Profile::settings()->value(DockStateKey).toByteArray());
}

void MdiParent::saveDockState()
{
    Profile::settings()->setValue(DockStateKey, saveState());
}

// Until a program overrides this, newFile gives null and openFile reports every file.
MdiView* MdiParent::createView(int /*type*/)
{
    return nullptr;
}

void MdiParent::viewChanged(MdiView* /*view*/) {}

void MdiParent::viewClosed(MdiView* /*view*/) {}

void MdiParent::notifyViewClosed(MdiView* view)
{
    // The hook runs while the view and its document still exist; the state update is deferred
    // until after the current event.
    viewClosed(view);
    autoUpdateUi();
}

void MdiParent::closeEvent(QCloseEvent* event)
{
    // A view that refused to close keeps the whole window open.
    if (!closeAll()) {
        event->ignore();
        return;
    }
    MainWindow::closeEvent(event);
}
