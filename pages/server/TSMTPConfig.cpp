/*
 * Edits a copy of the SMTP settings in D, and Execute copies that back to the caller only when
 * DoExecute reports OK. The boxes are filled from D on the first show, and OkBtnClick writes them
 * back. The host is always taken. The port is written only when FPort reports a change, and the
 * security mode only when the combo holds a valid choice.
 */
#include "pages/server/TSMTPConfig.h"

#include "pages/server/DialogParts.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNumericEdit.h"

#include <QFormLayout>
#include <QToolButton>

bool TSMTPConfig::Execute(TSmtpSettings& Cfg, QWidget* Owner)
{
    TSMTPConfig Dialog(Cfg, Owner);
    // On Cancel, Cfg stays exactly as the caller gave it.
    if (!Dialog.DoExecute())
        return false;
    Cfg = Dialog.Settings();
    return true;
}

TSMTPConfig::TSMTPConfig(const TSmtpSettings& Cfg, QWidget* Owner)
    : TxForm(Owner)
    , D(Cfg)
{
    setObjectName(QStringLiteral("SMTPConfig"));
    setWindowTitle(QStringLiteral("Nastavení SMTP protokolu"));
    setFixedSize(598, 149);

    FHostEdi = new TcrEdit(this);
    FHostEdi->setObjectName(QStringLiteral("HostEdi"));
    FPortEdi = new TcrNumericEdit(this);
    FPortEdi->setObjectName(QStringLiteral("PortEdi"));
    FPortEdi->SetNumberType(ntInteger);
    FPortEdi->SetDisplayFormat(ffGeneral);
    // The range 0–65535 matches quint16, so the cast in OkBtnClick cannot wrap.
    FPortEdi->SetMinValue(Variant(0));
    FPortEdi->SetMaxValue(Variant(65535));
    FPortEdi->setMaximumWidth(80);
    FUseTlsEdi = new TcrComboBox(this);
    FUseTlsEdi->setObjectName(QStringLiteral("UseTlsEdi"));
    FUseTlsEdi->SetStyle(csDropDownList);
    FUseTlsEdi->setMinimumWidth(220);

    auto* Fields = new QFormLayout;
    Fields->addRow(QStringLiteral("Host"), FHostEdi);
    Fields->addRow(QStringLiteral("Port"), FPortEdi);
    Fields->addRow(QStringLiteral("Zabezpečení"), FUseTlsEdi);
    Fields->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    Fields->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    LayOutFormDialog(*this, Fields, FOkBtn, FCancelBtn);

    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
}

void TSMTPConfig::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    // Only the first show fills the boxes, so showing the dialog again does not overwrite the
    // user's edits.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TSMTPConfig::FormShow()
{
    FHostEdi->setText(D.Host);
    // Load records the shown port, so Changed can later tell an untouched box from an edited one.
    FPort.Load(*FPortEdi, Variant(int(D.Port)));
    FUseTlsEdi->clear();
    for (const QString& Caption : SmtpUseTLSCaptions)
        FUseTlsEdi->addItem(Caption);
    // The combo is filled before Load selects the stored mode's index.
    FUseTls.Load(*FUseTlsEdi, int(D.UseTLS));
}

void TSMTPConfig::OkBtnClick()
{
    D.Host = FHostEdi->text();
    // An unchanged port keeps D.Port as it was read, even when the box shows it differently.
    if (const std::optional<Variant> Port = FPort.Changed(*FPortEdi))
        D.Port = static_cast<quint16>(FPortEdi->AsInteger());
    // A negative choice, such as a mode with no caption left unchanged, keeps D.UseTLS as it was
    // read.
    if (const int UseTls = FUseTls.Value(*FUseTlsEdi); UseTls >= 0)
        D.UseTLS = static_cast<TSmtpUseTLS>(UseTls);
    accept();
}
