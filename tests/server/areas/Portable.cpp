/*
 * Serves the portable-server operations of the test server from the portable part of the held
 * server state, and builds the sample download lists that seed it. Each per-application operation
 * first goes through AppOf, which refuses an application the server lacks and otherwise yields its
 * entry. A package arrives in three steps: a start, any number of parts, then an accept, which
 * alone publishes it after checking the size and the Adler-32. Table-use changes find their
 * sections through a per-application index kept in FSectionIndexes, which SectionsOf makes again
 * whenever the application's list is no longer the block the index shares.
 */
#include "tests/server/areas/Portable.h"

#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "foundation/Streams.h"
#include "foundation/TextRules.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <algorithm>

namespace {

// The store's limit of a package's file name.
constexpr qsizetype kApkNameLength = 120;

// A name the store keeps as one file: not empty, at most 120 characters, with no '/', '\\' or ':',
// and neither "." nor "..". For example, "../x.apk" fails on its '/'.
bool IsPlainName(const QString& Name)
{
    return !Name.isEmpty() && Name.size() <= kApkNameLength && !Name.contains(QLatin1Char('/'))
        && !Name.contains(QLatin1Char('\\')) && !Name.contains(QLatin1Char(':'))
        && Name != QStringLiteral(".") && Name != QStringLiteral("..");
}

// Adler-32 of the whole package, starting at 1, fed kTestApkPartLimit bytes at a time so that each
// count fits an int. For example, 300003 bytes go in as 262144 and then 37859. An empty array
// skips the loop and gives 1.
std::uint32_t Adler32Of(const QByteArray& Bytes)
{
    std::uint32_t Adler = 1;
    // Adler32Update takes an int count: a package is fed in parts.
    for (qsizetype Offset = 0; Offset < Bytes.size(); Offset += kTestApkPartLimit) {
        const qsizetype Length = std::min(kTestApkPartLimit, Bytes.size() - Offset);
        Adler = Adler32Update(Adler, Bytes.constData() + Offset, int(Length), 0);
    }
    return Adler;
}

// The layer must match exactly; the path is compared with SameText.
bool SameSection(const TPortableDownloadSection& Section, TLayerType Layer, const QString& Path)
{
    return Section.Layer == Layer && SameText(Section.Section, Path);
}

}  // namespace

// QMap's operator[] inserts a default entry (inactive, no package, empty list) the first time a
// listed application is touched.
TTestPortableApp& TTestPortableArea::AppOf(const QString& LicName) const
{
    if (!State().Applications.Find(LicName))
        Refuse(QStringLiteral("Aplikace %1 na serveru není.").arg(LicName));
    return State().Portable.ByApplication[LicName];
}

// The upload must exist and carry exactly this file name; a part or an accept for another name is
// refused and neither starts nor redirects an upload.
TTestApkUpload& TTestPortableArea::UploadOf(TTestPortableApp& App, const QString& ApkFileName)
{
    if (!App.Upload || App.Upload->FileName != ApkFileName)
        Refuse(QStringLiteral("Nahrávání balíčku %1 nebylo zahájeno.").arg(ApkFileName));
    return *App.Upload;
}

bool TTestPortableArea::PortableServerIsRunning(TCID, const QString&)
{
    return State().Portable.Running;
}

QString TTestPortableArea::GetPortableAppSettings(TCID, const QString&, const QString& LicName)
{
    const TTestPortableApp& App = AppOf(LicName);
    const auto Xml = TXmlDocument::Create(QStringLiteral("PortableAppSettings"));
    const auto Root = Xml->GetDocumentElement();
    Root->WriteBoolean(QStringLiteral("Active"), App.Active);
    Root->WriteStr(QStringLiteral("ApkFileName"), App.Package.FileName);
    Root->WriteStr(QStringLiteral("ApkComment"), App.Package.Comment);
    // Empty while no package is published, otherwise the decimal version, for example "41003" for
    // the seeded town package.
    Root->WriteStr(QStringLiteral("ApkVersion"),
        App.Package.FileName.isEmpty() ? QString() : QString::number(App.Package.Version));
    Root->WriteDateTime(QStringLiteral("ApkUploadTime"), App.Package.UploadTime);
    return Xml->SaveToXml();
}

void TTestPortableArea::SetPortableAppActive(
    TCID, const QString&, const QString& LicName, bool Active)
{
    AppOf(LicName).Active = Active;
}

void TTestPortableArea::PortableApkPackageUploadStart(
    TCID, const QString&, const QString& LicName, const QString& ApkFileName)
{
    TTestPortableApp& App = AppOf(LicName);
    if (!IsPlainName(ApkFileName))
        Refuse(QStringLiteral("Neplatný název balíčku."));
    // A fresh upload replaces an unfinished one of any name, while App.Package stays as it is
    // until an accept.
    App.Upload = TTestApkUpload {ApkFileName, {}};
}

void TTestPortableArea::PortableApkPackageUploadPart(TCID, const QString&, const QString& LicName,
    const QString& ApkFileName, const QString& Data)
{
    // The text bound checked next is (262144 + 2) / 3 * 4 = 349528 characters, the Base64 length
    // of a full part. It is checked before decoding, so an oversized part is refused without being
    // decoded.
    TTestApkUpload& Upload = UploadOf(AppOf(LicName), ApkFileName);
    // Base64 of a part is four characters for every three bytes.
    if (Data.size() > (kTestApkPartLimit + 2) / 3 * 4)
        Refuse(QStringLiteral("Část balíčku je příliš velká."));
    QByteArray Part;
    try {
        // A decoding failure becomes a refusal carrying the decoder's message; nothing has been
        // appended at that point.
        Part = DecodeTextToBytes(Data);
    } catch (const Exception& Error) {
        Refuse(Error.Message());
    }
    // The bound applies to the running total, 32 << 20 = 33554432 bytes. A refused part leaves the
    // parts before it in the upload.
    if (Upload.Bytes.size() + Part.size() > kTestApkLimit)
        Refuse(QStringLiteral("Balíček je příliš velký."));
    Upload.Bytes.append(Part);
}

void TTestPortableArea::PortableApkPackageUploadAccept(TCID, const QString&,
    const QString& LicName, const QString& ApkFileName, qint64 Size, quint32 Crc,
    quint32 ApkVersion, const QString& Comment)
{
    TTestPortableApp& App = AppOf(LicName);
    // The upload is copied because reset destroys the object UploadOf returned. The reset comes
    // before the checks, so a refused accept also drops the upload, and another try needs a new
    // start.
    const TTestApkUpload Upload = UploadOf(App, ApkFileName);
    App.Upload.reset();
    // A Size below or above the bytes received is refused alike. For example, with 1000 bytes
    // received, Size 999 or 1001 fails, and so does any checksum other than Adler32Of of all the
    // parts.
    if (Size != Upload.Bytes.size() || Crc != Adler32Of(Upload.Bytes))
        Refuse(QStringLiteral("Balíček %1 nedorazil celý.").arg(ApkFileName));
    App.Package = TTestApkPackage {ApkFileName, Comment, ApkVersion, Now(), Upload.Bytes};
}

void TTestPortableArea::PortableDeleteApkPackage(TCID, const QString&, const QString& LicName)
{
    TTestPortableApp& App = AppOf(LicName);
    App.Package = TTestApkPackage();
    App.Upload.reset();
}

QString TTestPortableArea::GetPortableDownloadList(TCID, const QString&, const QString& LicName)
{
    const TTestPortableApp& App = AppOf(LicName);
    // AppOf runs first, so an unknown application is refused even while the damaged answer is set;
    // once set, that answer is given for every application.
    if (!State().Portable.DownloadListAnswer.isEmpty())
        return State().Portable.DownloadListAnswer;
    if (App.DownloadList.isEmpty())
        return QString();
    TMemoryStream Stream;
    PortableDownloadListToStream(Stream, App.DownloadList);
    return EncodeBinToText(Stream.Bytes());
}

void TTestPortableArea::SetPortableDownloadListTableUse(TCID, const QString&,
    const QString& LicName, TLayerType Layer, const QString& Section, const QString& TableName,
    bool Use)
{
    TTestPortableState& Portable = State().Portable;
    // The counter grows on every call, refused ones included, and is checked before any look-up.
    // With TableUseRefusedAt 3, the third call is refused with nothing changed, and later calls
    // are not refused again unless the counter is set back.
    if (++Portable.TableUseCalls == Portable.TableUseRefusedAt)
        Refuse(QStringLiteral("Soubor %1 nelze nyní změnit.").arg(TableName));
    TTestPortableApp& App = AppOf(LicName);
    // These positions stay right through the writes below, because changing Use moves no section.
    const QList<qsizetype> Positions = SectionsOf(LicName, App, Layer, Section);
    // The index lets the list go while it is written, so that the writes do not copy it.
    TSectionIndex& Index = FSectionIndexes[LicName];
    // Releasing the index's shared copy leaves the application's list with a single owner, so the
    // writes below change it in place instead of first copying the whole list.
    Index.Of = {};
    bool Found = false;
    for (const qsizetype Position : Positions)
        for (TPortableDownloadTable& Table : App.DownloadList[Position].Tables)
            if (SameText(Table.TableName, TableName)) {
                Table.Use = Use;
                Found = true;
            }
    // Sharing the list again keeps the index in force: its data pointer and size match, so the
    // next SectionsOf reuses the positions without rebuilding them.
    Index.Of = App.DownloadList;
    if (!Found)
        Refuse(QStringLiteral("Soubor %1 v seznamu ke stažení není.").arg(TableName));
}

QList<qsizetype> TTestPortableArea::SectionsOf(const QString& LicName, const TTestPortableApp& App,
    TLayerType Layer, const QString& Path) const
{
    // The key is the layer number, a colon and the upper-cased path. For example, "voz\\kanal" and
    // "VOZ\\Kanal" of one layer share the key ending ":VOZ\\KANAL".
    const auto Key = [](TLayerType Of, const QString& Text) {
        return QString::number(int(Of)) + QLatin1Char(':') + AsciiUpperCase(Text);
    };
    TSectionIndex& Index = FSectionIndexes[LicName];
    // While the index shares the list, any write to the application's list detaches it and changes
    // its data pointer, and another list in its place has other data. Either mismatch makes the
    // positions stale, so they are rebuilt.
    if (Index.Of.constData() != App.DownloadList.constData()
        || Index.Of.size() != App.DownloadList.size()) {
        Index.Of = App.DownloadList;
        Index.Positions.clear();
        for (qsizetype Position = 0; Position < Index.Of.size(); ++Position)
            Index.Positions[Key(Index.Of[Position].Layer, Index.Of[Position].Section)].append(
                Position);
    }
    // An unknown key gives an empty list, so the caller loops over nothing and refuses.
    return Index.Positions.value(Key(Layer, Path));
}

void TTestPortableArea::SetPortableDownloadListSettings(TCID, const QString&,
    const QString& LicName, TLayerType Layer, const QString& Section, bool Default, bool ReadOnly)
{
    // Walks every section instead of using the index. Non-const iteration detaches the list from
    // an index that shares it, so the next SectionsOf rebuilds.
    for (TPortableDownloadSection& Each : AppOf(LicName).DownloadList)
        if (SameSection(Each, Layer, Section)) {
            Each.Default = Default;
            Each.ReadOnly = ReadOnly;
        }
}

void TTestPortableArea::PortableDownloadListRefresh(TCID, const QString&, const QString& LicName)
{
    TTestPortableApp& App = AppOf(LicName);
    // Rebuilt stays set, so each refresh restores the same list and discards any changes made
    // since.
    if (App.Rebuilt)
        App.DownloadList = *App.Rebuilt;
}

namespace {

// All sample tables have version 4.2 and the same time of day; only the day varies.
TPortableDownloadTable SampleTable(
    const char* Name, TidaFileType Type, std::int64_t Size, bool Use, int Day)
{
    TPortableDownloadTable Table;
    Table.Use = Use;
    Table.TableName = QString::fromUtf8(Name);
    Table.FileType = Type;
    Table.Version.Major = 4;
    Table.Version.Minor = 2;
    Table.Size = Size;
    Table.Time = EncodeDateTime(2024, 3, Day, 7, 30, 0, 0);
    return Table;
}

TPortableDownloadSection SampleSection(TLayerType Layer, const char* Section, const char* Name,
    bool Default, bool ReadOnly, TPortableDownloadTables Tables)
{
    TPortableDownloadSection Result;
    Result.Layer = Layer;
    Result.Section = QString::fromUtf8(Section);
    Result.SectionName = QString::fromUtf8(Name);
    Result.DatabaseName = QStringLiteral("Mapa");
    Result.Default = Default;
    Result.ReadOnly = ReadOnly;
    Result.Tables = std::move(Tables);
    return Result;
}

}  // namespace

TPortableDownloadList SamplePortableDownloadList()
{
    return {
        SampleSection(ltDig, "", "", true, true,
            {SampleTable("Mapa.dig", ftDig, 48234496, true, 4),
                SampleTable("Mapa.pile", ftPile, 734003200, true, 4)}),
        SampleSection(ltGrf, "voz\\kanal", "Vodovody a kanalizace\\Kanalizace", true, false,
            {SampleTable("Kanal.grf", ftGrf, 5242880, true, 11),
                SampleTable("KanalInfo.grf", ftGrfInfo, 262144, true, 11)}),
        SampleSection(ltGrf, "voz\\vodovod", "Vodovody a kanalizace\\Vodovod", false, true,
            {SampleTable("Vodovod.grf", ftGrf, 7340032, true, 12),
                SampleTable("Vodovod.pile", ftPile, 104857600, false, 12)}),
        SampleSection(ltGrf, "zelen", "Městská zeleň", false, false,
            {SampleTable("Stromy.grf", ftGrf, 1572864, false, 15)}),
        SampleSection(ltRef, "orto", "Ortofoto", false, true, {}),
    };
}

TPortableDownloadList PortableDownloadListOfSections(int Sections)
{
    TPortableDownloadList List;
    for (int Index = 0; Index < Sections; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltGrf;
        // The names come out of order. For example, with three sections, indexes 0, 1 and 2 give
        // Úsek0, Úsek2 and Úsek1.
        Section.Section = QStringLiteral("Úsek%1").arg((Index * 7919) % Sections);
        Section.SectionName = Section.Section;
        // Tables T0 and T2 are in use and T1 and T3 are not, each 1024 bytes.
        for (int Table = 0; Table < 4; ++Table)
            Section.Tables.append(
                {Table % 2 == 0, QStringLiteral("T%1.grf").arg(Table), ftUndetermined, {}, 1024, {}});
        List.append(Section);
    }
    return List;
}

void SeedPortableSample(TTestServerState& State)
{
    TTestPortableApp Town;
    Town.Active = true;
    Town.Package.FileName = QStringLiteral("lumerix-mesto.apk");
    Town.Package.Comment = QStringLiteral("Terénní sběr pasportu zeleně");
    Town.Package.Version = 41003;
    Town.Package.UploadTime = EncodeDateTime(2024, 3, 18, 15, 2, 0, 0);
    Town.Package.Bytes = QByteArray(4096, 'A');
    Town.DownloadList = SamplePortableDownloadList();
    State.Portable.ByApplication.insert(QStringLiteral("MESTO"), Town);

    // Water keeps the defaults: inactive, with an empty package.
    TTestPortableApp Water;
    Water.DownloadList = {SampleSection(ltGrf, "voda", "Vodovod", true, false,
        {SampleTable("Vodovod.grf", ftGrf, 7340032, true, 12)})};
    State.Portable.ByApplication.insert(QStringLiteral("VODA"), Water);
}
