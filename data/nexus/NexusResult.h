#pragma once
#include "data/IdaErrors.h"
#include "platform/nexus/NxResult.h"

#include <QString>

// The embedded engine's result codes (platform/nexus/NxResult.h: the codes, their texts and the
// table-name check) as errors of the data-access layer.

// The layer's error number for a non-zero code (idaError for codes it does not map).
TidaErrorNumber NexusResultToIdaError(quint32 Code);
// Returns for 0; otherwise raises EidaException with the mapped number and the engine's Czech
// text of the code (NxResultUserText): the error's text reaches the console's user, whose
// messages are Czech.
void CheckNexusResult(quint32 Code);
// Raises EidaException for Number with Message as info, or with the engine's Czech text of Code
// when Message is empty (empty for Code 0). Database and table names stay empty. Nothing for
// idaNone.
void RaiseNexusError(TidaErrorNumber Number, quint32 Code, const QString& Message);

// The engine's table-name check: true when NxValidateTableName answers 0.
bool IsValidNexusTableName(const QString& Name);
