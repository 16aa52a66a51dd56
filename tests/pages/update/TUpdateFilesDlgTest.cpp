/*
 * Drives the update files dialog against the test server. Open builds the dialog from the server's
 * MESTO_PROGRAMY project, the tests click buttons through the dialog's methods, and results are
 * read back from the dialog's rows and from the server state and call journal. SetUp installs a
 * recording progress window through the progress factory, and TearDown removes it again. That
 * window collects the logged lines and lets a test act after each sent part, either to refuse a
 * part or to cancel the run. The last tests check how rows are grouped and sorted, and how clicks
 * and keys reach the shown window.
 */
#include "pages/update/TUpdateFilesDlg.h"

#include "pages/update/UpdateUpload.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/update/UpdateTestFiles.h"
#include "tests/support/TestSupport.h"
#include "ui/reports/Progress.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kProject = QStringLiteral("MESTO_PROGRAMY");

// A progress window that records its lines and runs OnStep on every step of a file's run.
class TRecordingProgress : public TProgressWindow
{
public:
    // Holds references to the fixture's Lines and OnPartSent, so the fixture must outlive every
    // window the factory makes, and a test can set OnPartSent after the window exists.
    TRecordingProgress(QStringList& Lines, std::function<void(int)>& OnStep)
        : FLines(Lines)
        , FOnStep(OnStep)
    {
    }
    // Each Init raises the nesting depth and each Done lowers it, so the depth tells the outer run
    // from the run nested inside it.
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { ++FDepth; }
    void ProgressDone() override { --FDepth; }
    void ProgressMessage(const QString& LogText) override { FLines.append(LogText); }
    void ProgressIncrement(std::int64_t, bool) override
    {
        // Only increments at depth 2 count as sent parts; FSteps is never reset, so parts are
        // numbered across the whole life of the window, starting at 1.
        if (FDepth == 2 && FOnStep)
            FOnStep(++FSteps);
    }

private:
    QStringList& FLines;
    std::function<void(int)>& FOnStep;
    int FDepth = 0;
    int FSteps = 0;
};

class UpdateFilesDlg : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // Each progress window made during a test records into this fixture's Lines and calls its
        // OnPartSent.
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingProgress>(Lines, OnPartSent); });
    }
    void TearDown() override
    {
        // Clearing the factory keeps later tests from getting windows that point at this fixture's
        // destroyed members.
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    // The dialog over the server project as the page opens it.
    std::unique_ptr<TUpdateFilesDlg> Open()
    {
        // The dialog starts from the project configuration and files the server holds at this
        // moment, so server edits made before Open show in it.
        const TlxSession& Live = OpenSession(lkDirect);
        const TTestUpdateProject Project = this->Project();
        TUpdateRecs Files;
        for (const TTestUpdateFile& File : Project.Files)
            Files.push_back(File.Rec);
        return std::make_unique<TUpdateFilesDlg>(Live, Project.Cfg, Files);
    }

    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        const QString Path = Scratch.File(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        EXPECT_EQ(File.write(Bytes), Bytes.size());
        return Path;
    }

    TTestUpdateProject Project()
    {
        // The lambda returns the project by value, so the result is a snapshot and later server
        // changes do not reach it.
        return Server.Edit([](TTestServerState& State) { return State.Update.Projects[kProject]; });
    }

    // Matches the name exactly, letter case included; returns null when no file has it.
    static const TTestUpdateFile* Named(const std::vector<TTestUpdateFile>& Files, const QString& Name)
    {
        for (const TTestUpdateFile& File : Files)
            if (File.Rec.FileName == Name)
                return &File;
        return nullptr;
    }

    TScratchDir Scratch;
    QStringList Lines;
    std::function<void(int)> OnPartSent;
};

TEST_F(UpdateFilesDlg, AMultiPartFileWithARefusedPartArrivesWholeAndIsReleased)
{
    auto Dialog = Open();
    // Five full parts plus 4321 bytes make six parts; sending the refused part again makes seven
    // UpdateFileAddPart calls.
    const QByteArray Bytes = UpdateTestBytes(5 * kUpdatePartSize + 4321, 11);
    const QString Path = WriteFile(QStringLiteral("ortofoto.grf"), Bytes);
    Dialog->ChooseFiles = [Path] { return QStringList {Path}; };
    // The server refuses the third part once, and it is sent again.
    OnPartSent = [this](int Parts) {
        // Setting RefusedParts after the second part makes the server refuse the next one, the
        // third.
        if (Parts == 2)
            Server.Edit([](TTestServerState& State) { State.Update.RefusedParts = 1; });
    };
    // Row 1 with no file chosen is the MAPY directory itself, so the new file goes into it.
    Dialog->FocusRow(1, -1);
    ASSERT_EQ(Dialog->Rows()[1].Rec.Proxy, "MAPY");
    Dialog->AddFileBtnClick();

    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddPart")).size(), 7U);
    // The refusal is the only line logged; the join in the message shows any other lines if the
    // check fails.
    ASSERT_EQ(Lines.size(), 1) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Lines[0].contains(kRefusedPartText));
    const TTestUpdateProject After = Project();
    const TTestUpdateFile* Arrived = Named(After.Files, QStringLiteral("ortofoto.grf"));
    ASSERT_NE(Arrived, nullptr);
    EXPECT_EQ(Arrived->Data, Bytes);
    EXPECT_EQ(Arrived->Rec.Crc, UpdateCrcUpdate(0, Bytes.constData(), Bytes.size()));
    EXPECT_EQ(Arrived->Rec.Size, Bytes.size());
    // Uploading alone releases nothing; the file reaches Released only through ReleaseBtnClick
    // below.
    EXPECT_EQ(Named(After.Released, QStringLiteral("ortofoto.grf")), nullptr);
    ASSERT_EQ(Dialog->Rows()[1].Files.size(), 2U);
    EXPECT_EQ(Dialog->Rows()[1].Files[1].Crc, Arrived->Rec.Crc);
    // The new file takes the focus.
    const auto& Tree = *Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"));
    ASSERT_TRUE(Tree.FocusedNode());
    EXPECT_EQ(Tree.Store().Level(Tree.FocusedNode()), 1U);
    EXPECT_EQ(Tree.Store().Index(Tree.FocusedNode()), 1U);
    EXPECT_TRUE(Dialog->Changed());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    Dialog->ReleaseBtnClick();
    const TTestUpdateProject Released = Project();
    // The release raises the project's version from 3 to 4.
    EXPECT_EQ(Released.Cfg.ActualVersion, 4);
    ASSERT_NE(Named(Released.Released, QStringLiteral("ortofoto.grf")), nullptr);
    EXPECT_EQ(Named(Released.Released, QStringLiteral("ortofoto.grf"))->Data, Bytes);
}

TEST_F(UpdateFilesDlg, AnInterruptedReplacementLeavesThePreviousReleaseInPlace)
{
    auto Dialog = Open();
    const TTestUpdateProject Before = Project();
    // Three parts; cancelling after the second leaves the upload unfinished.
    const QString Path = WriteFile(QStringLiteral("katastr.grf"), UpdateTestBytes(3 * kUpdatePartSize, 5));
    Dialog->ChooseFiles = [Path] { return QStringList {Path}; };
    OnPartSent = [](int Parts) {
        if (Parts == 2)
            ProgressCancel();
    };
    // FocusRow(1, 0) chooses the file already in MAPY, so the upload replaces it.
    Dialog->FocusRow(1, 0);
    Dialog->AddFileBtnClick();

    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddPart")).size(), 2U);
    // One removal is sent, but nothing is accepted or deleted, so the server drops the unfinished
    // upload and keeps the old file and its release.
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove")).size(), 1U);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAccept")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileDelete")).empty());
    const TTestUpdateProject After = Project();
    EXPECT_TRUE(After.Uploads.empty());
    ASSERT_EQ(After.Files.size(), Before.Files.size());
    EXPECT_EQ(Named(After.Files, QStringLiteral("katastr.grf"))->Data, Named(Before.Files, QStringLiteral("katastr.grf"))->Data);
    ASSERT_EQ(After.Released.size(), Before.Released.size());
    EXPECT_EQ(Named(After.Released, QStringLiteral("katastr.grf"))->Data,
        Named(Before.Released, QStringLiteral("katastr.grf"))->Data);
    EXPECT_EQ(After.Cfg.ActualVersion, Before.Cfg.ActualVersion);
    ASSERT_EQ(Dialog->Rows()[1].Files.size(), 1U);
    // The dialog's row still shows the old record, which the matching Id confirms.
    EXPECT_EQ(Dialog->Rows()[1].Files[0].Id, Named(Before.Files, QStringLiteral("katastr.grf"))->Rec.Id);
}

// Files chosen together whose names differ only in letter case replace one another in turn:
// the list shows the files the server holds, the last of them among them.
TEST_F(UpdateFilesDlg, FilesOfOneNameChosenTogetherLeaveTheRowsTheServerHolds)
{
    auto Dialog = Open();
    const QStringList Paths = {WriteFile(QStringLiteral("zprava.txt"), QByteArrayLiteral("první")),
        WriteFile(QStringLiteral("ZPRAVA.TXT"), QByteArrayLiteral("druhá"))};
    Dialog->ChooseFiles = [Paths] { return Paths; };
    Dialog->FocusRow(1, -1);
    ASSERT_EQ(Dialog->Rows()[1].Rec.Proxy, "MAPY");
    // Both chosen paths are sent with one click, one after the other.
    Dialog->AddFileBtnClick();

    QStringList Held;
    for (const TTestUpdateFile& File : Project().Files)
        if (File.Rec.Proxy == QStringLiteral("MAPY"))
            Held << QStringLiteral("%1 %2").arg(File.Rec.Id).arg(File.Rec.FileName);
    QStringList Shown;
    for (const TUpdateRec& Rec : Dialog->Rows()[1].Files)
        Shown << QStringLiteral("%1 %2").arg(Rec.Id).arg(Rec.FileName);
    // Sorting both lists compares them as sets of id and name, whatever order the dialog keeps its
    // rows in.
    Held.sort();
    Shown.sort();
    EXPECT_EQ(Shown, Held);
    // Two files remain: the MAPY file that was already there and one zprava file, the one spelled
    // in upper case, which was chosen last.
    EXPECT_EQ(Shown.size(), 2);
    EXPECT_TRUE(Shown.filter(QStringLiteral("ZPRAVA.TXT")).size() == 1)
        << Shown.join('|').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdateFilesDlg, RemovingMarksTheFilesAndDroppingTakesThemOut)
{
    auto Dialog = Open();
    // Taking the whole BIN directory out of the update marks both files.
    Dialog->FocusRow(0, -1);
    Dialog->RemoveBtnClick();
    // One removal call for each of the two files in BIN.
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove")).size(), 2U);
    for (const TUpdateRec& File : Dialog->Rows()[0].Files)
        EXPECT_TRUE(File.Delete) << File.FileName.toStdString();
    // Again: the marked files are not sent again...
    Dialog->RemoveBtnClick();
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove")).size(), 2U);
    EXPECT_TRUE(Dialog->Changed());
    // ... but a marked file taken out on its own is.
    Dialog->FocusRow(0, 1);
    Dialog->RemoveBtnClick();
    ASSERT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove")).size(), 3U);
    // The third call carries the Id of that file only.
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove"))[2].Arg(u"Id").AsInteger(), Dialog->Rows()[0].Files[1].Id);
    EXPECT_EQ(Messages.last(), "Odebrat soubor LumerixTisk.dll z aktualizace<br>(soubor BUDE vymazán u klientů)");

    // Dropping the MAPY directory fails at the server for its file: the row stays.
    Server.InjectFault(QStringLiteral("UpdateFileDelete"), TTestFault::SoapFault(QStringLiteral("soubor zamčen")).Times(1));
    Dialog->FocusRow(1, -1);
    Dialog->DeleteBtnClick();
    // The failed delete keeps the MAPY row and its file, and the server's fault text reaches the
    // user.
    ASSERT_EQ(Dialog->Rows().size(), 2U);
    EXPECT_EQ(Dialog->Rows()[1].Files.size(), 1U);
    EXPECT_TRUE(Messages.last().contains("soubor zamčen"));
    Dialog->FocusRow(1, -1);
    Dialog->DeleteBtnClick();
    ASSERT_EQ(Dialog->Rows().size(), 1U);
    EXPECT_EQ(Named(Project().Files, QStringLiteral("katastr.grf")), nullptr);
    // It was the last row: no row is focused in its place.
    EXPECT_FALSE(Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"))->FocusedNode());
}

TEST_F(UpdateFilesDlg, ANewProxyDirectoryTakesItsPlaceByNameAndAUsedNameIsRefused)
{
    auto Dialog = Open();
    const auto& Tree = *Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"));
    // Answers the name prompt the dialog opens: types the name, clicks OK, and then checks that
    // the prompt really appeared.
    const auto AddProxy = [&Dialog](const QString& Name) {
        TNextDialog Input([Name](QDialog& Shown) {
            Control<QLineEdit>(Shown, "Edi0")->setText(Name);
            Control<QToolButton>(Shown, "OkBtn")->click();
        });
        Dialog->AddProxyBtnClick();
        EXPECT_TRUE(Input.Answered());
    };
    AddProxy(QStringLiteral("DATA"));
    // DATA sorts before MAPY, so it becomes row 1, moves MAPY to row 2, and takes the focus.
    ASSERT_EQ(Dialog->Rows().size(), 3U);
    EXPECT_TRUE(Dialog->Rows()[1].IsProxy);
    EXPECT_EQ(Dialog->Rows()[1].Rec.Proxy, "DATA");
    EXPECT_EQ(Dialog->Rows()[2].Rec.Proxy, "MAPY");
    ASSERT_TRUE(Tree.FocusedNode());
    EXPECT_EQ(Tree.Store().Index(Tree.FocusedNode()), 1U);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A name a directory or a file already has, in other letter case, is refused.
    AddProxy(QStringLiteral("mapy"));
    EXPECT_EQ(Dialog->Rows().size(), 3U);
    EXPECT_EQ(Messages, QStringList {"Zástupný adresář tohoto jména je již použit!"});
}

TEST_F(UpdateFilesDlg, ReleaseSendsAVersionOnlyWhenTheProjectHoldsChanges)
{
    // Runs once with the server holding no pending changes and once with ServerUpdating set; the
    // project's state carries over from the first run into the second.
    for (const bool Updating : {false, true}) {
        SCOPED_TRACE(Updating);
        Server.Edit([Updating](TTestServerState& State) {
            State.Update.Projects[kProject].Cfg.ServerUpdating = Updating ? QStringLiteral("1") : QString();
        });
        auto Dialog = Open();
        Control<QLineEdit>(*Dialog, "CommentEdi")->setText(QStringLiteral("nové mapy"));
        Dialog->ReleaseBtnClick();
        EXPECT_EQ(Dialog->result(), QDialog::Accepted);
        // The release call goes out only when ServerUpdating is set, and the dialog is accepted
        // either way.
        EXPECT_EQ(Server.Calls(QStringLiteral("UpdateReleaseVersion")).size(), Updating ? 1U : 0U);
        EXPECT_EQ(Project().Cfg.ActualVersion, Updating ? 4 : 3);
    }
    EXPECT_EQ(Project().Cfg.ActualVersionComment, "nové mapy");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdateFilesDlg, TheListLayoutAndTheLastFileAreKeptBetweenShowings)
{
    const QString Path = WriteFile(QStringLiteral("legenda.txt"), QByteArrayLiteral("legenda"));
    {
        auto Dialog = Open();
        Dialog->show();
        EXPECT_TRUE(Dialog->LastFileName().isEmpty());
        auto& Tree = *Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"));
        // The column must start at another width; otherwise the check after reopening would prove
        // nothing.
        ASSERT_NE(Tree.Header().Column(1).Width(), 177);
        Tree.Header().Column(1).SetWidth(177);
        Dialog->ChooseFiles = [Path] { return QStringList {Path}; };
        Dialog->FocusRow(1, -1);
        Dialog->AddFileBtnClick();
        // Collapses the first row, BIN, before hiding, so reopening can show whether that state
        // was kept.
        Tree.Store().SetExpanded(Tree.GetFirst(), false);
        Dialog->hide();
    }
    auto Dialog = Open();
    auto& Tree = *Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"));
    // Before the dialog is shown, the kept layout is not applied yet, so the first row is still
    // expanded.
    EXPECT_TRUE(Tree.Store().Expanded(Tree.GetFirst()));
    Dialog->show();
    EXPECT_EQ(Tree.Header().Column(1).Width(), 177);
    EXPECT_EQ(Dialog->LastFileName(), Path);
    const TVtNode Bin = Tree.GetFirst();
    EXPECT_FALSE(Tree.Store().Expanded(Bin));
    // Only the collapsed row comes back collapsed; its sibling, MAPY, stays expanded.
    EXPECT_TRUE(Tree.Store().Expanded(Tree.Store().GetNextSibling(Bin)));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST(UpdateFileRows, DirectoriesStartWhereTheProxyChangesAndEveryLevelSortsByName)
{
    // Ids 4 to 6 follow one another with the proxies BIN and bin, so they form one directory under
    // the first spelling; the BIN run splits the two MAPY files, which therefore give two rows.
    const TUpdateRecs Files = {{1, "", "Zeta.txt", false, 1, 0, {}}, {2, "", "čti mě.txt", false, 1, 0, {}},
        {3, "MAPY", "katastr.grf", false, 1, 0, {}}, {4, "BIN", "LumerixTisk.dll", false, 1, 0, {}},
        {5, "bin", "chyby.log", false, 1, 0, {}}, {6, "BIN", "hlášení.txt", true, 1, 0, {}},
        {7, "MAPY", "Archiv.grf", false, 1, 0, {}}};
    QStringList Listed;
    for (const TUpdateFileRow& Row : UpdateFileRows(Files)) {
        QStringList Names;
        for (const TUpdateRec& File : Row.Files)
            Names << File.FileName;
        Listed << (Row.IsProxy ? QLatin1Char('[') + Row.Rec.Proxy + QStringLiteral("] ") + Names.join(u',') : Row.Rec.FileName);
    }
    // Files before the first directory stand at the top level; "č" sorts after "c", "ch" after "h".
    EXPECT_EQ(Listed,
        (QStringList {"[BIN] hlášení.txt,chyby.log,LumerixTisk.dll", "čti mě.txt", "[MAPY] katastr.grf",
            "[MAPY] Archiv.grf", "Zeta.txt"}));
    // Files[5] is the file marked Delete, and its size text is empty; 1536 bytes show as 1.5 kB.
    EXPECT_EQ(UpdateFileSizeText(Files[5]), "");
    EXPECT_EQ(UpdateFileSizeText({0, "", "", false, 1536, 0, {}}), "1.5 kB");
}

}  // namespace

// Clicks through the dialog's window at a row's picture as it is drawn: it only chooses the row,
// on which the buttons then act; nothing changes on the server.
TEST_F(UpdateFilesDlg, AClickOnARowsPictureOnlyChoosesIt)
{
    const TConsolePictures Pictures;
    auto Dialog = Open();
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    TcrTreeView& Tree = *Dialog->findChild<TcrTreeView*>(QStringLiteral("FilesTree"));
    Dialog->FocusRow(1, -1);
    const TVtNode Bin = Tree.GetFirst();
    // Clearing the journal leaves only the calls made by the click itself to be counted.
    Server.ClearJournal();
    // Clicks at the spot where the normal icon of the BIN row is drawn in column 0.
    ClickDrawn(Tree, Bin, 0, hiOnNormalIcon);
    EXPECT_EQ(Tree.FocusedNode(), Bin);
    // The remove button is enabled for the directory row the click chose.
    EXPECT_TRUE(Dialog->findChild<QToolButton*>(QStringLiteral("RemoveBtn"))->isEnabled());
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}

// Esc pressed while the release waits for the server does not turn the dialog the release closed
// into a cancelled one.
TEST_F(UpdateFilesDlg, EscWhileTheReleaseWaitsLeavesTheDialogAccepted)
{
    Server.Edit([](TTestServerState& State) {
        State.Update.Projects[kProject].Cfg.ServerUpdating = QStringLiteral("1");
    });
    auto Dialog = Open();
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    Control<QLineEdit>(*Dialog, "CommentEdi")->setText(QStringLiteral("nové mapy"));
    // Esc is pressed while the server holds the release call that the click on ReleaseBtn started;
    // the test fails if the call was never held.
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("UpdateReleaseVersion"),
        [&] { QTest::keyClick(Dialog->windowHandle(), Qt::Key_Escape); },
        [&] { ClickWindowAt(*Dialog, WindowPoint(*Control<QWidget>(*Dialog, "ReleaseBtn"))); }));
    // Waits until no call is pending, so the release has finished before the dialog's state is
    // read.
    ASSERT_TRUE(RunEventsUntil([] { return !CallWaiting(); }));
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateReleaseVersion")).size(), 1U);
    EXPECT_EQ(Project().Cfg.ActualVersionComment, "nové mapy");
}
