#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class TlxSession;

// What the page "Skupiny uživatelů" shows and does, without its widgets: the group list, the
// applications of the chosen group, the description and the members merged over the chosen
// applications, and every change of them on the server. The page mirrors these lists in its
// tree views and hands the user's actions to the model. Every server call goes through the
// session, which shows a failure with MessageError. Main thread.
class TlxSetupGroupsModel
{
public:
    // A member's check box.
    enum TMemberState { msUnticked, msTicked, msMixed };

    struct TGroupApp
    {
        QString LicName;
        bool Exists = false;  // ticked: the group exists in that application
        bool Licenced = false;  // otherwise the node is disabled
        bool Selected = false;
    };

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
    const QStringList& Groups() const { return FGroups; }
    const QString& FocusedGroup() const { return FFocusedGroup; }
    bool GroupsEnabled() const { return FGroupsEnabled; }
    const QList<TGroupApp>& Apps() const { return FApps; }
    bool AppsEnabled() const { return FAppsEnabled; }
    const QList<TGroupMember>& Users() const { return FUsers; }
    bool UsersEnabled() const { return FUsersEnabled; }
    const QString& Description() const { return FDescription; }
    bool DescriptionEnabled() const { return FDescriptionEnabled; }
    const TDescriptionState& DescriptionChk() const { return FDescriptionChk; }
    // The connected flag at the last load.
    bool Connected() const { return FConnected; }
    bool CanAdd() const { return FConnected; }
    bool CanDelete() const { return FConnected && !FFocusedGroup.isEmpty(); }

    // The three loads of the page's showing, in this order.
    void LoadAll();
    // Takes the connected flag; reads the group list anew. No group is focused afterwards.
    void LoadGroups();
    // Reads the applications of the focused group and selects them all.
    void LoadGroupApplications();
    // Reads the description and the members over the ticked and selected applications; selected
    // but unticked applications are deselected first.
    void LoadMembership();
    void ClearMembership();
    // Shows a membership document (the answer of MembershipList): the description, its
    // indicator and the members. False, with the membership cleared, for a text that is no
    // document.
    bool ShowMembership(const QString& Text);

    // Focuses Name (one of Groups(); "" for none) and reads its applications and members.
    void FocusGroup(const QString& Name);
    // Selects the applications whose identifiers Selected holds and reads the members anew.
    void SelectApps(const QStringList& Selected);

    // A new group of that name, only in the list until an application is ticked. False (after a
    // warning) when the list has a group of that name.
    bool AddGroup(const QString& Name);
    // Creates (Ticked) or removes the focused group in the application at Index, then reads the
    // members anew. A refusal leaves the tick as the server has it.
    void TickApp(int Index, bool Ticked);
    // Makes the user at Index a member (msTicked) or no member (any other state) in every
    // selected application. False when the server refused: the check box keeps its state. The
    // members are not read anew.
    bool SetMember(int Index, TMemberState NewState);
    // Sets the description of the focused group in every selected application.
    bool ChangeDescription(const QString& Text);
    // A click on the indicator: it ends unchanged.
    void DescriptionChkClick() { FDescriptionChk.Changed = false; }
    // Asks, then removes the focused group from every application in which it exists, under a
    // progress run. The group leaves the list only when nothing failed.
    void DeleteGroup();

    // The identifiers of the selected applications, each once (letter case ignored).
    QStringList SelectedLicNames() const;

private:
    void SortGroups();
    void ClearApps();

    const TlxSession& FSession;
    bool FConnected = false;
    bool FInLoadMembership = false;
    QStringList FGroups;
    QString FFocusedGroup;
    bool FGroupsEnabled = false;
    QList<TGroupApp> FApps;
    bool FAppsEnabled = false;
    QList<TGroupMember> FUsers;
    bool FUsersEnabled = false;
    QString FDescription;
    bool FDescriptionEnabled = false;
    TDescriptionState FDescriptionChk;
};
