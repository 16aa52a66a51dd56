#pragma once
#include "console/TlxBaseSetupFrame.h"

#include <memory>

class QPushButton;
class TValueState;
class TcrComboEdit;
class TcrTreeView;
class TlxSetupGroupsModel;

// The page "Skupiny uživatelů": the group list, the applications of the chosen group with a tick
// where the group exists, and the description and members merged over the chosen applications.
// TlxSetupGroupsModel holds what is shown and talks to the server; the page mirrors it in its
// lists after every action.
class TlxSetupGroups : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupGroups";

    explicit TlxSetupGroups(QWidget* Owner = nullptr);
    ~TlxSetupGroups() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Skupiny uživatelů"); }
    void DoOnShow() override;
    void DoOnUpdateControls() override;

    TlxSetupGroupsModel* Model() const { return FModel.get(); }

    // The handlers of the page's buttons.
    void AddBtnClick();
    void DeleteBtnClick();
    void DescriptionBtnClick();

private:
    // Shows the model's state in the lists and controls.
    void ShowModel();
    void UpdateButtons();
    TlxSetupGroupsModel& TheModel();

    std::unique_ptr<TlxSetupGroupsModel> FModel;
    bool FShowing = false;  // the lists are being filled: their events are not the user's
    TcrTreeView* FGroups = nullptr;
    TcrTreeView* FApps = nullptr;
    TcrTreeView* FUsers = nullptr;
    TcrComboEdit* FDescriptionEdi = nullptr;
    TValueState* FDescriptionChk = nullptr;
    QPushButton* FAddBtn = nullptr;
    QPushButton* FDeleteBtn = nullptr;
};
