#include "pages/shared/PageParts.h"

#include "foundation/DateTime.h"
#include "ui/style/AplikRes.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

QToolButton* PageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setAutoRaise(true);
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

QLabel* BoldLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(QString::fromLatin1(Name));
    Label->setTextFormat(Qt::PlainText);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

void SetTextColor(QWidget& Widget, const QColor& Color)
{
    QPalette Palette = Widget.palette();
    for (const QPalette::ColorRole Role :
        {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        Palette.setColor(Role, Color);
    Widget.setPalette(Palette);
}

int ValueColumnWidth(const QFont& Font, const QString& Widest, int Width)
{
    constexpr int kCellMargins = 12;  // the text's margins in a cell and the grid line
    return std::max(Width, QFontMetrics(Font).horizontalAdvance(Widest) + kCellMargins);
}

QString WidestDateTimeText()
{
    return DateTimeToStr(EncodeDateTime(2000, 12, 28, 23, 58, 58, 0));
}
