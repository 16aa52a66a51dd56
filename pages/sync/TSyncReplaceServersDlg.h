#pragma once
#include "pages/sync/SyncTypes.h"
#include "ui/forms/TxForm.h"

#include <cstdint>

class QToolButton;
class TcrComboEdit;

// Asks for the old and the new identifier of a server whose identifier changed ("Záměna
// serverů"); each editor's button picks the server from the list. Makes no server call.
class TSyncReplaceServersDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the dialog over Owner (none: the active modal window) with both identifiers; on OK
    // both are read back (a text that is no number gives 0) and the result is true. OK is
    // refused while either identifier is 0.
    static bool Execute(std::uint32_t& OldServerId, std::uint32_t& NewServerId, const TSyncServerLicences& Servers,
        QWidget* Owner = nullptr);

    TSyncReplaceServersDlg(std::uint32_t OldServerId, std::uint32_t NewServerId, const TSyncServerLicences& Servers,
        QWidget* Owner = nullptr);

    std::uint32_t OldServerId() const;
    std::uint32_t NewServerId() const;

    void OkBtnClick();

private:
    void PickServer(TcrComboEdit& Edit, const QString& Caption);

    TSyncServerLicences FServers;
    TcrComboEdit* FOldServerIdEdi = nullptr;
    TcrComboEdit* FNewServerIdEdi = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
