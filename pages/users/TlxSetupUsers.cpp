/*
 * Shows the users page: a list of names, the account buttons, the user's applications, and an
 * editor that gives each user setting its own indicator. Every control edit goes through
 * EditSetting into the model's TUserEditor. ShowEditor then writes every control back from that
 * editor. FShowing is set while the page itself writes into the controls, so the change handlers
 * fired by those writes return at once instead of feeding the values back as edits. Save and the
 * two clear buttons call the model and then redraw the editor. The directory given at construction
 * is handed on to the model when it is created.
 */
#include "pages/users/TlxSetupUsers.h"

#include "console/TlxSetup.h"
#include "pages/shared/TValueState.h"
#include "pages/users/ADMgr.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrSpinEdit.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The picture of an application in which the user is active.
constexpr int kActiveImage = 70;

// The button's parent owns it; the caption is read as UTF-8 and the object name as Latin-1.
QPushButton* NewButton(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* Button = new QPushButton(QString::fromUtf8(Caption), Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

// The number a spin edit's text shows: 0 for an empty text (as the setting takes it, so that a
// field the user has just emptied is not filled again under the cursor), -1 for a text that is no
// number.
int ShownNumber(const TcrCustomEdit& Edit)
{
    // For example, "" gives 0, " 12 " gives 12 and "1x" gives -1.
    const QString Text = Edit.text().trimmed();
    if (Text.isEmpty())
        return 0;
    bool Ok = false;
    const int Number = Text.toInt(&Ok);
    return Ok ? Number : -1;
}

}  // namespace

// With no directory given, a tADMgr is made; FDirectory is held only until NewModel moves it into
// the model.
TlxSetupUsers::TlxSetupUsers(QWidget* Owner, std::unique_ptr<IADMgr> Directory)
    : TAccountsPage(Owner,
        {QStringLiteral("Users"), QStringLiteral("Uživatelé"),
            QStringLiteral("Založit nového uživatele?"), QStringLiteral("Přihlašovací jméno"),
            QString(), QString(), QStringLiteral("uživatele")})
    , FDirectory(Directory ? std::move(Directory) : std::make_unique<tADMgr>())
{
    resize(861, 582);
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);

    FApps->StateImages = SharedImage;
    QHBoxLayout* Buttons = NewAccountButtons();

    // The group box must exist before CreateEditor, which parents every editor control to it.
    FUserEdi = new QGroupBox(QStringLiteral("uživatel"), this);
    FUserEdi->setObjectName(QStringLiteral("UserEdi"));
    CreateEditor();

    // The applications under the user list, so that the editor has the page's width.
    Layout->addWidget(FNames, 0, 0);
    Layout->addLayout(Buttons, 1, 0);
    Layout->addWidget(FApps, 2, 0);
    // The editor spans all three rows of column 1, beside the list, the buttons and the
    // applications.
    Layout->addWidget(FUserEdi, 0, 1, 3, 1);
    FNames->setMinimumWidth(150);
    // The stretch factors give the user list three times the height of the applications, and the
    // editor three times the width of the left column.
    Layout->setRowStretch(0, 3);
    Layout->setRowStretch(2, 1);
    Layout->setColumnStretch(0, 1);
    Layout->setColumnStretch(1, 3);

    // Only the state image of a row whose application is active is replaced. The row is checked
    // against the model's list, so a node outside it, or a missing model, leaves ImageIndex as the
    // tree set it.
    FApps->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int, bool&, int& ImageIndex) {
        const int Row = RowOf(*FApps, Node);
        if (Kind == ikState && FModel && Row >= 0 && Row < FModel->Apps().size()
            && FModel->Apps()[Row].Active)
            ImageIndex = kActiveImage;
    };
    connect(FSaveBtn, &QPushButton::clicked, this,
        [this] { PageAction([this] { SaveBtnClick(); }); });
    connect(FClearPasswordBtn, &QPushButton::clicked, this,
        [this] { PageAction([this] { ClearPasswordBtnClick(); }); });
    connect(FClearHistoryBtn, &QPushButton::clicked, this,
        [this] { PageAction([this] { ClearHistoryBtnClick(); }); });
    // With no model yet, ShowEditor falls back to a cleared editor and the title "uživatel".
    ShowModel();
}

TlxSetupUsers::~TlxSetupUsers() = default;

// The controls of a setting sit in FEdi, FChk, FChk2 and FLbl at the setting's index. FChk and
// FEdi are filled for every setting, FLbl only for text settings, and FChk2 only for number
// settings.
void TlxSetupUsers::CreateEditor()
{
    // Each row begins with its indicator: the texts, the check boxes, the password rules (the
    // companion, the number and its unit), then the platforms side by side.
    auto* Grid = new QGridLayout(FUserEdi);
    Grid->setColumnStretch(2, 1);
    Grid->setHorizontalSpacing(6);
    int Row = 0;
    QHBoxLayout* Platforms = nullptr;
    for (int Index = 0; Index < usCount; ++Index) {
        const auto Setting = TUserSetting(Index);
        const TUserSettingField& Field = UserSettingFields[Setting];
        const QString Key = QString::fromLatin1(Field.Key);
        const QString Caption = QString::fromUtf8(Field.Caption);

        auto* Chk = new TValueState(FUserEdi);
        Chk->setObjectName(Key + QStringLiteral("Chk"));
        // The indicator's own state is written to the model; the redraw then shows what the model
        // kept.
        Chk->OnClick = [this, Setting, Chk](QObject*) {
            if (FModel)
                Model()->Editor().SetChanged(Setting, Chk->Changed());
            ShowEditor();
        };
        FChk[Setting] = Chk;

        if (Field.Kind == skCheck) {
            auto* Box = new TcrCheckBox(Caption, FUserEdi);
            Box->setObjectName(Key + QStringLiteral("Edi"));
            Box->OnClick = [this, Setting, Box](QObject*) {
                EditSetting(
                    [&](TUserEditor& Editor) { Editor.SetChecked(Setting, Box->Checked()); });
            };
            FEdi[Setting] = Box;
            auto* Line = new QHBoxLayout();
            Line->addWidget(Chk);
            Line->addWidget(Box);
            Line->addStretch();
            // The first setting from usGis on adds one shared row, and later check settings in
            // that range join the same line side by side.
            if (Setting >= usGis) {
                if (!Platforms) {
                    Platforms = new QHBoxLayout();
                    Grid->addLayout(Platforms, Row++, 0, 1, 4);
                }
                Platforms->addLayout(Line);
            } else {
                Grid->addLayout(Line, Row++, 0, 1, 4);
            }
        } else if (Field.Kind == skText) {
            auto* Edit = new TcrEdit(FUserEdi);
            Edit->setObjectName(Key + QStringLiteral("Edi"));
            if (Field.MaxLength > 0)
                Edit->SetMaxLength(Field.MaxLength);
            if (Field.DigitsOnly)
                Edit->SetKeyboardFilter(kfNumInteger);
            if (Setting == usName)
                Edit->SetIndicateAsRequired(true);
            // This runs after the DigitsOnly branch, so for the phone kfCustom is the filter that
            // stays.
            if (Setting == usPhone)
                Edit->SetKeyboardFilter(kfCustom);  // with no handler: every character passes
            Edit->OnChange = [this, Setting, Edit](QObject*) {
                EditSetting([&](TUserEditor& Editor) { Editor.SetText(Setting, Edit->text()); });
            };
            FEdi[Setting] = Edit;
            // The department's number must come before its name in the setting order, because the
            // name's branch places the number's indicator, label and edit.
            if (Setting == usDepartmentNumber) {
                Edit->setFixedWidth(60);
                auto* Label = new QLabel(Caption, FUserEdi);
                Label->setTextFormat(Qt::PlainText);
                Label->setBuddy(Edit);
                FLbl[Setting] = Label;
                // Skipping Row++ here puts the number and the name on one grid row.
                continue;  // laid out with the department's name
            }
            auto* Line = new QHBoxLayout();
            if (Setting == usDepartmentName) {
                // Beside the department's number, each with its own indicator.
                Grid->addWidget(FChk[usDepartmentNumber], Row, 0);
                Grid->addWidget(FLbl[usDepartmentNumber], Row, 1);
                Line->addWidget(FEdi[usDepartmentNumber]);
                Line->addWidget(Chk);
                Line->addWidget(Edit, 1);
            } else {
                auto* Label = new QLabel(Caption, FUserEdi);
                Label->setTextFormat(Qt::PlainText);
                Label->setBuddy(Edit);
                FLbl[Setting] = Label;
                Grid->addWidget(Chk, Row, 0);
                Grid->addWidget(Label, Row, 1);
                Line->addWidget(Edit, 1);
            }
            Grid->addLayout(Line, Row++, 2, 1, 2);
        } else {
            auto* Companion = new TcrCheckBox(Caption, FUserEdi);
            Companion->setObjectName(Key + QStringLiteral("Chk2"));
            Companion->OnClick = [this, Setting, Companion](QObject*) {
                EditSetting([&](TUserEditor& Editor) {
                    Editor.SetCompanion(Setting, Companion->Checked());
                });
            };
            FChk2[Setting] = Companion;
            auto* Spin = new TcrSpinEdit(FUserEdi);
            Spin->setObjectName(Key + QStringLiteral("Edi"));
            Spin->SetNumberType(ntInteger);
            Spin->SetMinValue(Variant(0));
            Spin->SetMaxValue(Variant(Field.MaxLength));
            Spin->SetAllowUserInput(true);
            Spin->setFixedWidth(70);
            Spin->OnChange = [this, Setting, Spin](QObject*) {
                EditSetting([&](TUserEditor& Editor) {
                    // A text that is not a number (-1) is stored as 0.
                    Editor.SetNumber(Setting, std::max(0, ShownNumber(*Spin)));
                });
            };
            FEdi[Setting] = Spin;
            auto* Line = new QHBoxLayout();
            Line->addWidget(Chk);
            Line->addWidget(Companion);
            Line->addStretch();
            Line->addWidget(Spin);
            // Only usDays has a unit; the other labels stay empty but keep the fixed width, so the
            // spin edits line up.
            auto* Unit = new QLabel(Setting == usDays ? QStringLiteral("den") : QString(), FUserEdi);
            Unit->setTextFormat(Qt::PlainText);
            Unit->setFixedWidth(24);
            Line->addWidget(Unit);
            Grid->addLayout(Line, Row++, 0, 1, 4);
        }
    }
    // The stretching row below the settings pushes the buttons to the bottom of the box.
    Grid->setRowStretch(++Row, 1);

    FClearPasswordBtn = NewButton(FUserEdi, "ClearPasswordBtn", "Vymazat heslo");
    FClearHistoryBtn = NewButton(FUserEdi, "ClearHistoryBtn", "Vymazat historii hesel");
    FSaveBtn = NewButton(FUserEdi, "SaveBtn", "Uložit");
    auto* Buttons = new QHBoxLayout();
    Buttons->addStretch();
    Buttons->addWidget(FClearPasswordBtn);
    Buttons->addWidget(FClearHistoryBtn);
    Buttons->addWidget(FSaveBtn);
    Grid->addLayout(Buttons, ++Row, 0, 1, 4);
}

TlxSetupUsersModel* TlxSetupUsers::Model() const
{
    return static_cast<TlxSetupUsersModel*>(FModel.get());
}

std::unique_ptr<TAccountsModel> TlxSetupUsers::NewModel()
{
    // This moves FDirectory out, so FDirectory holds nothing afterwards.
    return std::make_unique<TlxSetupUsersModel>(lxSetup->Session(), std::move(FDirectory));
}

void TlxSetupUsers::ShowModel()
{
    // While the list is refilled, control changes are not taken as edits. ShowEditor then sets and
    // clears the flag itself.
    FShowing = true;
    ShowAccounts();
    FShowing = false;
    ShowEditor();
}

void TlxSetupUsers::EditSetting(const std::function<void(TUserEditor& Editor)>& Change)
{
    // Writes made by ShowEditor fire these handlers too; without this return, they would be stored
    // as the user's edits and trigger yet another redraw.
    if (FShowing || !FModel)
        return;
    Change(Model()->Editor());
    ShowEditor();
}

void TlxSetupUsers::ShowEditor()
{
    FShowing = true;
    // A default editor stands in when there is no model, so every control is emptied.
    const TUserEditor Cleared;
    const TUserEditor& Editor = FModel ? Model()->Editor() : Cleared;
    FUserEdi->setTitle(FModel ? Model()->EditorCaption() : QStringLiteral("uživatel"));
    for (int Index = 0; Index < usCount; ++Index) {
        const auto Setting = TUserSetting(Index);
        const TUserEditor::TSetting& Held = Editor[Setting];
        switch (UserSettingFields[Setting].Kind) {
        case skCheck:
            static_cast<TcrCheckBox*>(FEdi[Setting])->SetChecked(Held.Value.Checked);
            break;
        case skText: {
            auto* Edit = static_cast<TcrCustomEdit*>(FEdi[Setting]);
            // ShowEditor runs after every keystroke, so the text is replaced, and the cursor
            // moved, only when it differs; the cursor otherwise stays where the user types.
            if (Edit->text() != Held.Value.Text) {
                Edit->setText(Held.Value.Text);
                Edit->setCursorPosition(0);
            }
            break;
        }
        case skNumber: {
            auto* Spin = static_cast<TcrSpinEdit*>(FEdi[Setting]);
            // An emptied spin edit reads as 0, so a stored 0 leaves it empty rather than refilling
            // "0" under the cursor.
            if (ShownNumber(*Spin) != Held.Value.Number)
                Spin->SetValue(Variant(Held.Value.Number));
            FChk2[Setting]->SetChecked(Held.Companion);
            FChk2[Setting]->setEnabled(Held.CompanionEnabled);
            break;
        }
        }
        FEdi[Setting]->setEnabled(Held.Enabled);
        if (FLbl[Setting])
            FLbl[Setting]->setEnabled(Held.Enabled);
        // The indicator mirrors the setting's equivalent, changed and enabled state.
        FChk[Setting]->SetEquivalent(Held.Equivalent);
        FChk[Setting]->SetChanged(Held.Changed);
        FChk[Setting]->SetEnabled(Held.Enabled);
    }
    UpdateButtons();
    FShowing = false;
}

void TlxSetupUsers::UpdateButtons()
{
    // The save and clear buttons are usable only while a model exists and allows editing.
    const bool CanEdit = FModel && Model()->CanEdit();
    FClearPasswordBtn->setEnabled(CanEdit);
    FClearHistoryBtn->setEnabled(CanEdit);
    FSaveBtn->setEnabled(CanEdit);
    UpdateAccountButtons();
}

void TlxSetupUsers::SaveBtnClick()
{
    if (!FModel)
        return;
    // The editor is redrawn whatever the result; for srNoName the focus goes to the required name
    // field.
    const TlxSetupUsersModel::TSaveResult Result = Model()->Save();
    ShowEditor();
    if (Result == TlxSetupUsersModel::srNoName)
        FEdi[usName]->setFocus();
}

void TlxSetupUsers::ClearPasswordBtnClick()
{
    if (!FModel)
        return;
    Model()->ClearPassword();
    ShowEditor();
}

void TlxSetupUsers::ClearHistoryBtnClick()
{
    if (!FModel)
        return;
    Model()->ClearPasswordHistory();
    ShowEditor();
}
