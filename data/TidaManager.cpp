/*
 * Keeps the list of configured sessions and routes table and query calls to them by name. A
 * session is made on first use in SessionOpen, either by a registered session class or by a driver
 * library loaded from the program's folder, and it is cached in its entry together with the
 * library handle. Most table operations go through OnDatabase, which opens the session and
 * database, runs one database call and copies its error into FLastError with the database and
 * table names. TableCopy builds a destination from a source's structure, header and parameters,
 * then copies the table streams through CopyTableStreams and the records in batches through
 * TRecordCopy. A recursive mutex guards the list, so a back end may call back into the manager
 * from the same thread.
 */
#include "data/TidaManager.h"

#include "data/IdaTableHeader.h"
#include "data/TidaSession.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SoftCriticalSection.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// FBatch is this size divided by the larger record size, for example 65535 / 200 gives 327 records
// per batch.
constexpr int kCopyBatchBytes = 65535;

// A copy of Error whose texts own their characters, so that it outlives the library that made
// it.
TIdaError DetachedError(const TIdaError& Error)
{
    // QString built from a character pointer and a size copies the characters into its own
    // storage.
    const auto Own = [](const QString& Text) { return QString(Text.unicode(), Text.size()); };
    return TIdaError(Error.Number, Own(Error.Info), Own(Error.DatabaseName), Own(Error.TableName));
}

// The canonical name of a driver library that may be loaded: an absolute name of an existing
// file directly inside the program's folder. Empty, with Reason, otherwise.
QString AllowedDriverPath(const QString& FileName, QString& Reason)
{
    if (FileName.isEmpty()) {
        Reason = QStringLiteral("no driver library");
        return QString();
    }
    const QFileInfo File(FileName);
    // canonicalFilePath resolves links and is empty for a missing path, so both sides are compared
    // in resolved form.
    const QString Folder = QFileInfo(ExeDirectory()).canonicalFilePath();
    const QString Canonical = File.canonicalFilePath();
    // Relative names, non-files and anything whose resolved parent is not the program folder
    // itself are refused; a file in a subfolder, or a link in the folder that resolves elsewhere,
    // fails too.
    if (!QDir::isAbsolutePath(FileName) || !File.isFile() || Canonical.isEmpty() || Folder.isEmpty()
        || QFileInfo(Canonical).absolutePath() != Folder) {
        Reason = QStringLiteral("driver library not allowed: %1").arg(FileName);
        return QString();
    }
    return Canonical;
}

void* LoadDriver(const QString& FileName, QString& Reason)
{
    const QString Path = AllowedDriverPath(FileName, Reason);
    if (Path.isEmpty())
        return nullptr;
    // RTLD_NOW resolves every symbol at load, so a library with unresolvable dependencies fails
    // here rather than at its first call; RTLD_LOCAL keeps its symbols out of lookups made for
    // other libraries.
    void* Handle = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Message = dlerror();
        // dlerror's text when there is one, otherwise the path, becomes the reason that
        // CreateByDriver reports.
        Reason = Message ? QString::fromLocal8Bit(Message) : Path;
    }
    return Handle;
}

template <class T> T* DriverExport(void* Handle, const char* Name)
{
    // dlsym hands out an object pointer; the library exports a function of type T under Name.
    return reinterpret_cast<T*>(dlsym(Handle, Name));
}

bool IsStoredField(const TidaFieldInfo& Info)
{
    // Only data fields that are not ignored and have a place in the record buffer (a non-negative
    // offset) take part in the layout comparison.
    return Info.Def.Mode == fmData && !Info.Ignore && Info.LogOffset >= 0;
}

// The two sources lay out their record buffers alike, so a record image of one is one of the
// other.
bool SameRecordLayout(IidaDataSource& Source, IidaDataSource& Dest)
{
    if (Source.GetRecordSize() != Dest.GetRecordSize())
        return false;
    // These point into SourceInfo and DestInfo, which stay alive until the comparison below has
    // finished.
    std::vector<const TidaFieldInfo*> SourceFields;
    std::vector<const TidaFieldInfo*> DestFields;
    const TidaFieldsInfo SourceInfo = Source.GetFieldsInfo();
    const TidaFieldsInfo DestInfo = Dest.GetFieldsInfo();
    for (const TidaFieldInfo& Info : SourceInfo)
        if (IsStoredField(Info))
            SourceFields.push_back(&Info);
    for (const TidaFieldInfo& Info : DestInfo)
        if (IsStoredField(Info))
            DestFields.push_back(&Info);
    // The stored fields must match in number and order, each with equal type, offset and size;
    // computed and ignored fields may differ.
    return std::equal(SourceFields.begin(), SourceFields.end(), DestFields.begin(),
        DestFields.end(), [](const TidaFieldInfo* Left, const TidaFieldInfo* Right) {
            return Left->Def.DataType == Right->Def.DataType && Left->LogOffset == Right->LogOffset
                && Left->LogSize == Right->LogSize;
        });
}

std::shared_ptr<IidaSession> SessionOf(IidaDataSource& Source)
{
    const std::shared_ptr<IidaDatabase> Database = Source.GetDatabase();
    return Database ? Database->GetSession() : nullptr;
}

// The error of a failed operation of Object, idaError when it stored none.
template <class T> TIdaError FailureOf(T& Object, TidaErrorNumber Fallback)
{
    // A failed call that left its error at idaNone is reported as Fallback, for example
    // idaTblCannotWriteBlob, so the caller never sees a failure without a number.
    TIdaError Error = Object.GetLastError();
    if (Error.Number == idaNone)
        Error = TIdaError(Fallback);
    return Error;
}

// Copies the table streams of Source other than "DICT" and "INFO" into Dest. They are read
// through a second opening of the source table with its password, or through the source itself
// when it cannot be opened again. False, with Error, when a stream cannot be read or written.
bool CopyTableStreams(const std::shared_ptr<IidaTable>& Source, IidaTable& Dest, TIdaError& Error)
{
    std::shared_ptr<IidaTable> Reopened;
    // When the source has no database or the second opening fails, Reopened stays empty and From
    // falls back to the source itself.
    if (const std::shared_ptr<IidaDatabase> Database = Source->GetDatabase())
        Reopened
            = Database->TableOpen(Source->GetName(), Source->GetPassword(), Source->GetFieldDefs(),
                Source->GetIndexDefs(), EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    IidaTable& From = Reopened ? *Reopened : *Source;
    QStringList Names;
    From.TableStreamList(Names);
    bool Done = true;
    for (const QString& Name : Names) {
        if (IsReservedTableStream(Name))
            continue;
        TMemoryStream Content;
        if (!From.TableStreamRead(Name, Content)) {
            Error = FailureOf(From, idaTblCannotReadBlob);
            Done = false;
            // The first failing stream stops the loop; streams already written stay in Dest.
            break;
        }
        // Rewound so that the write starts from the first byte of what was read.
        Content.Seek(0, soBeginning);
        if (!Dest.TableStreamWrite(Name, Content)) {
            Error = FailureOf(Dest, idaTblCannotWriteBlob);
            Done = false;
            break;
        }
    }
    // The second opening is closed on every path; the caller's Source stays open.
    CloseAndNil(Reopened);
    return Done;
}

// The record part of a table copy.
class TRecordCopy
{
public:
    // CopyProc is kept by reference, so this object must not outlive the caller's procedure; in
    // this file it lives for a single Run inside TableCopy.
    TRecordCopy(const std::shared_ptr<IidaDataSource>& Source,
        const std::shared_ptr<IidaTable>& Dest, const TidaCopyTableProcedure& CopyProc,
        void* Cookie)
        : FSource(Source)
        , FDest(Dest)
        , FDestSource(Dest)
        , FCopyProc(CopyProc)
        , FCookie(Cookie)
        , FSourceSize(Source->GetRecordSize())
        , FDestSize(Dest->GetRecordSize())
    {
        // The inner max keeps zero sizes from dividing; the outer max keeps at least one record
        // per batch, so sizes 100 and 70000 give 65535 / 70000 = 0, raised to 1.
        FBatch = std::max(1, kCopyBatchBytes / std::max({FSourceSize, FDestSize, 1}));
        const std::shared_ptr<IidaSession> SourceSession = SessionOf(*Source);
        const std::shared_ptr<IidaSession> DestSession = SessionOf(*Dest);
        // Raw record images are used only when both sessions are of the same back-end type and the
        // stored layouts match; otherwise values are moved field by field.
        FSame = SourceSession && DestSession
            && SourceSession->GetSessionType() == DestSession->GetSessionType()
            && SameRecordLayout(*Source, *Dest);
        // Each buffer holds FBatch records and at least one byte, so data() points at real storage
        // even for zero-sized records.
        FSourceBuffer.assign(std::max<std::size_t>(1, std::size_t(FBatch) * FSourceSize), 0);
        FDestBuffer.assign(std::max<std::size_t>(1, std::size_t(FBatch) * FDestSize), 0);
        if (!FSame) {
            // Fields are matched by name, and a source field with no destination field, or whose
            // destination is not a data field, maps to -1 and is dropped.
            for (int Field = 0; Field < Source->GetFieldCount(); ++Field) {
                const int To = Dest->FieldIndex(Source->GetFields(Field).Name);
                FDestField.push_back(To >= 0 && Dest->GetFields(To).Mode == fmData ? To : -1);
            }
        }
    }

    TReadResult Run(TIdaError& Error)
    {
        bool Stop = false;
        try {
            // The copy starts at the first record, wherever the source was positioned.
            FSource->First();
            while (!Stop) {
                int Read = 0;
                // Reads up to FBatch records forward into the source buffer; Read is then clamped
                // in case the source reports more than asked or a negative count.
                const bool ReadDone
                    = FSource->RecordsRead(FSourceBuffer.data(), FBatch, Read, true, rdForward);
                Read = std::clamp(Read, 0, FBatch);
                if (!ReadDone) {
                    Release(Read);
                    const TIdaError ReadError = FSource->GetLastError();
                    // A failed read whose error is none, end of file or start of file is taken as
                    // the normal end of the data, not as a failure.
                    if (ReadError.Number == idaNone || ReadError.Number == idaTblEof
                        || ReadError.Number == idaTblBof)
                        break;  // the end of the data
                    Error = ReadError;
                    return lrError;
                }
                // A successful read of zero records also ends the copy.
                if (Read == 0)
                    break;
                const int Taken = Take(Read, Stop);
                // When the procedure asked to stop, the records it accepted in this batch are not
                // added, and an empty batch skips RecordsAdd.
                if (Taken > 0 && !Stop && !FDest->RecordsAdd(FDestBuffer.data(), Taken)) {
                    Release(Read);
                    Error = FailureOf(*FDest, idaTblCannotWriteRecord);
                    return lrError;
                }
                // The batch's references are dropped before the next read reuses the buffers.
                Release(Read);
            }
        } catch (const std::exception& E) {
            // Where the exception struck is not known, so the whole batch is released.
            Release(FBatch);
            Error = ExceptionToIdaError(E);
            return lrError;
        } catch (...) {
            Release(FBatch);
            Error = TIdaError(idaError);
            return lrError;
        }
        // lrAbort tells the caller that the copy procedure stopped the copy; records added in
        // earlier batches stay in the destination.
        return Stop ? lrAbort : lrOK;
    }

private:
    std::uint8_t* SourceRecord(int Index)
    {
        return FSourceBuffer.data() + std::size_t(Index) * FSourceSize;
    }
    std::uint8_t* DestRecord(int Index)
    {
        return FDestBuffer.data() + std::size_t(Index) * FDestSize;
    }

    // Puts the accepted records of the batch into the destination buffer; their number.
    int Take(int Read, bool& Stop)
    {
        // With the same layout and no procedure the whole batch moves as one block, for example
        // 327 records of 200 bytes in one memcpy.
        if (FSame && !FCopyProc) {
            std::memcpy(FDestBuffer.data(), FSourceBuffer.data(), std::size_t(Read) * FSourceSize);
            return Read;
        }
        if (FSame)  // the images below share the source's references; they are never released
            std::memset(FDestBuffer.data(), 0, FDestBuffer.size());
        int Taken = 0;
        QString Text;
        for (int Index = 0; Index < Read; ++Index) {
            bool Accept = true;
            if (FCopyProc) {
                Text.clear();
                // With the same layout the procedure is given the destination as the data source,
                // since the source image is valid for it too.
                FCopyProc(FSame ? FDestSource : FSource, SourceRecord(Index), FCookie, Stop, Accept,
                    Text);
                // Stop leaves the rest of the batch unexamined, and Run then adds nothing from
                // this batch.
                if (Stop)
                    break;
            }
            if (!Accept)
                continue;
            if (FSame) {
                std::memcpy(DestRecord(Taken++), SourceRecord(Index), std::size_t(FSourceSize));
                continue;
            }
            // Across different layouts each accepted record starts as an empty destination record
            // and gets the mapped values by field index.
            void* Dest = DestRecord(Taken++);
            FDest->RecordNull(Dest);
            for (std::size_t Field = 0; Field < FDestField.size(); ++Field)
                if (FDestField[Field] >= 0)
                    FDest->SetValue(Dest, FDestField[Field],
                        FSource->GetValue(SourceRecord(Index), static_cast<int>(Field)));
        }
        return Taken;
    }

    // Drops the references held by the first Count records of the batch.
    void Release(int Count)
    {
        // Source records hold references after every read; destination records only do in the
        // field-by-field path, which built them with SetValue.
        for (int Index = 0; Index < Count; ++Index) {
            FSource->RecordNullDynFields(SourceRecord(Index));
            if (!FSame)
                FDest->RecordNullDynFields(DestRecord(Index));
        }
    }

    std::shared_ptr<IidaDataSource> FSource;
    std::shared_ptr<IidaTable> FDest;
    // Dest again, as a data source, handed to the copy procedure in the same-layout path.
    std::shared_ptr<IidaDataSource> FDestSource;
    const TidaCopyTableProcedure& FCopyProc;
    void* FCookie;
    int FSourceSize;
    int FDestSize;
    int FBatch = 1;
    // Decided once in the constructor; true when records can move as raw images.
    bool FSame = false;
    std::vector<std::uint8_t> FSourceBuffer;
    std::vector<std::uint8_t> FDestBuffer;
    std::vector<int> FDestField;  // per source field: the destination field, or -1
};

}  // namespace

// Sessions ---------------------------------------------------------------------------------------

TIdaError TidaManager::GetLastError()
{
    return FLastError;
}

QString TidaManager::GetLastErrorText()
{
    return IdaErrorText(FLastError);
}

std::shared_ptr<IidaSession> TidaManager::GetSession(const QString& Name)
{
    return SessionOpen(Name);
}

int TidaManager::GetSessionCount()
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    return static_cast<int>(FSessions.size());
}

TidaSessionConfig TidaManager::GetSessionConfig(int Index)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Any index out of range, including -1 from SessionIndex for an unknown name, throws instead
    // of giving an empty config.
    if (Index < 0 || Index >= static_cast<int>(FSessions.size()))
        throw EIndexError(
            QStringLiteral("TidaManager.GetSessionConfig: Index out of bounds (%1)").arg(Index));
    return FSessions[Index].Config;
}

TidaSessionConfig TidaManager::GetSessionConfigByName(const QString& Name)
{
    // An unknown name turns into index -1 and so throws from GetSessionConfig.
    return GetSessionConfig(SessionIndex(Name));
}

QString TidaManager::GetDefaultSession()
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    return FDefaultSession;
}

void TidaManager::SetDefaultSession(const QString& Name)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Only a configured session can become the default; the name is stored as the caller spelled
    // it.
    if (SessionIndex(Name) < 0)
        throw Exception(
            QStringLiteral("TidaManager.SetDefaultSession: session [%1] not found").arg(Name));
    FDefaultSession = Name;
}

TidaManager::TSessionEntry* TidaManager::FindEntry(const QString& Name)
{
    const int Index = SessionIndex(Name);
    // The pointer points into FSessions and is invalidated by any insertion or removal, which is
    // why SessionOpen looks the entry up again after making a session.
    return Index < 0 ? nullptr : &FSessions[Index];
}

std::shared_ptr<IidaSession> TidaManager::SessionOpen(const QString& Name)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    FLastError = EmptyIdaError;
    TSessionEntry* Entry = FindEntry(Name);
    if (!Entry) {
        FLastError = TIdaError(idaSessNotFound);
        return nullptr;
    }
    // A session made earlier is returned as it is.
    if (Entry->Session)
        return Entry->Session;
    // The entry is copied: a back end may call the manager while it is being made.
    TSessionEntry Work = *Entry;
    TIdaError Error;
    // A session class registered for the type takes precedence over a driver library.
    std::shared_ptr<IidaSession> Session = RegisteredSessionClass(Work.Config.DBType)
        ? CreateByClass(Work, Error)
        : CreateByDriver(Work, Error);
    FLastError = Error;
    // A session that comes back together with an error is discarded, so the caller gets either a
    // session or an error.
    if (FLastError.Number != idaNone)
        Session.reset();
    // The entry is looked up again because it may have moved or been removed while the session was
    // made; if it is gone, the session is still returned but not cached.
    if ((Entry = FindEntry(Name)) != nullptr) {
        Entry->Session = Session;
        // The handle is copied even after a failure, in which case CreateByDriver has already
        // unloaded the library and set the handle to null.
        Entry->DllHandle = Work.DllHandle;
    }
    return Session;
}

std::shared_ptr<IidaSession> TidaManager::CreateByClass(
    const TSessionEntry& Entry, TIdaError& Error)
{
    Error = EmptyIdaError;
    const TidaSessionConfig& Cfg = Entry.Config;
    try {
        const TidaSessionClass SessionClass = RegisteredSessionClass(Cfg.DBType);
        // weak_from_this().lock() gives an empty pointer when the manager is not owned by a
        // shared_ptr.
        std::shared_ptr<IidaSession> Session
            = SessionClass(weak_from_this().lock(), Cfg.Name, Cfg.ConnType, Cfg.Host, Cfg.Port,
                Cfg.User, Cfg.Password, Cfg.TablePassword, Cfg.Params);
        // An empty result without an exception is reported as idaSessNotImplemented.
        if (!Session)
            throw EidaException(TIdaError(idaSessNotImplemented));
        return Session;
    } catch (const std::exception& E) {
        Error = ExceptionToIdaError(E);
    } catch (...) {
        Error = TIdaError(idaError);
    }
    return nullptr;
}

std::shared_ptr<IidaSession> TidaManager::CreateByDriver(TSessionEntry& Entry, TIdaError& Error)
{
    Error = EmptyIdaError;
    const TidaSessionConfig& Cfg = Entry.Config;
    QString Reason;
    // A library already loaded for this entry is reused; otherwise an explicit DriverDll wins, and
    // the type's default library is used only when DriverDll is empty and the type lies within the
    // table.
    if (!Entry.DllHandle) {
        const QString FileName = Cfg.DriverDll.isEmpty() && Cfg.DBType < kIdaSessionTypeCount
            ? IdaSessionTypeDriverDlls[Cfg.DBType]
            : Cfg.DriverDll;
        Entry.DllHandle = LoadDriver(FileName, Reason);
    }
    try {
        // Reason, either the refusal from AllowedDriverPath or dlerror's text, travels with
        // idaSessNotImplemented.
        if (!Entry.DllHandle)
            RaiseIdaError(idaSessNotImplemented, Reason);
        auto* GetVersion = DriverExport<TGetIdaVersion>(Entry.DllHandle, "GetIdaVersion");
        auto* GetSession = DriverExport<TGetIdaSession>(Entry.DllHandle, "GetIdaSession");
        if (!GetVersion || !GetSession)
            RaiseIdaError(idaSessNotImplemented, QStringLiteral("driver library without exports"));
        const TVersion Version = TVersion::FromWord(GetVersion());
        // Only the major and minor parts of the versions are compared.
        if (Version.Major != IdaVersion.Major || Version.Minor != IdaVersion.Minor)
            RaiseIdaError(idaModuleNotCompatible, Version.ToString());
        TIdaError LibraryError;
        std::shared_ptr<IidaSession> Session;
        GetSession(LibraryError, weak_from_this().lock(), Cfg.Name, Cfg.ConnType, Cfg.Host,
            Cfg.Port, Cfg.User, Cfg.Password, Cfg.TablePassword, Cfg.Params, Session);
        // The library's error is copied into strings of its own before it can be raised, so its
        // text outlives the dlclose below.
        CheckIdaError(DetachedError(LibraryError));
        if (!Session)
            RaiseIdaError(idaSessNotImplemented, QStringLiteral("driver library made no session"));
        return Session;
    } catch (const std::exception& E) {
        Error = ExceptionToIdaError(E);
    } catch (...) {
        Error = TIdaError(idaError);
    }
    // Every failure unloads the library and clears the handle, so the next SessionOpen tries to
    // load it again.
    if (Entry.DllHandle)
        dlclose(Entry.DllHandle);
    Entry.DllHandle = nullptr;
    return nullptr;
}

void TidaManager::SessionClose(const QString& Name)
{
    std::shared_ptr<IidaSession> Dropped;  // released after the lock
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    const int Index = SessionIndex(Name);
    if (Index < 0)
        return;
    Dropped = std::move(FSessions[Index].Session);
    if (Dropped)
        Dropped->Close();
    // The entry is removed whether or not its session had been made; an unknown name does nothing
    // and stores no error.
    FSessions.erase(FSessions.begin() + Index);
}

bool TidaManager::SessionAdd(const TidaSessionConfig& Cfg)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    FLastError = EmptyIdaError;
    // A name that SessionIndex already finds is refused, and the list is left unchanged.
    if (SessionIndex(Cfg.Name) >= 0) {
        FLastError = TIdaError(idaSessAlreadyExists);
        return false;
    }
    FSessions.push_back(TSessionEntry {Cfg, nullptr, nullptr});
    if (!Cfg.AutoStart)
        return true;
    // With AutoStart the session is made at once; if that fails the new entry is removed again and
    // false returns with the error that SessionOpen stored.
    if (!SessionOpen(Cfg.Name)) {
        const int Index = SessionIndex(Cfg.Name);
        if (Index >= 0)
            FSessions.erase(FSessions.begin() + Index);
    }
    return FLastError.Number == idaNone;
}

bool TidaManager::SessionAdd(const std::shared_ptr<IidaSession>& Sess)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    FLastError = EmptyIdaError;
    if (!Sess) {
        FLastError = TIdaError(idaError);
        return false;
    }
    if (SessionIndex(Sess->GetName()) >= 0) {
        FLastError = TIdaError(idaSessAlreadyExists);
        return false;
    }
    // An entry for a ready session fills only name, type and connection type and has no library
    // handle, so SessionOpen returns Sess directly.
    TSessionEntry Entry;
    Entry.Config.Name = Sess->GetName();
    Entry.Config.DBType = Sess->GetSessionType();
    Entry.Config.ConnType = Sess->GetConnectionType();
    Entry.Session = Sess;
    FSessions.push_back(std::move(Entry));
    return true;
}

void TidaManager::SessionList(QStringList& List)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    List.clear();
    for (const TSessionEntry& Entry : FSessions)
        List.append(Entry.Config.Name);
}

bool TidaManager::SessionExists(const QString& Name)
{
    return SessionIndex(Name) >= 0;
}

void TidaManager::SessionInfo(const QString& Name, QStringList& Info)
{
    SessionInfo(SessionIndex(Name), Info);
}

void TidaManager::SessionInfo(int Index, QStringList& Info)
{
    Info.clear();
    // Throws for an unknown name or index, leaving Info cleared.
    const TidaSessionConfig Cfg = GetSessionConfig(Index);
    const auto Flag = [](bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); };
    // Values that are empty are skipped, so an unset host, parameter string or driver leaves no
    // entry.
    const auto Add = [&Info](const QString& Name, const QString& Value) {
        if (!Value.isEmpty())
            Info.append(Name + QLatin1Char('=') + Value);
    };
    Add(QStringLiteral("NAME"), Cfg.Name);
    // A type outside the name table gives an empty value and therefore no TYPE entry.
    Add(QStringLiteral("TYPE"),
        Cfg.DBType < kIdaSessionTypeCount ? IdaSessionTypeNames[Cfg.DBType] : QString());
    Add(QStringLiteral("HOST"), Cfg.Host);
    Add(QStringLiteral("PORT"), QString::number(Cfg.Port));
    Add(QStringLiteral("SECURED"), Flag(Cfg.Secured));
    Add(QStringLiteral("AUTOSTART"), Flag(Cfg.AutoStart));
    Add(QStringLiteral("PARAMS"), Cfg.Params);
    Add(QStringLiteral("DRIVER"), Cfg.DriverDll);
}

int TidaManager::SessionIndex(const QString& Name)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    for (std::size_t I = 0; I < FSessions.size(); ++I)
        if (SameText(FSessions[I].Config.Name, Name))
            return static_cast<int>(I);
    return -1;
}

QString TidaManager::SessionFindByType(TidaSessionType DbType)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // An entry qualifies when its session is not made yet, or when the made session reports the
    // calling thread's id; the first qualifying entry of the type wins, and none gives an empty
    // name.
    const std::uint32_t Thread = CurrentThreadId();
    for (const TSessionEntry& Entry : FSessions)
        if (Entry.Config.DBType == DbType
            && (!Entry.Session || Entry.Session->GetThreadId() == Thread))
            return Entry.Config.Name;
    return QString();
}

void TidaManager::DatabaseList(const QString& SessionName, QStringList& List)
{
    // Any failure to open the session is stored as idaSessNotFound, replacing the error that
    // SessionOpen recorded.
    if (const std::shared_ptr<IidaSession> Session = SessionOpen(SessionName))
        Session->DatabaseList(List);
    else
        FLastError = TIdaError(idaSessNotFound);
}

void TidaManager::TableList(
    const QString& SessionName, const QString& DatabaseName, QStringList& List)
{
    const std::shared_ptr<IidaSession> Session = SessionOpen(SessionName);
    if (!Session) {
        FLastError = TIdaError(idaSessNotFound);
        return;
    }
    // The stored error is the database's after listing, or the session's when the database cannot
    // be opened.
    if (const std::shared_ptr<IidaDatabase> Database = Session->DatabaseOpen(DatabaseName)) {
        Database->TableList(List);
        FLastError = Database->GetLastError();
    } else {
        FLastError = Session->GetLastError();
    }
}

// Table operations -------------------------------------------------------------------------------

std::shared_ptr<IidaDatabase> TidaManager::OpenDatabase(
    const QString& Session, const QString& Database)
{
    const std::shared_ptr<IidaSession> Opened = SessionOpen(Session);
    // SessionOpen has already stored why the session could not be had.
    if (!Opened)
        return nullptr;
    std::shared_ptr<IidaDatabase> Result = Opened->DatabaseOpen(Database);
    if (!Result)
        FLastError = Opened->GetLastError();
    return Result;
}

void TidaManager::NameLastError(const QString& Database, const QString& Table)
{
    FLastError.DatabaseName = Database;
    FLastError.TableName = Table;
}

template <class TResult, class TOperation>
TResult TidaManager::OnDatabase(const QString& Session, const QString& Database,
    const QString& Table, TResult Failed, const TOperation& Operation)
{
    // Failed comes back when the session or database cannot be opened, and the error then stays as
    // OpenDatabase stored it.
    TResult Result = Failed;
    if (const std::shared_ptr<IidaDatabase> Db = OpenDatabase(Session, Database)) {
        Result = Operation(*Db);
        FLastError = Db->GetLastError();
    }
    // The names are set on every path, success included, so the error always says which database
    // and table the call concerned.
    NameLastError(Database, Table);
    return Result;
}

std::shared_ptr<IidaQuery> TidaManager::ExecQuery(const QString& Session, const QString& Database,
    const QString& Passwords, const QString& Query, std::uint32_t Timeout)
{
    const std::shared_ptr<IidaSession> Opened = SessionOpen(Session);
    if (!Opened) {
        // Unlike OnDatabase, a session failure here is stored as idaSessNotFound and no names are
        // added.
        FLastError = TIdaError(idaSessNotFound);
        return nullptr;
    }
    const std::shared_ptr<IidaDatabase> Db = Opened->DatabaseOpen(Database);
    if (!Db) {
        FLastError = Opened->GetLastError();
        return nullptr;
    }
    std::shared_ptr<IidaQuery> Result = Db->ExecQuery(Passwords, Query, Timeout);
    FLastError = Db->GetLastError();
    return Result;
}

std::shared_ptr<IidaTable> TidaManager::TableOpen(const QString& Session, const TIdaFullName& Table)
{
    return TableOpen(Session, Table.DatabaseName, Table.TableName, Table.Password);
}

std::shared_ptr<IidaTable> TidaManager::TableOpen(
    const QString& Session, const QString& Database, const QString& Table, const QString& Password)
{
    return TableOpen(Session, Database, Table, Password, {}, {}, EmptyTableInfo,
        TidaTableOpenOptions(), nullptr, nullptr);
}

std::shared_ptr<IidaTable> TidaManager::TableOpen(const QString& Session, const QString& Database,
    const QString& Table, const QString& Password, const TidaFields& Fields,
    const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
    const TidaBeforeRestructureProcedure& BeforeRestructure)
{
    return OnDatabase(
        Session, Database, Table, std::shared_ptr<IidaTable>(), [&](IidaDatabase& Db) {
            return Db.TableOpen(Table, Password, Fields, Indices, TableInfo, OpenOptions,
                StoredProc, BeforeRestructure);
        });
}

std::shared_ptr<IidaTable> TidaManager::TableOpen(
    const QString& Session, const TIdaFullName& Table, TIdaError& Err)
{
    std::shared_ptr<IidaTable> Result = TableOpen(Session, Table);
    // FLastError is copied right after the open, so Err describes this call.
    Err = FLastError;
    return Result;
}

std::shared_ptr<IidaTable> TidaManager::TableOpen(const QString& Session, const QString& Database,
    const QString& Table, const QString& Password, TIdaError& Err)
{
    std::shared_ptr<IidaTable> Result = TableOpen(Session, Database, Table, Password);
    Err = FLastError;
    return Result;
}

bool TidaManager::TableCreate(const QString& Session, const QString& Database, const QString& Table,
    const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
    const TidaTableInfo& TableInfo, bool CanOverwrite, const QString& Params)
{
    return OnDatabase(Session, Database, Table, false, [&](IidaDatabase& Db) {
        return Db.TableCreate(Table, Password, Fields, Indices, TableInfo, CanOverwrite, Params);
    });
}

std::shared_ptr<IidaTable> TidaManager::TableNew(const QString& Session, const QString& Database,
    const QString& Table, const QString& Password, const TidaFields& Fields,
    const TidaIndices& Indices, const TidaTableInfo& TableInfo, const QString& CreateParams,
    const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc)
{
    // An existing table is deleted and existence checked again; if the deletion failed, the
    // existing table is opened and cleared below instead of being created.
    bool Exists = TableExists(Session, Database, Table);
    if (Exists) {
        TableDelete(Session, Database, Table);
        Exists = TableExists(Session, Database, Table);
    }
    if (!Exists
        && !TableCreate(
            Session, Database, Table, Password, Fields, Indices, TableInfo, true, CreateParams))
        return nullptr;
    TidaTableOpenOptions Options = OpenOptions;
    // Without ooCanCreate the open below works only on the table that exists at this point.
    Options.Exclude(ooCanCreate);
    std::shared_ptr<IidaTable> Result = TableOpen(Session, Database, Table, Password, Fields,
        Indices, TableInfo, Options, StoredProc, nullptr);
    if (!Result)
        return nullptr;
    if (!Result->Clear()) {
        // A table that keeps its old records is no new table.
        FLastError = FailureOf(*Result, idaError);
        NameLastError(Database, Table);
        CloseAndNil(Result);
        return nullptr;
    }
    // Table streams are cleared too, so nothing of an older table with this name remains.
    Result->TableStreamClear();
    return Result;
}

bool TidaManager::TableDelete(const QString& Session, const QString& Database, const QString& Table)
{
    return OnDatabase(
        Session, Database, Table, false, [&](IidaDatabase& Db) { return Db.TableDelete(Table); });
}

bool TidaManager::TableExists(const QString& Session, const QString& Database, const QString& Table)
{
    return OnDatabase(
        Session, Database, Table, false, [&](IidaDatabase& Db) { return Db.TableExists(Table); });
}

bool TidaManager::TableRename(
    const QString& Session, const QString& Database, const QString& OldName, const QString& NewName)
{
    return OnDatabase(Session, Database, OldName, false,
        [&](IidaDatabase& Db) { return Db.TableRename(OldName, NewName); });
}

bool TidaManager::TableChangePassword(const QString& Session, const QString& Database,
    const QString& Name, const QString& OldPassword, const QString& NewPassword)
{
    return OnDatabase(Session, Database, Name, false,
        [&](IidaDatabase& Db) { return Db.TableChangePassword(Name, OldPassword, NewPassword); });
}

bool TidaManager::TableDuplicate(const QString& Session, const QString& Database,
    const QString& OldName, const QString& NewName, const QString& OldPassword,
    const QString& NewPassword)
{
    return OnDatabase(Session, Database, OldName, false, [&](IidaDatabase& Db) {
        return Db.TableDuplicate(OldName, NewName, OldPassword, NewPassword);
    });
}

bool TidaManager::TablePack(
    const QString& Session, const QString& Database, const QString& Table, const QString& Password)
{
    return OnDatabase(Session, Database, Table, false,
        [&](IidaDatabase& Db) { return Db.TablePack(Table, Password); });
}

bool TidaManager::TableEmpty(
    const QString& Session, const QString& Database, const QString& Table, const QString& Password)
{
    return OnDatabase(Session, Database, Table, false,
        [&](IidaDatabase& Db) { return Db.TableEmpty(Table, Password); });
}

TReadResult TidaManager::TableCopy(const std::shared_ptr<IidaDataSource>& SrcTable,
    const QString& DestSessionName, const QString& DestDatabaseName, const QString& DestTableName,
    const QString& DestPassword, std::uint32_t DestOwner, const QString& DestAppName,
    bool CanOverwrite, const TidaCopyTableProcedure& CopyProc, void* Cookie)
{
    if (!SrcTable) {
        FLastError = TIdaError(idaError);
        return lrError;
    }
    // Header and table streams come only from a source that is a table; any other data source
    // gives a default header and only its records.
    const std::shared_ptr<IidaTable> SourceTable = std::dynamic_pointer_cast<IidaTable>(SrcTable);
    TidaTableInfo Header = SourceTable ? SourceTable->GetTableInfo() : TidaTableInfo();
    // Owner and application name come from the caller, not from the source header.
    Header.Owner = DestOwner;
    Header.AppName = DestAppName;

    QString Params;
    // Creation parameters are read from the source's database; when it cannot give them, the
    // destination is created without any.
    if (const std::shared_ptr<IidaDatabase> SourceDatabase = SrcTable->GetDatabase())
        if (!SourceDatabase->TableParams(SrcTable->GetName(), SrcTable->GetPassword(), Params))
            Params.clear();

    const TidaFields Fields = SrcTable->GetFieldDefs();
    TidaIndices Indices = SrcTable->GetIndexDefs();
    // A unique index whose whole definition is the name of an idaAutoInc field, such as a unique
    // index on an autoinc ID, is created non-unique; definitions containing ';' are left as they
    // are.
    for (TidaIndex& Index : Indices) {
        if (!Index.Unique || Index.Definition.contains(QLatin1Char(';')))
            continue;
        for (const TidaField& Field : Fields)
            if (Field.DataType == idaAutoInc && SameText(Field.Name, Index.Definition))
                Index.Unique = false;
    }

    if (!TableCreate(DestSessionName, DestDatabaseName, DestTableName, DestPassword, Fields,
            Indices, Header, CanOverwrite, Params))
        return lrError;
    TidaTableOpenOptions Options;
    // The destination is opened exclusively while the copy runs.
    Options.Include(ooExclusive);
    std::shared_ptr<IidaTable> Dest = TableOpen(DestSessionName, DestDatabaseName, DestTableName,
        DestPassword, {}, {}, Header, Options, nullptr, nullptr);
    if (!Dest)
        return lrError;

    TIdaError Error;
    TReadResult Result = lrError;
    // Streams are copied before records, and a stream failure skips the record copy, leaving
    // Result at lrError.
    if (!SourceTable || CopyTableStreams(SourceTable, *Dest, Error))
        Result = TRecordCopy(SrcTable, Dest, CopyProc, Cookie).Run(Error);
    if (Result == lrError) {
        // A failure with no stored error becomes idaError, and the destination names are added
        // only when the error names no table yet.
        FLastError = Error.Number == idaNone ? TIdaError(idaError) : Error;
        if (FLastError.TableName.isEmpty())
            NameLastError(DestDatabaseName, DestTableName);
    }
    // The destination is closed on every path once it was opened, abort included; the created
    // table stays even when the copy fails.
    CloseAndNil(Dest);
    return Result;
}
