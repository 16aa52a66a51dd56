/*
 * Tests the project settings dialog. It covers the connection page shown only for a client, the
 * ping interval cut to five minutes only once edited, and the fields locked for an existing
 * project. It also covers password masking and clearing, ports outside the field's range and a
 * licence no longer offered. Each dialog is built from a configuration plus the database and
 * licence name lists, and Cfg() returns what the last OK produced. Messages collects any message
 * the dialog showed, so an empty list means OK was accepted.
 */
#include "pages/sync/TSyncProjectCfgDlg.h"

#include "pages/sync/SyncProjectCfgRules.h"

#include "tests/console/ConsoleFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrTimeEdit.h"

#include <QToolButton>

namespace {

class SyncProjectCfgDlg : public TConsoleFixture
{
protected:
    const QStringList Databases = {"Parcely", "Budovy"};
    const QStringList Licences = {"MESTO", "VODA"};

    // Stands for a loaded project. Its error interval of two days exceeds what a time field
    // displays, so equality after OK shows the value was kept.
    static TSyncProjectCfg Existing()
    {
        TSyncProjectCfg Cfg;
        Cfg.ProjectName = "Mesto_Pobocky";
        Cfg.Mode = pmClient;
        Cfg.HPassword = 1234;
        Cfg.LicName = "MESTO";
        Cfg.WorkDatabaseName = "Budovy";
        Cfg.ConnectErrorInterval = 2 * 86400;  // more than a time field shows
        return Cfg;
    }

    // Finds the page by its caption and returns false when no page has it.
    static bool ConnectionShown(TSyncProjectCfgDlg& Dialog)
    {
        auto* Pages = Control<TcrPageControl>(Dialog, "Pages");
        for (int Index = 0; Index < Pages->PageCount(); ++Index)
            if (Pages->GetPage(Index)->Caption() == QStringLiteral("Připojení"))
                return Pages->GetPage(Index)->TabVisible();
        return false;
    }
};

}  // namespace

TEST_F(SyncProjectCfgDlg, TheConnectionPageFollowsTheModeAndThePingIntervalIsCutToFiveMinutes)
{
    TSyncProjectCfgDlg Dialog(TSyncProjectCfg(), Databases, Licences);
    EXPECT_TRUE(ConnectionShown(Dialog));
    // Choosing server hides the connection page and choosing client shows it again.
    Control<TcrRadioButton>(Dialog, "ServerEdi")->SetChecked(true);
    EXPECT_FALSE(ConnectionShown(Dialog));
    Control<TcrRadioButton>(Dialog, "ClientEdi")->SetChecked(true);
    EXPECT_TRUE(ConnectionShown(Dialog));

    auto* Interval = Control<TcrTimeEdit>(Dialog, "ConnectIntervalEdi");
    Interval->SetTime(EncodeTime(0, 10, 0, 0));
    // Leaving the field after entering ten minutes cuts the interval to 300 seconds.
    Dialog.ConnectIntervalEdiExit();
    EXPECT_EQ(SecondsOfTime(Interval->Time()), 300);
}

TEST_F(SyncProjectCfgDlg, OnlyAnEditedPingIntervalIsCutToFiveMinutes)
{
    // A project held at ten minutes, opened to change its comment, keeps them: also when the
    // field was passed through, and for a server, whose connection page is hidden.
    for (const TSyncProjectMode Mode : {pmClient, pmServer}) {
        SCOPED_TRACE(int(Mode));
        TSyncProjectCfg Cfg = Existing();
        Cfg.Mode = Mode;
        Cfg.ConnectPingInterval = 600;
        TSyncProjectCfgDlg Dialog(Cfg, Databases, Licences);
        Control<TcrMemo>(Dialog, "CommentEdi")->setPlainText(QStringLiteral("jen poznámka"));
        // Passing through the field without changing it leaves the stored 600.
        Dialog.ConnectIntervalEdiExit();
        Control<QToolButton>(Dialog, "OkBtn")->click();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_EQ(Dialog.Cfg().ConnectPingInterval, 600);
        EXPECT_EQ(Dialog.Cfg().Comment, QStringLiteral("jen poznámka"));
    }

    // Ten minutes entered, and OK pressed without leaving the field.
    TSyncProjectCfgDlg Edited(Existing(), Databases, Licences);
    // OK applies the cut even though the field was never left.
    Control<TcrTimeEdit>(Edited, "ConnectIntervalEdi")->SetTime(EncodeTime(0, 10, 0, 0));
    Control<QToolButton>(Edited, "OkBtn")->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Edited.Cfg().ConnectPingInterval, 300);
}

TEST_F(SyncProjectCfgDlg, AnExistingProjectKeepsNameModePasswordAndLongIntervals)
{
    TSyncProjectCfgDlg Dialog(Existing(), Databases, Licences);
    EXPECT_TRUE(Control<TcrEdit>(Dialog, "ProjectNameEdi")->isReadOnly());
    EXPECT_FALSE(Control<TcrRadioButton>(Dialog, "ServerEdi")->isEnabled());
    // The password shows as five mask characters whatever hash is stored, and an untouched field
    // gives back the same hash.
    EXPECT_EQ(Control<TcrEdit>(Dialog, "PasswordEdi")->text(), "*****");
    EXPECT_EQ(PasswordMark(*Control<TcrEdit>(Dialog, "PasswordEdi")), QLatin1Char('*'));
    EXPECT_EQ(Control<TcrComboBox>(Dialog, "WorkDatabaseNameEdi")->currentText(), "Budovy");
    Dialog.OkBtnClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Dialog.Cfg(), Existing());

    // Clearing the password removes it.
    TSyncProjectCfgDlg Cleared(Existing(), Databases, Licences);
    // An empty password field yields a hash of 0.
    Control<TcrEdit>(Cleared, "PasswordEdi")->clear();
    Cleared.OkBtnClick();
    EXPECT_EQ(Cleared.Cfg().HPassword, 0u);
}

// The port field holds 1024 to 9999: a stored port outside them goes back as read while the
// field is not changed; a port typed in is taken as the field keeps it.
TEST_F(SyncProjectCfgDlg, AnUntouchedPortGoesBackAsRead)
{
    const struct
    {
        std::uint16_t Stored;
        const char* Typed;  // nullptr: the field is left as shown
        std::uint16_t Sent;
    } Cases[] = {
        {0, nullptr, 0},
        {80, nullptr, 80},
        {12000, nullptr, 12000},
        {8405, nullptr, 8405},
        {80, "8410", 8410},
        {12000, "50", 1024},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Stored << " " << (Case.Typed ? Case.Typed : "-"));
        TSyncProjectCfg Cfg = Existing();
        Cfg.ConnectPort = Case.Stored;
        TSyncProjectCfgDlg Dialog(Cfg, Databases, Licences);
        if (Case.Typed)
            Control<TcrNumericEdit>(Dialog, "ConnectPortEdi")
                ->setText(QString::fromLatin1(Case.Typed));
        Dialog.OkBtnClick();
        EXPECT_EQ(Dialog.Cfg().ConnectPort, Case.Sent);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SyncProjectCfgDlg, AnApplicationNoLongerListedMustBeChosenAgain)
{
    TSyncProjectCfg Cfg = Existing();
    Cfg.LicName = "ZRUSENA";
    TSyncProjectCfgDlg Dialog(Cfg, Databases, Licences);
    // A licence name missing from the list selects nothing, index -1.
    EXPECT_EQ(Control<TcrComboBox>(Dialog, "LicenceEdi")->currentIndex(), -1);
    Dialog.OkBtnClick();
    EXPECT_EQ(Messages, QStringList {"Licence musí být zadána!"});
    // The refused OK leaves the dialog result at 0, and choosing index 1 then gives "VODA".
    EXPECT_EQ(Dialog.result(), 0);
    Control<TcrComboBox>(Dialog, "LicenceEdi")->setCurrentIndex(1);
    Dialog.OkBtnClick();
    EXPECT_EQ(Dialog.Cfg().LicName, "VODA");
}
