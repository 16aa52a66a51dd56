#pragma once
#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

// Puts Widget under the mouse as far as its own state goes: the window becomes the active one
// and the widget receives the mouse's enter event.
inline void GalleryHover(QWidget* Widget)
{
    QApplication::setActiveWindow(Widget->window());
    QEnterEvent Enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(Widget, &Enter);
}

// Gives Widget the keyboard focus in its window.
inline void GalleryFocus(QWidget* Widget)
{
    QApplication::setActiveWindow(Widget->window());
    Widget->setFocus(Qt::OtherFocusReason);
}
