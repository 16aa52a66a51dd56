/*
 * Tests of the transfer project dialog, which work through its child controls found by object
 * name. Each test builds a dialog from a configuration, most often Existing(), changes some
 * controls, clicks OkBtn and compares Cfg() with the expected configuration. Messages the dialog
 * shows collect in the fixture's Messages list. The table pickers read their names through the
 * replaceable ReadTables function and are answered by a TNextDialog handler that is set before the
 * button click.
 */
#include "pages/transfer/TTransferProjectCfgDlg.h"

#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The databases the dialog offers, in combo order: index 0 is "Parcely", which
// TheConnectionPageFollowsTheMode relies on when it picks index 0.
const QStringList kDatabases = {"Parcely", "Vodovody"};

class TransferProjectDialog : public TConsoleFixture
{
protected:
    // The dialog is shown before it is returned, so that isVisible() after a refused OK means the
    // dialog stayed open. The caller owns it, and each loop pass gets a new dialog.
    std::unique_ptr<TTransferProjectCfgDlg> Open(const TTransferProjectCfg& Cfg)
    {
        auto Dialog = std::make_unique<TTransferProjectCfgDlg>(Cfg, kDatabases);
        Dialog->show();
        return Dialog;
    }

    // A missing child records a failure that names it and returns nullptr, but it does not stop
    // the test.
    template <class T> static T* Control(QWidget& Parent, const char* Name)
    {
        auto* Found = Parent.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }

    // A client project that connects at a set time: ConnectTime is a quarter of a day, 6:00.
    // HPassword is a stored hash that the dialog cannot turn back into text, and only Monday and
    // Friday are checked, which the "no day" case relies on.
    static TTransferProjectCfg Existing()
    {
        TTransferProjectCfg Cfg;
        Cfg.ProjectName = QStringLiteral("P1");
        Cfg.DatabaseName = QStringLiteral("Vodovody");
        Cfg.Tables = {QStringLiteral("Vodomery"), QStringLiteral("Potrubi")};
        Cfg.HPassword = 1234;
        Cfg.ConnectMode = TTransferConnectMode::cmAtTime;
        Cfg.ConnectDays = {Monday, Friday};
        Cfg.ConnectTime = TDateTime(6.0 / 24.0);
        Cfg.ConnectAddress = QStringLiteral("partner.cz");
        return Cfg;
    }
};

}  // namespace

TEST_F(TransferProjectDialog, OkRefusesMissingEntriesOnTheirPage)
{
    // Each case breaks one entry of an otherwise valid dialog, and Page is the caption of the tab
    // the dialog must bring to the front.
    struct TCase
    {
        const char* Name;
        std::function<void(QWidget&)> Change;
        QString Message;
        const char* Page;
    };
    const TCase Cases[] = {
        {"no name", [](QWidget& D) { Control<TcrEdit>(D, "ProjectNameEdi")->clear(); },
            "Jméno projektu musí být zadáno!", "Projekt"},
        {"no database", [](QWidget& D) { Control<TcrComboBox>(D, "DatabaseNameEdi")->setCurrentIndex(-1); },
            "Databáze musí být zadána!", "Projekt"},
        {"interval 0",
            [](QWidget& D) {
                // Existing() connects at a set time, so mode 1 is checked first to make the zero
                // interval the schedule that OK checks.
                Control<TcrRadioButton>(D, "ConnectMode1Edi")->SetChecked(true);
                Control<TcrNumericEdit>(D, "ConnectIntervalEdi")->SetValue(0.0);
            },
            "Interval připojení nezadán!", "Připojení"},
        {"midnight", [](QWidget& D) { Control<TcrTimeEdit>(D, "ConnectTimeEdi")->SetTime(TDateTime()); },
            "Čas připojení nezadán!", "Připojení"},
        {"no day",
            [](QWidget& D) {
                // Boxes 1 and 5 are Monday and Friday, the only days Existing() sets, so clearing
                // them leaves no day at all.
                Control<TcrCheckBox>(D, "ConnectDay1Edi")->SetChecked(false);
                Control<TcrCheckBox>(D, "ConnectDay5Edi")->SetChecked(false);
            },
            "Není vybrán ani jeden den v týdnu!", "Připojení"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Messages.clear();
        // A fresh dialog for each case, so one case's broken entry does not reach the next case.
        auto Dialog = Open(Existing());
        Case.Change(*Dialog);
        Control<QToolButton>(*Dialog, "OkBtn")->click();
        EXPECT_EQ(Messages, QStringList {Case.Message});
        EXPECT_EQ(Control<TcrPageControl>(*Dialog, "Pages")->ActivePage()->Caption(), Case.Page);
        EXPECT_TRUE(Dialog->isVisible());
        // A refused OK writes nothing into Cfg(): it still equals the configuration the dialog was
        // given.
        EXPECT_EQ(Dialog->Cfg(), Existing());
    }
}

TEST_F(TransferProjectDialog, OkTakesTheEntries)
{
    auto Dialog = Open(Existing());
    // An existing project keeps its mode and stays under "Připojit v " with its days.
    EXPECT_FALSE(Control<TcrRadioButton>(*Dialog, "ServerEdi")->isEnabled());
    // The field shows a fixed five-star mask in place of the stored hash and masks typed text with
    // '*'.
    EXPECT_EQ(Control<TcrEdit>(*Dialog, "PasswordEdi")->text(), "*****");
    EXPECT_EQ(PasswordMark(*Control<TcrEdit>(*Dialog, "PasswordEdi")), QLatin1Char('*'));
    EXPECT_EQ(Control<TcrMemo>(*Dialog, "TablesEdi")->toPlainText(), "Vodomery\nPotrubi");
    Control<TcrEdit>(*Dialog, "ProjectNameEdi")->setText("P2");
    // Typing an interval chooses its schedule.
    auto* Interval = Control<TcrNumericEdit>(*Dialog, "ConnectIntervalEdi");
    // selectAll first, so the typed keys replace the shown value and do not add to it.
    Interval->selectAll();
    QTest::keyClicks(Interval, QStringLiteral("1.5"));
    EXPECT_TRUE(Control<TcrRadioButton>(*Dialog, "ConnectMode1Edi")->isChecked());
    Control<TcrComboBox>(*Dialog, "ConnectTimeoutEdi")->setCurrentIndex(2);
    Control<QToolButton>(*Dialog, "OkBtn")->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    TTransferProjectCfg Expected = Existing();
    Expected.ProjectName = QStringLiteral("P2");
    Expected.ConnectMode = TTransferConnectMode::cmInterval;
    // 1.5 hours typed becomes 1.5 × 3600 = 5400 seconds.
    Expected.ConnectInterval = 5400;
    // Combo index 2 is the ttSlow timeout.
    Expected.ConnectTimeout = TTransferTimeout::ttSlow;
    EXPECT_EQ(Dialog->Cfg(), Expected);
}

// The port field holds 1024 to 9999 and the interval field hours to two decimals: a stored value
// the field cannot show goes back as read while its field is not changed; a value typed in is
// taken as the field keeps it.
TEST_F(TransferProjectDialog, UntouchedPortAndIntervalGoBackAsRead)
{
    // Ports 0, 80 and 12000 lie outside 1024 to 9999. Intervals of 3601 s (1.000277… h), 60 s
    // (0.0166… h) and 10 s (0.00277… h) have no two-decimal hour form. Each goes back unchanged.
    // In the last case the typed "1,5" hours gives 5400 s.
    const struct
    {
        const char* Name;
        std::uint16_t Port;
        std::int32_t Interval;  // seconds, under "Připojit každých"
        const char* TypedPort;  // nullptr: the field is left as shown
        const char* TypedHours;
        std::uint16_t SentPort;
        std::int32_t SentInterval;
    } Cases[] = {
        {"port 0", 0, 3600, nullptr, nullptr, 0, 3600},
        {"port 80", 80, 3600, nullptr, nullptr, 80, 3600},
        {"port 12000", 12000, 3600, nullptr, nullptr, 12000, 3600},
        {"3601 s", 8406, 3601, nullptr, nullptr, 8406, 3601},
        {"60 s", 8406, 60, nullptr, nullptr, 8406, 60},
        {"10 s", 8406, 10, nullptr, nullptr, 8406, 10},
        {"typed", 80, 3601, "8410", "1,5", 8410, 5400},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTransferProjectCfg Cfg = Existing();
        Cfg.ConnectMode = TTransferConnectMode::cmInterval;
        Cfg.ConnectPort = Case.Port;
        Cfg.ConnectInterval = Case.Interval;
        auto Dialog = Open(Cfg);
        // A null entry leaves the field as shown, and that is what keeps the stored value going
        // back unchanged.
        if (Case.TypedPort)
            Control<TcrNumericEdit>(*Dialog, "ConnectPortEdi")
                ->setText(QString::fromLatin1(Case.TypedPort));
        if (Case.TypedHours)
            Control<TcrNumericEdit>(*Dialog, "ConnectIntervalEdi")
                ->setText(QString::fromLatin1(Case.TypedHours));
        Control<QToolButton>(*Dialog, "OkBtn")->click();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_EQ(Dialog->Cfg().ConnectPort, Case.SentPort);
        EXPECT_EQ(Dialog->Cfg().ConnectInterval, Case.SentInterval);
        // Cleared after each case, so a message from one case fails only that case.
        Messages.clear();
    }
}

TEST_F(TransferProjectDialog, TheConnectionPageFollowsTheMode)
{
    // A blank configuration is a new project, so the mode buttons are enabled and ServerEdi can be
    // clicked.
    auto Dialog = Open(TTransferProjectCfg());
    TcrPage* Connection = nullptr;
    // The tab is found by its caption. If several tabs matched, the last one would win.
    for (TcrPage* Page : Dialog->findChildren<TcrPage*>())
        if (Page->Caption() == "Připojení")
            Connection = Page;
    ASSERT_NE(Connection, nullptr);
    EXPECT_TRUE(Connection->TabVisible());
    Control<TcrRadioButton>(*Dialog, "ServerEdi")->click();
    EXPECT_FALSE(Connection->TabVisible());
    // A changed password is kept as its hash; an emptied one as none.
    Control<TcrEdit>(*Dialog, "ProjectNameEdi")->setText("Novy");
    // Server mode does not clear the name or database checks, so both are set before OK.
    Control<TcrComboBox>(*Dialog, "DatabaseNameEdi")->setCurrentIndex(0);
    Control<TcrEdit>(*Dialog, "PasswordEdi")->setText("heslo");
    Control<QToolButton>(*Dialog, "OkBtn")->click();
    EXPECT_EQ(Dialog->Cfg().Mode, TTransferProjectMode::pmServer);
    // The typed password is stored as StrElfHash of its text.
    EXPECT_EQ(Dialog->Cfg().HPassword, StrElfHash(QStringLiteral("heslo")));
    EXPECT_EQ(Dialog->Cfg().DatabaseName, "Parcely");
}

TEST_F(TransferProjectDialog, ACancelledOrFailedTablePickChangesNothing)
{
    auto Dialog = Open(Existing());
    auto* Tables = Control<TcrMemo>(*Dialog, "TablesEdi");
    QStringList Asked;
    // Clicks the button Button and cancels the picker it shows.
    const auto CancelPick = [&](const char* Button) {
        TNextDialog Cancel([](QDialog& Picker) { EXPECT_EQ(Picker.windowTitle(), QStringLiteral("Vybrat tabulky")); });
        Control<QPushButton>(*Dialog, Button)->click();
        EXPECT_TRUE(Cancel.Answered()) << Button;
    };
    // Asked records each database the dialog reads. After both pickers it holds one "Vodovody", so
    // only the add picker reads the database.
    Dialog->ReadTables = [&](const QString& Database) {
        Asked << Database;
        return QStringList {"Vodomery", "Sachty"};
    };
    CancelPick("TableAddBtn");
    CancelPick("TableDeleteBtn");
    EXPECT_EQ(Asked, QStringList {"Vodovody"});
    // Both cancels leave the memo as Existing() filled it.
    EXPECT_EQ(Tables->toPlainText(), "Vodomery\nPotrubi");
    EXPECT_TRUE(Messages.isEmpty());

    // A throwing reader yields one fixed message without the exception's text, and the picker
    // still opens, because CancelPick requires it to be answered.
    Dialog->ReadTables = [](const QString&) -> QStringList { throw Exception(QStringLiteral("Databáze je zamčena")); };
    CancelPick("TableAddBtn");
    EXPECT_EQ(Messages, QStringList {"Chyba při čtení tabulek databáze"});
    EXPECT_EQ(Tables->toPlainText(), "Vodomery\nPotrubi");
}

TEST_F(TransferProjectDialog, PickedTablesJoinTheListAndListedOnesCannotBePickedAgain)
{
    auto Dialog = Open(Existing());
    auto* Tables = Control<TcrMemo>(*Dialog, "TablesEdi");
    Dialog->ReadTables = [](const QString&) {
        return QStringList {"Sachty", "VODOMERY", "P1_ACT", "Hydranty", "ORDERS_LOCK"};
    };
    // Runs the picker through the button Button: the offered rows ("-" after a disabled one),
    // then picks the rows named in Names (all rows when empty) and confirms.
    const auto Pick = [&](const char* Button, const QStringList& Names) {
        QStringList Offered;
        TNextDialog Next([&](QDialog& Picker) {
            EXPECT_EQ(Picker.windowTitle(), QStringLiteral("Vybrat tabulky"));
            auto* List = Control<TcrTreeView>(Picker, "Tree");
            ASSERT_NE(List, nullptr);
            // Walks every row. A row that cannot be picked is recorded with a trailing "-", and
            // selecting it there changes nothing.
            for (TVtNode Node = List->GetFirst(); Node; Node = List->GetNext(Node)) {
                const QString Name = List->DoGetText(Node, -1, ttNormal);
                Offered << Name + (List->Store().Disabled(Node) ? "-" : "");
                if (Names.isEmpty() || Names.contains(Name))
                    List->Store().SetSelected(Node, true);
            }
            Control<QToolButton>(Picker, "OkBtn")->click();
        });
        Control<QPushButton>(*Dialog, Button)->click();
        EXPECT_TRUE(Next.Answered()) << Button;
        return Offered;
    };

    // "VODOMERY" is disabled because "Vodomery" is already listed. Sachty and Hydranty are
    // appended after the two listed tables.
    EXPECT_EQ(Pick("TableAddBtn", {}), (QStringList {"Sachty", "VODOMERY-", "Hydranty"}));
    EXPECT_EQ(Tables->toPlainText(), "Vodomery\nPotrubi\nSachty\nHydranty");
    // Everything the database holds is listed now: nothing can be added twice.
    EXPECT_EQ(Pick("TableAddBtn", {}), (QStringList {"Sachty-", "VODOMERY-", "Hydranty-"}));
    EXPECT_EQ(Tables->toPlainText(), "Vodomery\nPotrubi\nSachty\nHydranty");

    // The delete picker offers the memo's own list with no row disabled, and picking Potrubi drops
    // it from Tables.
    EXPECT_EQ(Pick("TableDeleteBtn", {"Potrubi"}), (QStringList {"Vodomery", "Potrubi", "Sachty", "Hydranty"}));
    Control<QToolButton>(*Dialog, "OkBtn")->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Dialog->Cfg().Tables, (QStringList {"Vodomery", "Sachty", "Hydranty"}));
}
