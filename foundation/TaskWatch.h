#pragma once
#include "foundation/Task.h"

#include <functional>

class QObject;

// Watching where work runs at once instead of as a task: RunTask runs Work inline where the
// window's thread may block (outside every task, event delivery and event loop: a program's start
// before its loop, a test's own body). A window driven only as a display drives it never gets
// there; a tool that drives the window (a test, a benchmark) uses this to find the places that
// call a handler from outside the event loop.

// Observer is told of each Work that RunTask runs at once on the window's thread outside every
// task, before it runs; null: nobody is told. Main thread.
void SetInlineWorkObserver(std::function<void(QObject* Host, TTaskKind Kind)> Observer);
