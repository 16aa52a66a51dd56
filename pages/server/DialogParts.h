#pragma once
#include <QString>

class QLayout;
class QToolButton;
class QWidget;

// A button of the server page's dialogs named Name, with the shared button image Image: with a
// Caption, a raised button with the text beside the image (OK, Zavřít); without, a flat image
// button (the list's tools). Hint is its tool tip. Owned by Parent.
QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// Lays out a form dialog: Fields at the top, OkBtn and CancelBtn at the bottom right, the free
// height between them.
void LayOutFormDialog(QWidget* Dialog, QLayout* Fields, QToolButton* OkBtn, QToolButton* CancelBtn);
