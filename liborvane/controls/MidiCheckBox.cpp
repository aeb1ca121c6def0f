/*
 * Implements the check box control, which holds one value of -1, 0 or 1. User input (clicks, keys
 * and the descriptor's key) goes through changeValue. changeValue needs the shared byte known or
 * readable, shows the value with setValue, tells the panel, then runs updateSynth. updateSynth
 * sets mixer solo/mute flags, sends the parameter, marks a read-back and requests the group.
 * Answers arrive in OnSysex, where ReadBackOrder drops stale ones before the byte and value are
 * updated. paint draws the box, plus a tick or an M/S letter, and a label in vertical panels.
 */
#include "MidiCheckBox.h"

#include "Colors.h"
#include "Drawing.h"
#include "MidiDevice.h"
#include "Panel.h"
#include "Strings.h"
#include "Sysex.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// These are the letter colours for an active mute box (yellow) and solo box (green).
const QColor MuteLetter(255, 255, 0, 255);
const QColor SoloLetter(0, 255, 0, 255);

} // namespace

// With a null panel the button has no parent frame and the control has no device.
MidiCheckBox::MidiCheckBox(Panel* panel, const CheckInfo& descriptor)
    : MyButton(panel ? panel->frame() : nullptr), MidiCtrl(this, panel ? panel->device() : nullptr, panel),
      info(descriptor)
{
    setOption(DefaultOnEnter, false);
    setOption(HoverFace, false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setText(info.title);
    setCheckable(true);
}

MidiCheckBox::~MidiCheckBox() = default;

int MidiCheckBox::sharedData() const
{
    // The shared byte is looked up by device and parameter, so boxes of the same byte see the same
    // data.
    return m_byte.data(device(), info.param);
}

// --- value ---------------------------------------------------------------------------

bool MidiCheckBox::setValue(int v)
{
    // Rejecting -1 and repeated values keeps the panel from being re-enabled or notified for no
    // change.
    if (v == -1 || v == m_value)
        return false;
    m_value = v;
    setChecked(v == 1);
    update();
    if (!panel())
        return true;
    // A use box enables its panel only when the value is 1; 0 or any other value disables it.
    if (info.use)
        panel()->setEnabled(v == 1);
    panel()->changeEnabling(this);
    return true;
}

void MidiCheckBox::changeValue(int v)
{
    // When the shared byte is unknown and cannot be read, the change is dropped before anything is
    // shown or sent.
    if (v == -1 || v == m_value || !m_byte.readIfUnknown(device(), info.param))
        return;
    if (!setValue(v))
        return;
    if (panel())
        panel()->onValueChanged(this, m_value, 0);
    updateSynth();
}

void MidiCheckBox::updateSynth()
{
    // A box without a value is neither on nor off: nothing to set or send.
    if (m_value == -1)
        return;
    MidiDevice* midi = device();
    if (info.part != -1 && (info.solo || info.mute)) {
        // A part the device has no record of (a plug-in board part on a
        // device without boards) has no flags to set.
        if (Part* record = midi ? midi->mixPart(info.part) : nullptr) {
            if (info.solo)
                record->solo = m_value == 1;
            if (info.mute)
                record->mute = m_value == 1;
            midi->applySoloMute();
        }
    }
    // isChecked matches m_value == 1, because only setValue sets the checked state; the read-back
    // is marked only when a send happened.
    if (midi && info.param.hasAddress() && m_byte.send(midi, info.param, isChecked() ? 1 : 0))
        m_readBack.changed();
    // The group request runs even for a mixer box with no address.
    requestGroup();
}

void MidiCheckBox::MidiReceive()
{
    if (info.no_request || !device())
        return;
    requestParam(info.param);
    m_readBack.requested();
}

void MidiCheckBox::OnSysex(Sysex* message)
{
    const int data = message ? message->getParameterData(info.param) : -1;
    // A missing message gives data -1; take() decides whether this answer is current enough to
    // apply.
    if (!m_readBack.take(data))
        return;
    m_byte.receive(device(), info.param, data);
    setValue(info.param.dataToValue(data));
}

void MidiCheckBox::resetValues()
{
    // The panel's enabling and the mixer flags are deliberately left untouched.
    m_value = -1;
    setChecked(false);
    update();
}

// --- toggling -------------------------------------------------------------------------

void MidiCheckBox::onClicked()
{
    // From -1 or 0 this turns the box on (1); from 1 it turns it off (0).
    changeValue(m_value != 1 ? 1 : 0);
}

void MidiCheckBox::onKey(int key)
{
    if (!info.key.isEmpty() && key == GetKeyFromString(info.key))
        onClicked();
}

void MidiCheckBox::keyPressEvent(QKeyEvent* event)
{
    // Keys with Shift, Ctrl or Alt are ignored so that they pass on to the parent.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        onClicked();
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        event->accept();
        changeValue(1);
        return;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        event->accept();
        changeValue(0);
        return;
    default:
        event->ignore();
        return;
    }
}

// --- drawing ----------------------------------------------------------------------------

QRect MidiCheckBox::boxRect(const QRect& r) const
{
    // Both rectangles are 14 x 14, since QRect corners are inclusive: left to left+13. The
    // vertical layout puts the box at the left edge, the horizontal one insets it by 3.
    if (panel() && panel()->isVertical())
        return QRect(QPoint(r.left(), r.top() + 3), QPoint(r.left() + 13, r.top() + 16));
    return QRect(QPoint(r.left() + 3, r.top() + 2), QPoint(r.left() + 16, r.top() + 15));
}

void MidiCheckBox::paint(QPainter* p, const QRect& r)
{
    const QRect box = boxRect(r);
    DrawBox(p, box);
    ColorManager* colors = colorManager();
    if (m_value == 1) {
        // A solo or mute box shows an M or S letter instead of a tick.
        if (isNormal()) {
            DrawCheck(p, box, isGrayed() ? colors->inactiveColor() : colors->getColor(ControlTextColor), 2);
        } else {
            p->save();
            QFont font(QStringLiteral("Lucida Grande"), 9);
            font.setWeight(QFont::Bold);
            p->setFont(font);
            p->setPen(info.mute ? MuteLetter : SoloLetter);
            DrawText(p, box, info.mute ? QStringLiteral("M") : QStringLiteral("S"), true, 0);
            p->restore();
        }
    }
    // The text label is drawn only in vertical panels, at x+19, just past the box's right edge at
    // x+13.
    if (!(panel() && panel()->isVertical()))
        return;
    PrepareFont(p);
    QColor label = colors->getColor(LabelTextColor);
    // A greyed label is drawn at alpha 96 of 255.
    if (isGrayed())
        label.setAlpha(96);
    p->setPen(label);
    DrawText(p, QRect(QPoint(r.left() + 19, r.top() + 1), r.bottomRight()), text(), false, 0);
}
