// lumerix-smoke: the console's smoke run. Runs the program's own start-up (RunConsole, as main()
// of lumerix does, from the same libraries) and drives the window from inside its event loop, one
// step per turn of the loop: it shows every page while not connected, logs in over the direct
// local connection (whose address file must point at a running server), shows every page again
// and runs its tick three times, and closes the window. Prints one line per page and a verdict.
// Fails (exit status 1) on a message the console shows, a dialog left waiting for the user, a
// warning of Qt, a login that does not connect, a page that shows nothing more than it shows
// without a server, or a close that does not end the event loop cleanly; a crash ends it with its
// signal.
//
//     lumerix-smoke

#include "app/BuildTime.h"
#include "app/StartUp.h"
#include "console/TlxBaseSetupFrame.h"
#include "console/TlxSetup.h"
#include "foundation/ProgramPaths.h"
#include "platform/vtree/VtTreeView.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/Messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTicksPerPage = 3;

QStringList GFailures;

void Fail(const QString& Why)
{
    GFailures << Why;
    std::fprintf(stderr, "smoke: FAILED: %s\n", qPrintable(Why));
}

// Warnings and errors of Qt fail the run; they still reach stderr.
void RecordQtMessage(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    std::fprintf(stderr, "%s\n", qPrintable(Text));
    if (Type != QtDebugMsg && Type != QtInfoMsg)
        GFailures << QStringLiteral("Qt: ") + Text;
}

// A modal dialog may come and go by itself (the progress window of a download); one still open
// after kDialogWaitMs waits for a user, which fails the run, and is cancelled.
constexpr int kDialogWaitMs = 60000;

class TDialogWatch : public QObject
{
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal()) {
            const QString Name = QStringLiteral("%1 \"%2\"").arg(
                QString::fromLatin1(Dialog->metaObject()->className()), Dialog->windowTitle());
            std::printf("smoke: dialog shown: %s\n", qPrintable(Name));
            std::fflush(stdout);
            QTimer::singleShot(kDialogWaitMs, Dialog, [Name, Shown = QPointer<QDialog>(Dialog)] {
                if (!Shown || !Shown->isVisible())
                    return;
                Fail(QStringLiteral("a dialog waits for the user: ") + Name);
                Shown->reject();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// What a page shows: the rows of its visible lists and trees, and the texts of its visible
// labels, edits and text views.
struct TShown
{
    qint64 Rows = 0;
    QSet<QString> Texts;
};

TShown Shown(QWidget& Page)
{
    TShown Result;
    const auto Children = Page.findChildren<QWidget*>();
    for (QWidget* Child : Children) {
        if (!Child->isVisibleTo(&Page))
            continue;
        if (auto* Tree = qobject_cast<TVtTreeView*>(Child))
            Result.Rows += Tree->RootNodeCount();
        else if (auto* View = qobject_cast<QAbstractItemView*>(Child); View && View->model())
            Result.Rows += View->model()->rowCount(View->rootIndex());
        else if (auto* Label = qobject_cast<QLabel*>(Child))
            Result.Texts << Label->text();
        else if (auto* Edit = qobject_cast<QLineEdit*>(Child))
            Result.Texts << Edit->text();
        else if (auto* Combo = qobject_cast<QComboBox*>(Child))
            Result.Texts << Combo->currentText();
        else if (auto* Text = qobject_cast<QTextEdit*>(Child))
            Result.Texts << Text->toPlainText();
        else if (auto* Plain = qobject_cast<QPlainTextEdit*>(Child))
            Result.Texts << Plain->toPlainText();
    }
    Result.Texts.remove(QString());
    return Result;
}

// The steps of the run, each from the outermost event loop, as the window's own events come.
class TSmokeRun
{
public:
    explicit TSmokeRun(TlxSetup& Window)
        : FWindow(&Window)
    {
        const int Count = Window.NavBar()->Count();
        for (int Index = 0; Index < Count; ++Index)
            FSteps.push_back([this, Index] { Show(Index, false); });
        FSteps.push_back([this] { Login(); });
        for (int Index = 0; Index < Count; ++Index) {
            FSteps.push_back([this, Index] { Show(Index, true); });
            for (int Tick = 0; Tick < kTicksPerPage; ++Tick)
                FSteps.push_back([this] { FWindow->TimerTimer(); });
            FSteps.push_back([this, Index] { Check(Index); });
        }
        FSteps.push_back([this] {
            std::printf("smoke: closing the window\n");
            std::fflush(stdout);
            FWindow->close();
        });
        FWithout.resize(std::size_t(Count));
        Next();
    }

private:
    void Next()
    {
        if (FStep >= FSteps.size())
            return;
        QTimer::singleShot(0, qApp, [this] {
            if (!FWindow) {
                Fail(QStringLiteral("the window went before the run ended"));
                return;
            }
            FSteps[FStep++]();
            Next();
        });
    }

    TlxBaseSetupFrame& Page(int Index) const { return *FWindow->Frames()[std::size_t(Index)]; }

    void Show(int Index, bool Connected)
    {
        FWindow->NavBar()->SetActiveItem(Index);
        if (!Connected)
            FWithout[std::size_t(Index)] = Shown(Page(Index));
    }

    void Login()
    {
        FWindow->RefreshBtnClick();
        if (!FWindow->Connected())
            Fail(QStringLiteral("the login to \"%1\" did not connect")
                     .arg(FWindow->Connection().CurrentItemText()));
        std::printf("smoke: logged in: %s\n", FWindow->Connected() ? "yes" : "no");
        std::fflush(stdout);
    }

    void Check(int Index)
    {
        TlxBaseSetupFrame& Frame = Page(Index);
        const TShown With = Shown(Frame);
        int NewTexts = 0;
        for (const QString& Text : With.Texts)
            if (!FWithout[std::size_t(Index)].Texts.contains(Text))
                ++NewTexts;
        std::printf("smoke: %s: %lld rows, %d texts more than without a server\n",
            qPrintable(Frame.ClassName()), static_cast<long long>(With.Rows), NewTexts);
        std::fflush(stdout);
        if (!Frame.isVisible())
            Fail(Frame.ClassName() + QStringLiteral(" is not shown"));
        else if (With.Rows == 0 && NewTexts == 0)
            Fail(Frame.ClassName() + QStringLiteral(" shows nothing that came from the server"));
    }

    QPointer<TlxSetup> FWindow;
    std::vector<std::function<void()>> FSteps;
    std::size_t FStep = 0;
    std::vector<TShown> FWithout;
};

}  // namespace

int main(int argc, char** argv)
{
    SetProgramBuildTime(QString::fromLatin1(StampedBuildTime()));
    qInstallMessageHandler(RecordQtMessage);
    SetMessagePresenter(
        [](TAniDialogType Kind, TMsgAlign, const QString& Title, const QString& Text, int) {
            Fail(QStringLiteral("a message was shown: %1: %2").arg(Title, Text));
            return Kind == dtQST ? mrNo : mrOk;
        });
    TDialogWatch Dialogs;
    std::unique_ptr<TSmokeRun> Run;
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        qApp->installEventFilter(&Dialogs);
        Run = std::make_unique<TSmokeRun>(Window);
    });
    Run.reset();
    if (Result != 0)
        Fail(QStringLiteral("the console ended with %1").arg(Result));
    if (!GFailures.isEmpty()) {
        std::printf("smoke: FAILED (%lld)\n", static_cast<long long>(GFailures.size()));
        for (const QString& Failure : GFailures)
            std::printf("smoke:   %s\n", qPrintable(Failure));
        return 1;
    }
    std::printf("smoke: the run found nothing wrong\n");
    return 0;
}
