#pragma once
#include "pages/sync/SyncServersModel.h"
#include "platform/vtree/VtNode.h"
#include "ui/forms/TxForm.h"

class QToolButton;
class TcrTreeView;

// "Servery projektu ...": the partner servers of one synchronisation project as the server
// lists them, with disconnect, remove and a new sharing for a partner. The dialog fills itself as
// it is first shown; the fill and "Obnovit" are reads of the dialog (TlxSession::Read), the other
// buttons' handlers its actions (TlxSession::Act), so that while one waits for the server the
// dialog shows that it waits and refuses the user's input, and closing it ends the wait (a login
// and the window's close end a read too). Every action is made on the server at
// once and its failure shown with MessageError. Main thread.
class TSyncServersDlg : public TxForm
{
    Q_OBJECT
public:
    // Shows the dialog for the project Cfg modally over the main window's session.
    static void Execute(const TSyncProjectCfg& Cfg, QWidget* Owner = nullptr);

    // Session is borrowed and must outlive the dialog. The list is loaded when the dialog shows.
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
    // The first showing restores the list's column layout and starts the fill; every hiding
    // stores the layout.
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void UpdateButtons();
    TSyncServerInfo* Focused() const;
    // The row of partner ServerId; none when the list holds none.
    TVtNode NodeOf(std::uint32_t ServerId) const;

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
