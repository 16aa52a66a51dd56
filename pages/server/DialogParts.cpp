#include "pages/server/DialogParts.h"

#include "ui/style/AplikRes.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setToolTip(Hint);
    Button->setIcon(SharedImage(Image));
    Button->setAutoRaise(Caption.isEmpty());
    if (!Caption.isEmpty()) {
        Button->setText(Caption);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Button->setMinimumWidth(85);
    }
    return Button;
}

void LayOutFormDialog(QWidget* Dialog, QLayout* Fields, QToolButton* OkBtn, QToolButton* CancelBtn)
{
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(OkBtn);
    Buttons->addWidget(CancelBtn);
    auto* Layout = new QVBoxLayout(Dialog);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->addLayout(Fields);
    Layout->addStretch(1);
    Layout->addLayout(Buttons);
}
