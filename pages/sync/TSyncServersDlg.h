#pragma once
#include "pages/sync/SyncServersModel.h"
#include "ui/forms/TxForm.h"

class QToolButton;
class TcrTreeView;

// "Servery projektu ...": the partner servers of one synchronisation project as the server
// lists them, with disconnect, remove and a new sharing for a partner. Every action is made on
// the server at once and its failure shown with MessageError. Main thread.
class TSyncServersDlg : public TxForm
{
    Q_OBJECT
public:
    // Shows the dialog for the project Cfg modally over the main window's session.
    static void Execute(const TSyncProjectCfg& Cfg, QWidget* Owner = nullptr);

    // Session is borrowed and must outlive the dialog. Loads the list at once.
    TSyncServersDlg(const TlxSession& Session, const TSyncProjectCfg& Cfg, QWidget* Owner = nullptr);
    ~TSyncServersDlg() override;

    TcrTreeView* Tree() const { return FTree; }
    // The partners as listed now.
    TSyncServersInfo Servers() const;
    // Focuses the row of partner ServerId (none when absent).
    void FocusServer(std::uint32_t ServerId);
    QString CellText(int Index, int Column) const;

    void RefreshBtnClick();
    void DisconnectBtnClick();
    void DeleteBtnClick();
    void EstablishBtnClick();

protected:
    // The list's column layout is restored on the first showing and stored on every hiding.
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void UpdateButtons();
    TSyncServerInfo* Focused() const;

    TSyncProjectCfg FCfg;
    TSyncServersModel FModel;
    TDateTime FServerTime;
    TcrTreeView* FTree = nullptr;
    QToolButton* FDisconnectBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QToolButton* FEstablishBtn = nullptr;
    QToolButton* FRefreshBtn = nullptr;
    QToolButton* FCloseBtn = nullptr;
    bool FShown = false;
};
