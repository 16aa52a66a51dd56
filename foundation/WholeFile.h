#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

// The mode of a file that WriteFileWhole writes.
enum TWholeFileMode : unsigned char {
    wmPrivate,  // the console's own files (settings, secrets, its data): 0600, whatever the umask
    wmExport,  // a file the user saves: written to the file the name names, through links; the
               // permissions, owner and group of the regular file it replaces; a new file gets
               // 0666 less the umask
};

// Replaces the file FileName with Bytes, whole or not at all, for files whose loss part way loses
// data. The bytes go to a new temporary file beside it (created exclusively, with the mode Mode
// says from the start); every write is checked, the file is synced and closed, and only then
// renamed over FileName, whose folder is synced after. On any failure (a full disk, a size limit,
// a folder that cannot be written) the temporary file is removed, FileName stays as it was, false
// is answered and Error, when given, says in Czech why FileName could not be saved (the temporary
// file is never named); Reason, when given, holds that sentence's end alone ("na disku není
// místo"), for a caller that names the file in a sentence of its own. A private file (wmPrivate)
// replaces a symbolic link at FileName, never writes through it. An export (wmExport) replaces
// the file that FileName names, following its links (the user picked that name: the file there
// is the one meant), and writes the new file beside that file, not beside the link; a link is
// followed only where the system would follow it (not one of another user in a shared sticky
// folder such as /tmp). The export keeps the permission bits of the regular file it replaces and,
// where this process may set them, its owner and group; when the group cannot be kept, the
// group's bits are cut to what everyone else may do, so that no one gets access the old file did
// not give. An export's temporary file, which lies among the user's files, is named so that no
// user's file is taken for one (".", the file's name, ".", six letters or digits and
// ".lumerix-export") and is locked while it is written: an export first removes such files of the
// user's in its folder that no one holds locked (left by an export stopped part way). This is the
// one way the program replaces a file: Qt's QSaveFile is not used, as its
// commit can report a flush that failed as done.
bool WriteFileWhole(const QString& FileName, QByteArrayView Bytes, QString* Error = nullptr,
    QString* Reason = nullptr, TWholeFileMode Mode = wmPrivate);
// WriteFileWhole of a file the user saves (wmExport); a failure throws EStreamError with the
// Czech sentence that names FileName.
void ExportFileWhole(const QString& FileName, QByteArrayView Bytes);

// The steps of WriteFileWhole after which a stop of the program (killed, the power gone) leaves
// something on disk: the temporary file made (empty), the temporary file whole and synced, and
// FileName replaced by it.
enum TWholeFileStep : unsigned char { wsCreated, wsFilled, wsRenamed };
// Called by WriteFileWhole after each of its steps with the file being replaced: what the disk
// holds then is what a stop at that step leaves (tests look at each). None by default.
using TWholeFileStepWatcher = std::function<void(TWholeFileStep Step, const QString& FileName)>;
void SetWholeFileStepWatcher(TWholeFileStepWatcher Watcher);

// Removes the temporary files that WriteFileWhole left beside FileName when the program stopped
// before it could replace FileName (or remove them): the regular files of this user named
// FileName, "." and six letters or digits. Only while no one else may write FileName (under the
// lock its writers hold). The number removed.
int RemoveLeftoverTemporaries(const QString& FileName);

// Creates FileName, which must not exist yet (nor a link in its place), with Bytes and mode 0600:
// a temporary file of the console's own, checked as WriteFileWhole checks but not synced. On a
// failure nothing is left at FileName and Error says in Czech why, naming FileName.
bool WriteNewFile(const QString& FileName, QByteArrayView Bytes, QString* Error = nullptr);

// Why a file operation failed with the error number Code, in Czech for what the console's files
// meet ("na disku není místo"), the system's own text for the rest.
QString FileErrorReason(int Code);

// How a reading of a whole file ended.
enum TReadWholeResult {
    rwRead,  // the file was read
    rwMissing,  // there is no such file
    rwNotRegular,  // a symbolic link, a folder, a device, a pipe or a socket: not read
    rwTooLarge,  // larger than the limit: not read
    rwFailed,  // could not be read (no permission, a read error, a size that changed meanwhile)
};

// Reads the regular file FileName whole when it holds at most Limit bytes. The name is looked at
// without following a link, and only a regular file is opened, without blocking and without
// following a link (so that neither a pipe nor a device put in its place meanwhile is waited
// on). Bytes is set for rwRead only. Error, when given, says in Czech what kept FileName from
// being read, naming it; it is cleared for rwRead.
TReadWholeResult ReadFileWhole(
    const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error = nullptr);
// ReadFileWhole with Reason, when given, set as Error is to that sentence's end alone ("není
// obyčejný soubor, ale symbolický odkaz"), for a caller that names the file in a sentence of its
// own.
TReadWholeResult ReadFileWholeReason(
    const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error, QString* Reason);

// What a file that is not a regular file is (its st_mode), in Czech, as the end of "... není
// obyčejný soubor, ale ...": "symbolický odkaz", "složka", "roura", "soket" or "zařízení".
QString KindText(mode_t Mode);
