#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Where the console's file dialogs start. Each kind of file (a saved server log, the SSL files,
// an exported table list, ...) has a name of its own, under which the folder of the last choice
// is kept in the registry ("\Software\<program>\FileDialogs", one string value per kind).

// The folder a dialog of Kind starts in: the folder last used for Kind while it exists, else the
// user's documents folder while it exists, else the home folder; never the current folder.
QString FileDialogFolder(const QString& Kind);

// Shows Dialog modally (Qt's own dialog, not the platform's) and returns the chosen paths, or
// nothing when it was cancelled. The dialog speaks Czech whatever the machine's locale, as Qt's
// dialog does under a Czech locale with Qt's Czech translation: sizes and dates of change in the
// Czech form, file types with their Czech names ("Složka" for a folder, which Qt's translation
// lacks), and its side bar wide enough for its places. It starts in FileDialogFolder(Kind), or in the folder of
// Preset when Preset is an absolute path whose folder exists; Preset's file name is put into the
// name box. A choice is remembered for Kind: the chosen folder itself in folder mode, else the
// folder of the first chosen file. A registry that cannot be written loses only the memory.
QStringList ExecFileDialog(
    QFileDialog& Dialog, const QString& Kind, const QString& Preset = QString());

// The file to save a file of Kind in, chosen in a dialog made for this choice alone: Qt's own
// dialog parented to Parent, titled Title, named Name (its object name), with one name Filter and
// the default suffix Suffix, run by ExecFileDialog. Empty when it was cancelled. A file dialog
// writes Qt's own state file (QtProject.conf, with the folder it showed) when it goes, so a window
// makes one only when the user asks to save.
QString ExecSaveDialog(QWidget* Parent, const QString& Kind, const QString& Title,
    const QString& Name, const QString& Filter, const QString& Suffix);
