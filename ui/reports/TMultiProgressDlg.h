#pragma once
#include "ui/forms/TxForm.h"
#include "ui/reports/Progress.h"

#include "foundation/DateTime.h"

#include <memory>
#include <vector>

class QLabel;
class THtmlReport;
class QProgressBar;
class QScrollBar;
class QToolButton;
class QWidget;

// One level of a progress run.
struct TProgressStackLevel
{
    TProgressMode Mode = pmNone;
    std::int64_t Value = 0;  // steps done
    std::int64_t Count = 0;  // steps of the level
    QString Caption;
    TMarkup TerminateMsg;
};

// The combined percentage of nested levels, outermost first: each counted level (pmProgress or
// pmLog with a count above 0) adds its share and gives one of its steps to the level inside; the
// first level that is not counted ends the sum.
double ProgressPercent(const std::vector<TProgressStackLevel>& Stack);

// The window of a progress run: one bar with the combined percentage of its levels, elapsed and
// estimated time, and a scrolled log of mini-HTML lines. While shown it keeps the other windows
// disabled but does not block its caller: each update processes the waiting events. When the last
// level closes and the log holds lines, the window stays open until the user closes it. Created
// and freed by the progress routines only. Main thread.
class TMultiProgressDlg : public TxForm, public TProgressWindow
{
    Q_OBJECT

public:
    explicit TMultiProgressDlg(QWidget* Owner = nullptr);
    ~TMultiProgressDlg() override;

    void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
        const TMarkup& TerminateMsg) override;
    void ProgressDone() override;
    void ProgressMessage(const QString& LogText) override;
    void ProgressIncrement(std::int64_t Step, bool Force) override;
    void ProgressSetTo(std::int64_t Value);
    void ProgressMessagesClear();
    bool ProgressMessagesExists() const { return FMessageExist; }
    void ProgressUpdate();

    const std::vector<TProgressStackLevel>& Stack() const { return FStack; }
    std::int64_t TotalCount() const { return FTotalCount; }
    int MessagesCount() const { return static_cast<int>(FMessages.size()); }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QLabel* PercentLbl() const { return FPercentLbl; }
    QLabel* TimeLbl() const { return FTimeLbl; }
    QToolButton* InterruptBtn() const { return FInterruptBtn; }
    QToolButton* CloseBtn() const { return FCloseBtn; }
    QToolButton* ReportBtn() const { return FReportBtn; }
    QToolButton* SaveBtn() const { return FSaveBtn; }
    QScrollBar* ScrollBar() const { return FScrollBar; }
    QWidget* PaintBox() const { return FPaint; }

    // The log as an HTML report titled with the window's caption: a heading, then a paragraph a
    // line; the icons the lines show are attached as "Icon" + index + ".png".
    std::unique_ptr<THtmlReport> LogReport() const;
    // The log as a PDF file on A4 pages, drawn as the window draws it; a line taller than a page
    // goes on over as many pages as it needs. The file keeps the mode of the one it replaces (a
    // new one gets 0666 less the umask). Throws EStreamError, saying in Czech why, when the file
    // cannot be written.
    void SaveLogPdf(const QString& FileName) const;

    // Called while the window waits for the user at the end of a run, once per event round; a
    // test closes the window from here.
    std::function<void()> OnReview;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TLogLine
    {
        int Height = 0;  // cumulative bottom of the line in the log
        QString Text;
    };

    int MeasureLine(const QString& Text) const;
    void AdjustScrollBar(bool ScrollToEnd);
    void PaintLog();
    void InterruptClick();
    // The end of a run waits for the user to close its log: inside the run's task as a wait of
    // that task, elsewhere by running the events itself.
    void WaitForReview();
    void RunReview();
    void EndReview(int Result);
    void CloseClick();
    void ReportBtnClick();
    void SaveBtnClick();
    QString Title() const;
    double Elapsed() const;

    std::vector<TProgressStackLevel> FStack;
    std::vector<TLogLine> FMessages;
    bool FMessageExist = false;
    bool FMessageUpdate = false;
    std::int64_t FTotalCount = 0;
    TDateTime FStartTime;
    int FOldCursor = 0;
    QString FOldTitle;
    bool FShowed = false;
    bool FReviewing = false;
    std::function<void()> FReviewWake;  // resumes the run's task that waits in the review
    int FResult = 0;

    QProgressBar* FProgressBar;
    QLabel* FPercentLbl;
    QLabel* FTimeLbl;
    QToolButton* FCloseBtn;
    QToolButton* FInterruptBtn;
    QToolButton* FReportBtn;
    QToolButton* FSaveBtn;
    QWidget* FPaint;
    QScrollBar* FScrollBar;
};
