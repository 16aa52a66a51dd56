/*
 * Tests the SMTP settings dialog: it shows a record, writes the boxes back only on OK, and leaves
 * the record alone on Cancel. Run queues a handler for the next dialog and then calls
 * TSMTPConfig::Execute, so the handler drives the dialog while it is modal. Host, Port and UseTls
 * find controls by object name, so renaming a control in the dialog breaks these lookups.
 */
#include "pages/server/ServerDialogs.h"

#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNumericEdit.h"

#include <QToolButton>

namespace {

class SMTPConfigDlg : public TPageFixture
{
protected:
    // Runs the dialog on Cfg; Act drives it (it is cancelled when Act leaves it open).
    bool Run(TSmtpSettings& Cfg, const std::function<void(TSMTPConfig&)>& Act)
    {
        // The handler must be queued before Execute, because Execute does not return until the
        // dialog closes.
        OnNextDialog([&](QDialog& Shown) {
            auto* Dialog = qobject_cast<TSMTPConfig*>(&Shown);
            // ASSERT inside the lambda returns only from the lambda, so Act is skipped and the
            // dialog is left for the fixture to close.
            ASSERT_NE(Dialog, nullptr);
            Act(*Dialog);
        });
        const bool Result = TSMTPConfig::Execute(Cfg);
        // Expects the queued handler to have been used, so a test whose dialog never appeared
        // cannot pass silently.
        EXPECT_TRUE(NextDialogAnswered());
        return Result;
    }

    static TcrEdit* Host(TSMTPConfig& Dialog) { return Dialog.findChild<TcrEdit*>(QStringLiteral("HostEdi")); }
    static TcrNumericEdit* Port(TSMTPConfig& Dialog)
    {
        return Dialog.findChild<TcrNumericEdit*>(QStringLiteral("PortEdi"));
    }
    static TcrComboBox* UseTls(TSMTPConfig& Dialog) { return Dialog.findChild<TcrComboBox*>(QStringLiteral("UseTlsEdi")); }
    static void Click(TSMTPConfig& Dialog, const char* Name)
    {
        Dialog.findChild<QToolButton*>(QString::fromLatin1(Name))->click();
    }
};

}  // namespace

TEST_F(SMTPConfigDlg, ShowsTheRecordAndTakesTheBoxesAsTypedOnOk)
{
    TSmtpSettings Cfg {QStringLiteral("smtp.mesto.cz"), 587, utUseRequireTLS};
    EXPECT_TRUE(Run(Cfg, [](TSMTPConfig& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Nastavení SMTP protokolu"));
        EXPECT_EQ(Host(Dialog)->text(), QStringLiteral("smtp.mesto.cz"));
        EXPECT_EQ(Port(Dialog)->AsInteger(), 587);
        ASSERT_EQ(UseTls(Dialog)->count(), 4);
        for (int Index = 0; Index < 4; ++Index)
            EXPECT_EQ(UseTls(Dialog)->itemText(Index), SmtpUseTLSCaptions[Index]);
        // Index 2 is where the record's utUseRequireTLS shows in the list of four captions.
        EXPECT_EQ(UseTls(Dialog)->ItemIndex(), 2);
        Host(Dialog)->setText(QStringLiteral(" mail.mesto.cz "));
        // 70000 is above the port range, and the check below expects it to be stored as 65535.
        Port(Dialog)->setText(QStringLiteral("70000"));
        UseTls(Dialog)->SetItemIndex(3);
        Click(Dialog, "OkBtn");
    }));
    // The host is stored with its blanks, so the dialog does no trimming.
    EXPECT_EQ(Cfg.Host, QStringLiteral(" mail.mesto.cz "));
    EXPECT_EQ(Cfg.Port, 65535);
    // Choosing index 3 reads back as utUseExplicitTLS.
    EXPECT_EQ(Cfg.UseTLS, utUseExplicitTLS);
}

TEST_F(SMTPConfigDlg, AnEmptyHostIsAcceptedAndCancelKeepsTheRecord)
{
    TSmtpSettings Cfg {QStringLiteral("smtp.mesto.cz"), 25, utNoTLSSupport};
    // Cancel makes Run return false, and the cleared host must not reach the record.
    EXPECT_FALSE(Run(Cfg, [](TSMTPConfig& Dialog) {
        Host(Dialog)->clear();
        Click(Dialog, "CancelBtn");
    }));
    EXPECT_EQ(Cfg.Host, QStringLiteral("smtp.mesto.cz"));
    // The same empty host is accepted on OK with no message, and the port is kept as it was.
    EXPECT_TRUE(Run(Cfg, [](TSMTPConfig& Dialog) {
        Host(Dialog)->clear();
        Click(Dialog, "OkBtn");
    }));
    EXPECT_EQ(Cfg.Host, QString());
    EXPECT_EQ(Cfg.Port, 25);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SMTPConfigDlg, ASecurityModeWithoutCaptionShowsAsItIsAndGoesBackAsRead)
{
    // Value 7 has no caption, so the combo shows "(7)" and OK must give back 7 unchanged.
    TSmtpSettings Cfg {QStringLiteral("smtp.mesto.cz"), 25, static_cast<TSmtpUseTLS>(7)};
    EXPECT_TRUE(Run(Cfg, [](TSMTPConfig& Dialog) {
        EXPECT_EQ(UseTls(Dialog)->currentText(), QStringLiteral("(7)"));
        Click(Dialog, "OkBtn");
    }));
    EXPECT_EQ(int(Cfg.UseTLS), 7);
}
