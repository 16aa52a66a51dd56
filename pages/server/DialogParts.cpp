/*
 * Builds the closing row first, which creates OkBtn and CancelBtn through the reference
 * parameters, then gives the dialog a vertical layout holding the fields, a stretch and that row.
 */
#include "pages/server/DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

void LayOutFormDialog(
    QDialog& Dialog, QLayout* Fields, QToolButton*& OkBtn, QToolButton*& CancelBtn)
{
    QHBoxLayout* Buttons = OkCloseRow(Dialog, OkBtn, CancelBtn);
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->addLayout(Fields);
    Layout->addStretch(1);
    Layout->addLayout(Buttons);
}
