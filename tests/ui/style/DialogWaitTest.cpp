#include "ui/style/DialogWait.h"

#include "foundation/Task.h"
#include "tests/console/WaitForEvents.h"

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// A task waits for its dialog as for a server: the window's event loop runs everything else
// meanwhile (no loop is nested on the thread), and each way the dialog ends gives the task its
// result; a cancel of the task closes the dialog.
TEST(DialogWaitTest, ATaskWaitsForItsDialogWithoutALoopOfItsOwn)
{
    struct TCase
    {
        const char* Name;
        std::function<void(QObject& Host, QDialog& Dialog)> End;
        int Result;
    };
    const TCase Cases[] = {
        {"accepted", [](QObject&, QDialog& Dialog) { Dialog.accept(); }, QDialog::Accepted},
        {"rejected", [](QObject&, QDialog& Dialog) { Dialog.reject(); }, QDialog::Rejected},
        {"done with a code of its own", [](QObject&, QDialog& Dialog) { Dialog.done(7); }, 7},
        {"the task cancelled", [](QObject& Host, QDialog&) { CancelTasks(&Host); }, QDialog::Rejected},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QObject Host;
        QWidget Owner;
        Owner.show();
        QPointer<QDialog> Shown;
        std::optional<int> Result;
        // What the event loop delivers while the dialog shows runs in the main loop itself. A loop
        // of the dialog's own is ended there, so that the test sees it instead of waiting under it.
        int LevelMeanwhile = -1;
        QTimer::singleShot(0, [&] {
            RunTask(&Host, tkAction, [&] {
                QDialog Dialog(&Owner);
                Shown = &Dialog;
                QTimer::singleShot(0, &Dialog, [&Dialog, &LevelMeanwhile] {
                    LevelMeanwhile = QThread::currentThread()->loopLevel();
                    if (LevelMeanwhile > 0)
                        Dialog.reject();
                });
                Result = WaitForDialog(Dialog);
            });
        });
        ASSERT_TRUE(WaitForEventsUntil([&] { return LevelMeanwhile >= 0; }));
        ASSERT_EQ(LevelMeanwhile, 0) << "the dialog ran a loop of its own";
        ASSERT_TRUE(Shown && Shown->isVisible());
        EXPECT_EQ(Shown->windowModality(), Qt::WindowModal);
        EXPECT_EQ(LiveTasks(&Host, tkAction), 1) << "the task waits";
        EXPECT_FALSE(HostWaiting(&Host)) << "the host does not show that it waits for a server";
        EXPECT_FALSE(Result);
        Case.End(Host, *Shown);
        ASSERT_TRUE(WaitForEventsUntil([&] { return Result.has_value(); }));
        EXPECT_EQ(*Result, Case.Result);
        EXPECT_EQ(LiveTasks(&Host), 0);
    }
}

// A dialog that ends while it is shown (closed by what its showing ran) is not waited for.
TEST(DialogWaitTest, ADialogClosedWhileItShowsIsNotWaitedFor)
{
    class TClosingDialog : public QDialog
    {
    protected:
        void showEvent(QShowEvent* Event) override
        {
            QDialog::showEvent(Event);
            done(3);
        }
    };
    QObject Host;
    std::optional<int> Result;
    QTimer::singleShot(0, [&] {
        RunTask(&Host, tkAction, [&] {
            TClosingDialog Dialog;
            Result = WaitForDialog(Dialog);
        });
    });
    ASSERT_TRUE(WaitForEventsUntil([&] { return Result.has_value(); }));
    EXPECT_EQ(*Result, 3);
}

}  // namespace
