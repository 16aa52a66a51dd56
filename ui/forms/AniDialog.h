#pragma once
#include "foundation/DrawnText.h"

#include <QDialog>
#include <QImage>
#include <QString>

class TcrCheckBox;
class QPushButton;
class QTimer;

// The kinds of message of the message dialog, in their stored order.
enum TAniDialogType { dtERR, dtWRN, dtINF, dtATT, dtQST, dtTSQ };
// Alignment of the message text.
enum TMsgAlign { maLeft, maCenter, maRight };
// Results of a modal window.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The renderer's alignment flags of an alignment.
unsigned MsgAlignFlags(TMsgAlign Align);

// The widest the message text may be laid out: 75 % of the monitor's width, at most 600 pixels,
// less Room, the width the dialog's other parts take beside the text.
int AniDialogTextWidth(int MonitorWidth, int Room);

// The longest message a dialog shows, in characters: the drawn bound, as for every text of the
// console (foundation/DrawnText.h); a longer one is cut. The dialog lays its text out whole at
// every paint.
inline constexpr qsizetype kMaxAniDialogChars = kMaxDrawnText;
// The message a dialog shows of Text: Text itself up to kMaxAniDialogChars characters, otherwise
// its beginning, cut before a tag, an entity or a character that the cut would split, and a
// note that the rest is not shown.
QString AniDialogText(const QString& Text);

// A strip of animation frames of a fixed width side by side, shown one after another in a frame
// with a raised border.
class TFrameAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameAnimation(QWidget* Parent);

    // Shows Strip frame by frame (frames FrameWidth wide), one every Interval milliseconds; a
    // null picture shows nothing.
    void SetStrip(const QImage& Strip, int FrameWidth, int Interval);
    void Start();
    void Stop();
    int FrameCount() const { return FFrameWidth > 0 ? FStrip.width() / FFrameWidth : 0; }
    int Frame() const { return FFrame; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FStrip;
    int FFrameWidth = 32;
    int FFrame = 0;
    QTimer* FTimer;  // child
};

// The console's message box: an animated picture on the left, the message drawn as mini-HTML to
// its right, one to three buttons below and an optional "Příště nezobrazovat" check box. It sizes
// itself to the text, up to the height of the screen: a taller text scrolls in its text area. It
// stays on top and may close itself after a countdown. Escape, closing the window and, in a
// question, the key N answer cancel; A answers OK. Main thread.
class TAniDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TAniDialog(QWidget* Parent = nullptr);

    // Shows the dialog modally for one message. An empty message shows nothing and gives mrNone
    // (ChkChecked untouched); otherwise ChkChecked tells whether the box was shown and ticked.
    TModalResult Execute(TAniDialogType Typ, const QString& Nadpis, const QString& Zprava,
        TMsgAlign Align, int CountDown, bool ChkVisible, bool DisableNoWhenChecked,
        bool& ChkChecked);

    // Fills and lays out the dialog for one message without showing it (Execute does this first);
    // the dialog shows AniDialogText(Zprava).
    void Prepare(TAniDialogType Typ, const QString& Nadpis, const QString& Zprava, TMsgAlign Align,
        int CountDown, bool ChkVisible, bool DisableNoWhenChecked);

    // One second of the countdown: the OK caption shows the seconds left; at 0 the dialog closes
    // with mrCancel.
    void CountDownTimerTimer();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    class TTextArea;

    void LayOut();
    QFont TextFont() const;
    void OKBtnClick();
    void ShowNextClick();

    int FCountDown = 0;
    TAniDialogType FTyp = dtERR;
    QString FText;
    TMsgAlign FAlign = maLeft;
    int FYOffset = 0;
    QString FVerdanaFont;
    QString FTahomaFont;
    bool FDisableNoWhenChecked = false;

    TFrameAnimation* FAnimation;  // children
    TTextArea* FPaintBox;
    TcrCheckBox* FShowNext;
    QPushButton* FOKBtn;
    QPushButton* FNoBtn;
    QPushButton* FCancelBtn;
    QTimer* FCountDownTimer;
};

// Shows Text in a message dialog of Kind (a carriage return breaks the line) and returns the
// dialog's result; see TAniDialog::Execute.
TModalResult ShowAniDialog(TAniDialogType Kind, TMsgAlign Align, const QString& Title,
    const QString& Text, int CountDown, bool ChkVisible, bool DisableNoWhenChecked,
    bool& ChkChecked);
