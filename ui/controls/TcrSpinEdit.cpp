/*
 * Adds stepping to the numeric edit. The two inline buttons and the Up and Down keys all go
 * through Step, which reads Value, adds the signed increment and writes the result back through
 * SetValue. LayoutButtons places the buttons at the right inside the frame and reserves their
 * width through SetButtonSpace; it runs at construction, on resize and on a font change.
 * AllowUserInput gates typed insertions, key input and the context menu, while stepping stays
 * available.
 */
#include "ui/controls/TcrSpinEdit.h"

#include "foundation/TextRules.h"
#include "ui/controls/TcrInlineEditButton.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include <cmath>
#include <limits>

TcrSpinEdit::TcrSpinEdit(QWidget* Parent)
    : TcrNumericEdit(Parent)
    , FButtonU(new TcrInlineEditButton(this))
    , FButtonD(new TcrInlineEditButton(this))
{
    FButtonU->setObjectName(QStringLiteral("UpButton"));
    FButtonD->setObjectName(QStringLiteral("DownButton"));
    FButtonU->SetArrowDirection(adDown);
    FButtonD->SetArrowDirection(adUp);
    FButtonU->OnClick = [this](QObject*) { StepUp(); };
    FButtonD->OnClick = [this](QObject*) { StepDown(); };
    LayoutButtons();
}

void TcrSpinEdit::StepUp()
{
    Step(1);
}

void TcrSpinEdit::StepDown()
{
    Step(-1);
}

void TcrSpinEdit::Step(double Sign)
{
    // A read-only edit and a Null value are both left unchanged.
    if (isReadOnly())
        return;
    const Variant Current = Value();
    if (Current.IsNull())
        return;
    // Float edits add the raw increment; integer kinds round it half to even first, so 2.5 steps
    // by 2 and 3.5 steps by 4.
    if (NumberType() == ntFloat) {
        SetValue(Variant(Current.AsDouble() + Sign * FIncrement));
        return;
    }
    // Integer kinds: saturate at the ends of the type so that the text still reads back.
    const double Step = Sign * static_cast<double>(RoundHalfEven(FIncrement));
    const double Low = NumberType() == ntInteger ? std::numeric_limits<std::int32_t>::min()
                                                 : static_cast<double>(std::numeric_limits<std::int64_t>::min());
    const double High = NumberType() == ntInteger ? std::numeric_limits<std::int32_t>::max()
                                                  : static_cast<double>(std::numeric_limits<std::int64_t>::max());
    const std::int64_t Base = Current.AsInt64();
    std::int64_t Result = 0;
    // Comparing in double lets the sum pass the type's range without integer overflow. Example: an
    // ntInteger value of 2147483646 stepped by 5 gives 2147483651, which is at least High, so the
    // result is 2147483647.
    if (static_cast<double>(Base) + Step <= Low)
        Result = NumberType() == ntInteger ? std::numeric_limits<std::int32_t>::min()
                                           : std::numeric_limits<std::int64_t>::min();
    else if (static_cast<double>(Base) + Step >= High)
        Result = NumberType() == ntInteger ? std::numeric_limits<std::int32_t>::max()
                                           : std::numeric_limits<std::int64_t>::max();
    else
        Result = Base + static_cast<std::int64_t>(Step);
    SetValue(Variant(static_cast<long long>(Result)));
}

bool TcrSpinEdit::IsValidInsertion(const QString& Text)
{
    return FAllowUserInput && TcrNumericEdit::IsValidInsertion(Text);
}

void TcrSpinEdit::keyPressEvent(QKeyEvent* Event)
{
    // The Up and Down keys step even when AllowUserInput is off, and the event is accepted so the
    // base edit never sees these keys.
    if (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down) {
        Event->key() == Qt::Key_Up ? StepUp() : StepDown();
        Event->accept();
        return;
    }
    if (DropUserInput(Event, FAllowUserInput))
        return;
    TcrNumericEdit::keyPressEvent(Event);
}

void TcrSpinEdit::resizeEvent(QResizeEvent* Event)
{
    TcrNumericEdit::resizeEvent(Event);
    LayoutButtons();
}

void TcrSpinEdit::changeEvent(QEvent* Event)
{
    TcrNumericEdit::changeEvent(Event);
    switch (Event->type()) {
    case QEvent::EnabledChange:
        // The buttons follow the edit's enabled state.
        FButtonU->setEnabled(isEnabled());
        FButtonD->setEnabled(isEnabled());
        break;
    case QEvent::ReadOnlyChange:
        // Read-only keeps the buttons enabled but stops their clicks, which matches Step ignoring
        // read-only edits.
        FButtonU->SetAllowClick(!isReadOnly());
        FButtonD->SetAllowClick(!isReadOnly());
        break;
    case QEvent::FontChange:
        LayoutButtons();
        break;
    default:
        break;
    }
}

void TcrSpinEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    // Without user input the menu is suppressed unless a PopupMenu is assigned; accepting the
    // event keeps it from reaching the parent.
    if (FAllowUserInput || PopupMenu())
        TcrNumericEdit::contextMenuEvent(Event);
    else
        Event->accept();
}

void TcrSpinEdit::LayoutButtons()
{
    // The buttons sit inside the outer two rings of the frame.
    const QRect Client = rect().adjusted(2, 2, -2, -2);
    // Example: a 21-pixel-high edit gives a 17-high client, halves of 8 and buttons 16 wide. The
    // upper button covers rows 2 to 9 and the lower one rows 11 to 18, so the odd pixel row stays
    // between them.
    const int Half = Client.height() / 2;
    const int ButtonWidth = 2 * Half;
    FButtonU->setGeometry(Client.right() + 1 - ButtonWidth, Client.top(), ButtonWidth, Half);
    FButtonD->setGeometry(
        Client.right() + 1 - ButtonWidth, Client.bottom() + 1 - Half, ButtonWidth, Half);
    // The reserved space is one pixel wider than the buttons, so the text stops short of them.
    SetButtonSpace(ButtonWidth + 1);
}
