// Whether a window is wide enough for its title to be shown whole, as a
// common desktop's window manager draws the title bar: the title in a bold
// face, centred between the window's icon and three buttons of 24 pixels on
// either side. The offscreen platform draws no frame, so the check is made
// from the window's width and the font's metrics. Header-only.
#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace TitleBars {

// The title as the bar would show it in the window's width: elided in the
// middle where it does not fit.
inline QString shownTitle(const QWidget* window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int frameItems = 2 * 4 * 24;
    return QFontMetrics(font).elidedText(window->windowTitle(), Qt::ElideMiddle, window->width() - frameItems);
}

inline bool titleShownWhole(const QWidget* window)
{
    return shownTitle(window) == window->windowTitle();
}

} // namespace TitleBars
