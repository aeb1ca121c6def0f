// Runs a check at a window's first paint and keeps its answer: what held
// while the window was first drawn (the edit buffer not read yet, the splash
// still up). Header-only.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>
#include <utility>

class PaintWitness : public QObject
{
public:
    PaintWitness(QWidget& window, std::function<bool()> check) : m_check(std::move(check))
    {
        window.installEventFilter(this);
    }
    bool painted = false;
    bool held = false; // what the check said then

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            held = m_check();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<bool()> m_check;
};
