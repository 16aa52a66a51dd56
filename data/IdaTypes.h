#pragma once
#include "data/TidaValue.h"
#include "foundation/DateTime.h"
#include "foundation/EnumSet.h"
#include "foundation/Version.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IStream;
class IidaDataSource;

// The shared vocabulary of the data-access layer: back ends, connections, field and index
// descriptions, table addresses and headers, open options and table kinds. Plain data only.

// -1, 0 or 1.
using TValueRelationship = int;

// The back end of a session.
enum TidaSessionType : std::uint8_t {
    stNexus1,
    stNexus2,
    stNexus3,
    stNexus4,
    stMySql,
    stBDE,
    stFF1,
    stADO,
    stDBF,
    stSqLite,
    stPortable,
    stWisp,
    stMSSql
};
inline constexpr int kIdaSessionTypeCount = 13;
// Display names, and the driver library used when a session type has no registered back-end
// class and its configuration names none (empty: no default library).
extern const std::array<QString, kIdaSessionTypeCount> IdaSessionTypeNames;
extern const std::array<QString, kIdaSessionTypeCount> IdaSessionTypeDriverDlls;

// How a back end is reached.
enum TidaConnectionType : std::uint8_t {
    ctTCP,
    ctNamedPipe,
    ctLocalCOM,
    ctLocalServer,
    ctSharedMemory
};
inline constexpr int kIdaConnectionTypeCount = 5;
using TidaConnectionTypes = TEnumSet<TidaConnectionType, kIdaConnectionTypeCount>;
extern const std::array<QString, kIdaConnectionTypeCount> IdaConnectionTypeNames;

// One configured session.
struct TidaSessionConfig
{
    QString Name;  // unique in a manager, ignoring case
    TidaSessionType DBType = stNexus1;
    TidaConnectionType ConnType = ctTCP;
    QString Host;
    std::uint16_t Port = 0;  // 0 = the transport's default
    QString User;
    QString Password;
    bool Secured = false;
    bool AutoStart = false;
    QString TablePassword;
    QString Params;
    QString DriverDll;  // empty = the session type's default
};

// Data type of a field.
enum TidaFieldType : std::uint8_t {
    idaUnknown,
    idaAutoInc,
    idaBoolean,
    idaByte,
    idaWord16,
    idaWord32,
    idaInt8,
    idaInt16,
    idaInt32,
    idaInt64,
    idaSingle,
    idaDouble,
    idaExtended,
    idaDate,
    idaTime,
    idaDateTime,
    idaUnused1,
    idaByteArray,
    idaUnused2,
    idaBlob,
    idaUnused3,
    idaPicture,
    idaUniChar,
    idaUniString,
    idaUniText,
    idaAnsiChar,
    idaAnsiString,
    idaAnsiText
};
inline constexpr int kIdaFieldTypeCount = 28;
extern const std::array<QString, kIdaFieldTypeCount> IdaFieldTypeNames;
extern const std::array<QString, kIdaFieldTypeCount> IdaFieldTypeCzechNames;
// Bytes that a field of the type occupies in a record buffer (a byte array uses its DataSize).
inline constexpr std::array<int, kIdaFieldTypeCount> IdaFieldTypeSizes
    = {0, 4, 1, 1, 2, 4, 1, 2, 4, 8, 4, 8, 8, 8, 8, 8, 1, 0, 0, 8, 8, 8, 2, 8, 8, 2, 8, 8};

enum TidaFieldMode : std::uint8_t {
    fmData,  // a stored field
    fmCalculated  // no storage; the data source's stored procedure gives its value
};

struct TidaField
{
    QString Name;
    QString OldName;  // earlier names separated by ";"
    TidaFieldType DataType = idaUnknown;
    std::uint16_t DataSize = 0;  // byte arrays: length; strings: maximum length
    TidaFieldMode Mode = fmData;
    QString Caption;

    static TidaField Make(const QString& aName, const QString& aOldName, TidaFieldType aDataType,
        std::uint16_t aDataSize, TidaFieldMode aMode, const QString& aCaption)
    {
        return TidaField {aName, aOldName, aDataType, aDataSize, aMode, aCaption};
    }
};

struct TidaIndex
{
    QString Name;
    QString Definition;  // the indexed field names joined by ";"
    QString Caption;
    bool Primary = false;
    bool Unique = false;
    bool CaseSensitive = false;
    bool Descending = false;

    static TidaIndex Make(const QString& aName, const QString& aDefinition, const QString& aCaption,
        bool aPrimary, bool aUnique, bool aCaseSensitive, bool aDescending)
    {
        return TidaIndex {
            aName, aDefinition, aCaption, aPrimary, aUnique, aCaseSensitive, aDescending};
    }
};

// A named filter given as an SQL condition.
struct TidaFilter
{
    QString Name;
    QString Definition;
};

using TidaFields = std::vector<TidaField>;
using TidaIndices = std::vector<TidaIndex>;
using TidaFilters = std::vector<TidaFilter>;

inline TidaFields MakeFields(std::initializer_list<TidaField> Fields)
{
    return TidaFields(Fields);
}

// A field as an open data source lays it out.
struct TidaFieldInfo
{
    TidaField Def;
    std::int32_t Index = 0;  // position in the source's field list
    std::int32_t PhyIndex = 0;  // the back end's
    std::int32_t LogIndex = 0;  // number among the stored fields; -1 when calculated
    std::int32_t PhyOffset = 0;  // the back end's
    std::int32_t LogOffset = 0;  // byte offset in the record buffer; -1 when calculated
    std::int32_t PhySize = 0;  // the back end's
    std::int32_t LogSize = 0;  // bytes in the record buffer
    bool Ignore = false;  // no storage in the record buffer
    QString XmlName;  // element name in the XML forms
};
using TidaFieldsInfo = std::vector<TidaFieldInfo>;

struct TidaIndexInfo
{
    TidaIndex Def;
    TidaFieldsInfo Fields;  // copies of the key fields' descriptions, in key order
};
using TidaIndicesInfo = std::vector<TidaIndexInfo>;

struct TidaFilterInfo
{
    QString Name;
    std::uint32_t FilterID = 0;  // the back end's
    QString Definition;
};
using TidaFiltersInfo = std::vector<TidaFilterInfo>;

using TBlobStreams = std::vector<std::shared_ptr<IStream>>;

// Address of a table. A table name with "<" first and ">" last (at least two characters) is
// bracketed: the suffix operations keep the brackets around the whole name.
struct TIdaFullName
{
    QString DatabaseName;
    QString TableName;
    QString Password;

    static TIdaFullName Make(
        const QString& aDatabaseName, const QString& aTableName, const QString& aPassword)
    {
        return TIdaFullName {aDatabaseName, aTableName, aPassword};
    }

    bool IsBracketed() const;
    // The table name cut before its first "_" (a bracketed name keeps its ">").
    TIdaFullName ExcludeSuffix() const;
    // ExcludeSuffix, then + Suffix.
    TIdaFullName ChangeSuffix(const QString& Suffix) const;
    // "database->table".
    QString AsString() const;

    // Database and table names compared ignoring the case of A-Z; the password takes no part.
    bool operator==(const TIdaFullName& Other) const;
};
// Suffix appended to the table name (before the ">" of a bracketed name).
TIdaFullName operator+(const TIdaFullName& Name, const QString& Suffix);
// Prefix put in front of the table name (after the "<" of a bracketed name).
TIdaFullName operator+(const QString& Prefix, const TIdaFullName& Name);
// Suffix removed when the table name ends with it (ignoring the case of A-Z); brackets get no
// special treatment.
TIdaFullName operator-(const TIdaFullName& Name, const QString& Suffix);

QString IdaFullNameText(const TIdaFullName& FullName);

// Kinds of tables of the GIS application family.
enum TidaFileType : std::uint8_t {
    ftUndetermined,
    ftGrf,
    ftAdr,
    ftDig,
    ftPlot,
    ftRas,
    ftMsh,
    ftUsers,
    ftUsersInfo,
    ftGroups,
    ftConfig,
    ftSelect,
    ftAppDatabase,
    ftCodeBook,
    ftMembership,
    ftRights,
    ftLgt,
    ftLgtCode,
    ftStnApproval,
    ftStnDecree,
    ftWard,
    ftStnStreet,
    ftCad,
    ftDst,
    ftSec,
    ftReportTemplate,
    ftFilter,
    ftAdrBrw,
    ftDocumentSite,
    ftTemp,
    ftDigInfo,
    ftDigCodeFile,
    ftSgfInfo,
    ftGrfInfo,
    ftStnStreetLap,
    ftStnProvider,
    ftStnCodeFile,
    ftStnCommunicationType,
    ftStnCrossing,
    ftParCode,
    ftSynInfo,
    ftISKN,
    ftTemplate,
    ftArchive,
    ftArchiveDb,
    ftLock,
    ftArchiveAct,
    ftDsps,
    ftDspsDb,
    ftExternalDatabase,
    ftVidMgr,
    ftCompany,
    ftRdnRoad,
    ftRdnRoadLap,
    ftRdnJunction,
    ftRegion,
    ftTownship,
    ftVillage,
    ftProject,
    ftSynchronization,
    ftBuilding,
    ftStnCertificate,
    ftDocumentPart,
    ftUsersLog,
    ftUpdate,
    ftUpdatePart,
    ftPile,
    ftDspCodeFile,
    ftSyncProjectTables,
    ftStnContourLine,
    ftLumerixLog,
    ftLumerixTelemetry,
    ftCountries,
    ftWtr,
    ftGrn,
    ftStnStreetLapHistory,
    ftDocumentLink,
    ftDocumentTopic,
    ftDocumentLinkTable,
    ftTarvekInfoFile,
    ftCodeChanges,
    ftDevices,
    ftCutOut,
    ftSidewalk,
    ftSdwCodeFile,
    ftStnRoadway,
    ftStnCommunication,
    ftGid,
    ftBsu,
    ftQrCode,
    ftTer,
    ftADAttrib
};
inline constexpr int kIdaFileTypeCount = 92;
// Czech description of each kind (index = value).
extern const std::array<QString, kIdaFileTypeCount> IdaFileTypeDescriptions;

// The header that every table of the layer carries.
struct TidaTableInfo
{
    TidaFileType FileType = ftUndetermined;
    TVersion Version;
    std::uint32_t Owner = 0;  // public identifier of the owner
    QString AppName;
    TDateTime Created;
    QString Comment;  // free text; also name=value lines of application data
    std::int32_t RecordSize = 0;  // not stored; filled when read through an open table
};
// The empty header: no expectations when a table is opened.
inline const TidaTableInfo EmptyTableInfo {};

enum TidaTableOpenOption : std::uint8_t {
    ooReadOnly,
    ooExclusive,
    ooInMemory,
    ooCanCreate,
    ooCanRestructure,
    ooTemporary,
    ooTestType,
    ooTestVersion,
    ooTestApp,
    ooTestRecordSize,
    ooTestFields,
    ooTestIndices,
    ooNoSetPrimaryIndex,
    ooSetUniqIndex,
    ooNoCacheUpdates
};
using TidaTableOpenOptions = TEnumSet<TidaTableOpenOption, 15>;
// The 16-bit form of the options: bit n for ordinal n (bit 15 is ignored when read).
std::uint16_t TableOpenOptionsToWord(const TidaTableOpenOptions& Options);
TidaTableOpenOptions TableOpenOptionsFromWord(std::uint16_t Value);

// How a table was actually opened.
enum TidaTableStateOption : std::uint8_t {
    soReadOnly,
    soExclusive,
    soInMemory,
    soCreated,
    soRestructured,
    soTemporary
};
using TidaTableStateOptions = TEnumSet<TidaTableStateOption, 6>;

enum TidaLockType : std::uint8_t { ltNotAtAll, ltYesByUs, ltYesByAnother };

enum TidaTableReadingDirection : std::uint8_t { rdForward, rdBackward };

// Fills or replaces a field's value: (record buffer, field index, field name, value so far).
using TidaStoredProcedure = std::function<void(
    const void* Rec, int FieldIndex, const QString& FieldName, TidaValue& Value)>;
// Called before an opened table is restructured: (session, database, table, password, the
// version the table carries); false stops the open.
using TidaBeforeRestructureProcedure
    = std::function<bool(const QString& SessionName, const QString& DatabaseName,
        const QString& TableName, const QString& Password, TVersion AuthenticVersion)>;
// Called per record by the manager's table copy: (data source, record buffer, cookie, stop,
// accept, text).
using TidaCopyTableProcedure = std::function<void(const std::shared_ptr<IidaDataSource>& Source,
    const void* Rec, void* Cookie, bool& Stop, bool& Accept, QString& Text)>;
// Progress of a long table operation: (completed, text, records done, records in total); set
// Completed to stop waiting.
using TIdaOnProgress = std::function<void(
    bool& Completed, const QString& Text, std::int64_t RecsRead, std::int64_t TotalRecs)>;

// The interface version that a driver library must report: 2.8.
inline constexpr TVersion IdaVersion {8, 2};
