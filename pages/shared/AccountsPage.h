#pragma once
#include "console/LatestSend.h"
#include "console/TlxBaseSetupFrame.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;
class TAccountsModel;

// What the users page and the groups page share around their TAccountsModel: the account list
// (single selection, the focused node is the chosen account), the applications of the chosen
// account (multiple selection, a tick where it exists), the buttons "Přidat" and "Odebrat" under
// the account list, and the reload when the page is shown and whenever the connected flag
// changes. The derived page lays the lists out, adds its own controls and shows the rest of the
// model in ShowModel.
//
// Every handler that may call the server runs as the user's action on the page (PageAction), so
// that its calls wait without holding the window; the choice of a row only reads (PageRead). A box's tick is no action: the box takes it at
// once and the tick is sent in the order given (SendTick), as the page's sends, so that a second
// tick given while the first one's call waits is taken too. An action of the page, and the page's
// showing, begins only once the ticks given before it have been sent, and a tick given while an
// action is under way is sent after it: the server sees the user's steps in his order.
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
        QString OfAccount;  // an account in the names of its ticks: "uživatele"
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

    // Runs Handler as the user's action on the page (TlxSession::Act) once the ticks given before
    // it have been sent.
    void PageAction(std::function<void()> Handler);
    // The same as a read of the page (TlxSession::Read): for the choice of a row, which changes
    // nothing on the server, so that leaving the page, a login and the close end it.
    void PageRead(std::function<void()> Handler);
    // Sends a box's tick: Send makes its call and takes the answer into the model. The ticks are
    // sent one at a time, in the order given, as the page's sends (console/LatestSend.h); once the
    // last one has been sent, the page shows the model. Send acts on what it was given for, by
    // name, or not at all. Name names the tick for the user (its account and application), as
    // the close names a tick it could not send.
    void SendTick(QString Name, std::function<void()> Send);
    // The name of a tick (Ticked: set, else cleared) of What for the account Name.
    static QString TickName(bool Ticked, const QString& What, const QString& OfAccount, const QString& Name);
    // Inside a task: waits until no tick waits to be sent. ECallDropped when the task was ended
    // meanwhile. Elsewhere nothing can wait, and it returns at once.
    void AfterTicks();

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
    // Sends the ticks queued, in their order, once no action of the page is under way; then shows
    // the model and wakes the actions that wait.
    void SendTicks();
    // Wakes the tasks of Waiting, which it empties.
    static void WakeAll(std::vector<std::function<void()>>& Waiting);

    const TPageTexts FTexts;
    // The ticks given and not yet sent, and what runs them one at a time as the page's sends
    // (every run sends all that are queued; a run asked for meanwhile finds none).
    struct TTick
    {
        QString Name;
        std::function<void()> Send;
    };
    std::deque<TTick> FTicks;
    QString FTickUnderWay;  // the name of the tick whose call is under way ("" for none)
    TLatestSend FTickSends {this};
    // The actions of the page that wait for the ticks to be sent: each one's wake.
    std::vector<std::function<void()>> FAfterTicks;
    // Handler, run after the ticks given before it, as the page's work under way.
    std::function<void()> AfterTicksGiven(std::function<void()> Handler);

    // The actions and reads of the page under way (PageAction, PageRead), and the sending of the ticks while it waits
    // for them to end.
    int FActionsLive = 0;
    std::vector<std::function<void()>> FTicksWaiting;
};
