#pragma once
#include "ui/SystemBeep.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

// Counts the beeps of refused input while it exists.
class TBeepCounter
{
public:
    TBeepCounter() { SetBeepFunction([this] { ++FCount; }); }
    ~TBeepCounter() { SetBeepFunction({}); }
    TBeepCounter(const TBeepCounter&) = delete;
    TBeepCounter& operator=(const TBeepCounter&) = delete;
    int Count() const { return FCount; }

private:
    int FCount = 0;
};

// The focus leaves Widget (as when the user tabs away), without depending on a window manager.
inline void LeaveWidget(QWidget* Widget)
{
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Widget, &Out);
}

inline void EnterWidget(QWidget* Widget)
{
    QFocusEvent In(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Widget, &In);
}

// Types Text into Widget one character at a time, as key presses carrying the character (any
// character, not only those with a key of their own).
inline void TypeText(QWidget* Widget, const QString& Text)
{
    for (const QChar Character : Text) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Release);
    }
}
