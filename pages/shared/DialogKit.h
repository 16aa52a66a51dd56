#pragma once
#include "console/TRegistryIniFile.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QToolButton;
class QWidget;
class TcrCustomTreeView;

// Parts of the pages' small dialogs: their flat buttons and the stored layout of their lists.

// A flat button named Name with Caption beside the shared image Image (no caption: the image
// alone) and Hint as its tool tip.
QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// A raised button named Name with Caption beside the shared image Image, Hint (if any) as its
// tool tip, at least MinWidth wide.
QToolButton* RaisedDialogButton(
    QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image, int MinWidth);

// The closing row of a settings dialog: a stretch, then raised "OK" (OkBtn, not connected) and
// "Zrušit" (CancelBtn, which rejects the dialog), each at least 90 wide.
QHBoxLayout* OkCancelRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn);

// The closing row of a dialog: a stretch, then "OK" (OkBtn, not connected) and "Zavřít"
// (CancelBtn, which rejects the dialog).
QHBoxLayout* OkCloseRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn);

// The settings a dialog keeps beside its placement: the form storage's registry key, in which
// each dialog has the section DialogSection (its class name).
TRegistryIniFile DialogSettings();
QString DialogSection(const QDialog& Dialog);

// A dialog keeps the header layout of its list (column order, widths, sort and focused column)
// beside its placement: in the form storage's registry key, in the section named after the
// dialog's class. A store that cannot be read leaves the layout as built; one that cannot be
// written loses it (logged).
void LoadDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree);
void SaveDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree);

// The same for the whole layout: the header and the body (focused and top row, expanded rows and,
// with CheckStates, the check states). A list whose body was never stored keeps its rows as
// built.
void LoadDialogLayout(const QDialog& Dialog, TcrCustomTreeView& Tree, bool CheckStates);
void SaveDialogLayout(const QDialog& Dialog, TcrCustomTreeView& Tree, bool CheckStates);
