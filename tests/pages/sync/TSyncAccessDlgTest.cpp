/*
 * Drives the sync dialogs through their modal loops: the access dialog that edits a table
 * permission, the server picker and the server replacement dialog. Each test queues a handler with
 * OnNext, which runs on the dialog once shown, works its controls by object name and usually
 * presses OK. The test then checks what Execute or Select returned and how the arguments passed by
 * reference changed. The helpers read tree rows by the identifier in column 0, so every check
 * works in identifiers rather than row positions. The picker's sort column outlives one showing,
 * so test order can matter there.
 */
#include "pages/sync/TSyncAccessDlg.h"
#include "pages/sync/TSyncReplaceServersDlg.h"
#include "pages/sync/TSyncServerSelectDlg.h"

#include "tests/pages/PageClicks.h"
#include "tests/pages/sync/SyncDlgFixture.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrInlineEditButton.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Listed out of identifier order: the lists sort by identifier.
const TSyncServerLicences kServers = {
    {40, QStringLiteral("Praha"), QStringLiteral("P"), QStringLiteral("Město"), QString()},
    {7, QStringLiteral("Ostrava"), QString(), QString(), QString()},
    {12, QStringLiteral("Brno"), QStringLiteral("B"), QString(), QStringLiteral("hlavní")},
};

class SyncPermitionDlgs : public TSyncDlgFixture
{
protected:
    // Returns identifiers in displayed row order. Spaces are removed first because toUInt yields 0
    // for text with embedded spaces, as in a grouped number.
    static QList<std::uint32_t> RowIds(QWidget& Dialog)
    {
        TcrTreeView& View = Tree(Dialog);
        QList<std::uint32_t> Ids;
        for (TVtNode Node = View.GetFirst(); Node; Node = View.GetNext(Node))
            Ids << View.DoGetText(Node, 0, ttNormal).remove(QLatin1Char(' ')).toUInt();
        return Ids;
    }
    // Returns a null node when no row shows the identifier.
    static TVtNode RowOf(QWidget& Dialog, std::uint32_t Id)
    {
        TcrTreeView& View = Tree(Dialog);
        for (TVtNode Node = View.GetFirst(); Node; Node = View.GetNext(Node))
            if (View.DoGetText(Node, 0, ttNormal).remove(QLatin1Char(' ')).toUInt() == Id)
                return Node;
        return TVtNode();
    }
    // Clears the selection first so the menu actions that work on selected rows act on exactly
    // these. The selection is separate from the ticks.
    static void SelectOnly(QWidget& Dialog, std::initializer_list<std::uint32_t> Ids)
    {
        TcrTreeView& View = Tree(Dialog);
        View.Store().ClearSelection();
        for (const std::uint32_t Id : Ids)
            View.Store().SetSelected(RowOf(Dialog, Id), true);
    }
    // Ticks are the check states, and they become the permission's server list when OK is pressed.
    static QList<std::uint32_t> Ticked(QWidget& Dialog)
    {
        TcrTreeView& View = Tree(Dialog);
        QList<std::uint32_t> Ids;
        for (TVtNode Node = View.GetFirst(); Node; Node = View.GetNext(Node))
            if (IsChecked(View.Store().CheckState(Node)))
                Ids << View.DoGetText(Node, 0, ttNormal).remove(QLatin1Char(' ')).toUInt();
        return Ids;
    }
    static void Ok(QWidget& Dialog) { Child<QToolButton>(Dialog, "OkBtn")->click(); }
};

TEST_F(SyncPermitionDlgs, AccessDialogShowsTheTicksAndDropsUnknownServersOnOk)
{
    // The 99 is absent from the licences, and the 7 passed to Execute marks this server.
    TSyncTablePermition Permition {stpkGranted, QStringLiteral("12;99")};
    OnNext([&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Aktivní přístup"));
        EXPECT_TRUE(Child<QRadioButton>(Dialog, "KindGrantedEdi")->isChecked());
        EXPECT_EQ(RowIds(Dialog), (QList<std::uint32_t> {7, 12, 40}));
        EXPECT_EQ(Ticked(Dialog), (QList<std::uint32_t> {12}));
        EXPECT_TRUE(Tree(Dialog).isEnabled());
        EXPECT_EQ(Child<QLabel>(Dialog, "SelectCountEdi")->text(), QStringLiteral("Vybráno: 1"));
        // This server's row shows its mark in the Id column, the others none.
        bool Ghosted = false;
        // Only this server's row, 7, has an image in the Id column.
        EXPECT_EQ(Tree(Dialog).DoGetImageIndex(RowOf(Dialog, 7), ikNormal, 0, Ghosted), 70);
        EXPECT_EQ(Tree(Dialog).DoGetImageIndex(RowOf(Dialog, 12), ikNormal, 0, Ghosted), -1);
        // Column 4 shows the licence entry's last field, the note of Brno.
        EXPECT_EQ(Tree(Dialog).DoGetText(RowOf(Dialog, 12), 4, ttNormal), QStringLiteral("hlavní"));
        Ok(Dialog);
    });
    // Execute returns true on OK and rewrites Permition in place, dropping the unknown 99.
    ASSERT_TRUE(TSyncAccessDlg::Execute(QStringLiteral("Aktivní přístup"), Permition, 7, kServers));
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Permition, (TSyncTablePermition {stpkGranted, QStringLiteral("12")}));
}

TEST_F(SyncPermitionDlgs, AccessDialogMenuTicksAndCommonKeepsTheTicks)
{
    TSyncTablePermition Permition {stpkDenied, QStringLiteral("40")};
    OnNext([&](QDialog& Dialog) {
        // Starting from the tick on 40, inverting the selected 7 and 12 ticks all three. Removing
        // 12 and 40 leaves 7. Inverting the whole selection leaves 7 alone selected, and inverting
        // it clears every tick. Selecting all and inserting ticks everything again.
        SelectOnly(Dialog, {7, 12});
        Child<QAction>(Dialog, "InvertSelecMnu")->trigger();
        EXPECT_EQ(Ticked(Dialog), (QList<std::uint32_t> {7, 12, 40}));
        EXPECT_EQ(Child<QLabel>(Dialog, "SelectCountEdi")->text(), QStringLiteral("Vybráno: 3"));
        SelectOnly(Dialog, {12, 40});
        Child<QAction>(Dialog, "RemoveSelectMnu")->trigger();
        EXPECT_EQ(Ticked(Dialog), (QList<std::uint32_t> {7}));
        Child<QAction>(Dialog, "InvertAllMnu")->trigger();  // selects 7 alone
        Child<QAction>(Dialog, "InvertSelecMnu")->trigger();
        EXPECT_EQ(Ticked(Dialog), QList<std::uint32_t> {});
        Child<QAction>(Dialog, "SelectAllMnu")->trigger();
        Child<QAction>(Dialog, "InsertSelectMnu")->trigger();
        // Choosing common disables the tree and blanks the count but keeps the ticks, which the
        // result still lists.
        Child<QRadioButton>(Dialog, "KindCommonEdi")->click();
        EXPECT_FALSE(Tree(Dialog).isEnabled());
        EXPECT_EQ(Child<QLabel>(Dialog, "SelectCountEdi")->text(), QString());
        Ok(Dialog);
    });
    ASSERT_TRUE(TSyncAccessDlg::Execute(QStringLiteral("Kompletní archiv"), Permition, 7, kServers));
    EXPECT_EQ(Permition, (TSyncTablePermition {stpkCommon, QStringLiteral("7;12;40")}));
}

// Clicks through the dialog's window at a row as it is drawn: this server's mark only chooses the
// row, the box beside it ticks the server.
TEST_F(SyncPermitionDlgs, AccessDialogTicksTheServerWhoseDrawnBoxIsClicked)
{
    const TConsolePictures Pictures;
    TSyncTablePermition Permition {stpkGranted, QStringLiteral("12")};
    OnNext([&](QDialog& Dialog) {
        // Clicking at drawn positions needs the window exposed so the rows have been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        TcrTreeView& View = Tree(Dialog);
        const TVtNode This = RowOf(Dialog, 7);
        // A click on this server's mark selects the row without changing the ticks.
        ClickDrawn(View, This, 0, hiOnNormalIcon);
        EXPECT_EQ(View.Selection(), std::vector<TVtNode> {This});
        EXPECT_EQ(Ticked(Dialog), QList<std::uint32_t> {12});

        ClickDrawn(View, This, 0, hiOnItemCheckbox);
        EXPECT_EQ(Ticked(Dialog), (QList<std::uint32_t> {7, 12}));
        Ok(Dialog);
    });
    ASSERT_TRUE(TSyncAccessDlg::Execute(QStringLiteral("Aktivní přístup"), Permition, 7, kServers));
    EXPECT_EQ(Permition, (TSyncTablePermition {stpkGranted, QStringLiteral("7;12")}));
}

TEST_F(SyncPermitionDlgs, AccessDialogWithoutServersDisablesTheMenuAndCancelChangesNothing)
{
    TSyncTablePermition Permition {stpkDenied, QStringLiteral("12")};
    OnNext([&](QDialog& Dialog) {
        // With no servers all five menu actions are disabled. The handler presses nothing, so
        // Execute returns false and the permission stays as passed.
        for (const char* Name : {"SelectAllMnu", "InvertAllMnu", "InsertSelectMnu", "InvertSelecMnu", "RemoveSelectMnu"})
            EXPECT_FALSE(Child<QAction>(Dialog, Name)->isEnabled()) << Name;
        EXPECT_EQ(Child<QLabel>(Dialog, "SelectCountEdi")->text(), QStringLiteral("Vybráno: 0"));
    });
    EXPECT_FALSE(TSyncAccessDlg::Execute(QStringLiteral("Aktivní přístup"), Permition, 7, {}));
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Permition, (TSyncTablePermition {stpkDenied, QStringLiteral("12")}));
}

TEST_F(SyncPermitionDlgs, PickerFocusesTheGivenServerAndTakesTheFocusedOne)
{
    // The picker opens with 40 focused, and OK takes whichever row is focused at that moment.
    std::uint32_t Id = 40;
    OnNext([&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Vyber server"));
        EXPECT_EQ(Tree(Dialog).FocusedNode(), RowOf(Dialog, 40));
        Tree(Dialog).SetFocusedNode(RowOf(Dialog, 7));
        Ok(Dialog);
    });
    ASSERT_TRUE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, kServers));
    EXPECT_EQ(Id, 7u);

    // A double click on a row closes the picker with that row.
    OnNext([&](QDialog& Dialog) {
        Tree(Dialog).SetFocusedNode(RowOf(Dialog, 12));
        // The double-click handler must be assigned, and it closes the picker with the focused
        // row.
        ASSERT_TRUE(Tree(Dialog).OnDblClick);
        Tree(Dialog).OnDblClick();
    });
    ASSERT_TRUE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, kServers));
    EXPECT_EQ(Id, 12u);
}

TEST_F(SyncPermitionDlgs, PickerGivenAnUnknownServerKeepsItWithoutAChoice)
{
    // An identifier with no row leaves nothing focused, and OK then still returns true with Id
    // unchanged.
    std::uint32_t Id = 99;
    OnNext([&](QDialog& Dialog) {
        EXPECT_FALSE(Tree(Dialog).FocusedNode());
        Ok(Dialog);
    });
    ASSERT_TRUE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, kServers));
    EXPECT_EQ(Id, 99u);
}

TEST_F(SyncPermitionDlgs, PickerSortsByTheClickedColumn)
{
    // Names sort in Czech order ignoring letter case: "č" after "c", "ch" after "h".
    const TSyncServerLicences Servers = {
        {1, QStringLiteral("Zlín"), QString(), QString(), QString()},
        {2, QStringLiteral("Černá Hora"), QString(), QString(), QString()},
        {3, QStringLiteral("hradec"), QString(), QString(), QString()},
        {4, QStringLiteral("Chrudim"), QString(), QString(), QString()},
        {5, QStringLiteral("Cheb"), QString(), QString(), QString()},
        {6, QStringLiteral("brno"), QString(), QString(), QString()},
    };
    std::uint32_t Id = 0;
    OnNext([&](QDialog& Dialog) {
        TcrTreeViewHeader& Header = Tree(Dialog).Header();
        // Sorting by name puts brno, Černá Hora, hradec, Cheb, Chrudim and Zlín in order.
        Header.OnHeaderClick(1, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(RowIds(Dialog), (QList<std::uint32_t> {6, 2, 3, 5, 4, 1}));
        // The click on column 4 leaves the sort column at 1.
        Header.OnHeaderClick(4, Qt::LeftButton, Qt::NoModifier);  // "Poznámka" does not sort
        EXPECT_EQ(Header.SortColumn(), 1);
    });
    // Without OK, Select returns false.
    EXPECT_FALSE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, Servers));
    EXPECT_TRUE(Answered());
}

TEST_F(SyncPermitionDlgs, PickerKeepsItsSortColumnForTheNextTime)
{
    std::uint32_t Id = 0;
    // After the name sort, the next picker opens with Brno (12), Ostrava (7) and Praha (40) in
    // that order. The access dialog still lists them by identifier.
    OnNext([&](QDialog& Dialog) { Tree(Dialog).Header().OnHeaderClick(1, Qt::LeftButton, Qt::NoModifier); });
    EXPECT_FALSE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, kServers));
    OnNext([&](QDialog& Dialog) { EXPECT_EQ(RowIds(Dialog), (QList<std::uint32_t> {12, 7, 40})); });
    EXPECT_FALSE(TSyncServerSelectDlg::Select(QStringLiteral("Vyber server"), Id, kServers));
    EXPECT_TRUE(Answered());
    // The permission dialog keeps its own.
    TSyncTablePermition Permition;
    OnNext([&](QDialog& Dialog) { EXPECT_EQ(RowIds(Dialog), (QList<std::uint32_t> {7, 12, 40})); });
    EXPECT_FALSE(TSyncAccessDlg::Execute(QStringLiteral("Aktivní přístup"), Permition, 7, kServers));
    EXPECT_TRUE(Answered());
}

TEST_F(SyncPermitionDlgs, ReplaceDialogInsistsOnBothServers)
{
    // Both identifiers start at 0, which shows as "0" and counts as not entered. OK with 0 and
    // then with "abc" each adds the old-server message and keeps the dialog open. The 55 is
    // accepted though no licence names it, and the empty new identifier then adds its own message.
    std::uint32_t OldId = 0;
    std::uint32_t NewId = 0;
    OnNext([&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Záměna serverů"));
        auto* OldEdi = Child<TcrComboEdit>(Dialog, "OldServerIdEdi");
        auto* NewEdi = Child<TcrComboEdit>(Dialog, "NewServerIdEdi");
        EXPECT_EQ(OldEdi->text(), QStringLiteral("0"));
        Ok(Dialog);
        EXPECT_TRUE(Dialog.isVisible());
        OldEdi->setText(QStringLiteral("abc"));
        Ok(Dialog);
        EXPECT_TRUE(Dialog.isVisible());
        OldEdi->setText(QStringLiteral("55"));
        Ok(Dialog);
        EXPECT_TRUE(Dialog.isVisible());
        // The new server's button picks it from the list.
        TNextDialog Picker([&](QDialog& Shown) {
            EXPECT_EQ(Shown.windowTitle(), QStringLiteral("Vyber nový server"));
            Tree(Shown).SetFocusedNode(RowOf(Shown, 12));
            Ok(Shown);
        });
        NewEdi->Button()->click();
        EXPECT_TRUE(Picker.Answered());
        EXPECT_EQ(NewEdi->text(), QStringLiteral("12"));
        Ok(Dialog);
    });
    ASSERT_TRUE(TSyncReplaceServersDlg::Execute(OldId, NewId, kServers));
    // Messages records each message in the order shown, one for each refused OK.
    EXPECT_EQ(Messages,
        (QStringList {QStringLiteral("Číslo starého serveru musí být zadáno!"),
            QStringLiteral("Číslo starého serveru musí být zadáno!"),
            QStringLiteral("Číslo nového serveru musí být zadáno!")}));
    EXPECT_EQ(OldId, 55u);
    EXPECT_EQ(NewId, 12u);
}

}  // namespace
