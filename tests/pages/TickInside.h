#pragma once
// The console's one-second tick run inside a page's own work, as the timer runs it there: between
// the steps of a progress run, while the run's window waits at its end, and while a modal dialog
// or a message is open. The page tests use it to check that a tick meeting a working page (with
// the server up, refusing the session, or gone) leaves the work whole.
#include "console/TlxSetup.h"
#include "tests/server/TestServer.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>

// Where the tick runs inside the work.
enum TTickPlace {
    tpProgressStep,  // after each step of a progress run and while its window waits at the end
    tpRunEnd,  // only while the window of a run that wrote lines waits for the user at its end
    tpModalDialog,  // in each modal dialog and each message, once shown, before it is answered
};

// How the server stands at the first tick inside the work; right after that tick it is as before.
enum TServerTurn {
    stUp,  // it answers
    stRefusing,  // it answers, but no longer knows the console's session
    stGone,  // it refuses connections
};

inline const char* TickPlaceName(TTickPlace Place)
{
    return Place == tpProgressStep ? "ProgressStep" : Place == tpRunEnd ? "RunEnd" : "ModalDialog";
}

inline const char* ServerTurnName(TServerTurn Turn)
{
    return Turn == stUp ? "Up" : Turn == stRefusing ? "Refusing" : "Gone";
}

// While it lives, the runs of the progress routines show the real progress window, which closes
// by itself at the end (after a tick, but with tpModalDialog), the message routines record their texts in
// Messages and answer questions with Answer, and every modal dialog but the progress window is
// answered by Respond once it is shown (a dialog that Respond leaves open is cancelled). The tick
// runs where Place says. Main thread.
class TTickInside : public QObject
{
public:
    TTickInside(TlxSetup& Window, TTestServer& Server, TTickPlace Place, TServerTurn Turn,
        QStringList& Messages, const TModalResult& Answer)
        : FWindow(Window)
        , FServer(Server)
        , FPlace(Place)
        , FTurn(Turn)
        , FMessages(Messages)
        , FAnswer(Answer)
    {
        qApp->installEventFilter(this);
        SetProgressWindowFactory([this] {
            const std::function<void()> RunTick = [this] { Tick(); };
            return std::make_unique<TRun>(FPlace == tpProgressStep ? RunTick : nullptr,
                FPlace != tpModalDialog ? RunTick : nullptr);
        });
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&,
                                const QString& Text, int) {
            FMessages.append(Text);
            if (FPlace == tpModalDialog)
                TickInModalWindow();
            return Kind == dtQST ? FAnswer : mrOk;
        });
    }

    ~TTickInside() override
    {
        qApp->removeEventFilter(this);
        SetProgressWindowFactory({});
        SetMessagePresenter([&Messages = FMessages, &Answer = FAnswer](TAniDialogType Kind,
                                TMsgAlign, const QString&, const QString& Text, int) {
            Messages.append(Text);
            return Kind == dtQST ? Answer : mrOk;
        });
    }

    // Answers the modal dialogs of the work.
    std::function<void(QDialog&)> Respond;

    // The ticks run so far.
    int Ticks() const { return FTicks; }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() != QEvent::Show || !Dialog || !Dialog->isModal()
            || qobject_cast<TMultiProgressDlg*>(Dialog) || Dialog->objectName() == kStandIn)
            return QObject::eventFilter(Watched, Event);
        QTimer::singleShot(0, Dialog, [this, Shown = QPointer<QDialog>(Dialog)] {
            if (FPlace == tpModalDialog)
                Tick();
            if (Shown && Respond)
                Respond(*Shown);
            if (Shown && Shown->isVisible())
                Shown->reject();
        });
        return QObject::eventFilter(Watched, Event);
    }

private:
    static constexpr char kStandIn[] = "MessageStandIn";

    // The real progress window, ticking with StepTick after each step and with EndTick once while
    // it waits at the end.
    class TRun : public TProgressWindow
    {
    public:
        TRun(std::function<void()> StepTick, std::function<void()> EndTick)
            : FTick(std::move(StepTick))
            , FEndTick(std::move(EndTick))
        {
            FReal.OnReview = [this] {
                if (FEndTick)
                    FEndTick();
                FReal.CloseBtn()->click();
            };
        }
        void ProgressInit(TProgressMode Mode, int Count, const QString& Caption,
            const QString& TerminateMsg) override
        {
            FReal.ProgressInit(Mode, Count, Caption, TerminateMsg);
        }
        void ProgressDone() override { FReal.ProgressDone(); }
        void ProgressMessage(const QString& LogText) override { FReal.ProgressMessage(LogText); }
        void ProgressIncrement(int Step, bool Force) override
        {
            FReal.ProgressIncrement(Step, Force);
            if (FTick)
                FTick();
        }

    private:
        std::function<void()> FTick;
        std::function<void()> FEndTick;
        TMultiProgressDlg FReal;
    };

    // The message dialog is modal: a modal window stands for it while the tick runs.
    void TickInModalWindow()
    {
        QDialog StandIn;
        StandIn.setObjectName(QString::fromLatin1(kStandIn));
        StandIn.setModal(true);
        QTimer::singleShot(0, &StandIn, [this, &StandIn] {
            Tick();
            StandIn.accept();
        });
        StandIn.exec();
    }

    void Tick()
    {
        if (++FTicks > 1) {
            FWindow.TimerTimer();
            return;
        }
        switch (FTurn) {
        case stUp:
            FWindow.TimerTimer();
            break;
        case stRefusing: {
            auto Sessions = FServer.Edit(
                [](TTestServerState& State) { return std::exchange(State.Sessions, {}); });
            FWindow.TimerTimer();
            FServer.Edit([&](TTestServerState& State) { State.Sessions = std::move(Sessions); });
            break;
        }
        case stGone:
            FServer.SetDown(true);
            FWindow.TimerTimer();
            FServer.SetDown(false);
            break;
        }
    }

    TlxSetup& FWindow;
    TTestServer& FServer;
    TTickPlace FPlace;
    TServerTurn FTurn;
    QStringList& FMessages;
    const TModalResult& FAnswer;
    int FTicks = 0;
};
