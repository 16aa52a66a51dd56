/*
 * Builds the small widgets the pages share: tool and push buttons with shared images, bold labels
 * and a design font. It also recolours a widget's text and defers a read until the current action
 * has finished. Each builder names the widget after Name so it can be found by object name.
 */
#include "pages/shared/PageParts.h"

#include "ui/style/AplikRes.h"

#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>

QToolButton* PageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setAutoRaise(true);
    // Without a caption the button shows its image alone, so an empty text leaves no gap beside
    // the icon.
    Button->setToolButtonStyle(Caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    Button->setIcon(SharedImage(Image));
    return Button;
}

QPushButton* ImageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QPushButton(SharedImage(Image), Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setToolTip(Hint);
    return Button;
}

QFont DesignFont(const char* Family, bool Bold)
{
    QFont Font(QString::fromLatin1(Family));
    // Point size 8 is fixed; only the family and weight come from the caller.
    Font.setPointSize(8);
    Font.setBold(Bold);
    return Font;
}

QLabel* BoldLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(QString::fromLatin1(Name));
    // Plain text keeps markup-like characters in Text from being rendered as rich text.
    Label->setTextFormat(Qt::PlainText);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

void SetTextColor(QWidget& Widget, const QColor& Color)
{
    QPalette Palette = Widget.palette();
    // Setting all three roles recolours labels, button captions and input text alike, whatever
    // kind of widget Widget is.
    for (const QPalette::ColorRole Role :
        {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        Palette.setColor(Role, Color);
    Widget.setPalette(Palette);
}

void ReadAfterAction(QWidget* Host, std::function<void()> Read)
{
    // The queued call runs Read later, from Host's event loop, after the current handler has
    // returned rather than inside it.
    QMetaObject::invokeMethod(
        Host, [Host, Read = std::move(Read)] { TlxSession::Read(Host, Read); }, Qt::QueuedConnection);
}
