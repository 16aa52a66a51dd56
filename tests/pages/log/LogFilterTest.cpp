/*
 * Tests how a log filter becomes an engine expression and a display text, how it is stored in an
 * ini section, and how it filters a real log table. Expressions start with "(True)", and each set
 * condition is joined with "and". A set becomes an "(False)or…" chain, and texts go into like
 * literals whose quotes are doubled only in the expression. A list of hostile texts is checked two
 * ways. Tokenizing must give the same token kinds as for a plain text. Applying the filter to a
 * table through a duplicate cursor must select exactly the records that a case-insensitive compare
 * in C++ picks.
 */
#include "pages/log/LogFilter.h"

#include "foundation/MemIniFile.h"
#include "platform/nexus/NxFilter.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Starts from a default filter and changes only the module set; WithTypes does the same for
// message types.
TLogFilter WithModules(std::initializer_list<TLumerixLogModule> Modules)
{
    TLogFilter Filter;
    Filter.Module = TLumerixLogModules(Modules);
    return Filter;
}

TLogFilter WithTypes(std::initializer_list<TMsgType> Types)
{
    TLogFilter Filter;
    Filter.MsgType = TMsgTypes(Types);
    return Filter;
}

}  // namespace

TEST(LogFilter, TextOfEachCondition)
{
    struct TCase
    {
        const char* Name;
        std::function<TLogFilter()> Make;
        const char* Text;
    };
    // Each case builds its filter in a function, so no case sees another's changes. An empty
    // module set yields "(False)" alone, which selects nothing.
    const TCase Cases[] = {
        {"default", [] { return TLogFilter(); }, "(True)"},
        {"no module", [] { return WithModules({}); }, "(True)and((False))"},
        {"only errors", [] { return WithTypes({mtErr}); }, "(True)and((False)or(MsgType=1))"},
        {"highest thread",
            [] {
                TLogFilter Filter;
                Filter.ThreadId = 4294967295U;
                return Filter;
            },
            "(True)and(\"ThreadId\" = 4294967295)"},
        {"from a midnight",
            [] {
                TLogFilter Filter;
                // A date with no time of day is still a bound, written with 00:00:00.
                Filter.FromTime = EncodeDate(2024, 5, 6);
                return Filter;
            },
            "(True)and(\"Time\">=TIMESTAMP '2024-05-06 00:00:00')"},
        {"a time below zero is open",
            [] {
                TLogFilter Filter;
                // Times below zero count as no bound: both -3.5 and -1 drop out.
                Filter.FromTime = TDateTime(-3.5);
                Filter.ToTime = TDateTime(-1);
                return Filter;
            },
            "(True)"},
        {"two modules and a project",
            [] {
                TLogFilter Filter = WithModules({mmData, mmMap});
                Filter.Project = "abc";
                return Filter;
            },
            "(True)and((False)or(Module=0)or(Module=2))and(\"Project\" like 'abc' ignore case)"},
        {"every condition in order",
            [] {
                TLogFilter Filter = WithModules({mmWeb});
                Filter.MsgType = TMsgTypes({mtSec, mtDbg});
                Filter.FromTime = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
                Filter.ToTime = EncodeDateTime(2024, 12, 31, 23, 59, 59, 0);
                Filter.Project = "P%";
                Filter.ThreadId = 12;
                Filter.Msg = "Start";
                return Filter;
            },
            "(True)and((False)or(Module=9))and((False)or(MsgType=0)or(MsgType=4))"
            "and(\"Time\">=TIMESTAMP '2024-05-06 07:08:09')"
            "and(\"Time\"<=TIMESTAMP '2024-12-31 23:59:59')"
            "and(\"Project\" like 'P%' ignore case)and(\"ThreadId\" = 12)"
            "and(\"Msg\" like '%Start%' ignore case)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TLogFilter Filter = Case.Make();
        // None of these texts holds a quote, so the engine expression and the display text must
        // agree.
        EXPECT_EQ(LogFilterExpression(Filter), QString::fromUtf8(Case.Text));
        EXPECT_EQ(LogFilterDisplayText(Filter), QString::fromUtf8(Case.Text));
    }
}

// For O'Brien the expression carries 'O''Brien' while the display text keeps 'O'Brien'.
TEST(LogFilter, QuotesAreDoubledOnlyForTheEngine)
{
    TLogFilter Filter;
    Filter.Project = "O'Brien";
    Filter.Msg = "it's";
    EXPECT_EQ(LogFilterExpression(Filter),
        "(True)and(\"Project\" like 'O''Brien' ignore case)and(\"Msg\" like '%it''s%' ignore "
        "case)");
    EXPECT_EQ(LogFilterDisplayText(Filter),
        "(True)and(\"Project\" like 'O'Brien' ignore case)and(\"Msg\" like '%it's%' ignore case)");
}

// Texts that would change the condition if they were read as part of it.
static const std::vector<QString>& HostileTexts()
{
    // Quote breakers, comment and statement markers, parameter markers, a backslash escape, an
    // embedded NUL and line breaks, each able to end the literal early if it were not quoted.
    static const std::vector<QString> Texts = {
        "'",
        "''",
        "x' or 'a'='a",
        "x' ignore case) or (True) or (\"Msg\" like 'x",
        "') or (1=1) --",
        "1=1 OR 1=1",
        "x')and(False",
        ")",
        "(",
        "\"Msg\"",
        "/* comment */",
        "-- comment",
        "; DROP TABLE Lumerix_log",
        "\\'",
        "?",
        ":name",
        QStringLiteral("a") + QChar(0) + "' or '1'='1",
        "a\nb'\r\n",
    };
    return Texts;
}

// Whatever the user typed stays one string literal with the typed text as its value, and the
// condition around it keeps the form it has for a plain text.
TEST(LogFilter, TypedTextStaysOneLiteral)
{
    // A text that fails to tokenize counts as a failure, reported with the whole expression.
    const auto Tokens = [](const TLogFilter& Filter) {
        std::vector<TnxToken> Result;
        const TnxResult Status = NxTokenize(LogFilterExpression(Filter), false, Result);
        EXPECT_TRUE(Status.Ok()) << LogFilterExpression(Filter).toStdString();
        return Result;
    };
    // The plain filter gives the reference token list; its tokens "x" and "%y%" mark where the
    // project and message literals sit.
    TLogFilter Plain;
    Plain.Project = "x";
    Plain.Msg = "y";
    const std::vector<TnxToken> Expected = Tokens(Plain);
    for (const QString& Text : HostileTexts()) {
        SCOPED_TRACE(Text.toStdString());
        TLogFilter Filter;
        Filter.Project = Text;
        Filter.Msg = Text;
        const std::vector<TnxToken> Got = Tokens(Filter);
        // Stops on a count mismatch, since the indexed loop below would run past the shorter list.
        ASSERT_EQ(Got.size(), Expected.size());
        for (size_t At = 0; At < Got.size(); ++At) {
            EXPECT_EQ(Got[At].Kind, Expected[At].Kind) << At;
            // Token texts hold the literal's value, so a hostile text must come back exactly as
            // typed, not split or cut.
            if (Expected[At].Text == "x")
                EXPECT_EQ(Got[At].Text, Text);
            else if (Expected[At].Text == "%y%")
                EXPECT_EQ(Got[At].Text, "%" + Text + "%");
            else
                EXPECT_EQ(Got[At].Text, Expected[At].Text) << At;
        }
    }
}

TEST(LogFilterStorage, MissingKeysGiveTheInitialFilter)
{
    TMemIniFile Ini;
    // An empty ini gives every module and every type, and a full set emits no condition, so the
    // expression is "(True)".
    const TLogFilter Filter = LoadLogFilter(Ini);
    EXPECT_TRUE(Filter.Module == TLumerixLogModules::All());
    EXPECT_TRUE(Filter.MsgType == TMsgTypes::All());
    EXPECT_EQ(LogFilterExpression(Filter), "(True)");
}

TEST(LogFilterStorage, WritesEveryKeyAndReadsItBack)
{
    TLogFilter Filter = WithModules({mmData, mmMap, mmWeb});
    Filter.MsgType = TMsgTypes({mtErr, mtDbg});
    Filter.Project = "Praha ' %";
    Filter.ThreadId = 4294967295U;
    Filter.FromTime = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    Filter.ToTime = EncodeDateTime(2024, 5, 7, 0, 0, 0, 0);
    Filter.Msg = "Chyba";
    TMemIniFile Ini;
    SaveLogFilter(Ini, Filter);
    // Sets are stored as comma-separated names, and the thread id as an unsigned decimal.
    EXPECT_EQ(Ini.ReadString(kLogFilterSection, "Modules", ""), "Data, Map, Web");
    EXPECT_EQ(Ini.ReadString(kLogFilterSection, "MsgTypes", ""), "ERR, DBG");
    EXPECT_EQ(Ini.ReadString(kLogFilterSection, "ThreadId", ""), "4294967295");
    const TLogFilter Read = LoadLogFilter(Ini);
    EXPECT_EQ(LogFilterExpression(Read), LogFilterExpression(Filter));
    // The raw project, with its quote and %, must come back unchanged, not only its quoted form.
    EXPECT_EQ(Read.Project, Filter.Project);
}

TEST(LogFilterStorage, ReadsSetsAndThreadsAsStored)
{
    struct TCase
    {
        const char* Key;
        const char* Stored;
        const char* Text;
    };
    // Names match in any letter case and unknown ones like Bogus are skipped, but "Data,Web"
    // without the space after the comma finds no name. Thread ids stored as negative 32-bit
    // numbers wrap (-1 gives 4294967295, -2147483648 gives 2147483648); values outside both ranges
    // and non-numbers drop the thread condition.
    const TCase Cases[] = {
        {"Modules", "data, web", "(True)and((False)or(Module=0)or(Module=9))"},
        {"Modules", "Data,Web", "(True)and((False))"},
        {"Modules", "", "(True)and((False))"},
        {"Modules", " MAP , Bogus, sync", "(True)and((False)or(Module=2)or(Module=4))"},
        {"MsgTypes", "err", "(True)and((False)or(MsgType=1))"},
        {"MsgTypes", "SEC, ERR, WRN, INF, DBG", "(True)"},
        {"ThreadId", "-1", "(True)and(\"ThreadId\" = 4294967295)"},
        {"ThreadId", "-2147483648", "(True)and(\"ThreadId\" = 2147483648)"},
        {"ThreadId", "4294967296", "(True)"},
        {"ThreadId", "-2147483649", "(True)"},
        {"ThreadId", "1)or(True", "(True)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Key) + " = " + Case.Stored);
        TMemIniFile Ini;
        // Only this key is written; the others are missing and keep their initial values.
        Ini.WriteString(kLogFilterSection, Case.Key, Case.Stored);
        EXPECT_EQ(LogFilterExpression(LoadLogFilter(Ini)), QString::fromUtf8(Case.Text));
    }
}

namespace {

// A log table whose rows carry ordinary and hostile project names and messages.
class LogFilterTable : public TNexusLogFixture
{
protected:
    struct TRow
    {
        int Number;
        QString Project;
        QString Msg;
    };

    // Builds every record in one buffer and adds them in one call; FillLog derives the other
    // fields from Number before project and message are set.
    void Fill(const std::vector<TRow>& Rows)
    {
        TRecords Recs(*FTable, int(Rows.size()));
        for (int At = 0; At < int(Rows.size()); ++At) {
            void* Rec = Recs.At(At);
            FillLog(*FTable, Rec, Rows[At].Number);
            FTable->SetValue(Rec, "Project", Rows[At].Project);
            FTable->SetValue(Rec, "Msg", Rows[At].Msg);
        }
        ASSERT_TRUE(FTable->RecordsAdd(Recs.Data(), Recs.Count()))
            << FTable->GetLastErrorText().toStdString();
    }

    // The numbers of the records that pass Filter, as the page's browser cursor sees them.
    std::vector<int> Passing(const TLogFilter& Filter)
    {
        // Applies the filter on a duplicate, not on FTable itself, and reads the records in the
        // duplicate's order.
        auto Browse = std::dynamic_pointer_cast<IidaTable>(FTable->Duplicate());
        EXPECT_TRUE(Browse);
        if (!Browse)
            return {};
        const QString Expression = LogFilterExpression(Filter);
        EXPECT_TRUE(Browse->FilterApply("Filter", Expression))
            << Expression.toStdString() << ": " << Browse->GetLastErrorText().toStdString();
        std::vector<int> Numbers;
        Browse->First();
        TRecords Rec(*Browse, 1);
        // Reading stops at a failed read or when Next finds no further record; the count read must
        // then equal the engine's count under the filter.
        while (Browse->RecordRead(Rec.Data(), false)) {
            Numbers.push_back(NumberOf(*Browse, Rec.Data()));
            if (!Browse->Next())
                break;
        }
        EXPECT_EQ(Browse->GetRecordCount(), int(Numbers.size()));
        return Numbers;
    }
};

}  // namespace

// Each hostile text is stored as the project and the message of one record; filtering by it finds
// that record alone (and, by the message, those whose message contains it), never all of them.
TEST_F(LogFilterTable, HostileTextsNarrowToTheirOwnRecords)
{
    std::vector<TRow> Rows = {{1, "Praha", "Zpráva ok"}, {2, "Brno", "CHYBA v mapě"}};
    const std::vector<QString>& Texts = HostileTexts();
    for (int At = 0; At < int(Texts.size()); ++At)
        Rows.push_back({100 + At, Texts[At].left(32), "před " + Texts[At] + " po"});
    Fill(Rows);

    for (int At = 0; At < int(Texts.size()); ++At) {
        const QString& Text = Texts[At];
        SCOPED_TRACE(Text.toStdString());
        std::vector<int> ByProject, ByMsg;
        // The expected numbers come from a plain case-insensitive compare and contains search, so
        // any text the engine read as syntax would select different records. Rows 1 and 2 show
        // that unrelated records stay out.
        for (const TRow& Row : Rows) {
            if (Row.Project.compare(Text, Qt::CaseInsensitive) == 0)
                ByProject.push_back(Row.Number);
            if (Row.Msg.contains(Text, Qt::CaseInsensitive))
                ByMsg.push_back(Row.Number);
        }
        ASSERT_FALSE(ByMsg.empty());
        TLogFilter Filter;
        Filter.Project = Text;
        EXPECT_EQ(Passing(Filter), ByProject);
        Filter.Project.clear();
        Filter.Msg = Text;
        EXPECT_EQ(Passing(Filter), ByMsg);
    }
}

TEST_F(LogFilterTable, WildcardsAndLetterCaseActWithinTheValue)
{
    Fill({{1, "Praha", "Start"}, {2, "Plzeň", "Chyba 50%"}, {3, "Brno", "stop"},
        {4, "P", "start_x"}});
    const auto ByProject = [this](const QString& Pattern) {
        TLogFilter Filter;
        Filter.Project = Pattern;
        return Passing(Filter);
    };
    const auto ByMsg = [this](const QString& Text) {
        TLogFilter Filter;
        Filter.Msg = Text;
        return Passing(Filter);
    };
    // The project text is used as a like pattern with nothing added: "p%" matches Praha, Plzeň and
    // P, "_" only the one-letter P, and "Pra" nothing. The message gets % on both sides, so
    // "START" finds Start and start_x, and "0%" only "Chyba 50%".
    EXPECT_EQ(ByProject("p%"), (std::vector<int> {1, 2, 4}));
    EXPECT_EQ(ByProject("PLZEŇ"), (std::vector<int> {2}));
    EXPECT_EQ(ByProject("_"), (std::vector<int> {4}));
    EXPECT_EQ(ByProject("Pra"), (std::vector<int> {}));
    EXPECT_EQ(ByMsg("START"), (std::vector<int> {1, 4}));
    EXPECT_EQ(ByMsg("0%"), (std::vector<int> {2}));
}

TEST_F(LogFilterTable, SetsTimesAndThreadSelectTheirRecords)
{
    std::vector<TRow> Rows;
    for (int Number = 1; Number <= 30; ++Number)
        Rows.push_back({Number, "Praha", "ok"});
    Fill(Rows);
    // FillLog: module Number % 10, type Number % 5, thread 4000 + Number % 3, one a minute.
    TLogFilter Filter = WithModules({mmMap, mmWeb});
    Filter.MsgType = TMsgTypes({mtErr, mtWrn, mtInf, mtDbg});
    // Bounds half a minute off the records' times: the literals hold whole seconds.
    Filter.FromTime = TDateTime(LogTime(9).Value - 0.5 / 1440);
    Filter.ToTime = TDateTime(LogTime(29).Value + 0.5 / 1440);
    Filter.ThreadId = 4000;
    // Traced from FillLog: numbers 9 to 29 with module 2 or 9 are 9, 12, 19, 22 and 29; none is a
    // multiple of 5, and only 9 and 12 are multiples of 3, giving thread 4000, so Expected is {9,
    // 12}.
    std::vector<int> Expected;
    for (int Number = 9; Number <= 29; ++Number)
        if ((Number % 10 == 2 || Number % 10 == 9) && Number % 5 != 0 && Number % 3 == 0)
            Expected.push_back(Number);
    EXPECT_EQ(Passing(Filter), Expected);
    // An empty module set passes no record.
    EXPECT_EQ(Passing(WithModules({})), std::vector<int> {});
}

