/*
 * Shows a message box with an animated icon, a scrolling HTML message, buttons chosen by the
 * dialog kind, an optional "do not show again" check box and an optional countdown. ShowAniDialog
 * turns carriage returns into "<br>" and calls Execute. Execute calls Prepare, which sets the
 * title, text, animation strip and buttons and then calls LayOut to measure the text and size the
 * window, and then waits in WaitForDialog. FText, FAlign and FYOffset are set by Prepare and
 * LayOut and read by TTextArea when it paints. Buttons, keys and the countdown end the dialog
 * through done with a TModalResult.
 */
#include "ui/forms/AniDialog.h"

#include "foundation/TextForms.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/forms/HtmlText.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/ResourceLookup.h"
#include "ui/style/DialogWait.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// One entry per dialog kind: the default window title, the name of the resource bitmap that holds
// the animation frames side by side, and the frame interval.
struct TKindInfo
{
    const char* Title;
    const char* Animation;
    int Interval;  // milliseconds per frame
};

// Prepare indexes this table with the TAniDialogType value, so the entries must follow that enum's
// order. The last two kinds share a title and an animation.
const TKindInfo KindInfo[] = {
    {"Chyba", "ANIDLG_ERR", 100},
    {"Varování", "ANIDLG_WRN", 80},
    {"Informace", "ANIDLG_INF", 100},
    {"Upozornění", "ANIDLG_ATT", 120},
    {"Potvrzení", "ANIDLG_QST", 100},
    {"Potvrzení", "ANIDLG_QST", 100},
};

// Design geometry.
constexpr int kTextLeft = 66;
constexpr int kTextTop = 8;
// Client width minus text width (339 - 270 = 69) is the room LayOut keeps beside the text area
// when it picks the text width.
constexpr int kDesignClientWidth = 339;
constexpr int kDesignTextWidth = 270;
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 22;
// Lower bounds LayOut puts on the text area: at least 330 wide and 30 high.
constexpr int kMinTextWidth = 330;
constexpr int kMinTextHeight = 30;
// Room kept beside the dialog's client area on the screen for the window's frame and title.
constexpr int kFrameRoom = 48;
// How far back from a cut a tag or an entity that the cut would split may start.
constexpr qsizetype kLongestTag = 200;
constexpr qsizetype kLongestEntity = 10;

// Falls back to DejaVu Sans when the wanted family is not installed.
QString PresentFont(const QString& Wanted)
{
    return QFontDatabase::hasFamily(Wanted) ? Wanted : QStringLiteral("DejaVu Sans");
}

// Buttons are a fixed 65 x 22. They take focus from Tab and from clicks, and they do not become
// the default button when focused.
QPushButton* MakeButton(QWidget* Parent, const QString& Caption, const char* Name)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setFocusPolicy(Qt::StrongFocus);
    Button->setAutoDefault(false);
    Button->resize(kButtonWidth, kButtonHeight);
    return Button;
}

}  // namespace

// Maps the message alignment to the HTML renderer's flags. Left alignment adds no flag.
unsigned MsgAlignFlags(TMsgAlign Align)
{
    switch (Align) {
    case maCenter: return htCenter;
    case maRight: return htRight;
    case maLeft: break;
    }
    return 0;
}

// Takes 75% of the monitor width, caps it at 600 and subtracts Room. For example, 1920 gives 600 -
// 69 = 531, and 640 gives 480 - 69 = 411. The long long product keeps very wide monitors from
// overflowing.
int AniDialogTextWidth(int MonitorWidth, int Room)
{
    const int MaxWidth = std::min(static_cast<int>(static_cast<long long>(MonitorWidth) * 75 / 100), 600);
    return MaxWidth - Room;
}

// A text of up to kMaxAniDialogChars comes back unchanged. A longer one is cut and followed by a
// closing tag and an italic note giving the limit. If the last kept unit is a high surrogate, the
// cut moves back one so a surrogate pair stays whole.
QString AniDialogText(const QString& Text)
{
    if (Text.size() <= kMaxAniDialogChars)
        return Text;
    qsizetype Length = kMaxAniDialogChars;
    if (Text.at(Length - 1).isHighSurrogate())
        --Length;
    // A "<" or "&" near the end that its ">" or ";" does not follow starts a tag or an entity
    // that the cut would split: the cut goes before it.
    const auto CutBefore = [&](QLatin1Char Open, QLatin1Char Close, qsizetype Longest) {
        const QStringView Kept = QStringView(Text).left(Length);
        const qsizetype At = Kept.lastIndexOf(Open);
        // Example: Length 1000, last '<' at 950 and last '>' at 900 give 50 <= 200 with 950 > 900,
        // so the cut moves to 950. A '>' at 960 would leave the cut where it was. When no closing
        // sign exists, lastIndexOf gives -1, so any opener within reach counts.
        if (At >= 0 && Length - At <= Longest && At > Kept.lastIndexOf(Close))
            Length = At;
    };
    CutBefore(QLatin1Char('<'), QLatin1Char('>'), kLongestTag);
    // The entity check runs on the length the tag check may already have shortened.
    CutBefore(QLatin1Char('&'), QLatin1Char(';'), kLongestEntity);
    return Text.left(Length)
        + QStringLiteral("</plaintext><br><br><i>Zpráva je delší než %1 znaků, zobrazen je jen "
                         "její začátek.</i>")
              .arg(FormatNumber(double(kMaxAniDialogChars), 0, false));
}

// The timer advances the frame cyclically and repaints.
TFrameAnimation::TFrameAnimation(QWidget* Parent)
    : QWidget(Parent)
    , FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (FrameCount() > 0) {
            // With 4 frames the sequence is 0, 1, 2, 3, 0, and so on.
            FFrame = (FFrame + 1) % FrameCount();
            update();
        }
    });
}

// Restarts at the first frame and keeps the frame width at least 1. Setting the interval does not
// start the timer; Start does that.
void TFrameAnimation::SetStrip(const QImage& Strip, int FrameWidth, int Interval)
{
    FStrip = Strip;
    FFrameWidth = std::max(FrameWidth, 1);
    FFrame = 0;
    FTimer->setInterval(Interval);
    update();
}

void TFrameAnimation::Start()
{
    // A strip with a single frame is drawn still and never ticks.
    if (FrameCount() > 1) {
        FTimer->start();
    }
}

void TFrameAnimation::Stop() { FTimer->stop(); }

void TFrameAnimation::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    // Raised border: highlight on the top and left, shadow on the bottom and right.
    const QRect Outline = rect().adjusted(0, 0, -1, -1);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(Outline.topLeft(), Outline.topRight());
    Painter.drawLine(Outline.topLeft(), Outline.bottomLeft());
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(Outline.bottomLeft(), Outline.bottomRight());
    Painter.drawLine(Outline.topRight(), Outline.bottomRight());
    if (FrameCount() > 0) {
        // Frame n is the column FFrameWidth wide starting at n * FFrameWidth, drawn centred. For
        // example, frame 2 of width 32 covers x 64 to 95 and sits at x (50 - 32) / 2 = 9 in a
        // 50-wide widget.
        const QRect Source(FFrame * FFrameWidth, 0, FFrameWidth, FStrip.height());
        Painter.drawImage(QPoint((width() - FFrameWidth) / 2, (height() - FStrip.height()) / 2),
            FStrip, Source);
    }
}

// The text area: draws the message with the renderer. A text taller than the area scrolls with
// a scroll bar at the area's right edge (and the mouse wheel).
class TAniDialog::TTextArea : public QWidget
{
public:
    // The scroll bar stays hidden until Place finds the text taller than the area.
    explicit TTextArea(TAniDialog* Dialog)
        : QWidget(Dialog)
        , FDialog(Dialog)
        , FScrollBar(new QScrollBar(Qt::Vertical, this))
    {
        setObjectName(QStringLiteral("PaintBox"));
        FScrollBar->setObjectName(QStringLiteral("PaintBoxScrollBar"));
        FScrollBar->hide();
        connect(FScrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
    }

    int ScrollBarWidth() const { return FScrollBar->sizeHint().width(); }

    // Places the area; a text taller than Height (TextHeight) scrolls, from its top.
    void Place(int Left, int Top, int Width, int Height, int TextHeight, int LineHeight)
    {
        setGeometry(Left, Top, Width, Height);
        const bool Scrolls = TextHeight > Height;
        FScrollBar->setVisible(Scrolls);
        FScrollBar->setGeometry(Width - ScrollBarWidth(), 0, ScrollBarWidth(), Height);
        // Example: a 900-high text in a 700-high area scrolls from 0 to 200, a page step being the
        // area's height and a single step one text line.
        FScrollBar->setRange(0, Scrolls ? TextHeight - Height : 0);
        FScrollBar->setPageStep(Height);
        FScrollBar->setSingleStep(LineHeight);
        // Each Place starts the text at its top.
        FScrollBar->setValue(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        Painter.setFont(FDialog->TextFont());
        Painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics Metrics(Painter.font(), this);
        // The text wraps left of the scroll bar while the bar is shown.
        const int Right = width() - (FScrollBar->isVisibleTo(this) ? ScrollBarWidth() : 0);
        THtmlRect Rect {
            0, Metrics.ascent() + FDialog->FYOffset - FScrollBar->value(), Right, height()};
        DrawHTMLText(Painter, FDialog->FText, Rect, MsgAlignFlags(FDialog->FAlign), 1.0, 0, 0);
    }

    void wheelEvent(QWheelEvent* Event) override
    {
        // The wheel scrolls only when the scroll bar is shown. Its valueChanged then repaints the
        // area.
        if (FScrollBar->isVisibleTo(this))
            QApplication::sendEvent(FScrollBar, Event);
    }

private:
    TAniDialog* FDialog;
    QScrollBar* FScrollBar;  // child
};

// Sets up the window with a title bar and close button only, kept on top. The positions set here
// are design values that Prepare and LayOut replace.
TAniDialog::TAniDialog(QWidget* Parent)
    : QDialog(Parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
    , FAnimation(new TFrameAnimation(this))
    , FPaintBox(new TTextArea(this))
    , FShowNext(new TcrCheckBox(QStringLiteral("Příště nezobrazovat"), this))
    , FOKBtn(MakeButton(this, QStringLiteral("Ok"), "OKBtn"))
    , FNoBtn(MakeButton(this, QStringLiteral("Ne"), "NoBtn"))
    , FCancelBtn(MakeButton(this, QStringLiteral("Zrušit"), "CancelBtn"))
    , FCountDownTimer(new QTimer(this))
{
    // FormCreate
    FVerdanaFont = PresentFont(QStringLiteral("Verdana"));
    FTahomaFont = PresentFont(QStringLiteral("Tahoma"));
    QFont WindowFont(FTahomaFont);
    WindowFont.setPointSize(8);
    setFont(WindowFont);
    // OK and No get bold captions.
    for (QPushButton* Button : {FOKBtn, FNoBtn}) {
        QFont Bold = Button->font();
        Bold.setBold(true);
        Button->setFont(Bold);
    }
    setBackgroundRole(QPalette::Button);
    FAnimation->setObjectName(QStringLiteral("Animation"));
    FAnimation->setGeometry(10, 10, 50, 50);
    FPaintBox->setGeometry(kTextLeft, kTextTop, kDesignTextWidth, 30);
    FShowNext->setObjectName(QStringLiteral("chbShowNext"));
    FShowNext->move(74, 46);
    FShowNext->hide();
    FOKBtn->move(139, 44);
    FNoBtn->move(206, 44);
    FCancelBtn->move(271, 44);
    FOKBtn->setIcon(SharedImage(1));
    FNoBtn->setIcon(SharedImage(638));
    FCancelBtn->setIcon(SharedImage(2));
    FCountDownTimer->setInterval(1000);
    // Design size only; LayOut fixes the real size.
    resize(kDesignClientWidth, 71);

    connect(FOKBtn, &QPushButton::clicked, this, &TAniDialog::OKBtnClick);
    connect(FNoBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(FCancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The check box reports clicks through its OnClick callback rather than a Qt signal.
    FShowNext->OnClick = [this](QObject*) { ShowNextClick(); };
    connect(FCountDownTimer, &QTimer::timeout, this, &TAniDialog::CountDownTimerTimer);
}

QFont TAniDialog::TextFont() const
{
    QFont Font(FVerdanaFont);
    Font.setPointSize(8);
    return Font;
}

// Must run before the dialog is shown. The title is the caller's or, when that is empty, the
// kind's default, with two leading spaces. The strip is split into 32-pixel frames. If its
// resource does not load, the animation keeps whatever strip it had.
void TAniDialog::Prepare(TAniDialogType Typ, const QString& Nadpis, const QString& Zprava,
    TMsgAlign Align, int CountDown, bool ChkVisible, bool DisableNoWhenChecked)
{
    FTyp = Typ;
    FAlign = Align;
    FText = AniDialogText(Zprava);
    FCountDown = CountDown;
    FDisableNoWhenChecked = DisableNoWhenChecked;
    FShowNext->setVisible(ChkVisible);
    const TKindInfo& Info = KindInfo[Typ];
    setWindowTitle(QStringLiteral("  ")
        + (Nadpis.isEmpty() ? QString::fromUtf8(Info.Title) : Nadpis));

    QImage Strip;
    if (LoadResourceBitmap(QString::fromLatin1(Info.Animation), Strip)) {
        FAnimation->SetStrip(Strip, 32, Info.Interval);
    }
    FOKBtn->setVisible(true);
    // OK is always shown, No only for dtTSQ, and Cancel for dtQST and dtTSQ.
    FNoBtn->setVisible(Typ == dtTSQ);
    FCancelBtn->setVisible(Typ == dtQST || Typ == dtTSQ);
    // Relies on every kind up to dtATT preceding the question kinds in the enum.
    if (Typ <= dtATT) {
        FOKBtn->setIcon(SharedImage(3));
    }
    if (Typ == dtQST || Typ == dtTSQ) {
        FOKBtn->setText(QStringLiteral("Ano"));
    }
    if (Typ == dtQST) {
        FCancelBtn->setText(QStringLiteral("Ne"));
    }
    // A countdown makes OK show the seconds left and widens it by 20 pixels for that text.
    if (CountDown > 0) {
        FOKBtn->setText(QStringLiteral("Ok - %1 s").arg(FCountDown));
        FOKBtn->resize(FOKBtn->width() + 20, FOKBtn->height());
    }
    // Comes last because the layout reads the button visibility and widths set above.
    LayOut();
}

void TAniDialog::LayOut()
{
    const QFontMetrics Metrics(TextFont(), FPaintBox);
    const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const int MonitorWidth = Screen != nullptr ? Screen->geometry().width() : 1024;
    const int TextWidth = AniDialogTextWidth(MonitorWidth, kDesignClientWidth - kDesignTextWidth);
    // The text area is at most as high as the screen leaves beside the dialog's other parts.
    const int ScreenHeight = Screen != nullptr ? Screen->availableGeometry().height() : 768;
    // Example: 768 available - 48 - (8 + 22 + 9) leaves 681 for the text, but never less than 30.
    // Without a screen, 1024 x 768 is assumed.
    const int MaxHeight = std::max(
        ScreenHeight - kFrameRoom - (kTextTop + FOKBtn->height() + 9), kMinTextHeight);

    QImage Scratch(1, 1, QImage::Format_ARGB32);
    QPainter Painter(&Scratch);
    Painter.setFont(TextFont());
    const auto Measure = [&](int Right) {
        THtmlRect Measured {0, Metrics.ascent(), Right, 0};
        // With htMeasure the renderer fills the rectangle's extent; the descent is then added to
        // the bottom.
        DrawHTMLText(Painter, FText, Measured, MsgAlignFlags(FAlign) | htMeasure, 1.0, 0, 0);
        Measured.Bottom += Metrics.descent();
        return Measured;
    };
    THtmlRect Measured = Measure(TextWidth);
    // A text too tall for the screen scrolls: it is laid out again beside the scroll bar.
    const int ScrollBar = Measured.Bottom > MaxHeight ? FPaintBox->ScrollBarWidth() : 0;
    if (ScrollBar > 0)
        Measured = Measure(TextWidth - ScrollBar);
    Painter.end();

    int Width = std::max(Measured.Right, kMinTextWidth);
    if (FShowNext->isVisibleTo(this)) {
        // The check box stands left of the buttons: the row is made wide enough for both.
        int Buttons = -2;
        for (QPushButton* Button : {FCancelBtn, FNoBtn, FOKBtn}) {
            Buttons += Button->isVisibleTo(this) ? Button->width() + 2 : 0;
        }
        Width = std::max(Width, 74 + FShowNext->sizeHint().width() + 4 + Buttons - kTextLeft);
    }
    // The scroll bar's width is added so the text keeps its measured width beside the bar.
    Width += ScrollBar;
    const int Height = std::clamp(Measured.Bottom, kMinTextHeight, MaxHeight);
    // Centres a text shorter than the minimum height. For example, a measured 20 in a 30-high area
    // gives an offset of 5.
    FYOffset = std::max(Height - Measured.Bottom, 0) / 2;
    FPaintBox->Place(kTextLeft, kTextTop, Width, Height, Measured.Bottom, Metrics.height());
    const int ClientWidth = kTextLeft + Width + 4;
    const int ClientHeight = kTextTop + Height + FOKBtn->height() + 9;
    // The client area is 66 + Width + 4 wide and 8 + Height + button height + 9 high, and the user
    // cannot resize it.
    setFixedSize(ClientWidth, ClientHeight);

    // One row of buttons, right-aligned with the text area; a hidden button's place is taken by
    // the button to its left.
    const int Top = kTextTop + Height + 5;
    const int Right = kTextLeft + Width;
    int Edge = Right;
    // Places buttons from right to left: Cancel at the right edge, then No, then OK, each 2 pixels
    // apart.
    for (QPushButton* Button : {FCancelBtn, FNoBtn, FOKBtn}) {
        if (Button->isVisibleTo(this)) {
            Button->move(Edge - Button->width(), Top);
            Edge -= Button->width() + 2;
        }
    }
    // Keeps the check box at x 74, 5 pixels below the buttons' top.
    FShowNext->move(74, FOKBtn->y() + 5);
}

// Every show focuses OK and starts the animation, and starts the countdown when one was asked for.
void TAniDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FOKBtn->setFocus();
    FAnimation->Start();
    if (FCountDown > 0) {
        FCountDownTimer->start();
    }
}

TModalResult TAniDialog::Execute(TAniDialogType Typ, const QString& Nadpis, const QString& Zprava,
    TMsgAlign Align, int CountDown, bool ChkVisible, bool DisableNoWhenChecked, bool& ChkChecked)
{
    // An empty message shows nothing and answers mrNone.
    if (Zprava.isEmpty()) {
        return mrNone;
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    Prepare(Typ, Nadpis, Zprava, Align, CountDown, ChkVisible, DisableNoWhenChecked);
    const auto Result = static_cast<TModalResult>(WaitForDialog(*this));
    // ChkChecked is false whenever the check box was hidden.
    ChkChecked = ChkVisible && FShowNext->isChecked();
    FCountDownTimer->stop();
    FAnimation->Stop();
    // The empty strip drops the image until the next Prepare.
    FAnimation->SetStrip(QImage(), 32, 100);
    QApplication::restoreOverrideCursor();
    return Result;
}

// Closing the window some other way, such as with the close button, counts as Cancel.
void TAniDialog::reject() { done(mrCancel); }

void TAniDialog::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        done(mrCancel);
        return;
    }
    // In a question dialog, A or a answers Yes and N or n answers No, matching the "Ano" and "Ne"
    // captions.
    if (FTyp == dtQST) {
        const QString Text = Event->text();
        if (Text == QLatin1String("A") || Text == QLatin1String("a")) {
            done(mrOk);
            return;
        }
        if (Text == QLatin1String("N") || Text == QLatin1String("n")) {
            done(mrCancel);
            return;
        }
    }
    QDialog::keyPressEvent(Event);
}

// OK answers mrYes when No is shown (dtTSQ) and mrOk otherwise.
void TAniDialog::OKBtnClick() { done(FNoBtn->isVisibleTo(this) ? mrYes : mrOk); }

void TAniDialog::ShowNextClick()
{
    // With DisableNoWhenChecked, checking the box disables the Cancel button, which a dtQST dialog
    // labels "Ne".
    FCancelBtn->setEnabled(!(FDisableNoWhenChecked && FShowNext->isChecked()));
}

void TAniDialog::CountDownTimerTimer()
{
    // Example: a countdown of 5 shows 4, 3, 2, 1 and 0 at one-second ticks, then closes the
    // dialog. Running out answers mrCancel, not OK.
    --FCountDown;
    FOKBtn->setText(QStringLiteral("Ok - %1 s").arg(FCountDown));
    if (FCountDown <= 0) {
        FCountDownTimer->stop();
        done(mrCancel);
    }
}

// Builds a dialog on the stack for one call; it is destroyed on return. Carriage returns become
// HTML line breaks. Execute pushes its own arrow cursor inside this one, and each push has its own
// restore.
TModalResult ShowAniDialog(TAniDialogType Kind, TMsgAlign Align, const QString& Title,
    const QString& Text, int CountDown, bool ChkVisible, bool DisableNoWhenChecked,
    bool& ChkChecked)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TAniDialog Dialog;
    QString Message = Text;
    Message.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    const TModalResult Result = Dialog.Execute(
        Kind, Title, Message, Align, CountDown, ChkVisible, DisableNoWhenChecked, ChkChecked);
    QApplication::restoreOverrideCursor();
    return Result;
}
