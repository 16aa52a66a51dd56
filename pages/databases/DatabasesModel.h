#pragma once
#include "foundation/Markup.h"
#include "pages/shared/DatabaseDocuments.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TlxSession;

// What the databases page shows after a load.
struct TDatabasesView
{
    bool Enabled = false;  // connected and read without an error
    QString Root;  // the server's default database folder
    bool RootEditable = false;  // only the direct local connection may change it
    QList<TDatabaseRow> Rows;
};

// One change of a database's folder that moving the default folder makes.
struct TDatabaseMove
{
    QString Name;
    QString Target;

    bool operator==(const TDatabaseMove&) const = default;
};

// Whether a folder exists; the default folder's move asks it about this computer's folders.
using TFolderExists = std::function<bool(const QString& Folder)>;

// Size in megabytes with at most one decimal and grouped thousands: 1572864 gives "1.5 MB",
// 1073741824 gives "1 024 MB".
QString DatabaseSizeText(std::int64_t Bytes);
// What the list shows as a database's location: DiskPath relative to the default folder Root
// (ServerRelativePath, so a Root without a trailing separator shows one folder more).
QString DatabaseLocationText(const QString& DiskPath, const QString& Root);

// Where a database in DiskPath goes when the default folder moves from OldRoot to NewRoot: the
// same place relative to the default folder, under NewRoot. Empty when it stays: it does not lie
// on OldRoot's drive (or form), or that folder under NewRoot does not exist. OldRoot is taken as
// the folder it names, with or without a trailing separator.
QString MovedDatabaseFolder(const QString& DiskPath, const QString& OldRoot, const QString& NewRoot,
    const TFolderExists& FolderExists);
// The moves of the listed databases, in list order (MovedDatabaseFolder for each row).
QList<TDatabaseMove> PlanDatabaseMoves(const QList<TDatabaseRow>& Rows, const QString& OldRoot,
    const QString& NewRoot, const TFolderExists& FolderExists);

// The server side of the databases page over a live session, without the page: the load, the
// information of a database and each action. Failures are told with the console's message
// routines. Main thread.
class TDatabasesModel
{
public:
    static constexpr char kReadError[] = "Chyba při čtení databází ze serveru!";
    // The message of a failed read: kReadError, and on a line of its own what failed: the
    // failure's text, after the operation's name when the text does not name it.
    static TMarkup ReadErrorText(const QString& Operation, const QString& Failure);

    // Session is borrowed and must outlive the model.
    explicit TDatabasesModel(const TlxSession& Session);

    // While connected: the default folder, whether it may be changed and the database list. A
    // failure of any of these calls is logged with its own text and told with ReadErrorText (unless
    // an earlier failure of the same action stopped the call, which told it), a list past its
    // bound with its own text, which names the bound; the view is then cleared and disabled, as
    // while not connected. A call dropped because the page was left throws ECallDropped.
    TDatabasesView Load() const;
    // The information of Name. Throws what the server's call throws.
    TDatabaseInfo Info(const QString& Name) const;

    // Each action makes its call and tells a refusal or a failure; true when the server did it.
    bool Create(const QString& Name, const QString& Folder) const;
    bool Modify(const QString& Name, const QString& Folder) const;
    bool Rename(const QString& Name, const QString& NewName) const;
    // Whether the server removed Name; a refusal (false) is left to the caller, who tells it
    // differently. Nothing after a failure, which is told.
    std::optional<bool> Drop(const QString& Name) const;
    // Lets the server search its folders for "$Proxy.ini" and tells how many databases it added.
    void AutoDetect() const;

    // Makes NewRoot the server's default folder, then moves the listed databases (Rows) and the
    // applications' system databases that lie below OldRoot to the same place below NewRoot,
    // where that folder exists (FolderExists). The application list is read first: when it
    // cannot be read (or is past its bound) nothing is changed. The first failure is told and
    // ends the moves; false then. The moves of the list are planned on a thread of their own:
    // FolderExists is called there too, and must touch nothing of the caller's.
    bool MoveRoot(const QList<TDatabaseRow>& Rows, const QString& OldRoot, const QString& NewRoot,
        const TFolderExists& FolderExists) const;

private:
    const TlxSession& FSession;
};
