#pragma once
#include "pages/shared/DialogKit.h"

class QDialog;
class QLayout;
class QToolButton;

// Lays out a form dialog: Fields at the top, the closing row (OkCloseRow: OkBtn and CancelBtn,
// made here) at the bottom right, the free height between them.
void LayOutFormDialog(
    QDialog& Dialog, QLayout* Fields, QToolButton*& OkBtn, QToolButton*& CancelBtn);
