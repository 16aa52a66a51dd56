/*
 * Serves the update-distribution operations of the test server on the shared state, where projects
 * are kept by name. Each server project holds the files being prepared, the files last released
 * and the uploads still open. A file reaches a server project in three calls. UpdateFileAddHead
 * opens an upload under an Id from NextFileId. UpdateFileAddPart then appends parts strictly in
 * order, each one Base64-decoded, inflated and checked against a running Adler-32.
 * UpdateFileAccept moves the bytes into Files once the size and checksum match.
 * UpdateReleaseVersion copies Files into Released and raises the version.
 */
#include "tests/server/areas/Update.h"

#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"
#include "tests/server/TestServerState.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

// The largest part once inflated, and the longest Base64 text that a compressed part of that
// size can take (zlib's bound of the compressed size, in Base64).
constexpr qsizetype kPartLimit = 524288;
// Integer arithmetic for the limit: 524288 + 524 + 64 = 524876 bytes, 524876 / 3 = 174958 whole
// groups, times 4 gives 699832 characters, and the last 4 cover the padded group left over by the
// division, so 699836.
constexpr qsizetype kPartTextLimit = (kPartLimit + kPartLimit / 1000 + 64) / 3 * 4 + 4;

// The store's limits of a proxy and a file name.
constexpr qsizetype kProxyLength = 32;
constexpr qsizetype kFileNameLength = 120;

// Rejects empty or over-long names, any slash, backslash or colon, and the names "." and "..". So
// "a.dll" passes, while "../x" and "C:\a.dll" fail. Project names go through the same test with
// the 32-character limit.
bool IsPlainName(const QString& Name, qsizetype MaxLength)
{
    return !Name.isEmpty() && Name.size() <= MaxLength && !Name.contains(QLatin1Char('/'))
        && !Name.contains(QLatin1Char('\\')) && !Name.contains(QLatin1Char(':'))
        && Name != QStringLiteral(".") && Name != QStringLiteral("..");
}

// Continues the Adler-32 chain from Crc over Bytes. Empty Bytes return Crc unchanged. Uploads
// start the chain at 0, so a file of parts A then B ends at Adler(Adler(0, A), B).
std::uint32_t Adler(std::uint32_t Crc, const QByteArray& Bytes)
{
    return Bytes.isEmpty() ? Crc : Adler32Update(Crc, Bytes.constData(), int(Bytes.size()), 0);
}

}  // namespace

// Inflates in a single call with Z_FINISH into Limit + 1 bytes of room. With Limit 524288, a part
// inflating to 524289 bytes either fills the spare byte and fails the total_out test, or runs out
// of room and never reaches Z_STREAM_END.
bool InflateUpdatePart(const QByteArray& Compressed, qsizetype Limit, QByteArray& Raw)
{
    z_stream Stream {};
    // When initialisation fails there is nothing to release, so the function returns before
    // inflateEnd.
    if (inflateInit(&Stream) != Z_OK)
        return false;
    // One byte of room beyond the limit tells a stream that is too long from one that fits.
    QByteArray Out(Limit + 1, Qt::Uninitialized);
    // zlib's next_in is not const, but inflate only reads through it.
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.constData()));
    // The cast to uInt is safe for parts because UpdateFileAddPart caps the Base64 text before
    // decoding.
    Stream.avail_in = uInt(Compressed.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = uInt(Out.size());
    // A truncated stream or missing output room comes back as a status other than Z_STREAM_END,
    // which Whole then rejects.
    const int Status = inflate(&Stream, Z_FINISH);
    // avail_in left above 0 means bytes follow the end of the stream, which also counts as a bad
    // part.
    const bool Whole
        = Status == Z_STREAM_END && Stream.avail_in == 0 && qsizetype(Stream.total_out) <= Limit;
    const auto Length = qsizetype(Stream.total_out);
    // The stream is released before the result is checked, so both the success and failure paths
    // free zlib's memory.
    inflateEnd(&Stream);
    if (!Whole)
        return false;
    // Trims the spare, uninitialised tail down to the bytes actually inflated.
    Out.truncate(Length);
    Raw = std::move(Out);
    return true;
}

// Searches only the prepared Files, not Released or open uploads. The pointer refers into the
// vector and goes stale after that project's Files grow or shrink.
TTestUpdateFile* TTestUpdateState::FindFile(const QString& ProjectName, std::int32_t Id)
{
    const auto Project = Projects.find(ProjectName);
    if (Project == Projects.end())
        return nullptr;
    auto& Files = Project->Files;
    const auto File = std::find_if(Files.begin(), Files.end(),
        [Id](const TTestUpdateFile& Each) { return Each.Rec.Id == Id; });
    return File == Files.end() ? nullptr : &*File;
}

void TTestUpdateState::AddLog(const QString& Line)
{
    Log.append(Line);
}

// Refuse ends the call for an unknown name (the tests see it as ESoapFault), so *Found is reached
// only for a project that exists.
TTestUpdateProject& TTestUpdateArea::Project(const QString& ProjectName)
{
    const auto Found = State().Update.Projects.find(ProjectName);
    if (Found == State().Update.Projects.end())
        Refuse(QStringLiteral("Projekt %1 neexistuje.").arg(ProjectName));
    return *Found;
}

// Also refuses client projects; every file and release operation goes through here.
TTestUpdateProject& TTestUpdateArea::ServerProject(const QString& ProjectName)
{
    TTestUpdateProject* Project = &this->Project(ProjectName);
    if (Project->Cfg.Mode != TUpdateProjectMode::pmServer)
        Refuse(QStringLiteral("Projekt %1 není serverový.").arg(ProjectName));
    return *Project;
}

QString TTestUpdateArea::GetUpdateRoot(TCID, const QString&)
{
    return State().Update.Root;
}

// Only a caller whose Direct flag is set may change the root, and never to an empty value.
void TTestUpdateArea::SetUpdateRoot(TCID ClientID, const QString& Auth, const QString& Value)
{
    if (!Caller(ClientID, Auth).Direct)
        Refuse(QStringLiteral("Výchozí umístění lze změnit jen přímým přístupem."));
    if (Value.isEmpty())
        Refuse(QStringLiteral("Výchozí umístění musí být zadáno."));
    State().Update.Root = Value;
}

// Log lines are numbered from 1. LogFromLine is raised to at least 1, so 0 or a negative value
// sends the whole log. With 3 lines, LogFromLine 3 sends only Log[2] and a value of 4 sends none.
QString TTestUpdateArea::UpdateInfo(TCID, const QString&, qint32 LogFromLine)
{
    TTestUpdateState& Update = State().Update;
    return DocumentText(QStringLiteral("UpdateInfo"), [&](IXmlNode& Root) {
        for (const TTestUpdateProject& Each : std::as_const(Update.Projects)) {
            const auto Node = Root.Write(QStringLiteral("Project"), Variant());
            Node->WriteStr(QStringLiteral("ProjectName"), Each.Cfg.ProjectName);
            Node->WriteInteger(QStringLiteral("Mode"), std::int64_t(Each.Cfg.Mode));
            Node->WriteInteger(QStringLiteral("State"), Each.State);
            Node->WriteStr(QStringLiteral("StateMsg"), Each.StateMsg);
            Node->WriteStr(QStringLiteral("TimeMsg"), Each.TimeMsg);
            // An UploadVersion of 0 means nothing is prepared and is written as an empty string.
            Node->WriteStr(QStringLiteral("UploadVersion"),
                Each.Cfg.UploadVersion > 0 ? QString::number(Each.Cfg.UploadVersion) : QString());
            Node->WriteStr(QStringLiteral("ActualVersion"), QString::number(Each.Cfg.ActualVersion));
            Node->WriteInteger(QStringLiteral("Income"), Each.Income);
            Node->WriteInteger(QStringLiteral("OutCome"), Each.OutCome);
        }
        for (qsizetype Line = std::max<qsizetype>(LogFromLine, 1); Line <= Update.Log.size(); ++Line)
            Root.WriteStr(QStringLiteral("log"), Update.Log.at(Line - 1));
        // "logline" is the number of the last line; asking next time from logline + 1 yields only
        // lines added since.
        Root.WriteInteger(QStringLiteral("logline"), Update.Log.size());
        const auto Counts = Root.Write(QStringLiteral("logcount"), Variant());
        Update.Errors.Write(*Counts, QStringLiteral("ERR"));
        Update.Warnings.Write(*Counts, QStringLiteral("WRN"));
    });
}

QString TTestUpdateArea::UpdateCommonGetCfg(TCID, const QString&)
{
    return ReplicationCommonCfgText(State().Update.Common);
}

// Common is assigned only after the document parses, so a parse failure is refused and leaves the
// old settings.
void TTestUpdateArea::UpdateCommonSetCfg(TCID, const QString&, const QString& Cfg)
{
    try {
        State().Update.Common
            = UpdateCommonCfgFromXml(AnswerRoot(Cfg, QStringLiteral("nastavení modulu")).get());
    } catch (const Exception& Error) {
        Refuse(Error.Message());
    }
}

void TTestUpdateArea::UpdateLogClearCounter(TCID, const QString&)
{
    State().Update.Warnings.Null();
    State().Update.Errors.Null();
}

// Adds a line to the log and changes no project.
void TTestUpdateArea::UpdateRestart(TCID, const QString&)
{
    State().Update.AddLog(QStringLiteral("Modul aktualizace restartován."));
}

// Returns a default configuration in which only ProxyPaths is filled, taken from Detected.
QString TTestUpdateArea::UpdateAutoDetect(TCID, const QString&)
{
    TUpdateProjectCfg Found;
    Found.ProxyPaths = State().Update.Detected;
    return UpdateProjectCfgText(Found, kUpdateProjectCfgRoot);
}

void TTestUpdateArea::UpdateProjectAdd(TCID, const QString&, const QString& ProjectCfg)
{
    TUpdateProjectCfg Cfg;
    try {
        Cfg = UpdateProjectCfgFromXml(AnswerRoot(ProjectCfg, QStringLiteral("konfigurace projektu")).get());
    } catch (const Exception& Error) {
        Refuse(Error.Message());
    }
    // Project names get the same plain-name rule and 32-character limit as proxy directories.
    if (!IsPlainName(Cfg.ProjectName, kProxyLength))
        Refuse(QStringLiteral("Neplatné jméno projektu."));
    if (State().Update.Projects.contains(Cfg.ProjectName))
        Refuse(QStringLiteral("Projekt %1 již existuje.").arg(Cfg.ProjectName));
    if (Cfg.Mode == TUpdateProjectMode::pmServer && Cfg.WorkDatabaseName.isEmpty())
        Refuse(QStringLiteral("Pracovní databáze musí být zadána."));
    TTestUpdateProject Added;
    // Versions and the updating flag sent in the document are discarded: a new project starts at
    // version 0 with nothing prepared.
    Cfg.ServerUpdating.clear();
    Cfg.ActualVersion = 0;
    Cfg.UploadVersion = 0;
    Added.Cfg = Cfg;
    // An active project starts in state 1 with "Ok", an inactive one in state 0.
    Added.State = Cfg.Active ? 1 : 0;
    Added.StateMsg = Cfg.Active ? QStringLiteral("Ok") : QStringLiteral("stojí");
    State().Update.Projects.insert(Cfg.ProjectName, Added);
    State().Update.AddLog(QStringLiteral("Přidán projekt %1.").arg(Cfg.ProjectName));
}

void TTestUpdateArea::UpdateProjectRemove(TCID, const QString&, const QString& ProjectName)
{
    // Called only so that an unknown name is refused before the removal.
    Project(ProjectName);
    State().Update.Projects.remove(ProjectName);
    State().Update.AddLog(QStringLiteral("Odebrán projekt %1.").arg(ProjectName));
}

QString TTestUpdateArea::UpdateProjectGetCfg(TCID, const QString&, const QString& ProjectName)
{
    return UpdateProjectCfgText(Project(ProjectName).Cfg, kUpdateProjectCfgRoot);
}

// The work-database check uses the stored mode, not the document's, because the mode can never
// change here. ProjectName, Mode, the version fields and ServerUpdating are not copied.
void TTestUpdateArea::UpdateProjectSetCfg(
    TCID, const QString&, const QString& ProjectName, const QString& ProjectCfg)
{
    TTestUpdateProject& Stored = Project(ProjectName);
    TUpdateProjectCfg Cfg;
    try {
        Cfg = UpdateProjectCfgFromXml(AnswerRoot(ProjectCfg, QStringLiteral("konfigurace projektu")).get());
    } catch (const Exception& Error) {
        Refuse(Error.Message());
    }
    if (Stored.Cfg.Mode == TUpdateProjectMode::pmServer && Cfg.WorkDatabaseName.isEmpty())
        Refuse(QStringLiteral("Pracovní databáze musí být zadána."));
    TUpdateProjectCfg& Into = Stored.Cfg;
    Into.Active = Cfg.Active;
    Into.HPassword = Cfg.HPassword;
    Into.WorkDatabaseName = Cfg.WorkDatabaseName;
    Into.ConnectPingInterval = Cfg.ConnectPingInterval;
    Into.ConnectAddress = Cfg.ConnectAddress;
    Into.ConnectPort = Cfg.ConnectPort;
    Into.ConnectTimeout = Cfg.ConnectTimeout;
    Into.AutoInstallMode = Cfg.AutoInstallMode;
    Into.AutoInstallTime = Cfg.AutoInstallTime;
    Into.ProxyPaths = Cfg.ProxyPaths;
    Into.Comment = Cfg.Comment;
}

// Client projects only; sets state 2 with its message and logs the start.
void TTestUpdateArea::UpdateProjectEstablish(TCID, const QString&, const QString& ProjectName)
{
    TTestUpdateProject& Client = Project(ProjectName);
    if (Client.Cfg.Mode != TUpdateProjectMode::pmClient)
        Refuse(QStringLiteral("Projekt %1 není klientský.").arg(ProjectName));
    Client.State = 2;
    Client.StateMsg = QStringLiteral("aktualizuje");
    State().Update.AddLog(QStringLiteral("Projekt %1: stahování zahájeno.").arg(ProjectName));
}

// Includes files marked Delete, since the clients must learn about them too.
QString TTestUpdateArea::UpdateGetProjectFiles(TCID, const QString&, const QString& ProjectName)
{
    TUpdateRecs Recs;
    for (const TTestUpdateFile& File : ServerProject(ProjectName).Files)
        Recs.push_back(File.Rec);
    // Rows of one proxy directory follow each other.
    std::stable_sort(Recs.begin(), Recs.end(), [](const TUpdateRec& Left, const TUpdateRec& Right) {
        return Left.Proxy.compare(Right.Proxy, Qt::CaseInsensitive) < 0;
    });
    return UpdateProjectFilesText(Recs);
}

// Moves UploadVersion into ActualVersion and clears it. A second call then finds UploadVersion 0
// and is refused; for example, the seeded client goes from 3 to 4 once.
void TTestUpdateArea::UpdateInstallVersion(TCID, const QString&, const QString& ProjectName)
{
    TTestUpdateProject& Client = Project(ProjectName);
    if (Client.Cfg.Mode != TUpdateProjectMode::pmClient || Client.Cfg.UploadVersion <= 0)
        Refuse(QStringLiteral("Projekt %1 nemá připravenou verzi.").arg(ProjectName));
    Client.Cfg.ActualVersion = Client.Cfg.UploadVersion;
    Client.Cfg.ActualVersionDateTime = Now();
    Client.Cfg.UploadVersion = 0;
    State().Update.AddLog(QStringLiteral("Projekt %1: nainstalována verze %2.")
            .arg(ProjectName)
            .arg(Client.Cfg.ActualVersion));
}

TTestUpdateUpload& TTestUpdateArea::OpenUpload(const QString& ProjectName, std::int32_t Id)
{
    TTestUpdateProject& Project = ServerProject(ProjectName);
    const auto Upload = Project.Uploads.find(Id);
    if (Upload == Project.Uploads.end())
        Refuse(QStringLiteral("Soubor %1 se nenahrává.").arg(Id));
    return Upload->second;
}

// Both names are checked before an Id is drawn, so a refused head consumes none.
qint32 TTestUpdateArea::UpdateFileAddHead(TCID, const QString&, const QString& ProjectName,
    const QString& ProxyDb, const QString& FileName)
{
    TTestUpdateProject& Project = ServerProject(ProjectName);
    if (!IsPlainName(ProxyDb, kProxyLength))
        Refuse(QStringLiteral("Neplatný zástupný adresář."));
    if (!IsPlainName(FileName, kFileNameLength))
        Refuse(QStringLiteral("Neplatné jméno souboru."));
    // NextFileId is shared by all projects, so an Id names a single upload or file in the whole
    // module.
    const std::int32_t Id = State().Update.NextFileId++;
    // A fresh upload expects part 0, and its chain starts at 0.
    Project.Uploads[Id] = TTestUpdateUpload {ProxyDb, FileName, 0, 0, {}};
    // Marks the project as having unreleased changes; UpdateReleaseVersion clears the mark.
    Project.Cfg.ServerUpdating = QStringLiteral("1");
    return Id;
}

bool TTestUpdateArea::UpdateFileAddPart(TCID, const QString&, const QString& ProjectName, qint32 Id,
    qint32 Part, const QString& Data, quint32 Crc, QString& Err)
{
    TTestUpdateUpload& Upload = OpenUpload(ProjectName, Id);
    // The simulated overload is checked first and uses up one refusal per call, even for a part
    // that would otherwise be accepted.
    if (State().Update.RefusedParts > 0) {
        --State().Update.RefusedParts;
        Err = kRefusedPartText;
        return false;
    }
    // A retry of the part just taken with its resulting checksum is answered true without
    // appending. After part 0 this means Part 0 with Adler(0, part 0).
    if (Part == Upload.NextPart - 1 && Crc == Upload.Crc)
        return true;
    // Every other part number is refused, and the error names the part expected.
    if (Part != Upload.NextPart) {
        Err = QStringLiteral("Očekávána část %1.").arg(Upload.NextPart);
        return false;
    }
    // The length is checked before decoding, which bounds the decoded buffer handed to zlib.
    if (Data.size() > kPartTextLimit) {
        Err = QStringLiteral("Část je příliš velká.");
        return false;
    }
    QByteArray Compressed;
    try {
        Compressed = DecodeTextToBytes(Data);
    } catch (const Exception& Error) {
        Err = Error.Message();
        return false;
    }
    QByteArray Raw;
    // An empty inflation is refused as well, since such a part would not move the chain forward.
    if (!InflateUpdatePart(Compressed, kPartLimit, Raw) || Raw.isEmpty()) {
        Err = QStringLiteral("Poškozená data části.");
        return false;
    }
    // The new chain value is committed only after it matches, so every refusal leaves the upload
    // as it was.
    const std::uint32_t Running = Adler(Upload.Crc, Raw);
    if (Running != Crc) {
        Err = QStringLiteral("Nesouhlasí kontrolní součet.");
        return false;
    }
    Upload.Data.append(Raw);
    Upload.Crc = Running;
    ++Upload.NextPart;
    return true;
}

void TTestUpdateArea::UpdateFileAccept(TCID, const QString&, const QString& ProjectName, qint32 Id,
    qint64 Size, quint32 Crc, TDateTime DateTime)
{
    TTestUpdateUpload& Upload = OpenUpload(ProjectName, Id);
    // The size is compared with the bytes received, and Crc with the chain over all parts, so both
    // a short file and an over-long one are refused.
    if (Size != Upload.Data.size() || Crc != Upload.Crc)
        Refuse(QStringLiteral("Soubor %1 nedorazil celý.").arg(Upload.FileName));
    TTestUpdateProject& Project = ServerProject(ProjectName);
    TTestUpdateFile File;
    // The upload Id becomes the file Id, and the file is not marked for deletion.
    File.Rec = {Id, Upload.Proxy, Upload.FileName, false, Size, Crc, DateTime};
    // The bytes are moved out before the upload entry is erased.
    File.Data = std::move(Upload.Data);
    Project.Files.push_back(std::move(File));
    Project.Uploads.erase(Id);
}

void TTestUpdateArea::UpdateFileRemove(TCID, const QString&, const QString& ProjectName, qint32 Id)
{
    TTestUpdateProject& Project = ServerProject(ProjectName);
    // An open upload with this Id is simply dropped; only otherwise is a prepared file looked up.
    if (Project.Uploads.erase(Id) > 0)
        return;
    TTestUpdateFile* File = State().Update.FindFile(ProjectName, Id);
    if (File == nullptr)
        Refuse(QStringLiteral("Soubor %1 v projektu není.").arg(Id));
    // The file stays in Files marked Delete, so the next release tells the clients to delete it.
    File->Rec.Delete = true;
    Project.Cfg.ServerUpdating = QStringLiteral("1");
}

// Removes the file from Files entirely, leaving Released alone. A second call finds nothing and is
// refused.
void TTestUpdateArea::UpdateFileDelete(TCID, const QString&, const QString& ProjectName, qint32 Id)
{
    TTestUpdateProject& Project = ServerProject(ProjectName);
    const auto Erased = std::erase_if(
        Project.Files, [Id](const TTestUpdateFile& File) { return File.Rec.Id == Id; });
    if (Erased == 0)
        Refuse(QStringLiteral("Soubor %1 v projektu není.").arg(Id));
}

// Copies Files, including Delete-marked rows, into Released. Open uploads are not part of Files,
// so an unfinished upload is never published.
void TTestUpdateArea::UpdateReleaseVersion(
    TCID, const QString&, const QString& ProjectName, const QString& Comment)
{
    TTestUpdateProject& Project = ServerProject(ProjectName);
    Project.Released = Project.Files;
    Project.Cfg.ActualVersion += 1;
    Project.Cfg.ActualVersionDateTime = Now();
    Project.Cfg.ActualVersionComment = Comment;
    Project.Cfg.ServerUpdating.clear();
}

namespace {

// The checksum starts from 0, as uploads do, so seeded files match the chain used by
// UpdateFileAccept.
TTestUpdateFile SampleFile(std::int32_t Id, const QString& Proxy, const QString& Name,
    const QByteArray& Data, TDateTime Time)
{
    return {{Id, Proxy, Name, false, Data.size(), Adler(0, Data), Time}, Data};
}

}  // namespace

void SeedUpdateSample(TTestServerState& State)
{
    TTestUpdateProject Server;
    Server.Cfg.Active = true;
    Server.Cfg.Mode = TUpdateProjectMode::pmServer;
    Server.Cfg.ProjectName = QStringLiteral("MESTO_PROGRAMY");
    Server.Cfg.WorkDatabaseName = QStringLiteral("UpdateMesto");
    Server.Cfg.ActualVersion = 3;
    Server.Cfg.ActualVersionDateTime = EncodeDateTime(2024, 3, 18, 14, 25, 0, 0);
    Server.Cfg.ActualVersionComment = QStringLiteral("oprava tisku mapových listů");
    Server.Cfg.Comment = QStringLiteral("programy a mapy pro pracoviště úřadu");
    Server.Files = {
        SampleFile(1, QStringLiteral("BIN"), QStringLiteral("LumerixMap.exe"),
            QByteArray(180000, 'M'), EncodeDateTime(2024, 3, 18, 10, 2, 0, 0)),
        SampleFile(2, QStringLiteral("BIN"), QStringLiteral("LumerixTisk.dll"),
            QByteArray(64000, 'T'), EncodeDateTime(2024, 3, 15, 8, 40, 0, 0)),
        SampleFile(3, QStringLiteral("MAPY"), QStringLiteral("katastr.grf"),
            QByteArray(250000, 'K'), EncodeDateTime(2024, 2, 1, 6, 0, 0, 0)),
    };
    // Released equals Files, so version 3 has nothing pending.
    Server.Released = Server.Files;
    State.Update.Projects.insert(Server.Cfg.ProjectName, Server);

    TTestUpdateProject Client;
    Client.Cfg.Active = true;
    Client.Cfg.ProjectName = QStringLiteral("MESTO_KLIENT");
    Client.Cfg.ActualVersion = 3;
    // A prepared version 4 lets UpdateInstallVersion succeed once on the sample.
    Client.Cfg.UploadVersion = 4;
    Client.StateMsg = QStringLiteral("Ok");
    Client.TimeMsg = QStringLiteral("13.12. 05:10");
    Client.Cfg.ConnectAddress = QStringLiteral("update.mesto.example.cz");
    Client.Cfg.ProxyPaths = {{QStringLiteral("BIN"), QStringLiteral("C:\\Lumerix\\bin")},
        {QStringLiteral("MAPY"), QStringLiteral("D:\\Lumerix\\mapy")}};
    State.Update.Projects.insert(Client.Cfg.ProjectName, Client);
    // Starts above the seeded Ids 1 to 3, so the first new head gets Id 4.
    State.Update.NextFileId = 4;
    State.Update.Root = QStringLiteral("D:\\Lumerix");
    State.Update.Detected = {{QStringLiteral("BIN"), QStringLiteral("D:\\Lumerix\\bin")},
        {QStringLiteral("SABLONY"), QStringLiteral("D:\\Lumerix\\sablony")}};
    State.Update.Log = {QStringLiteral("05:00:01 Modul aktualizace spuštěn."),
        QStringLiteral("05:00:02 Projekt MESTO_PROGRAMY: vydána verze 3."),
        QStringLiteral("05:10:12 Projekt MESTO_KLIENT: připravena verze 4.")};
    State.Update.Warnings.Add(2);
}
