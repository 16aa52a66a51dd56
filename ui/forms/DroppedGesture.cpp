/*
 * Drop records what started a dropped gesture (the pressed buttons as a mask, the keys as a set, a
 * touch and a pen stroke as flags) and beeps for most starts. RestOf then matches each later event
 * against that record, clearing an entry when its gesture ends. Drop must therefore see a
 * gesture's first event before RestOf can claim the rest of it.
 */
#include "ui/forms/DroppedGesture.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The mouse button an event presses or releases.
Qt::MouseButton ButtonOf(const QEvent& Event)
{
    // A non-mouse event yields NoButton, which is 0, so both FButtons |= NoButton and FButtons &=
    // ~NoButton leave the mask unchanged.
    const auto* Mouse = dynamic_cast<const QMouseEvent*>(&Event);
    return Mouse ? Mouse->button() : Qt::NoButton;
}

}  // namespace

bool TDroppedGesture::RestOf(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
        FButtons &= ~Qt::MouseButtons(ButtonOf(Event));
        // The press itself is a start, not a rest: the caller decides whether to drop it.
        return false;
    case QEvent::MouseMove:
        // A move is dropped if any button it reports held was pressed while dropped. For example,
        // after a dropped left press, a move with left and right held is dropped.
        return (static_cast<const QMouseEvent&>(Event).buttons() & FButtons) != 0;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton Button = ButtonOf(Event);
        // A release of a button whose press was delivered passes. Clearing the bit below lets a
        // second release pass.
        if (!(FButtons & Button))
            return false;
        FButtons &= ~Qt::MouseButtons(Button);
        return true;
    }
    case QEvent::KeyPress: {
        const auto& Key = static_cast<const QKeyEvent&>(Event);
        if (!Key.isAutoRepeat()) {
            FKeys.remove(Key.key());
            return false;
        }
        return FKeys.contains(Key.key());
    }
    case QEvent::KeyRelease: {
        const auto& Key = static_cast<const QKeyEvent&>(Event);
        if (Key.isAutoRepeat())
            return FKeys.contains(Key.key());
        // remove returns true only if the key was recorded, so the release is dropped once and the
        // key is forgotten.
        return FKeys.remove(Key.key());
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool Rest = FTouch;
        // Updates keep the flag. An end or a cancel is still dropped but clears it.
        if (Event.type() != QEvent::TouchUpdate)
            FTouch = false;
        return Rest;
    }
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const bool Rest = FTablet;
        if (Event.type() == QEvent::TabletRelease)
            FTablet = false;
        return Rest;
    }
    default:
        return false;
    }
}

void TDroppedGesture::Drop(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
        FButtons |= ButtonOf(Event);
        QApplication::beep();
        break;
    case QEvent::MouseButtonDblClick:
        // A double click follows a press that already beeped, so it only records the button.
        FButtons |= ButtonOf(Event);
        break;
    case QEvent::KeyPress: {
        const auto& Key = static_cast<const QKeyEvent&>(Event);
        // A repeat is recorded too, so the release of a key first seen repeating is dropped.
        FKeys.insert(Key.key());
        if (!Key.isAutoRepeat())
            QApplication::beep();
        break;
    }
    case QEvent::TouchBegin:
        FTouch = true;
        QApplication::beep();
        break;
    case QEvent::TabletPress:
        FTablet = true;
        QApplication::beep();
        break;
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        QApplication::beep();
        break;
    default:
        break;
    }
}
