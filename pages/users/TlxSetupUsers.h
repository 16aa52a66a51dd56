#pragma once
#include "pages/shared/AccountsPage.h"
#include "pages/users/ADMgr.h"
#include "pages/users/settings/UserSettings.h"

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class TValueState;
class TcrCheckBox;
class TcrCustomEdit;
class TUserEditor;
class TlxSetupUsersModel;

// The page "Uživatelé aplikací": the user list, the applications of the chosen user with a tick
// where the user exists, and one editor of the user's settings merged over the chosen
// applications, each setting with its setting-state indicator. TlxSetupUsersModel holds what is
// shown and talks to the server; the page mirrors it in its controls after every action.
class TlxSetupUsers : public TAccountsPage
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupUsers";

    // Directory: the user directory a save asks (null: the machine's name service).
    explicit TlxSetupUsers(QWidget* Owner = nullptr, std::unique_ptr<IADMgr> Directory = nullptr);
    ~TlxSetupUsers() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Uživatelé aplikací"); }

    TlxSetupUsersModel* Model() const;

    // The handlers of the editor's buttons.
    void SaveBtnClick();
    void ClearPasswordBtnClick();
    void ClearHistoryBtnClick();

protected:
    std::unique_ptr<TAccountsModel> NewModel() override;
    // Shows the model's state in the lists and controls.
    void ShowModel() override;

private:
    void CreateEditor();
    // Hands a change of an editor's control to the model's editor and shows the editor again;
    // nothing while the page fills its controls.
    void EditSetting(const std::function<void(TUserEditor& Editor)>& Change);
    // Shows the editor's values and indicators; controls that already show a value keep it.
    void ShowEditor();
    void UpdateButtons();

    std::unique_ptr<IADMgr> FDirectory;  // handed to the model when it is made
    QGroupBox* FUserEdi = nullptr;
    // Per setting: its editor (a TcrCheckBox, a TcrEdit or a TcrSpinEdit), its indicator and,
    // for numbers, its companion check box.
    std::array<QWidget*, usCount> FEdi {};
    std::array<TValueState*, usCount> FChk {};
    std::array<TcrCheckBox*, usCount> FChk2 {};
    std::array<QLabel*, usCount> FLbl {};
    QPushButton* FClearPasswordBtn = nullptr;
    QPushButton* FClearHistoryBtn = nullptr;
    QPushButton* FSaveBtn = nullptr;
};
