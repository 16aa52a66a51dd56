/*
 * Tests the folder picker TSelectDirDlg against the fixture's test server. Each test calls Execute
 * through Pick, whose callback drives the modal dialog while it is shown, then checks the returned
 * flag, the folder written back to Dir, the server's call journal and the Messages shown. The
 * helpers find the dialog's children by object name (OkBtn, CancelBtn, InsertBtn, ModifyBtn,
 * DeleteBtn, DirEdi, Tree), so renaming any of them breaks these tests. The tests expect the
 * sample folders under kRoot to be listed as Mesto, Voda, Archiv, Účetní data, with Mesto holding
 * Parcely and Budovy, and several checks rely on that order.
 */
#include "pages/shared/TSelectDirDlg.h"

#include "foundation/Task.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Root passed to every Execute call; all expected paths are built from it with backslash
// separators, and the picker never lets the root itself be chosen.
const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");

class SelectDirDlg : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // A console must be open before the picker runs; its page is made by the given factory
        // with the console as owner.
        OpenConsole(lkRemote, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
    }

    // Runs the picker on Dir; Act drives the shown dialog (which is cancelled when Act leaves it
    // open). The picker's result.
    bool Pick(QString& Dir, const std::function<void(TSelectDirDlg&)>& Act)
    {
        // Registered before Execute, because Execute blocks in the dialog's own loop and the
        // callback only runs once the dialog is shown.
        OnNextDialog([&](QDialog& Shown) {
            auto* Dialog = qobject_cast<TSelectDirDlg*>(&Shown);
            // ASSERT leaves only this lambda, so a dialog of another type skips Act and is then
            // closed as one Act left open.
            ASSERT_NE(Dialog, nullptr);
            Act(*Dialog);
        });
        const bool Result = TSelectDirDlg::Execute(QStringLiteral("Umístění databáze"), kRoot, Dir);
        // Fails when the callback never ran, so a picker that returns without showing its dialog
        // cannot pass.
        EXPECT_TRUE(NextDialogAnswered());
        return Result;
    }

    static QToolButton* Button(TSelectDirDlg& Dialog, const char* Name)
    {
        // Null when no tool button has that object name; the failed EXPECT streams the name into
        // the message, and callers dereference the result.
        auto* Found = Dialog.findChild<QToolButton*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    // Clicks the button as the user does: its action runs as the dialog's, and the dialog's actions
    // have ended on return.
    static void Press(TSelectDirDlg& Dialog, const char* Name)
    {
        Button(Dialog, Name)->click();
        // LiveTasks counts the tasks owned by the dialog; zero means every server round trip the
        // button started has ended.
        EXPECT_TRUE(RunEventsUntil([&] { return LiveTasks(&Dialog) == 0; }));
    }
    // DirEdi is a label showing the focused folder's full path in the server's spelling.
    static QString DirEdi(TSelectDirDlg& Dialog) { return Dialog.findChild<QLabel*>(QStringLiteral("DirEdi"))->text(); }
    // Dereferenced without a check: the dialog must own a TcrTreeView named Tree.
    static TcrTreeView& Tree(TSelectDirDlg& Dialog) { return *Dialog.findChild<TcrTreeView*>(QStringLiteral("Tree")); }

    // The row of the folder at Path among the rows made so far; nil when none.
    static TVtNode Row(TSelectDirDlg& Dialog, const QString& Path)
    {
        TcrTreeView& View = Tree(Dialog);
        // InitNode runs on each visited node before its NodeData is read.
        for (TVtNode Node = View.Store().GetFirst(); Node; Node = View.Store().GetNextNoInit(Node)) {
            View.Store().InitNode(Node);
            const TDirNode* Dir = View.NodeData<TDirNode*>(Node);
            // QString comparison is case-sensitive, so Path must use the stored spelling, e.g.
            // Mesto\\Budovy rather than MESTO\\budovy.
            if (Dir && Dir->Path == Path)
                return Node;
        }
        // A null node, which converts to false for ASSERT_TRUE(Row) in the callers.
        return TVtNode();
    }
    // The texts of the rows below Parent.
    static QStringList RowTexts(TSelectDirDlg& Dialog, TVtNode Parent)
    {
        TcrTreeView& View = Tree(Dialog);
        QStringList Texts;
        // Only the direct children, in sibling order; a folder with no created children gives an
        // empty list.
        for (TVtNode Node = View.Store().GetFirstChild(Parent); Node; Node = View.Store().GetNextSibling(Node)) {
            View.Store().InitNode(Node);
            // Column -1 with ttNormal yields the row's plain text, which the tests expect to be
            // the folder name rather than its path.
            Texts << View.DoGetText(Node, -1, ttNormal);
        }
        return Texts;
    }

    // Answers the next input dialog with Name and OK.
    static std::unique_ptr<TNextDialog> TypeName(const QString& Name)
    {
        // The returned object must stay alive until the input dialog appears; callers hold it in a
        // block around Press, so it goes away right after.
        return std::make_unique<TNextDialog>([Name](QDialog& Input) {
            // Edi0 and OkBtn are the object names of the input dialog's edit and its confirm
            // button.
            Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(Name);
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    }

    // Number of DirList calls in the server's journal; tests compare it before and after an action
    // to count folder reads.
    size_t DirListCalls() const { return Server.Calls(QStringLiteral("DirList")).size(); }
};

}  // namespace

// The initial folder is given in other letter case; the dialog still finds it, focuses Budovy with
// its subfolders 2023 and 2024 already read, and on OK writes back the server's spelling.
TEST_F(SelectDirDlg, OpensAtTheInitialFolderAndAnswersTheChosenOne)
{
    QString Dir = QStringLiteral("d:\\lumerix\\data\\MESTO\\budovy");
    EXPECT_TRUE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Umístění databáze"));
        EXPECT_EQ(DirEdi(Dialog), QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy"));
        const TVtNode Buildings = Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy"));
        EXPECT_EQ(Tree(Dialog).FocusedNode(), Buildings);
        EXPECT_EQ(RowTexts(Dialog, Buildings), (QStringList {"2023", "2024"}));
        EXPECT_TRUE(Button(Dialog, "OkBtn")->isEnabled());
        Button(Dialog, "OkBtn")->click();
    }));
    EXPECT_EQ(Dir, QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// An empty Dir opens at kRoot; with the root focused only InsertBtn is usable, and Cancel returns
// false with Dir still empty.
TEST_F(SelectDirDlg, TheRootIsNeverChosenAndCancelKeepsTheFolder)
{
    QString Dir;
    EXPECT_FALSE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        EXPECT_EQ(DirEdi(Dialog), kRoot);
        // GetFirst is the root row; its children keep the server's listing order, so Archiv comes
        // after Voda rather than alphabetically.
        EXPECT_EQ(RowTexts(Dialog, Tree(Dialog).GetFirst()), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
        EXPECT_TRUE(Button(Dialog, "InsertBtn")->isEnabled());
        EXPECT_FALSE(Button(Dialog, "OkBtn")->isEnabled());
        EXPECT_FALSE(Button(Dialog, "ModifyBtn")->isEnabled());
        EXPECT_FALSE(Button(Dialog, "DeleteBtn")->isEnabled());
        Button(Dialog, "CancelBtn")->click();
    }));
    EXPECT_EQ(Dir, QString());
}

// Archiv has no subfolders: before it is read its row may have children, one DirList clears that
// mark, and expanding it again reads nothing.
TEST_F(SelectDirDlg, AnEmptyFolderIsReadOnceAndADoubleClickChoosesIt)
{
    const QString Archive = QStringLiteral("D:\\Lumerix\\Data\\Archiv");
    QString Dir;
    EXPECT_TRUE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        TcrTreeView& View = Tree(Dialog);
        // The window must be exposed before drawn clicks and key clicks, which go through the real
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        const TVtNode Row = SelectDirDlg::Row(Dialog, Archive);
        ASSERT_TRUE(Row);
        EXPECT_TRUE(View.Store().MayHaveChildren(Row));
        const size_t Before = DirListCalls();
        // Opened with the key, the folder is read as the dialog's action.
        ClickDrawn(View, Row, -1, hiOnItemLabel);
        // Right arrow expands the focused row, which starts the read.
        QTest::keyClick(Dialog.windowHandle(), Qt::Key_Right);
        // Waits for exactly one new DirList and for the dialog's task to end, so the row's state
        // below is final.
        ASSERT_TRUE(RunEventsUntil([&] { return DirListCalls() == Before + 1 && LiveTasks(&Dialog) == 0; }));
        EXPECT_EQ(Server.Calls(QStringLiteral("DirList")).back().Arg(u"Path").AsString(), Archive);
        // An empty listing clears the row's may-have-children mark.
        EXPECT_FALSE(View.Store().MayHaveChildren(Row));
        View.Store().SetExpanded(Row, true);
        // Expanding through the store after the read must not read the folder a second time.
        EXPECT_EQ(DirListCalls(), Before + 1);

        EXPECT_EQ(View.FocusedNode(), Row);
        EXPECT_EQ(DirEdi(Dialog), Archive);
        // Scrolled into view so that the double click's point lies on the row inside the viewport.
        View.ScrollIntoView(Row, false);
        // A double click on the row accepts the dialog with that folder, so Pick returns true.
        QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, View.NodeRect(Row).center());
    }));
    EXPECT_EQ(Dir, Archive);
}

// Insert, rename and delete each call the server and update the tree: a new folder is appended
// under the focused root, a rename updates DirEdi and the row, and after deletion the parent gets
// focus. A final direct read of the server state confirms the net result.
TEST_F(SelectDirDlg, CreatesRenamesAndRemovesFoldersOnTheServer)
{
    const QString New = QStringLiteral("D:\\Lumerix\\Data\\Nová");
    QString Dir;
    // Pick's result is not checked: the callback never closes the dialog, so Pick cancels it.
    Pick(Dir, [&](TSelectDirDlg& Dialog) {
        TcrTreeView& View = Tree(Dialog);
        const TVtNode Top = View.GetFirst();
        {
            // The answer to the name prompt is armed before Press, since Press returns only after
            // the prompt and the server call have ended.
            const auto Input = TypeName(QStringLiteral("Nová"));
            Press(Dialog, "InsertBtn");
            // Proves the name prompt was shown and answered, not skipped.
            EXPECT_TRUE(Input->Answered());
        }
        // The new folder's path is the focused root's path plus the typed name.
        EXPECT_EQ(Server.Calls(QStringLiteral("DirInsert")).at(0).Arg(u"Path").AsString(), New);
        EXPECT_EQ(RowTexts(Dialog, Top), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data", "Nová"}));

        // Focus is moved onto the new row so that ModifyBtn renames it rather than the root.
        View.SetFocusedNode(Row(Dialog, New));
        {
            const auto Input = TypeName(QStringLiteral("Starší"));
            Press(Dialog, "ModifyBtn");
        }
        const TJournalEntry Renamed = Server.Calls(QStringLiteral("DirRename")).at(0);
        EXPECT_EQ(Renamed.Arg(u"Path").AsString(), New);
        EXPECT_EQ(Renamed.Arg(u"NewPath").AsString(), QStringLiteral("D:\\Lumerix\\Data\\Starší"));
        EXPECT_EQ(DirEdi(Dialog), QStringLiteral("D:\\Lumerix\\Data\\Starší"));
        EXPECT_EQ(RowTexts(Dialog, Top), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data", "Starší"}));

        // A name that would leave the folder never reaches the server.
        {
            const auto Input = TypeName(QStringLiteral("..\\..\\Windows"));
            Press(Dialog, "ModifyBtn");
        }
        // Still only the first rename.
        EXPECT_EQ(Server.Calls(QStringLiteral("DirRename")).size(), 1u);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Jméno adresáře"))) << Messages[0].toStdString();

        // Press returns after the confirmation question, recorded as Messages[1], and the
        // DirDelete round trip.
        Press(Dialog, "DeleteBtn");
        ASSERT_EQ(Messages.size(), 2);
        EXPECT_EQ(Messages[1], QStringLiteral("Odebrat adresář D:\\Lumerix\\Data\\Starší?"));
        EXPECT_EQ(Server.Calls(QStringLiteral("DirDelete")).at(0).Arg(u"Path").AsString(),
            QStringLiteral("D:\\Lumerix\\Data\\Starší"));
        EXPECT_EQ(RowTexts(Dialog, Top), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
        // After the removal the parent, here the root, is focused, so DeleteBtn is disabled again.
        EXPECT_EQ(View.FocusedNode(), Top);
        EXPECT_EQ(DirEdi(Dialog), kRoot);
        EXPECT_FALSE(Button(Dialog, "DeleteBtn")->isEnabled());
    });
    // Server.Edit runs the lambda on the server's state and returns its result; this reads the
    // folders directly rather than through the dialog.
    const QStringList OnServer = Server.Edit([](TTestServerState& State) {
        QStringList Names;
        for (const TTestServerFolder& Folder : State.Databases.Folders)
            if (Folder.Parent == kRoot)
                Names << Folder.Name;
        return Names;
    });
    EXPECT_EQ(OnServer, (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
}

// Renaming Mesto, whose children were already read, drops those rows; expanding again lists them
// afresh under Obec, and OK returns a path under the new name.
TEST_F(SelectDirDlg, ARenamedFolderDropsTheRowsReadUnderItsOldName)
{
    QString Dir = QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy");
    EXPECT_TRUE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        TcrTreeView& View = Tree(Dialog);
        const TVtNode Town = Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Mesto"));
        View.SetFocusedNode(Town);
        {
            const auto Input = TypeName(QStringLiteral("Obec"));
            Press(Dialog, "ModifyBtn");
        }
        EXPECT_EQ(DirEdi(Dialog), QStringLiteral("D:\\Lumerix\\Data\\Obec"));
        // No created children but still marked expandable: the old subtree is gone, yet the folder
        // can be read again.
        EXPECT_EQ(View.Store().CreatedChildCount(Town), 0u);
        EXPECT_TRUE(View.Store().MayHaveChildren(Town));
        // UserAction runs the expansion as a user step; the read it starts has ended when it
        // returns.
        UserAction([&] { View.Store().SetExpanded(Town, true); });
        EXPECT_EQ(RowTexts(Dialog, Town), (QStringList {"Parcely", "Budovy"}));
        // The reread asks the server for the new path.
        EXPECT_EQ(Server.Calls(QStringLiteral("DirList")).back().Arg(u"Path").AsString(),
            QStringLiteral("D:\\Lumerix\\Data\\Obec"));
        View.SetFocusedNode(Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Obec\\Budovy")));
        Button(Dialog, "OkBtn")->click();
    }));
    EXPECT_EQ(Dir, QStringLiteral("D:\\Lumerix\\Data\\Obec\\Budovy"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Entries added to the server that are not single folder names are left out of the listing; only
// the valid Parcely 2 appears after the sample folders.
TEST_F(SelectDirDlg, AHostileListingShowsOnlyFoldersInsideTheRoot)
{
    Server.Edit([](TTestServerState& State) {
        for (const char* Name : {"..", "..\\..\\Windows", "C:\\Windows", "/etc", "a/b", "Parcely 2"})
            State.Databases.Folders.append({kRoot, QString::fromUtf8(Name)});
    });
    QString Dir;
    Pick(Dir, [&](TSelectDirDlg& Dialog) {
        EXPECT_EQ(RowTexts(Dialog, Tree(Dialog).GetFirst()),
            (QStringList {"Mesto", "Voda", "Archiv", "Účetní data", "Parcely 2"}));
    });
    // One message names the first bad value and the count of skipped entries: six were added, one
    // is valid, so five are skipped.
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na DirList, pole dir: Neplatná hodnota „..“ "
                                                    "(platné je jméno jedné složky). Položek vynechaných ze seznamu: 5.")});
}

// A SOAP fault on reading Voda is shown once and leaves that row without the expand mark; once
// Mend is called, reading Mesto and choosing one of its subfolders still work.
TEST_F(SelectDirDlg, AServerFaultIsShownAndTheDialogStaysUsable)
{
    QString Dir;
    EXPECT_TRUE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        TcrTreeView& View = Tree(Dialog);
        // Injected only after the dialog has read its initial rows, so the fault hits the next
        // DirList.
        Server.InjectFault(QStringLiteral("DirList"), TTestFault::SoapFault(QStringLiteral("Disk není připraven")));
        const TVtNode Water = Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Voda"));
        UserAction([&] { View.Store().SetExpanded(Water, true); });
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("Disk není připraven"))) << Messages[0].toStdString();
        // The failed read leaves the row without the may-have-children mark.
        EXPECT_FALSE(View.Store().MayHaveChildren(Water));

        // After Mend the next DirList succeeds, as the reading of Mesto below shows.
        Mend();
        const TVtNode Town = Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Mesto"));
        UserAction([&] { View.Store().SetExpanded(Town, true); });
        EXPECT_EQ(RowTexts(Dialog, Town), (QStringList {"Parcely", "Budovy"}));
        View.SetFocusedNode(Row(Dialog, QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Parcely")));
        Button(Dialog, "OkBtn")->click();
    }));
    EXPECT_EQ(Dir, QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Parcely"));
    // Still one message: the later read added none.
    EXPECT_EQ(Messages.size(), 1);
}

// Clicks through the dialog's window at a folder's picture as it is drawn: it only chooses the
// folder; nothing changes on the server.
TEST_F(SelectDirDlg, AClickOnAFoldersPictureChoosesIt)
{
    const TConsolePictures Pictures;
    const QString Water = kRoot + QStringLiteral("\\Voda");
    QString Dir;
    EXPECT_FALSE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        // The journal is cleared after the dialog's initial reads, so ChangingCalls sees only what
        // the click causes.
        Server.ClearJournal();
        // hiOnNormalIcon aims at the row's folder icon rather than its label.
        ClickDrawn(Tree(Dialog), Row(Dialog, Water), -1, hiOnNormalIcon);
        EXPECT_EQ(Tree(Dialog).FocusedNode(), Row(Dialog, Water));
        EXPECT_EQ(DirEdi(Dialog), Water);
        EXPECT_TRUE(Button(Dialog, "OkBtn")->isEnabled());
        EXPECT_EQ(ChangingCalls(Server), QStringList());
        // Cancel makes Pick return false even though the click chose Voda.
        Button(Dialog, "CancelBtn")->click();
    }));
}

// "Odebrat" through the window: while the removal waits for the server, the picker refuses the
// user's input with a beep, so Esc and "Zavřít" given meanwhile neither cancel it nor end the
// removal; the folder goes, and OK afterwards answers the folder chosen.
TEST_F(SelectDirDlg, EscAndCloseWhileAnActionWaitsAreRefusedAndTheDialogStays)
{
    const TBeepCounter Beeps;
    // Stays -1 unless the held callback runs, so a callback that never ran fails the check against
    // 2.
    int Refused = -1;
    QString Dir = kRoot + QStringLiteral("\\Archiv");
    EXPECT_TRUE(Pick(Dir, [&](TSelectDirDlg& Dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        // The second lambda starts the deletion; while the server holds DirDelete, the first sends
        // Esc and a Cancel click, each expected to beep once.
        EXPECT_TRUE(GiveWhileServerHolds(
            Server, QStringLiteral("DirDelete"),
            [&] {
                QTest::keyClick(Dialog.windowHandle(), Qt::Key_Escape);
                ClickWindowAt(Dialog, WindowPoint(*Button(Dialog, "CancelBtn")));
                // Read while the call is still held, so only beeps given before the release count:
                // two refused inputs give 2.
                Refused = Beeps.Count();
            },
            [&] { ClickWindowAt(Dialog, WindowPoint(*Button(Dialog, "DeleteBtn"))); }));
        // After the server releases DirDelete, waits for the removal to finish before checking the
        // tree.
        ASSERT_TRUE(RunEventsUntil([&] { return LiveTasks(&Dialog) == 0; }));
        EXPECT_TRUE(Dialog.isVisible());
        TcrTreeView& View = Tree(Dialog);
        EXPECT_EQ(RowTexts(Dialog, View.GetFirst()), (QStringList {"Mesto", "Voda", "Účetní data"}));
        View.SetFocusedNode(Row(Dialog, kRoot + QStringLiteral("\\Voda")));
        ClickWindowAt(Dialog, WindowPoint(*Button(Dialog, "OkBtn")));
    }));
    EXPECT_EQ(Refused, 2);
    EXPECT_EQ(Dir, kRoot + QStringLiteral("\\Voda"));
    EXPECT_EQ(Server.Calls(QStringLiteral("DirDelete")).size(), 1u);
    // Only the confirmation question was shown; the refused inputs added no messages.
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odebrat adresář D:\\Lumerix\\Data\\Archiv?")});
}

// "Zavřít" and Esc while the picker still reads its folders close it at once: the read is
// dropped, nothing more is asked, no input is refused, and the folder given stays.
TEST_F(SelectDirDlg, CloseAndEscWhileTheFoldersAreReadCloseAtOnce)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TSelectDirDlg&)> Close;
    };
    // The two ways to close: a real click on CancelBtn, and an Esc key press.
    const TCase Cases[] = {
        {"Zavřít", [](TSelectDirDlg& Dialog) { SendClick(Dialog, WindowPoint(*Button(Dialog, "CancelBtn"))); }},
        {"Esc", [](TSelectDirDlg& Dialog) { QTest::keyClick(Dialog.windowHandle(), Qt::Key_Escape); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TBeepCounter Beeps;
        Server.ClearJournal();
        // Delays the next single DirList by 60000 ms, far longer than the test waits, so the read
        // is still pending when the dialog closes.
        Server.InjectFault(QStringLiteral("DirList"), TTestFault::Delay(60000).Times(1));
        bool Given = false;
        bool ClosedWhileHeld = false;
        WhenServerHolds(Server, [&] {
            // Execute is blocked in its modal loop here, so the dialog is found as the active
            // modal widget.
            auto* Dialog = qobject_cast<TSelectDirDlg*>(QApplication::activeModalWidget());
            Given = true;
            // If some other widget is modal, Given is set but ClosedWhileHeld stays false, and the
            // case fails.
            if (!Dialog)
                return;
            // The read ends its transfer as the dialog closes: the server's hold is seen before.
            const bool Held = Server.HeldCalls() > 0;
            Case.Close(*Dialog);
            // True only when the call was held before the input and one input alone hid the
            // dialog.
            ClosedWhileHeld = Held && !Dialog->isVisible();
            // A dialog the input did not close is closed here, so that a failure ends the test.
            if (Dialog->isVisible())
                Dialog->reject();
        });
        QString Dir = kRoot + QStringLiteral("\\Archiv");
        // Closing answers false, and Dir keeps the folder given.
        EXPECT_FALSE(TSelectDirDlg::Execute(QStringLiteral("Umístění databáze"), kRoot, Dir));
        EXPECT_TRUE(Given);
        EXPECT_TRUE(ClosedWhileHeld);
        // Removes the delay and lets the console window settle before the next case.
        Server.ClearFaults();
        SettleWindow(*Window);

        EXPECT_EQ(Dir, kRoot + QStringLiteral("\\Archiv"));
        EXPECT_EQ(Beeps.Count(), 0);
        // Only the one held read; closing started no second one.
        EXPECT_EQ(Server.Calls(QStringLiteral("DirList")).size(), 1u);
        EXPECT_EQ(ChangingCalls(Server), QStringList());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}
