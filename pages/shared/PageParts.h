#pragma once
#include <QString>

class QColor;
class QFont;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The small controls the pages build their tool rows and captions from.

// A flat tool button named Name with Caption beside the shared image Image (no caption: the
// image alone) and Hint as its tool tip.
QToolButton* PageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// A push button named Name with the shared image Image before Caption and Hint (if any) as its
// tool tip.
QPushButton* ImageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// A label named Name showing Text as plain text in bold.
QLabel* BoldLabel(QWidget* Parent, const char* Name, const QString& Text = QString());
// Draws Widget's text in Color. A label draws with the text role that its background role
// implies, which it takes from the form, so every text role gets the colour.
void SetTextColor(QWidget& Widget, const QColor& Color);

// The width of a list column whose values have one shape: Width, or the width at which Widest
// (the widest value of that shape) shows whole in Font, when that is more. So a value the page's
// design width would cut in this platform's font shows whole.
int ValueColumnWidth(const QFont& Font, const QString& Widest, int Width);
// The widest date and time as the lists show them (DateTimeToStr).
QString WidestDateTimeText();
// A device number of the portable devices (an IMEI in groups) as the lists show it.
inline const QString kWidestDeviceId = QStringLiteral("35-209900-176148-2");
