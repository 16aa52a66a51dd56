/*
 * Gives TCustomIniFile its typed reads and writes as text conversions over the derived class's
 * ReadString and WriteString, and its existence and nesting queries over ReadSection and
 * ReadSections. TcfgIniFileWrapper overrides the typed operations so that each one goes straight
 * to the TCfgStorage it borrows, in that store's own conversions rather than the text forms here.
 * Its listing, erasing and flushing operations only log a refusal. Because SectionExists goes
 * through ReadSection, on the wrapper it never finds anything, while the wrapper's ValueExists
 * asks the store directly.
 */
#include "foundation/IniFile.h"

#include "foundation/CfgStorage.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <QByteArray>
#include <QRegularExpression>

TCustomIniFile::TCustomIniFile(const QString& FileName)
    : FFileName(FileName)
{
}

std::int32_t TCustomIniFile::ReadInteger(
    const QString& Section, const QString& Ident, std::int32_t Default)
{
    // The empty default means a missing value and an unreadable one both reach IntOrDefault as
    // text with no number, and both yield Default.
    return IntOrDefault(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

std::int64_t TCustomIniFile::ReadInt64(
    const QString& Section, const QString& Ident, std::int64_t Default)
{
    return Int64OrDefault(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInt64(const QString& Section, const QString& Ident, std::int64_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    // Default goes in as 1 or 0, so a missing value comes back as Default; a stored "2" or "-1"
    // reads as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TCustomIniFile::ReadBinaryStream(const QString& Section, const QString& Name, TStream& Value)
{
    // The count is measured from this starting position. For example, with Value at position 10 of
    // a 20-byte stream and 3 bytes read, the size stays 20 and the result is 10, not 3.
    const std::int64_t Start = Value.GetPosition();
    const QString Text = ReadString(Section, Name, QString());
    // Static, so the pattern is compiled once. The anchors require the whole text to be digit
    // pairs, so "ABC" (an odd length) reads as nothing, and an empty text matches with zero pairs
    // and yields an empty array.
    static const QRegularExpression HexPairs(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    // Text that is not hexadecimal digit pairs counts as no value.
    const QByteArray Bytes
        = HexPairs.match(Text).hasMatch() ? QByteArray::fromHex(Text.toLatin1()) : QByteArray();
    if (!Bytes.isEmpty())
        Value.Write(Bytes.constData(), Bytes.size());
    return static_cast<int>(Value.GetSize() - Start);
}

void TCustomIniFile::WriteBinaryStream(const QString& Section, const QString& Name, TStream& Value)
{
    // The buffer is sized to the whole stream, and the stream is rewound because the whole content
    // is stored whatever Value's position was. The truncate keeps only what Read returned, so a
    // short read adds no zero bytes. The bytes 0x0A 0xFF are written as "0AFF".
    QByteArray Bytes(static_cast<qsizetype>(Value.GetSize()), '\0');
    Value.Seek(0, soBeginning);
    Bytes.truncate(static_cast<qsizetype>(Value.Read(Bytes.data(), Bytes.size())));
    WriteString(Section, Name, QString::fromLatin1(Bytes.toHex().toUpper()));
}

TDateTime TCustomIniFile::ReadDate(const QString& Section, const QString& Name, TDateTime Default)
{
    const QString Text = ReadString(Section, Name, QString());
    // Only an empty text gives Default; any other text goes to the ISO parser.
    return Text.isEmpty() ? Default : IsoToDate(Text);
}

TDateTime TCustomIniFile::ReadDateTime(
    const QString& Section, const QString& Name, TDateTime Default)
{
    const QString Text = ReadString(Section, Name, QString());
    return Text.isEmpty() ? Default : IsoToDateTime(Text);
}

TDateTime TCustomIniFile::ReadTime(const QString& Section, const QString& Name, TDateTime Default)
{
    const QString Text = ReadString(Section, Name, QString());
    return Text.isEmpty() ? Default : IsoToTime(Text);
}

double TCustomIniFile::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    double Value = 0;
    // Value is returned only when ParseFloat reports success; otherwise the result is Default.
    return ParseFloat(ReadString(Section, Name, QString()), Value) ? Value : Default;
}

void TCustomIniFile::WriteDate(const QString& Section, const QString& Name, TDateTime Value)
{
    // DateOf drops the time of day, so only the date part is written.
    WriteString(Section, Name, DateToIso(DateOf(Value)));
}

void TCustomIniFile::WriteDateTime(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteString(Section, Name, DateTimeToIso(Value, false));
}

void TCustomIniFile::WriteTime(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteString(Section, Name, TimeToIso(Value));
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, FloatToText(Value));
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident)
{
    QStringList Idents;
    ReadSection(Section, Idents);
    // Each call lists the whole section and compares the identifiers without regard to letter
    // case.
    for (const QString& Name : Idents) {
        if (AnsiSameText(Name, Ident))
            return true;
    }
    return false;
}

bool TCustomIniFile::SectionExists(const QString& Section)
{
    QStringList Idents;
    ReadSection(Section, Idents);
    return !Idents.isEmpty();
}

void TCustomIniFile::ReadSections(const QString& Section, QStringList& Strings)
{
    QStringList All;
    ReadSections(All);
    // The trailing "\" keeps "Db" from matching the sibling "Dbx", and the size test leaves out
    // "Db\" itself. For Section "Db", the sections "Db\Main", "DB\Main\Old" and "Dbx" give the
    // first two.
    const QString Parent = Section + QLatin1Char('\\');
    for (const QString& Name : All) {
        if (Name.size() > Parent.size() && AnsiSameText(Name.left(Parent.size()), Parent))
            Strings.append(Name);
    }
}

void TCustomIniFile::ReadSubSections(const QString& Section, QStringList& Strings, bool Recurse)
{
    QStringList Below;
    ReadSections(Section, Below);
    // The offset skips Section and its separator. For Section "Db" and the name "DB\Main\Old", mid
    // gives "Main\Old"; without Recurse, the first part, "Main", is kept.
    const qsizetype ParentSize = Section.size() + 1;
    for (const QString& Name : Below) {
        QString Relative = Name.mid(ParentSize);
        if (!Recurse)
            Relative = Relative.section(QLatin1Char('\\'), 0, 0);
        // An empty relative name is never added. Duplicates are checked against everything already
        // in Strings, including the caller's own entries, without regard to letter case, so "Main"
        // and "MAIN" appear once.
        bool Listed = Relative.isEmpty();
        for (const QString& Other : Strings)
            Listed = Listed || AnsiSameText(Other, Relative);
        if (!Listed)
            Strings.append(Relative);
    }
}

TcfgIniFileWrapper::TcfgIniFileWrapper(TCfgStorage& Owner)
    : FCfgStorage(Owner)
{
}

void TcfgIniFileWrapper::Refuse(const char* Operation) const
{
    // The operation name becomes part of the format text; only the class name is passed as an
    // argument for "%s".
    WriteLogFmt(mtErr,
        QStringLiteral("%s: ") + QLatin1String(Operation) + QStringLiteral(" not supported"),
        {QStringLiteral("TcfgIniFileWrapper")});
}

QString TcfgIniFileWrapper::ReadString(
    const QString& Section, const QString& Ident, const QString& Default)
{
    return FCfgStorage.ReadString(Section, Ident, Default);
}

void TcfgIniFileWrapper::WriteString(
    const QString& Section, const QString& Ident, const QString& Value)
{
    FCfgStorage.WriteString(Section, Ident, Value);
}

std::int32_t TcfgIniFileWrapper::ReadInteger(
    const QString& Section, const QString& Ident, std::int32_t Default)
{
    return FCfgStorage.ReadInteger(Section, Ident, Default);
}

void TcfgIniFileWrapper::WriteInteger(
    const QString& Section, const QString& Ident, std::int32_t Value)
{
    FCfgStorage.WriteInteger(Section, Ident, Value);
}

bool TcfgIniFileWrapper::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return FCfgStorage.ReadBoolean(Section, Ident, Default);
}

void TcfgIniFileWrapper::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    FCfgStorage.WriteBoolean(Section, Ident, Value);
}

int TcfgIniFileWrapper::ReadBinaryStream(
    const QString& Section, const QString& Name, TStream& Value)
{
    const std::int64_t Start = Value.GetPosition();
    // The store writes into Value; the count is measured from Start, in the same way as the base
    // class's version.
    FCfgStorage.ReadData(Section, Name, &Value);
    return static_cast<int>(Value.GetSize() - Start);
}

TDateTime TcfgIniFileWrapper::ReadDate(
    const QString& Section, const QString& Name, TDateTime Default)
{
    return FCfgStorage.ReadDate(Section, Name, Default);
}

TDateTime TcfgIniFileWrapper::ReadDateTime(
    const QString& Section, const QString& Name, TDateTime Default)
{
    return FCfgStorage.ReadDateTime(Section, Name, Default);
}

double TcfgIniFileWrapper::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    return FCfgStorage.ReadFloat(Section, Name, Default);
}

TDateTime TcfgIniFileWrapper::ReadTime(
    const QString& Section, const QString& Name, TDateTime Default)
{
    return FCfgStorage.ReadTime(Section, Name, Default);
}

void TcfgIniFileWrapper::WriteBinaryStream(
    const QString& Section, const QString& Name, TStream& Value)
{
    FCfgStorage.WriteData(Section, Name, &Value);
}

void TcfgIniFileWrapper::WriteDate(const QString& Section, const QString& Name, TDateTime Value)
{
    FCfgStorage.WriteDate(Section, Name, Value);
}

void TcfgIniFileWrapper::WriteDateTime(const QString& Section, const QString& Name, TDateTime Value)
{
    FCfgStorage.WriteDateTime(Section, Name, Value);
}

void TcfgIniFileWrapper::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    // The 3 makes the store write floats with 3 decimals, not in the base class's 15-digit text.
    FCfgStorage.WriteFloat(Section, Name, Value, 3);
}

void TcfgIniFileWrapper::WriteTime(const QString& Section, const QString& Name, TDateTime Value)
{
    FCfgStorage.WriteTime(Section, Name, Value);
}

bool TcfgIniFileWrapper::ValueExists(const QString& Section, const QString& Ident)
{
    // The store is asked directly because ReadSection is refused here, so the base class's scan
    // would always answer false.
    return FCfgStorage.KeyExists(Section, Ident);
}

void TcfgIniFileWrapper::ReadSection(const QString&, QStringList&)
{
    // Strings is left unchanged, so callers see an empty or unchanged list.
    Refuse("ReadSection");
}

void TcfgIniFileWrapper::ReadSections(QStringList&)
{
    Refuse("ReadSections");
}

void TcfgIniFileWrapper::ReadSectionValues(const QString&, QStringList&)
{
    Refuse("ReadSectionValues");
}

void TcfgIniFileWrapper::EraseSection(const QString&)
{
    Refuse("EraseSection");
}

void TcfgIniFileWrapper::DeleteKey(const QString&, const QString&)
{
    Refuse("DeleteKey");
}

void TcfgIniFileWrapper::UpdateFile()
{
    Refuse("UpdateFile");
}
