/*
 * Start records the first event of a gesture: its buttons as a mask, its keys as a set, a touch
 * and a pen stroke as flags. RestOf matches later events to that record and clears each entry at
 * its gesture's end. Neither beeps: BeepsWhenDropped decides that separately, so the same keeper
 * serves both dropped and delivered input.
 */
#include "ui/forms/GestureRest.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The mouse button an event presses or releases.
Qt::MouseButton ButtonOf(const QEvent& Event)
{
    // A non-mouse event gives NoButton, which is 0 and leaves the mask unchanged under |= or &= ~.
    const auto* Mouse = dynamic_cast<const QMouseEvent*>(&Event);
    return Mouse ? Mouse->button() : Qt::NoButton;
}

}  // namespace

void TGestureRest::Start(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        FButtons |= ButtonOf(Event);
        break;
    case QEvent::KeyPress:
        // Repeats are inserted as well, so a key first seen while repeating still has its release
        // matched.
        FKeys.insert(static_cast<const QKeyEvent&>(Event).key());
        break;
    case QEvent::TouchBegin:
        FTouch = true;
        break;
    case QEvent::TabletPress:
        FTablet = true;
        break;
    default:
        break;
    }
}

bool TGestureRest::RestOf(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
        FButtons &= ~Qt::MouseButtons(ButtonOf(Event));
        return false;
    case QEvent::MouseMove:
        // A move counts if any button it reports held is in the record. For example, after a
        // started left press, a move with left and right held counts.
        return (static_cast<const QMouseEvent&>(Event).buttons() & FButtons) != 0;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton Button = ButtonOf(Event);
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
        // remove is true only for a recorded key, so the release is claimed once, then forgotten.
        return FKeys.remove(Key.key());
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool Rest = FTouch;
        // An update keeps the touch going; an end or a cancel is still claimed but clears the
        // flag.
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

bool BeepsWhenDropped(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        return true;
    case QEvent::KeyPress:
        // A repeat of a held key would beep at its autorepeat rate, so only the first press beeps.
        return !static_cast<const QKeyEvent&>(Event).isAutoRepeat();
    default:
        return false;
    }
}
