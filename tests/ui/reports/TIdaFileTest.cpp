/*
 * Tests TIdaFile, a record file over a database table reached through the fixture's session. The
 * tests cover lazy opening on first work with an idle timer that closes the table again, a failed
 * lazy open that is kept, password checks, reads with progress, filter and direction, interrupts,
 * SQL conditions, and key or text search. The fixture sets the password iterations before the base
 * setup and installs a progress factory that returns no window, so progress levels open and close
 * with no dialog. LogFile opens or attaches the password-protected log table and fills it through
 * AddLog, and Collect turns each record a reader delivers into its Number.
 */
#include "ui/reports/Progress.h"
#include "ui/reports/TIdaFile.h"

#include "platform/nexus/NxCryptVfs.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <vector>

namespace {

class TIdaFileTest : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(NxCryptSetPasswordIterations(1000));
        TNexusTableFixture::SetUp();
        // The factory returns no window, so reads in pmProgress mode run without a dialog.
        SetProgressWindowFactory([] { return std::unique_ptr<TProgressWindow>(); });
    }
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TNexusTableFixture::TearDown();
    }

    // The log table (encrypted with a password) as a record file of Mode, with Count records.
    std::shared_ptr<TIdaFile> LogFile(TIdaOpenMode Mode, int Count)
    {
        TIdaError Error;
        // omOpen opens the table at once and reports any failure in Error. Attach takes no Error
        // and returns a file that opens its table on first use.
        auto File = Mode == omOpen
            ? TIdaFile::Open(FSession, "DB", "Lumerix_log", "heslo", LogFields(), LogIndices(),
                LogInfo(), LogOptions(), Error)
            : TIdaFile::Attach(FSession, "DB", "Lumerix_log", "heslo", LogFields(), LogIndices(),
                LogInfo(), LogOptions());
        EXPECT_TRUE(File) << IdaErrorText(Error).toStdString();
        // Records 1 to Count are added through the table under the file.
        if (File && Count > 0) {
            auto Table = std::dynamic_pointer_cast<IidaTable>(File->GetDataSource());
            AddLog(*Table, 1, Count);
        }
        return File;
    }
    // The numbers of the records a reader gives.
    static TRecReadProc Collect(TIdaFile& File, std::vector<int>& Numbers)
    {
        // The reader keeps references to File and Numbers, so both must outlive the read.
        return [&File, &Numbers](void* Rec) {
            Numbers.push_back(NumberOf(*File.GetDataSource(), Rec));
        };
    }
};

TEST_F(TIdaFileTest, AttachedFileOpensOnWorkKeepsOpenWhileNestedAndClosesWhenIdle)
{
    auto File = LogFile(omAttach, 0);
    EXPECT_FALSE(File->GetTableExists());
    EXPECT_FALSE(File->IsOpen());
    // Adding no records still opens the table, creating it, and starts the idle timer.
    EXPECT_TRUE(File->RecordsAdd(nullptr, 0)) << "opens (creates) the table, writes nothing";
    EXPECT_TRUE(File->IdleTimerActive());
    AddLog(*std::dynamic_pointer_cast<IidaTable>(File->GetDataSource()), 1, 5);

    int Nested = 0;
    bool TimerDuringWork = true;
    // Inside the read, a nested RecordCount finds the table open and the idle timer stopped. The
    // timer restarts only after the outer read ends.
    EXPECT_EQ(File->ReadRecords(pmNone, QString(), QString(), false, rdForward, [&](void*) {
        Nested = File->RecordCount();
        TimerDuringWork = File->IdleTimerActive();
    }),
        lrOK);
    EXPECT_EQ(Nested, 5);
    EXPECT_FALSE(TimerDuringWork) << "the idle close waits for the outer unit of work";
    EXPECT_TRUE(File->IdleTimerActive());

    // Firing the timer by hand closes the table; the next operation opens it again.
    File->OnTimerIntervalElapsed();
    EXPECT_FALSE(File->IsOpen());
    EXPECT_EQ(File->RecordCount(), 5) << "the next operation opens again";
    EXPECT_TRUE(File->IsOpen());
}

TEST_F(TIdaFileTest, AFailedLazyOpenIsNotTriedAgain)
{
    // Attaches to a table that does not exist yet.
    auto File = TIdaFile::Attach(FSession, "DB", "Chybi", "", LogFields(), LogIndices(), LogInfo(),
        {ooTestType});
    EXPECT_FALSE(File->GetTableExists());
    EXPECT_EQ(File->RecordCount(), 0);
    EXPECT_FALSE(File->RecordsAdd(nullptr, 0));
    // The error of the failed open is kept in GetOpenResult, and the file does not pick up a table
    // created afterwards.
    const TIdaError First = File->GetOpenResult();
    EXPECT_NE(First.Number, idaNone);
    // The table appears afterwards; the record file stays without one.
    ASSERT_TRUE(FDatabase->TableOpen("Chybi", "", LogFields(), LogIndices(), LogInfo(),
        LogOptions(), {}, {}));
    EXPECT_EQ(File->RecordCount(), 0);
    EXPECT_FALSE(File->IsOpen());
    EXPECT_EQ(File->ReadRecords(pmNone, QString(), QString(), false, rdForward, [](void*) {}),
        lrError);
}

TEST_F(TIdaFileTest, OpenReportsAWrongPasswordAsAnError)
{
    // Creates the password-protected table with 3 records, then drops the file.
    LogFile(omOpen, 3).reset();
    TIdaError Error;
    // A different password makes Open return null with an error number set.
    auto File = TIdaFile::Open(FSession, "DB", "Lumerix_log", "jine", LogFields(), LogIndices(),
        LogInfo(), LogOptions(), Error);
    EXPECT_FALSE(File);
    EXPECT_NE(Error.Number, idaNone);
}

TEST_F(TIdaFileTest, ReadRecordsStreamsBatchesInBothDirectionsUnderAFilter)
{
    auto File = LogFile(omOpen, 2500);
    std::vector<int> Numbers;
    ASSERT_EQ(File->ReadRecords(pmProgress, "Čtení", QString(), false, rdForward,
                  Collect(*File, Numbers)),
        lrOK);
    ASSERT_EQ(Numbers.size(), 2500u);
    for (int I = 0; I < 2500; ++I)
        ASSERT_EQ(Numbers[I], I + 1);

    Numbers.clear();
    // Read backwards under "Number > 2490", the records come out as 2500 down to 2491. Afterwards
    // the filter is removed and no progress level is left open.
    ASSERT_EQ(File->ReadRecords(pmNone, QString(), "Number > 2490", false, rdBackward,
                  Collect(*File, Numbers)),
        lrOK);
    EXPECT_EQ(Numbers, (std::vector<int> {2500, 2499, 2498, 2497, 2496, 2495, 2494, 2493, 2492, 2491}));
    EXPECT_FALSE(File->GetDataSource()->HasFilters());
    EXPECT_EQ(ProgressDepth(), 0);
}

TEST_F(TIdaFileTest, AnInterruptEndsTheReadingAndClosesItsLevel)
{
    auto File = LogFile(omOpen, 2500);
    int Seen = 0;
    // Cancelling at the 1200th record stops the callbacks there. The read returns lrAbort, closes
    // its level and removes its filter.
    EXPECT_EQ(File->ReadRecords(pmProgress, "Čtení", "Number > 10", false, rdForward,
                  [&](void*) {
                      if (++Seen == 1200)
                          ProgressCancel();
                  }),
        lrAbort);
    EXPECT_EQ(Seen, 1200);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(File->GetDataSource()->HasFilters());
}

TEST_F(TIdaFileTest, ReadRecordsSqlTakesAConditionWithOrWithoutWhereAndALimit)
{
    auto File = LogFile(omOpen, 30);
    struct TCase
    {
        const char* Condition;
        int Limit;
        TReadResult Result;
        std::vector<int> Numbers;
    };
    // The cases are a condition without WHERE and a limit of 3, a leading WHERE in mixed letter
    // case, a text comparison, and a second statement after ";", which is refused as lrError with
    // no records.
    const TCase Cases[] = {
        {"Number > 5 ORDER BY Number", 3, lrOK, {6, 7, 8}},
        {"wHeRe Number >= 28 ORDER BY Number", 0, lrOK, {28, 29, 30}},
        {"Msg = 'Zpráva 7 CHYBA'", 0, lrOK, {7}},
        {"Number = 1; DELETE FROM Lumerix_log", 0, lrError, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Condition);
        std::vector<int> Numbers;
        EXPECT_EQ(File->ReadRecordsSql(Case.Condition, Case.Limit, 10000, [&](void* Rec) {
            Numbers.push_back(File->GetDataSource()->GetTrueValue(Rec, "Number").AsInteger());
        }),
            Case.Result);
        EXPECT_EQ(Numbers, Case.Numbers);
    }
    // The count is still 30, so the refused DELETE removed nothing.
    EXPECT_EQ(File->RecordCount(), 30);
}

TEST_F(TIdaFileTest, FindTextSearchesKeysByNumberPartsAndText)
{
    TidaFields Fields {TidaField::Make("Ward", "", idaInt32, 0, fmData, "Obvod"),
        TidaField::Make("Plot", "", idaInt32, 0, fmData, "Parcela"),
        TidaField::Make("Name", "", idaUniString, 40, fmData, "Název")};
    // A unique key over Ward and Plot, and a separate index on Name.
    TidaIndices Indices {TidaIndex::Make("Key", "Ward;Plot", "", true, true, false, false),
        TidaIndex::Make("Name", "Name", "", false, false, false, false)};
    TidaTableInfo Info;
    TIdaError Error;
    auto File = TIdaFile::Open(FSession, "DB", "Parcely", "", Fields, Indices, Info,
        {ooCanCreate}, Error);
    ASSERT_TRUE(File) << IdaErrorText(Error).toStdString();
    auto Table = std::dynamic_pointer_cast<IidaTable>(File->GetDataSource());
    const struct
    {
        int Ward, Plot;
        const char* Name;
    } Rows[] = {{12, 7, "Praha"}, {12, 8, "Prachatice"}, {13, 7, "Brno"}, {1, 2, "Pravda"}};
    for (const auto& Row : Rows) {
        TRecords Rec(*Table, 1);
        Table->SetValue(Rec.Data(), "Ward", Row.Ward);
        Table->SetValue(Rec.Data(), "Plot", Row.Plot);
        Table->SetValue(Rec.Data(), "Name", QString::fromUtf8(Row.Name));
        ASSERT_TRUE(Table->RecordAdd(Rec.Data()));
    }
    struct TCase
    {
        const char* Text;
        TWizardFind Find;
        const char* Index;
        QStringList Names;
    };
    // Number searches split the text on "/" into key parts: "12/7" matches one key and "12"
    // matches both records with Ward 12. A part that is not a number, more parts than the key has
    // fields, or an unknown index finds nothing. Text searches use the Name index, and wfNone
    // finds nothing.
    const TCase Cases[] = {
        {"12/7", wfEqualNumber, "Key", {"Praha"}},
        {"12", wfEqualNumber, "Key", {"Praha", "Prachatice"}},
        {"12/x", wfEqualNumber, "Key", {}},
        {"$C", wfEqualNumber, "Key", {}},
        {"1/2/3", wfEqualNumber, "Key", {}},
        {"12", wfEqualNumber, "Nic", {}},
        {"Brno", wfEqualText, "Name", {"Brno"}},
        {"Pra", wfStartText, "Name", {"Praha", "Prachatice", "Pravda"}},  // Czech order: ch after h
        {"Pra", wfNone, "Name", {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        QStringList Names;
        EXPECT_EQ(File->FindText(Case.Text, Case.Find, Case.Index, 10, false, [&](void* Rec) {
            Names << Table->GetValueAsString(Rec, "Name");
        }),
            lrOK);
        EXPECT_EQ(Names, Case.Names);
    }
    EXPECT_EQ(Table->GetRecordCount(), 4) << "the range is removed";
}

}  // namespace
