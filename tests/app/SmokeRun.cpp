#include "tests/app/SmokeRun.h"

#include "console/TlxBaseSetupFrame.h"
#include "console/TlxSetup.h"
#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "foundation/Task.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/Messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

namespace {

TSmokeWatch* GWatch = nullptr;

// Warnings and errors of Qt fail the run; they still reach stderr.
void RecordQtMessage(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    std::fprintf(stderr, "%s\n", qPrintable(Text));
    if (Type != QtDebugMsg && Type != QtInfoMsg && GWatch)
        GWatch->Fail(QStringLiteral("Qt: ") + Text);
}

class TDialogWatch : public QObject
{
public:
    explicit TDialogWatch(TSmokeWatch& Watch)
        : FWatch(Watch)
    {
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal()) {
            const QString Name = QStringLiteral("%1 \"%2\"").arg(
                QString::fromLatin1(Dialog->metaObject()->className()), Dialog->windowTitle());
            std::printf("smoke: dialog shown: %s\n", qPrintable(Name));
            std::fflush(stdout);
            QTimer::singleShot(TSmokeWatch::kDialogWaitMs, Dialog,
                [this, Name, Shown = QPointer<QDialog>(Dialog)] {
                    if (!Shown || !Shown->isVisible())
                        return;
                    FWatch.Fail(QStringLiteral("a dialog waits for the user: ") + Name);
                    Shown->reject();
                });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TSmokeWatch& FWatch;
};

// The console's own words for a value it did not get from the server: a page that shows only
// these where it showed other words without a server has shown nothing of the server's.
const QSet<QString> kNoServerValue = {
    QStringLiteral("nezjištěno"),
    QStringLiteral("-"),
};

// The most rows read of one list: enough to tell rows that came from the server.
constexpr int kMaxRowsRead = 200;

// How often a step that has to wait for the window's own work looks again.
constexpr int kStepRetryMs = 50;

// The texts of the cells of Row under Root, a tab between them.
QString RowText(const QAbstractItemModel& Model, const QModelIndex& Root, int Row)
{
    QStringList Cells;
    for (int Column = 0; Column < Model.columnCount(Root); ++Column)
        Cells << Model.index(Row, Column, Root).data(Qt::DisplayRole).toString();
    return Cells.join(QLatin1Char('\t'));
}

// What Page shows now.
TSmokeShown SmokeShown(const QWidget& Page)
{
    TSmokeShown Result;
    const auto Children = Page.findChildren<QWidget*>();
    for (QWidget* Child : Children) {
        if (!Child->isVisibleTo(&Page))
            continue;
        if (auto* View = qobject_cast<QAbstractItemView*>(Child); View && View->model()) {
            const QAbstractItemModel& Model = *View->model();
            const int Rows = std::min(Model.rowCount(View->rootIndex()), kMaxRowsRead);
            for (int Row = 0; Row < Rows; ++Row)
                Result.Rows << RowText(Model, View->rootIndex(), Row);
        } else if (auto* Label = qobject_cast<QLabel*>(Child)) {
            Result.Texts << Label->text();
        } else if (auto* Edit = qobject_cast<QLineEdit*>(Child)) {
            Result.Texts << Edit->text();
        } else if (auto* Combo = qobject_cast<QComboBox*>(Child)) {
            Result.Texts << Combo->currentText();
        } else if (auto* Text = qobject_cast<QTextEdit*>(Child)) {
            Result.Texts << Text->toPlainText();
        } else if (auto* Plain = qobject_cast<QPlainTextEdit*>(Child)) {
            Result.Texts << Plain->toPlainText();
        }
    }
    Result.Texts.remove(QString());
    return Result;
}

// The rows and texts of With that Without does not show, apart from the console's words for an
// unread value: what a page shows that came from a server. Each as "row: ..." or "text: ...".
QStringList SmokeNews(const TSmokeShown& Without, const TSmokeShown& With)
{
    QStringList News;
    for (const QString& Row : With.Rows)
        if (!Without.Rows.contains(Row))
            News << QStringLiteral("row: ") + Row;
    for (const QString& Text : With.Texts)
        if (!Without.Texts.contains(Text) && !kNoServerValue.contains(Text.trimmed()))
            News << QStringLiteral("text: ") + Text;
    News.sort();
    return News;
}

}  // namespace

TSmokeWatch::TSmokeWatch()
{
    GWatch = this;
    qInstallMessageHandler(RecordQtMessage);
    SetMessagePresenter(
        [this](TAniDialogType Kind, TMsgAlign, const QString& Title, const QString& Text, int) {
            Fail(QStringLiteral("a message was shown: %1: %2").arg(Title, Text));
            return Kind == dtQST ? mrNo : mrOk;
        });
}

TSmokeWatch::~TSmokeWatch()
{
    if (FDialogs && qApp)
        qApp->removeEventFilter(FDialogs.get());
    SetMessagePresenter({});
    qInstallMessageHandler(nullptr);
    GWatch = nullptr;
}

void TSmokeWatch::Fail(const QString& Why)
{
    FFailures << Why;
    std::fprintf(stderr, "smoke: FAILED: %s\n", qPrintable(Why));
}

void TSmokeWatch::WatchDialogs()
{
    if (FDialogs)
        return;
    FDialogs = std::make_unique<TDialogWatch>(*this);
    qApp->installEventFilter(FDialogs.get());
}

TSmokeRun::TSmokeRun(TlxSetup& Window, TSmokeWatch& Watch, int FillWaitMs)
    : FWindow(&Window)
    , FWatch(Watch)
    , FFillWaitMs(FillWaitMs)
{
    const int Count = Window.NavBar()->Count();
    FWithout.resize(std::size_t(Count));
    for (int Index = 0; Index < Count; ++Index) {
        Add(QStringLiteral("show %1 without a server").arg(PageName(Index)),
            [this, Index] { FWindow->NavBar()->SetActiveItem(Index); });
        Add(QStringLiteral("note what %1 shows without a server").arg(PageName(Index)),
            [this, Index] { FWithout[std::size_t(Index)] = SmokeShown(Page(Index)); });
    }
    Add(QStringLiteral("log in"), [this] { FWindow->RefreshBtnClick(); });
    Add(QStringLiteral("see the login's end"), [this] { Login(); });
    for (int Index = 0; Index < Count; ++Index) {
        Add(QStringLiteral("show %1").arg(PageName(Index)), [this, Index] {
            FWindow->NavBar()->SetActiveItem(Index);
            FWaiting.start();
        });
        FSteps.push_back({QStringLiteral("wait until %1 shows the server's data").arg(PageName(Index)),
            [this, Index] { return WaitFilled(Index); }});
        for (int Tick = 1; Tick <= kTicksPerPage; ++Tick)
            Add(QStringLiteral("tick %1 of %2").arg(Tick).arg(PageName(Index)),
                [this] { FWindow->TimerTimer(); });
        Add(QStringLiteral("check %1").arg(PageName(Index)), [this, Index] { Check(Index); });
    }
    Add(QStringLiteral("close the window"), [this] {
        std::printf("smoke: closing the window\n");
        std::fflush(stdout);
        FWindow->close();
    });
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { RunStep(); });
    FTimer.start(0);
}

void TSmokeRun::Add(const QString& Name, std::function<void()> Step)
{
    FSteps.push_back({Name, [Step = std::move(Step)] {
                          Step();
                          return true;
                      }});
}

void TSmokeRun::RunStep()
{
    if (FStep >= FSteps.size())
        return;
    if (!FWindow) {
        FWatch.Fail(QStringLiteral("the window went before the run ended"));
        return;
    }
    // A closed window runs no more steps: Finish names the first one that did not run.
    if (!FWindow->isVisible())
        return;
    // A step runs as a user's action does: never inside the window's own work (a tick, a dialog's
    // loop), and once the window's tasks (a login, a showing, a tick's check and update) have
    // ended. Where a step lands, and what the window shows it, then does not depend on the
    // machine's pace.
    if (!OutermostAction() || CallWaiting() || LiveTasks(FWindow.data()) > 0 || FWindow->ShowPending()) {
        FTimer.start(kStepRetryMs);
        return;
    }
    // A step may spin the event loop (a dialog, a progress run): the next one waits until it
    // returned.
    const bool Done = FSteps[FStep].Run();
    if (Done)
        ++FStep;
    if (FStep < FSteps.size())
        FTimer.start(Done ? 0 : kStepRetryMs);
}

QWidget& TSmokeRun::Page(int Index) const
{
    return *FWindow->Frames()[std::size_t(Index)];
}

QString TSmokeRun::PageName(int Index) const
{
    return FWindow->Frames()[std::size_t(Index)]->ClassName();
}

void TSmokeRun::Login()
{
    if (!FWindow->Connected())
        FWatch.Fail(QStringLiteral("the login to \"%1\" did not connect")
                        .arg(FWindow->Connection().CurrentItemText()));
    std::printf("smoke: logged in: %s\n", FWindow->Connected() ? "yes" : "no");
    std::fflush(stdout);
}

bool TSmokeRun::WaitFilled(int Index)
{
    return !SmokeNews(FWithout[std::size_t(Index)], SmokeShown(Page(Index))).isEmpty()
        || FWaiting.elapsed() >= FFillWaitMs;
}

void TSmokeRun::Check(int Index)
{
    const QStringList News = SmokeNews(FWithout[std::size_t(Index)], SmokeShown(Page(Index)));
    const QString Example = News.isEmpty()
        ? QString()
        : QStringLiteral(", as ") + News.first().left(80).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("smoke: %s: %lld rows and texts that were not there without a server%s\n",
        qPrintable(PageName(Index)), static_cast<long long>(News.size()), qPrintable(Example));
    std::fflush(stdout);
    if (!Page(Index).isVisible())
        FWatch.Fail(PageName(Index) + QStringLiteral(" is not shown"));
    else if (News.isEmpty())
        FWatch.Fail(PageName(Index) + QStringLiteral(" shows nothing that came from the server"));
}

QStringList TSmokeRun::Finish(int ExitCode) const
{
    QStringList Failures = FWatch.Failures();
    if (FStep < FSteps.size())
        Failures << QStringLiteral("the run ended before its step %1 of %2 (%3)")
                        .arg(FStep + 1)
                        .arg(FSteps.size())
                        .arg(FSteps[FStep].Name);
    if (ExitCode != 0)
        Failures << QStringLiteral("the console ended with %1").arg(ExitCode);
    QFile Log(LogFileName);
    if (LogFileName.isEmpty())
        Failures << QStringLiteral("the console has no log");
    else if (Log.exists() && !Log.open(QIODevice::ReadOnly))
        Failures << QStringLiteral("the log %1 cannot be read").arg(LogFileName);
    else if (Log.isOpen())
        while (!Log.atEnd()) {
            const QString Line = QString::fromLocal8Bit(Log.readLine()).trimmed();
            if (Line.contains(QStringLiteral(" ERR: ")))
                Failures << QStringLiteral("the log holds an error: ") + Line;
        }
    return Failures;
}
