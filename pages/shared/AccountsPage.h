#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;
class TAccountsModel;

// What the users page and the groups page share around their TAccountsModel: the account list
// (single selection, the focused node is the chosen account), the applications of the chosen
// account (multiple selection, a tick where it exists), the buttons "Přidat" and "Odebrat" under
// the account list, and the reload when the page is shown and whenever the connected flag
// changes. The derived page lays the lists out, adds its own controls and shows the rest of the
// model in ShowModel.
class TAccountsPage : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    // The texts of the list and of the dialog of "Přidat".
    struct TPageTexts
    {
        QString NamesObject;  // the account list's object name: "Users"
        QString NamesCaption;  // its column: "Uživatelé"
        QString AddTitle;  // the dialog's title: "Založit nového uživatele?"
        QString AddRow;  // its row: "Přihlašovací jméno"
        QString AddHint;  // the buttons' hints ("" for none)
        QString DeleteHint;
    };

    ~TAccountsPage() override;

    void DoOnShow() override;
    void DoOnUpdateControls() override;

    // The handlers of the buttons under the account list.
    void AddBtnClick();
    void DeleteBtnClick();

protected:
    TAccountsPage(QWidget* Owner, TPageTexts Texts);

    // A one-column list named Name with the column Caption and full-row selection; Checks adds
    // multiple selection and check boxes.
    static TcrTreeView* NewList(
        QWidget* Parent, const QString& Name, const QString& Caption, bool Checks);
    // The row of Node in Tree, -1 for none.
    static int RowOf(TcrTreeView& Tree, TVtNode Node);
    // After Tree was filled anew: focuses the row whose key (KeyOf of its row) is Key or, when no
    // row has it, the first row, so that a list the user had focused a row in keeps a focused row
    // (Space ticks its box); Key becomes the focused row's key ("" in an empty list). Nothing is
    // focused for an empty Key. The selection stays as it is.
    static void RefocusRow(
        TcrTreeView& Tree, QString& Key, const std::function<QString(int Row)>& KeyOf);

    // The model, made at the first showing (the session exists from then on).
    virtual std::unique_ptr<TAccountsModel> NewModel() = 0;
    // Shows the whole model in the page's controls.
    virtual void ShowModel() = 0;
    // The model, made when there is none yet.
    TAccountsModel& AccountsModel();

    // The buttons "Přidat" and "Odebrat" in a row, made by the derived page after its own lists
    // (the order of making is the order of the tab key).
    QHBoxLayout* NewAccountButtons();
    // Fills the account list and the application list from the model; the caller has set
    // FShowing.
    void ShowAccounts();
    // Enables "Přidat" and "Odebrat".
    void UpdateAccountButtons();

    std::unique_ptr<TAccountsModel> FModel;
    bool FShowing = false;  // the controls are being filled: their events are not the user's
    TcrTreeView* FNames = nullptr;
    TcrTreeView* FApps = nullptr;
    // The application whose row the user focused last ("" for none): the list is filled anew
    // after every change of the model, and its rows are found by it again.
    QString FFocusedApp;
    QPushButton* FAddBtn = nullptr;
    QPushButton* FDeleteBtn = nullptr;

private:
    const TPageTexts FTexts;
};
