#pragma once
#include "foundation/LogCount.h"
#include "pages/update/UpdateTypes.h"
#include "tests/server/TestServant.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// Update distribution: the module, its projects and their files.
//
// Operations served: GetUpdateRoot, SetUpdateRoot, UpdateInfo, UpdateCommonGetCfg,
// UpdateCommonSetCfg, UpdateLogClearCounter, UpdateRestart, UpdateAutoDetect, UpdateProjectAdd,
// UpdateProjectRemove, UpdateProjectGetCfg, UpdateProjectSetCfg, UpdateProjectEstablish,
// UpdateGetProjectFiles, UpdateFileAddHead, UpdateFileAddPart, UpdateFileAccept, UpdateFileRemove,
// UpdateFileDelete, UpdateReleaseVersion, UpdateInstallVersion.

// Why a part that TTestUpdateState::RefusedParts refuses was refused.
inline const QString kRefusedPartText = QStringLiteral("Server je přetížen.");

// A file of a server project with its bytes.
struct TTestUpdateFile
{
    TUpdateRec Rec;
    QByteArray Data;
};

// A file whose parts are arriving: the parts so far, inflated and checked.
struct TTestUpdateUpload
{
    QString Proxy;
    QString FileName;
    std::int32_t NextPart = 0;
    std::uint32_t Crc = 0;  // Adler-32 from 0 of Data
    QByteArray Data;
};

struct TTestUpdateProject
{
    TUpdateProjectCfg Cfg;
    // The files of the version being prepared: accepted files, and files taken out of the update
    // (Delete set) for the clients to delete.
    std::vector<TTestUpdateFile> Files;
    // The files as the last released version published them; only UpdateReleaseVersion
    // changes them.
    std::vector<TTestUpdateFile> Released;
    std::map<std::int32_t, TTestUpdateUpload> Uploads;
    // The live state UpdateInfo reports: state 0 to 5 with its message, the time message and the
    // byte rates.
    std::uint8_t State = 1;
    QString StateMsg = QStringLiteral("Ok");
    QString TimeMsg;
    std::int32_t Income = 0;
    std::int32_t OutCome = 0;
};

struct TTestUpdateState
{
    QMap<QString, TTestUpdateProject> Projects;  // by project name
    std::int32_t NextFileId = 1;
    QString Root;  // the module's default location of applications
    TUpdateCommonCfg Common = kUpdateCommonCfgDefault;
    QStringList Log;  // the module's log; line n is Log[n - 1]
    TLogCount Warnings;  // the module's warning counter
    TLogCount Errors;  // and its error counter
    // The proxy directories that UpdateAutoDetect finds.
    TProxyPaths Detected;
    // The next this many parts of open uploads are refused (UpdateFileAddPart answers false with
    // kRefusedPartText), whatever they carry: a server that cannot take a part just now.
    int RefusedParts = 0;

    // Appends a line to the module's log.
    void AddLog(const QString& Line);

    // The project's file of that Id among Files, or nullptr.
    TTestUpdateFile* FindFile(const QString& ProjectName, std::int32_t Id);
};

class TTestUpdateArea : public virtual TTestServant
{
public:
    QString GetUpdateRoot(TCID ClientID, const QString& Auth) override;
    // Only the direct local connection may set it: the folder is one of the server's computer.
    void SetUpdateRoot(TCID ClientID, const QString& Auth, const QString& Value) override;
    // The state document: a "Project" per project, the log lines from LogFromLine on, the number
    // of the last line and the counters.
    QString UpdateInfo(TCID ClientID, const QString& Auth, qint32 LogFromLine) override;
    QString UpdateCommonGetCfg(TCID ClientID, const QString& Auth) override;
    void UpdateCommonSetCfg(TCID ClientID, const QString& Auth, const QString& Cfg) override;
    void UpdateLogClearCounter(TCID ClientID, const QString& Auth) override;
    void UpdateRestart(TCID ClientID, const QString& Auth) override;
    // A configuration document carrying the proxy directories found.
    QString UpdateAutoDetect(TCID ClientID, const QString& Auth) override;
    // Refused for an empty, unsafe or taken name and for a server project without a work
    // database.
    void UpdateProjectAdd(TCID ClientID, const QString& Auth, const QString& ProjectCfg) override;
    void UpdateProjectRemove(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString UpdateProjectGetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Stores the editable fields; the name, the mode and the version fields stay the server's.
    void UpdateProjectSetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& ProjectCfg) override;
    // Starts a client project's download again.
    void UpdateProjectEstablish(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // The file table of a server project's version being prepared.
    QString UpdateGetProjectFiles(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Installs a client project's prepared version.
    void UpdateInstallVersion(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Opens the upload of a file into a proxy directory of a server project. Refused for an
    // unknown or client project and for a proxy or file name that is empty, too long (32 and 120
    // characters) or holds a path.
    qint32 UpdateFileAddHead(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& ProxyDb, const QString& FileName) override;
    // Takes part Part of an open upload: its Base64 text must decode and inflate (to at most
    // 524288 bytes), and Crc must be the Adler-32 chain through this part. False with the reason
    // in Err otherwise, the upload unchanged; so is a part while RefusedParts is above 0. The part
    // just taken, sent again with the same Crc, is answered true and not added twice.
    bool UpdateFileAddPart(TCID ClientID, const QString& Auth, const QString& ProjectName,
        qint32 Id, qint32 Part, const QString& Data, quint32 Crc, QString& Err) override;
    // Ends an upload: the size and final checksum must match the bytes received. The file joins
    // the version being prepared.
    void UpdateFileAccept(TCID ClientID, const QString& Auth, const QString& ProjectName, qint32 Id,
        qint64 Size, quint32 Crc, TDateTime DateTime) override;
    // Drops an unfinished upload, or marks a file of the update to be deleted at the clients.
    void UpdateFileRemove(
        TCID ClientID, const QString& Auth, const QString& ProjectName, qint32 Id) override;
    // Drops a file from the update (the clients keep their copies).
    void UpdateFileDelete(
        TCID ClientID, const QString& Auth, const QString& ProjectName, qint32 Id) override;
    // Publishes the files being prepared as the next version with the comment.
    void UpdateReleaseVersion(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& Comment) override;

private:
    TTestUpdateProject& Project(const QString& ProjectName);
    TTestUpdateProject& ServerProject(const QString& ProjectName);
    TTestUpdateUpload& OpenUpload(const QString& ProjectName, std::int32_t Id);
};

// A server project "MESTO_PROGRAMY" with version 3 released (two program files and a map file
// in the proxy directories BIN and MAPY) and a client project "MESTO_KLIENT" with version 4
// prepared for installation; the module's log with a few lines and warnings.
void SeedUpdateSample(TTestServerState& State);

// The bytes of Compressed, one zlib stream, inflated; false when they are no complete stream,
// hold anything after it or inflate to more than Limit bytes.
bool InflateUpdatePart(const QByteArray& Compressed, qsizetype Limit, QByteArray& Raw);
