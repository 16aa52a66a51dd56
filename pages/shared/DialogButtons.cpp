/*
 * Builds the flat tool buttons of the pages' small dialogs and a closing row of OK and Zavřít. The
 * row is returned without a parent, for the caller to add to the dialog's layout, and OK is left
 * for the caller to connect.
 */
#include "pages/shared/DialogButtons.h"

#include "ui/style/AplikRes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>

QToolButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setToolTip(Hint);
    Button->setAutoRaise(true);
    // Only a captioned button gets text beside its image and a width of at least 75. Without a
    // caption it keeps the tool button's default style, which shows the image alone.
    if (!Caption.isEmpty()) {
        Button->setText(Caption);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Button->setMinimumWidth(75);
    }
    Button->setIcon(SharedImage(Image));
    return Button;
}

QHBoxLayout* OkCloseRow(QDialog& Dialog, QToolButton*& OkBtn, QToolButton*& CancelBtn)
{
    OkBtn = DialogButton(&Dialog, "OkBtn", QStringLiteral("OK"), QString(), 1);
    CancelBtn = DialogButton(&Dialog, "CancelBtn", QStringLiteral("Zavřít"), QString(), 2);
    // Only Zavřít is wired here: it closes the dialog as rejected.
    QObject::connect(CancelBtn, &QToolButton::clicked, &Dialog, &QDialog::reject);
    auto* Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(OkBtn);
    Row->addWidget(CancelBtn);
    return Row;
}
