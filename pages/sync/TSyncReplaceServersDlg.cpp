/*
 * Asks for two server ids in editable fields; each field's button can also fill it through
 * TSyncServerSelectDlg. The ids live only as field text. OldServerId and NewServerId parse that
 * text each time through EditId. Execute reads both back after OK, and OkBtnClick refuses while
 * either one parses to 0.
 */
#include "pages/sync/TSyncReplaceServersDlg.h"

#include "pages/shared/DialogKit.h"
#include "pages/sync/SyncTablesModel.h"
#include "pages/sync/SyncTablesWidgets.h"
#include "pages/sync/TSyncServerSelectDlg.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/forms/Messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Trimmed text is parsed; blank or unparsable text gives 0, the same as an entered 0.
std::uint32_t EditId(const TcrComboEdit& Edit)
{
    return SyncServerIdValue(Edit.text().trimmed()).value_or(0);
}

// The keyboard filter admits integer input only. The initial text is the number itself, so an
// initial 0 shows as "0".
TcrComboEdit* IdEdit(QWidget* Parent, const char* Name, std::uint32_t Id)
{
    auto* Edit = new TcrComboEdit(Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->SetAllowUserInput(true);
    Edit->SetKeyboardFilter(kfNumInteger);
    Edit->SetIndicateAsRequired(true);
    Edit->setText(QString::number(Id));
    return Edit;
}

}  // namespace

bool TSyncReplaceServersDlg::Execute(
    std::uint32_t& OldServerId, std::uint32_t& NewServerId, const TSyncServerLicences& Servers, QWidget* Owner)
{
    // The dialog lives on the stack; on cancel both ids are left untouched.
    TSyncReplaceServersDlg Dialog(OldServerId, NewServerId, Servers, Owner ? Owner : QApplication::activeModalWidget());
    if (!Dialog.DoExecute())
        return false;
    OldServerId = Dialog.OldServerId();
    NewServerId = Dialog.NewServerId();
    return true;
}

TSyncReplaceServersDlg::TSyncReplaceServersDlg(
    std::uint32_t OldServerId, std::uint32_t NewServerId, const TSyncServerLicences& Servers, QWidget* Owner)
    : TxForm(Owner)
    , FServers(Servers)
{
    setObjectName(QStringLiteral("SyncReplaceServersDlg"));
    setWindowTitle(QStringLiteral("Záměna serverů"));
    resize(300, 110);

    FOldServerIdEdi = IdEdit(this, "OldServerIdEdi", OldServerId);
    FNewServerIdEdi = IdEdit(this, "NewServerIdEdi", NewServerId);
    FOldServerIdEdi->OnButtonClick
        = [this](QObject*) { PickServer(*FOldServerIdEdi, QStringLiteral("Vyber starý server")); };
    FNewServerIdEdi->OnButtonClick
        = [this](QObject*) { PickServer(*FNewServerIdEdi, QStringLiteral("Vyber nový server")); };
    QHBoxLayout* Buttons = OkCloseRow(*this, FOkBtn, FCancelBtn);
    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });

    auto* Fields = new QFormLayout;
    Fields->addRow(QStringLiteral("Starý server"), FOldServerIdEdi);
    Fields->addRow(QStringLiteral("Nový server"), FNewServerIdEdi);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Fields);
    Layout->addStretch(1);
    Layout->addLayout(Buttons);
}

std::uint32_t TSyncReplaceServersDlg::OldServerId() const
{
    return EditId(*FOldServerIdEdi);
}

std::uint32_t TSyncReplaceServersDlg::NewServerId() const
{
    return EditId(*FNewServerIdEdi);
}

// The selection starts from the field's current id, 0 when the text does not parse. The field is
// rewritten only when Select returns true.
void TSyncReplaceServersDlg::PickServer(TcrComboEdit& Edit, const QString& Caption)
{
    std::uint32_t Id = EditId(Edit);
    if (TSyncServerSelectDlg::Select(Caption, Id, FServers, this))
        Edit.setText(QString::number(Id));
}

void TSyncReplaceServersDlg::OkBtnClick()
{
    // The old id is checked first, so when both are 0 the warning and the focus go to the old
    // field.
    if (OldServerId() == 0) {
        MessageWarning("Číslo starého serveru musí být zadáno!", {}, 0);
        FOldServerIdEdi->setFocus();
        return;
    }
    if (NewServerId() == 0) {
        MessageWarning("Číslo nového serveru musí být zadáno!", {}, 0);
        FNewServerIdEdi->setFocus();
        return;
    }
    accept();
}
