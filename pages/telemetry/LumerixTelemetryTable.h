#pragma once
#include "data/IdaTypes.h"
#include "foundation/WizardFields.h"

#include <QString>

// The local table that keeps the downloaded telemetry: "Lumerix_tlm" in the connection's
// database, without a password. Its record buffer is the packed TLumerixTelemetryRec; after the
// five stored fields come the calculated channel fields "Data0" to "Data46", which have no storage
// and whose values the table's read fills from the channel table. The table's comment holds the
// mark of the server's telemetry file as decimal text.

inline const QString kTelemetryTableName = QStringLiteral("Lumerix_tlm");

// Number, Start, Stop, Time, Data (200 bytes), then "Data" + n with the caption of channel row n.
TidaFields TelemetryTableFields();
// "Number" (primary, unique) and "Time", both ascending and case-insensitive.
TidaIndices TelemetryTableIndices();
// The header: file type ftLumerixTelemetry, version 1.3, record size 214.
TidaTableInfo TelemetryTableInfo();
// Created when missing, never restructured: a table of another layout fails to open.
TidaTableOpenOptions TelemetryTableOptions();
// The browser's columns: Number hidden; Start, Stop, Time and Data never shown; then "Data" + n
// shown, 90 pixels wide and right-justified.
TWizardFields TelemetryTableColumns();
