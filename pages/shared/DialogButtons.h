#pragma once
#include <QString>

class QDialog;
class QHBoxLayout;
class QToolButton;
class QWidget;

// The flat buttons of the pages' small dialogs.

// A flat button named Name with Caption beside the shared image Image (no caption: the image
// alone) and Hint as its tool tip.
QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// The closing row of a dialog: a stretch, then "OK" (OkBtn, not connected) and "Zavřít"
// (CancelBtn, which rejects the dialog).
QHBoxLayout* OkCloseRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn);
