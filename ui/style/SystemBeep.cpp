/*
 * Sounds the beep through a replaceable function held in one static slot, or through
 * QApplication::beep() while that slot is empty.
 */
#include "ui/style/SystemBeep.h"

#include <QApplication>

namespace {
TBeepFunction& BeepFunction()
{
    static TBeepFunction Function;
    return Function;
}
}  // namespace

void SetBeepFunction(TBeepFunction Function)
{
    BeepFunction() = std::move(Function);
}

void SystemBeep()
{
    if (BeepFunction())
        BeepFunction()();
    else
        QApplication::beep();
}
