#include "ui/forms/Messages.h"

#include "data/IdaErrors.h"
#include "foundation/Log.h"
#include "foundation/Task.h"
#include "foundation/TextRules.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

struct TShown
{
    TAniDialogType Kind;
    QString Title;
    QString Text;
};

// Records what the routines show instead of showing it, answering with Answer.
class TMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationTitle = QStringLiteral("Lumerix ovládací centrum");
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString& Title,
                                const QString& Text, int) {
            Shown.push_back({Kind, Title, Text});
            return Answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter({});
        SilentMode = false;
        ApplicationTitle.clear();
    }

    TLogCapture Log;
    std::vector<TShown> Shown;
    TModalResult Answer = mrOk;
};

}  // namespace

TEST_F(TMessagesTest, RoutinesLogAndShowWithTheirKindAndTitle)
{
    const struct
    {
        const char* Name;
        std::function<void()> Call;
        const char* Logged;
        TAniDialogType Kind;
        const char* Title;
    } Cases[] = {
        {"error", [] { MessageError("Soubor %s chybí", {"a.xml"}, 0); },
            "ERR: Soubor a.xml chybí", dtERR, "Lumerix ovládací centrum - Chyba"},
        {"warning", [] { MessageWarning("<b>Pozor</b>", {}, 0); }, "WRN: <b>Pozor</b>",
            dtWRN, "Lumerix ovládací centrum - Varování"},
        {"information", [] { MessageInfo("Hotovo"); }, "INF: Hotovo", dtINF,
            "Lumerix ovládací centrum - Informace"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Shown.clear();
        Case.Call();
        EXPECT_EQ(Log.Take(), QStringList {QString::fromUtf8(Case.Logged)});
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].Kind, Case.Kind);
        EXPECT_EQ(Shown[0].Title, QString::fromUtf8(Case.Title));
        EXPECT_EQ(Shown[0].Text, QString::fromUtf8(Case.Logged).mid(5));  // after "ERR: "
    }
}

TEST_F(TMessagesTest, QuestionIsShownNotLoggedAndAnswersByTheDialog)
{
    EXPECT_TRUE(MessageQuestion("Smazat?"));
    Answer = mrCancel;
    EXPECT_FALSE(MessageQuestion("Smazat %d záznamů?", {3}));
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Kind, dtQST);
    EXPECT_EQ(Shown[1].Title, QStringLiteral("Lumerix ovládací centrum - Potvrzení"));
    EXPECT_EQ(Shown[1].Text, QStringLiteral("Smazat 3 záznamů?"));
    EXPECT_TRUE(Log.Take().isEmpty());
}

TEST_F(TMessagesTest, SilentModeOnlyLogsAndQuestionsAnswerNo)
{
    SilentMode = true;
    MessageWarning("Disk plný", {}, 0);
    MessageError("Chyba");
    EXPECT_FALSE(MessageQuestion("Pokračovat?"));
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Log.Take(), (QStringList {QStringLiteral("WRN: Disk plný"), QStringLiteral("ERR: Chyba"),
                              QStringLiteral("ERR: Použití dotazu v tichém režimu. Dotaz:„Pokračovat?“")}));
}

TEST_F(TMessagesTest, TextsAreNeverReadAsFormats)
{
    const TMarkup Hostile = "100% hotovo %s %n %d %%";
    MessageError(Hostile);
    MessageInfo(Hostile);
    MessageWarning(Hostile, {}, 0);
    MessageQuestion(Hostile);
    ASSERT_EQ(Shown.size(), 4u);
    for (const auto& Message : Shown) {
        EXPECT_EQ(Message.Text, Hostile.Text());
    }
    // An argument is inserted as it stands, never formatted again.
    MessageError("Zpráva: %s", {Hostile}, 0);
    EXPECT_EQ(Shown.back().Text, QStringLiteral("Zpráva: ") + Hostile.Text());
}

TEST_F(TMessagesTest, MismatchedFormatThrowsBeforeLogging)
{
    EXPECT_THROW(MessageError("%d", {"text"}, 0), EConvertError);
    EXPECT_TRUE(Log.Take().isEmpty());
    EXPECT_TRUE(Shown.empty());
}

TEST_F(TMessagesTest, EmptyApplicationTitleLeavesTheSuffix)
{
    ApplicationTitle.clear();
    MessageError("x");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Title, QStringLiteral(" - Chyba"));
}

TEST_F(TMessagesTest, TableOpenErrorEncodesTheTableNameOnlyInTheErrorForm)
{
    const TIdaError Error(idaTblUnknown, QString(), QStringLiteral("Db"), QStringLiteral("a<b&c"));
    MessageTableOpenError(Error);
    MessageTableOpenError("Db", "a<b&c", Error);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("Tabulka: <I>a&lt;b&amp;c</I>")));
    EXPECT_TRUE(Shown[1].Text.contains(QStringLiteral("Tabulka: <I>a<b&c</I>")));
    EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("Databáze: <I>Db</I>")));
    EXPECT_TRUE(Shown[0].Text.endsWith(QStringLiteral("<I>") + IdaErrorText(Error) + QStringLiteral("</I>")));

    // The database name and the error's text are the engine's, and shown as text in both forms.
    Shown.clear();
    const TIdaError Marked(idaTblUnknown, QStringLiteral("<b>x</b>"), QStringLiteral("<i>Db</i>"),
        QStringLiteral("T"));
    MessageTableOpenError(Marked);
    MessageTableOpenError("Db", "T", Marked);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("Databáze: <I>&lt;i&gt;Db&lt;/i&gt;</I>")));
    for (const auto& Each : Shown)
        EXPECT_TRUE(Each.Text.contains(QStringLiteral("(&lt;b&gt;x&lt;/b&gt;)</I>")))
            << Each.Text.toStdString();
}

TEST(MessagePlainText, ShowsAMessageAsTheTextItsBoxShows)
{
    const struct
    {
        const char* Message;
        const char* Plain;
    } Cases[] = {
        {"Chyba:<BR>spojení <b>přerušeno</b>", "Chyba: spojení přerušeno"},
        {"první\r\ndruhý", "první druhý"},
        {"jméno &lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;&nbsp;z", "jméno <b>x</b> & \"y\" z"},
        {"a < b", "a < b"},  // a "<" that opens no tag is text
        {"<icon=491> Varování", "Varování"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessagePlainText(QString::fromUtf8(Case.Message)), QString::fromUtf8(Case.Plain))
            << Case.Message;
}

// A failure that lasts, told once by the filter's owner (the shell's tick), is written to the log
// once too: a fault of a megabyte of "<" at two calls of each of five ticks grows the log by one
// line of a few kilobytes, and by one line that counts the rest when the owner says it ended. A
// filter told of no failure log counts the repeats in its own and sums them up as it ends; a
// message of no failure is logged as information and never shown.
TEST_F(TMessagesTest, AFilterWritesALastingFailureOnceAndCountsItsRepeats)
{
    const TMarkup Fault = MessageText(QString(1 << 20, QLatin1Char('<')));
    TLastingFailureLog Failures;
    bool Failing = false;
    for (int Tick = 0; Tick < 5; ++Tick) {
        const TErrorMessageFilter Filter([&](const QString&) -> TErrorMessageFilter::TVerdict {
            return {!std::exchange(Failing, true), &Failures};
        });
        MessageError(Fault);
        MessageError(Fault);
        EXPECT_EQ(Failures.Count(), 2 * Tick + 1);
    }
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_LT(QFileInfo(LogFileName).size(), 64 * 1024);
    ASSERT_EQ(Log.Lines().size(), 1);
    Failures.Ended();
    EXPECT_TRUE(Log.Lines().last().startsWith(
        QStringLiteral("ERR: Chyba se opakovala ještě 9× bez zápisu do protokolu: &lt;&lt;")));
    Log.Take();

    {
        const TErrorMessageFilter Filter([](const QString& Text) -> TErrorMessageFilter::TVerdict {
            return {false, nullptr, Text == u"C"};
        });
        MessageError("A");
        MessageError("B");
        MessageError("A");
        MessageError("C");
        // Warnings pass by the filter.
        MessageWarning("A", {}, 0);
    }
    EXPECT_EQ(Log.Lines(),
        QStringList({QStringLiteral("ERR: A"), QStringLiteral("ERR: B"), QStringLiteral("INF: C"),
            QStringLiteral("WRN: A"),
            QStringLiteral("ERR: Chyba se opakovala ještě 1× bez zápisu do protokolu: A")}));
    EXPECT_EQ(Shown.size(), 2u);
}

// A task started inside a filter's scope may outlive the scope: its messages are its own, never
// handed to the filter that has ended.
TEST_F(TMessagesTest, ATaskStartedInsideAFilterOutlivesItsScopeWithMessagesOfItsOwn)
{
    QObject Host;
    int Decided = 0;
    bool Ended = false;
    QEventLoop Loop;
    QTimer::singleShot(0, &Loop, [&] {
        std::function<void()> Wake;
        {
            const TErrorMessageFilter Filter([&Decided](const QString&) -> TErrorMessageFilter::TVerdict {
                ++Decided;
                return {false};
            });
            RunTask(&Host, tkAction, [&] {
                SuspendTask([&Wake](std::function<void()> Given) { Wake = std::move(Given); });
                MessageError("Po konci filtru");
                Ended = true;
            });
        }
        // The task goes on while this frame, with the filter's ended scope, is still on the stack.
        Wake();
        while (!Ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Loop.quit();
    });
    Loop.exec();
    EXPECT_EQ(Decided, 0);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, QStringLiteral("Po konci filtru"));
}
