#include "ui/style/DialogWait.h"

#include "foundation/Task.h"
#include "tests/console/WaitForEvents.h"
#include "ui/forms/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A dialog that notes in Ended, by its name, when it is rejected.
class TNotedDialog : public QDialog
{
public:
    TNotedDialog(QWidget* Owner, QString Name, QStringList& Ended)
        : QDialog(Owner)
        , FName(std::move(Name))
        , FEnded(Ended)
    {
    }
    void reject() override
    {
        FEnded << FName;
        QDialog::reject();
    }

private:
    QString FName;
    QStringList& FEnded;
};

// Nobody is there to answer (the close by a signal): every dialog open ends as its cancel would,
// the innermost first (a form's picker before the form, whether the form waits in a task or in a
// loop of its own), the main window stays, and what waited for each goes on with a cancel's result;
// a question asked afterwards is answered "Ne" without showing. (Once ended, the waits of the whole
// process stay ended: this file's only test.)
TEST(EndWaitsForUserTest, EveryDialogEndsAsItsCancelWouldTheInnermostFirst)
{
    QDialog Main;
    Main.show();
    QObject Host;
    QStringList Ended;
    std::optional<int> FormResult, PickerResult, MessageResult;
    QPointer<QDialog> Picker;
    // A form of a task, and a picker the form's own handler waits for in a loop of its own.
    QTimer::singleShot(0, [&] {
        RunTask(&Host, tkAction, [&] {
            TNotedDialog Form(&Main, QStringLiteral("form"), Ended);
            QTimer::singleShot(0, &Form, [&] {
                TNotedDialog Files(&Form, QStringLiteral("picker"), Ended);
                Picker = &Files;
                PickerResult = WaitForDialog(Files);
            });
            FormResult = WaitForDialog(Form);
        });
    });
    // A message box outside every task, as Qt's own static dialogs run.
    TNotedDialog Box(nullptr, QStringLiteral("message"), Ended);
    QTimer::singleShot(0, [&] { Box.show(); });
    // The end comes once all three show, from inside the picker's loop, where the events run then.
    QTimer Signal;
    Signal.setInterval(10);
    QObject::connect(&Signal, &QTimer::timeout, [&] {
        if (Picker && Picker->isVisible() && Box.isVisible()) {
            Signal.stop();
            EndWaitsForUser(&Main);
        }
    });
    Signal.start();
    ASSERT_TRUE(WaitForEventsUntil([&] { return FormResult && PickerResult; }));
    EXPECT_EQ(*FormResult, QDialog::Rejected);
    EXPECT_EQ(*PickerResult, QDialog::Rejected);
    ASSERT_EQ(Ended.size(), 3) << Ended.join(u',').toStdString();
    EXPECT_LT(Ended.indexOf(QStringLiteral("picker")), Ended.indexOf(QStringLiteral("form")));
    EXPECT_FALSE(Box.isVisible());
    EXPECT_TRUE(Main.isVisible());
    EXPECT_TRUE(WaitsForUserEnded());

    // Later: a dialog ends at once, unshown, with its cancel's result; a question is "Ne".
    TNotedDialog Later(&Main, QStringLiteral("later"), Ended);
    QTimer::singleShot(
        0, [&] { RunTask(&Host, tkAction, [&] { MessageResult = WaitForDialog(Later); }); });
    ASSERT_TRUE(WaitForEventsUntil([&] { return MessageResult.has_value(); }));
    EXPECT_EQ(*MessageResult, QDialog::Rejected);
    EXPECT_TRUE(Ended.contains(QStringLiteral("later")));
    std::optional<bool> Answer;
    QTimer::singleShot(0, [&] {
        RunTask(&Host, tkAction, [&] { Answer = MessageQuestion("Odebrat připojení Beta?"); });
    });
    ASSERT_TRUE(WaitForEventsUntil([&] { return Answer.has_value(); }));
    EXPECT_FALSE(*Answer);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
