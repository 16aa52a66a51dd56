/*
 * Makes an edit with a square picker button at its right end. The constructor creates the button,
 * and LayoutButton places it again on each resize, reserving its width as right text margin.
 * AllowUserInput gates typed keys through DropUserInput and inserted text through
 * IsValidInsertion, while changes to enabled and read-only are passed on to the button.
 */
#include "ui/controls/TcrComboEdit.h"

#include "ui/controls/TcrInlineEditButton.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

TcrComboEdit::TcrComboEdit(QWidget* Parent)
    : TcrCustomEdit(Parent)
    , FButton(new TcrInlineEditButton(this))
{
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->SetArrowDirection(adRight);
    // Read-only is checked when the click fires, so this handler stays valid when read-only later
    // changes.
    FButton->OnClick = [this](QObject*) {
        if (!isReadOnly())
            FireEvent(OnButtonClick, this);
    };
    LayoutButton();
}

bool TcrComboEdit::EnabledButton() const
{
    return FButton->isEnabled();
}

void TcrComboEdit::SetEnabledButton(bool Value)
{
    FButton->setEnabled(Value);
}

bool TcrComboEdit::IsValidInsertion(const QString& Text)
{
    // Without AllowUserInput, every paste, drop and middle-button insertion is refused with a beep
    // by the base's insertion paths.
    return FAllowUserInput && TcrCustomEdit::IsValidInsertion(Text);
}

void TcrComboEdit::keyPressEvent(QKeyEvent* Event)
{
    // DropUserInput keeps only the editing keys out, so caret moves, selection, copy, Enter,
    // Escape and Tab still work.
    if (DropUserInput(Event, FAllowUserInput))
        return;
    TcrCustomEdit::keyPressEvent(Event);
}

void TcrComboEdit::resizeEvent(QResizeEvent* Event)
{
    TcrCustomEdit::resizeEvent(Event);
    LayoutButton();
}

void TcrComboEdit::changeEvent(QEvent* Event)
{
    TcrCustomEdit::changeEvent(Event);
    // Enabling the edit re-enables the button even after SetEnabledButton(false).
    if (Event->type() == QEvent::EnabledChange)
        FButton->setEnabled(isEnabled());
    else if (Event->type() == QEvent::ReadOnlyChange)
        FButton->SetAllowClick(!isReadOnly());
}

void TcrComboEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    // Without input and without a PopupMenu, the standard menu with its Paste and Cut is not
    // shown.
    if (FAllowUserInput || PopupMenu())
        TcrCustomEdit::contextMenuEvent(Event);
    else
        Event->accept();
}

void TcrComboEdit::LayoutButton()
{
    // A square inside the outer two rings of the frame; the text ends 3 pixels before it.
    const QRect Client = rect().adjusted(2, 2, -2, -2);
    const int Side = Client.height();
    // For example, a 121 by 21 edit gives a 17-pixel-high Client, so the button is 17 by 17 at x
    // 102 and the right text margin becomes 2 + 18.
    FButton->setGeometry(Client.right() + 1 - Side, Client.top(), Side, Side);
    SetButtonSpace(Side + 1);
}
