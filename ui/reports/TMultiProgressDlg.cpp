#include "ui/reports/TMultiProgressDlg.h"

#include "foundation/Log.h"
#include "foundation/Task.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "foundation/WholeFile.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/forms/HtmlText.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/DialogWait.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double SecondDays = 1.0 / 86400.0;
constexpr int LogFontPoints = 10;
// Page margin and line gap of the log's PDF, in pixels of 1/96 inch.
constexpr int PdfMargin = 20;

const QString SIconTag = QStringLiteral("<icon=");

// The log's lines on the pages of a PDF file: what would reach below the page's foot goes to the
// top of a new page, so that a line taller than a page flows on over as many pages as it needs.
// Laid-out positions come in document coordinates, growing down a line at a time; the canvas
// draws them shifted onto the current page.
class TPdfLogCanvas : public THtmlCanvas
{
public:
    // Painter and Writer are borrowed. Top and Foot bound the ink of every page.
    TPdfLogCanvas(QPainter& Painter, QPdfWriter& Writer, int Top, int Foot)
        : FPainter(Painter)
        , FCanvas(Painter, AplikRes ? AplikRes->Images() : nullptr)
        , FWriter(Writer)
        , FTop(Top)
        , FFoot(Foot)
    {
    }

    THtmlFont Font() const override { return FCanvas.Font(); }
    void SetFont(const THtmlFont& Font) override { FCanvas.SetFont(Font); }
    QSize TextExtent(const QString& Text) override { return FCanvas.TextExtent(Text); }
    int TextOut(int X, int Y, const QString& Text) override
    {
        const QFontMetrics Metrics(FPainter.font(), FPainter.device());
        Place(Y - Metrics.ascent(), Y + Metrics.descent());
        return FCanvas.TextOut(X, Y - FShift, Text);
    }
    void DrawIcon(int Index, int X, int Y) override
    {
        Place(Y, Y + kIconSize);
        FCanvas.DrawIcon(Index, X, Y - FShift);
    }

    // Where the document's y Y lies on the current page.
    int PageY(int Y) const { return Y - FShift; }
    // Starts a new page on which the document's y Y lies at PageY.
    void NewPage(int Y, int PageY)
    {
        FWriter.newPage();
        FShift = Y - PageY;
    }

private:
    static constexpr int kIconSize = 16;

    // Makes room for something drawn from the document's y Top to Bottom: a new page when it
    // would reach below the foot of this one and does not start at its top already.
    void Place(int Top, int Bottom)
    {
        if (Bottom - FShift > FFoot && Top - FShift > FTop)
            NewPage(Top, FTop);
    }

    QPainter& FPainter;
    TPainterCanvas FCanvas;
    QPdfWriter& FWriter;
    int FTop;
    int FFoot;
    int FShift = 0;  // document y minus page y
};

QToolButton* MakeButton(QWidget* Parent, const QString& Text, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setText(Text);
    Button->setToolButtonStyle(Text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    Button->setAutoRaise(true);
    Button->setIcon(SharedImage(Image));
    return Button;
}

}  // namespace

double ProgressPercent(const std::vector<TProgressStackLevel>& Stack)
{
    double Percent = 0;
    double Share = 100;
    for (const TProgressStackLevel& Level : Stack) {
        if (Level.Count <= 0 || (Level.Mode != pmProgress && Level.Mode != pmLog))
            break;
        Percent += static_cast<double>(Level.Value) / Level.Count * Share;
        Share /= Level.Count;
    }
    return Percent;
}

TMultiProgressDlg::TMultiProgressDlg(QWidget* Owner)
    : TxForm(Owner)
{
    setObjectName(QStringLiteral("MultiProgressDlg"));
    setWindowTitle(QStringLiteral("Průběh akce"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    resize(375, 174);
    setMinimumSize(264, 117);
    // The run's stop ("Přerušit", Esc, the window's close) only sets the run's stop flag or asks
    // its question in a loop of its own: a window of its own, it takes its input while a call of
    // the run waits (a host's waiting refuses the input of that host's window only).

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    auto* ProgressPnl = new QWidget(this);
    ProgressPnl->setFixedHeight(39);
    auto* ProgressRow = new QHBoxLayout(ProgressPnl);
    ProgressRow->setContentsMargins(16, 8, 8, 1);
    FProgressBar = new QProgressBar(ProgressPnl);
    FProgressBar->setRange(0, 100);
    FProgressBar->setTextVisible(false);
    FProgressBar->setFixedHeight(30);
    FProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid rgb(198,198,198); background: white; }"
        "QProgressBar::chunk { background: rgb(0,179,0); }"));
    FPercentLbl = new QLabel(QStringLiteral("100%"), ProgressPnl);
    FPercentLbl->setTextFormat(Qt::PlainText);
    FPercentLbl->setMinimumWidth(40);
    FPercentLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressRow->addWidget(FProgressBar, 1);
    ProgressRow->addWidget(FPercentLbl);
    Layout->addWidget(ProgressPnl);

    auto* LogPanel = new QFrame(this);
    LogPanel->setFrameShape(QFrame::Panel);
    LogPanel->setFrameShadow(QFrame::Sunken);
    auto* LogRow = new QHBoxLayout(LogPanel);
    LogRow->setContentsMargins(1, 1, 1, 1);
    LogRow->setSpacing(0);
    FPaint = new QWidget(LogPanel);
    QFont LogFont(QStringLiteral("Tahoma"));
    LogFont.setPointSize(LogFontPoints);
    FPaint->setFont(LogFont);
    FPaint->installEventFilter(this);
    FScrollBar = new QScrollBar(Qt::Vertical, LogPanel);
    FScrollBar->setSingleStep(20);
    FScrollBar->setPageStep(20);
    FScrollBar->setVisible(false);
    connect(FScrollBar, &QScrollBar::valueChanged, FPaint, qOverload<>(&QWidget::update));
    LogRow->addWidget(FPaint, 1);
    LogRow->addWidget(FScrollBar);
    Layout->addWidget(LogPanel, 1);

    auto* ButtonPnl = new QWidget(this);
    ButtonPnl->setFixedHeight(32);
    auto* ButtonRow = new QHBoxLayout(ButtonPnl);
    ButtonRow->setContentsMargins(15, 2, 4, 2);
    FTimeLbl = new QLabel(ButtonPnl);
    FTimeLbl->setTextFormat(Qt::PlainText);
    QFont TimeFont(QStringLiteral("Tahoma"));
    TimeFont.setPixelSize(11);
    FTimeLbl->setFont(TimeFont);
    FTimeLbl->setStyleSheet(QStringLiteral("color: grey"));
    FReportBtn = MakeButton(ButtonPnl, QStringLiteral("Sestava"), 63);
    FSaveBtn = MakeButton(ButtonPnl, QString(), 154);
    FSaveBtn->setToolTip(QStringLiteral("Uložit jako"));
    FCloseBtn = MakeButton(ButtonPnl, QStringLiteral("Zavřít"), 1);
    FInterruptBtn = MakeButton(ButtonPnl, QStringLiteral("Přerušit"), 157);
    for (QToolButton* Hidden : {FReportBtn, FSaveBtn, FCloseBtn}) {
        Hidden->setVisible(false);
        Hidden->setEnabled(false);
    }
    ButtonRow->addWidget(FTimeLbl, 1);
    ButtonRow->addWidget(FReportBtn);
    ButtonRow->addWidget(FSaveBtn);
    ButtonRow->addWidget(FCloseBtn);
    ButtonRow->addWidget(FInterruptBtn);
    Layout->addWidget(ButtonPnl);
    connect(FInterruptBtn, &QToolButton::clicked, this, [this] { InterruptClick(); });
    connect(FCloseBtn, &QToolButton::clicked, this, [this] { CloseClick(); });
    // The review's report and its save wait for their windows as tasks of this window: its end
    // (the run's task cut, the close) ends them first, their windows with them.
    connect(FReportBtn, &QToolButton::clicked, this,
        [this] { RunTask(this, tkAction, [this] { ReportBtnClick(); }); });
    connect(FSaveBtn, &QToolButton::clicked, this,
        [this] { RunTask(this, tkAction, [this] { SaveBtnClick(); }); });

    IntervalElapsed(0);
    FOldTitle = ApplicationTitle;
    FOldCursor = ScreenCursor();
    FStartTime = Now();
}

TMultiProgressDlg::~TMultiProgressDlg() = default;

double TMultiProgressDlg::Elapsed() const
{
    return Now().Value - FStartTime.Value;
}

QString TMultiProgressDlg::Title() const
{
    QString Result;
    for (const TProgressStackLevel& Level : FStack)
        Result = JoinStr(Result, Level.Caption, QStringLiteral(" - "));
    return Result;
}

void TMultiProgressDlg::ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
    const TMarkup& TerminateMsg)
{
    if (Mode == pmNone || Mode == pmCursor)
        Count = 0;
    else if (Mode == pmLog)
        Count = 1;
    FStack.push_back({Mode, 0, Count, Caption, TerminateMsg});
    if (FStack.size() == 1) {
        if (Mode == pmCursor)
            SetScreenCursor(Qt::WaitCursor);
        else if (Mode == pmProgress || Mode == pmLog)
            show();
    }
    ProgressUpdate();
}

void TMultiProgressDlg::ProgressIncrement(std::int64_t Step, bool Force)
{
    if (FStack.empty())
        return;
    std::size_t Index = FStack.size() - 1;
    if (Force) {
        while (Index > 0 && FStack[Index].Mode != pmProgress)
            --Index;
    }
    FStack[Index].Value += Step;
    FTotalCount += Step;
    ProgressUpdate();
}

void TMultiProgressDlg::ProgressSetTo(std::int64_t Value)
{
    if (!FStack.empty())
        FStack.back().Value = Value;
    FTotalCount = Value;
    ProgressUpdate();
}

void TMultiProgressDlg::ProgressMessagesClear()
{
    FMessages.clear();
    FMessageExist = false;
    FMessageUpdate = true;
    ProgressUpdate();
}

void TMultiProgressDlg::ProgressUpdate()
{
    if (!FShowed || FStack.empty())
        return;
    const QString Caption = Title();
    setWindowTitle(Caption);
    if (FStack.front().Count <= 0) {
        if (!IntervalElapsed(100))
            return;
        FPercentLbl->setText(FormatNumber(static_cast<double>(FTotalCount), 3, false));
        const auto Hundredths = static_cast<std::int64_t>(Elapsed() * 24 * 60 * 100);
        FProgressBar->setValue(static_cast<int>(Hundredths % 100) + 1);
        ApplicationTitle = Caption;
        FTimeLbl->setText(ElapsedToText(Elapsed() + SecondDays, 1));
    } else {
        const double Percent = ProgressPercent(FStack);
        const int Position = static_cast<int>(std::nearbyint(Percent));
        if (Position == FProgressBar->value() && !IntervalElapsed(100))
            return;
        FProgressBar->setValue(Position);
        FPercentLbl->setText(QString::number(Position) + QStringLiteral(" %"));
        ApplicationTitle = FPercentLbl->text() + QLatin1Char(' ') + Caption;
        if (Percent > 0) {
            FTimeLbl->setText(ElapsedToText(Elapsed() + SecondDays, 1) + QStringLiteral(" / ")
                + ElapsedToText(Elapsed() * 100 / Percent, 1));
        }
    }
    if (FMessageUpdate) {
        AdjustScrollBar(true);
        FMessageUpdate = false;
    }
    FInterruptBtn->setEnabled(!FStack.empty());
    // A run of steps that do not wait paints its progress and takes the stop between them: the
    // events that came meanwhile run here, once, with the run's task counted as waiting (the
    // close and a login wait for it as for a server's answer).
    const TTaskOnHold Held;
    QApplication::processEvents();
}

int TMultiProgressDlg::MeasureLine(const QString& Text) const
{
    QImage Scratch(1, 1, QImage::Format_ARGB32);
    QPainter Painter(&Scratch);
    Painter.setFont(FPaint->font());
    THtmlRect Rect {5, 20, FPaint->width() - 15, 10};
    DrawHTMLText(Painter, Text, Rect, htMeasure, 1.0, 0, 0);
    return Rect.Bottom;
}

void TMultiProgressDlg::ProgressMessage(const QString& LogText)
{
    if (FMessages.capacity() == FMessages.size())
        FMessages.reserve(std::max<std::size_t>(10, FMessages.size() * 2));
    const int Previous = FMessages.empty() ? 0 : FMessages.back().Height;
    FMessages.push_back({Previous + MeasureLine(LogText), LogText});
    FMessageUpdate = true;
    FMessageExist = true;
    ProgressUpdate();
}

void TMultiProgressDlg::AdjustScrollBar(bool ScrollToEnd)
{
    const int Bottom = FMessages.empty() ? 0 : FMessages.back().Height;
    const int Maximum = std::max(0, Bottom - FPaint->height());
    FScrollBar->setMaximum(Maximum);
    if (ScrollToEnd) {
        FScrollBar->setValue(Maximum);
        FScrollBar->setPageStep(std::max(1, FPaint->height()));
    }
    FScrollBar->setEnabled(Maximum > 0);
    FScrollBar->setVisible(Maximum > 0);
    if (ScrollToEnd)
        FPaint->update();
}

void TMultiProgressDlg::resizeEvent(QResizeEvent* Event)
{
    TxForm::resizeEvent(Event);
    int Bottom = 0;
    for (TLogLine& Line : FMessages) {
        Bottom += MeasureLine(Line.Text);
        Line.Height = Bottom;
    }
    AdjustScrollBar(false);
}

bool TMultiProgressDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FPaint && Event->type() == QEvent::Paint) {
        PaintLog();
        return true;
    }
    return TxForm::eventFilter(Watched, Event);
}

void TMultiProgressDlg::PaintLog()
{
    QPainter Painter(FPaint);
    Painter.setFont(FPaint->font());
    Painter.fillRect(-1, -1, FPaint->width() + 2, FPaint->height() + 2,
        FMessageExist ? QColor(Qt::white) : palette().color(QPalette::Button));
    const int Scroll = FScrollBar->value();
    int Top = 0;
    for (const TLogLine& Line : FMessages) {
        if (Line.Height > Scroll && Top < Scroll + FPaint->height()) {
            THtmlRect Rect {5, Top - Scroll + 15, FPaint->width() - 15, 0};
            DrawHTMLText(Painter, Line.Text, Rect, 0, 1.0, 0, 0);
        }
        Top = Line.Height;
    }
}

void TMultiProgressDlg::ProgressDone()
{
    if (FStack.empty())
        return;
    if (FStack.size() == 1) {
        SetScreenCursor(FOldCursor);
        ApplicationTitle = FOldTitle;
        FProgressBar->setValue(100);
        FPercentLbl->setText(FStack.front().Count > 0 ? QStringLiteral("100%")
                                                      : QString::number(FTotalCount));
        FTimeLbl->setText(ElapsedToText(Elapsed() + SecondDays, 1));
    }
    FStack.pop_back();
    ProgressUpdate();
    if (!FStack.empty() || !FShowed)
        return;
    // A run that unwinds silent (its task was cut) closes without waiting for the user, as does
    // one that ends once nobody is there to answer (the close by a signal).
    if (FMessageExist && FResult == 0 && !SilentMode && !WaitsForUserEnded()) {
        FInterruptBtn->setVisible(false);
        FInterruptBtn->setEnabled(false);
        for (QToolButton* Button : {FCloseBtn, FReportBtn, FSaveBtn}) {
            Button->setVisible(true);
            Button->setEnabled(true);
        }
        AdjustScrollBar(true);
        FReviewing = true;
        if (TaskMayWait())
            WaitForReview();
        else
            RunReview();
        FReviewing = false;
    }
    hide();
}

void TMultiProgressDlg::WaitForReview()
{
    // The run's task waits for the user as for a server: the window's own event loop runs
    // meanwhile, and an end that cancels the task closes the review.
    while (FResult == 0 && isVisible() && !WaitsForUserEnded()) {
        if (OnReview)
            OnReview();
        if (FResult != 0)
            break;
        SuspendTask(
            [this](std::function<void()> Wake) {
                FReviewWake = Wake;
                // A test's look at the window comes once per round of events, as the user's would.
                if (OnReview)
                    QTimer::singleShot(0, this, Wake);
            },
            TTaskWait::User);
        FReviewWake = nullptr;
        if (TaskCancelled())
            FResult = QDialog::Rejected;
    }
}

void TMultiProgressDlg::RunReview()
{
    // Outside every task (a test's own body, a run before the event loop) nothing else waits:
    // the review runs the events itself.
    while (FResult == 0 && isVisible() && !WaitsForUserEnded()) {
        if (OnReview)
            OnReview();
        if (FResult != 0)
            break;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (QCoreApplication::closingDown())
            FResult = QDialog::Rejected;
    }
}

void TMultiProgressDlg::EndReview(int Result)
{
    FResult = Result;
    if (FReviewWake)
        FReviewWake();
}

void TMultiProgressDlg::InterruptClick()
{
    if (FStack.empty())
        return;
    const TMarkup Question = FStack.front().TerminateMsg;
    if (Question.IsEmpty()) {
        ProgressCancel();
        return;
    }
    // The run waits for the answer at its next step.
    const TProgressStopQuestion Asking;
    const QPointer<TMultiProgressDlg> Self(this);
    const bool Stop = MessageQuestion(Question);
    if (Stop && Self)
        ProgressCancel();
}

void TMultiProgressDlg::CloseClick()
{
    EndReview(QDialog::Accepted);
}

void TMultiProgressDlg::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Return
        || Event->key() == Qt::Key_Enter) {
        if (FInterruptBtn->isEnabled() && FInterruptBtn->isVisible())
            FInterruptBtn->click();
        else
            FCloseBtn->click();
        return;
    }
    TxForm::keyPressEvent(Event);
}

void TMultiProgressDlg::closeEvent(QCloseEvent* Event)
{
    // Closing the window counts as the interrupt during a run and as closing it in the review.
    Event->ignore();
    EndReview(QDialog::Rejected);
    if (FReviewing)
        return;
    if (FInterruptBtn->isVisible())
        InterruptClick();
}

void TMultiProgressDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    FShowed = true;
    FPercentLbl->clear();
    FTimeLbl->clear();
    FProgressBar->setValue(0);
}

void TMultiProgressDlg::hideEvent(QHideEvent* Event)
{
    FShowed = false;
    TxForm::hideEvent(Event);
    if (FReviewWake)
        FReviewWake();
}

std::unique_ptr<THtmlReport> TMultiProgressDlg::LogReport() const
{
    // The caption is text (a level's caption may hold a server's name); the lines are message
    // texts.
    auto Report = std::make_unique<THtmlReport>(windowTitle());
    Report->Add(QStringLiteral("<h1>") + HtmlEncode(windowTitle()) + QStringLiteral("</h1>"));
    for (const TLogLine& Line : FMessages) {
        QString Html = Line.Text == QStringLiteral(" ") ? QStringLiteral("<p>&nbsp;</p>")
                                                        : QStringLiteral("<p>") + Line.Text + QStringLiteral("</p>");
        // Each image tag becomes an image element of an attached file named by the tag's number
        // (0 when it is no number), so no text of the line reaches a file name.
        qsizetype From = 0;
        for (;;) {
            const qsizetype Start = Html.indexOf(SIconTag, From, Qt::CaseInsensitive);
            if (Start < 0)
                break;
            const qsizetype End = Html.indexOf(QLatin1Char('>'), Start + SIconTag.size());
            if (End < 0)
                break;
            bool Ok = false;
            int Index = Html.mid(Start + SIconTag.size(), End - Start - SIconTag.size()).toInt(&Ok);
            if (!Ok)
                Index = 0;
            const QString Name = QStringLiteral("Icon") + QString::number(Index) + QStringLiteral(".png");
            Report->AddIcon(Name, Index);
            const QString Image = QStringLiteral("<img src=\"") + Name + QStringLiteral("\">");
            Html.replace(Start, End - Start + 1, Image);
            From = Start + Image.size();
        }
        // rich text: a log line, message text
        Report->Add(Html);
    }
    return Report;
}

void TMultiProgressDlg::SaveLogPdf(const QString& FileName) const
{
    SwapScreenCursor(Qt::WaitCursor);
    struct TRestoreCursor
    {
        ~TRestoreCursor() { SwapScreenCursor(-1); }
    } RestoreCursor;

    // The document is made in memory and then written whole: a full disk leaves an earlier file
    // as it was.
    QBuffer File;
    File.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&File);
        Writer.setPageSize(QPageSize(QPageSize::A4));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        Writer.setResolution(96);
        Writer.setTitle(windowTitle());
        QPainter Painter;
        if (!Painter.begin(&Writer))
            throw EStreamError(QStringLiteral("Soubor „%1“ nelze uložit: dokument PDF nelze vytvořit.").arg(FileName));
        QFont Font = FPaint->font();
        Font.setPointSize(LogFontPoints);
        Painter.setFont(Font);
        const int Width = Writer.width();
        const int Foot = Writer.height() - PdfMargin;
        // The lines are laid out one below the other in one long column, which the canvas cuts
        // into pages. A line that fits on a page starts on a new one rather than being cut; a
        // line taller than a page goes on where the one before ended, and the canvas cuts it
        // between two of its text lines. The ink of each page keeps half a margin from its edges.
        TPdfLogCanvas Canvas(Painter, Writer, PdfMargin / 2, Writer.height() - PdfMargin / 2);
        int Y = PdfMargin;
        for (const TLogLine& Line : FMessages) {
            THtmlRect Measure {PdfMargin, 0, Width - PdfMargin, 0};
            DrawHTMLText(Canvas, Line.Text, Measure, htMeasure, 1.0, 0, 0);
            const bool FitsOnAPage = PdfMargin + Measure.Bottom <= Foot;
            if (FitsOnAPage && Canvas.PageY(Y) + Measure.Bottom > Foot)
                Canvas.NewPage(Y, PdfMargin);  // where the first line of the first page stands
            THtmlRect Rect {PdfMargin, Y, Width - PdfMargin, 0};
            DrawHTMLText(Canvas, Line.Text, Rect, 0, 1.0, 0, 0);
            Y = Rect.Bottom + PdfMargin;
        }
        Painter.end();
    }
    ExportFileWhole(FileName, File.data());
}

void TMultiProgressDlg::ReportBtnClick()
{
    try {
        LogReport()->Show();
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
    }
}

void TMultiProgressDlg::SaveBtnClick()
{
    const QString Target = ExecSaveDialog(this, QStringLiteral("ProgressLog"),
        QStringLiteral("Uložit"), QStringLiteral("svdLog"),
        QStringLiteral("Soubor Adobe PDF (*.pdf)"), QStringLiteral("pdf"));
    if (Target.isEmpty())
        return;
    try {
        SaveLogPdf(Target);
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
    }
}
