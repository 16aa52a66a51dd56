/*
 * Holds the rules of the transfer project dialog. CheckTransferProjectEntries returns the first
 * refused entry in a fixed order. It uses TransferIntervalSeconds, so the same rounding decides
 * both whether an interval counts as zero and what would be stored. The table helpers parse the
 * memo text and add or remove chosen names. Adding compares names by NameKey; removing compares
 * names exactly.
 */
#include "pages/transfer/TransferProjectCfgRules.h"

#include "foundation/TextRules.h"

#include <QSet>

#include <cmath>
#include <limits>
#include <utility>

std::optional<TTransferCfgRefusal> CheckTransferProjectEntries(const TTransferCfgEntries& Entries)
{
    if (Entries.ProjectName.isEmpty())
        return TTransferCfgRefusal {tceProjectName, QStringLiteral("Jméno projektu musí být zadáno!")};
    if (Entries.DatabaseName.isEmpty())
        return TTransferCfgRefusal {tceDatabase, QStringLiteral("Databáze musí být zadána!")};
    // The interval is tested after rounding to whole seconds: 0.0001 hours is 0.36 s, which rounds
    // to 0 and is refused.
    if (Entries.ConnectMode == TTransferConnectMode::cmInterval
        && TransferIntervalSeconds(Entries.IntervalHours) == 0)
        return TTransferCfgRefusal {tceInterval, QStringLiteral("Interval připojení nezadán!")};
    if (Entries.ConnectMode == TTransferConnectMode::cmAtTime) {
        // ConnectTime.Value is a fraction of a day: 02:00 is 2/24 × kSecondsPerDay = 7200 s.
        // Anything that rounds below one second counts as midnight and is refused.
        if (std::lround(Entries.ConnectTime.Value * double(kSecondsPerDay)) == 0)
            return TTransferCfgRefusal {tceTime, QStringLiteral("Čas připojení nezadán!")};
        // The days are checked only in the at-time mode; other modes ignore them.
        if (Entries.ConnectDays.IsEmpty())
            return TTransferCfgRefusal {tceDays, QStringLiteral("Není vybrán ani jeden den v týdnu!")};
    }
    return std::nullopt;
}

double TransferIntervalHours(std::int32_t Seconds)
{
    // For example, 3600 s gives 1.0 and 5400 s gives 1.5 hours.
    return double(Seconds) / 3600.0;
}

std::int32_t TransferIntervalSeconds(double Hours)
{
    // For example, 1.5 hours gives 5400 s, and 0.9999 hours (3599.64 s) rounds to 3600.
    const double Seconds = std::round(Hours * 3600.0);
    // NaN, infinities, zero and negative hours all give 0, which the entry check refuses.
    if (!std::isfinite(Seconds) || Seconds <= 0)
        return 0;
    // Clamps to the type's range: 1,000,000 hours is 3.6e9 s, which exceeds 2147483647 and so
    // gives that maximum.
    if (Seconds >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(Seconds);
}

QStringList TransferTablesOfText(const QString& Text)
{
    QStringList Tables;
    // Splits on newlines, then on commas: "a, b\n\n c" gives a, b and c. A trailing '\r' from CRLF
    // text is removed by trimming.
    for (const QString& Line : Text.split(QLatin1Char('\n')))
        for (const QString& Name : Line.split(QLatin1Char(',')))
            if (const QString Trimmed = Name.trimmed(); !Trimmed.isEmpty())
                Tables << Trimmed;
    return Tables;
}

QStringList TransferTablesAdded(QStringList Tables, const QStringList& Chosen)
{
    // Listed holds the keys of the names already in the list and of those added during the loop,
    // so a name repeated within Chosen is also added only once.
    QSet<QString> Listed;
    Listed.reserve(Tables.size() + Chosen.size());
    for (const QString& Name : Tables)
        Listed.insert(NameKey(Name));
    for (const QString& Name : Chosen) {
        QString Key = NameKey(Name);
        if (Listed.contains(Key))
            continue;
        Listed.insert(std::move(Key));
        // The chosen spelling is appended, not its key.
        Tables << Name;
    }
    return Tables;
}

QStringList TransferTablesRemoved(QStringList Tables, const QStringList& Chosen)
{
    // The chosen names are names of the list: they match as they stand.
    const QSet<QString> Removed(Chosen.begin(), Chosen.end());
    // Matching is exact and case-sensitive, and every occurrence of a chosen name is removed.
    Tables.removeIf([&](const QString& Name) { return Removed.contains(Name); });
    return Tables;
}
