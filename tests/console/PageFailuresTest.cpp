#include "console/PageFailures.h"

#include "console/TlxBaseSetupFrame.h"
#include "tests/support/LogCapture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kStatistics = 7;
constexpr int kClients = 9;

}  // namespace

// A failure that concerns no operation (an answer of no call, the lost session) ends with its own
// page's next working call, never with another page's, nor with an idle tick of its own page.
TEST(PageFailures, AFailureOfNoOperationEndsWithItsPagesNextAnsweredCall)
{
    TLogCapture Log;
    QWidget Owner;
    const TlxBaseSetupFrame First(&Owner);
    const TlxBaseSetupFrame Second(&Owner);
    TPageFailures Failures;
    const auto Meet = [&] {
        const TPageFailures::TMet Met = Failures.Meet(&First, QStringLiteral("Chyba"), {});
        Met.Log->Write(mtErr, QStringLiteral("Chyba"));
        return Met.New;
    };
    ASSERT_TRUE(Meet());
    Failures.Succeeded(&Second, {kClients});
    Failures.Succeeded(&First, {});
    EXPECT_FALSE(Meet());
    Failures.Succeeded(&First, {kStatistics});
    EXPECT_EQ(Failures.Count(), 0);
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("Chyba se opakovala ještě 1×")).size(), 1)
        << Log.Lines().join(u'\n').toStdString();
}

// At most kMaxFailures last at once: a new one ends the oldest, which is then told again.
TEST(PageFailures, PastTheBoundTheOldestFailureEnds)
{
    QWidget Owner;
    const TlxBaseSetupFrame Page(&Owner);
    TPageFailures Failures;
    for (int Text = 0; Text <= TPageFailures::kMaxFailures; ++Text)
        ASSERT_TRUE(Failures.Meet(&Page, QString::number(Text), {kClients}).New);
    EXPECT_EQ(Failures.Count(), TPageFailures::kMaxFailures);
    EXPECT_FALSE(Failures.Meet(&Page, QString::number(TPageFailures::kMaxFailures), {kClients}).New);
    EXPECT_TRUE(Failures.Meet(&Page, QStringLiteral("0"), {kClients}).New);
}

// The connection list's text of a failure is its plain text cut, and only a beginning of the
// message is converted: a tag that a 50 MB message closes only at its end is never looked for,
// so its "<" shows as text, and what follows the beginning changes nothing.
TEST(ListedFailureText, ConvertsOnlyTheBeginningOfALongMessage)
{
    EXPECT_EQ(ListedFailureText(QStringLiteral("Chyba:<BR>spojení &lt;b&gt; přerušeno"), 200),
        QStringLiteral("Chyba: spojení <b> přerušeno"));
    const QString Head = QStringLiteral("Server ohlásil chybu: <b>");
    const QString Tail(50 * 1024 * 1024, QLatin1Char('x'));
    const QString Shown = ListedFailureText(Head + QStringLiteral("<") + Tail + QStringLiteral(">"), 200);
    EXPECT_EQ(Shown, (QStringLiteral("Server ohlásil chybu: <") + Tail).left(200));
    EXPECT_EQ(ListedFailureText(Head + QStringLiteral("<") + Tail + QStringLiteral("<BR>&amp;"), 200), Shown);
}
