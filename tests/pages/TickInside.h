#pragma once
// The console's one-second tick run inside a page's own work, as the timer runs it there: between
// the steps of a progress run, while the run's window waits at its end, and while a modal dialog
// or a message is open or just closed. The page tests use it to check that a tick meeting a
// working page (with the server up, refusing the session, gone or silent) leaves the work whole.
#include "console/TlxSetup.h"
#include "console/soap/ControllerFactory.h"
#include "tests/console/WindowWork.h"
#include "tests/server/TestServer.h"
#include "tests/ui/DeliveredCall.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"

#include <QApplication>
#include <QCoreApplication>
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
    // in each modal dialog and each message: once shown, before it is answered, and again once
    // it was answered and hidden, while its event loop is still on the stack
    tpModalDialog,
};

// How the server stands at the first tick inside the work.
enum TServerTurn {
    stUp,  // it answers
    stRefusing,  // it answers, but no longer knows the console's session (right after the tick
                 // it knows it again)
    stGone,  // it refuses connections (right after the tick it listens again)
    // from that tick until the work returns it holds every call but the session's check
    // (IsRunning), which it answers; the console's calls wait kSilentCallMs at most meanwhile
    stSilent,
};

inline constexpr TServerTurn kServerTurns[] = {stUp, stRefusing, stGone, stSilent};

inline const char* TickPlaceName(TTickPlace Place)
{
    return Place == tpProgressStep ? "ProgressStep" : Place == tpRunEnd ? "RunEnd" : "ModalDialog";
}

inline const char* ServerTurnName(TServerTurn Turn)
{
    return Turn == stUp         ? "Up"
        : Turn == stRefusing    ? "Refusing"
        : Turn == stGone        ? "Gone"
                                : "Silent";
}

// While it lives, the runs of the progress routines show the real progress window, which closes
// by itself at the end (after a tick, but with tpModalDialog), the message routines record their
// texts in Messages and answer questions with Answer, and every modal dialog but the progress
// window is answered by Respond once it is shown (a dialog that Respond leaves open is
// cancelled). The tick runs where Place says, delivered as the timer's event would be. Main
// thread.
class TTickInside : public QObject
{
public:
    // How long a call waits for its answer while the server is silent.
    static constexpr int kSilentCallMs = 300;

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
        EndSilence();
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

    // The calls (but the session's check) that the server took while it was silent.
    QStringList CallsWhileSilent() const
    {
        QStringList Names;
        const std::vector<TJournalEntry> Journal = FServer.Journal();
        for (std::size_t Index = FSilentFrom; FTurn == stSilent && Index < Journal.size(); ++Index)
            if (Journal[Index].Operation != QStringLiteral("IsRunning"))
                Names << Journal[Index].Operation;
        return Names;
    }

    // The server answers again: held calls end, and the short wait ends.
    void EndSilence()
    {
        if (!FSilent)
            return;
        FServer.ClearFaults();
        SetControllerCallCeilingMs(0);
        FSilent = false;
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() != QEvent::Show || !Dialog || !Dialog->isModal()
            || qobject_cast<TMultiProgressDlg*>(Dialog) || Dialog->objectName() == kStandIn)
            return QObject::eventFilter(Watched, Event);
        if (FPlace == tpModalDialog)
            TickWhenFinished(*Dialog);
        WhenWindowIdle(Dialog, [this, Shown = QPointer<QDialog>(Dialog)] {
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
        void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
            const TMarkup& TerminateMsg) override
        {
            FReal.ProgressInit(Mode, Count, Caption, TerminateMsg);
        }
        void ProgressDone() override { FReal.ProgressDone(); }
        void ProgressMessage(const QString& LogText) override { FReal.ProgressMessage(LogText); }
        void ProgressIncrement(std::int64_t Step, bool Force) override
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

    // A tick once Dialog has been answered and hidden, while its loop still runs: the loop may
    // deliver a due tick in the pass that delivered the answer.
    void TickWhenFinished(QDialog& Dialog)
    {
        auto Once = std::make_shared<QMetaObject::Connection>();
        *Once = connect(&Dialog, &QDialog::finished, this, [this, Once] {
            disconnect(*Once);
            Tick();
        });
    }

    // The message dialog is modal: a modal window stands for it while the ticks run.
    void TickInModalWindow()
    {
        QDialog StandIn;
        StandIn.setObjectName(QString::fromLatin1(kStandIn));
        StandIn.setModal(true);
        TickWhenFinished(StandIn);
        QTimer::singleShot(0, &StandIn, [this, &StandIn] {
            Tick();
            StandIn.accept();
        });
        StandIn.exec();
    }

    // One tick of the timer, delivered as its event.
    void DeliverTick()
    {
        TDeliveredCall::Run([this] { FWindow.TimerTimer(); });
    }

    void Tick()
    {
        if (++FTicks > 1) {
            DeliverTick();
            return;
        }
        switch (FTurn) {
        case stUp:
            DeliverTick();
            break;
        case stRefusing: {
            auto Sessions = FServer.Edit(
                [](TTestServerState& State) { return std::exchange(State.Sessions, {}); });
            DeliverTick();
            FServer.Edit([&](TTestServerState& State) { State.Sessions = std::move(Sessions); });
            break;
        }
        case stGone:
            FServer.SetDown(true);
            DeliverTick();
            FServer.SetDown(false);
            break;
        case stSilent:
            // Every call of the console from now on, whichever task makes it (the user's action
            // goes on in its own once its dialog is answered); one already under way keeps the
            // limit it started with.
            SetControllerCallCeilingMs(kSilentCallMs);
            FSilent = true;
            FServer.InjectFault(QString(),
                TTestFault::Delay(600000).ExceptFor({QStringLiteral("IsRunning")}));
            // From here on each call is held: one that came in before (asked ahead while the
            // server still answered) was answered and is not counted.
            FSilentFrom = FServer.Journal().size();
            DeliverTick();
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
    std::size_t FSilentFrom = 0;  // the journal's length when the server fell silent
    bool FSilent = false;  // the server holds the calls, and they wait kSilentCallMs at most
};
