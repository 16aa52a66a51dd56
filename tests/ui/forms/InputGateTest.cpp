// The input gate's table and what it keeps of a gesture: what becomes of input given while a call
// waits, by how its control takes it, and which events are the rest of a press or a key.
#include "ui/forms/GestureRest.h"
#include "ui/forms/InputGate.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(InputGate, DecidesByHowTheControlTakesInputWhatBecomesOfInputGivenWhileACallWaits)
{
    struct TCase
    {
        TWaitInput Taking;
        bool Closing;
        bool EndedTheOnlyHandler;
        TInputFate Fate;
    };
    const TCase Cases[] = {
        {wiAtOnce, false, false, ifNow},
        {wiAtOnce, true, false, ifNow},  // a progress window's close
        {wiKept, false, false, ifAfter},
        {wiKeptChangesWindow, false, false, ifAfter},
        {wiDropped, true, false, ifAfter},  // the user's closing of a window
        {wiDropped, false, true, ifAfter},  // it dropped a tick's check, nothing changed since
        {wiDropped, false, false, ifDrop},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Taking << Case.Closing << Case.EndedTheOnlyHandler);
        EXPECT_EQ(WaitInputFate(Case.Taking, Case.Closing, Case.EndedTheOnlyHandler), Case.Fate);
    }
}

namespace {

std::unique_ptr<QEvent> Mouse(QEvent::Type Type, Qt::MouseButton Button, Qt::MouseButtons Held)
{
    return std::make_unique<QMouseEvent>(
        Type, QPointF(5, 5), QPointF(5, 5), Button, Held, Qt::NoModifier);
}

std::unique_ptr<QEvent> Key(QEvent::Type Type, bool Repeat)
{
    return std::make_unique<QKeyEvent>(
        Type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), Repeat);
}

}  // namespace

TEST(InputGate, TheRestOfAStartedPressOrKeyIsToldUntilItEnds)
{
    struct TStep
    {
        const char* Name;
        std::unique_ptr<QEvent> Event;
        bool Rest;
    };
    TGestureRest Rest;
    Rest.Start(*Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
    Rest.Start(*Key(QEvent::KeyPress, false));
    std::vector<TStep> Steps;
    Steps.push_back(
        {"a drag with the button", Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton), true});
    Steps.push_back({"a move of another button",
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton), false});
    Steps.push_back(
        {"the release", Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton), true});
    Steps.push_back(
        {"a move after it", Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton), false});
    Steps.push_back({"the key's repeat", Key(QEvent::KeyPress, true), true});
    Steps.push_back({"the key's release", Key(QEvent::KeyRelease, false), true});
    Steps.push_back({"the key's next release", Key(QEvent::KeyRelease, false), false});
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        EXPECT_EQ(Rest.RestOf(*Step.Event), Step.Rest);
    }
    // A new press ends what was left of the last one, whose release went elsewhere unseen.
    Rest.Start(*Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
    EXPECT_FALSE(Rest.RestOf(*Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton)));
    EXPECT_FALSE(Rest.RestOf(*Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton)));
}
