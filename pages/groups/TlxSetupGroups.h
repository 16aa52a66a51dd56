#pragma once
#include "pages/shared/AccountsPage.h"

#include <memory>
#include <vector>

class TValueState;
class TcrComboEdit;
class TlxSetupGroupsModel;

// The page "Skupiny uživatelů": the group list, the applications of the chosen group with a tick
// where the group exists, and the description and members merged over the chosen applications.
// TlxSetupGroupsModel holds what is shown and talks to the server; the page mirrors it in its
// lists after every action.
class TlxSetupGroups : public TAccountsPage
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupGroups";

    explicit TlxSetupGroups(QWidget* Owner = nullptr);
    ~TlxSetupGroups() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Skupiny uživatelů"); }

    TlxSetupGroupsModel* Model() const;

    // The handler of the description's button.
    void DescriptionBtnClick();

protected:
    std::unique_ptr<TAccountsModel> NewModel() override;
    // Shows the model's state in the lists and controls.
    void ShowModel() override;

private:
    TcrTreeView* FUsers = nullptr;
    quint64 FUsersShown = 0;  // the model's UsersRead that the members' rows show
    std::vector<int> FTickedMembers;  // the rows whose boxes the user ticked since
    QString FFocusedMember;  // the member whose row the user focused last ("" for none)
    TcrComboEdit* FDescriptionEdi = nullptr;
    TValueState* FDescriptionChk = nullptr;
};
