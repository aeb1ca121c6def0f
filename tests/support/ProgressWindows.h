// The progress windows the programs show (ProgressDlg.h), as a test finds,
// reads and cancels them. Header-only.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

// What a progress window showed.
struct ProgressSeen
{
    bool found = false; // a progress window was shown
    QString title;
    QString text;
    int value = -1;
    bool canceled = false; // its Cancel was pressed
    qint64 atMs = -1;      // when it was found, in ms since the watch began
};

// The progress window shown now; null when none is.
inline QWidget* shownProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("progress") && window->isVisible())
            return window;
    }
    return nullptr;
}

inline ProgressSeen seeProgress(QWidget* window)
{
    ProgressSeen seen;
    if (!window)
        return seen;
    seen.found = true;
    seen.title = window->windowTitle();
    if (auto* label = window->findChild<QLabel*>(QStringLiteral("progressText")))
        seen.text = label->text();
    if (auto* bar = window->findChild<QProgressBar*>())
        seen.value = bar->value();
    return seen;
}

// Clicks the window's Cancel; false when it has none, or none enabled.
inline bool pressCancel(QWidget* window)
{
    auto* button = window ? window->findChild<QPushButton*>(QStringLiteral("cancel")) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// For work that holds the GUI thread: a click on Cancel, made while the work
// waits, reaches the progress window when the work next lets events run.
// Until a progress window shows (work may let events run before its window
// is due) and the test's condition holds, the click waits for the next turn;
// after 60 s it gives up. The record says what the window showed then, when,
// and whether Cancel was pressed.
namespace ProgressWindowsDetail {
inline qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void cancelWhenShown(std::shared_ptr<ProgressSeen> seen, qint64 start, std::function<bool()> when)
{
    QMetaObject::invokeMethod(
        qApp,
        [seen, start, when] {
            const qint64 now = steadyMs();
            QWidget* window = shownProgress();
            if ((!window || (when && !when())) && now < start + 60000) {
                cancelWhenShown(seen, start, when);
                return;
            }
            *seen = seeProgress(window);
            seen->atMs = now - start;
            seen->canceled = pressCancel(window);
        },
        Qt::QueuedConnection);
}
} // namespace ProgressWindowsDetail

// when: what must hold besides (the work has reached a certain point); none
// by default.
inline std::shared_ptr<ProgressSeen> cancelWhenShown(std::function<bool()> when = {})
{
    auto seen = std::make_shared<ProgressSeen>();
    ProgressWindowsDetail::cancelWhenShown(seen, ProgressWindowsDetail::steadyMs(), std::move(when));
    return seen;
}

// Every paint of a progress window while it lives, with what the window
// showed then: also those made while the work holds the GUI thread (a window
// kept painted through a wait or a pause without Cancel), which no queued
// check could see. note, when given, is asked at each paint for what else
// the test wants to know then.
class ProgressPaints : public QObject
{
public:
    struct Paint
    {
        QString title;
        QString text;
        bool cancel = false; // the window had a Cancel button
        int note = -1;
    };

    explicit ProgressPaints(std::function<int()> note = {}) : m_note(std::move(note))
    {
        qApp->installEventFilter(this);
    }
    ~ProgressPaints() override { qApp->removeEventFilter(this); }

    QList<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("progress")) {
            auto* window = static_cast<QWidget*>(watched);
            const ProgressSeen seen = seeProgress(window);
            paints.append({seen.title, seen.text,
                           window->findChild<QPushButton*>(QStringLiteral("cancel")) != nullptr,
                           m_note ? m_note() : -1});
        }
        return false;
    }

private:
    std::function<int()> m_note;
};
