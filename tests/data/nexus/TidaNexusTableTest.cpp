/*
 * Tests how the Nexus database opens a table against a program's expected fields, indices and
 * header. The tests cover version checks, restructuring, structure checks, in-memory and temporary
 * tables, table parameters and duplication, and which error number the database reports when an
 * open fails. Helpers build a version, a two-field log layout with one index, a header for a given
 * version and an option set. The fixture's Open passes these to TableOpen together with a callback
 * that is called before a restructure. A failed open returns a null pointer, and the reason is
 * read from Db->GetLastError().
 */
#include "data/nexus/TidaNexusTable.h"

#include "foundation/ProgramPaths.h"
#include "tests/data/nexus/NexusTestFixture.h"

namespace {

// Narrows each part to one byte before building the version.
TVersion V(int Major, int Minor)
{
    TVersion Version;
    Version.Make(std::uint8_t(Major), std::uint8_t(Minor));
    return Version;
}

TidaFields NexusLogFields()
{
    return {TidaField::Make("Id", "", idaInt32, 0, fmData, "Číslo"),
        TidaField::Make("Name", "", idaUniString, 20, fmData, "Jméno")};
}

TidaIndices NexusLogIndices()
{
    return {TidaIndex::Make("ById", "Id", "", true, true, false, false)};
}

// Builds a header of the log file type for the given version. Opening a table compares this header
// with the one stored in the table.
TidaTableInfo Header(int Major, int Minor)
{
    TidaTableInfo Info;
    Info.FileType = ftLumerixLog;
    Info.Version = V(Major, Minor);
    Info.AppName = QStringLiteral("Lumerix");
    return Info;
}

// Gathers the listed options into one set; an empty list gives no options.
TidaTableOpenOptions Options(std::initializer_list<TidaTableOpenOption> List)
{
    TidaTableOpenOptions Result;
    for (TidaTableOpenOption Option : List)
        Result.Include(Option);
    return Result;
}

class TidaNexusTableTest : public TNexusFixture
{
protected:
    // Always passes NexusLogIndices and a null argument in the slot before the callback, so tests
    // differ only in name, fields, header, options and callback.
    std::shared_ptr<IidaTable> Open(const QString& Name, const TidaFields& Fields,
        const TidaTableInfo& Info, const TidaTableOpenOptions& OpenOptions,
        const TidaBeforeRestructureProcedure& Before = nullptr)
    {
        return Db->TableOpen(
            Name, QString(), Fields, NexusLogIndices(), Info, OpenOptions, nullptr, Before);
    }
};

}  // namespace

TEST_F(TidaNexusTableTest, VersionsAndOptionsGiveErrorOrState)
{
    // StoredMajor -1 means no table is made beforehand. -2 means one is built straight through the
    // engine and so has no header. Auth is the version the table had before the open and Final its
    // header's version afterwards; both are 0.0 where the open fails.
    struct TCase
    {
        const char* Label;
        int StoredMajor, StoredMinor;  // -1: no table, -2: a table without header
        int Major, Minor;  // expected
        TidaTableOpenOptions OpenOptions;
        TidaErrorNumber Error;
        bool Created, Restructured;
        int AuthMajor, AuthMinor;
        int FinalMajor, FinalMinor;  // the header's version after the open
    };
    // An older stored version is raised to the program's version when ooCanRestructure comes with
    // ooTestVersion. A newer one fails under ooTestVersion. Without ooTestVersion, either is
    // opened as it stands, so 1.4 stays 1.4. A table without a header is refused by ooTestType but
    // restructured to 1.3 when only ooCanRestructure is given.
    const TCase Cases[] = {
        {"missing, may create", -1, 0, 1, 3, Options({ooCanCreate, ooTestVersion}), idaNone, true,
            false, 1, 3, 1, 3},
        {"missing, may not create", -1, 0, 1, 3, Options({ooTestVersion}), idaTblUnknown, false,
            false, 0, 0, 0, 0},
        {"same version", 1, 3, 1, 3, Options({ooTestVersion, ooCanRestructure}), idaNone, false,
            false, 1, 3, 1, 3},
        {"older minor, restructured", 1, 2, 1, 3, Options({ooTestVersion, ooCanRestructure}),
            idaNone, false, true, 1, 2, 1, 3},
        {"older minor, no restructure", 1, 2, 1, 3, Options({ooTestVersion}),
            idaTblTestVersionDataFailed, false, false, 0, 0, 0, 0},
        {"older minor, no test", 1, 2, 1, 3, Options({}), idaNone, false, false, 1, 2, 1, 2},
        {"older major, restructured", 0, 9, 1, 0, Options({ooTestVersion, ooCanRestructure}),
            idaNone, false, true, 0, 9, 1, 0},
        {"older major, no restructure", 0, 9, 1, 0, Options({ooTestVersion}),
            idaTblTestVersionDataFailed, false, false, 0, 0, 0, 0},
        {"newer minor", 1, 4, 1, 3, Options({ooTestVersion, ooCanRestructure}),
            idaTblTestVersionProgramFailed, false, false, 0, 0, 0, 0},
        {"newer major", 2, 0, 1, 9, Options({ooTestVersion}), idaTblTestVersionProgramFailed, false,
            false, 0, 0, 0, 0},
        {"no header, type tested", -2, 0, 1, 3, Options({ooTestType, ooCanRestructure}),
            idaTblTestTypeFailed, false, false, 0, 0, 0, 0},
        {"no header, restructured", -2, 0, 1, 3, Options({ooCanRestructure}), idaNone, false, true,
            0, 0, 1, 3},
        {"newer, no test", 1, 4, 1, 3, Options({ooCanRestructure}), idaNone, false, false, 1, 4, 1,
            4},
    };
    int Number = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        // A fresh name per case, so no case opens a table left behind by another.
        const QString Name = QStringLiteral("T%1").arg(++Number);
        if (Case.StoredMajor >= 0) {
            ASSERT_TRUE(Db->TableCreate(Name, QString(), NexusLogFields(), NexusLogIndices(),
                Header(Case.StoredMajor, Case.StoredMinor), false, QString()));
        } else if (Case.StoredMajor == -2) {
            // BuildDataDictionary turns the same fields and indices into the engine's layout, and
            // the table built from it carries no header.
            ASSERT_TRUE(Engine()
                            ->TableBuild(false, Name, QString(),
                                TidaNexusDatabase::BuildDataDictionary(
                                    NexusLogFields(), NexusLogIndices(), nxbs8k, 10, 10, QString()))
                            .Ok());
        }
        const std::shared_ptr<IidaTable> Table
            = Open(Name, NexusLogFields(), Header(Case.Major, Case.Minor), Case.OpenOptions);
        if (Case.Error != idaNone) {
            EXPECT_FALSE(Table);
            EXPECT_EQ(Db->GetLastError().Number, Case.Error);
            continue;
        }
        ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
        EXPECT_EQ(Table->GetStateOptions().Contains(soCreated), Case.Created);
        EXPECT_EQ(Table->GetStateOptions().Contains(soRestructured), Case.Restructured);
        EXPECT_EQ(Table->GetAuthenticVersion(), V(Case.AuthMajor, Case.AuthMinor));
        EXPECT_EQ(Table->GetTableInfo().Version, V(Case.FinalMajor, Case.FinalMinor));
        // The two-field layout gives a 12-byte record in every case that opens.
        EXPECT_EQ(Table->GetTableInfo().RecordSize, 12);
    }
}

TEST_F(TidaNexusTableTest, ChangedStructureIsRestructuredAndKeepsRecords)
{
    const TidaFields Old = {TidaField::Make("Id", "", idaInt32, 0, fmData, ""),
        TidaField::Make("Name", "", idaUniString, 20, fmData, ""),
        TidaField::Make("Gone", "", idaInt32, 0, fmData, "")};
    ASSERT_TRUE(Db->TableCreate(
        QStringLiteral("Log"), QString(), Old, NexusLogIndices(), Header(1, 2), false, QString()));
    Insert(QStringLiteral("Log"), {qint64(1), QStringLiteral("první"), qint64(7)});
    Insert(QStringLiteral("Log"), {qint64(2), QStringLiteral("druhý"), qint64(8)});

    // Progress keeps each distinct text once, however often it is reported.
    QStringList Progress;
    Session->SetOnProgress([&](bool&, const QString& Text, std::int64_t, std::int64_t) {
        if (!Progress.contains(Text))
            Progress.append(Text);
    });
    TVersion SeenVersion;
    // Title lists "Name" in its second argument. The records read back below hold the old Name
    // values in Title, while the new Count field is null and Gone is dropped.
    const TidaFields New = {TidaField::Make("Id", "", idaInt32, 0, fmData, ""),
        TidaField::Make("Count", "", idaInt64, 0, fmData, ""),
        TidaField::Make("Title", " Caption ; Name ", idaUniString, 3, fmData, "")};
    const std::shared_ptr<IidaTable> Table = Open(QStringLiteral("Log"), New, Header(1, 3),
        Options({ooTestVersion, ooCanRestructure, ooTestFields, ooTestIndices}),
        [&](const QString& SessionName, const QString& DatabaseName, const QString& TableName,
            const QString&, TVersion Authentic) {
            // The callback is expected to see Lumerix, DB and Log along with the stored version
            // 1.2. Returning true lets the restructure go on.
            EXPECT_EQ(SessionName, QStringLiteral("Lumerix"));
            EXPECT_EQ(DatabaseName, QStringLiteral("DB"));
            EXPECT_EQ(TableName, QStringLiteral("Log"));
            SeenVersion = Authentic;
            return true;
        });
    ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
    EXPECT_EQ(SeenVersion, V(1, 2));
    EXPECT_TRUE(Table->GetStateOptions().Contains(soRestructured));
    EXPECT_EQ(Progress, QStringList {QStringLiteral("Restrukturalizace tabulky Log na ver. 1.3")});
    ASSERT_EQ(Table->GetFieldCount(), 3);
    EXPECT_EQ(Table->GetFields(2).Name, QStringLiteral("Title"));
    Table->Close();

    const std::vector<TnxRecord> Records = ReadAll(QStringLiteral("Log"));
    ASSERT_EQ(Records.size(), 2u);
    // A value that no longer fits its field is cut.
    EXPECT_EQ(Records[0], TnxRecord({qint64(1), std::monostate(), QStringLiteral("prv")}));
    EXPECT_EQ(Records[1], TnxRecord({qint64(2), std::monostate(), QStringLiteral("dru")}));
}

TEST_F(TidaNexusTableTest, RestructureVetoLeavesTableUnchanged)
{
    ASSERT_TRUE(Db->TableCreate(QStringLiteral("Log"), QString(), NexusLogFields(),
        NexusLogIndices(), Header(1, 2), false, QString()));
    // A callback returning false vetoes the restructure, even without ooTestVersion. The open
    // fails with idaTblTestVersionDataFailed and the stored header keeps 1.2.
    const std::shared_ptr<IidaTable> Table
        = Open(QStringLiteral("Log"), NexusLogFields(), Header(1, 3), Options({ooCanRestructure}),
            [](const QString&, const QString&, const QString&, const QString&, TVersion) {
                return false;
            });
    EXPECT_FALSE(Table);
    EXPECT_EQ(Db->GetLastError().Number, idaTblTestVersionDataFailed);
    TidaTableInfo Info;
    ASSERT_TRUE(Db->TableInfo(QStringLiteral("Log"), QString(), Info));
    EXPECT_EQ(Info.Version, V(1, 2));
}

TEST_F(TidaNexusTableTest, OpenErrorNamesDatabaseAndTable)
{
    // A failed open records the database and table names in the error as well as its number.
    EXPECT_FALSE(Open(QStringLiteral("Nothing"), NexusLogFields(), Header(1, 0), Options({})));
    const TIdaError Error = Db->GetLastError();
    EXPECT_EQ(Error.Number, idaTblUnknown);
    EXPECT_EQ(Error.DatabaseName, QStringLiteral("DB"));
    EXPECT_EQ(Error.TableName, QStringLiteral("Nothing"));
}

TEST_F(TidaNexusTableTest, StructureChecks)
{
    // The stored table has an ANSI Name and an extra Int16 field that the cases do not ask for.
    ASSERT_TRUE(Db->TableCreate(QStringLiteral("Log"), QString(),
        {TidaField::Make("Id", "", idaInt32, 0, fmData, ""),
            TidaField::Make("Name", "", idaAnsiString, 20, fmData, ""),
            TidaField::Make("Extra", "", idaInt16, 0, fmData, "")},
        NexusLogIndices(), Header(1, 0), false, QString()));
    struct TCase
    {
        const char* Label;
        TidaFields Fields;
        TidaTableOpenOptions OpenOptions;
        int RecordSize;
        TidaErrorNumber Error;
        QString Info;
    };
    // Fields are matched by name in any order, and the stored type wins. The first case opens with
    // Name as ANSI and the unrequested Extra appended last, and its 14-byte record size passes
    // ooTestRecordSize. A size difference fails only under ooTestFields. A calculated field with a
    // stored field's name fails even without it. A wrong record size reports both sizes in Info.
    const TCase Cases[] = {
        {"ANSI string expected as Unicode, other order",
            {TidaField::Make("Name", "", idaUniString, 20, fmData, ""),
                TidaField::Make("Id", "", idaInt32, 0, fmData, "")},
            Options({ooTestFields, ooTestIndices, ooTestRecordSize}), 14, idaNone, QString()},
        {"size differs", {TidaField::Make("Name", "", idaUniString, 30, fmData, "")},
            Options({ooTestFields}), 0, idaTblTestStructureField, QString()},
        {"size differs, untested", {TidaField::Make("Name", "", idaUniString, 30, fmData, "")},
            Options({}), 0, idaNone, QString()},
        {"calculated field named like a stored one",
            {TidaField::Make("Extra", "", idaInt32, 0, fmCalculated, "")}, Options({}), 0,
            idaTblTestStructureField, QString()},
        {"record size", NexusLogFields(), Options({ooTestRecordSize}), 36, idaTblTestRecSizeFailed,
            QStringLiteral("Db 14<> Rec 36")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TidaTableInfo Info = Header(1, 0);
        // Cases that do not test the record size give 0 here.
        Info.RecordSize = Case.RecordSize;
        const std::shared_ptr<IidaTable> Table
            = Open(QStringLiteral("Log"), Case.Fields, Info, Case.OpenOptions);
        if (Case.Error != idaNone) {
            EXPECT_FALSE(Table);
            EXPECT_EQ(Db->GetLastError().Number, Case.Error);
            if (!Case.Info.isEmpty()) {
                EXPECT_EQ(Db->GetLastError().Info, Case.Info);
            }
            continue;
        }
        ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
        // Only the first case, whose label starts with 'A', gets these checks. Id becomes field 1
        // at offset 8, the active index defaults to ById, and the timeout is 60000.
        if (Case.Label[0] == 'A') {
            EXPECT_EQ(Table->GetFields(0).Name, QStringLiteral("Name"));
            EXPECT_EQ(Table->GetFields(0).DataType, idaAnsiString);
            EXPECT_EQ(Table->GetFields(2).Name, QStringLiteral("Extra"));
            EXPECT_EQ(Table->GetFieldsInfo()[1].LogOffset, 8);
            EXPECT_EQ(Table->GetActiveIndex(), QStringLiteral("ById"));
            EXPECT_EQ(Table->GetTimeout(), 60000u);
        }
    }
}

TEST_F(TidaNexusTableTest, InMemoryNamesAndEmptyFieldList)
{
    const struct
    {
        const char* Name;
        TidaTableOpenOptions OpenOptions;
        TidaFields Fields;
        TidaErrorNumber Error;
    } Cases[] = {
        {"<mem>", Options({ooInMemory, ooCanCreate}), NexusLogFields(), idaNone},
        {"mem>", Options({ooInMemory, ooCanCreate}), NexusLogFields(), idaTblInvalidName},
        {"<a>b>", Options({ooInMemory, ooCanCreate}), NexusLogFields(), idaTblInvalidName},
        {"", Options({ooCanCreate}), NexusLogFields(), idaTblInvalidName},
        {"NoFields", Options({ooCanCreate}), {}, idaTblUnknown},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::shared_ptr<IidaTable> Table = Db->TableOpen(QString::fromUtf8(Case.Name),
            QString(), Case.Fields, {}, Header(1, 0), Case.OpenOptions, nullptr, nullptr);
        EXPECT_EQ(bool(Table), Case.Error == idaNone) << Db->GetLastErrorText().toStdString();
        if (Case.Error != idaNone) {
            EXPECT_EQ(Db->GetLastError().Number, Case.Error);
        } else {
            EXPECT_TRUE(Table->GetStateOptions().Contains(soInMemory));
            EXPECT_TRUE(Table->GetStateOptions().Contains(soCreated));
        }
    }
}

TEST_F(TidaNexusTableTest, DuplicateOfAReadOnlyExclusiveTableIsReadOnlyAndShared)
{
    ASSERT_TRUE(Db->TableCreate(QStringLiteral("Log"), QString(), NexusLogFields(),
        NexusLogIndices(), Header(1, 0), false, QString()));
    for (int Id = 1; Id <= 5; ++Id)
        Insert(QStringLiteral("Log"), {qint64(Id), QStringLiteral("n%1").arg(Id)});
    // Opened read-only and exclusive, then narrowed by the filter Id >= 2 and the range 2 to 3, so
    // 2 of the 5 records show.
    const std::shared_ptr<IidaTable> Table = Open(
        QStringLiteral("Log"), NexusLogFields(), Header(1, 0), Options({ooReadOnly, ooExclusive}));
    ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
    Table->SetActiveIndex(QStringLiteral("ById"));
    ASSERT_TRUE(Table->FilterApply(QStringLiteral("F"), QStringLiteral("Id >= 2")));
    ASSERT_TRUE(Table->RangeApplyF({TidaValue(2)}, {TidaValue(3)}));
    ASSERT_EQ(Table->GetRecordCount(), 2);

    // The duplicate stays read-only but not exclusive. It takes over the active index and the
    // filter but not the range, so it sees Ids 2 to 5.
    const auto Copy = std::dynamic_pointer_cast<IidaTable>(Table->Duplicate());
    ASSERT_TRUE(Copy) << Table->GetLastErrorText().toStdString();
    EXPECT_TRUE(Copy->GetStateOptions().Contains(soReadOnly));
    EXPECT_FALSE(Copy->GetStateOptions().Contains(soExclusive));
    EXPECT_EQ(Copy->GetActiveIndex(), QStringLiteral("ById"));
    ASSERT_EQ(Copy->GetFilterCount(), 1);
    // the filter but not the range
    EXPECT_EQ(Copy->GetRecordCount(), 4);
}

TEST_F(TidaNexusTableTest, HeaderParamsAndTemporaryTable)
{
    // The parameters given at creation are not kept as written: init-size and grow-size read back
    // with other values.
    ASSERT_TRUE(
        Db->TableCreate(QStringLiteral("Log"), QString(), NexusLogFields(), NexusLogIndices(),
            Header(1, 0), false, QStringLiteral("block-size=16,init-size=300,grow-size=0")));
    const std::shared_ptr<IidaTable> Table
        = Open(QStringLiteral("Log"), NexusLogFields(), Header(1, 0), Options({}));
    ASSERT_TRUE(Table);
    EXPECT_EQ(Table->GetTableParams(), QStringLiteral("block-size=16,init-size=44,grow-size=1"));
    const TDateTime Created = Table->GetTableInfo().Created;
    EXPECT_NE(Created.Value, 0);
    // SetTableInfo takes the new comment but keeps the creation time the table already had.
    TidaTableInfo Info = Header(2, 0);
    Info.Comment = QStringLiteral("značka");
    Info.Created = TDateTime(1);
    Table->SetTableInfo(Info);
    EXPECT_EQ(Table->GetTableInfo().Created, Created);
    EXPECT_EQ(Table->GetTableInfo().Comment, QStringLiteral("značka"));
    // XML names are reached through the Nexus-specific interface, which the opened table must
    // implement.
    auto* Nexus = dynamic_cast<IidaNexusTable*>(Table.get());
    ASSERT_TRUE(Nexus);
    // XML names are held per field number, and one never set reads as an empty string.
    Nexus->SetXmlNames(1, QStringLiteral("jmeno"));
    EXPECT_EQ(Nexus->GetXmlNames(1), QStringLiteral("jmeno"));
    EXPECT_EQ(Nexus->GetXmlNames(5), QString());

    std::shared_ptr<IidaTable> Temporary = Open(
        QStringLiteral("Tmp"), NexusLogFields(), Header(1, 0), Options({ooCanCreate, ooTemporary}));
    ASSERT_TRUE(Temporary);
    EXPECT_TRUE(Db->TableExists(QStringLiteral("Tmp")));
    // Reads the TempFiles list kept in the registry under a key named after the program, or an
    // empty string when that key cannot be opened.
    const auto TempFiles = [] {
        TRegistry Registry;
        return Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\") + ExeBaseName(), false)
            ? Registry.ReadString(QStringLiteral("TempFiles"))
            : QString();
    };
    EXPECT_TRUE(TempFiles().contains(QStringLiteral("Tmp")));
    // Dropping the last reference removes the temporary table and its name from the TempFiles
    // list.
    Temporary.reset();
    EXPECT_FALSE(Db->TableExists(QStringLiteral("Tmp")));
    EXPECT_FALSE(TempFiles().contains(QStringLiteral("Tmp")));
}
