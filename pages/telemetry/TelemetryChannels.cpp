/*
 * Holds the channel table. Each row gives the data index a telemetry column shows, how the
 * statistics sum that index up, its caption and its alert limits. A table field maps to a channel
 * row, and from that row come the field's text, highlight and image. Rows are in display order,
 * not index order, so every lookup goes from field to row to Kind before it reads Rec.Data.
 */
#include "pages/telemetry/TelemetryChannels.h"

#include "foundation/TextForms.h"

namespace {

TTelemetryChannel MakeChannel(
    std::uint8_t Kind, TTelemetryStat Stat, const char* Caption, std::int32_t Min, std::int32_t Max)
{
    // The captions are UTF-8 literals with diacritics, so they are converted with fromUtf8.
    return TTelemetryChannel {Kind, Stat, QString::fromUtf8(Caption), Min, Max};
}

}  // namespace

// Each row is one calculated column, and a Min or Max of 0 switches that limit off. Each data
// index appears at most once; 26, 48 and 49 appear in no row.
const std::array<TTelemetryChannel, kTelemetryChannelCount> TelemetryChannels = {
    MakeChannel(0, StatMin, "Datum", 0, 0),
    MakeChannel(1, StatMin, "Začátek měření [msec]", 0, 0),
    MakeChannel(2, StatMax, "Konec měření [msec]", 0, 0),
    MakeChannel(3, StatSum, "Spotřebovaný čas procesoru [ms]", 0, 20000),
    MakeChannel(47, StatMin, "Rychlost procesoru [GHz]", 0, 20000),
    MakeChannel(46, StatMin, "Volný disk [MB]", 10000, 0),
    MakeChannel(4, StatMin, "Celková paměť [KB]", 0, 0),
    MakeChannel(5, StatMin, "Volná paměť [KB]", 10000, 0),
    MakeChannel(6, StatMax, "Využití paměti [KB]", 0, 1000000),
    MakeChannel(7, StatSum, "Zprávy (Bezpečnost)", 0, 1),
    MakeChannel(8, StatSum, "Zprávy (Chyba)", 0, 1),
    MakeChannel(9, StatSum, "Zprávy (Varování)", 0, 10),
    MakeChannel(10, StatSum, "Zprávy (Upozornění)", 0, 100),
    MakeChannel(11, StatSum, "Zprávy (Ladění)", 0, 1000),
    MakeChannel(12, StatMax, "Data: Otevřené relace", 0, 0),
    MakeChannel(13, StatMax, "Data: Otevřené složky", 0, 0),
    MakeChannel(14, StatMax, "Data: Otevřené tabulky", 0, 0),
    MakeChannel(37, StatSum, "Data: Odesláno [B]", 0, 0),
    MakeChannel(38, StatSum, "Data: Přijato [B]", 0, 0),
    MakeChannel(39, StatSum, "Data: Odesláno zpráv", 0, 0),
    MakeChannel(40, StatSum, "Data: Přijato zpráv", 0, 0),
    MakeChannel(15, StatMax, "App: Připojení klienti", 0, 100),
    MakeChannel(16, StatMax, "Sync: Aktivních projektů", 0, 0),
    MakeChannel(17, StatMax, "Sync: Připojených klientů", 0, 100),
    MakeChannel(18, StatMax, "Sync: Aktivních dotazů", 0, 5),
    MakeChannel(19, StatMax, "Sync: Stahování", 0, 4),
    MakeChannel(20, StatSum, "Sync: Vyřízených zpráv", 0, 1000),
    MakeChannel(21, StatSum, "Sync: Přijato [B]", 0, 10000000),
    MakeChannel(22, StatSum, "Sync: Odesláno [B]", 0, 10000000),
    MakeChannel(23, StatMax, "Tran: Aktivních projektů", 0, 0),
    MakeChannel(24, StatMax, "Tran: Připojených klientů", 0, 1000),
    MakeChannel(25, StatMax, "Tran: Aktivních dotazů", 0, 5),
    MakeChannel(27, StatSum, "Tran: Vyřízených zpráv", 0, 1000),
    MakeChannel(28, StatSum, "Tran: Přijato [B]", 0, 10000000),
    MakeChannel(29, StatSum, "Tran: Odesláno [B]", 0, 10000000),
    MakeChannel(30, StatMax, "Upd: Aktivních projektů", 0, 0),
    MakeChannel(31, StatMax, "Upd: Připojených klientů", 0, 100),
    MakeChannel(32, StatMax, "Upd: Aktivních dotazů", 0, 5),
    MakeChannel(33, StatMax, "Upd: Stahování", 0, 4),
    MakeChannel(34, StatSum, "Upd: Vyřízených zpráv", 0, 1000),
    MakeChannel(35, StatSum, "Upd: Přijato [B]", 0, 10000000),
    MakeChannel(36, StatSum, "Upd: Odesláno [B]", 0, 10000000),
    MakeChannel(41, StatMax, "Mobil: Připojených klientů", 0, 0),
    MakeChannel(42, StatSum, "Mobil: Vyřízených zpráv", 0, 1000),
    MakeChannel(43, StatSum, "Mobil: Zamítnutých zpráv", 0, 1),
    MakeChannel(44, StatSum, "Mobil: Přijato [B]", 0, 10000000),
    MakeChannel(45, StatSum, "Mobil: Odesláno [B]", 0, 10000000),
};

std::optional<int> TelemetryChannelOfField(int FieldIndex)
{
    // Field kTelemetryFirstChannelField + n maps to row n; a field before the first channel field
    // or past the last row has no channel.
    const int Row = FieldIndex - kTelemetryFirstChannelField;
    if (Row < 0 || Row >= kTelemetryChannelCount)
        return std::nullopt;
    return Row;
}

std::optional<QString> TelemetryDisplayValue(const TLumerixTelemetryRec& Rec, int FieldIndex)
{
    const std::optional<int> Row = TelemetryChannelOfField(FieldIndex);
    if (!Row)
        return std::nullopt;
    const std::uint8_t Kind = TelemetryChannels[*Row].Kind;
    const std::int32_t Value = Rec.Data[Kind];
    // Index 0 holds a day number shown as a date, and indices 1 and 2 hold milliseconds shown as a
    // time of day; every other value is formatted as a number.
    switch (Kind) {
    case 0:
        return DateToStr(TDateTime(Value));
    case 1:
    case 2:
        return TimeToStr(TDateTime(Value / kMillisecondsPerDay));
    default:
        return FormatNumber(Value, 3, false);
    }
}

TTelemetryHighlight TelemetryHighlight(const TLumerixTelemetryRec& Rec, int FieldIndex)
{
    const std::optional<int> Row = TelemetryChannelOfField(FieldIndex);
    if (!Row)
        return {};
    const TTelemetryChannel& Channel = TelemetryChannels[*Row];
    const std::int32_t Value = Rec.Data[Channel.Kind];
    // Both limits are inclusive: index 46 (Min 10000) turns red at 9500 and at 10000, and index 9
    // (Max 10) turns red at 10.
    if ((Channel.Min > 0 && Value <= Channel.Min) || (Channel.Max > 0 && Value >= Channel.Max))
        return {clRed, true};
    return {};
}

int TelemetryImageIndex(const TLumerixTelemetryRec& Rec, int FieldIndex)
{
    // Only the columns of rows 1 and 2 carry an image: the start image when the measurement
    // started the server, the stop image when it stopped it, and 0 when the flag is clear. Every
    // other field gets -1.
    switch (FieldIndex) {
    case kTelemetryFirstChannelField + 1:
        return Rec.Start ? kTelemetryStartImage : 0;
    case kTelemetryFirstChannelField + 2:
        return Rec.Stop ? kTelemetryStopImage : 0;
    default:
        return -1;
    }
}
