#include "pages/shared/DialogKit.h"

#include "console/TRegistryIniFile.h"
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

QString FormsRoot()
{
    return QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms");
}

QString SectionOf(const QDialog& Dialog)
{
    return QString::fromLatin1(Dialog.metaObject()->className());
}

// A stretch, then OkBtn and CancelBtn; CancelBtn rejects Dialog.
QHBoxLayout* ClosingRow(QDialog& Dialog, QToolButton& OkBtn, QToolButton& CancelBtn)
{
    QObject::connect(&CancelBtn, &QToolButton::clicked, &Dialog, &QDialog::reject);
    auto* Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(&OkBtn);
    Row->addWidget(&CancelBtn);
    return Row;
}

}  // namespace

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

void LoadDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree)
{
    try {
        TRegistryIniFile Ini(FormsRoot());
        Tree.LoadHeaderLayout(Ini, SectionOf(Dialog));
    } catch (const std::exception&) {
        // A damaged or unreadable store: the layout as built.
    }
}

void SaveDialogHeaderLayout(const QDialog& Dialog, TcrCustomTreeView& Tree)
{
    try {
        TRegistryIniFile Ini(FormsRoot());
        Tree.SaveHeaderLayout(Ini, SectionOf(Dialog));
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("%1: the list layout was not stored: %2")
                            .arg(SectionOf(Dialog), QString::fromUtf8(Error.what())));
    }
}
