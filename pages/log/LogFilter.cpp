/*
 * Loads and saves the log page's message filter in the ini section kLogFilterSection, and turns
 * the filter into an expression. Enum sets are stored as their names joined by ", ", and a missing
 * key reads as the full set. Values that cannot be read keep their empty defaults and are reported
 * through Dropped, so the rest of the filter still applies. One builder makes both the engine's
 * expression and the text shown to the user; the two differ only in quoting.
 */
#include "pages/log/LogFilter.h"

#include "data/IdaTableHeader.h"
#include "foundation/IniFile.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "foundation/Version.h"

#include <limits>
#include <optional>
#include <span>

namespace {

const QString kSetSeparator = QStringLiteral(", ");

// Walks every ordinal below Size, so TEnumSet and TByteSet must agree on ordinals.
template <typename E, std::size_t Size> TByteSet ToByteSet(const TEnumSet<E, Size>& Set)
{
    TByteSet Result;
    for (std::size_t Ordinal = 0; Ordinal < Size; ++Ordinal)
        if (Set.Contains(E(Ordinal)))
            Result.Include(std::uint8_t(Ordinal));
    return Result;
}

template <typename E, std::size_t Size> TEnumSet<E, Size> FromByteSet(const TByteSet& Set)
{
    TEnumSet<E, Size> Result;
    for (std::size_t Ordinal = 0; Ordinal < Size; ++Ordinal)
        if (Set.Contains(std::uint8_t(Ordinal)))
            Result.Include(E(Ordinal));
    return Result;
}

template <typename E, std::size_t Size>
TEnumSet<E, Size> ReadSet(TCustomIniFile& Ini, const QString& Ident, std::span<const QString> Names)
{
    // The default is the text of the full set, so a missing key filters nothing out.
    const QString Missing = SetToText(ToByteSet(TEnumSet<E, Size>::All()), Names, kSetSeparator);
    TByteSet Set;
    TextToSet(Ini.ReadString(kLogFilterSection, Ident, Missing), Set, Names, kSetSeparator);
    return FromByteSet<E, Size>(Set);
}

// The stored thread number; nothing for a text that is no whole number or fits no unsigned
// 32-bit number (a negative one written by a signed writer is taken modulo 2^32).
std::optional<std::uint32_t> ReadThreadId(TCustomIniFile& Ini)
{
    const QString Text = Ini.ReadString(kLogFilterSection, QStringLiteral("ThreadId"), QString());
    // A missing key means no thread condition, not a dropped value.
    if (Text.isEmpty())
        return 0;
    std::int64_t Value = 0;
    // Example: "-1" passes the lower bound and becomes 4294967295, while "4294967296" and "12a"
    // give nothing.
    if (!ParseInt64(Text, Value) || Value < std::numeric_limits<std::int32_t>::min()
        || Value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(Value);
}

// The stored bound Ident (0 when missing); nothing for a text that reads as no date and time.
std::optional<TDateTime> ReadBound(TCustomIniFile& Ini, const QString& Ident)
{
    const QString Text = Ini.ReadString(kLogFilterSection, Ident, QString());
    // A missing bound reads as 0, which BuildFilter treats as no bound.
    if (Text.isEmpty())
        return TDateTime();
    const TDateTime Value = IsoToDateTime(Text);
    // The reader gives 0 for what it cannot read; only day zero's midnight is written so.
    if (Value.Value == 0 && !Text.startsWith(QStringLiteral("1899-12-30T00:00:00")))
        return std::nullopt;
    return Value;
}

// "(False)or(Field=n)..." for the members of a set that lacks some of its members, in
// parentheses; empty for the full set.
template <typename E, std::size_t Size>
QString OrdinalCondition(const TEnumSet<E, Size>& Set, const QString& Field)
{
    // The full set adds no condition.
    if (Set == TEnumSet<E, Size>::All())
        return QString();
    // "(False)" starts the chain, so an empty set gives "((False))" and matches no row. Example:
    // ordinals 0 and 2 of the field Module give "((False)or(Module=0)or(Module=2))".
    QString Part = QStringLiteral("(False)");
    for (std::size_t Ordinal = 0; Ordinal < Size; ++Ordinal)
        if (Set.Contains(E(Ordinal)))
            Part = JoinStr(
                Part, QStringLiteral("(%1=%2)").arg(Field).arg(Ordinal), QStringLiteral("or"));
    return QLatin1Char('(') + Part + QLatin1Char(')');
}

// Text is the literal's content: Quote doubles its quotes (the engine's literal), or it goes in
// as typed (display).
QString BuildFilter(const TLogFilter& Filter, bool Quote)
{
    const auto Literal = [Quote](QString Text) {
        // Example: O'Brien becomes 'O''Brien' for the engine and stays 'O'Brien' for display.
        if (Quote)
            Text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + Text + QLatin1Char('\'');
    };
    const QString And = QStringLiteral("and");
    // "(True)" starts the chain, so the result is a valid condition even when no other condition
    // is added.
    QString Result = QStringLiteral("(True)");
    Result = JoinStr(Result, OrdinalCondition(Filter.Module, QStringLiteral("Module")), And);
    Result = JoinStr(Result, OrdinalCondition(Filter.MsgType, QStringLiteral("MsgType")), And);
    // Only a positive bound adds a condition, since 0 is the unset value.
    if (Filter.FromTime.Value > 0)
        Result = JoinStr(Result,
            QStringLiteral("(\"Time\">=") + DateTimeToSqlTimestamp(Filter.FromTime)
                + QLatin1Char(')'),
            And);
    if (Filter.ToTime.Value > 0)
        Result = JoinStr(Result,
            QStringLiteral("(\"Time\"<=") + DateTimeToSqlTimestamp(Filter.ToTime)
                + QLatin1Char(')'),
            And);
    if (!Filter.Project.isEmpty())
        Result = JoinStr(Result,
            QStringLiteral("(\"Project\" like ") + Literal(Filter.Project)
                + QStringLiteral(" ignore case)"),
            And);
    if (Filter.ThreadId != 0)
        Result = JoinStr(Result, QStringLiteral("(\"ThreadId\" = %1)").arg(Filter.ThreadId), And);
    // The message is wrapped in "%" so that it matches anywhere in the text.
    if (!Filter.Msg.isEmpty())
        Result = JoinStr(Result,
            QStringLiteral("(\"Msg\" like ")
                + Literal(QLatin1Char('%') + Filter.Msg + QLatin1Char('%'))
                + QStringLiteral(" ignore case)"),
            And);
    return Result;
}

}  // namespace

TLogFilter LoadLogFilter(TCustomIniFile& Ini, QStringList* Dropped)
{
    // Dropped may be null; the captions are then discarded.
    const auto Drop = [Dropped](const char* Caption) {
        if (Dropped)
            Dropped->append(QString::fromUtf8(Caption));
    };
    TLogFilter Filter;
    Filter.Module = ReadSet<TLumerixLogModule, kLogModuleCount>(
        Ini, QStringLiteral("Modules"), LogModuleNames);
    Filter.MsgType
        = ReadSet<TMsgType, TMsgTypes::Capacity()>(Ini, QStringLiteral("MsgTypes"), MsgTypeSigns);
    Filter.Project = Ini.ReadString(kLogFilterSection, QStringLiteral("Project"), QString());
    // Each value that fails to read keeps its TLogFilter default and adds its caption.
    if (const std::optional<std::uint32_t> ThreadId = ReadThreadId(Ini))
        Filter.ThreadId = *ThreadId;
    else
        Drop("Vlákno");
    if (const std::optional<TDateTime> From = ReadBound(Ini, QStringLiteral("FromTime")))
        Filter.FromTime = *From;
    else
        Drop("Od");
    if (const std::optional<TDateTime> To = ReadBound(Ini, QStringLiteral("ToTime")))
        Filter.ToTime = *To;
    else
        Drop("Do");
    Filter.Msg = Ini.ReadString(kLogFilterSection, QStringLiteral("Msg"), QString());
    return Filter;
}

void SaveLogFilter(TCustomIniFile& Ini, const TLogFilter& Filter)
{
    Ini.WriteString(kLogFilterSection, QStringLiteral("Modules"),
        SetToText(ToByteSet(Filter.Module), LogModuleNames, kSetSeparator));
    Ini.WriteString(kLogFilterSection, QStringLiteral("MsgTypes"),
        SetToText(ToByteSet(Filter.MsgType), MsgTypeSigns, kSetSeparator));
    Ini.WriteString(kLogFilterSection, QStringLiteral("Project"), Filter.Project);
    // ThreadId is unsigned, so it is written as a non-negative number that ReadThreadId accepts
    // back.
    Ini.WriteInt64(kLogFilterSection, QStringLiteral("ThreadId"), Filter.ThreadId);
    Ini.WriteDateTime(kLogFilterSection, QStringLiteral("FromTime"), Filter.FromTime);
    Ini.WriteDateTime(kLogFilterSection, QStringLiteral("ToTime"), Filter.ToTime);
    Ini.WriteString(kLogFilterSection, QStringLiteral("Msg"), Filter.Msg);
}

QString LogFilterDroppedText(const QStringList& Dropped)
{
    // One dropped value gets the singular sentence; more get the plural, with the captions joined.
    if (Dropped.size() == 1)
        return QStringLiteral("Uložený filtr zpráv má chybnou hodnotu „%1“, filtr ji vynechává. "
                              "Ostatní podmínky filtru platí.")
            .arg(Dropped.first());
    return QStringLiteral("Uložený filtr zpráv má chybné hodnoty „%1“, filtr je vynechává. "
                          "Ostatní podmínky filtru platí.")
        .arg(Dropped.join(QStringLiteral("“, „")));
}

QString LogFilterExpression(const TLogFilter& Filter)
{
    return BuildFilter(Filter, true);
}

QString LogFilterDisplayText(const TLogFilter& Filter)
{
    return BuildFilter(Filter, false);
}
