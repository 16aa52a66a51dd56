#include "pages/telemetry/LumerixTelemetryTable.h"

#include "pages/telemetry/LumerixTelemetryRec.h"
#include "pages/telemetry/TelemetryChannels.h"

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
    return {ooCanCreate, ooTestType, ooTestVersion, ooTestRecordSize, ooTestFields, ooTestIndices};
}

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
    for (const char* Name : {"Start", "Stop", "Time", "Data"})
        Column(QString::fromLatin1(Name), wvNever);
    for (int Row = 0; Row < kTelemetryChannelCount; ++Row) {
        TWizardField& Field = Column(QStringLiteral("Data%1").arg(Row), wvShow);
        Field.Width = 90;
        Field.Alignment = waRightJustify;
    }
    return Columns;
}
