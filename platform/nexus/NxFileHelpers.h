#pragma once
// Inner workings of the engine, shared by its source files; not part of its interface.
#include <QString>

// Removes a table file and its journal; true when it is gone.
bool NxRemoveTableFile(const QString& Path);
// Puts Source in the place of Target in one step (rename), made durable.
bool NxReplaceFile(const QString& Source, const QString& Target);
