#pragma once
#include "pages/shared/AccountsModel.h"
#include "platform/vtree/VtNodeStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TlxSession;

// What the page "Skupiny uživatelů" shows and does, without its widgets: the group list, the
// applications of the chosen group, the description and the members merged over the chosen
// applications, and every change of them on the server. The page mirrors these lists in its
// tree views and hands the user's actions to the model. Every server call goes through the
// session, which shows a failure with MessageError. Main thread.
class TlxSetupGroupsModel : public TAccountsModel
{
public:
    using TGroupApp = TAccountApp;

    // A member's check box.
    enum TMemberState { msUnticked, msTicked, msMixed };

    struct TGroupMember
    {
        QString UserName;
        TMemberState State = msUnticked;
    };

    // The description's setting-state indicator.
    struct TDescriptionState
    {
        bool Enabled = false;
        bool Equivalent = true;
        bool Changed = false;
    };

    // Session is borrowed and must outlive the model.
    explicit TlxSetupGroupsModel(const TlxSession& Session);

    // The group list, sorted; its focused group ("" for none) and whether it is enabled.
    const QStringList& Groups() const { return Names(); }
    const QString& FocusedGroup() const { return FocusedName(); }
    bool GroupsEnabled() const { return NamesEnabled(); }
    // The members of the focused group, sorted by name ignoring letter case.
    const QList<TGroupMember>& Users() const { return FUsers; }
    bool UsersEnabled() const { return FUsersEnabled; }
    const QString& Description() const { return FDescription; }
    bool DescriptionEnabled() const { return FDescriptionEnabled; }
    const TDescriptionState& DescriptionChk() const { return FDescriptionChk; }

    // The loads of the page's showing (LoadAll runs the three in this order).
    void LoadGroups() { LoadNames(); }
    void LoadGroupApplications() { LoadApplications(); }
    // Reads the description and the members over the ticked and selected applications.
    void LoadMembership() { LoadDetails(); }
    void ClearMembership();
    // Shows a membership document (the answer of MembershipList): the description, its
    // indicator and the members. False, with the membership cleared (and the error shown), for
    // a text that is no document and for more members than kUserListBound. A list at its bound
    // takes seconds to read and sort: inside a task both run off the window's thread
    // (AwaitOffThread), and the model takes the result at once. (The page's own reads ask for
    // the document and read it on a call thread: ReadDetails.)
    bool ShowMembership(const QString& Text);
    // A membership document read: the description (none when the document has none) with its
    // "Equivalent", the members sorted by name (members of the same name keep the document's
    // order) and the message of the members left out (TLeftOutEntries; empty for none). Throws
    // for a text that is no document and for more members than kUserListBound. Any thread.
    struct TMembershipRead
    {
        std::optional<QString> Description;
        bool DescriptionEquivalent = true;
        QList<TGroupMember> Users;
        QString LeftOut;
    };
    static TMembershipRead ReadMembership(const QString& Text);
    // Counts the times the members were read anew or cleared: while it stays, Users() is the same
    // list in the same order, and only the states of single members change.
    quint64 UsersRead() const { return FUsersRead; }
    // The box of a member's state.
    static TVtCheckState BoxOf(TMemberState State);
    // The rows of the members read, made with them off the window's thread: a top-level node per
    // member, its tri-state box as the member's state, for the list to take whole
    // (TVtNodeStore::TakeNodes). Nothing when they were taken, not made, or a member's state has
    // changed since. FreeLater keeps a store (the list's former rows) to be freed off the
    // window's thread with the next read, as the members read before are.
    std::unique_ptr<TVtNodeStore> TakeUserRows() { return std::move(FUserRows); }
    void FreeLater(std::unique_ptr<TVtNodeStore> Rows);

    // Focuses Name (one of Groups(); "" for none) and reads its applications and members.
    void FocusGroup(const QString& Name) { FocusName(Name); }
    // A new group of that name, only in the list until an application is ticked (TickApp creates
    // it there with the shown description). False (after a warning) when the list has a group of
    // that name.
    bool AddGroup(const QString& Name) { return AddName(Name); }
    // Makes the listed user UserName a member (msTicked) or no member (any other state) of Group
    // in the applications LicNames, as a tick on his box gave it. Nothing at all unless Group is
    // the focused group, LicNames the selected applications and UserName listed: a tick acts on
    // what it was given for, or not at all. True when the server made the change or may have
    // made it (its answer was lost or could not be read); the member's state takes it while the
    // same list still holds the user (found by name after the call). False when the server
    // refused (the state stays) and when nothing was sent. The members are not read anew. Taken by value: a caller may pass the model's own texts.
    bool SetMember(QString Group, QStringList LicNames, QString UserName, TMemberState NewState);
    // Sets the description of the focused group in every selected application.
    bool ChangeDescription(const QString& Text);
    // A click on the indicator: it ends unchanged.
    void DescriptionChkClick() { FDescriptionChk.Changed = false; }
    // Asks, then removes the focused group from every application in which it exists.
    void DeleteGroup() { DeleteFocused(); }

protected:
    TNamesCall ListNames() const override;
    QString ListApps(
        LumerixController& Server, TCID Id, const QString& Auth, const QString& Name) override;
    void AddToApp(LumerixController& Server, TCID Id, const QString& Auth, const QString& Name,
        const QString& LicName) override;
    void RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth, const QString& Name,
        const QString& LicName) override;
    // The membership document is asked for, read and sorted, its rows made and the former
    // members freed on a call thread (TlxSession::Fetch): its answer never reaches the window's
    // thread.
    void ReadDetails(const QString& Name, const QString& LicNames) override;
    void ClearDetails() override { ClearMembership(); }

private:
    // A membership document read, with the rows of its members.
    struct TMadeMembers
    {
        TMembershipRead Read;
        std::unique_ptr<TVtNodeStore> Rows;
    };
    // Any thread; throws what ReadMembership throws.
    static TMadeMembers MakeMembers(const QString& Text);
    // Shows Made, or clears the membership when there is none (a failure, already shown). True
    // when it was shown.
    bool TakeMembers(std::optional<TMadeMembers> Made);

    // What is freed with the next read, off the window's thread: a list at its bound takes long
    // to free.
    struct TFormer
    {
        std::vector<QList<TGroupMember>> Users;
        std::vector<std::unique_ptr<TVtNodeStore>> Rows;
    };

    QList<TGroupMember> FUsers;
    std::unique_ptr<TVtNodeStore> FUserRows;  // made with FUsers, not taken yet
    TFormer FFormer;
    quint64 FUsersRead = 0;
    bool FUsersEnabled = false;
    QString FDescription;
    bool FDescriptionEnabled = false;
    TDescriptionState FDescriptionChk;
};
