/*
 * Builds the buttons and closing rows of the pages' small dialogs, and loads and stores the layout
 * of a dialog's tree list. The layout goes in the registry key of DialogSettings, under the
 * section DialogSection. The two templates own the error policy: loading fails silently and keeps
 * the built layout, while storing logs its failure. The Load calls belong before the dialog is
 * shown and the Save calls when it closes, both on the same tree.
 */
#include "pages/shared/DialogKit.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "pages/shared/PageParts.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>

#include <exception>

namespace {

// A stretch, then OkBtn and CancelBtn; CancelBtn rejects Dialog.
QHBoxLayout* ClosingRow(QDialog& Dialog, QToolButton& OkBtn, QToolButton& CancelBtn)
{
    // Both closing rows share this wiring. Cancel rejects the dialog, while OK is left for the
    // caller to connect to its own check before accepting.
    QObject::connect(&CancelBtn, &QToolButton::clicked, &Dialog, &QDialog::reject);
    auto* Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(&OkBtn);
    Row->addWidget(&CancelBtn);
    return Row;
}

}  // namespace

// Builds on PageButton, which is flat (auto-raised) and image-only when there is no caption. Only
// a captioned button is widened to at least 75.
QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = PageButton(Parent, Name, Caption, Hint, Image);
    if (!Caption.isEmpty())
        Button->setMinimumWidth(75);
    return Button;
}

QToolButton* RaisedDialogButton(
    QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image, int MinWidth)
{
    // Not auto-raised, so the button keeps its frame, and text always sits beside the image. An
    // empty Caption still gets MinWidth.
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setIcon(SharedImage(Image));
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setMinimumWidth(MinWidth);
    return Button;
}

QHBoxLayout* OkCancelRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn)
{
    // Both buttons get the same 90 width so the settings dialogs' OK and Zrušit line up evenly.
    OkBtn = RaisedDialogButton(&Dialog, "OkBtn", QStringLiteral("OK"), QString(), 1, 90);
    CancelBtn = RaisedDialogButton(&Dialog, "CancelBtn", QStringLiteral("Zrušit"), QString(), 2, 90);
    return ClosingRow(Dialog, *OkBtn, *CancelBtn);
}

QHBoxLayout* OkCloseRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn)
{
    OkBtn = DialogButton(&Dialog, "OkBtn", QStringLiteral("OK"), QString(), 1);
    CancelBtn = DialogButton(&Dialog, "CancelBtn", QStringLiteral("Zavřít"), QString(), 2);
    return ClosingRow(Dialog, *OkBtn, *CancelBtn);
}

TRegistryIniFile DialogSettings()
{
    // For an executable whose base name is, for example, "Konzole", the key is
    // "\Software\Konzole\Forms". Each dialog's values sit in one section of it.
    return TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms"));
}

QString DialogSection(const QDialog& Dialog)
{
    // The section is the most derived class name that the meta-object knows. A dialog subclass
    // without its own Q_OBJECT reports its base class name and shares that base's section.
    return QString::fromLatin1(Dialog.metaObject()->className());
}

namespace {

// Runs Load over the dialog's settings; a damaged or unreadable store leaves the layout as built.
template <class F> void LoadLayoutWith(const QDialog& Dialog, F&& Load)
{
    // Any std::exception from opening or reading the store is swallowed, so a broken store never
    // stops the dialog from opening.
    try {
        TRegistryIniFile Ini = DialogSettings();
        Load(Ini, DialogSection(Dialog));
    } catch (const std::exception&) {
    }
}

// Runs Save over the dialog's settings; a store that cannot be written loses the layout (logged).
template <class F> void SaveLayoutWith(const QDialog& Dialog, F&& Save)
{
    try {
        TRegistryIniFile Ini = DialogSettings();
        Save(Ini, DialogSection(Dialog));
    } catch (const std::exception& Error) {
        // Unlike loading, a failed store is logged as an error, with the dialog's section and the
        // exception's text.
        WriteLog(mtErr, QStringLiteral("%1: the list layout was not stored: %2")
                            .arg(DialogSection(Dialog), QString::fromUtf8(Error.what())));
    }
}

}  // namespace

void LoadDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree)
{
    LoadLayoutWith(Dialog, [&](TRegistryIniFile& Ini, const QString& Section) { Tree.LoadHeaderLayout(Ini, Section); });
}

void SaveDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree)
{
    SaveLayoutWith(Dialog, [&](TRegistryIniFile& Ini, const QString& Section) { Tree.SaveHeaderLayout(Ini, Section); });
}

void LoadDialogLayout(const QDialog& Dialog, TcrCustomTreeView& Tree, bool CheckStates)
{
    LoadLayoutWith(Dialog, [&](TRegistryIniFile& Ini, const QString& Section) {
        // The header is always read. The body is read only when the ExpandedNodes value for this
        // tree's object name was stored before.
        Tree.LoadHeaderLayout(Ini, Section);
        // Read without a stored body, the rows would all fold up.
        if (Ini.ValueExists(Section, Tree.objectName() + QStringLiteral("\\ExpandedNodes")))
            Tree.LoadBodyLayout(Ini, Section, CheckStates);
    });
}

void SaveDialogLayout(const QDialog& Dialog, TcrCustomTreeView& Tree, bool CheckStates)
{
    // Stores header and body together, so a later LoadDialogLayout finds ExpandedNodes and
    // restores the body too.
    SaveLayoutWith(Dialog, [&](TRegistryIniFile& Ini, const QString& Section) { Tree.SaveLayout(Ini, Section, CheckStates); });
}
