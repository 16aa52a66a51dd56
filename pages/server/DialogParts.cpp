#include "pages/server/DialogParts.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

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
