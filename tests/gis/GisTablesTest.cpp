// Every table description of the data model: its structure is consistent, and it makes a real
// encrypted table of the engine that stores, keeps and enforces what the description says.
#include "gis/CompanyFile.h"
#include "gis/DocumentFile.h"
#include "gis/GrfFile.h"
#include "gis/GroupsFile.h"
#include "gis/LockFile.h"
#include "gis/PileFile.h"
#include "gis/PlotFile.h"
#include "gis/RightsFile.h"
#include "gis/TerritoryLayers.h"
#include "gis/WcePriceFile.h"

#include "foundation/Streams.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxCryptVfs.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <map>

namespace {

// One table of the data model: its field, index and column descriptions, taken from the gis
// modules.
struct TTable
{
    const char* Name;  // also the engine table's name
    const TidaFields& Fields;
    const TidaIndices& Indices;
    const TWizardFields& Columns;
};

// Stands in for tables that have no wizard columns, so the column checks loop over nothing.
const TWizardFields NoColumns;

const std::vector<TTable>& Tables()
{
    // Built once and kept for the whole run; the references point at descriptions the gis
    // functions return.
    static const std::vector<TTable> All {
        {"GrfFile", GrfFileFields(), GrfFileIndices(), GrfFileColumns()},
        {"GrfId", GrfIdFields(), GrfIdIndices(), NoColumns},
        {"PileFile", PileFileFields(), PileFileIndices(), NoColumns},
        {"LockFile", LockFileFields(), LockFileIndices(), LockFileColumns()},
        {"DocumentSite", DocumentSiteFields(), DocumentSiteIndices(), DocumentSiteColumns()},
        {"DocumentPart", DocumentPartFields(), DocumentPartIndices(), NoColumns},
        {"DocumentTopic", DocumentTopicFields(), DocumentTopicIndices(), NoColumns},
        {"DocumentLink", DocumentLinkFields(), DocumentLinkIndices(), NoColumns},
        {"DocumentList", DocumentListFields(), DocumentListIndices(), DocumentListColumns()},
        {"DocumentStorageSite", DocumentStorageSiteFields(), DocumentStorageSiteIndices(),
            NoColumns},
        {"Ward", WardFields(), WardIndices(), WardColumns()},
        {"Region", RegionFields(), RegionIndices(), RegionColumns()},
        {"Township", TownshipFields(), TownshipIndices(), TownshipColumns()},
        {"Village", VillageFields(), VillageIndices(), VillageColumns()},
        {"Cadaster", CadasterFields(), CadasterIndices(), CadasterColumns()},
        {"Company", CompanyFields(), CompanyIndices(), CompanyColumns()},
        {"Bank", BankFields(), BankIndices(), BankColumns()},
        {"Price", PriceFields(), PriceIndices(), PriceColumns()},
        {"Event", EventFields(), EventIndices(), EventColumns()},
        {"Plot", PlotFields(), PlotIndices(), PlotColumns()},
        {"Groups", GroupFields(), GroupIndices(), GroupColumns()},
        {"Rights", RightsFields(), RightsIndices(), NoColumns},
    };
    return All;
}

// Returns a pointer into Table.Fields, valid as long as the description lives; nullptr if no name
// matches.
const TidaField* FindField(const TTable& Table, const QString& Name)
{
    for (const TidaField& Field : Table.Fields)
        if (SameText(Field.Name, Name))
            return &Field;
    return nullptr;
}

bool HasIndex(const TTable& Table, const QString& Name)
{
    for (const TidaIndex& Index : Table.Indices)
        if (SameText(Index.Name, Name))
            return true;
    return false;
}

// An index definition lists its key fields separated by ';', in key order.
QStringList KeyFields(const TidaIndex& Index)
{
    return Index.Definition.split(QLatin1Char(';'));
}

bool IsStringType(TidaFieldType Type)
{
    return Type == idaUniString || Type == idaAnsiString;
}

bool IsValidType(TidaFieldType Type)
{
    // Accepts the known types from just above idaUnknown up to idaAnsiText, except the three
    // unused values.
    return Type > idaUnknown && Type <= idaAnsiText && Type != idaUnused1 && Type != idaUnused2
        && Type != idaUnused3;
}

// Names are unique the way the data-access layer looks them up: ignoring the case of A-Z.
template <class T> void ExpectUniqueNames(const std::vector<T>& Items, const char* What)
{
    QSet<QString> Seen;
    for (const T& Item : Items) {
        SCOPED_TRACE(std::string(What) + " " + Item.Name.toStdString());
        EXPECT_FALSE(Item.Name.isEmpty());
        // Comparing uppercased names makes "Name" and "NAME" count as duplicates.
        EXPECT_FALSE(Seen.contains(Item.Name.toUpper()));
        Seen.insert(Item.Name.toUpper());
    }
}

}  // namespace

// Checks every table's description without the engine: unique names, valid types, one unique
// primary index, index keys that are stored fields, and columns that point at real fields and
// indices.
TEST(GisTables, DescriptionsAreConsistent)
{
    for (const TTable& Table : Tables()) {
        SCOPED_TRACE(Table.Name);
        ExpectUniqueNames(Table.Fields, "field");
        ExpectUniqueNames(Table.Indices, "index");
        ExpectUniqueNames(Table.Columns, "column");
        for (const TidaField& Field : Table.Fields) {
            SCOPED_TRACE(Field.Name.toStdString());
            EXPECT_TRUE(IsValidType(Field.DataType));
            // A stored text needs its length; a calculated one has no storage.
            if (IsStringType(Field.DataType) && Field.Mode == fmData) {
                // A stored string field must have a DataSize above zero.
                EXPECT_GT(Field.DataSize, 0);
            }
        }
        int Primaries = 0;
        for (const TidaIndex& Index : Table.Indices) {
            SCOPED_TRACE(Index.Name.toStdString());
            if (Index.Primary) {
                ++Primaries;
                // A primary index that allowed repeats could not identify a record.
                EXPECT_TRUE(Index.Unique);
            }
            for (const QString& Key : KeyFields(Index)) {
                SCOPED_TRACE(Key.toStdString());
                const TidaField* Field = FindField(Table, Key);
                // Stops this index's checks if a key names no field, since Field would be null
                // below.
                ASSERT_NE(Field, nullptr);
                // Calculated fields cannot be index keys.
                EXPECT_EQ(Field->Mode, fmData);
            }
        }
        // Exactly one primary index per table; PrimaryKey and RecordFindF in the engine test
        // depend on it.
        EXPECT_EQ(Primaries, 1);
        int DefaultOrders = 0;
        for (const TWizardField& Column : Table.Columns) {
            SCOPED_TRACE(Column.Name.toStdString());
            EXPECT_NE(FindField(Table, Column.Name), nullptr);
            if (!Column.LinkIndex.isEmpty()) {
                // A column's link index must name an index of the same table.
                EXPECT_TRUE(HasIndex(Table, Column.LinkIndex)) << Column.LinkIndex.toStdString();
            }
            if (Column.DefaultIndex) {
                ++DefaultOrders;
                // A column chosen as the default order must name the index that orders by it.
                EXPECT_FALSE(Column.LinkIndex.isEmpty());
            }
        }
        EXPECT_LE(DefaultOrders, 1);
    }
}

namespace {

const QString kPassword = QStringLiteral("Tajné heslo 1");
// Every stored text and blob carries this marker, so finding it in a database file means plain
// data was written.
const QByteArray kMarker = "GISMARK";

QByteArray BlobOf(int Seed)
{
    // For example, seed 1 gives "GISMARK-blob-1" followed by 300 bytes of value 1.
    return kMarker + "-blob-" + QByteArray::number(Seed) + QByteArray(300, char(Seed));
}

QByteArray StreamBytes(const TidaValue& Value)
{
    // Non-stream values and null streams both give empty bytes, so comparing two of them passes.
    if (Value.Kind() != TidaValue::vkStream || !Value.AsStream())
        return QByteArray();
    IStream& Stream = *Value.AsStream();
    QByteArray Data(qsizetype(GetIStreamSize(&Stream)), '\0');
    // Rewinds first, since the stream's position may not be at its start.
    Stream.Seek(0, soBeginning);
    IStreamReadBuffer(Stream, Data.data(), Data.size());
    return Data;
}

// A value of the field's type; different seeds give different values (even seeds false for a
// Boolean, odd seeds true). Texts carry the marker and letters outside ASCII.
TidaValue SampleValue(const TidaField& Field, int Seed)
{
    // Integer samples sit near the top or bottom of their type's range while fitting it for the
    // seeds used here. For example, 60000 + 12 still fits 16 unsigned bits, and -2000000000 - 12
    // stays above the int32 minimum.
    switch (Field.DataType) {
    case idaBoolean:
        return TidaValue(Seed % 2 == 1);
    case idaByte:
        return TidaValue::Integer(Seed, TidaValue::itUInt8);
    case idaWord16:
        return TidaValue::Integer(60000 + Seed, TidaValue::itUInt16);
    case idaWord32:
        return TidaValue::Integer(4000000000LL + Seed, TidaValue::itUInt32);
    case idaInt16:
        return TidaValue::Integer(-30000 - Seed, TidaValue::itInt16);
    case idaInt32:
        return TidaValue::Integer(-2000000000LL - Seed, TidaValue::itInt32);
    case idaInt64:
        return TidaValue::Integer(9000000000000LL + Seed, TidaValue::itInt64);
    case idaDouble:
        return TidaValue(Seed + 0.25);
    case idaDate:
        return TidaValue(TDateTime(45000 + Seed));
    case idaDateTime:
        return TidaValue(TDateTime(45000.5 + Seed));
    case idaUniString:
    case idaAnsiString:
        // Cut to the field's DataSize so the value fits the stored length; a short field may lose
        // the marker.
        return TidaValue(QStringLiteral("%1%2 Žluťoučký kůň")
                             .arg(Seed)
                             .arg(QString::fromLatin1(kMarker))
                             .left(Field.DataSize));
    case idaUniText:
    case idaAnsiText:
        return TidaValue(QStringLiteral("%1 %2 Příliš žluťoučký kůň úpěl ďábelské ódy")
                             .arg(Seed)
                             .arg(QString::fromLatin1(kMarker)));
    case idaBlob:
    case idaPicture: {
        // A new stream per call, so two values never share one stream.
        std::shared_ptr<IStream> Stream = NewMemoryIStream();
        const QByteArray Data = BlobOf(Seed);
        IStreamWriteBuffer(*Stream, Data.constData(), Data.size());
        return TidaValue(Stream);
    }
    default:
        ADD_FAILURE() << "no sample for " << Field.Name.toStdString();
        return TidaValue();
    }
}

void ExpectSameValue(const TidaField& Field, const TidaValue& Got, const TidaValue& Want)
{
    SCOPED_TRACE(Field.Name.toStdString());
    switch (Field.DataType) {
    case idaBlob:
    case idaPicture:
        // Blobs are compared by content, since the read value is a different stream object.
        EXPECT_EQ(StreamBytes(Got), StreamBytes(Want));
        break;
    case idaDouble:
    case idaDate:
    case idaDateTime:
        // Floating values and dates are compared with a small tolerance rather than exactly.
        EXPECT_NEAR(Got.AsDouble(), Want.AsDouble(), 1e-9);
        break;
    case idaBoolean:
        EXPECT_EQ(Got.AsBool(), Want.AsBool());
        break;
    case idaUniString:
    case idaAnsiString:
    case idaUniText:
    case idaAnsiText:
        EXPECT_EQ(Got.AsString(), Want.AsString());
        break;
    default:
        // Every integer width is compared as a 64-bit value.
        EXPECT_EQ(Got.AsInt64(), Want.AsInt64());
    }
}

// Fills the stored fields of Rec: the fields of KeyFrom from seed KeySeed, the others from Seed.
void Fill(IidaTable& Table, const TTable& Desc, void* Rec, int Seed,
    const QStringList& KeyFrom = {}, int KeySeed = 0)
{
    for (const TidaField& Field : Desc.Fields) {
        // Only stored fields are set; calculated fields have no storage.
        if (Field.Mode != fmData)
            continue;
        // Field names are matched ignoring case, as index definitions name them.
        const bool Key = KeyFrom.contains(Field.Name, Qt::CaseInsensitive);
        Table.SetValue(Rec, Field.Name, SampleValue(Field, Key ? KeySeed : Seed));
    }
}

// The primary key values of Seed.
TidaValues PrimaryKey(const TTable& Desc, int Seed)
{
    TidaValues Values;
    // Values follow the key order of the primary index's definition, not the field order, as
    // RecordFindF takes them.
    for (const TidaIndex& Index : Desc.Indices)
        if (Index.Primary)
            for (const QString& Key : KeyFields(Index))
                for (const TidaField& Field : Desc.Fields)
                    if (SameText(Field.Name, Key))
                        Values.push_back(SampleValue(Field, Seed));
    return Values;
}

// Whether every field of some unique index lies among Fields: a record that repeats Fields of
// another record then repeats that index's key.
bool CoversUniqueKey(const TTable& Desc, const QStringList& Fields)
{
    for (const TidaIndex& Index : Desc.Indices) {
        // Non-unique indices allow repeats, so they never make an add fail.
        if (!Index.Unique)
            continue;
        bool All = true;
        // Every key field of the index must lie in Fields; a unique index keyed on a subset of
        // another index's keys is also covered.
        for (const QString& Key : KeyFields(Index))
            All = All && Fields.contains(Key, Qt::CaseInsensitive);
        if (All)
            return true;
    }
    return false;
}

class GisTablesEngine : public TNexusTableFixture
{
protected:
    // Key derivation at full strength would dominate the run time.
    void SetUp() override
    {
        // Saves the global setting so TearDown can restore it for other tests.
        FIterations = NxCryptPasswordIterations();
        // Lowered before the base SetUp, so everything the fixture opens uses the lower count.
        ASSERT_TRUE(NxCryptSetPasswordIterations(1000));
        TNexusTableFixture::SetUp();
    }
    void TearDown() override
    {
        // Restores the count only after the base fixture has closed its database.
        TNexusTableFixture::TearDown();
        NxCryptSetPasswordIterations(FIterations);
    }

    std::shared_ptr<IidaTable> Open(
        const TTable& Desc, const QString& Password, TidaTableOpenOptions Options)
    {
        // The description's fields and indices are handed to the engine, which creates or checks
        // them according to Options.
        return FDatabase->TableOpen(QString::fromLatin1(Desc.Name), Password, Desc.Fields,
            Desc.Indices, TidaTableInfo(), Options, nullptr, nullptr);
    }

    // The content of every file of the database folder.
    QList<QByteArray> FolderFiles() const
    {
        QList<QByteArray> Files;
        // Every file directly in the fixture's "db" folder is read; subfolders are not.
        const QDir Folder(Dir.File(QStringLiteral("db")));
        for (const QString& Name : Folder.entryList(QDir::Files)) {
            QFile File(Folder.filePath(Name));
            // A file that cannot be read fails the test and adds an empty entry.
            EXPECT_TRUE(File.open(QIODevice::ReadOnly));
            Files.append(File.readAll());
        }
        return Files;
    }

private:
    quint32 FIterations = 0;
};

}  // namespace

// Each description creates an encrypted table that takes two records and gives them back,
// refuses a record that repeats a unique key and accepts one that repeats any other index's key,
// and opens again with its structure tested, but not with another password.
TEST_F(GisTablesEngine, EveryDescriptionMakesAnEncryptedTable)
{
    // Creating and reopening both check the stored fields and indices against the description.
    const TidaTableOpenOptions Create {ooCanCreate, ooTestFields, ooTestIndices};
    const TidaTableOpenOptions Reopen {ooTestFields, ooTestIndices};
    // Whether a record may repeat another's key of these indices.
    const std::map<QString, bool> PinnedKeys = {
        {"GrfFile/Idt", false},
        {"GrfFile/Rect", true},
        {"LockFile/ExpireTime", true},
        {"DocumentPart/DocId", false},
        {"Groups/Name", false},
        {"Rights/ID", false},
    };
    // Each table gets records from seeds 1 and 2, then one extra record per index whose key fields
    // come from seed 1 and whose other fields come from a fresh seed.
    for (const TTable& Desc : Tables()) {
        SCOPED_TRACE(Desc.Name);
        // Counts the records the table should hold when it is opened again.
        int Stored = 0;
        {
            // Lives only inside this block, so the table is closed before it is opened again
            // below.
            const std::shared_ptr<IidaTable> Table = Open(Desc, kPassword, Create);
            ASSERT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
            TRecords Recs(*Table, 2);
            Fill(*Table, Desc, Recs.At(0), 1);
            Fill(*Table, Desc, Recs.At(1), 2);
            // Seeds 1 and 2 differ in every field, so no unique key blocks these two.
            ASSERT_TRUE(Table->RecordsAdd(Recs.Data(), 2))
                << Table->GetLastErrorText().toStdString();
            Stored = 2;
            for (size_t I = 0; I < Desc.Indices.size(); ++I) {
                const TidaIndex& Index = Desc.Indices[I];
                SCOPED_TRACE(Index.Name.toStdString());
                const QStringList Keys = KeyFields(Index);
                TRecords Rec(*Table, 1);
                // Seeds 10, 12, 14 and so on keep the non-key fields apart from both earlier
                // records and from each other.
                Fill(*Table, Desc, Rec.At(0), 10 + 2 * int(I), Keys, 1);
                const bool Added = Table->RecordAdd(Rec.At(0));
                // The add must fail exactly when the repeated fields cover some unique index.
                EXPECT_EQ(Added, !CoversUniqueKey(Desc, Keys));
                // Pins the outcome for these indices, so a change in their uniqueness does not
                // pass unnoticed.
                const auto Pin
                    = PinnedKeys.find(QStringLiteral("%1/%2").arg(Desc.Name, Index.Name));
                if (Pin != PinnedKeys.end()) {
                    EXPECT_EQ(Added, Pin->second);
                }
                // Only accepted records count toward the total checked after reopening.
                Stored += Added ? 1 : 0;
            }
        }
        // The same table must not open with another password.
        const std::shared_ptr<IidaTable> Wrong = Open(Desc, QStringLiteral("jiné"), Reopen);
        EXPECT_FALSE(Wrong);
        const std::shared_ptr<IidaTable> Table = Open(Desc, kPassword, Reopen);
        ASSERT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
        // Every accepted record, and no refused one, was stored.
        EXPECT_EQ(Table->GetRecordCount(), Stored);
        // Each index orders by its first key field in its direction.
        for (const TidaIndex& Index : Desc.Indices) {
            // Only the first key field is compared; text keys are skipped since their order
            // depends on the collation.
            const int Key = Table->FieldIndex(KeyFields(Index).front());
            if (IsStringType(Table->GetFields(Key).DataType))
                continue;  // the order of texts is the collation's
            SCOPED_TRACE(Index.Name.toStdString());
            Table->SetActiveIndex(Index.Name);
            TRecords Ends(*Table, 2);
            // The first and last records in this index's order come from different seeds, so their
            // first key fields differ.
            Table->First();
            ASSERT_TRUE(Table->RecordRead(Ends.At(0), false));
            Table->Last();
            ASSERT_TRUE(Table->RecordRead(Ends.At(1), false));
            const int Order = Table->FieldCompare(Ends.At(0), Ends.At(1), Key, false);
            EXPECT_NE(Order, 0);
            // For an ascending index the first record compares lower than the last.
            EXPECT_EQ(Order < 0, !Index.Descending);
        }
        // RecordFindF below looks records up by primary key values.
        Table->ActivatePrimaryIndex();
        // Only the two records from seeds 1 and 2 are read back; the per-index records are not.
        for (const int Seed : {1, 2}) {
            SCOPED_TRACE(Seed);
            TRecords Rec(*Table, 1);
            // Looks the record up by its seed's primary key values and reads it into Rec.
            ASSERT_TRUE(Table->RecordFindF(PrimaryKey(Desc, Seed), Rec.At(0), true))
                << Table->GetLastErrorText().toStdString();
            // Each stored field must read back as the value its seed produced.
            for (const TidaField& Field : Desc.Fields)
                if (Field.Mode == fmData)
                    ExpectSameValue(
                        Field, Table->GetValue(Rec.At(0), Field.Name), SampleValue(Field, Seed));
        }
    }
    // No stored text or blob appears in the clear in the files.
    const QList<QByteArray> Files = FolderFiles();
    // Each table writes at least one file.
    EXPECT_GE(Files.size(), qsizetype(Tables().size()));
    // Both texts and blobs carry the marker, so none may appear unencrypted in any file.
    for (const QByteArray& File : Files)
        EXPECT_FALSE(File.contains(kMarker));
}
