/*
 * The model behind the portable application page, with every server call run through the session's
 * Call, CallAction or Fetch. It turns the settings XML into TAppSettings and the Base64 download
 * list into records, and it sends table use, section flags, refreshes and package uploads. Reading
 * the download list is split in two. DecodeDownloadList runs away from the window's thread and
 * keeps a bad Base64 text as a message in TDownloadRead instead of throwing. TakeDownloadList then
 * logs that message and throws, or ends the lasting failure. Upload streams the package in parts
 * with a running Adler-32 under a progress that can be canceled.
 */
#include "pages/portable/TlxPortableModel.h"

#include "console/TlxSession.h"
#include "console/soap/ServerLists.h"
#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Streams.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/UploadFile.h"
#include "pages/shared/XmlFields.h"
#include "ui/reports/Progress.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// The key is the page section, a backslash, then LicName percent-encoded with "." added to the
// escaped set. For example, "a.b" under "Page" gives "Page\a%2Eb". A backslash in the name is
// escaped as well, so a name can never open a subsection.
QString TlxPortableModel::LayoutSection(const QString& PageSection, const QString& LicName)
{
    // "." is escaped too, so that no identifier becomes a "." or ".." key.
    return PageSection + QLatin1Char('\\')
        + QString::fromLatin1(QUrl::toPercentEncoding(LicName, QByteArray(), QByteArray(".")));
}

TlxPortableModel::TAppSettings TlxPortableModel::ReadAppSettings(
    const QString& Document, const QString& LicName)
{
    // Operation carries LicName, so an unreadable answer names the application it belongs to.
    const QString Operation = QStringLiteral("GetPortableAppSettings (%1)").arg(LicName);
    return ReadAnswer(Document, Operation, [](const IXmlNode* Root) {
        TAppSettings Settings;
        // Missing fields fall back to defaults: Active to false and the texts to empty strings.
        Settings.Active = ReadBooleanField(*Root, QStringLiteral("Active"), false);
        Settings.ApkFileName = Root->ReadStr(QStringLiteral("ApkFileName"), 0, QString());
        Settings.ApkComment = Root->ReadStr(QStringLiteral("ApkComment"), 0, QString());
        Settings.ApkVersion = Root->ReadStr(QStringLiteral("ApkVersion"), 0, QString());
        Settings.ApkUploadTime = ReadDateTimeField(*Root, QStringLiteral("ApkUploadTime"));
        return Settings;
    });
}


TlxPortableModel::TlxPortableModel(const TlxSession& Session)
    : FSession(Session)
{
}

std::optional<bool> TlxPortableModel::ServerIsRunning() const
{
    return FSession.Call([](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        return Lumerix.PortableServerIsRunning(ClientId, Auth);
    });
}

std::optional<TlxPortableModel::TAppSettings> TlxPortableModel::LoadAppSettings(
    const QString& LicName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        return ReadAppSettings(Lumerix.GetPortableAppSettings(ClientId, Auth, LicName), LicName);
    });
}

TlxSession::TActionEnd TlxPortableModel::SetActive(const QString& LicName, bool Active) const
{
    return FSession.CallAction([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.SetPortableAppActive(ClientId, Auth, LicName, Active);
    });
}

bool TlxPortableModel::DeletePackage(const QString& LicName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.PortableDeleteApkPackage(ClientId, Auth, LicName);
    });
}

// A Base64 failure is returned in NoBase64, not thrown, so that it crosses the thread as data and
// the caller decides how to log it. A stream error while reading the list is thrown again with
// DownloadListWhere in front of its text.
TlxPortableModel::TDownloadRead TlxPortableModel::DecodeDownloadList(const QString& Answer)
{
    TDownloadRead Done;
    std::shared_ptr<IStream> Stream;
    try {
        Stream = DecodeTextToNewIStream(Answer);
    } catch (const Exception& Error) {
        Done.NoBase64 = Error.Message();
        return Done;
    }
    try {
        Done.List = PortableDownloadListFromStream(Stream.get());
    } catch (const EStreamError& Error) {
        throw EStreamError(DownloadListWhere() + QStringLiteral(": ") + Error.Message());
    }
    return Done;
}

// Read is taken by value so that its list can be moved out rather than copied. Every call ends the
// lasting failure unless it throws.
TPortableDownloadList TlxPortableModel::TakeDownloadList(
    TDownloadRead Read, TLastingFailureLog& Failures)
{
    if (Read.NoBase64) {
        // The decoder speaks English, and of positions in a text the user never sees.
        Failures.Write(mtWrn, DownloadListWhere() + QStringLiteral(": ") + *Read.NoBase64);
        // The user gets this short Czech text, while the decoder's own text goes only to the log.
        throw Exception(DownloadListWhere() + QStringLiteral(" není platný text Base64."));
    }
    Failures.Ended();
    return std::move(Read.List);
}

QString TlxPortableModel::DownloadListWhere()
{
    return QStringLiteral("Odpověď serveru na GetPortableDownloadList");
}

TPortableDownloadList TlxPortableModel::ReadDownloadList(
    const QString& Answer, TLastingFailureLog& Failures)
{
    // A list at its bound takes long to decode and read: both run off the window's thread.
    return TakeDownloadList(
        AwaitOffThread([Answer] { return DecodeDownloadList(Answer); }), Failures);
}

std::optional<TPortableDownloadList> TlxPortableModel::LoadDownloadList(
    const QString& LicName, TLastingFailureLog& Failures) const
{
    // The answer (tens of megabytes at the tree's bound) is asked for, decoded and freed on the
    // call thread: the window's thread gets the list alone.
    std::optional<TPortableDownloadList> List;
    // List is set only after TakeDownloadList returns, so a throw from the fetch or the decoding
    // leaves it empty.
    TlxSession::Guarded([&] {
        TDownloadRead Read = FSession.Fetch(
            [LicName](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
                return DecodeDownloadList(Lumerix.GetPortableDownloadList(ClientId, Auth, LicName));
            });
        List = TakeDownloadList(std::move(Read), Failures);
    });
    return List;
}

bool TlxPortableModel::SetTableUse(const QString& LicName, const TPortableNodeRec& Table) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.SetPortableDownloadListTableUse(
            ClientId, Auth, LicName, Table.Layer, Table.Section, Table.TableName, Table.Use);
    });
}

// Sent counts the nodes the server took before any failure, and the Call result is ignored. If the
// third of five nodes fails, the caller learns that 2 went through.
std::size_t TlxPortableModel::SendSettings(
    const QString& LicName, const std::vector<TPortableNodeRec>& Nodes) const
{
    std::size_t Sent = 0;
    FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        for (const TPortableNodeRec& Node : Nodes) {
            Lumerix.SetPortableDownloadListSettings(
                ClientId, Auth, LicName, Node.Layer, Node.Section, Node.Default, Node.ReadOnly);
            ++Sent;
        }
    });
    return Sent;
}

bool TlxPortableModel::Refresh(const QString& LicName) const
{
    // The level holds the progress cursor for as long as the refresh call runs.
    const TProgressLevel Level(pmCursor, 0, QStringLiteral("Aktualizace tabulky souborů ke stažení"));
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.PortableDownloadListRefresh(ClientId, Auth, LicName);
    });
}

bool TlxPortableModel::Upload(const QString& LicName, const QString& FileName, quint32 Version,
    const QString& Comment) const
{
    // The server hears only the file's name, without its folder.
    const QString Name = QFileInfo(FileName).fileName();
    const std::optional<bool> Accepted
        = FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
              // The file is opened before the server hears of it, so that what cannot be read or
              // is not a regular file leaves nothing behind; its size is that of this moment.
              TUploadFile File;
              QString Err;
              if (!File.Open(FileName, Err))
                  throw Exception(Err);
              Lumerix.PortableApkPackageUploadStart(ClientId, Auth, LicName, Name);
              // The size and checksum are those of the bytes sent.
              std::int64_t Sent = 0;
              // The checksum starts from the value the same routine gives for no data.
              std::uint32_t Crc = Adler32Update(0, nullptr, 0, 0);
              bool Canceled = false;
              {
                  QByteArray Buffer(kApkPartSize, Qt::Uninitialized);
                  // The progress counts bytes.
                  const TProgressLevel Level(pmProgress, File.Size(), QStringLiteral("Nahrávám ") + Name);
                  while (Sent < File.Size() && !Canceled) {
                      const std::int64_t Read = File.Read(
                          Buffer.data(), std::min(kApkPartSize, File.Size() - Sent), Err);
                      if (Read < 0)
                          throw Exception(Err);
                      // Leaving the loop here keeps Sent below the size, and the check after the
                      // loop reports it.
                      if (Read == 0)
                          break;  // the file was cut short
                      Lumerix.PortableApkPackageUploadPart(
                          ClientId, Auth, LicName, Name, EncodeBinToText(Buffer.constData(), Read));
                      Crc = Adler32Update(Crc, Buffer.constData(), int(Read), 1);
                      Sent += Read;
                      ProgressStep(Read, false);
                      // The cancel is checked only after a part has been sent and counted, so a
                      // cancel takes effect between parts.
                      Canceled = ProgressCanceled();
                  }
              }
              // An upload that is not accepted leaves the published package as it is: the server
              // drops the unfinished one at the next start.
              if (Canceled)
                  return false;
              // A file that ended early or changed while it was read is reported as stopped, not
              // accepted.
              if (Sent != File.Size() || File.Changed())
                  throw Exception(UploadFileStoppedText(FileName));
              // The accept call carries the byte count and checksum of exactly the bytes sent,
              // together with the version and comment.
              Lumerix.PortableApkPackageUploadAccept(
                  ClientId, Auth, LicName, Name, Sent, Crc, Version, Comment);
              return true;
          });
    // A failed call counts as not accepted, the same as a cancel.
    return Accepted.value_or(false);
}
