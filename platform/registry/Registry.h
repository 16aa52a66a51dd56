#pragma once
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "platform/registry/RegistryText.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

class TRegistryFolderLock;
struct TLockedWriteResult;

// A value could not be read (missing, or of another type) or written.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// A value was not written because the settings file would be too large with it; the other
// changes were made. The message names the value, in Czech.
class ERegistryValueTooLarge : public ERegistryException
{
public:
    using ERegistryException::ERegistryException;
};

// Changes of the values by key path: the new stored text, or none for a value removed.
using TRegistryChanges = QMap<QString, std::optional<QString>>;

// The file that holds the current user's registry: $XDG_CONFIG_HOME/Orvinel/registry.ini (or
// ~/.config/...) unless SetRegistryFileName chose another; tests point it at a scratch file.
QString RegistryFileName();
// An empty name restores the default.
void SetRegistryFileName(const QString& FileName);
// The largest settings file a registry reads or writes, in bytes.
qint64 RegistryFileLimit();

// The identity of a version of a settings file: every write replaces the file by a new one.
struct TRegistryFileStamp
{
    bool Exists = false;
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, ModifiedNs = 0, ChangedNs = 0;
    bool operator==(const TRegistryFileStamp&) const = default;
};

// The current user's registry: a tree of keys holding named string, integer and binary values,
// kept in one INI file per user (folder 0700, file 0600). Key paths are written as the Windows
// registry writes them: "\Software\Orvinel\Pelkor\Cfg" from the top, or relative to the open key
// without the leading "\". Key and value names match ignoring letter case and keep the spelling
// they were created with. A path whose segments are empty, "." or "..", or hold "/" or control
// characters, is refused (nothing is opened or created), so no name leaves its key. Each change is
// written to the file at once, or the changes between BeginUpdate and CommitUpdate together; the
// file is replaced whole or not at all (WriteFileWhole), so a write that fails (a full disk)
// leaves the file, and the keys, as they were. Other processes see the changes when they open a
// key; the file's folder is locked while a change is made, so that no change of another process
// is lost. No change waits for another process that holds the lock: the change is then kept,
// shown by every registry of this process as made, and
// written over what the file then holds by the next change that has the lock or by a retry
// (RetryLockedWrite) once the lock is free; a kept change that can then not be written is dropped
// and FinishLockedWrites tells it. A value that would make the file larger than
// RegistryFileLimit() is refused alone (the largest first, when several would): the other
// changes are written. A file that this process could use (read, found missing or wrote) and that
// cannot be read later (another program put a link or something else that is no regular file in
// its place, made it larger than RegistryFileLimit(), or took the right to read it) is spoiled:
// the process goes on with the values it last had, every change is refused with LastWriteError
// (in Czech, naming the file and why: "Soubor nastavení „…“ nelze uložit: není obyčejný soubor,
// ale symbolický odkaz."), and the refused changes stay in memory, shown by every registry of the
// process and written with the first change that finds the file usable again. One thread at a
// time; registries of the process may live on different threads, and their writes go one at a
// time.
class TRegistry
{
public:
    // Works on RegistryFileName(), or on FileName when given. The file's folder is made private
    // to the user (created 0700, or narrowed to 0700). The file is read only when it is a regular
    // file, without blocking and without following a link (ReadFileWhole), and only when this
    // process has not read or written that version of it before. When the
    // folder cannot be made private, or while the file is no regular file (a symbolic link, a
    // pipe, a device), cannot be read or is larger than RegistryFileLimit(), no key opens, nothing
    // is written and the file stays as it is: the keys hold nothing, as when there is no file yet.
    // A change that would make the file larger than RegistryFileLimit() is not written. A file
    // spoiled after this process could use it is no such file: see the class comment.
    explicit TRegistry(const QString& FileName = QString());
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Makes Key the current key; creates it (and its missing parents) when CanCreate is set.
    // False when the key is missing and may not be created, or the path is refused;
    // OpenKeyError() then says why.
    bool OpenKey(const QString& Key, bool CanCreate);
    // Why the last OpenKey failed, in Czech, as a whole sentence: the settings file's ReadError
    // when it cannot be read, "Klíč … neexistuje.", "Klíč … nelze vytvořit: " and the
    // LastWriteError of a file that cannot be written (or is spoiled), or a path refused.
    const QString& OpenKeyError() const { return FOpenKeyError; }
    void CloseKey();
    // The current key's path without the leading "\"; empty when none is open.
    QString CurrentPath() const;

    bool KeyExists(const QString& Key);
    bool CreateKey(const QString& Key);
    // Deletes the key with everything below it; closes the current key when it was inside.
    bool DeleteKey(const QString& Key);
    // Names of the current key's sub-keys and values.
    QStringList GetKeyNames();
    QStringList GetValueNames();

    bool ValueExists(const QString& Name);
    bool DeleteValue(const QString& Name);

    // Reading a string that is missing gives the empty text; reading any other missing value
    // throws ERegistryException ("Failed to get data for 'Name'"), and reading a value of another
    // type throws too ("Invalid data type for 'Name'"). Writing without an open key, under a name
    // that is refused (empty, "@", or holding "/" or "\"), or to a file that cannot be written
    // throws ERegistryException, in Czech with the reason ("Hodnotu "Name" nelze uložit: ..."); a
    // value that would make the file too large throws ERegistryValueTooLarge. Writing a value as
    // it is stored writes nothing.
    QString ReadString(const QString& Name);
    void WriteString(const QString& Name, const QString& Value);
    std::int32_t ReadInteger(const QString& Name);
    void WriteInteger(const QString& Name, std::int32_t Value);
    // An integer value: non-zero is true; written as 1 or 0.
    bool ReadBool(const QString& Name);
    void WriteBool(const QString& Name, bool Value);
    QByteArray ReadBinaryData(const QString& Name);
    void WriteBinaryData(const QString& Name, const QByteArray& Value);
    // Binary values of the eight bytes of the date-time's double.
    TDateTime ReadDateTime(const QString& Name);
    void WriteDateTime(const QString& Name, TDateTime Value);
    TDateTime ReadDate(const QString& Name) { return ReadDateTime(Name); }
    void WriteDate(const QString& Name, TDateTime Value) { WriteDateTime(Name, Value); }
    TDateTime ReadTime(const QString& Name) { return ReadDateTime(Name); }
    void WriteTime(const QString& Name, TDateTime Value) { WriteDateTime(Name, Value); }

    // From BeginUpdate on, changes are kept (and read back) here and written to the file by
    // CommitUpdate in one replacement of it, over what the file then holds (another registry of
    // this process may have changed other values meanwhile). The update holds the file's lock from
    // BeginUpdate on when it can have it at once (UpdateLocked), so that what it reads is
    // what it writes over; else the commit tries the lock again and, while another process holds
    // it, keeps the changes to be written once it is free (see the class comment). An update
    // without changes writes nothing and answers true. CommitUpdate answers false, with the keys
    // as the file still holds them, when the file cannot be written; values refused for their size
    // are logged and kept for TakeRefused (a spoiled file keeps the changes in memory instead,
    // see the class comment, but for a merged update: see TUpdateCommit). CancelUpdate drops the
    // changes. Updates do not nest.
    // REQUIRES: no update is open for BeginUpdate, one is for CommitUpdate and CancelUpdate.
    void BeginUpdate();
    // How an update is committed.
    enum TUpdateCommit {
        ucPlain,
        // The changes were made from what the update read (a list merged with what another
        // program stored): a spoiled file refuses them whole and keeps none of them (their owner
        // keeps them as its own changes and merges them again at its next write, so that nothing
        // stored meanwhile is written over), and the file's lock that the update held stays held
        // after the commit until ReleaseUpdateLock, for what must follow the write before another
        // process changes the file.
        ucMerged,
    };
    bool CommitUpdate(TUpdateCommit How = ucPlain);
    void ReleaseUpdateLock();
    void CancelUpdate();
    // Whether the open update holds the file's lock (or the lock cannot be used at all): no other
    // process changes the file until it is committed or cancelled.
    bool UpdateLocked() const;
    // The Czech texts of the values that commits refused for their size since the last call.
    QStringList TakeRefused();
    // Why the file could not be written the last time it could not, in Czech, naming it.
    const QString& LastWriteError() const { return FLastWriteError; }
    // Why the file was not read when it was last looked at, in Czech, naming it (or its folder,
    // when that cannot be made private): the keys then hold nothing and nothing is written, which
    // the console's start tells once. Empty when it was read or does not exist, and for a file
    // spoiled after this process could use it (its keys hold the values the process had, and
    // each write fails with LastWriteError).
    const QString& ReadError() const { return FReadError; }
    // The settings file this registry works on.
    const QString& FileName() const { return FFileName; }

private:
    struct TLocation
    {
        QString Group;  // stored spelling, "/"-separated, as far as the key exists
        bool Exists = false;
    };
    // The key's segments from the top; false for a refused path.
    bool Resolve(const QString& Key, QStringList& Segments) const;
    TLocation Locate(const QStringList& Segments) const;
    bool Create(const QStringList& Segments, QString& Group);
    // The stored name of a value of the current key matching Name, or empty.
    QString FindValue(const QString& Name) const;
    // The stored text of a value and its kind prefix; false when missing.
    bool ReadRaw(const QString& Name, QString& Kind, QString& Data) const;
    void WriteRaw(const QString& Name, const QString& Text);
    // Whether the file may be read and written: its folder is private and the file, when there
    // is one, could be read.
    bool Usable() const;
    TRegistryFileStamp FileStamp() const;
    QString Folder() const;
    // The values the file holds now (the kept ones when this version was read before) into
    // Values; false, with FReadError set and Values empty, when it cannot be read.
    bool ReadStored(TRegistryValues& Values);
    // Reads the file again when another registry or process has replaced it or the kept changes
    // of the process have changed (never during an update); Force reads it in any case. FValues
    // is then the file's values with the kept changes (and the open update's) over them.
    void Refresh(bool Force = false);
    // Makes Changes: into the open update, or written now under the lock, or, while another
    // process holds it, kept for later (Defer). False (FLastWriteError says why) when the file
    // cannot be written. Values of Changes refused for their size go to RefusedOwn when given,
    // else to the log and FRefused.
    bool Store(const TRegistryChanges& Changes, QStringList* RefusedOwn = nullptr);
    void Defer(const TRegistryChanges& Changes);
    // REQUIRES: the folder's lock held. Writes the kept changes and Own over what the file holds
    // now, refusing the largest values until the file fits its bound. False, with the keys read
    // again from the file, when it cannot be written. Own, the changes of a merged update
    // (Merged), is never kept for later while the file is spoiled.
    bool WriteLocked(const TRegistryChanges& Own, QStringList* RefusedOwn, bool Merged = false);
    // The retry of the changes kept for FileName (see RetryLockedWrite).
    static TLockedWriteResult RetryDeferred(const QString& FileName, bool Last);

    // Child groups and value names of Group ("/"-separated; empty for the top).
    QStringList ChildGroups(const QString& Group) const;
    QStringList ChildKeys(const QString& Group) const;
    // The removal of every value of Group and below into Changes.
    void RemoveGroup(const QString& Group, TRegistryChanges& Changes) const;

    QString FFileName;
    bool FUsable = false;  // the folder of the file could be made private
    QString FCurrentGroup;  // empty when no key is open
    TRegistryValues FValues;  // every value as this process sees it, by its key path
    TRegistryFileStamp FStamp;  // the version of the file that FValues came from or went to
    quint64 FDeferredGeneration = 0;  // the process's kept changes that FValues shows
    bool FUpdating = false;
    // The changes of the open update by key, applied again to the file as it stands when the
    // update is committed, so that no change made meanwhile is lost.
    TRegistryChanges FPending;
    QString FLastWriteError;
    QString FReadError;  // empty: the file was read, or there is none
    // Why a write is refused while the file cannot be read, after this process could use it (the
    // whole sentence); empty when it can be read.
    QString FSpoiled;
    QString FOpenKeyError;
    QStringList FRefused;  // values refused for their size, not taken yet
    std::unique_ptr<TRegistryFolderLock> FUpdateLock;  // the open update's lock
};

// Makes the changes of Registry between its construction and Commit one write of the file;
// changes not committed are dropped when it goes.
class TRegistryUpdate
{
public:
    explicit TRegistryUpdate(TRegistry& Registry)
        : FRegistry(Registry)
    {
        FRegistry.BeginUpdate();
    }
    ~TRegistryUpdate()
    {
        if (!FDone)
            FRegistry.CancelUpdate();
        else
            FRegistry.ReleaseUpdateLock();
    }
    TRegistryUpdate(const TRegistryUpdate&) = delete;
    TRegistryUpdate& operator=(const TRegistryUpdate&) = delete;

    // ucMerged: the lock stays held until the object goes (see CommitUpdate).
    bool Commit(TRegistry::TUpdateCommit How = TRegistry::ucPlain)
    {
        FDone = true;
        return FRegistry.CommitUpdate(How);
    }

private:
    TRegistry& FRegistry;
    bool FDone = false;
};
