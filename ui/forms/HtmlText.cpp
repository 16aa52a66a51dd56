/*
 * Lays out and draws a small tagged markup (b, i, u, s, font, br, tab, icon, plaintext) inside a
 * rectangle, wrapping words to its width. The constructor turns the text into a list of word and
 * tag tokens. Draw calls DoLine once per line: DoLine measures tokens from the front of that list,
 * changing the canvas font as tags pass, until the line is full; DrawLine then draws the same
 * tokens again from the font saved at the line's start; and the used tokens are erased. Draw gives
 * back the used width and height in the rectangle. TPainterCanvas lets a QPainter serve as the
 * canvas, with a QFontMetrics cache that is kept until the font changes.
 */
#include "ui/forms/HtmlText.h"

#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/Colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Words longer than this are first measured by their beginning: when that alone does not fit,
// the whole word does not either, and a very long word is not measured again for every piece it
// is split into.
constexpr qsizetype kLongWord = 256;
// Font sizes a tag may ask for.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 400;

int RoundInt(double Value) { return static_cast<int>(std::lround(Value)); }

// The value of attribute Name ("size=") of a tag: searched in the lower-cased tag, read from the
// tag as written. A quoted value runs to the next quote or ">", another to a blank or ">".
QString AttributeValue(const QString& Lower, const QString& Tag, const QString& Name)
{
    // The position found in the lower-cased copy is used to read the tag as written, so a value
    // keeps its case; for example, face="Arial" gives Arial. A name that is not there gives an
    // empty value.
    const qsizetype At = Lower.indexOf(Name);
    if (At < 0) {
        return {};
    }
    qsizetype Start = At + Name.size();
    qsizetype End = Start;
    // For example, size="12" and size=12 both give 12; the quotes are not part of the value.
    if (Start < Tag.size() && Tag[Start] == QLatin1Char('"')) {
        ++Start;
        End = Start;
        while (End < Tag.size() && Tag[End] != QLatin1Char('"') && Tag[End] != QLatin1Char('>')) {
            ++End;
        }
    } else {
        while (End < Tag.size() && Tag[End] != QLatin1Char(' ') && Tag[End] != QLatin1Char('>')) {
            ++End;
        }
    }
    return Tag.mid(Start, End - Start);
}

QColor TagColor(const QString& Value)
{
    // A named colour is tried first as written and then with "cl" in front of it. A name that
    // resolves to no valid RGB value gives black.
    std::optional<TColor> Named = IdentToColor(Value);
    if (!Named) {
        Named = IdentToColor(QStringLiteral("cl") + Value);
    }
    if (Named) {
        const QColor Resolved = ColorToRGB(*Named);
        return Resolved.isValid() ? Resolved : QColor(Qt::black);
    }
    bool RedOk = false, GreenOk = false, BlueOk = false;
    // Otherwise the value is read as hex pairs from characters 1–2, 3–4 and 5–6, with the first
    // character skipped; for example, #ff8000 gives 255, 128, 0.
    const int Red = Value.mid(1, 2).toInt(&RedOk, 16);
    const int Green = Value.mid(3, 2).toInt(&GreenOk, 16);
    const int Blue = Value.mid(5, 2).toInt(&BlueOk, 16);
    // Any pair that does not parse, or a value shorter than seven characters, gives black.
    if (!RedOk || !GreenOk || !BlueOk || Value.size() < 7) {
        return Qt::black;
    }
    return QColor(Red, Green, Blue);
}

QFont ToQFont(const QFont& Base, int BaseSize, const THtmlFont& Font)
{
    QFont Result = Base;
    // The family and point size are set only where they differ from Base, so a base font that is
    // sized in pixels keeps that pixel size when the size did not change.
    if (Font.Name != Base.family()) {
        Result.setFamily(Font.Name);
    }
    if (Font.Size != BaseSize) {
        Result.setPointSize(Font.Size);
    }
    Result.setBold(Font.Bold);
    Result.setItalic(Font.Italic);
    Result.setUnderline(Font.Underline);
    Result.setStrikeOut(Font.StrikeOut);
    return Result;
}

int PointSizeOf(const QFont& Font, const QPaintDevice* Device)
{
    // pointSize() is not positive for a font that is sized in pixels, so its pixel size is
    // converted at the device's DPI (96 when the device is missing or reports none). For example,
    // 16 px at 96 dpi gives 12 pt; the result is never below 1.
    if (Font.pointSize() > 0) {
        return Font.pointSize();
    }
    const int Dpi = Device != nullptr && Device->logicalDpiY() > 0 ? Device->logicalDpiY() : 96;
    return std::max(1, RoundInt(Font.pixelSize() * 72.0 / Dpi));
}

}  // namespace

THtmlFont HtmlFontOf(const QPainter& Painter)
{
    // Takes the name, point size, styles and pen colour from the painter, so that tags change the
    // painter's current state rather than a fixed default.
    const QFont& Font = Painter.font();
    THtmlFont Result;
    Result.Name = Font.family();
    Result.Size = PointSizeOf(Font, Painter.device());
    Result.Bold = Font.bold();
    Result.Italic = Font.italic();
    Result.Underline = Font.underline();
    Result.StrikeOut = Font.strikeOut();
    Result.Color = Painter.pen().color();
    return Result;
}

TPainterCanvas::TPainterCanvas(QPainter& Painter, const TBtnImageList* Images)
    : FPainter(Painter)
    , FImages(Images)
    , FFont(HtmlFontOf(Painter))
{
}

void TPainterCanvas::SetFont(const THtmlFont& Font)
{
    // The new font is built on top of the painter's current font, and the pen carries the colour.
    // The cached metrics are dropped because they belong to the old font.
    const QFont Current = FPainter.font();
    FPainter.setFont(ToQFont(Current, PointSizeOf(Current, FPainter.device()), Font));
    FPainter.setPen(Font.Color);
    FFont = Font;
    FMetrics.reset();
}

QSize TPainterCanvas::TextExtent(const QString& Text)
{
    // The metrics are created lazily for the current font and device, and are reused until SetFont
    // is called again.
    if (!FMetrics) {
        FMetrics.emplace(FPainter.font(), FPainter.device());
    }
    return {FMetrics->horizontalAdvance(Text), FMetrics->height()};
}

int TPainterCanvas::TextOut(int X, int Y, const QString& Text)
{
    // Returns the width of the drawn text so that callers can move their X past it.
    FPainter.drawText(QPoint(X, Y), Text);
    return TextExtent(Text).width();
}

void TPainterCanvas::DrawIcon(int Index, int X, int Y)
{
    if (FImages != nullptr) {
        FImages->Draw(FPainter, Index, X, Y, false, true);
    }
}

THTMLText::THTMLText(const QString& HTMLstr)
{
    const qsizetype Length = HTMLstr.size();
    qsizetype Pos = 0;
    // Text before a '<' is cut into words; a tag up to and including its '>' becomes one token. A
    // '<' with no '>' after it makes the rest of the string plain words.
    while (Pos < Length) {
        const qsizetype Open = HTMLstr.indexOf(QLatin1Char('<'), Pos);
        if (Open < 0) {
            CutWords(HTMLstr.mid(Pos));
            break;
        }
        if (Open > Pos) {
            CutWords(HTMLstr.mid(Pos, Open - Pos));
            Pos = Open;
            continue;
        }
        const qsizetype Close = HTMLstr.indexOf(QLatin1Char('>'), Pos);
        if (Close < 0) {
            CutWords(HTMLstr.mid(Pos));
            break;
        }
        Add(HTMLstr.mid(Pos, Close - Pos + 1));
        Pos = Close + 1;
    }
}

void THTMLText::CutWords(const QString& Text)
{
    QString Word;
    // A space stays on the end of the word before it, so "a b" gives "a " and "b". A newline adds
    // the pending word and then a <br> token. A carriage return is dropped.
    for (const QChar Char : Text) {
        if (Char == QLatin1Char(' ')) {
            Word += Char;
            Add(Word);
            Word.clear();
        } else if (Char == QLatin1Char('\n')) {
            Add(Word);
            Add(QStringLiteral("<br>"));
            Word.clear();
        } else if (Char != QLatin1Char('\r')) {
            Word += Char;
        }
    }
    if (!Word.isEmpty()) {
        Add(Word);
    }
}

QStringList THTMLText::Tokens() const
{
    QStringList Result;
    // Returns the texts of the tokens that have not yet been laid out.
    for (const auto& Token : FWordTagList) {
        Result << Token.Text();
    }
    return Result;
}

void THTMLText::PerformFontTag(const QString& Token)
{
    const QString Lower = Token.toLower();
    // The current font is saved before it changes, so that a later </font> returns to it. Only
    // that one font is kept.
    THtmlFont Font = FCanvas->Font();
    FLastFont = Font;
    const QString Face = AttributeValue(Lower, Token, QStringLiteral("face="));
    if (!Face.isEmpty() && Face != Font.Name) {
        Font.Name = Face;
    }
    if (Lower.contains(QLatin1String("size="))) {
        bool Ok = false;
        const int Size = AttributeValue(Lower, Token, QStringLiteral("size=")).toInt(&Ok);
        // An unreadable size falls back to the base font's size; a readable one is clamped to
        // 1..400.
        Font.Size = Ok ? std::clamp(Size, kMinFontSize, kMaxFontSize) : FBaseFont.Size;
    }
    if (Lower.contains(QLatin1String("color="))) {
        Font.Color = TagColor(AttributeValue(Lower, Token, QStringLiteral("color=")));
    }
    FCanvas->SetFont(Font);
}

THTMLText::TTokenKind THTMLText::Recognise(QStringView TokenView, int& IconIndex)
{
    // Reset on every call, so only a tab tag just recognised leaves a tab position for the caller.
    FTabX = -1;
    if (!TokenView.startsWith(QLatin1Char('<'))) {
        return tkWord;
    }
    const QString Token = TokenView.toString();
    const QString Lower = Token.toLower();
    // The plaintext tags are checked before plaintext mode is tested, so that </plaintext> can end
    // the mode. Inside that mode every other tag is treated as a word.
    if (Lower.contains(QLatin1String("<plaintext>"))) {
        FInPlainTextMode = true;
        return tkHandled;
    }
    if (Lower.contains(QLatin1String("</plaintext>"))) {
        FInPlainTextMode = false;
        return tkHandled;
    }
    if (FInPlainTextMode) {
        return tkWord;
    }
    // Matching uses contains, so the order matters: <br> is tested before the style tags, and
    // "<b>" does not match inside "<br>".
    if (Lower.contains(QLatin1String("<br>"))) {
        return tkBreak;
    }
    const struct
    {
        const char* Tag;
        bool THtmlFont::*Style;
        bool On;
    } Styles[] = {
        {"<b>", &THtmlFont::Bold, true},
        {"</b>", &THtmlFont::Bold, false},
        {"<i>", &THtmlFont::Italic, true},
        {"</i>", &THtmlFont::Italic, false},
        {"<u>", &THtmlFont::Underline, true},
        {"</u>", &THtmlFont::Underline, false},
        {"<s>", &THtmlFont::StrikeOut, true},
        {"</s>", &THtmlFont::StrikeOut, false},
    };
    for (const auto& Style : Styles) {
        if (Lower.contains(QLatin1String(Style.Tag))) {
            THtmlFont Font = FCanvas->Font();
            Font.*Style.Style = Style.On;
            FCanvas->SetFont(Font);
            return tkHandled;
        }
    }
    if (Lower.contains(QLatin1String("<font"))) {
        PerformFontTag(Token);
        return tkHandled;
    }
    if (Lower.contains(QLatin1String("</font>"))) {
        FCanvas->SetFont(FLastFont);
        return tkHandled;
    }
    if (Lower.contains(QLatin1String("<tab="))) {
        bool Ok = false;
        const double Value = AttributeValue(Lower, Token, QStringLiteral("tab=")).toDouble(&Ok);
        // Fppi is 1 during Draw, so the tab value is a pixel offset from the left edge; for
        // example, tab=120 with Left 10 places the next token at X 130. Values that are not
        // positive or not below Right are ignored.
        if (Ok && Value > 0 && Value < FRect.Right) {
            FTabX = FRect.Left + RoundInt(Value * Fppi);
        }
        return tkHandled;
    }
    if (Lower.contains(QLatin1String("<icon="))) {
        bool Ok = false;
        // An index that does not parse becomes 0.
        IconIndex = AttributeValue(Lower, Token, QStringLiteral("icon=")).toInt(&Ok);
        if (!Ok) {
            IconIndex = 0;
        }
        return tkIcon;
    }
    // An unknown tag with at least one character between '<' and '>' is skipped. Text such as "<>"
    // is drawn as a word.
    return Token.indexOf(QLatin1Char('>')) >= 2 ? tkIgnored : tkWord;
}

int THTMLText::LineHeight(int TextHeight) const
{
    return RoundInt(TextHeight * FLeading);
}

QSize THTMLText::MeasureWord(QStringView Word, int Room)
{
    // For example, if the first 256 characters measure 2000 px against a room of 500, a
    // 1024-character word is taken as 8000 px wide without measuring it whole.
    if (Word.size() > kLongWord) {
        const QSize Start = FCanvas->TextExtent(Word.left(kLongWord).toString());
        if (Start.width() > Room) {
            // Scaled up from the beginning: enough to know that it does not fit and where to cut.
            const double Width = static_cast<double>(Start.width()) * Word.size() / kLongWord;
            // The cap keeps the scaled width within the range of int.
            return {static_cast<int>(std::min(Width, 1e9)), Start.height()};
        }
    }
    return FCanvas->TextExtent(Word.toString());
}

qsizetype THTMLText::SplitLength(QStringView Word, int WordWidth, int Room)
{
    const qsizetype Length = Word.size();
    // The first guess is the room's share of the word plus 5%. For example, a room of 300, a width
    // of 900 and 60 characters give 21. The guess is clamped to 1..Length-1, and the caller only
    // splits words longer than one character.
    const double Estimate = WordWidth > 0 ? Room / static_cast<double>(WordWidth) * 1.05 * Length : 1;
    qsizetype Count = std::clamp<qsizetype>(static_cast<qsizetype>(std::llround(Estimate)), 1, Length - 1);
    // The first characters at least as wide as the room are taken back one by one; after a few
    // steps by halves, so that a poor estimate costs little.
    for (int Step = 0; Step < 16 && Count > 1; ++Step) {
        if (FCanvas->TextExtent(Word.left(Count).toString()).width() < Room) {
            return Count;
        }
        --Count;
    }
    qsizetype Low = 1;
    qsizetype High = Count;
    // The binary search finds the longest prefix narrower than the room; the midpoint rounds up so
    // that Low always moves. The result is at least 1 even when one character is wider than the
    // room.
    while (Low < High) {
        const qsizetype Middle = (Low + High + 1) / 2;
        if (FCanvas->TextExtent(Word.left(Middle).toString()).width() < Room) {
            Low = Middle;
        } else {
            High = Middle - 1;
        }
    }
    return Low;
}

QString THTMLText::DotLeader()
{
    // For example, with a room of 20, a space 3 px wide and dots 4 px wide, widths go 7, 11, 15,
    // 19, 23 and stop with Dots at 5. The last dot overflowed, so four dots are returned. A
    // negative room gives just a space.
    const int Room = FRect.Right - FLineEndWordX;
    QString Leader = QStringLiteral(" ");
    int Dots = 0;
    // Bounded by the room: every dot is at least one pixel wide on any real font.
    while (FCanvas->TextExtent(Leader).width() <= Room && Dots <= std::max(Room, 0) + 1) {
        Leader += QLatin1Char('.');
        ++Dots;
    }
    return QStringLiteral(" ") + QString(std::max(Dots - 1, 0), QLatin1Char('.'));
}

bool THTMLText::DoLine()
{
    const int LineY = FThisLineY;
    // The first line uses Indent1 and later lines use Indent. The font and plaintext mode at the
    // line's start are saved because measuring changes them, and DrawLine must start from the same
    // state.
    const int LineStartX = FRect.Left + (FCurLine == 1 ? FIndent1 : FIndent);
    FLineEndWordX = LineStartX;
    FLineStartFont = FCanvas->Font();
    FLineStartPlainTextMode = FInPlainTextMode;
    bool Exhausted = false;
    int LastIndex = -1;
    int Index = 0;
    for (;;) {
        const int Count = static_cast<int>(FWordTagList.size());
        if (Index >= Count) {
            Exhausted = true;
            break;
        }
        int IconIndex = 0;
        const TToken& Token = FWordTagList[Index];
        const TTokenKind Kind = Token.Piece ? tkWord : Recognise(Token.View(), IconIndex);
        bool LineEnds = false;
        switch (Kind) {
        case tkBreak:
            LastIndex = Index;
            // A break on an empty line still moves Y down by one line height, using the fixed
            // height or "Hy" measured in the current font. A break that is the last token ends the
            // text.
            if (FLineWordCount == 0) {
                FThisLineY = LineY
                    + ((FFlags & htFixedLineHeight) != 0
                            ? FStaticLineHeight
                            : LineHeight(FCanvas->TextExtent(QStringLiteral("Hy")).height()));
            }
            Exhausted = Index == Count - 1;
            LineEnds = true;
            break;
        case tkWord: {
            // The hanging word is drawn right-aligned to the left edge, outside the rectangle, and
            // removed from the list. It counts as the line's word but adds nothing to the line's
            // width.
            if (FCurLine == 1 && FLineWordCount == 0 && (FFlags & htHangingWord) != 0) {
                if ((FFlags & htMeasure) == 0) {
                    const QString Word = HtmlDecode(TrimText(FWordTagList[Index].Text()));
                    FCanvas->TextOut(FRect.Left - FCanvas->TextExtent(Word).width(), FThisLineY, Word);
                }
                FLineWordCount = 1;
                FWordTagList.erase(FWordTagList.begin() + Index);
                continue;
            }
            QSize Extent = MeasureWord(FWordTagList[Index].View(), FRect.Right - FLineEndWordX);
            if (FLineEndWordX + Extent.width() > FRect.Right) {
                // A word that does not fit ends a line that already has words; it is left for the
                // next line.
                if (FLineWordCount > 0) {
                    LastIndex = Index - 1;
                    LineEnds = true;
                    break;
                }
                TToken& Word = FWordTagList[Index];
                // A lone word wider than the whole line is cut to fit. The rest is inserted as a
                // Piece token, which is always read as a word, so a piece that starts with '<' is
                // never taken for a tag. A one-character word is placed even though it overflows.
                if (Word.Length > 1) {
                    const qsizetype Cut = SplitLength(Word.View(), Extent.width(), FRect.Right - LineStartX);
                    const TToken Rest {Word.Source, Word.From + Cut, Word.Length - Cut, true};
                    Word.Length = Cut;
                    Extent = FCanvas->TextExtent(Word.Text());
                    FWordTagList.insert(FWordTagList.begin() + Index + 1, Rest);
                }
            }
            ++FWordCount;
            ++FLineWordCount;
            FLineEndWordX += Extent.width();
            FmaxLineEndWordX = std::max(FmaxLineEndWordX, FLineEndWordX);
            // Only lines after the first move down. For example, a previous Y of 100, a word 16 px
            // high and leading 1.25 give Y 120. The tallest word wins unless the height is fixed.
            if (FCurLine > 1) {
                if ((FFlags & htFixedLineHeight) != 0) {
                    FThisLineY = LineY + FStaticLineHeight;
                } else {
                    FThisLineY = std::max(FThisLineY, LineY + LineHeight(Extent.height()));
                }
            }
            break;
        }
        case tkIcon:
            ++FWordCount;
            ++FLineWordCount;
            // Each icon takes 16 pixels, matching what DrawLine advances for it.
            FLineEndWordX += 16;
            FmaxLineEndWordX = std::max(FmaxLineEndWordX, FLineEndWordX);
            break;
        case tkHandled:
            // A tab can move the line's end either forwards or backwards.
            if (FTabX >= 0) {
                FLineEndWordX = FTabX;
            }
            break;
        case tkIgnored: break;
        }
        if (LineEnds) {
            break;
        }
        LastIndex = Index;
        if (Index == static_cast<int>(FWordTagList.size()) - 1) {
            // The leader is added after the last token and drawn on this line. It fills the space
            // from the line's end to Right and is not added to the measured width.
            if ((FFlags & htDotLeader) != 0) {
                Add(DotLeader());
                LastIndex = Index + 1;
            }
            Exhausted = true;
            break;
        }
        ++Index;
    }
    if ((FFlags & htMeasure) == 0) {
        DrawLine(LineStartX, LastIndex);
    }
    // The line's tokens are done with; the next line starts at the front.
    FWordTagList.erase(FWordTagList.begin(), FWordTagList.begin() + (LastIndex + 1));
    return !Exhausted;
}

void THTMLText::DrawLine(int LineStartX, int LastIndex)
{
    // Replays the line from the state that DoLine saved, so each token is drawn with the font that
    // it was measured in.
    FCanvas->SetFont(FLineStartFont);
    FInPlainTextMode = FLineStartPlainTextMode;
    int X = LineStartX;
    // For example, with LineStartX 10, Right 210 and a line end at 150, right alignment starts at
    // 70 and centring starts at 40.
    if ((FFlags & htRight) != 0) {
        X = FRect.Right - (FLineEndWordX - LineStartX);
    } else if ((FFlags & htCenter) != 0) {
        X = LineStartX + (FRect.Right - FLineEndWordX) / 2;
    }
    for (int Index = 0; Index <= LastIndex; ++Index) {
        int IconIndex = 0;
        const QString Token = FWordTagList[Index].Text();
        const TTokenKind Kind = FWordTagList[Index].Piece ? tkWord : Recognise(Token, IconIndex);
        if (Kind == tkBreak) {
            break;
        }
        if (Kind == tkWord) {
            X += FCanvas->TextOut(X, FThisLineY, HtmlDecode(Token));
        } else if (Kind == tkIcon) {
            // The icon is drawn one pixel left of X and 14 pixels above the line's Y.
            FCanvas->DrawIcon(IconIndex, X - 1, FThisLineY - 14);
            X += 16;
        } else if (Kind == tkHandled && FTabX >= 0) {
            X = FTabX;
        }
    }
}

bool THTMLText::Draw(THtmlCanvas& Canvas, THtmlRect& Rect, std::uint32_t Flags, double Leading,
    int Indent1, int Indent)
{
    FCanvas = &Canvas;
    FBaseFont = Canvas.Font();
    FLastFont = FBaseFont;
    Fppi = 1;
    FLeading = Leading;
    FIndent1 = Indent1;
    FIndent = Indent;
    FRect = Rect;
    FFlags = Flags;
    // A dot leader is turned off for right-aligned or centred text, where there is no space at the
    // line's end to fill.
    if ((FFlags & htDotLeader) != 0 && (FFlags & (htRight | htCenter)) != 0) {
        FFlags &= ~static_cast<std::uint32_t>(htDotLeader);
    }
    // The fixed line height is "Hy" in the base font, scaled by Leading.
    FStaticLineHeight = LineHeight(Canvas.TextExtent(QStringLiteral("Hy")).height());
    FThisLineY = Rect.Top;
    while (DoLine()) {
        ++FCurLine;
        FLineEndWordX = 0;
        FLineWordCount = 0;
    }
    const int EntryBottom = Rect.Bottom;
    // On return the rectangle holds the widest line end and the final Y. The result is true when
    // that Y did not pass the caller's bottom, that is, when the text fits.
    Rect.Right = FmaxLineEndWordX;
    Rect.Bottom = FThisLineY;
    Canvas.SetFont(FBaseFont);
    return EntryBottom >= FThisLineY;
}

bool DrawHTMLText(THtmlCanvas& Canvas, const QString& Text, THtmlRect& Rect, std::uint32_t Flags,
    double Leading, int Indent1, int Indent)
{
    // Blank text is not parsed: it takes no height and always fits.
    if (TrimText(Text).isEmpty()) {
        Rect.Bottom = Rect.Top;
        return true;
    }
    THTMLText Html(Text);
    return Html.Draw(Canvas, Rect, Flags, Leading, Indent1, Indent);
}

bool DrawHTMLText(QPainter& Painter, const QString& Text, THtmlRect& Rect, std::uint32_t Flags,
    double Leading, int Indent1, int Indent)
{
    const TAplikRes* Resources = AplikRes;
    // Icons come from the application resources' image list; without resources, icon tags take
    // space but draw nothing.
    TPainterCanvas Canvas(Painter, Resources != nullptr ? Resources->Images() : nullptr);
    return DrawHTMLText(Canvas, Text, Rect, Flags, Leading, Indent1, Indent);
}
