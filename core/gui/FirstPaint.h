// A window's first paint, and what a program does once it is on screen.
//
// AfterFirstPaint runs an action once a window's first paint pass is done:
// the librarian closes its splash then, when its own window covers it.
//
// What a program tells about its own start when asked to: with
// ORVANE_EXIT_AFTER_PAINT set in its environment, a program writes
// "painted <peak kB>\n" to its standard output as soon as its main window
// has painted for the first time (the peak being the process's highest
// resident size so far), then ends its event loop as a quit does. The
// start-up benchmark times programs this way; without the variable nothing
// changes.
//
// Qt only, and all inline: the benchmark's bare Qt program, which links
// nothing of ours, reports through the same code.
//
// GUI thread only.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

// The variable's name.
inline constexpr const char* ExitAfterPaintVariable = "ORVANE_EXIT_AFTER_PAINT";

namespace FirstPaintDetail {

// The process's peak resident size in kB (VmHWM); -1 when unknown.
inline long long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Runs its action once, after the first paint of the window it watches;
// goes with the window, and deletes itself once it has acted.
class Watch : public QObject
{
public:
    Watch(QWidget* window, std::function<void()> action) : QObject(window), m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The window's children paint in the same pass: the action runs
            // once the whole pass is done, as a posted event ahead of any
            // posted before (a connection notice, whose handling may wait on
            // the instrument, comes after the paint but not before the
            // action).
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        const std::function<void()> action = std::move(m_action);
        deleteLater();
        if (action)
            action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace FirstPaintDetail

// The peak in kB from a program's output that holds its report; -1 when the
// output holds none.
inline long long PaintedPeakKb(const QByteArray& output)
{
    const qsizetype at = output.indexOf("painted ");
    const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
    if (end < 0)
        return -1;
    bool ok = false;
    const long long kb = output.mid(at + 8, end - at - 8).trimmed().toLongLong(&ok);
    return ok ? kb : -1;
}

// Runs action once the first paint pass of window is done (window shown or
// not yet). Nothing runs when the window goes before it has painted.
inline void AfterFirstPaint(QWidget* window, std::function<void()> action)
{
    if (window)
        window->installEventFilter(new FirstPaintDetail::Watch(window, std::move(action)));
}

// Watches window when the variable is set; call right after showing it.
inline void ExitAfterFirstPaintWhenAsked(QWidget* window)
{
    if (!window || !qEnvironmentVariableIsSet(ExitAfterPaintVariable))
        return;
    AfterFirstPaint(window, [] {
        std::printf("painted %lld\n", FirstPaintDetail::peakKb());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
