#include "pages/sync/SyncTableListFile.h"

#include "foundation/Streams.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"
#include "foundation/XmlDocument.h"
#include "pages/shared/XmlFields.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

const QString kTable = QStringLiteral("Table");
const QString kName = QStringLiteral("Name");
const QString kReadError = QStringLiteral("Chyba při čtení souboru: ");
const QString kRootMissing = QStringLiteral("Importovaný soubor neobsahuje nód SyncTables!");
const QString kFallbackName = QStringLiteral("SyncTables");
// Where the log says an odd value was read.
const QString kSyntSource = QStringLiteral("Importovaný soubor tabulek synchronizace");
constexpr int kMaxFileNameBytes = 255;

// The five rights of a table, by the prefix of their element names.
struct TSyntPermition
{
    const char* Prefix;
    TSyncTablePermition TSyncProjectTableRec::*Field;
};
constexpr std::array<TSyntPermition, 5> kPermitions = {{
    {"Allow", &TSyncProjectTableRec::Allow},
    {"Access", &TSyncProjectTableRec::Access},
    {"Controll", &TSyncProjectTableRec::Controll},
    {"CompleteDoc", &TSyncProjectTableRec::CompleteDoc},
    {"CompleteArchive", &TSyncProjectTableRec::CompleteArchive},
}};

QString KindName(const TSyntPermition& Permition)
{
    return QLatin1String(Permition.Prefix) + QStringLiteral("-Kind");
}

QString ServersName(const TSyntPermition& Permition)
{
    return QLatin1String(Permition.Prefix) + QStringLiteral("-Servers");
}

TSyntReadResult Refused(const QString& Message)
{
    return {false, Message, {}};
}

// The read error of the file FileName (empty: a text without a file).
TSyntReadResult ReadError(const QString& FileName, const QString& Reason)
{
    return Refused(
        kReadError + (FileName.isEmpty() ? QString() : FileName + QStringLiteral(": ")) + Reason);
}

TSyntReadResult TooLarge(const QString& FileName)
{
    return ReadError(FileName,
        QStringLiteral("soubor je větší než %1 MB").arg(kSyntMaxFileSize / (1024 * 1024)));
}

QString TableProblem(std::size_t Index, const QString& Reason)
{
    return QStringLiteral("tabulka č. %1: %2").arg(Index + 1).arg(Reason);
}

// Whether any element lies deeper than Limit levels below (and including) Node.
bool TooDeep(const IXmlNode& Node, int Limit)
{
    const int Count = Node.GetChildCount();
    if (Count == 0)
        return false;
    if (Limit <= 1)
        return true;
    for (int Index = 0; Index < Count; ++Index) {
        const auto Child = Node.GetChildNodes(Index);
        if (Child != nullptr && TooDeep(*Child, Limit - 1))
            return true;
    }
    return false;
}

// Whether Text has the form of an integer of the run-time's integer parsing (an optional sign,
// then decimal digits, or hexadecimal ones after "$", "x" or "0x"), whatever its size.
bool IntegerForm(const QString& Text)
{
    QStringView Rest(Text);
    if (Rest.startsWith(u'-') || Rest.startsWith(u'+'))
        Rest = Rest.mid(1);
    bool Hex = false;
    if (Rest.startsWith(u'$') || Rest.startsWith(u'x', Qt::CaseInsensitive)) {
        Rest = Rest.mid(1);
        Hex = true;
    } else if (Rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        Rest = Rest.mid(2);
        Hex = true;
    }
    const auto Digit = [Hex](QChar Char) {
        return (Char >= u'0' && Char <= u'9')
            || (Hex && ((Char >= u'a' && Char <= u'f') || (Char >= u'A' && Char <= u'F')));
    };
    return !Rest.isEmpty() && std::all_of(Rest.begin(), Rest.end(), Digit);
}

// A kind child, a number as the XML model reads an integer ("2", "$2"): missing or empty gives
// stpkCommon, and so does a text that is no number (logged once); otherwise a kind that exists.
// A number that is no kind ("3", "-1", "$FF", one beyond an Int64) is refused:
// the tables go to the server, where a right of no kind would grant the table to no server (or to
// what the server makes of it), and the file, which this console never writes with such a kind,
// is damaged; refused, it costs nothing, as the rows stay as they were. An empty text when the
// kind was read, else the reason, with the number.
QString ReadKind(const IXmlNode& Table, const QString& Name, TSyncTablePermitionKind& Kind)
{
    const QString Text = Table.ReadStr(Name, 0, QString()).trimmed();
    if (Text.isEmpty()) {
        Kind = stpkCommon;
        return QString();
    }
    std::int64_t Value = 0;
    if (!ParseInt64(Text, Value)) {
        if (!IntegerForm(Text)) {
            UseFallback(Name, Text, QString::number(stpkCommon), kSyntSource);
            Kind = stpkCommon;
            return QString();
        }
        Value = -1;  // beyond an Int64: refused too
    }
    if (Value < stpkCommon || Value > stpkDenied) {
        // Only a number: it is shown, a long one cut.
        constexpr qsizetype kShownDigits = 20;
        const QString Shown
            = Text.size() > kShownDigits ? Text.left(kShownDigits) + QStringLiteral("…") : Text;
        return QStringLiteral("hodnota „%1“ prvku %2 není druh oprávnění (platné jsou %3 až %4)")
            .arg(Shown, Name)
            .arg(int(stpkCommon))
            .arg(int(stpkDenied));
    }
    Kind = TSyncTablePermitionKind(Value);
    return QString();
}

// A server list: decimal identifiers that fit a cardinal, separated by ";" (blanks around them
// and empty items allowed).
bool ValidServers(const QString& Servers)
{
    if (Servers.size() > kSyntMaxServersLength)
        return false;
    for (const QString& Item : Servers.split(QLatin1Char(';'))) {
        const QString Id = Item.trimmed();
        if (Id.isEmpty())
            continue;
        if (Id.size() > 10)
            return false;
        for (const QChar Char : Id) {
            if (Char < QLatin1Char('0') || Char > QLatin1Char('9'))
                return false;
        }
        if (Id.toLongLong() > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    return true;
}

// What makes Table one that a file cannot carry; empty when there is nothing.
QString TableProblem(const TSyncProjectTableRec& Table)
{
    if (Table.Name.isEmpty())
        return QStringLiteral("chybí název tabulky");
    if (Table.Name.size() > kSyntMaxNameLength) {
        return QStringLiteral("název tabulky je delší než %1 znaků").arg(kSyntMaxNameLength);
    }
    if (UnnameableCharAt(Table.Name) >= 0)
        return QStringLiteral("název tabulky obsahuje řídicí nebo neplatné znaky");
    for (const TSyntPermition& Permition : kPermitions) {
        const TSyncTablePermition& Field = Table.*Permition.Field;
        if (Field.Kind > stpkDenied)
            return QStringLiteral("neplatná hodnota %1").arg(KindName(Permition));
        if (!ValidServers(Field.Servers))
            return QStringLiteral("neplatný seznam serverů %1").arg(ServersName(Permition));
    }
    return QString();
}

// Reads one "Table" element; an empty text when it is acceptable, else the reason.
QString ReadTable(const IXmlNode& Node, TSyncProjectTableRec& Table)
{
    Table.Name = Node.ReadStr(kName, 0, QString());
    for (const TSyntPermition& Permition : kPermitions) {
        TSyncTablePermition& Field = Table.*Permition.Field;
        if (const QString Reason = ReadKind(Node, KindName(Permition), Field.Kind);
            !Reason.isEmpty())
            return Reason;
        Field.Servers = Node.ReadStr(ServersName(Permition), 0, QString());
    }
    return TableProblem(Table);
}

// The tables of a file's root; FileName names the file in a read error (empty: none).
TSyntReadResult TablesOfRoot(const IXmlNode* Root, const QString& FileName)
{
    // The root's name is compared exactly: a file whose root differs in letter case is no
    // table list.
    if (Root == nullptr || Root->GetName() != kSyntRoot)
        return Refused(kRootMissing);
    if (TooDeep(*Root, kSyntMaxDepth))
        return ReadError(FileName, QStringLiteral("soubor obsahuje příliš hluboko vnořené prvky"));
    const auto Children = ChildrenNamed(Root, kTable);
    if (Children.size() > std::size_t(kSyntMaxTables)) {
        return ReadError(
            FileName, QStringLiteral("soubor obsahuje více než %1 tabulek").arg(kSyntMaxTables));
    }
    TSyntReadResult Result;
    Result.Tables.reserve(Children.size());
    for (std::size_t Index = 0; Index < Children.size(); ++Index) {
        TSyncProjectTableRec Table;
        const QString Reason = ReadTable(*Children[Index], Table);
        if (!Reason.isEmpty())
            return ReadError(FileName, TableProblem(Index, Reason));
        Result.Tables.push_back(std::move(Table));
    }
    Result.Ok = true;
    return Result;
}

TSyntReadResult ReadSyntStream(IStream& Data, const QString& FileName)
{
    if (Data.GetSize() > kSyntMaxFileSize)
        return TooLarge(FileName);
    auto Document = TXmlDocument::Create(QString());
    if (!Document->LoadFromStream(Data, false))
        return ReadError(FileName, QStringLiteral("soubor není platný dokument XML"));
    return TablesOfRoot(Document->GetDocumentElement().get(), FileName);
}

bool IsDeviceName(const QString& Name)
{
    static const QStringList kDevices
        = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
            QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString Stem = Name.section(QLatin1Char('.'), 0, 0).trimmed();
    if (kDevices.contains(Stem, Qt::CaseInsensitive))
        return true;
    return Stem.size() == 4
        && (Stem.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)
            || Stem.startsWith(QStringLiteral("LPT"), Qt::CaseInsensitive))
        && Stem[3] >= QLatin1Char('0') && Stem[3] <= QLatin1Char('9');
}

// Name without leading dots and blanks and without trailing dots and blanks.
QString StripDotsAndBlanks(QString Name)
{
    const auto Loose = [](QChar Char) { return Char == QLatin1Char('.') || Char.isSpace(); };
    qsizetype Start = 0;
    while (Start < Name.size() && Loose(Name[Start]))
        ++Start;
    qsizetype End = Name.size();
    while (End > Start && Loose(Name[End - 1]))
        --End;
    return Name.mid(Start, End - Start);
}

// Name cut to at most MaxBytes bytes of UTF-8, never inside a character.
QString CutToUtf8Bytes(const QString& Name, int MaxBytes)
{
    qsizetype Bytes = 0;
    qsizetype Index = 0;
    while (Index < Name.size()) {
        const bool Pair = Name[Index].isHighSurrogate() && Index + 1 < Name.size()
            && Name[Index + 1].isLowSurrogate();
        const qsizetype Units = Pair ? 2 : 1;
        const qsizetype Size = Name.mid(Index, Units).toUtf8().size();
        if (Bytes + Size > MaxBytes)
            break;
        Bytes += Size;
        Index += Units;
    }
    return Name.left(Index);
}

}  // namespace

void SyntTablesToXml(IXmlNode& Node, const TSyncProjectTableRecs& Tables)
{
    for (const TSyncProjectTableRec& Table : Tables) {
        const auto Child = Node.Write(kTable, Variant());
        Child->WriteStr(kName, Table.Name);
        for (const TSyntPermition& Permition : kPermitions) {
            const TSyncTablePermition& Field = Table.*Permition.Field;
            Child->WriteInteger(KindName(Permition), Field.Kind);
            Child->WriteStr(ServersName(Permition), Field.Servers);
        }
    }
}

QString SyntFileText(const TSyncProjectTableRecs& Tables)
{
    return DocumentText(kSyntRoot, [&Tables](IXmlNode& Root) { SyntTablesToXml(Root, Tables); });
}

QString SyntTablesProblem(const TSyncProjectTableRecs& Tables)
{
    for (std::size_t Index = 0; Index < Tables.size(); ++Index)
        if (const QString Reason = TableProblem(Tables[Index]); !Reason.isEmpty())
            return TableProblem(Index, Reason);
    return QString();
}

bool SaveSyntFile(const QString& FileName, const TSyncProjectTableRecs& Tables)
{
    if (!SyntTablesProblem(Tables).isEmpty())
        return false;
    auto Document = TXmlDocument::Create(kSyntRoot);
    SyntTablesToXml(*Document->GetDocumentElement(), Tables);
    // The user's own file, to hand on: it keeps the mode of the file it replaces.
    return Document->SaveToFile(FileName, wmExport);
}

TSyntReadResult SyntTablesFromXml(const IXmlNode* Root)
{
    return TablesOfRoot(Root, QString());
}

TSyntReadResult ReadSyntText(const QString& Text)
{
    if (Text.size() > kSyntMaxFileSize)
        return TooLarge(QString());
    return ReadSyntBytes(StringToBytes(Text));
}

TSyntReadResult ReadSyntBytes(const QByteArray& Bytes)
{
    TMemoryStream Data(Bytes);
    return ReadSyntStream(Data, QString());
}

TSyntReadResult LoadSyntFile(const QString& FileName)
{
    const QFileInfo Info(FileName);
    if (!Info.exists())
        return ReadError(FileName, QStringLiteral("soubor neexistuje"));
    if (!Info.isFile())
        return ReadError(FileName, QStringLiteral("nejde o obyčejný soubor"));
    if (Info.size() > kSyntMaxFileSize)
        return TooLarge(FileName);
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return ReadError(FileName, QStringLiteral("soubor nelze otevřít"));
    // One byte over the limit tells a file that grew since the check.
    const QByteArray Bytes = File.read(kSyntMaxFileSize + 1);
    if (File.error() != QFileDevice::NoError)
        return ReadError(FileName, QStringLiteral("soubor nelze přečíst"));
    TMemoryStream Data(Bytes);
    return ReadSyntStream(Data, FileName);
}

TSyntImport::TSyntImport(TSyncProjectTableRecs& Rows)
    : FRows(Rows)
{
    FRowOfName.reserve(qsizetype(Rows.size()));
    for (std::size_t Index = 0; Index < Rows.size(); ++Index) {
        QString Key = NameKey(Rows[Index].Name);
        if (!FRowOfName.contains(Key))
            FRowOfName.insert(std::move(Key), Index);
    }
}

void TSyntImport::Add(const TSyncProjectTableRec& Table)
{
    QString Key = NameKey(Table.Name);
    if (const auto Found = FRowOfName.constFind(Key); Found != FRowOfName.constEnd()) {
        FRows[*Found] = Table;
        return;
    }
    FRowOfName.insert(std::move(Key), FRows.size());
    FRows.push_back(Table);
}

QString SyntFileName(const QString& ProjectName)
{
    static const QString kForbidden = QStringLiteral("/\\<>:\"|?*");
    QString Name = ProjectName;
    for (qsizetype Index = 0; Index < Name.size(); ++Index) {
        const QChar Char = Name[Index];
        if (Char.isHighSurrogate() && Index + 1 < Name.size() && Name[Index + 1].isLowSurrogate()) {
            ++Index;
            continue;
        }
        if (Char.isSurrogate() || Char.category() == QChar::Other_Control
            || kForbidden.contains(Char))
            Name[Index] = QLatin1Char('_');
    }
    // One byte of the room is kept for the "_" before a device name.
    const int Room = kMaxFileNameBytes - int(kSyntExtension.size()) - 1;
    Name = StripDotsAndBlanks(CutToUtf8Bytes(StripDotsAndBlanks(Name), Room));
    if (Name.isEmpty())
        Name = kFallbackName;
    if (IsDeviceName(Name))
        Name.prepend(QLatin1Char('_'));
    return Name + kSyntExtension;
}
