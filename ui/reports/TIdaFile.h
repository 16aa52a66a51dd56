#pragma once
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/Version.h"
#include "foundation/WizardFields.h"

#include <QString>
#include <QTimer>

#include <memory>

enum TIdaOpenMode : std::uint8_t { omOpen, omAttach };

// One table of the data-access layer as a self-contained record file: it keeps what opening the
// table takes and opens it when an operation needs it. omOpen opens at creation and stays open;
// omAttach opens at the first operation and closes the table again once no operation has run for
// a minute. Every operation is a unit of work (nested units keep the table open); an open that
// failed once is not tried again and operations then answer false, 0, empty or lrError.
// Main thread: the idle close is a timer of the event loop.
class TIdaFile : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdleCloseMs = 60000;
    static constexpr int kBatch = 1000;

    TIdaFile(std::shared_ptr<IidaSession> Session, const QString& DatabaseName,
        const QString& TableName, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, TIdaOpenMode OpenMode);
    ~TIdaFile() override;

    // The record file opened at once; nothing, and Error set, when the open fails.
    static std::shared_ptr<TIdaFile> Open(std::shared_ptr<IidaSession> Session,
        const QString& DatabaseName, const QString& TableName, const QString& Password,
        const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, TIdaError& Error);
    // The record file that opens lazily and closes when idle.
    static std::shared_ptr<TIdaFile> Attach(std::shared_ptr<IidaSession> Session,
        const QString& DatabaseName, const QString& TableName, const QString& Password,
        const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions);

    // Reads every record of Source in batches under a progress level of mode Progress, with the
    // filter Filter applied meanwhile; lrAbort when the user interrupted.
    static TReadResult ReadRecords(TProgressMode Progress, const QString& ProgressCaption,
        const std::shared_ptr<IidaDataSource>& Source, const QString& Filter, bool WithBlobs,
        TidaTableReadingDirection Direction, const TRecReadProc& Proc);
    TReadResult ReadRecords(TProgressMode Progress, const QString& ProgressCaption,
        const QString& Filter, bool WithBlobs, TidaTableReadingDirection Direction,
        const TRecReadProc& Proc);
    // Records of the table that meet Condition (the engine's SQL condition, with or without
    // "WHERE"), at most Limit of them when Limit is above 0.
    TReadResult ReadRecordsSql(const QString& SQLCondition, int Limit, int TimeOut,
        const TRecReadProc& ReadProc);
    // Up to MaxCount records whose key on LinkIndex matches Text as Find says.
    TReadResult FindText(const QString& Text, TWizardFind Find, const QString& LinkIndex,
        int MaxCount, bool WithBlobs, const TRecReadProc& ReadProc);
    // FindText through every searchable column; stops at the first result that is not lrOK.
    TReadResult FindText(const QString& Text, const TWizardFields& Wizards, int MaxCount,
        bool WithBlobs, const TRecReadProc& ReadProc);

    bool RecordExists(const void* Rec);
    bool RecordRead(void* Rec);
    bool RecordWrite(const void* Rec);
    bool RecordsAdd(const void* Recs, int RecCount);
    bool RecordDelete(const void* Rec);
    void RecordNull(void* Rec);
    bool Clear();
    int RecordSize();
    int RecordCount();

    TidaTableInfo GetTableInfo();
    void SetTableInfo(const TidaTableInfo& Value);
    TidaTableStateOptions GetStateOptions();
    TVersion GetAuthenticVersion();
    QString GetAppData(const QString& Name);
    void SetAppData(const QString& Name, const QString& Value);
    // The open table as a data source (opened when needed); the idle close closes it.
    std::shared_ptr<IidaDataSource> GetDataSource();

    QString GetSessionName() const;
    const QString& GetDatabaseName() const { return FDatabaseName; }
    const QString& GetTableName() const { return FTableName; }
    const QString& GetPassword() const { return FPassword; }
    TIdaFullName GetFullName() const { return TIdaFullName::Make(FDatabaseName, FTableName, FPassword); }
    bool GetTableExists() const { return FTableExists; }
    TIdaError GetLastError();
    QString GetLastErrorStr();
    TIdaError GetOpenResult() const { return FOpenResult; }
    bool IsOpen() const { return FTable != nullptr; }
    bool IdleTimerActive() const { return FTimer.isActive(); }

    void Close();
    // The idle close; run by the timer.
    void OnTimerIntervalElapsed();

private:
    class TWork;
    void BeginWork();
    void EndWork();
    TIdaError OpenInternal();
    bool FindOne(const QString& Text, TWizardFind Find, const QString& LinkIndex, int MaxCount,
        bool WithBlobs, const TRecReadProc& ReadProc);

    QTimer FTimer;
    TDateTime FLastUse;
    int FInWork = 0;
    std::shared_ptr<IidaSession> FSession;
    QString FDatabaseName;
    QString FTableName;
    QString FPassword;
    TidaFields FFields;
    TidaIndices FIndices;
    TidaTableInfo FTableInfo;
    TidaTableOpenOptions FOpenOptions;
    TIdaError FOpenResult;
    TIdaOpenMode FOpenMode;
    std::shared_ptr<IidaTable> FTable;
    bool FTableExists = false;
};
