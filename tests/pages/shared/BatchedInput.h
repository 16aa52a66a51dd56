#pragma once
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// Input that reaches a window in one batch, as a busy window thread or a remote display delivers
// it: each event is posted to the top-level window (which hands it on to the widget with the
// focus or under the pointer, as a display's input is) and nothing runs until the test lets the
// events run, so that the window handles none of the batch before all of it was given.

// A press and release of Key with Text, for the widget with the focus in Window.
inline void PostKey(QWidget& Window, Qt::Key Key, const QString& Text = QString())
{
    QWindow* Handle = Window.windowHandle();
    ASSERT_NE(Handle, nullptr) << "the window is not shown";
    for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(Handle, new QKeyEvent(Type, Key, Qt::NoModifier, Text));
}

// A click of the left button at Position of Window (in its coordinates).
inline void PostClick(QWidget& Window, QPoint Position)
{
    QWindow* Handle = Window.windowHandle();
    ASSERT_NE(Handle, nullptr) << "the window is not shown";
    const QPointF Local(Position);
    const QPointF Global = Window.mapToGlobal(Local);
    QCoreApplication::postEvent(Handle, new QMouseEvent(QEvent::MouseButtonPress, Local, Local,
        Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(Handle, new QMouseEvent(QEvent::MouseButtonRelease, Local, Local,
        Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
