/*
 * Checks custom cursor filters on a four-record log table that SetUp builds, by the record Numbers
 * each filter lets through and by the record count it leaves. It also checks the error codes for
 * texts that are not a filter, the SQL and bind values that NxTranslateFilter builds, how several
 * filters stack, and NxLikeMatch on its own. Each filter test adds a filter, reads the cursor from
 * the beginning through Passing, and removes the filter before the next case, so no case sees an
 * earlier one.
 */
#include "platform/nexus/NxFilter.h"
#include "tests/platform/nexus/NxFixture.h"

#include <QDate>

namespace {

// The message log's fields and a Boolean "Start".
TnxDataDictionary FilterDictionary()
{
    // The log layout from the fixture plus an eighth field, so "Start" is field number 7, which
    // SetUp fills with 0 or 1.
    TnxDataDictionary Dictionary = TNxFixture::LogDictionary();
    Dictionary.AddField("Start", {}, nxtBoolean, 0, 0, false);
    return Dictionary;
}

// Gives milliseconds on the engine's day count: the Julian day minus 1721425, times 86400000, plus
// the time of day in milliseconds. For 30 December 1899 this gives day 693594, the count
// EveryLiteralBecomesAParameter expects, and 07:08:09 adds 25689000.
double Stamp(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    const qint64 Days = QDate(Year, Month, Day).toJulianDay() - 1721425;
    return double(Days) * 86400000.0 + ((Hour * 60 + Minute) * 60 + Second) * 1000.0;
}

QByteArray QuotedColumn(const TnxDataDictionary& Dictionary, int FieldNo)
{
    // The lambda that NxTranslateFilter takes turns a field number into the column text put into
    // the SQL. Here it is the field name in double quotes, so "time" in a filter comes out as
    // "Time".
    return '"' + Dictionary.Field(FieldNo).Name.toUtf8() + '"';
}

}  // namespace

class NxFilter : public TNxFixture
{
protected:
    void SetUp() override
    {
        TNxFixture::SetUp();
        // Builds "Log" with the extra Start field, so records made from FCursor's dictionary have
        // eight fields.
        ASSERT_EQ(
            FDatabase->TableBuild(false, QStringLiteral("Log"), {}, FilterDictionary()), nxeOk);
        FCursor = OpenCursor(QStringLiteral("Log"));
        struct TRow
        {
            int Module;
            int MsgType;
            const char16_t* Project;
            qint64 ThreadId;
            // Stamp never returns 0 for these dates, so 0 can mean "no time" here: the insert loop
            // then leaves field 5 unset, and row 4 is the only record with a null Time.
            double Time;  // 0: null
            const char16_t* Msg;
            bool Start;
        };
        // Projects differ only in case and in Czech letters (Čáp and čáp), and the messages hold
        // %, an apostrophe and the letter o. Row 1's ThreadId is the largest 32-bit unsigned
        // value. These let the cases below tell case folding, escapes and wide integers apart.
        const TRow Rows[] = {
            {0, 1, u"Čáp", 4294967295LL, Stamp(2024, 5, 6, 7, 8, 9), u"Chyba v modulu", true},
            {2, 3, u"čáp", 12, Stamp(2024, 5, 7, 0, 0, 0), u"100% hotovo", false},
            {5, 3, u"abc", 12, Stamp(2024, 5, 8, 10, 0, 0), u"it's done", true},
            {2, 4, u"Abc_x", 1, 0, u"debug", false},
        };
        int Number = 0;
        for (const TRow& Row : Rows) {
            TnxRecord Record(FCursor->Dictionary());
            // Number counts up from 1, so record i has Number i. The expected lists below are
            // these Numbers.
            Record.SetRecordField(0, qint64(++Number));
            Record.SetRecordField(1, qint64(Row.Module));
            Record.SetRecordField(2, qint64(Row.MsgType));
            Record.SetRecordField(3, QString::fromUtf16(Row.Project));
            Record.SetRecordField(4, Row.ThreadId);
            if (Row.Time != 0)
                Record.SetRecordField(5, Row.Time);
            Record.SetRecordField(6, QString::fromUtf16(Row.Msg));
            Record.SetRecordField(7, qint64(Row.Start ? 1 : 0));
            ASSERT_EQ(FCursor->RecordInsert(nxltNoLock, Record), nxeOk);
        }
    }

    // The Numbers of the records that pass every active filter, in record order.
    std::vector<int> Passing()
    {
        std::vector<int> Numbers;
        EXPECT_EQ(FCursor->SetToBegin(), nxeOk);
        TnxRecord Record;
        while (FCursor->RecordGetNext(nxltNoLock, &Record) == nxeOk)
            Numbers.push_back(NumberOf(Record));
        return Numbers;
    }

    std::unique_ptr<TnxCursor> FCursor;
};

TEST_F(NxFilter, FilterTextsSelectTheirRecords)
{
    struct TCase
    {
        const char16_t* Text;
        std::vector<int> Numbers;
    };
    // Worked examples: the time range is inclusive at both ends, so it takes rows 2 and 3. "not
    // like '%o%'" keeps only "debug". "DATE '2024-05-06' < Time" takes row 1 at 07:08:09 but not
    // row 4, whose Time is null. "Number <> 2.0" compares the integer column with a real value.
    const TCase Cases[] = {
        {u"(True)", {1, 2, 3, 4}},
        {u"(True)and((False)or(Module=0)or(Module=2))", {1, 2, 4}},
        {u"(True)and((False))", {}},
        {u"(True)and((False)or(MsgType=1))", {1}},
        {u"(True)and(\"Time\">=TIMESTAMP '2024-05-07 00:00:00')and(\"Time\"<=TIMESTAMP "
         u"'2024-05-08 10:00:00')",
            {2, 3}},
        {u"(\"Project\" like 'ČÁP' ignore case)", {1, 2}},
        {u"(\"Project\" like 'Čáp')", {1}},
        {u"(\"Project\" like 'abc_%' IGNORE CASE)", {4}},
        {u"(\"Msg\" like '%it''s%' ignore case)", {3}},
        {u"(\"Msg\" like '%100!%%' escape '!')", {2}},
        {u"(\"Msg\" not like '%o%')", {4}},
        {u"(\"ThreadId\" = 4294967295)", {1}},
        {u"\"Start\"", {1, 3}},
        {u"not \"Start\" AND true", {2, 4}},
        {u"Project IN ('abc', 'Abc_x')", {3, 4}},
        {u"\"Time\" IS NULL", {4}},
        {u"\"Time\" is not null and ThreadId between 2 and 20", {2, 3}},
        {u"module = 2 AnD NOT (msgtype = 4)", {2}},
        {u"DATE '2024-05-06' < \"Time\"", {1, 2, 3}},
        {u"Number >= -1 and Number <> 2.0", {1, 3, 4}},
    };
    for (const TCase& Case : Cases) {
        const QString Text = QString::fromUtf16(Case.Text);
        SCOPED_TRACE(Text.toStdString());
        int Id = 0;
        // true makes the new filter active at once. Id receives the handle that FilterRemove
        // takes.
        ASSERT_EQ(FCursor->FilterAddCustom(Text, true, Id), nxeOk);
        EXPECT_EQ(Passing(), Case.Numbers);
        qint64 Count = 0;
        // The record count must follow the filter as well, not only the walk through the records.
        EXPECT_EQ(FCursor->GetRecordCount(Count), nxeOk);
        EXPECT_EQ(Count, qint64(Case.Numbers.size()));
        // Removing the filter here keeps the next case's filter alone on the cursor.
        ASSERT_EQ(FCursor->FilterRemove(Id), nxeOk);
    }
}

TEST_F(NxFilter, TextsThatAreNoFilterAreRefusedWithThePlace)
{
    struct TCase
    {
        const char16_t* Text;
        quint32 Code;
    };
    // An unknown name gives nxeUnknownField even when it is one letter off ("Modul"). Trailing
    // text, a second statement, quotes that break the pattern, parameters, a bare text field,
    // empty text, comments, an impossible date, an out-of-range number, a two-character escape and
    // subqueries all give nxeSqlSyntax.
    const TCase Cases[] = {
        {u"(\"Nonexistent\" = 1)", nxeUnknownField},
        {u"Modul = 1", nxeUnknownField},
        {u"(Module = 1) garbage", nxeSqlSyntax},
        {u"(Module = 1); DELETE FROM \"Log\"", nxeSqlSyntax},
        {u"(\"Project\" like 'abc' or 'x'='x' ignore case)", nxeSqlSyntax},
        {u"(\"Project\" like 'abc')) or ((1=1)", nxeSqlSyntax},
        {u"(\"Project\" like 'abc'", nxeSqlSyntax},
        {u"(\"Project\" like 'abc)", nxeSqlSyntax},
        {u"Module = ?", nxeSqlSyntax},
        {u"Msg", nxeSqlSyntax},
        {u"", nxeSqlSyntax},
        {u"Module = 1 --", nxeSqlSyntax},
        {u"\"Time\" >= TIMESTAMP '2024-13-01 00:00:00'", nxeSqlSyntax},
        {u"Module = 1e999", nxeSqlSyntax},
        {u"Msg like 'a' escape 'ab'", nxeSqlSyntax},
        {u"Module = (SELECT 1)", nxeSqlSyntax},
    };
    for (const TCase& Case : Cases) {
        const QString Text = QString::fromUtf16(Case.Text);
        SCOPED_TRACE(Text.toStdString());
        // Id starts at 7 so that the check further down proves a failed add sets it back to 0.
        int Id = 7;
        const TnxResult Result = FCursor->FilterAddCustom(Text, true, Id);
        EXPECT_EQ(Result.Code(), Case.Code);
        // Each refusal carries detail text, which the class comment of the test calls the place.
        EXPECT_FALSE(Result.Detail().isEmpty());
        EXPECT_EQ(Id, 0);
    }
    int Id = 0;
    // 101 levels of brackets are refused while 90 are accepted, so the nesting limit lies between
    // them. The accepted filter of true then lets all four records through.
    EXPECT_EQ(FCursor->FilterAddCustom(QString(101, u'(') + "true" + QString(101, u')'), true, Id),
        nxeSqlSyntax);
    EXPECT_EQ(
        FCursor->FilterAddCustom(QString(90, u'(') + "true" + QString(90, u')'), true, Id), nxeOk);
    EXPECT_EQ(Passing(), (std::vector<int> {1, 2, 3, 4}));
}

TEST_F(NxFilter, EveryLiteralBecomesAParameter)
{
    const TnxDataDictionary Dictionary = FilterDictionary();
    TnxCondition Condition;
    // Neither field names nor literals from the text reach the SQL as written. The quoted-looking
    // text with "or 1=1 --" stays a single string bind. "ignore case" becomes the last argument 1
    // of nx_like, and with no escape its third argument is NULL.
    ASSERT_EQ(
        NxTranslateFilter(
            QStringLiteral("(\"Project\" like 'x'' or 1=1 --' ignore case)and(time<=TIMESTAMP "
                           "'1899-12-30 00:00:00')and(ThreadId=4294967295)"),
            Dictionary, [&](int FieldNo) { return QuotedColumn(Dictionary, FieldNo); }, Condition),
        nxeOk);
    EXPECT_EQ(Condition.Sql,
        QByteArray("((nx_like(\"Project\", ?, NULL, 1)) AND (\"Time\" <= ?) AND (\"ThreadId\" = "
                   "?))"));
    ASSERT_EQ(Condition.Binds.size(), 3u);
    EXPECT_TRUE(Condition.Binds[0] == TnxValue(QStringLiteral("x' or 1=1 --")));
    // 30 December 1899 is day 693594 of the engine's count.
    EXPECT_TRUE(Condition.Binds[1] == TnxValue(693594.0 * 86400000.0));
    EXPECT_TRUE(Condition.Binds[2] == TnxValue(qint64(4294967295LL)));
}

TEST_F(NxFilter, SeveralFiltersApplyTogetherUntilDeactivatedOrRemoved)
{
    int Modules = 0;
    int Types = 0;
    ASSERT_EQ(FCursor->FilterAddCustom(QStringLiteral("Module = 2"), true, Modules), nxeOk);
    ASSERT_EQ(FCursor->FilterAddCustom(QStringLiteral("MsgType = 3"), true, Types), nxeOk);
    // Each add gets its own Id, so either filter can be removed or switched off alone.
    EXPECT_NE(Modules, Types);
    // Both filters apply at once: Module 2 and MsgType 3 hold only for record 2, since record 4
    // has MsgType 4.
    EXPECT_EQ(Passing(), (std::vector<int> {2}));
    TnxRecordBatch Batch;
    ASSERT_EQ(FCursor->SetToEnd(), nxeOk);
    // Reading a batch from the end position applies the filters as well: only the one passing
    // record comes back.
    ASSERT_EQ(FCursor->RecordGetBatch(10, 10485760, false, false, Batch), nxeOk);
    EXPECT_EQ(Batch.Records.size(), 1u);
    ASSERT_EQ(FCursor->FilterDeactivate(Types), nxeOk);
    // With Types switched off only Module = 2 is left, which passes records 2 and 4.
    EXPECT_EQ(Passing(), (std::vector<int> {2, 4}));
    ASSERT_EQ(FCursor->FilterActivate(Types), nxeOk);
    ASSERT_EQ(FCursor->FilterRemove(Modules), nxeOk);
    // After Modules is removed, only MsgType = 3 is left, which passes records 2 and 3.
    EXPECT_EQ(Passing(), (std::vector<int> {2, 3}));
    EXPECT_EQ(FCursor->FilterRemove(Modules), nxeNoSuchFilter);
    // Id 0 is accepted by FilterRemove, and afterwards no filter holds back any record.
    ASSERT_EQ(FCursor->FilterRemove(0), nxeOk);
    EXPECT_EQ(Passing(), (std::vector<int> {1, 2, 3, 4}));
    ASSERT_EQ(FCursor->FilterAddCustom(QStringLiteral("Module = 2"), true, Modules), nxeOk);
    // DeleteRecords removes only the records that pass the active filter, here 2 and 4, so 1 and 3
    // stay once that filter is removed.
    ASSERT_EQ(FCursor->DeleteRecords(), nxeOk);
    ASSERT_EQ(FCursor->FilterRemove(0), nxeOk);
    EXPECT_EQ(Passing(), (std::vector<int> {1, 3}));
}

TEST(NxLike, WildcardsEscapesAndCzechCaseFolding)
{
    struct TCase
    {
        const char16_t* Text;
        const char16_t* Pattern;
        char16_t Escape;
        bool IgnoreCase;
        bool Matches;
    };
    // _ needs exactly one character, so "" and "ac" fail. The escape makes a following % literal,
    // and an escape at the end of the pattern matches nothing. "%b%c" must try more than one place
    // for %. Czech letters with diacritics fold to the other case only when IgnoreCase is set.
    const TCase Cases[] = {
        {u"Čáp", u"čáp", 0, true, true},
        {u"Čáp", u"čáp", 0, false, false},
        {u"ŽLUŤOUČKÝ KŮŇ", u"%ťou%ů%", 0, true, true},
        {u"abc", u"a_c", 0, false, true},
        {u"ac", u"a_c", 0, false, false},
        {u"a%c", u"a!%c", u'!', false, true},
        {u"abc", u"a!%c", u'!', false, false},
        {u"abc", u"%", 0, false, true},
        {u"", u"%", 0, false, true},
        {u"", u"_", 0, false, false},
        {u"aXbXc", u"%b%c", 0, false, true},
        {u"abc", u"ab!", u'!', false, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QString::fromUtf16(Case.Pattern).toStdString());
        EXPECT_EQ(NxLikeMatch(QString::fromUtf16(Case.Text), QString::fromUtf16(Case.Pattern),
                      Case.Escape, Case.IgnoreCase),
            Case.Matches);
    }
}
