/*
 * Edits a range with a low end and a high end, each its own parameter (info.low, info.high), shown
 * as two texts over a keyboard or a dotted bar. A user change goes through changeValue: clamped,
 * shown by setLowValue or setHighValue, then committed, meaning written to that end's bound
 * variable, reported to the panel with index 0 or 1, sent and requested back. Values from the
 * instrument reach only setLowValue and setHighValue, and each end has its own ReadBackOrder, so
 * an answer older than that end's latest change is dropped. With no_reverse, moving one end past
 * the other drags the other along.
 */
#include "MidiRange.h"

#include "Colors.h"
#include "Drawing.h"
#include "MidiClient.h"
#include "MidiDevice.h"
#include "MidiMessage.h"
#include "MidiTypes.h"
#include "Panel.h"
#include "Piano.h"
#include "Strings.h"
#include "Sysex.h"
#include "ValueSteps.h"
#include "VarArgs.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

MidiRange::MidiRange(::Panel* panel, const RangeInfo& from)
    : MyCtrl(panel ? panel->frame() : nullptr), MidiCtrl(this, panel ? panel->device() : nullptr, panel),
      info(from)
{
    setFocusPolicy(Qt::StrongFocus);
    updateDisplay();
}

MidiRange::~MidiRange() = default;

// --- values ------------------------------------------------------------------

void MidiRange::resetValues()
{
    m_low = -1;
    m_high = -1;
    updateDisplay();
}

bool MidiRange::setLowValue(int v)
{
    // A refused value (-1, or a low variable bound to null) leaves both the value and any learning
    // untouched.
    if (v == -1 || m_lowVariable.isNull())
        return false;
    // Learning ends before the unchanged check, so a value equal to the current one still stops
    // the blinking.
    stopWaiting();
    if (v == m_low)
        return false;
    m_low = v;
    // With no_reverse, low 60 over a high of 50 lifts the high end to 60 too. A high end still at
    // -1 is always lifted, because any value is above it.
    if (info.no_reverse && v > m_high)
        m_high = v;
    updateDisplay();
    return true;
}

bool MidiRange::setHighValue(int v)
{
    if (v == -1 || m_highVariable.isNull())
        return false;
    stopWaiting();
    if (v == m_high)
        return false;
    m_high = v;
    if (info.no_reverse && v < m_low)
        m_low = v;
    updateDisplay();
    return true;
}

// For the low end with range 0..127, v = 130 is clamped to 127 before anything is shown or sent.
void MidiRange::changeValue(bool low, int v)
{
    const ParamInfo& p = *param(low);
    Limit(v, p.min, p.max);
    // Read before setValue, because setValue may push the other end. Example with no_reverse: low
    // 40, high 50, low changed to 60; high becomes 60, differs from 50, and is committed as well.
    const int otherBefore = value(!low);
    if (!setValue(low, v))
        return;
    commit(low);
    // no_reverse pushed the other end along: the instrument must hold it too.
    // An end that had no value yet was only filled in for the display; the
    // instrument's own value of it is not known, so it is left alone.
    if (otherBefore != -1 && value(!low) != otherBefore)
        commit(!low);
}

void MidiRange::commit(bool low)
{
    VarPointer& variable = low ? m_lowVariable : m_highVariable;
    // The panel is told the value as read back through the variable, not m_low or m_high directly.
    variable = value(low);
    if (Panel* owner = panel())
        owner->onValueChanged(this, int(variable), low ? 0 : 1);
    updateSynth(low);
}

// The defaults open the range fully: the low end goes to its minimum and the high end to its
// maximum.
void MidiRange::changeToDefaultValue(bool low)
{
    changeValue(low, low ? info.low.min : info.high.max);
}

void MidiRange::changeToDefaultValues()
{
    changeToDefaultValue(true);
    changeToDefaultValue(false);
}

// A null variable blanks both ends, not only the low one. A real variable is shown without being
// sent or reported.
void MidiRange::setLowVariable(void* address, int size)
{
    m_lowVariable.init(address, size);
    if (m_lowVariable.isNull())
        resetValues();
    else
        setLowValue(int(m_lowVariable));
}

void MidiRange::setHighVariable(void* address, int size)
{
    m_highVariable.init(address, size);
    if (m_highVariable.isNull())
        resetValues();
    else
        setHighValue(int(m_highVariable));
}

void MidiRange::updateSynth(bool low)
{
    MidiDevice* dev = device();
    const int data = value(low);
    if (!dev || data == -1)
        return;
    // The change is followed by a request for the same parameter, and the end's read-back is
    // marked changed. Until that answer comes, setValue skips answers to earlier requests for this
    // end.
    dev->paramChange(*param(low), data);
    dev->paramRequest(*param(low));
    readBack(low).changed();
}

void MidiRange::updateDisplay()
{
    // paint splits this text at the bar to draw each end in its own half.
    const QString text =
        VarArgs::format("%s|%s", info.low.displayValue(m_low), info.high.displayValue(m_high));
    setText(text);
    updateAccessibility(text);
}

// --- requests and incoming messages ------------------------------------------

void MidiRange::MidiReceive()
{
    // Both ends are requested, and each end's ReadBackOrder learns of its own request.
    if (info.no_request || !device())
        return;
    requestParam(info.low);
    m_lowReadBack.requested();
    requestParam(info.high);
    m_highReadBack.requested();
}

void MidiRange::OnSysex(Sysex* message)
{
    if (!message)
        return;
    const int low = message->getParameterData(info.low);
    const int high = message->getParameterData(info.high);
    // Each end takes its own answers: a message may hold both, one of them
    // older than that end's latest change.
    if (m_lowReadBack.take(low))
        setLowValue(low);
    if (m_highReadBack.take(high))
        setHighValue(high);
}

void MidiRange::OnMidiMessage(const MidiMessage& message)
{
    // Only a note-on while one end is learning counts; a parameter marked for both note and
    // velocity ends up with the velocity.
    if ((!m_waitingLow && !m_waitingHigh) || !message.isNoteOn())
        return;
    const int note = message.data1;
    const int velocity = message.data2;
    if (m_waitingLow) {
        if (info.low.note)
            changeLowValue(note);
        if (info.low.velocity)
            changeLowValue(velocity);
    }
    if (m_waitingHigh) {
        if (info.high.note)
            changeHighValue(note);
        if (info.high.velocity)
            changeHighValue(velocity);
    }
}

// --- learning ------------------------------------------------------------------

void MidiRange::startWaiting(bool low)
{
    // Stopping first clears the other end's wait, so at most one end learns at a time.
    stopWaiting();
    (low ? m_waitingLow : m_waitingHigh) = true;
    m_blinkTimer.start(BlinkMs, this);
    // The blink starts in its dark half, so the waiting end's text disappears at once.
    m_blinkOn = false;
    update();
}

void MidiRange::stopWaiting()
{
    if (!m_waitingLow && !m_waitingHigh)
        return;
    m_blinkTimer.stop();
    m_waitingLow = false;
    m_waitingHigh = false;
    update();
}

void MidiRange::onTextEntry()
{
    if (!m_waitingLow && !m_waitingHigh)
        return;
    // Only one end can be waiting, so m_waitingLow alone picks it. Text that parses outside the
    // range is dropped, and the typed text is cleared either way.
    const bool low = m_waitingLow;
    const ParamInfo& p = *param(low);
    const int v = p.parseText(m_typedText);
    m_typedText.clear();
    if (v >= p.min && v <= p.max)
        changeValue(low, v);
}

void MidiRange::timerEvent(QTimerEvent* event)
{
    // The blink and the typing timers are told apart by id; each event matches at most one of
    // them.
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_blinkOn = !m_blinkOn;
        update();
    }
    if (event->timerId() == m_textTimer.timerId()) {
        m_textTimer.stop();
        onTextEntry();
    }
}

// --- keys, wheel and mouse -------------------------------------------------------

void MidiRange::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;

    // Typed digits or a note name for the end waited for. Only printable
    // characters count, so Escape and the like never spoil the text.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) &&
        (m_waitingLow || m_waitingHigh)) {
        const QString text = event->text();
        if (!text.isEmpty() && IsPrintable(text.at(0).unicode())) {
            m_typedText += text;
            m_textTimer.start(TypingMs, this);
        }
    }

    if (canLearn()) {
        if (key == Qt::Key_Escape) {
            stopWaiting();
            // Escape is ignored after stopping the wait, so it still reaches the window around the
            // control.
            event->ignore();
            return;
        }
        if (key == Qt::Key_F2) {
            // F2 switches learning between the ends: low when nothing or the high end is waiting,
            // high when the low end is.
            startWaiting(!m_waitingLow);
            event->accept();
            return;
        }
    }
    // Control combinations are left to shortcuts elsewhere.
    if (mods & Qt::ControlModifier) {
        event->ignore();
        return;
    }

    // Shift moves the high end, and no modifier moves the low end. At -1, Up gives 0, which
    // changeValue clamps into range.
    const bool low = !shift;
    const ParamInfo& p = *param(low);
    const int v = value(low);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        changeValue(low, v + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        changeValue(low, v - 1);
        break;
    // Home goes to the maximum and End to the minimum.
    case Qt::Key_Home:
        changeValue(low, p.max);
        break;
    case Qt::Key_End:
        changeValue(low, p.min);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool up = key == Qt::Key_PageUp;
        // At the end the page key moves toward, the key is ignored rather than sending an
        // unchanged value.
        if (v == (up ? p.max : p.min)) {
            event->ignore();
            return;
        }
        changeValue(low, GridPoint(v, p.min, p.max, up));
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void MidiRange::wheelEvent(QWheelEvent* event)
{
    // The wheel takes focus first, so a later key press goes to this control.
    setFocus(Qt::OtherFocusReason);
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const bool low = !(event->modifiers() & Qt::ShiftModifier);
    // Each wheel event is one step, whatever the size of its delta.
    changeValue(low, value(low) + (delta > 0 ? 1 : -1));
    event->accept();
}

void MidiRange::mousePressEvent(QMouseEvent* event)
{
    stopWaiting();
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        // A press on the bar sets the end to the value under the pointer; Shift picks the high
        // end.
        if (hitRect().contains(pos)) {
            const bool low = !(event->modifiers() & Qt::ShiftModifier);
            const ParamInfo& p = *param(low);
            changeValue(low, PointToValue(pos, hitRect(), p.min, p.max, true));
            m_dragMode = DragSlider;
        } else {
            // Outside the bar, the half pressed picks the end, and the value follows the pointer's
            // travel while the pointer stays hidden.
            const bool low = pos.x() < (width() - 1) / 2;
            const ParamInfo& p = *param(low);
            m_dragMode = low ? DragLow : DragHigh;
            // The global press position, where stopDragging puts the pointer back after a relative
            // drag.
            m_dragAnchor = QCursor::pos();
            m_pointer.hide();
            m_changer.start(value(low), p.min, p.max, true, low ? p.min : p.max);
        }
    }
    MyCtrl::mousePressEvent(event);
}

void MidiRange::mouseMoveEvent(QMouseEvent* event)
{
    switch (m_dragMode) {
    case DragSlider:
        // A drag on the bar always moves the high end: press at the low end,
        // drag to the high end.
        changeValue(false,
                    PointToValue(event->position().toPoint(), hitRect(), info.high.min, info.high.max, true));
        break;
    case DragLow:
    case DragHigh:
        m_pointer.hide();
        changeValue(m_dragMode == DragLow, m_changer.move());
        break;
    default:
        break;
    }
}

void MidiRange::mouseReleaseEvent(QMouseEvent*)
{
    stopDragging();
}

void MidiRange::mouseDoubleClickEvent(QMouseEvent*)
{
    changeToDefaultValues();
}

void MidiRange::stopDragging()
{
    // Only a relative drag hid the pointer, so only then is it shown and moved back.
    if (m_dragMode == DragLow || m_dragMode == DragHigh) {
        m_pointer.show();
        MoveMouse(m_dragAnchor);
    }
    setCursor(Qt::ArrowCursor);
    m_dragMode = NoDrag;
}

void MidiRange::focusOutEvent(QFocusEvent* event)
{
    // Losing focus ends both learning and any drag, so neither outlives the control's focus.
    stopWaiting();
    stopDragging();
    MyCtrl::focusOutEvent(event);
}

void MidiRange::contextMenuEvent(QContextMenuEvent* event)
{
    // The right click opens no menu: it starts learning for the half clicked.
    if (canLearn() && rect().contains(event->pos()))
        startWaiting(event->pos().x() < (width() - 1) / 2);
}

// --- drawing -------------------------------------------------------------------

QRect MidiRange::sliderRect() const
{
    const int w = width();
    const int h = height();
    // Keyboard look: 31 pixels left and right for the end texts. Classic look: a strip three
    // pixels high near the bottom.
    if (info.piano)
        return QRect(QPoint(31, 4), QPoint(w - 32, h - 5));
    if (info.classic)
        return QRect(QPoint(3, h - 6), QPoint(w - 4, h - 4));
    // Without a set space, a 200-wide control gets a bar from x 30 to x 169.
    const int space = info.space != 0 ? info.space : 29;
    return QRect(QPoint(space + 1, 5), QPoint(w - 2 - space, h - 6));
}

void MidiRange::paint(QPainter* p, const QRect& r)
{
    DrawBox(p, r);
    const ColorManager* colors = colorManager();
    const QColor line = colors->lineColor();
    const bool grayed = isGrayed();
    if (info.piano) {
        const QColor marked = grayed ? GetColor(line, 0, 1.15) : QColor(255, 255, 224);
        const QColor markedBlack = grayed ? GetColor(GetColor(line, 0, 0.75), 0, 1.1) : QColor(0, 0, 0);
        const QColor black = GetColor(line, 0, grayed ? 0.75 : 0.65);
        // The keys from m_low to m_high are marked on a keyboard of all 128 notes.
        DrawPiano(p, sliderRect(), 2, m_low, m_high, marked, markedBlack, 0, 127, line, black, true);
    } else {
        const QColor fill = grayed ? colors->inactiveColor() : QColor(200, 190, 242);
        DottedFill(p, sliderRect(), line, fill, info.low.min, info.low.max, m_low, m_high, 1,
                   info.classic ? 0 : 1);
    }

    // Texts are drawn only once both ends have a value.
    if (m_low == -1 || m_high == -1)
        return;
    // An end's text holding a bar itself cannot be told apart: drawn not at all.
    const QStringList parts = text().split(QLatin1Char('|'));
    if (parts.size() != 2)
        return;
    QRect left;
    QRect right;
    const QRect area = r.adjusted(3, 1, -3, -1);
    SplitRect(area, area.width() / 2, false, left, right);
    PrepareFont(p);
    // During the dark half of a blink, the waiting end's text is left out while the other end
    // still shows.
    const QString lowText = m_waitingLow && !m_blinkOn ? QString() : parts.at(0);
    const QString highText = m_waitingHigh && !m_blinkOn ? QString() : parts.at(1);
    ::DrawText(p, left, lowText, false, 0);
    DrawTextR(p, right, highText, 0);
}
