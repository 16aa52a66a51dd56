/*
 * Tests SelectTablesOffered, which filters a table list for the picker, and the TSelectTablesDlg
 * dialog that offers its result. The cases expect names ending in _LOCK, names starting with
 * archive and the project's own _ACT and _REQ tables to be hidden, all ignoring letter case, and
 * the rest kept in list order with tables already in use marked. The dialog shows used tables
 * disabled and returns only the selected free ones, each name once, in list order.
 */
#include "pages/shared/TSelectTablesDlg.h"

#include "tests/pages/PageFixture.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QToolButton>

namespace {

// Project P1 hides P1_ACT and p1_req but keeps P2_ACT; ORDERS_LOCK is hidden while LOCK_TAB stays;
// the used KANAL marks Kanal.
TEST(SelectTablesOffered, HidesLockProjectAndArchiveTablesAndMarksUsedOnes)
{
    const QStringList All = {QStringLiteral("ORDERS_LOCK"), QStringLiteral("archive_db"), QStringLiteral("ARCHIVE_ACT"),
        QStringLiteral("P1_ACT"), QStringLiteral("p1_req"), QStringLiteral("P2_ACT"), QStringLiteral("VODOVOD"),
        QStringLiteral("Kanal"), QStringLiteral("LOCK_TAB")};
    // The second field of each pair marks a table already in use.
    const std::vector<TOfferedTable> Expected = {{QStringLiteral("P2_ACT"), false}, {QStringLiteral("VODOVOD"), false},
        {QStringLiteral("Kanal"), true}, {QStringLiteral("LOCK_TAB"), false}};
    EXPECT_EQ(SelectTablesOffered(QStringLiteral("P1"), All, {QStringLiteral("KANAL")}), Expected);
    // Used names match ignoring letter case, Czech letters too.
    EXPECT_EQ(SelectTablesOffered(QStringLiteral("Čtvrť"),
                  {QStringLiteral("ČTVRŤ_act"), QStringLiteral("Řeky"), QStringLiteral("Reky")},
                  {QStringLiteral("řEKY")}),
        (std::vector<TOfferedTable> {
            {QStringLiteral("Řeky"), true}, {QStringLiteral("Reky"), false}}));
    // Without a project name only "_ACT" and "_REQ" themselves are the project's.
    EXPECT_EQ(SelectTablesOffered(QString(), {QStringLiteral("_ACT"), QStringLiteral("A_ACT")}, {}),
        (std::vector<TOfferedTable> {{QStringLiteral("A_ACT"), false}}));
}

// TConsoleFixture provides the console that owns the dialog.
class SelectTablesDlg : public TConsoleFixture
{
protected:
    static TcrTreeView& Tree(QDialog& Dialog) { return *Dialog.findChild<TcrTreeView*>(QStringLiteral("Tree")); }
    static QStringList Texts(QDialog& Dialog)
    {
        QStringList Names;
        // Every row in order, with a trailing - for a disabled, that is used, row.
        for (TVtNode Node = Tree(Dialog).GetFirst(); Node; Node = Tree(Dialog).GetNext(Node))
            Names << Tree(Dialog).DoGetText(Node, -1, ttNormal) + (Tree(Dialog).Store().Disabled(Node) ? "-" : "");
        return Names;
    }

    // P1_ACT is hidden when the project is P1, so the dialog offers four of these five tables.
    const QStringList FAll = {QStringLiteral("VODOVOD"), QStringLiteral("KANAL"), QStringLiteral("P1_ACT"),
        QStringLiteral("ZELEN"), QStringLiteral("PLYN")};
};

TEST_F(SelectTablesDlg, OffersTheTablesAndReturnsTheSelectedFreeOnesInListOrder)
{
    // The stale entry shows that Execute replaces Picked rather than appending to it.
    QStringList Picked = {QStringLiteral("stale")};
    TNextDialog Next([&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Vybrat tabulky"));
        EXPECT_EQ(Texts(Dialog), (QStringList {QStringLiteral("VODOVOD"), QStringLiteral("KANAL-"),
                                     QStringLiteral("ZELEN"), QStringLiteral("PLYN")}));
        // A used table cannot be chosen, even when it is selected.
        Tree(Dialog).SelectAll();
        // With all rows selected and VODOVOD then deselected, only KANAL, which is used, stands in
        // the way, so ZELEN and PLYN come back.
        Tree(Dialog).Store().SetSelected(Tree(Dialog).GetFirst(), false);
        Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    ASSERT_TRUE(TSelectTablesDlg::Execute(QStringLiteral("P1"), FAll, {QStringLiteral("kanal")}, Picked));
    EXPECT_EQ(Picked, (QStringList {QStringLiteral("ZELEN"), QStringLiteral("PLYN")}));
}

// Řeky and řEKY match ignoring case, so the second is dropped; Reky differs by a letter and stays.
TEST_F(SelectTablesDlg, ANameListedTwiceIsChosenOnceAsItsFirstRowHasIt)
{
    QStringList Picked;
    TNextDialog Next([&](QDialog& Dialog) {
        Tree(Dialog).SelectAll();
        Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    ASSERT_TRUE(TSelectTablesDlg::Execute(QString(),
        {QStringLiteral("Řeky"), QStringLiteral("PLYN"), QStringLiteral("řEKY"),
            QStringLiteral("Reky")},
        {}, Picked));
    EXPECT_EQ(Picked,
        (QStringList {QStringLiteral("Řeky"), QStringLiteral("PLYN"), QStringLiteral("Reky")}));
}

TEST_F(SelectTablesDlg, DoubleClickConfirmsAndCancelKeepsTheChoice)
{
    QStringList Picked;
    TNextDialog Next([&](QDialog& Dialog) {
        // The last child of the null node is the last top-level row, PLYN.
        const TVtNode Last = Tree(Dialog).Store().GetLastChild(TVtNode());
        Tree(Dialog).Store().SetSelected(Last, true);
        // Double-click confirms the dialog with the current selection.
        Tree(Dialog).OnDblClick();
    });
    ASSERT_TRUE(TSelectTablesDlg::Execute(QStringLiteral("P1"), FAll, {}, Picked));
    EXPECT_EQ(Picked, QStringList {QStringLiteral("PLYN")});

    // No button is pressed: the dialog ends cancelled, and Execute returns false without touching
    // Picked.
    TNextDialog Cancel([&](QDialog& Dialog) { Tree(Dialog).SelectAll(); });
    EXPECT_FALSE(TSelectTablesDlg::Execute(QStringLiteral("P1"), FAll, {}, Picked));
    EXPECT_TRUE(Cancel.Answered());
    EXPECT_EQ(Picked, QStringList {QStringLiteral("PLYN")});
}

}  // namespace
