#pragma once
#include "pages/sync/SyncTypes.h"
#include "ui/forms/TxForm.h"

#include <cstdint>

class QToolButton;
class TcrTreeView;

// The modal picker of one server of a synchronisation project's server list. Makes no server
// call.
class TSyncServerSelectDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the picker with Caption over Owner (none: the active modal window) with ServerId's
    // row focused; on OK ServerId becomes the chosen server (the one given when no row was
    // chosen) and the result is true.
    static bool Select(const QString& Caption, std::uint32_t& ServerId, const TSyncServerLicences& Servers,
        QWidget* Owner = nullptr);

    TSyncServerSelectDlg(const TSyncServerLicences& Servers, std::uint32_t SelectId, QWidget* Owner = nullptr);

    // The focused row's identifier since the focus last moved; the given one before.
    std::uint32_t SelectId() const { return FSelectId; }

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void TreeDblClick();

    std::uint32_t FSelectId;
    TSyncServerLicences FServers;
    bool FShown = false;
    bool FAutoFocus = false;  // the list focuses a row of its own accord
    TcrTreeView* FTree = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
