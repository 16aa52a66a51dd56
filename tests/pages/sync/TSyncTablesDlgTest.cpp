/*
 * Tests for the dialog that edits a sync project's shared tables and the permitions of each. A
 * dialog is either shown through Execute, with the next OnNext handler acting on it, or built
 * unshown by NewDialog and driven through its buttons and actions. Rows() is read back to check
 * the records. RowOf, Cell and SelectOnly find rows by the text of column 0. Export and import go
 * through .synt files in FScratch, and every user message lands in Messages, so a test can assert
 * there was none.
 */
#include "pages/sync/TSyncTablesDlg.h"

#include "pages/sync/SyncTableListFile.h"
#include "tests/pages/sync/SyncDlgFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

const TSyncServerLicences kServers = {
    {12, QStringLiteral("Brno"), QString(), QString(), QString()},
    {40, QStringLiteral("Praha <b>hlavní</b> & spol."), QString(), QString(), QString()},
};

// Builds a record whose five permitions map to columns 2 to 6. Allow is common; Access is the
// given list, granted; then denied to 40, granted to 12;40 and granted to 12. Only Access and
// Password vary between tables.
TSyncProjectTableRec Table(const QString& Name, const QString& Access, const QString& Password = QString())
{
    return {Name, Password, {stpkCommon, QString()}, {stpkGranted, Access}, {stpkDenied, QStringLiteral("40")},
        {stpkGranted, QStringLiteral("12;40")}, {stpkGranted, QStringLiteral("12")}};
}

class SyncTablesDlg : public TSyncDlgFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        // The project is a server project unless a test switches Mode to pmClient before
        // NewDialog.
        FCfg.ProjectName = QStringLiteral("P1");
        FCfg.Mode = pmServer;
        // Mixed letter case and unsorted order let the tests see the dialog sort
        // case-insensitively. Sorted, the rows are kanal, Plyn, VODOVOD. Only VODOVOD has a
        // password.
        FTables = {Table(QStringLiteral("VODOVOD"), QStringLiteral("12"), QStringLiteral("tajne")),
            Table(QStringLiteral("kanal"), QStringLiteral("40;77")), Table(QStringLiteral("Plyn"), QStringLiteral("12"))};
    }

    // A dialog over the project's tables, not shown: its actions are driven directly.
    std::unique_ptr<TSyncTablesDlg> NewDialog()
    {
        // Passes 12 as this project's server id; rows added through Add are granted to it.
        return std::make_unique<TSyncTablesDlg>(FCfg, 12, kServers, FTableNames, FTables);
    }
    // Linear scan comparing column 0 exactly, case included; returns a null node when no row
    // matches.
    static TVtNode RowOf(QWidget& Dialog, const QString& Name)
    {
        TcrTreeView& View = Tree(Dialog);
        for (TVtNode Node = View.GetFirst(); Node; Node = View.GetNext(Node))
            if (View.DoGetText(Node, 0, ttNormal) == Name)
                return Node;
        return TVtNode();
    }
    static QString Cell(QWidget& Dialog, const QString& Name, int Column)
    {
        return Tree(Dialog).DoGetText(RowOf(Dialog, Name), Column, ttNormal);
    }
    // The ASSERT returns only from this helper, not from the calling test. UpdateButtons is called
    // so that the Enabled checks that follow see the new selection.
    static void SelectOnly(TSyncTablesDlg& Dialog, const QStringList& Names)
    {
        TcrTreeView& View = Tree(Dialog);
        View.Store().ClearSelection();
        for (const QString& Name : Names) {
            ASSERT_TRUE(RowOf(Dialog, Name)) << Name.toStdString();
            View.Store().SetSelected(RowOf(Dialog, Name), true);
        }
        Dialog.UpdateButtons();
    }
    static QStringList Names(const TSyncProjectTableRecs& Tables)
    {
        QStringList Result;
        for (const TSyncProjectTableRec& Table : Tables)
            Result << Table.Name;
        return Result;
    }
    // On a missing name it records a failure and returns a default record, so the comparisons that
    // follow fail instead of crashing.
    static TSyncProjectTableRec RowRec(TSyncTablesDlg& Dialog, const QString& Name)
    {
        for (const TSyncProjectTableRec& Table : Dialog.Rows())
            if (Table.Name == Name)
                return Table;
        ADD_FAILURE() << Name.toStdString();
        return {};
    }
    // Looks for a tool button first and falls back to a QAction of the same name, so menu entries
    // such as CopyMnu and PasteMnu are checked as actions.
    static bool Enabled(QWidget& Dialog, const char* Name)
    {
        if (auto* Button = Dialog.findChild<QToolButton*>(QString::fromLatin1(Name)))
            return Button->isEnabled();
        return Child<QAction>(Dialog, Name)->isEnabled();
    }

    TSyncProjectCfg FCfg;
    TSyncProjectTableRecs FTables;
    // The names Add offers. The Add test expects P1_ACT and ORDERS_LOCK to be left out. It also
    // expects VODOVOD and KANAL to be offered disabled, since rows with those names already exist,
    // KANAL matching "kanal" despite the case.
    QStringList FTableNames = {QStringLiteral("VODOVOD"), QStringLiteral("KANAL"), QStringLiteral("ZELEN"),
        QStringLiteral("P1_ACT"), QStringLiteral("ORDERS_LOCK"), QStringLiteral("Elektro")};};

TEST_F(SyncTablesDlg, OkGivesTheRowsSortedByNameAndCancelChangesNothing)
{
    // Execute writes back through Tables, so the test keeps its own copy and compares it with
    // FTables.
    TSyncProjectTableRecs Tables = FTables;
    OnNext([&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Tabulky projektu P1"));
        EXPECT_EQ(Child<QLabel>(Dialog, "CountBtn")->text(), QStringLiteral("Tabulek: 3"));
        Click(Dialog, "OkBtn");
    });
    ASSERT_TRUE(TSyncTablesDlg::Execute(FCfg, 12, kServers, FTableNames, Tables));
    EXPECT_EQ(Names(Tables), (QStringList {QStringLiteral("kanal"), QStringLiteral("Plyn"), QStringLiteral("VODOVOD")}));
    // After sorting, VODOVOD moves from index 0 to index 2 and must come back unchanged.
    EXPECT_EQ(Tables[2], FTables[0]);

    // The handler deletes and then returns without OK. Whatever the delete did inside the dialog,
    // Execute returns false and Tables stays as given.
    Tables = FTables;
    OnNext([&](QDialog& Dialog) {
        SelectOnly(static_cast<TSyncTablesDlg&>(Dialog), {QStringLiteral("kanal")});
        Child<QAction>(Dialog, "DeleteMnu")->trigger();
    });
    EXPECT_FALSE(TSyncTablesDlg::Execute(FCfg, 12, kServers, FTableNames, Tables));
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Tables, FTables);
}

// In Czech collation "ch" is a letter sorted after "h". So "hydranty" comes before "chodníky", and
// C comes before Č; letter case is ignored.
TEST_F(SyncTablesDlg, RowsSortInCzechOrderIgnoringLetterCase)
{
    FTables = {Table(QStringLiteral("Zeleň"), QStringLiteral("12")), Table(QStringLiteral("Čerpadla"), QStringLiteral("12")),
        Table(QStringLiteral("chodníky"), QStringLiteral("12")), Table(QStringLiteral("hydranty"), QStringLiteral("12")),
        Table(QStringLiteral("Cesty"), QStringLiteral("12"))};
    const auto Dialog = NewDialog();
    EXPECT_EQ(Names(Dialog->Rows()),
        (QStringList {QStringLiteral("Cesty"), QStringLiteral("Čerpadla"), QStringLiteral("hydranty"),
            QStringLiteral("chodníky"), QStringLiteral("Zeleň")}));
}

// The first showing focuses the first sorted row, kanal. Moving focus to VODOVOD is remembered
// even though that showing ends with Execute returning false.
TEST_F(SyncTablesDlg, TheFocusedRowIsKeptForTheNextShowing)
{
    TSyncProjectTableRecs Tables = FTables;
    OnNext([&](QDialog& Dialog) {
        EXPECT_EQ(Tree(Dialog).DoGetText(Tree(Dialog).FocusedNode(), 0, ttNormal), QStringLiteral("kanal"));
        Tree(Dialog).SetFocusedNode(RowOf(Dialog, QStringLiteral("VODOVOD")));
    });
    EXPECT_FALSE(TSyncTablesDlg::Execute(FCfg, 12, kServers, FTableNames, Tables));
    QString Focused;
    OnNext([&](QDialog& Dialog) { Focused = Tree(Dialog).DoGetText(Tree(Dialog).FocusedNode(), 0, ttNormal); });
    EXPECT_FALSE(TSyncTablesDlg::Execute(FCfg, 12, kServers, FTableNames, Tables));
    EXPECT_EQ(Focused, QStringLiteral("VODOVOD"));
}

TEST_F(SyncTablesDlg, CellsShowPasswordsAndPermitionTextsInTheKindsColours)
{
    const auto Dialog = NewDialog();
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("VODOVOD"), 1), QStringLiteral("*****"));
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("Plyn"), 1), QString());
    bool Ghosted = false;
    EXPECT_EQ(Tree(*Dialog).DoGetImageIndex(RowOf(*Dialog, QStringLiteral("VODOVOD")), ikNormal, 1, Ghosted), 68);
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("kanal"), 2), QStringLiteral("všichni společně"));
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("kanal"), 3),
        QStringLiteral("(2) Praha <b>hlavní</b> & spol., ??? (77)"));
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("kanal"), 6), QStringLiteral("Brno"));
    TVtCellLook Look;
    Tree(*Dialog).DoPaintText(RowOf(*Dialog, QStringLiteral("kanal")), 4, ttNormal, Look);
    EXPECT_EQ(Look.Color, QColor(255, 0, 0));
    Tree(*Dialog).DoPaintText(RowOf(*Dialog, QStringLiteral("kanal")), 5, ttNormal, Look);
    EXPECT_EQ(Look.Color, QColor(0, 0, 255));
}

TEST_F(SyncTablesDlg, ClientProjectDisablesForeignRowsAndThePermitionButtons)
{
    // In a client project, kanal, whose Access lists only 40 and 77 and not this server 12, is
    // disabled, while VODOVOD, granted to 12, stays enabled.
    FCfg.Mode = pmClient;
    const auto Dialog = NewDialog();
    EXPECT_FALSE(Tree(*Dialog).Store().Disabled(RowOf(*Dialog, QStringLiteral("VODOVOD"))));
    EXPECT_TRUE(Tree(*Dialog).Store().Disabled(RowOf(*Dialog, QStringLiteral("kanal"))));
    SelectOnly(*Dialog, {QStringLiteral("VODOVOD")});
    for (const char* Name : {"AllowBtn", "AccessBtn", "ControllBtn", "CompleteDocBtn", "CompleteArchiveBtn", "ChangeServerBtn"})
        EXPECT_FALSE(Enabled(*Dialog, Name)) << Name;
    for (const char* Name : {"AddBtn", "DeleteBtn", "PasswordBtn", "ExportBtn", "SestavaBtn", "CopyMnu"})
        EXPECT_TRUE(Enabled(*Dialog, Name)) << Name;
    // Paste stays off because nothing has been copied yet.
    EXPECT_FALSE(Enabled(*Dialog, "PasteMnu"));
}

// SelectAll takes in the disabled entries as well, yet only ZELEN and Elektro become rows. Hence 2
// selected and a count of 5, with each new row common on Allow and granted to 12 on the other four
// permitions.
TEST_F(SyncTablesDlg, AddTakesThePickedTablesAsNewRowsOfThisServer)
{
    const auto Dialog = NewDialog();
    OnNext([&](QDialog& Picker) {
        EXPECT_EQ(Picker.windowTitle(), QStringLiteral("Vybrat tabulky"));
        TcrTreeView& List = Tree(Picker);
        QStringList Offered;
        for (TVtNode Node = List.GetFirst(); Node; Node = List.GetNext(Node))
            Offered << List.DoGetText(Node, -1, ttNormal) + (List.Store().Disabled(Node) ? "-" : "");
        EXPECT_EQ(Offered, (QStringList {QStringLiteral("VODOVOD-"), QStringLiteral("KANAL-"), QStringLiteral("ZELEN"),
                               QStringLiteral("Elektro")}));
        List.SelectAll();
        Click(Picker, "OkBtn");
    });
    Click(*Dialog, "AddBtn");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Names(Dialog->Rows()), (QStringList {QStringLiteral("Elektro"), QStringLiteral("kanal"),
                                         QStringLiteral("Plyn"), QStringLiteral("VODOVOD"), QStringLiteral("ZELEN")}));
    const TSyncTablePermition Own {stpkGranted, QStringLiteral("12")};
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("ZELEN")),
        (TSyncProjectTableRec {QStringLiteral("ZELEN"), QString(), {stpkCommon, QStringLiteral("12")}, Own, Own, Own, Own}));
    EXPECT_EQ(Tree(*Dialog).SelectedCount(), 2u);
    EXPECT_EQ(Child<QLabel>(*Dialog, "CountBtn")->text(), QStringLiteral("Tabulek: 5"));
}

// Thousands of picked tables come into the list in one change of it, so that the work grows
// linearly with them; removing them is one change as well.
TEST_F(SyncTablesDlg, ManyTablesAreAddedAndRemovedInOneChangeOfTheList)
{
    FTableNames.clear();
    // Names T4000 down to T1 arrive in reverse order, so the sort has real work to do. T1 then
    // sorts first among them and gets the focus, while kanal stays first overall.
    for (int Index = 4000; Index > 0; --Index)
        FTableNames << QStringLiteral("T%1").arg(Index);
    const auto Dialog = NewDialog();
    const QAbstractItemModel* Model = Tree(*Dialog).model();
    QSignalSpy Inserted(Model, &QAbstractItemModel::rowsInserted);
    QSignalSpy Removed(Model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy Reset(Model, &QAbstractItemModel::modelReset);
    OnNext([&](QDialog& Picker) {
        Tree(Picker).SelectAll();
        Click(Picker, "OkBtn");
    });
    Click(*Dialog, "AddBtn");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Dialog->Rows().size(), 4003u);
    EXPECT_EQ(Dialog->Rows().front().Name, QStringLiteral("kanal"));
    EXPECT_EQ(Tree(*Dialog).SelectedCount(), 4000u);
    EXPECT_EQ(Tree(*Dialog).DoGetText(Tree(*Dialog).FocusedNode(), 0, ttNormal), QStringLiteral("T1"));
    EXPECT_EQ(Child<QLabel>(*Dialog, "CountBtn")->text(), QStringLiteral("Tabulek: 4003"));
    // No rowsInserted and one modelReset: the 4000 rows enter through a single reset, not one
    // insert per row.
    EXPECT_EQ(Inserted.count(), 0);
    EXPECT_EQ(Reset.count(), 1);

    // The 4000 new rows are still selected, so one confirmed delete removes them all, again with
    // one reset and no rowsRemoved.
    Answer = mrYes;
    Click(*Dialog, "DeleteBtn");
    EXPECT_EQ(Names(Dialog->Rows()), (QStringList {QStringLiteral("kanal"), QStringLiteral("Plyn"), QStringLiteral("VODOVOD")}));
    EXPECT_EQ(Removed.count(), 0);
    EXPECT_EQ(Reset.count(), 2);
}

TEST_F(SyncTablesDlg, RemoveAsksFirst)
{
    const auto Dialog = NewDialog();
    SelectOnly(*Dialog, {QStringLiteral("kanal"), QStringLiteral("Plyn")});
    // Answer is the reply given to the confirmation question. Cancel leaves all three rows, Yes
    // removes both selected ones.
    Answer = mrCancel;
    Click(*Dialog, "DeleteBtn");
    EXPECT_EQ(Dialog->Rows().size(), 3u);
    Answer = mrYes;
    Click(*Dialog, "DeleteBtn");
    EXPECT_EQ(Names(Dialog->Rows()), QStringList {QStringLiteral("VODOVOD")});
    // Both attempts asked, so the question under test is Messages[1].
    EXPECT_EQ(Messages.value(1), QStringLiteral("Odebrat vybrané tabulky ze sdílení<br>(tabulky nebudou fyzicky vymazány)"));
    EXPECT_EQ(Child<QLabel>(*Dialog, "CountBtn")->text(), QStringLiteral("Tabulek: 1"));
    EXPECT_FALSE(Enabled(*Dialog, "DeleteBtn"));
}

// Kanal sorts before VODOVOD, so the Access dialog opens with kanal's kind and servers. On OK that
// one value, denied to 40, overwrites Access in every selected row. Unselected rows and the other
// permitions keep their values.
TEST_F(SyncTablesDlg, PermitionOfTheFirstSelectedRowGoesToEverySelectedRow)
{
    const auto Dialog = NewDialog();
    SelectOnly(*Dialog, {QStringLiteral("VODOVOD"), QStringLiteral("kanal")});
    OnNext([&](QDialog& Access) {
        EXPECT_EQ(Access.windowTitle(), QStringLiteral("Aktivní přístup"));
        // The first selected row in the tree's order is "kanal": 40 is ticked, 77 is not listed.
        EXPECT_TRUE(Child<QRadioButton>(Access, "KindGrantedEdi")->isChecked());
        EXPECT_EQ(Child<QLabel>(Access, "SelectCountEdi")->text(), QStringLiteral("Vybráno: 1"));
        Child<QRadioButton>(Access, "KindDeniedEdi")->click();
        Click(Access, "OkBtn");
    });
    Click(*Dialog, "AccessBtn");
    ASSERT_TRUE(Answered());
    const TSyncTablePermition Expected {stpkDenied, QStringLiteral("40")};
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")).Access, Expected);
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("kanal")).Access, Expected);
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("Plyn")).Access, FTables[2].Access);
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")).Allow, FTables[0].Allow);
}

TEST_F(SyncTablesDlg, PasswordIsSetAndRemovedOnTheSelectedRows)
{
    const auto Dialog = NewDialog();
    SelectOnly(*Dialog, {QStringLiteral("kanal"), QStringLiteral("Plyn")});
    // Each Type queues the next password input. It expects an empty masked field, fills in Text
    // and confirms.
    const auto Type = [&](const QString& Text) {
        OnNext([Text](QDialog& Input) {
            EXPECT_EQ(Input.windowTitle(), QStringLiteral("Zadat heslo k souboru"));
            auto* Edit = Input.findChild<QLineEdit*>(QStringLiteral("Edi0"));
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(Edit->text(), QString());
            Edit->setText(Text);
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    };
    Type(QStringLiteral("nove"));
    Click(*Dialog, "PasswordBtn");
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("kanal")).Password, QStringLiteral("nove"));
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("Plyn")).Password, QStringLiteral("nove"));
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")).Password, QStringLiteral("tajne"));
    SelectOnly(*Dialog, {QStringLiteral("VODOVOD")});
    // An empty password clears the stored one, and the PasswordMnu action takes the same path as
    // PasswordBtn.
    Type(QString());
    Child<QAction>(*Dialog, "PasswordMnu")->trigger();
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")).Password, QString());
}

TEST_F(SyncTablesDlg, PasteCopiesThePermitionsOnly)
{
    const auto Dialog = NewDialog();
    SelectOnly(*Dialog, {QStringLiteral("kanal"), QStringLiteral("Plyn")});
    // Copy needs exactly one selected row; with two, Copy and Paste are both off.
    EXPECT_FALSE(Enabled(*Dialog, "CopyMnu"));
    EXPECT_FALSE(Enabled(*Dialog, "PasteMnu"));
    SelectOnly(*Dialog, {QStringLiteral("kanal")});
    Child<QAction>(*Dialog, "CopyMnu")->trigger();
    SelectOnly(*Dialog, {QStringLiteral("VODOVOD"), QStringLiteral("Plyn")});
    ASSERT_TRUE(Enabled(*Dialog, "PasteMnu"));
    Child<QAction>(*Dialog, "PasteMnu")->trigger();
    // Paste takes all five permitions of kanal and keeps each target row's own Name and Password.
    TSyncProjectTableRec Expected = FTables[1];
    Expected.Name = QStringLiteral("VODOVOD");
    Expected.Password = QStringLiteral("tajne");
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")), Expected);
    Expected.Name = QStringLiteral("Plyn");
    Expected.Password.clear();
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("Plyn")), Expected);
}

TEST_F(SyncTablesDlg, MigrationProposesTheUnknownServerAndReplacesItEverywhere)
{
    const auto Dialog = NewDialog();
    SelectOnly(*Dialog, {QStringLiteral("Plyn")});
    OnNext([&](QDialog& Replace) {
        // The old id proposed is 77, the only id in the rows that is missing from kServers, and
        // the new one starts at 0. The user then replaces 40 with 41 instead.
        EXPECT_EQ(Child<TcrComboEdit>(Replace, "OldServerIdEdi")->text(), QStringLiteral("77"));
        EXPECT_EQ(Child<TcrComboEdit>(Replace, "NewServerIdEdi")->text(), QStringLiteral("0"));
        Child<TcrComboEdit>(Replace, "OldServerIdEdi")->setText(QStringLiteral("40"));
        Child<TcrComboEdit>(Replace, "NewServerIdEdi")->setText(QStringLiteral("41"));
        Click(Replace, "OkBtn");
    });
    Click(*Dialog, "ChangeServerBtn");
    ASSERT_TRUE(Answered());
    // The replacement covers every row and every permition, not only the selected Plyn. So kanal's
    // "40;77" becomes "41;77", and VODOVOD's Controll "40" becomes "41".
    const TSyncProjectTableRec Kanal = RowRec(*Dialog, QStringLiteral("kanal"));
    EXPECT_EQ(Kanal.Access, (TSyncTablePermition {stpkGranted, QStringLiteral("41;77")}));
    EXPECT_EQ(Kanal.Controll, (TSyncTablePermition {stpkDenied, QStringLiteral("41")}));
    EXPECT_EQ(Kanal.CompleteDoc, (TSyncTablePermition {stpkGranted, QStringLiteral("12;41")}));
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("VODOVOD")).Controll.Servers, QStringLiteral("41"));

    // With every server known the dialog proposes 0 and Cancel changes nothing.
    const TSyncProjectTableRecs Before = Dialog->Rows();
    OnNext([&](QDialog& Replace) {
        EXPECT_EQ(Child<TcrComboEdit>(Replace, "OldServerIdEdi")->text(), QStringLiteral("0"));
    });
    // With kanal granted only to 40, every id in the rows is known, so the proposal falls back to
    // 0.
    FTables[1].Access.Servers = QStringLiteral("40");
    const auto Known = NewDialog();
    SelectOnly(*Known, {QStringLiteral("Plyn")});
    Click(*Known, "ChangeServerBtn");
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Dialog->Rows(), Before);
}

TEST_F(SyncTablesDlg, ExportThenImportGivesTheSameTablesWithoutPasswords)
{
    // The suggested export file name replaces "/" and ":" with "_", giving P1_síť_x.synt.
    FCfg.ProjectName = QStringLiteral("P1/síť:x");
    const auto Dialog = NewDialog();
    const QString FileName = FScratch.File(QStringLiteral("tabulky.synt"));
    OnNext([&](QDialog& Shown) {
        auto* Save = qobject_cast<QFileDialog*>(&Shown);
        ASSERT_NE(Save, nullptr);
        EXPECT_EQ(Save->objectName(), QStringLiteral("ExportDlg"));
        EXPECT_EQ(Save->acceptMode(), QFileDialog::AcceptSave);
        ASSERT_FALSE(Save->selectedFiles().isEmpty());
        EXPECT_TRUE(Save->selectedFiles().constFirst().endsWith(QStringLiteral("/P1_síť_x.synt")))
            << Save->selectedFiles().constFirst().toStdString();
        Save->selectFile(FileName);
        static_cast<QDialog*>(Save)->accept();
    });
    Click(*Dialog, "ExportBtn");
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(QFile::exists(FileName));

    // Imported into a project that holds one of the tables (in other letter case) with a password.
    FTables = {Table(QStringLiteral("PLYN"), QStringLiteral("40"), QStringLiteral("heslo"))};
    const auto Target = NewDialog();
    OnNext([&](QDialog& Shown) {
        auto* Open = qobject_cast<QFileDialog*>(&Shown);
        ASSERT_NE(Open, nullptr);
        EXPECT_EQ(Open->objectName(), QStringLiteral("ImportDlg"));
        Open->selectFile(FileName);
        static_cast<QDialog*>(Open)->accept();
    });
    Click(*Target, "ImportBtn");
    ASSERT_TRUE(Answered());
    TSyncProjectTableRecs Expected = Dialog->Rows();
    for (TSyncProjectTableRec& Table : Expected)
        Table.Password.clear();
    EXPECT_EQ(Target->Rows(), Expected);
    EXPECT_EQ(Child<QLabel>(*Target, "CountBtn")->text(), QStringLiteral("Tabulek: 3"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(SyncTablesDlg, ExportThatCannotBeWrittenSaysSo)
{
    const auto Dialog = NewDialog();
    // The folder does not exist. The message must show the file name with < and > as HTML
    // entities, so that its text is not read as markup.
    const QString FileName = FScratch.File(QStringLiteral("chybí/<x>.synt"));
    EXPECT_FALSE(Dialog->ExportTo(FileName));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("&lt;x&gt;.synt"))) << Messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(FileName));

    // A table name that the import would refuse is not written either.
    Messages.clear();
    // The tab in the name is a control character. The error counts tables from 1 in sorted order:
    // kanal, Plyn, ŘÁD…, VODOVOD makes it table 3, and nothing is written.
    FTables.push_back(Table(QStringLiteral("ŘÁD\tEK"), QStringLiteral("12")));
    const QString Written = FScratch.File(QStringLiteral("tabulky.synt"));
    EXPECT_FALSE(NewDialog()->ExportTo(Written));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Tabulky nelze vyexportovat, tabulka č. 3: název tabulky "
                                                    "obsahuje řídicí nebo neplatné znaky")});
    EXPECT_FALSE(QFile::exists(Written));
}

TEST_F(SyncTablesDlg, DamagedOrForeignFileChangesNothing)
{
    const auto Dialog = NewDialog();
    const QString Good = FScratch.File(QStringLiteral("good.synt"));
    // A file written by SaveSyntFile is the valid base; each case below damages a copy of it in
    // one way.
    ASSERT_TRUE(SaveSyntFile(Good, {Table(QStringLiteral("NOVA"), QStringLiteral("12"))}));
    QFile File(Good);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    File.close();

    struct TCase
    {
        const char* Name;
        QByteArray Content;
    };
    QByteArray OtherCase = Bytes;
    OtherCase.replace("SyncTables", "synctables");
    QByteArray BadKind = Bytes;
    BadKind.replace("<Access-Kind>1</Access-Kind>", "<Access-Kind>9</Access-Kind>");
    // Proves the saved text holds this exact element, so the bad-kind case really differs from the
    // good file.
    ASSERT_NE(BadKind, Bytes);
    // Kind 9 lies beyond the known kinds. Each case must give exactly one message and leave the
    // rows as they were.
    const TCase Cases[] = {
        {"cut.synt", Bytes.left(Bytes.size() - 30)},
        {"case.synt", OtherCase},
        {"kind.synt", BadKind},
        {"empty.synt", QByteArray()},
    };
    const TSyncProjectTableRecs Before = Dialog->Rows();
    for (const TCase& Case : Cases) {
        const QString Name = FScratch.File(QString::fromLatin1(Case.Name));
        QFile Bad(Name);
        ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
        Bad.write(Case.Content);
        Bad.close();
        Messages.clear();
        Dialog->ImportFrom(Name);
        EXPECT_EQ(Dialog->Rows(), Before) << Case.Name;
        ASSERT_EQ(Messages.size(), 1) << Case.Name;
        EXPECT_FALSE(Messages[0].isEmpty());
    }
    Messages.clear();
    // Lower-casing the root element is enough to refuse the file; the name check is
    // case-sensitive.
    Dialog->ImportFrom(FScratch.File(QStringLiteral("case.synt")));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Importovaný soubor neobsahuje nód SyncTables!")});
    Dialog->ImportFrom(Good);
    // The undamaged file still imports afterwards, adding NOVA: 3 rows plus 1.
    EXPECT_EQ(Dialog->Rows().size(), 4u);
}

// A kind that is no number reads as 0 ("všichni společně"), each odd kind written to the log once;
// a number beyond the kinds still refuses the file.
TEST_F(SyncTablesDlg, AKindThatIsNoNumberIsImportedAsCommon)
{
    const TLogCapture Log;
    const auto Dialog = NewDialog();
    const QString FileName = FScratch.File(QStringLiteral("druhy.synt"));
    {
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // Three odd kind values appear ("abc" twice, "2x" once) next to a valid Controll-Kind 2,
        // which reads as stpkDenied.
        File.write("<?xml version=\"1.0\"?>\r\n<SyncTables>\r\n"
                   "<Table><Name>NOVA</Name><Allow-Kind>abc</Allow-Kind><Access-Kind>2x</Access-Kind>"
                   "<Access-Servers>12</Access-Servers><Controll-Kind>2</Controll-Kind></Table>\r\n"
                   "<Table><Name>DRUHA</Name><Allow-Kind>abc</Allow-Kind></Table>\r\n</SyncTables>\r\n");
    }
    Dialog->ImportFrom(FileName);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    const TSyncProjectTableRec New = RowRec(*Dialog, QStringLiteral("NOVA"));
    EXPECT_EQ(New.Allow.Kind, stpkCommon);
    EXPECT_EQ(New.Access, (TSyncTablePermition {stpkCommon, QStringLiteral("12")}));
    EXPECT_EQ(New.Controll.Kind, stpkDenied);
    EXPECT_EQ(RowRec(*Dialog, QStringLiteral("DRUHA")).Allow.Kind, stpkCommon);
    EXPECT_EQ(Cell(*Dialog, QStringLiteral("NOVA"), 2), QStringLiteral("všichni společně"));
    // Only two warnings: the repeated "abc" is logged once. None of them reaches the user as a
    // message.
    EXPECT_EQ(Log.Lines(),
        QStringList({"WRN: Importovaný soubor tabulek synchronizace, pole Allow-Kind: hodnota „abc“ se čte jako 0.",
            "WRN: Importovaný soubor tabulek synchronizace, pole Access-Kind: hodnota „2x“ se čte jako 0."}));
}

// The report is an HTML preview whose plain text must contain the server name literally, so its
// markup characters were escaped, not rendered.
TEST_F(SyncTablesDlg, ReportShowsTheTableWithServerNamesAsText)
{
    const auto Dialog = NewDialog();
    QString Shown;
    QString Title;
    OnNext([&](QDialog& Preview) {
        auto* Report = qobject_cast<THtmlReportDlg*>(&Preview);
        ASSERT_NE(Report, nullptr);
        Title = Report->windowTitle();
        Shown = Report->WebBrw()->toPlainText();
    });
    Click(*Dialog, "SestavaBtn");
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(Title.contains(QStringLiteral("Tabulky synchronizace"))) << Title.toStdString();
    EXPECT_TRUE(Shown.contains(QStringLiteral("Praha <b>hlavní</b> & spol."))) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains(QStringLiteral("VODOVOD")));
    EXPECT_TRUE(Messages.isEmpty());
}

}  // namespace
