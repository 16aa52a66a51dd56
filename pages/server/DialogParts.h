#pragma once
#include "pages/shared/DialogKit.h"

#include <QString>

class QLayout;
class QToolButton;
class QWidget;

// Lays out a form dialog: Fields at the top, OkBtn and CancelBtn at the bottom right, the free
// height between them.
void LayOutFormDialog(QWidget* Dialog, QLayout* Fields, QToolButton* OkBtn, QToolButton* CancelBtn);
