// Whether a box (a message box, a chooser) shows whole, as a user reads it:
// as large as its layout needs at the width it has (its least size, and the
// height its wrapped text takes at that width), its text and its buttons
// inside it and not cut, and its title whole in the frame (TitleBars.h).
// Header-only.
#pragma once

#include "TitleBars.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

namespace BoxWhole {

// What keeps the box from showing whole, one line each; empty when it
// shows whole.
inline QStringList problems(const QWidget* box)
{
    QStringList found;
    const auto size = [](const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    if (QLayout* layout = box->layout()) {
        QSize needs = layout->totalMinimumSize();
        if (layout->hasHeightForWidth())
            needs.setHeight(qMax(needs.height(), layout->totalHeightForWidth(box->width())));
        if (box->width() < needs.width() || box->height() < needs.height())
            found << QStringLiteral("%1, its content needs %2").arg(size(box->size()), size(needs));
    }
    const auto inside = [&](const QWidget* part, const QString& name) {
        const QRect where(part->mapTo(box, QPoint(0, 0)), part->size());
        if (!box->rect().contains(where))
            found << QStringLiteral("%1 at %2,%3 %4 lies outside the box's %5")
                         .arg(name)
                         .arg(where.x())
                         .arg(where.y())
                         .arg(size(where.size()), size(box->size()));
    };
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text().isEmpty() || !label->isVisibleTo(box))
            continue;
        const QString name = QStringLiteral("text \"%1\"").arg(label->text().left(24));
        inside(label, name);
        const QSize least = label->minimumSizeHint();
        const int height = label->wordWrap() ? label->heightForWidth(label->width()) : least.height();
        if (label->height() < height || (!label->wordWrap() && label->width() < least.width()))
            found << QStringLiteral("%1 cut to %2").arg(name, size(label->size()));
    }
    const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
    for (const QAbstractButton* button : buttons) {
        if (!button->isVisibleTo(box))
            continue;
        const QString name = QStringLiteral("button \"%1\"").arg(button->text());
        inside(button, name);
        const QSize least = button->minimumSizeHint();
        if (button->width() < least.width() || button->height() < least.height())
            found << QStringLiteral("%1 cut to %2").arg(name, size(button->size()));
    }
    if (!TitleBars::titleShownWhole(box))
        found << QStringLiteral("title shown as \"%1\"").arg(TitleBars::shownTitle(box));
    return found;
}

} // namespace BoxWhole
