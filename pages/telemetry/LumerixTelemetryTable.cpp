/*
 * Describes the local telemetry table to the data-access layer and the browser: the stored and
 * calculated fields, two indices, the header a table must match to open, and the browser columns.
 * TelemetryTableFields and TelemetryTableColumns list the same names in the same order. Both add
 * one calculated field per row of TelemetryChannels, so the channel table sets how many fields
 * there are.
 */
#include "pages/telemetry/LumerixTelemetryTable.h"

#include "pages/telemetry/LumerixTelemetryRec.h"
#include "pages/telemetry/TelemetryChannels.h"

#include <algorithm>

TidaFields TelemetryTableFields()
{
    TidaFields Fields {TidaField::Make(QStringLiteral("Number"), QString(), idaInt32, 0, fmData,
                           QStringLiteral("Číslo")),
        TidaField::Make(
            QStringLiteral("Start"), QString(), idaBoolean, 0, fmData, QStringLiteral("Zahájení")),
        TidaField::Make(
            QStringLiteral("Stop"), QString(), idaBoolean, 0, fmData, QStringLiteral("Ukončení")),
        TidaField::Make(
            QStringLiteral("Time"), QString(), idaDateTime, 0, fmData, QStringLiteral("Čas")),
        TidaField::Make(QStringLiteral("Data"), QString(), idaByteArray,
            kTelemetryDataCount * sizeof(std::int32_t), fmData, QStringLiteral("Telemetrie"))};
    // The channel fields follow the five stored ones. Field Data n shows channel row n, not data
    // index n, because the rows are not in index order: row 4 shows index 47. Being calculated,
    // they take their values from the read rather than from the record.
    for (int Row = 0; Row < kTelemetryChannelCount; ++Row)
        Fields.push_back(TidaField::Make(QStringLiteral("Data%1").arg(Row), QString(), idaUniText,
            0, fmCalculated, TelemetryChannels[static_cast<std::size_t>(Row)].Caption));
    return Fields;
}

TidaIndices TelemetryTableIndices()
{
    return {TidaIndex::Make(QStringLiteral("Number"), QStringLiteral("Number"),
                QStringLiteral("Číslo"), true, true, false, false),
        TidaIndex::Make(QStringLiteral("Time"), QStringLiteral("Time"), QStringLiteral("Čas"),
            false, false, false, false)};
}

TidaTableInfo TelemetryTableInfo()
{
    TidaTableInfo Info;
    Info.FileType = ftLumerixTelemetry;
    Info.Version.Make(1, 3);
    Info.RecordSize = TLumerixTelemetryRec::kSize;
    return Info;
}

TidaTableOpenOptions TelemetryTableOptions()
{
    // Every layout check is on, so a table whose type, version, record size, fields or indices
    // differ is refused rather than converted.
    return {ooCanCreate, ooTestType, ooTestVersion, ooTestRecordSize, ooTestFields, ooTestIndices};
}

namespace {

// The default width of a channel's column: 90 pixels, wider where its caption needs more, so that
// the header shows every caption whole. The width counts in the font the columns were laid out
// for (8 points, about 6 pixels a character); the header fits it to its own font when it is shown.
int ChannelColumnWidth(const QString& Caption)
{
    constexpr int kWidth = 90;
    constexpr int kCharWidth = 6;
    constexpr int kInsets = 12;
    // A 20-character caption needs 20 × 6 + 12 = 132 pixels, more than 90; the 5 characters of
    // "Datum" give 42, so that column keeps 90.
    return std::max(kWidth, int(Caption.size()) * kCharWidth + kInsets);
}

}  // namespace

TWizardFields TelemetryTableColumns()
{
    TWizardFields Columns;
    const auto Column = [&Columns](const QString& Name, TWizardVisible Visible) -> TWizardField& {
        TWizardField& Field = Columns.emplace_back();
        Field.Name = Name;
        Field.Visible = Visible;
        return Field;
    };
    Column(QStringLiteral("Number"), wvHide);
    // The stored fields never appear in the browser; only the channel fields are shown.
    for (const char* Name : {"Start", "Stop", "Time", "Data"})
        Column(QString::fromLatin1(Name), wvNever);
    for (int Row = 0; Row < kTelemetryChannelCount; ++Row) {
        TWizardField& Field = Column(QStringLiteral("Data%1").arg(Row), wvShow);
        Field.Width = ChannelColumnWidth(TelemetryChannels[static_cast<std::size_t>(Row)].Caption);
        Field.Alignment = waRightJustify;
    }
    return Columns;
}
