#include "ui/controls/TcrMemo.h"

#include <QKeyEvent>
#include <QPainter>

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
    connect(this, &QPlainTextEdit::textChanged, this, [this] { FireEvent(OnChange, this); });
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
    if (Event->type() == QEvent::ReadOnlyChange)
        FFrame->SetReadOnly(isReadOnly());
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
