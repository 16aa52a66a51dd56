#pragma once
#include "platform/vtree/VtHeader.h"
#include "ui/style/SystemBeep.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// The captions that Header cuts: those of its visible columns narrower than their captions.
inline QStringList CutCaptions(const TVtHeader& Header)
{
    QStringList Cut;
    for (int Index = 0; Index < Header.Count(); ++Index)
        if (Header.Column(Index).Visible() && Header.Column(Index).Width() < Header.CaptionWidth(Index))
            Cut << Header.Column(Index).Text();
    return Cut;
}

// Counts the beeps of refused input while it exists.
class TBeepCounter
{
public:
    TBeepCounter() { SetBeepFunction([this] { ++FCount; }); }
    ~TBeepCounter() { SetBeepFunction({}); }
    TBeepCounter(const TBeepCounter&) = delete;
    TBeepCounter& operator=(const TBeepCounter&) = delete;
    int Count() const { return FCount; }

private:
    int FCount = 0;
};

// The focus leaves Widget (as when the user tabs away), without depending on a window manager.
inline void LeaveWidget(QWidget* Widget)
{
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Widget, &Out);
}

inline void EnterWidget(QWidget* Widget)
{
    QFocusEvent In(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Widget, &In);
}

// Types Text into Widget one character at a time, as key presses carrying the character (any
// character, not only those with a key of their own).
inline void TypeText(QWidget* Widget, const QString& Text)
{
    for (const QChar Character : Text) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Release);
    }
}

// PNG data of a strip of Count square cells of Size pixels, each filled with its own colour.
inline QByteArray TestStrip(int Count, int Size)
{
    QImage Strip(Count * Size, Size, QImage::Format_ARGB32);
    Strip.fill(Qt::transparent);
    QPainter Painter(&Strip);
    for (int Index = 0; Index < Count; ++Index)
        Painter.fillRect(Index * Size + 2, 2, Size - 4, Size - 4, QColor::fromHsv(Index * 40 % 360, 200, 220));
    Painter.end();
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Strip.save(&Buffer, "PNG");
    return Data;
}

#include <QContextMenuEvent>
#include <QMenu>

// Asks Widget for its context menu as a right click would and answers the menu that opened (it
// is closed again), or nullptr when none opened.
inline QMenu* ContextMenuOpened(QWidget* Widget)
{
    QContextMenuEvent Request(QContextMenuEvent::Mouse, QPoint(2, 2), Widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(Widget, &Request);
    QMenu* Opened = nullptr;
    for (QWidget* Candidate : QApplication::topLevelWidgets())
        if (auto* Menu = qobject_cast<QMenu*>(Candidate); Menu && Menu->isVisible())
            Opened = Menu;
    if (Opened)
        Opened->hide();
    return Opened;
}

#include <QTextBlock>
#include <QTextDocument>

// One word of Length characters (Czech letters, no blank): the text that Qt lays out slowest.
inline QString OneWord(qsizetype Length)
{
    QString Word = QStringLiteral("žluťoučkýKůňÚpělĎábelskéÓdy").repeated(Length / 27 + 1);
    Word.truncate(Length);
    return Word;
}

// The longest block (line) Document holds, in characters: what Qt lays out in one piece.
inline qsizetype LongestBlock(const QTextDocument& Document)
{
    qsizetype Longest = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        Longest = std::max<qsizetype>(Longest, Block.length() - 1);
    return Longest;
}
