#pragma once
#include <QCursor>
#include <QGuiApplication>

// The hourglass cursor for the life of the guard; the previous cursor comes back also after an
// error. Main thread.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
