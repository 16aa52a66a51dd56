#pragma once
#include "foundation/DateTime.h"
#include "pages/transfer/TransferTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The rules of the transfer project dialog, without the dialog.

// The entry that OK refuses, with its message; the first two stand on the page "Projekt", the
// others on "Připojení" (the days have no entry of their own to focus).
enum TTransferCfgEntry { tceProjectName, tceDatabase, tceInterval, tceTime, tceDays };
struct TTransferCfgRefusal
{
    TTransferCfgEntry Entry;
    QString Message;
    bool operator==(const TTransferCfgRefusal&) const = default;
};

// What OK checks.
struct TTransferCfgEntries
{
    QString ProjectName;
    QString DatabaseName;  // empty: none selected
    TTransferConnectMode ConnectMode = TTransferConnectMode::cmManually;
    double IntervalHours = 0;
    TDateTime ConnectTime;
    TCzDays ConnectDays;
};

// The first refused entry, in this order: an empty project name, no database, an interval of
// 0 for "Připojit každých", midnight or no day for "Připojit v ". Nothing when all pass.
std::optional<TTransferCfgRefusal> CheckTransferProjectEntries(const TTransferCfgEntries& Entries);

// The connect interval in the dialog's hours, and back rounded to whole seconds; hours beyond
// what the configuration holds give its largest interval.
double TransferIntervalHours(std::int32_t Seconds);
std::int32_t TransferIntervalSeconds(double Hours);

// The tables of the memo's text: one name per line (a line may also hold names separated by
// ","), each trimmed; empty names are dropped.
QStringList TransferTablesOfText(const QString& Text);
// Tables with the chosen names added at the end (a name already there, ignoring letter case,
// is not added again), or with the chosen names removed.
QStringList TransferTablesAdded(QStringList Tables, const QStringList& Chosen);
QStringList TransferTablesRemoved(QStringList Tables, const QStringList& Chosen);
