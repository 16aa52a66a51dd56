#pragma once
#include <QColor>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <optional>

class QPainter;
class TBtnImageList;

// The font state of the mini-HTML renderer: face, size in points, styles and colour.
struct THtmlFont
{
    QString Name;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;
    bool operator==(const THtmlFont&) const = default;
};

// What the renderer needs of a surface: its current font, text measuring and drawing on a
// baseline, and icons of the shared button image list.
class THtmlCanvas
{
public:
    virtual ~THtmlCanvas() = default;
    virtual THtmlFont Font() const = 0;
    virtual void SetFont(const THtmlFont& Font) = 0;
    // Width and cell height of Text in the current font.
    virtual QSize TextExtent(const QString& Text) = 0;
    // Draws Text with its baseline at Y, starting at X; returns the drawn width.
    virtual int TextOut(int X, int Y, const QString& Text) = 0;
    // Draws image Index of the button image list with its top-left corner at X, Y.
    virtual void DrawIcon(int Index, int X, int Y) = 0;
};

// A canvas over a painter. Icons come from Images when given (borrowed; may be null).
class TPainterCanvas : public THtmlCanvas
{
public:
    TPainterCanvas(QPainter& Painter, const TBtnImageList* Images);
    THtmlFont Font() const override { return FFont; }
    void SetFont(const THtmlFont& Font) override;
    QSize TextExtent(const QString& Text) override;
    int TextOut(int X, int Y, const QString& Text) override;
    void DrawIcon(int Index, int X, int Y) override;

private:
    QPainter& FPainter;
    const TBtnImageList* FImages;
    THtmlFont FFont;
    std::optional<QFontMetrics> FMetrics;  // of the painter's current font
};

// The font of a painter as the renderer's font state, and back.
THtmlFont HtmlFontOf(const QPainter& Painter);

// A rectangle by its edges, as the renderer takes and returns it.
struct THtmlRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Flags of DrawHTMLText.
enum : std::uint32_t {
    htRight = 1,  // align each line to the right edge
    htCenter = 2,  // centre each line
    htMeasure = 4,  // lay out only, draw nothing
    htDotLeader = 8,  // fill the rest of the last line with dots (not with htRight or htCenter)
    htFixedLineHeight = 16,  // every line advances by the height of "Hy" x leading
    htHangingWord = 32,  // the first word is drawn right-aligned against the left edge
};

// Lays out Text (tags <br> <b> <i> <u> <s> with their closing tags, <font face= size= color=>,
// </font>, <tab=n>, <icon=n>, <plaintext> ... </plaintext>; character entities; line feeds break
// lines) inside Rect from its left, top and right edge with the canvas's font, and draws it
// unless htMeasure is set. The first line's baseline is Rect.Top. On return Rect.Right is the
// largest x reached by a line and Rect.Bottom the last baseline (the top for a blank text); the
// result tells whether that baseline lies at or above the bottom Rect had on entry. The canvas
// font is restored. Malformed markup never fails: unknown tags are ignored, an unterminated "<"
// is text. Every line takes at least one character, so any text ends; the work grows linearly
// with the text.
bool DrawHTMLText(THtmlCanvas& Canvas, const QString& Text, THtmlRect& Rect, std::uint32_t Flags,
    double Leading, int Indent1, int Indent);
// The same on a painter with its font and pen colour; icons come from the calling thread's
// shared resource module when it exists.
bool DrawHTMLText(QPainter& Painter, const QString& Text, THtmlRect& Rect, std::uint32_t Flags,
    double Leading, int Indent1, int Indent);

// The layout engine of DrawHTMLText, one object per call.
class THTMLText
{
public:
    explicit THTMLText(const QString& HTMLstr);

    bool Draw(THtmlCanvas& Canvas, THtmlRect& Rect, std::uint32_t Flags, double Leading,
        int Indent1, int Indent);

    // The tokens (words with their trailing blank, tags) not laid out yet; for tests.
    QStringList Tokens() const;

private:
    enum TTokenKind { tkWord, tkBreak, tkHandled, tkIcon, tkIgnored };

    // A token as a piece of a shared text, so that splitting a long word copies nothing.
    struct TToken
    {
        QString Source;
        qsizetype From = 0;
        qsizetype Length = 0;
        bool Piece = false;  // the rest of a split word: always a word
        QStringView View() const { return QStringView(Source).mid(From, Length); }
        QString Text() const { return View().toString(); }
    };
    void Add(const QString& Text) { FWordTagList.push_back({Text, 0, Text.size(), false}); }

    void CutWords(const QString& Text);
    TTokenKind Recognise(QStringView Token, int& IconIndex);
    void PerformFontTag(const QString& Token);
    // Lays out one line from the front of the token list; false when the tokens are exhausted.
    bool DoLine();
    void DrawLine(int LineStartX, int LastIndex);
    int LineHeight(int TextHeight) const;
    // The extent of a word; a very long word that plainly does not fit in Room is measured by
    // its beginning only.
    QSize MeasureWord(QStringView Word, int Room);
    // How many first characters of a word too wide for the line stay on it: at least one, at
    // most all but one.
    qsizetype SplitLength(QStringView Word, int WordWidth, int Room);
    QString DotLeader();

    std::deque<TToken> FWordTagList;  // tokens not yet laid out, the current line first
    THtmlFont FLineStartFont;
    int FIndent1 = 0;
    int FIndent = 0;
    int FCurLine = 1;
    int FLineEndWordX = 0;
    int FmaxLineEndWordX = 0;
    int FLineWordCount = 0;
    int FWordCount = 0;
    int FThisLineY = 0;
    int FStaticLineHeight = 0;
    double Fppi = 1;
    std::uint32_t FFlags = 0;
    double FLeading = 1;
    THtmlRect FRect;
    THtmlCanvas* FCanvas = nullptr;
    int FTabX = -1;  // the pen position a "<tab=" token asked for; -1 for none
    bool FInPlainTextMode = false;
    bool FLineStartPlainTextMode = false;
    THtmlFont FBaseFont;
    THtmlFont FLastFont;
};
