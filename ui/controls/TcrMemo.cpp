#include "ui/controls/TcrMemo.h"

#include "foundation/TextForms.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The user state of a block that continues the line of the block before it: a piece of a line
// longer than kMaxDrawnText.
constexpr int kContinuedLine = 1;

bool IsBlockSeparator(QChar Character)
{
    // The characters at which Qt's plain text starts a new block.
    return Character == QLatin1Char('\n') || Character == QLatin1Char('\r') || Character == QChar::ParagraphSeparator
        || Character == QChar(0xFDD0) || Character == QChar(0xFDD1);
}

// The text a memo shows: its lines in pieces of at most kMaxDrawnText characters, one per block,
// and for each block whether it continues the line before.
struct TShownText
{
    QString Text;
    std::vector<bool> Continues;
    bool Cut = false;  // stopped at the bound

    // Adds Line, which starts at LineStart of the value, in pieces while they lie within the
    // value's first Bound characters; false at the first that would not.
    bool AddLine(QStringView Line, qsizetype LineStart, qsizetype Bound)
    {
        qsizetype From = 0;
        do {
            qsizetype Length = std::min(Line.size() - From, kMaxDrawnText);
            if (From + Length < Line.size() && Line.at(From + Length - 1).isHighSurrogate())
                --Length;
            if (LineStart + From + Length > Bound) {
                Cut = true;
                return false;
            }
            if (!Continues.empty())
                Text += QLatin1Char('\n');
            Text += Line.mid(From, Length);
            Continues.push_back(From > 0);
            From += Length;
        } while (From < Line.size());
        return true;
    }
};

TShownText ShownText(const QString& Value, qsizetype Bound)
{
    TShownText Shown;
    const qsizetype Expected = std::min(Value.size(), Bound);
    Shown.Text.reserve(Expected + Expected / kMaxDrawnText + 1);
    qsizetype Start = 0;
    for (qsizetype Index = 0; Index <= Value.size(); ++Index) {
        if (Index < Value.size() && !IsBlockSeparator(Value.at(Index)))
            continue;
        if (!Shown.AddLine(QStringView(Value).mid(Start, Index - Start), Start, Bound))
            break;
        if (Index + 1 < Value.size() && Value.at(Index) == QLatin1Char('\r') && Value.at(Index + 1) == QLatin1Char('\n'))
            ++Index;
        Start = Index + 1;
    }
    if (Shown.Cut) {
        Shown.Text += QStringLiteral("\n… Text je delší než %1 znaků, zobrazen je jen jeho začátek.")
                          .arg(FormatNumber(double(Bound), 0, false));
        Shown.Continues.push_back(false);
    }
    return Shown;
}

}  // namespace

TcrMemo::TcrMemo(QWidget* Parent)
    : QPlainTextEdit(Parent)
    , FFrame(new TFlatFrame(this))
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(kFlatFrameWidth, kFlatFrameWidth, kFlatFrameWidth, kFlatFrameWidth);
    QFont Font = font();
    Font.setFamily(QStringLiteral("Verdana"));
    setFont(Font);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FShowing)
            FTextShown = false;
        FireEvent(OnChange, this);
    });
}

void TcrMemo::SetIndicateAsRequired(bool Value)
{
    if (FIndicateAsRequired == Value)
        return;
    FIndicateAsRequired = Value;
    FFrame->SetRequired(Value);
}

QColor TcrMemo::Color() const
{
    return FlatFillColor(FFrame->State());
}

void TcrMemo::setPlainText(const QString& Text)
{
    if (FTextShown && Text == FText)
        return;
    FText = Text;
    ShowText();
}

void TcrMemo::ShowText()
{
    const TShownText Shown
        = ShownText(FText, isReadOnly() ? kMaxShownText : std::numeric_limits<qsizetype>::max());
    FShowing = true;
    QPlainTextEdit::setPlainText(Shown.Text);
    FShowing = false;
    FTextShown = true;
    // A maximum block count may have dropped the first blocks.
    auto Index = Shown.Continues.size() - std::min<std::size_t>(Shown.Continues.size(), document()->blockCount());
    for (QTextBlock Block = document()->begin(); Block.isValid() && Index < Shown.Continues.size();
         Block = Block.next(), ++Index) {
        if (Shown.Continues[Index])
            Block.setUserState(kContinuedLine);
    }
}

QString TcrMemo::toPlainText() const
{
    if (FTextShown)
        return FText;
    QString Text;
    for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next()) {
        if (Block != document()->begin() && Block.userState() != kContinuedLine)
            Text += QLatin1Char('\n');
        Text += Block.text();
    }
    return Text;
}

void TcrMemo::appendPlainText(const QString& Text)
{
    QStringList Lines = Text.split(QLatin1Char('\n'));
    for (QString& Line : Lines)
        Line = DrawnText(Line);
    QPlainTextEdit::appendPlainText(Lines.join(QLatin1Char('\n')));
}

QStringList TcrMemo::Lines() const
{
    return toPlainText().split(QLatin1Char('\n'));
}

void TcrMemo::SetLines(const QStringList& Value)
{
    setPlainText(Value.join(QLatin1Char('\n')));
}

bool TcrMemo::event(QEvent* Event)
{
    if (Event->type() == QEvent::ReadOnlyChange) {
        FFrame->SetReadOnly(isReadOnly());
        // Only a read-only memo shows a long text in part.
        if (FTextShown && FText.size() > kMaxShownText)
            ShowText();
    }
    const bool Result = QPlainTextEdit::event(Event);
    if (Event->type() == QEvent::Paint) {
        QPainter Painter(this);
        FFrame->Paint(Painter);
    }
    return Result;
}

void TcrMemo::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        // Not ours: the dialog's cancel takes it.
        Event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}
