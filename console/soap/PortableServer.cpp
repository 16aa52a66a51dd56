#include "console/soap/PortableServer.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"

#include <QByteArray>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <limits>

namespace {

const QString kActive = QStringLiteral("Active");
const QString kHPassword = QStringLiteral("HPassword");
const QString kPort = QStringLiteral("Port");

// The only known version of the download list stream.
constexpr std::uint8_t kDownloadListVersion = 0;
// The fewest bytes of a section (layer, three empty texts, two flags, table count) and of a table
// (flag, empty text, file type, version, size, time); a count is checked against them before
// anything is allocated.
constexpr qsizetype kMinSectionBytes = 1 + 3 * 4 + 1 + 1 + 4;
constexpr qsizetype kMinTableBytes = 1 + 4 + 2 + 2 + 8 + 8;
// The calendar that times are shown in: 0001-01-01 to 9999-12-31 (exclusive bounds).
constexpr double kFirstDay = -693594.0;
constexpr double kDayAfterLast = 2958466.0;
constexpr std::int64_t kReadBlock = 65536;

// Reads the fields of a download list from bytes in memory; every read is checked against the
// bytes that remain and a damaged list throws EStreamError naming the position.
class TDownloadListReader
{
public:
    explicit TDownloadListReader(const QByteArray& Data)
        : FData(Data)
    {
    }

    std::uint8_t Byte() { return *Take(1); }
    bool Boolean() { return Byte() != 0; }
    std::uint16_t Word() { return qFromLittleEndian<std::uint16_t>(Take(2)); }
    std::int64_t Int64() { return qFromLittleEndian<std::int64_t>(Take(8)); }
    double Double() { return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(Take(8))); }

    // A count of items of at least ItemBytes bytes each.
    qsizetype Count(qsizetype ItemBytes, const char* What)
    {
        const qsizetype Position = FPosition;
        const std::int32_t Value = qFromLittleEndian<std::int32_t>(Take(4));
        if (Value < 0)
            Damaged(
                QStringLiteral("záporný %1 %2").arg(QString::fromUtf8(What)).arg(Value), Position);
        if (Value > Remaining() / ItemBytes)
            Damaged(QStringLiteral("%1 %2 přesahuje data").arg(QString::fromUtf8(What)).arg(Value),
                Position);
        return Value;
    }

    // A section's key path: a text of at most kMaxPortableSectionDepth parts.
    QString KeyPath()
    {
        const qsizetype Position = FPosition;
        QString Path = Text();
        if (Path.count(QLatin1Char('\\')) >= kMaxPortableSectionDepth)
            Damaged(QStringLiteral("klíč sekce má víc než %1 úrovní").arg(kMaxPortableSectionDepth),
                Position);
        return Path;
    }

    // A file's size, never negative.
    std::int64_t Size()
    {
        const qsizetype Position = FPosition;
        const std::int64_t Value = Int64();
        if (Value < 0)
            Damaged(QStringLiteral("záporná velikost souboru %1").arg(Value), Position);
        return Value;
    }

    QString Text()
    {
        const qsizetype Units = Count(2, "počet znaků");
        const uchar* Raw = Take(Units * 2);
        QString Result(Units, Qt::Uninitialized);
        for (qsizetype Index = 0; Index < Units; ++Index)
            Result[Index] = QChar(qFromLittleEndian<std::uint16_t>(Raw + 2 * Index));
        return Result;
    }

    TLayerType Layer()
    {
        const qsizetype Position = FPosition;
        const auto Value = static_cast<TLayerType>(Byte());
        if (!EnumInRange(Value))
            Damaged(QStringLiteral("neznámá vrstva %1").arg(int(Value)), Position);
        return Value;
    }

    TDateTime Time()
    {
        const qsizetype Position = FPosition;
        const double Value = Double();
        // A value outside the calendar cannot be shown as a date (nor converted to one).
        if (!std::isfinite(Value) || Value <= kFirstDay || Value >= kDayAfterLast)
            Damaged(QStringLiteral("neplatný čas souboru"), Position);
        return TDateTime(Value);
    }

    qsizetype Position() const { return FPosition; }

private:
    qsizetype Remaining() const { return FData.size() - FPosition; }

    const uchar* Take(qsizetype Count)
    {
        if (Count > Remaining())
            Damaged(QStringLiteral("data končí"), FData.size());
        const auto* Result = reinterpret_cast<const uchar*>(FData.constData()) + FPosition;
        FPosition += Count;
        return Result;
    }

    [[noreturn]] static void Damaged(const QString& Detail, qsizetype Position)
    {
        throw EStreamError(QStringLiteral("poškozená tabulka stahovaných souborů (%1 na pozici %2)")
                               .arg(Detail)
                               .arg(Position));
    }

    const QByteArray& FData;
    qsizetype FPosition = 0;
};

// Everything from the stream's position to its end.
QByteArray ReadRest(IStream& Stream)
{
    QByteArray Data;
    char Block[kReadBlock];
    for (;;) {
        const std::int64_t Count = Stream.Read(Block, kReadBlock);
        if (Count <= 0)
            break;
        Data.append(Block, static_cast<qsizetype>(Count));
    }
    return Data;
}

template <typename T> void Append(QByteArray& Data, T Value)
{
    char Bytes[sizeof(T)];
    qToLittleEndian(Value, Bytes);
    Data.append(Bytes, sizeof(T));
}

void AppendCount(QByteArray& Data, qsizetype Count)
{
    if (Count > std::numeric_limits<std::int32_t>::max())
        throw EStreamError(QStringLiteral("tabulka stahovaných souborů je příliš velká"));
    Append(Data, static_cast<std::int32_t>(Count));
}

void AppendText(QByteArray& Data, const QString& Text)
{
    AppendCount(Data, Text.size());
    for (const QChar Unit : Text)
        Append(Data, static_cast<std::uint16_t>(Unit.unicode()));
}

// Reads the section count from the start of the Base64 text of a download list's answer: the text
// of the result element, the second tag after the response element's name.
class TPortableListWatch : public ISoapAnswerWatch
{
public:
    bool Watch(const QByteArray& Body, qsizetype) override
    {
        if (FDone)
            return true;
        // The envelope before the result is short; an answer that has not shown the count by then
        // is laid out otherwise.
        constexpr qsizetype kLookAhead = 65536;
        const qsizetype Response = Body.indexOf("Response");
        const qsizetype First = Response < 0 ? -1 : Body.indexOf('>', Response);
        const qsizetype Second = First < 0 ? -1 : Body.indexOf('>', First + 1);
        constexpr qsizetype kCountChars = 8;  // Base64 of the version byte and the 32-bit count
        if (Second < 0 || Body.size() < Second + 1 + kCountChars) {
            FDone = Body.size() > kLookAhead;
            return true;
        }
        FDone = true;
        const QByteArray Start = Body.mid(Second + 1, kCountChars);
        const auto Decoded = QByteArray::fromBase64Encoding(Start, QByteArray::AbortOnBase64DecodingErrors);
        if (!Decoded || Decoded.decoded.size() < 5 || std::uint8_t(Decoded.decoded[0]) != kDownloadListVersion)
            return true;
        const std::int32_t Sections = qFromLittleEndian<std::int32_t>(Decoded.decoded.constData() + 1);
        return Sections <= kPortableSectionBound.Limit;
    }

    [[noreturn]] void Refuse() const override { ThrowListTooLarge(kPortableSectionBound); }

private:
    bool FDone = false;
};

}  // namespace

std::shared_ptr<ISoapAnswerWatch> PortableDownloadListWatch()
{
    return std::make_shared<TPortableListWatch>();
}

void PortableServerSettingsToXml(IXmlNode& Node, const TPortableServerSettings& Settings)
{
    Node.WriteBoolean(kActive, Settings.Active);
    Node.WriteStr(kHPassword, Settings.HPassword);
    Node.WriteInteger(kPort, Settings.Port);
}

TPortableServerSettings PortableServerSettingsFromXml(const IXmlNode& Node)
{
    TPortableServerSettings Settings;
    Settings.Active = ReadBooleanField(Node, kActive, false);
    Settings.HPassword = Node.ReadStr(kHPassword, 0, QString());
    Settings.Port = ReadWordField(Node, kPort, kDefaultPortableServerPort);
    return Settings;
}

TPortableDownloadList PortableDownloadListFromStream(IStream* Stream)
{
    if (Stream == nullptr)
        return {};
    const QByteArray Data = ReadRest(*Stream);
    if (Data.isEmpty())  // nothing to read, like no stream
        return {};
    TDownloadListReader Reader(Data);
    const std::uint8_t Version = Reader.Byte();
    if (Version != kDownloadListVersion)
        throw EStreamError(
            QStringLiteral("neznámá verze tabulky stahovaných souborů (%1)").arg(Version));
    TPortableDownloadList List;
    const qsizetype SectionCount = Reader.Count(kMinSectionBytes, "počet sekcí");
    CheckListCount(SectionCount, kPortableSectionBound);
    List.reserve(SectionCount);
    // The tree of the list has a node per section and per file at least, besides its folders.
    qsizetype Nodes = SectionCount;
    for (qsizetype SectionIndex = 0; SectionIndex < SectionCount; ++SectionIndex) {
        TPortableDownloadSection& Section = List.emplace_back();
        Section.Layer = Reader.Layer();
        Section.Section = Reader.KeyPath();
        Section.SectionName = Reader.Text();
        Section.DatabaseName = Reader.Text();
        Section.Default = Reader.Boolean();
        Section.ReadOnly = Reader.Boolean();
        const qsizetype TableCount = Reader.Count(kMinTableBytes, "počet souborů");
        Nodes += TableCount;
        CheckListCount(Nodes, kPortableNodeBound);
        Section.Tables.reserve(TableCount);
        for (qsizetype TableIndex = 0; TableIndex < TableCount; ++TableIndex) {
            TPortableDownloadTable& Table = Section.Tables.emplace_back();
            Table.Use = Reader.Boolean();
            Table.TableName = Reader.Text();
            // The high byte of the file type is not used.
            Table.FileType = static_cast<TidaFileType>(Reader.Word() & 0xFF);
            Table.Version.Minor = Reader.Byte();
            Table.Version.Major = Reader.Byte();
            Table.Size = Reader.Size();
            Table.Time = Reader.Time();
        }
    }
    return List;
}

void PortableDownloadListToStream(IStream& Stream, const TPortableDownloadList& List)
{
    QByteArray Data;
    Append(Data, kDownloadListVersion);
    AppendCount(Data, List.size());
    for (const TPortableDownloadSection& Section : List) {
        Append(Data, static_cast<std::uint8_t>(Section.Layer));
        AppendText(Data, Section.Section);
        AppendText(Data, Section.SectionName);
        AppendText(Data, Section.DatabaseName);
        Append(Data, static_cast<std::uint8_t>(Section.Default));
        Append(Data, static_cast<std::uint8_t>(Section.ReadOnly));
        AppendCount(Data, Section.Tables.size());
        for (const TPortableDownloadTable& Table : Section.Tables) {
            Append(Data, static_cast<std::uint8_t>(Table.Use));
            AppendText(Data, Table.TableName);
            Append(Data, static_cast<std::uint16_t>(Table.FileType));
            Append(Data, Table.Version.Minor);
            Append(Data, Table.Version.Major);
            Append(Data, Table.Size);
            Append(Data, std::bit_cast<std::uint64_t>(Table.Time.Value));
        }
    }
    if (Stream.Write(Data.constData(), Data.size()) != Data.size())
        throw EStreamError(QStringLiteral("tabulku stahovaných souborů se nepodařilo zapsat"));
}
