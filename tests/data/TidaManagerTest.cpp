/*
 * Tests the manager that keeps named session configurations, opens sessions and passes table
 * operations on to them. SetUp registers two in-memory back-end types over one shared store.
 * TearDown closes every listed session, resets the store and checks that the count of record slot
 * payloads is back to what it was at the start, so a test that leaks payload fails there. The
 * tests step through the session registry and driver libraries allowed only from the program
 * folder. They also cover the names carried by failed table operations, TableCopy within one back
 * end and across two, and TableNew.
 */
#include "data/TidaManager.h"

#include "data/IdaRecordSlots.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "tests/data/TMemoryBackEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Turns the error numbers the step table expects into short names so each step's outcome compares
// as text; any other number prints as its value.
QString ErrorName(TidaErrorNumber Number)
{
    switch (Number) {
    case idaNone:
        return QStringLiteral("none");
    case idaSessAlreadyExists:
        return QStringLiteral("SessAlreadyExists");
    case idaSessNotFound:
        return QStringLiteral("SessNotFound");
    case idaSessNotImplemented:
        return QStringLiteral("SessNotImplemented");
    case idaConnNotEstablished:
        return QStringLiteral("ConnNotEstablished");
    default:
        return QString::number(Number);
    }
}

// Every session is a local server; AutoStart defaults to false, so SessionAdd only records the
// configuration unless asked to start it.
TidaSessionConfig Config(const QString& Name, TidaSessionType Type, bool AutoStart = false)
{
    TidaSessionConfig Cfg;
    Cfg.Name = Name;
    Cfg.DBType = Type;
    Cfg.ConnType = ctLocalServer;
    Cfg.AutoStart = AutoStart;
    return Cfg;
}

// A data field with empty description and label; a Size of 0 is passed for types that need none.
TidaField ManagerField(const char* Name, TidaFieldType Type, std::uint16_t Size = 0)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), Type, Size, fmData, QString());
}

// Sessions "Mem" and "Other" of two back-end types over one store, a fresh store per test, and
// no record payload left behind.
class TidaManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMemStore::Get().Reset();
        TidaSession::Register<TMemSession<stNexus4>>(stNexus4);
        TidaSession::Register<TMemSession<stSqLite>>(stSqLite);
        Manager = std::make_shared<TidaManager>();
        // The payload count is taken after registration and manager creation, as the baseline
        // TearDown compares against.
        FPayloads = IdaSlotPayloadCount();
    }
    void TearDown() override
    {
        QStringList Names;
        // Every listed session is closed and the manager released before the store is reset and
        // payloads are compared.
        Manager->SessionList(Names);
        for (const QString& Name : Names)
            Manager->SessionClose(Name);
        Manager.reset();
        TMemStore::Get().Reset();
        EXPECT_EQ(IdaSlotPayloadCount(), FPayloads);
    }

    // The two sessions use different back-end types, letting the copy tests take both the
    // same-back-end and the cross-back-end path.
    void AddMemSessions()
    {
        ASSERT_TRUE(Manager->SessionAdd(Config(QStringLiteral("Mem"), stNexus4)));
        ASSERT_TRUE(Manager->SessionAdd(Config(QStringLiteral("Other"), stSqLite)));
    }

    // The source table "Data"/"Src": six records r0..r5 with a text, a blob and a byte array
    // large enough for batches of three, a unique index on the auto-increment field, three
    // table streams.
    void MakeSource(const QString& Password = QString())
    {
        // Field positions are 0 Id, 1 Name, 2 Note, 3 Pic, 4 Raw of 20000 bytes and 5 Val;
        // SetValue below and the copy checks use these numbers.
        const TidaFields Fields
            = {ManagerField("Id", idaAutoInc), ManagerField("Name", idaUniString, 20),
                ManagerField("Note", idaUniText), ManagerField("Pic", idaBlob),
                ManagerField("Raw", idaByteArray, 20000), ManagerField("Val", idaDouble)};
        const TidaIndices Indices = {TidaIndex::Make(QStringLiteral("ById"), QStringLiteral("Id"),
                                         QString(), true, true, false, false),
            TidaIndex::Make(QStringLiteral("ByName"), QStringLiteral("name"), QString(), false,
                true, false, false)};
        TidaTableInfo Info;
        Info.FileType = ftLumerixLog;
        Info.Version = TVersion {3, 1};
        Info.Owner = 7;
        Info.AppName = QStringLiteral("src");
        ASSERT_TRUE(Manager->TableCreate(QStringLiteral("Mem"), QStringLiteral("Data"),
            QStringLiteral("Src"), Password, Fields, Indices, Info, false, QStringLiteral("p=1")));
        std::shared_ptr<IidaTable> Table = Manager->TableOpen(
            QStringLiteral("Mem"), QStringLiteral("Data"), QStringLiteral("Src"), Password);
        ASSERT_TRUE(Table);
        // One zeroed buffer of the table's record size is reused for all six records.
        std::vector<std::uint8_t> Rec(static_cast<std::size_t>(Table->GetRecordSize()), 0);
        for (int I = 0; I < 6; ++I) {
            Table->SetValue(Rec.data(), 1, QStringLiteral("r%1").arg(I));
            Table->SetValue(Rec.data(), 2, QStringLiteral("note %1").arg(I));
            Table->SetValue(Rec.data(), 3,
                TidaValue(std::make_shared<TMemoryStream>(QByteArray(3 + I, char('a' + I)))));
            // Five bytes each equal to I; in the 20000-byte field, copies come back padded with
            // 19995 zero bytes.
            Table->SetValue(Rec.data(), 4, TidaValue(QByteArray(5, char(I))));
            Table->SetValue(Rec.data(), 5, 0.5 * I);
            ASSERT_TRUE(Table->RecordAdd(Rec.data()));
        }
        // The buffer's values are nulled once the six records are added, before the vector is
        // dropped.
        Table->RecordNull(Rec.data());
        TMemTableData& Data = *TMemStore::Get().Find(QStringLiteral("Data"), QStringLiteral("Src"));
        // Three streams are set straight in the store; the copy test expects only "Layout" to
        // reach the destination.
        Data.Streams = {{QStringLiteral("DICT"), "d"}, {QStringLiteral("Layout"), "grid"},
            {QStringLiteral("info"), "i"}};
        // Kept open as the source table for every TableCopy call.
        Source = Table;
    }

    // TableCopy writes to database "Copy", table "Dst", in whichever session is used.
    std::shared_ptr<TMemTableData> Copied()
    {
        return TMemStore::Get().Find(QStringLiteral("Copy"), QStringLiteral("Dst"));
    }

    TReadResult CopyTo(const QString& Session, const TidaCopyTableProcedure& Proc = nullptr,
        void* Cookie = nullptr)
    {
        // The destination gets an empty password, owner 99 and application name "dest", which
        // replace those of the source header.
        return Manager->TableCopy(Source, Session, QStringLiteral("Copy"), QStringLiteral("Dst"),
            QString(), 99, QStringLiteral("dest"), true, Proc, Cookie);
    }

    std::shared_ptr<TidaManager> Manager;
    std::shared_ptr<IidaTable> Source;

private:
    std::int64_t FPayloads = 0;
};

}  // namespace

TEST_F(TidaManagerTest, SessionRegistryAndSessionInfoCases)
{
    // Reads the manager's last error right after the call, so each step shows both the return
    // value and the error it left.
    const auto Outcome = [this](bool Result) {
        return QStringLiteral("%1 %2").arg(
            Result ? QStringLiteral("true") : QStringLiteral("false"),
            ErrorName(Manager->GetLastError().Number));
    };
    const auto Names = [this] {
        QStringList List;
        Manager->SessionList(List);
        return List.join(QLatin1Char(','));
    };
    // For an unknown name SessionInfo raises from GetSessionConfig with index -1, as the step for
    // "Z" expects.
    const auto Info = [this](const QString& Name) {
        QStringList Lines;
        Manager->SessionInfo(Name, Lines);
        return Lines.join(QLatin1Char('|'));
    };
    // Returns the message of a raised Exception, or "no exception" when the call returns normally.
    const auto Raised = [](const std::function<void()>& Run) {
        try {
            Run();
        } catch (const Exception& E) {
            return E.Message();
        }
        return QStringLiteral("no exception");
    };
    // Set by "open A" and compared by "open A again"; the steps depend on one another.
    std::shared_ptr<IidaSession> FirstA;

    struct TStep
    {
        const char* Action;
        std::function<QString()> Run;
        const char* Expected;
    };
    // Steps run in array order over one manager. Names match without regard to case, so "a" finds
    // "A" at index 0, and SessionInfo leaves out settings that were not given, such as HOST. A
    // type with no registered class and no driver library fails with SessNotImplemented but stays
    // listed. An auto-started session whose start fails is removed again.
    const TStep Steps[] = {
        {"add A", [&] { return Outcome(Manager->SessionAdd(Config("A", stNexus4))); }, "true none"},
        {"add a", [&] { return Outcome(Manager->SessionAdd(Config("a", stSqLite))); },
            "false SessAlreadyExists"},
        {"index of a", [&] { return QString::number(Manager->SessionIndex("a")); }, "0"},
        {"info of a bare session", [&] { return Info("a"); },
            "NAME=A|TYPE=NexusDB4|PORT=0|SECURED=0|AUTOSTART=0"},
        {"add B with every setting",
            [&] {
                // No class is registered for stMySql in this fixture, so opening B can only go
                // through a driver library.
                TidaSessionConfig Cfg = Config("B", stMySql);
                Cfg.Host = "srv";
                Cfg.Port = 16000;
                Cfg.Secured = true;
                Cfg.Params = "MaxRAM=64";
                Cfg.DriverDll = "/opt/ida/libdriver.so";
                return Outcome(Manager->SessionAdd(Cfg));
            },
            "true none"},
        {"info of B", [&] { return Info("B"); },
            "NAME=B|TYPE=MySql|HOST=srv|PORT=16000|SECURED=1|AUTOSTART=0|PARAMS=MaxRAM=64|"
            "DRIVER=/opt/ida/libdriver.so"},
        {"B has no class and no allowed library",
            [&] { return Outcome(Manager->SessionOpen("B") != nullptr); },
            "false SessNotImplemented"},
        {"B stays unopened and is tried again",
            [&] { return Outcome(Manager->SessionOpen("B") != nullptr) + " " + Names(); },
            "false SessNotImplemented A,B"},
        {"add C whose automatic start fails",
            [&] { return Outcome(Manager->SessionAdd(Config("C", stMySql, true))); },
            "false SessNotImplemented"},
        {"C is removed again", [&] { return Names(); }, "A,B"},
        {"add D whose back end cannot connect",
            [&] {
                // FailSession makes the in-memory session fail to connect; it is cleared before
                // returning so later steps are unaffected.
                TMemStore::Get().FailSession = true;
                const QString Result = Outcome(Manager->SessionAdd(Config("D", stNexus4, true)));
                TMemStore::Get().FailSession = false;
                return Result + " " + Names();
            },
            "false ConnNotEstablished A,B"},
        {"open an unknown name", [&] { return Outcome(Manager->SessionOpen("Z") != nullptr); },
            "false SessNotFound"},
        {"close an unknown name",
            [&] {
                Manager->SessionClose("Z");
                return Names() + " " + ErrorName(Manager->GetLastError().Number);
            },
            "A,B SessNotFound"},
        {"open A",
            [&] {
                FirstA = Manager->SessionOpen("a");
                return Outcome(FirstA != nullptr);
            },
            "true none"},
        {"open A again",
            [&] {
                return QString::fromUtf8(Manager->GetSession("A") == FirstA ? "same" : "other");
            },
            "same"},
        {"add a session object under a taken name",
            [&] {
                return Outcome(Manager->SessionAdd(std::make_shared<TMemSession<stNexus4>>(
                    Manager, "A", ctLocalServer, "", 0, "", "", "", "")));
            },
            "false SessAlreadyExists"},
        {"find by type", [&] { return Manager->SessionFindByType(stNexus4); }, "A"},
        {"find by type skips a session of another thread",
            [&] {
                // T1 is opened on another thread, so the search for an stSqLite session passes it
                // over and returns T2.
                Manager->SessionAdd(Config("T1", stSqLite));
                Manager->SessionAdd(Config("T2", stSqLite));
                std::thread Other([&] { Manager->SessionOpen("T1"); });
                Other.join();
                return Manager->SessionFindByType(stSqLite);
            },
            "T2"},
        {"find a type nobody has", [&] { return Manager->SessionFindByType(stWisp); }, ""},
        {"default session of an unknown name",
            [&] { return Raised([&] { Manager->SetDefaultSession("Z"); }); },
            "TidaManager.SetDefaultSession: session [Z] not found"},
        {"default session",
            [&] {
                // The name is found in any case and returned as it was given, "t2".
                Manager->SetDefaultSession("t2");
                return Manager->GetDefaultSession();
            },
            "t2"},
        {"configuration by a bad index",
            [&] { return Raised([&] { Manager->GetSessionConfig(9); }); },
            "TidaManager.GetSessionConfig: Index out of bounds (9)"},
        {"information of an unknown name", [&] { return Raised([&] { Info("Z"); }); },
            "TidaManager.GetSessionConfig: Index out of bounds (-1)"},
        {"close A",
            [&] {
                // Closing A removes it from the list; B, never opened, and both T sessions remain.
                Manager->SessionClose("A");
                return Names();
            },
            "B,T1,T2"},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Action);
        EXPECT_EQ(Step.Run(), QString::fromUtf8(Step.Expected));
    }
}

TEST_F(TidaManagerTest, DriverLibrariesComeOnlyFromTheProgramFolder)
{
    // Only full paths inside this folder reach the library checks; a bare name or a path elsewhere
    // fails like no library at all.
    const QString Folder = ExeDirectory();
    struct TCase
    {
        const char* What;
        QString DriverDll;
        const char* Version;
        const char* Params;
        TidaErrorNumber Error;
    };
    const TCase Cases[] = {
        {"no library named", QString(), "0208", "", idaSessNotImplemented},
        {"bare name", QStringLiteral("libIdaTestDriver.so"), "0208", "", idaSessNotImplemented},
        {"outside the folder", QStringLiteral("/bin/sh"), "0208", "", idaSessNotImplemented},
        {"missing file", Folder + "libIdaTestMissing.so", "0208", "", idaSessNotImplemented},
        {"no exports", Folder + "libIdaTestDriverNoExports.so", "0208", "", idaSessNotImplemented},
        {"older minor version", Folder + "libIdaTestDriver.so", "0207", "", idaModuleNotCompatible},
        {"newer major version", Folder + "libIdaTestDriver.so", "0308", "", idaModuleNotCompatible},
        {"library refuses", Folder + "libIdaTestDriver.so", "0208", "fail", idaConnInvalidUserPass},
        {"library makes the session", Folder + "libIdaTestDriver.so", "0208", "", idaNone},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ::setenv("IDA_TEST_DRIVER_VERSION", Case.Version, 1);
        // A fresh manager per case lets "Drv" be added each time, so the count checked at the end
        // is always 1.
        auto Drivers = std::make_shared<TidaManager>();
        TidaSessionConfig Cfg = Config(QStringLiteral("Drv"), stMySql);
        Cfg.DriverDll = Case.DriverDll;
        Cfg.Params = QString::fromUtf8(Case.Params);
        ASSERT_TRUE(Drivers->SessionAdd(Cfg));
        const std::shared_ptr<IidaSession> Session = Drivers->SessionOpen(QStringLiteral("Drv"));
        EXPECT_EQ(Drivers->GetLastError().Number, Case.Error);
        EXPECT_EQ(Session != nullptr, Case.Error == idaNone);
        if (Session) {
            EXPECT_EQ(Session->GetName(), QStringLiteral("Drv"));
        }
        // Params "fail" makes the library refuse, and its text reaches the error's Info.
        if (Case.Error == idaConnInvalidUserPass) {
            EXPECT_EQ(Drivers->GetLastError().Info, QStringLiteral("refused by the driver"));
        }
        // A failed open leaves the configuration listed.
        EXPECT_EQ(Drivers->GetSessionCount(), 1);
    }
    ::unsetenv("IDA_TEST_DRIVER_VERSION");
}

TEST_F(TidaManagerTest, TableOperationsNameTheTableInTheirError)
{
    AddMemSessions();
    MakeSource();
    const QString Mem = QStringLiteral("Mem");
    const QString Data = QStringLiteral("Data");
    TIdaError Err;
    struct TCase
    {
        const char* What;
        std::function<bool()> Run;
        bool Result;
        TidaErrorNumber Error;
        const char* Database;
        const char* Table;
    };
    // Database and table names are kept in the last error even when the session itself is unknown,
    // and a success such as TableExists leaves idaNone with the names. Query errors name neither a
    // database nor a table.
    const TCase Cases[] = {
        {"delete in an unknown session", [&] { return Manager->TableDelete("Nope", Data, "T"); },
            false, idaSessNotFound, "Data", "T"},
        {"existing table", [&] { return Manager->TableExists(Mem, Data, "src"); }, true, idaNone,
            "Data", "src"},
        {"missing table", [&] { return Manager->TableDelete(Mem, Data, "Nope"); }, false,
            idaTblUnknown, "Data", "Nope"},
        {"unknown database",
            [&] { return Manager->TableOpen(Mem, "missing", "Src", "") != nullptr; }, false,
            idaDbUnknown, "missing", "Src"},
        {"wrong password", [&] { return Manager->TableOpen(Mem, Data, "Src", "pw") != nullptr; },
            false, idaTblInvalidPassword, "Data", "Src"},
        {"open with the error handed out",
            [&] {
                // This overload hands the error out through Err; the lambda returns false only
                // when the wrong password "x" fails the open with idaTblInvalidPassword.
                const bool Opened
                    = Manager->TableOpen(Mem, TIdaFullName::Make(Data, "Src", "x"), Err) != nullptr;
                return Opened || Err.Number != idaTblInvalidPassword;
            },
            false, idaTblInvalidPassword, "Data", "Src"},
        {"query in an unknown session",
            [&] { return Manager->ExecQuery("Nope", Data, "", "SELECT 1", 0) != nullptr; }, false,
            idaSessNotFound, "", ""},
        {"refused query",
            [&] { return Manager->ExecQuery(Mem, Data, "", "FailCopy", 0) != nullptr; }, false,
            idaSqlCannotExec, "", ""},
        {"rename names the old table",
            [&] { return Manager->TableRename(Mem, Data, "Src", "New"); }, false, idaNone, "Data",
            "Src"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Case.Run(), Case.Result);
        const TIdaError Last = Manager->GetLastError();
        EXPECT_EQ(Last.Number, Case.Error);
        EXPECT_EQ(Last.DatabaseName, QString::fromUtf8(Case.Database));
        EXPECT_EQ(Last.TableName, QString::fromUtf8(Case.Table));
    }
}

TEST_F(TidaManagerTest, TableCopyAcceptsStopsAndCopiesByImageOrByValue)
{
    AddMemSessions();
    MakeSource();
    struct TCookie
    {
        int Calls = 0;
        QString FirstArgument;
    };
    // Accepts calls 0, 2 and 4, so r0, r2 and r4 are copied. It records the name of the data
    // source it is handed, which per the cases is "Dst" within one back end and "Src" across two.
    // The text it sets is ignored.
    const TidaCopyTableProcedure EverySecond
        = [](const std::shared_ptr<IidaDataSource>& Records, const void*, void* Cookie, bool&,
              bool& Accept, QString& Text) {
              auto& State = *static_cast<TCookie*>(Cookie);
              State.FirstArgument = Records->GetName();
              Accept = State.Calls++ % 2 == 0;
              Text = QStringLiteral("ignored");
          };
    // Stopping on the first call yields lrAbort after exactly one call and leaves the destination
    // without rows.
    const TidaCopyTableProcedure StopAtOnce
        = [](const std::shared_ptr<IidaDataSource>&, const void*, void* Cookie, bool& Stop, bool&,
              QString&) {
              ++static_cast<TCookie*>(Cookie)->Calls;
              Stop = true;
          };
    struct TCase
    {
        const char* What;
        const char* Session;
        TidaCopyTableProcedure Proc;
        TReadResult Result;
        QStringList Names;
        const char* ProcSees;
        int Calls;
    };
    const QStringList All = {"r0", "r1", "r2", "r3", "r4", "r5"};
    const QStringList Even = {"r0", "r2", "r4"};
    const TCase Cases[] = {
        {"same back end", "Mem", nullptr, lrOK, All, "", 0},
        {"same back end, every second", "Mem", EverySecond, lrOK, Even, "Dst", 6},
        {"same back end, stop", "Mem", StopAtOnce, lrAbort, {}, "", 1},
        {"other back end", "Other", nullptr, lrOK, All, "", 0},
        {"other back end, every second", "Other", EverySecond, lrOK, Even, "Src", 6},
        {"other back end, stop", "Other", StopAtOnce, lrAbort, {}, "", 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TCookie Cookie;
        // The cookie is passed through unchanged to each callback call.
        EXPECT_EQ(CopyTo(QString::fromUtf8(Case.Session), Case.Proc, &Cookie), Case.Result);
        EXPECT_EQ(Cookie.Calls, Case.Calls);
        EXPECT_EQ(Cookie.FirstArgument, QString::fromUtf8(Case.ProcSees));
        const std::shared_ptr<TMemTableData> Dest = Copied();
        ASSERT_TRUE(Dest);
        // The destination table exists and is closed after the copy, aborted or not.
        EXPECT_EQ(Dest->Opened, 0);
        QStringList Names;
        // Column 1 is Name, so the list shows which records arrived and in what order.
        for (const TidaValues& Row : Dest->Rows)
            Names.append(Row[1].AsString());
        EXPECT_EQ(Names, Case.Names);
        for (const TidaValues& Row : Dest->Rows) {
            // "r3" gives I = 3, from which the expected values are rebuilt: "note 3", six 'd'
            // bytes, five bytes of 3 followed by 19995 zeros, and 1.5.
            const int I = Row[1].AsString().mid(1).toInt();
            EXPECT_EQ(Row[2].AsString(), QStringLiteral("note %1").arg(I));
            EXPECT_EQ(Row[3].AsBytes(), QByteArray(3 + I, char('a' + I)));
            EXPECT_EQ(Row[4].AsBytes(), QByteArray(5, char(I)) + QByteArray(19995, '\0'));
            EXPECT_DOUBLE_EQ(Row[5].AsDouble(), 0.5 * I);
        }
    }
}

TEST_F(TidaManagerTest, TableCopyCarriesHeaderIndicesAndStreams)
{
    AddMemSessions();
    // The source carries password "pw" while CopyTo gives the destination an empty one.
    MakeSource(QStringLiteral("pw"));
    EXPECT_EQ(CopyTo(QStringLiteral("Mem")), lrOK);
    const std::shared_ptr<TMemTableData> Dest = Copied();
    ASSERT_TRUE(Dest);
    // File type, version and Params "p=1" come from the source, while owner and application name
    // come from the CopyTo arguments.
    EXPECT_EQ(Dest->Info.FileType, ftLumerixLog);
    EXPECT_EQ(Dest->Info.Version, (TVersion {3, 1}));
    EXPECT_EQ(Dest->Info.Owner, 99u);
    EXPECT_EQ(Dest->Info.AppName, QStringLiteral("dest"));
    EXPECT_EQ(Dest->Params, QStringLiteral("p=1"));
    ASSERT_EQ(Dest->Indices.size(), 2u);
    EXPECT_FALSE(Dest->Indices[0].Unique);  // one auto-increment field
    EXPECT_TRUE(Dest->Indices[1].Unique);
    // Of the three source streams only "Layout" is carried over; "DICT" and "info" are not.
    ASSERT_EQ(Dest->Streams.size(), 1u);
    EXPECT_EQ(Dest->Streams[0].first, QStringLiteral("Layout"));
    EXPECT_EQ(Dest->Streams[0].second, QByteArray("grid"));
}

TEST_F(TidaManagerTest, TableCopyReportsFailedReadsAndWrites)
{
    AddMemSessions();
    MakeSource();
    struct TCase
    {
        const char* What;
        // A pointer to one failure switch in the store, turned on for its case and off again after
        // it.
        bool TMemStore::*Switch;
        TidaErrorNumber Error;
    };
    const TCase Cases[] = {
        {"write", &TMemStore::FailRecordsAdd, idaTblCannotWriteRecord},
        {"read", &TMemStore::FailRecordsRead, idaError},
        {"table stream", &TMemStore::FailStreamWrite, idaTblCannotWriteBlob},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMemStore::Get().*Case.Switch = true;
        // Each switch case copies across back ends and expects lrError with a matching error
        // number.
        EXPECT_EQ(CopyTo(QStringLiteral("Other")), lrError);
        EXPECT_EQ(Manager->GetLastError().Number, Case.Error);
        TMemStore::Get().*Case.Switch = false;
    }
    // Left on until TearDown resets the store; a copy within "Mem" then fails with idaTblOpened.
    TMemStore::Get().FailOpen = true;
    EXPECT_EQ(CopyTo(QStringLiteral("Mem")), lrError);
    EXPECT_EQ(Manager->GetLastError().Number, idaTblOpened);
}

TEST_F(TidaManagerTest, TableNewGivesAnEmptyOpenTable)
{
    AddMemSessions();
    MakeSource();
    // The test's handle on "Src" is released before TableNew replaces that table.
    Source.reset();
    const TidaFields Fields = {ManagerField("Id", idaInt32)};
    for (const bool Deletable : {false, true}) {
        SCOPED_TRACE(Deletable ? "deleted and created" : "emptied");
        // When the table cannot be deleted it is emptied and keeps its six fields; otherwise it is
        // deleted and created with the single given field. The second pass works on the table the
        // first pass left, and both end with no records and no streams.
        TMemStore::Get().FailDelete = !Deletable;
        std::shared_ptr<IidaTable> Table = Manager->TableNew(QStringLiteral("Mem"),
            QStringLiteral("Data"), QStringLiteral("Src"), QString(), Fields, {}, EmptyTableInfo,
            QString(), TidaTableOpenOptions(), nullptr);
        ASSERT_TRUE(Table);
        EXPECT_EQ(Table->GetRecordCount(), 0);
        QStringList Streams;
        Table->TableStreamList(Streams);
        EXPECT_TRUE(Streams.isEmpty());
        EXPECT_EQ(Table->GetFieldCount(), Deletable ? 1 : 6);
    }
}
