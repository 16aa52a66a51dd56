/*
 * Builds a tool button for a dialog with its icon from SharedImage; a caption puts the text beside
 * the icon, and an empty caption gives a flat, icon-only button.
 */
#include "pages/server/DialogButton.h"

#include "ui/AplikRes.h"

#include <QToolButton>

QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setToolTip(Hint);
    Button->setIcon(SharedImage(Image));
    // Auto-raise is set only for icon-only buttons, so captioned buttons keep their raised look.
    Button->setAutoRaise(Caption.isEmpty());
    if (!Caption.isEmpty()) {
        Button->setText(Caption);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Button->setMinimumWidth(85);
    }
    return Button;
}
