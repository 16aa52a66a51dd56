#include "pages/databases/DatabasesModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "console/soap/ApplicationList.h"
#include "console/soap/ControllerFactory.h"
#include "console/soap/ServerLists.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/ServerPath.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"

#include <QSet>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

QString DatabaseSizeText(std::int64_t Bytes)
{
    return FormatNumber(double(Bytes) / 1048576.0, 1, false) + QStringLiteral(" MB");
}

QString DatabaseLocationText(const QString& DiskPath, const QString& Root)
{
    return ServerRelativePath(DiskPath, Root);
}

QString MovedDatabaseFolder(const QString& DiskPath, const QString& OldRoot, const QString& NewRoot,
    const TFolderExists& FolderExists)
{
    if (DiskPath.isEmpty() || OldRoot.isEmpty() || NewRoot.isEmpty())
        return QString();
    // The default folder is a folder: "D:\Data" stands for the same folder as "D:\Data\", so that
    // a database directly in it stays directly in the new one.
    const QString Base = ServerPathJoin(OldRoot, QString());
    QString Relative = ServerRelativePath(DiskPath, Base);
    if (Relative == DiskPath)
        return QString();
    Relative.replace(ServerPathSeparator(Base), ServerPathSeparator(NewRoot));
    const QString Target = ServerPathJoin(NewRoot, Relative);
    return FolderExists(Target) ? Target : QString();
}

QList<TDatabaseMove> PlanDatabaseMoves(const QList<TDatabaseRow>& Rows, const QString& OldRoot,
    const QString& NewRoot, const TFolderExists& FolderExists)
{
    QList<TDatabaseMove> Moves;
    for (const TDatabaseRow& Row : Rows) {
        const QString Target = MovedDatabaseFolder(Row.DiskPath, OldRoot, NewRoot, FolderExists);
        if (!Target.isEmpty())
            Moves.append({Row.Name, Target});
    }
    return Moves;
}

TDatabasesModel::TDatabasesModel(const TlxSession& Session)
    : FSession(Session)
{
}

TMarkup TDatabasesModel::ReadErrorText(const QString& Operation, const QString& Failure)
{
    // The failure's own text names the operation when it came from the transport or the reading
    // of the answer; a server's fault is its own text only.
    const QString What
        = Failure.contains(Operation) ? Failure : Operation + QStringLiteral(": ") + Failure;
    return TMarkup(kReadError) + "<BR>" + MessageText(What);
}

TDatabasesView TDatabasesModel::Load() const
{
    TDatabasesView View;
    if (!FSession.Connected() || !FSession.Lumerix())
        return View;
    LumerixController& Server = *FSession.Lumerix();
    const char* Operation = "GetDatabaseRoot";
    try {
        View.Root = Server.GetDatabaseRoot(FSession.ClientId(), FSession.Auth());
        View.RootEditable = FSession.FullAccess();
        Operation = "GetDatabaseList";
        // Asked and read on a call thread: a list at its bound takes long to read.
        auto Read = FSession.Fetch([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            std::pair<QList<TDatabaseRow>, QString> List;
            List.first = ReadDatabaseList(Lumerix.GetDatabaseList(Id, Auth), List.second);
            return List;
        });
        TellLeftOut(Read.second);
        View.Rows = std::move(Read.first);
        View.Enabled = true;
        return View;
    } catch (const ECallDropped&) {
        throw;  // the page was left: nothing to tell
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("Lumerix.") + QLatin1String(Operation) + QStringLiteral(": ")
                + QString::fromUtf8(Error.what()));
        // A list past its bound says so; a call that an earlier failure of the same action
        // stopped is not told again.
        if (dynamic_cast<const EListTooLarge*>(&Error))
            MessageError(MessageText(Error));
        else if (!dynamic_cast<const EControllerCallSkipped*>(&Error))
            MessageError(ReadErrorText(QLatin1String(Operation), QString::fromUtf8(Error.what())));
        return TDatabasesView();
    }
}

TDatabaseInfo TDatabasesModel::Info(const QString& Name) const
{
    return ReadDatabaseInfo(
        FSession.LiveProxy().GetDatabaseInfo(FSession.ClientId(), FSession.Auth(), Name));
}

namespace {

// The result of a call that answers true when the server did it: false after a failure (told by
// the session) and after a refusal, which Refused tells.
template <class F> bool Confirmed(const TlxSession& Session, F&& Op, const TMarkup& Refused)
{
    const std::optional<bool> Done = Session.Call(std::forward<F>(Op));
    if (Done && !*Done && !Refused.IsEmpty())
        MessageWarning(Refused, {}, 0);
    return Done.value_or(false);
}

}  // namespace

bool TDatabasesModel::Create(const QString& Name, const QString& Folder) const
{
    return Confirmed(FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.DatabaseCreate(Id, Auth, Name, Folder);
        },
        "Databázi se nepodařilo založit!");
}

bool TDatabasesModel::Modify(const QString& Name, const QString& Folder) const
{
    return Confirmed(FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.DatabaseModify(Id, Auth, Name, Folder);
        },
        "Umístění databáze se nepodařilo změnit!");
}

bool TDatabasesModel::Rename(const QString& Name, const QString& NewName) const
{
    return Confirmed(FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.DatabaseRename(Id, Auth, Name, NewName);
        },
        "Zástupce databáze se nepodařilo přejmenovat!");
}

std::optional<bool> TDatabasesModel::Drop(const QString& Name) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        return Server.DatabaseDrop(Id, Auth, Name);
    });
}

void TDatabasesModel::AutoDetect() const
{
    const std::optional<int> Count = FSession.Call(
        [](LumerixController& Server, TCID Id, const QString& Auth) { return Server.DatabaseAutoDetect(Id, Auth); });
    if (!Count)
        return;
    if (*Count < 1)
        MessageWarning("Nenalezena žádná nová databáze<BR>Přesvědčte se, že adresáře obsahují soubor "
                                      "$Proxy.ini",
            {}, 0);
    else
        MessageInfo("Nalezeno " + MessageText(QString::number(*Count)) + " nových databází!");
}

bool TDatabasesModel::MoveRoot(const QList<TDatabaseRow>& Rows, const QString& OldRoot, const QString& NewRoot,
    const TFolderExists& FolderExists) const
{
    const std::optional<bool> Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        // The applications' system databases, which the list may not hold: read before anything
        // changes, so that a list that cannot be read changes nothing.
        QString LeftOut;
        const QList<TLicenceItem> Applications = ReadLicenceList(Server.GetLicenceList(Id, Auth), LeftOut);
        TellLeftOut(LeftOut);

        Server.SetDatabaseRoot(Id, Auth, NewRoot);
        // The plan looks at a folder of this computer for every database of the list: at the
        // list's bound that holds the window's thread too long, so it is made on a thread of its
        // own.
        const QList<TDatabaseMove> Moves = AwaitOffThread([Rows, OldRoot, NewRoot, FolderExists] {
            return PlanDatabaseMoves(Rows, OldRoot, NewRoot, FolderExists);
        });
        QSet<QString> Moved;
        for (const TDatabaseMove& Move : Moves) {
            Server.DatabaseModify(Id, Auth, Move.Name, Move.Target);
            Moved.insert(Move.Name.toCaseFolded());
        }

        for (const TLicenceItem& Licence : Applications) {
            const QString CfgDb = Server.GetCfgDbName(Id, Auth, Licence.LicName);
            // A database of the list has been moved already.
            if (CfgDb.isEmpty() || Moved.contains(CfgDb.toCaseFolded()))
                continue;
            const QString DiskPath = ReadDatabaseInfo(Server.GetDatabaseInfo(Id, Auth, CfgDb)).DiskPath;
            const QString Target = MovedDatabaseFolder(DiskPath, OldRoot, NewRoot, FolderExists);
            if (!Target.isEmpty())
                Server.DatabaseModify(Id, Auth, CfgDb, Target);
        }
        return true;
    });
    return Done.value_or(false);
}
