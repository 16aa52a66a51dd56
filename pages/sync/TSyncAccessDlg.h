#pragma once
#include "pages/sync/SyncTypes.h"
#include "ui/forms/TxForm.h"

#include <cstdint>
#include <optional>

class QAction;
class QLabel;
class QRadioButton;
class QToolButton;
class TcrTreeView;

// Edits one permission of shared tables: its kind and, in a list with a check box per server,
// the servers it names. Makes no server call.
class TSyncAccessDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the dialog with Caption over Owner (none: the active modal window); on OK Permition
    // becomes the edited permission and the result is true. ServerId is this server's identifier.
    static bool Execute(const QString& Caption, TSyncTablePermition& Permition, std::uint32_t ServerId,
        const TSyncServerLicences& Servers, QWidget* Owner = nullptr);

    TSyncAccessDlg(const TSyncTablePermition& Permition, std::uint32_t ServerId, const TSyncServerLicences& Servers,
        QWidget* Owner = nullptr);

    // The permission as the controls stand: the checked kind and the ticked servers in the
    // list's order (ticks count also for the common kind).
    TSyncTablePermition Permition() const;

    void UpdateControls();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void FormShow();
    TSyncTablePermitionKind Kind() const;
    int TickedCount() const;
    // Ticks (Value true), unticks (false) or inverts (nothing) every selected row.
    void TickSelected(std::optional<bool> Value);

    TSyncTablePermition FPermition;
    std::uint32_t FServerId;
    TSyncServerLicences FServers;
    bool FShown = false;
    QRadioButton* FKindCommonEdi = nullptr;
    QRadioButton* FKindGrantedEdi = nullptr;
    QRadioButton* FKindDeniedEdi = nullptr;
    TcrTreeView* FTree = nullptr;
    QLabel* FSelectCountEdi = nullptr;
    QAction* FSelectAllMnu = nullptr;
    QAction* FInvertAllMnu = nullptr;
    QAction* FInsertSelectMnu = nullptr;
    QAction* FInvertSelecMnu = nullptr;
    QAction* FRemoveSelectMnu = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
