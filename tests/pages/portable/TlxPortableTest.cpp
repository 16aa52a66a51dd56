#include "pages/portable/TlxPortable.h"

#include "console/TRegistryIniFile.h"
#include "console/soap/PortableServer.h"
#include "console/soap/ServerLists.h"
#include "foundation/Base64.h"
#include "foundation/DrawnText.h"
#include "foundation/Hashes.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "pages/about/TlxAbout.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/shared/UploadFile.h"
#include "tests/pages/PageClicks.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/ListAtBound.h"
#include "tests/pages/shared/UploadAttacks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShownAsText.h"
#include "tests/server/areas/Portable.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrStatusBar.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/reports/Progress.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <string_view>
#include <memory>

namespace {

const QString kTown = QStringLiteral("MESTO");
const QString kWater = QStringLiteral("VODA");

// The progress window of the run, recording what the upload reports; Step runs after each step.
class TRecordingProgress : public TProgressWindow
{
public:
    TRecordingProgress(QStringList& Calls, std::function<void()> Step)
        : FCalls(Calls)
        , FStep(std::move(Step))
    {
    }
    void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption, const TMarkup&) override
    {
        FCalls << QStringLiteral("init %1 %2 %3").arg(int(Mode)).arg(Count).arg(Caption);
    }
    void ProgressDone() override { FCalls << QStringLiteral("done"); }
    void ProgressMessage(const QString&) override { }
    void ProgressIncrement(std::int64_t Step, bool) override
    {
        FCalls << QStringLiteral("step %1").arg(Step);
        if (FStep)
            FStep();
    }

private:
    QStringList& FCalls;
    std::function<void()> FStep;
};

class PortablePage : public TPageFixture
{
protected:
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    // A console with the portable page alone, logged in over Kind; Stored is the application
    // that the page's settings hold.
    TlxPortable* Open(TLoginKind Kind = lkDirect, const QString& Stored = QString())
    {
        TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName())
            .WriteString(QString::fromLatin1(TlxPortable::kClassName),
                QStringLiteral("ActiveLicName"), Stored);
        OpenConsole(Kind, {[&](QWidget* Owner) { return FPage = new TlxPortable(Owner); }});
        return FPage;
    }

    template <class T> T* Control(const char* Name) const
    {
        T* Found = FPage->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    TcrComboBox* Licences() const { return Control<TcrComboBox>("LicencesEdi"); }
    QString Text(const char* Name) const { return Control<QLineEdit>(Name)->text(); }
    QString Panel(int Index) const
    {
        return Control<TcrStatusBar>("StatusBar")->Panel(Index)->Text();
    }
    // The enabled controls of the page, by name, in the page's order.
    QStringList Enabled() const
    {
        QStringList Names;
        for (const char* Name : {"LicencesEdi", "ActiveEdi", "ApkNameEdi", "ApkDeleteBtn",
                 "ApkVersionEdi", "ApkUploadTimeEdi", "Tree", "RefreshBtn"})
            if (Control<QWidget>(Name)->isEnabled())
                Names << QString::fromLatin1(Name);
        return Names;
    }
    static QStringList AllEnabled()
    {
        return {QStringLiteral("LicencesEdi"), QStringLiteral("ActiveEdi"),
            QStringLiteral("ApkNameEdi"), QStringLiteral("ApkDeleteBtn"),
            QStringLiteral("ApkVersionEdi"), QStringLiteral("ApkUploadTimeEdi"),
            QStringLiteral("Tree"), QStringLiteral("RefreshBtn")};
    }

    // The captions of the tree's nodes in tree order.
    QStringList Captions() const
    {
        QStringList Names;
        TcrTreeView& Tree = *FPage->Tree();
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
            Names << FPage->Node(Node).Caption;
        return Names;
    }
    TVtNode Node(const char* Caption) const
    {
        TcrTreeView& Tree = *FPage->Tree();
        for (TVtNode Each = Tree.GetFirst(); Each; Each = Tree.GetNext(Each))
            if (FPage->Node(Each).Caption == QString::fromUtf8(Caption))
                return Each;
        ADD_FAILURE() << Caption;
        return TVtNode();
    }

    // A click on Part of Each's first cell through the window, once what it started has ended.
    void ClickPart(TVtNode Each, TVtHitPosition Part)
    {
        ClickDrawn(*FPage->Tree(), Each, pcSection, Part);
        SettleWindow(*Window);
    }

    TTestPortableApp Held(const QString& LicName)
    {
        return Server.Edit([&](const TTestServerState& State) {
            return State.Portable.ByApplication.value(LicName);
        });
    }
    // The section of the held list with that key path.
    TPortableDownloadSection HeldSection(const QString& LicName, const char* Path)
    {
        for (const TPortableDownloadSection& Section : Held(LicName).DownloadList)
            if (Section.Section == QString::fromUtf8(Path))
                return Section;
        ADD_FAILURE() << Path;
        return {};
    }
    bool HeldUse(const QString& LicName, const char* Path, const char* Table)
    {
        for (const TPortableDownloadTable& Each : HeldSection(LicName, Path).Tables)
            if (Each.TableName == QString::fromUtf8(Table))
                return Each.Use;
        ADD_FAILURE() << Table;
        return false;
    }
    size_t CallCount(const char* Operation) const
    {
        return Server.Calls(QString::fromLatin1(Operation)).size();
    }
    std::string Shown() const { return Messages.join('\n').toStdString(); }

    // A file of Size bytes that differ from part to part.
    QString PackageFile(const char* Name, qsizetype Size)
    {
        const QString FileName = FScratch.File(QString::fromLatin1(Name));
        QByteArray Bytes(Size, Qt::Uninitialized);
        for (qsizetype Index = 0; Index < Size; ++Index)
            Bytes[Index] = char((Index * 7 + Index / 4099) & 0xff);
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return FileName;
    }
    // Uploads FileName through the page, answering the version prompt with Version and Comment;
    // AfterStep runs after each reported part.
    void Upload(const QString& FileName, int Version, const QString& Comment,
        std::function<void()> AfterStep = {})
    {
        Progress.clear();
        SetProgressWindowFactory([this, AfterStep] {
            return std::make_unique<TRecordingProgress>(Progress, AfterStep);
        });
        OnNextDialog([=](QDialog& Shown) {
            auto& Dialog = dynamic_cast<TInputEditDlg&>(Shown);
            EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Nahrát balíček APK"));
            Dialog.findChild<TcrNumericEdit*>(QStringLiteral("Edi0"))->SetValue(Variant(Version));
            Dialog.findChild<TcrMemo*>(QStringLiteral("Edi1"))->setPlainText(Comment);
            Dialog.OkBtn()->click();
        });
        // As the package's file was chosen through the name's button: the user's action on the page.
        Act([this, FileName] {
            TlxSession::Act(FPage, [this, FileName] { FPage->UploadPackage(FileName); });
        });
    }

    TlxPortable* FPage = nullptr;
    QStringList Progress;
};

QByteArray FileBytes(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A download list of one section more than the page takes, as the server answers it.
QString TooManySectionsAnswer()
{
    TMemoryStream Stream;
    PortableDownloadListToStream(Stream,
        TPortableDownloadList(kPortableSectionBound.Limit + 1, TPortableDownloadSection {}));
    return EncodeBinToText(Stream.Bytes());
}

}  // namespace

TEST_F(PortablePage, ShowsTheChosenApplicationsPackageAndDownloadTree)
{
    Open(lkRemote);
    EXPECT_EQ(FPage->Caption(), QStringLiteral("Přenosné aplikace"));
    ASSERT_EQ(Licences()->count(), 2);  // the town plan has no portable platform
    EXPECT_EQ(Licences()->currentText(), kTown);
    EXPECT_EQ(FPage->ActiveLicName(), kTown);
    EXPECT_TRUE(Control<TcrCheckBox>("ActiveEdi")->isChecked());
    EXPECT_EQ(Text("ApkNameEdi"), QStringLiteral("lumerix-mesto.apk"));
    EXPECT_EQ(Control<QWidget>("ApkNameEdi")->toolTip(), QStringLiteral("Terénní sběr pasportu zeleně"));
    EXPECT_EQ(Text("ApkVersionEdi"), QStringLiteral("41003"));
    EXPECT_EQ(Text("ApkUploadTimeEdi"), DateTimeToStr(EncodeDateTime(2024, 3, 18, 15, 2, 0, 0)));
    EXPECT_EQ(Enabled(), AllEnabled());
    EXPECT_EQ(Captions().size(), 15);
    EXPECT_EQ(Captions().first(), QStringLiteral("Aplikační soubory"));
    EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(795082752));
    EXPECT_EQ(Panel(1), QStringLiteral("Default: ") + SizeToText(48234496 + 5242880 + 262144));
    // In the console's default window the explanation of "*" shows whole in the rectangle its
    // panel is painted in.
    const TcrStatusBar& Bar = *Control<TcrStatusBar>("StatusBar");
    const TStatusPanelPro& Star = *Bar.Panel(2);
    EXPECT_GE(Bar.PanelRect(2).width() - Star.Indent() - 1, QFontMetrics(Star.Font()).horizontalAdvance(Panel(2)));
    EXPECT_TRUE(Messages.isEmpty()) << Shown();

    // Ticks load nothing while the connection stays.
    const size_t Lists = CallCount("GetPortableDownloadList");
    Tick();
    Tick();
    EXPECT_EQ(CallCount("GetPortableDownloadList"), Lists);

    Act([&] { Licences()->setCurrentIndex(1); });
    EXPECT_EQ(FPage->ActiveLicName(), kWater);
    EXPECT_FALSE(Control<TcrCheckBox>("ActiveEdi")->isChecked());
    EXPECT_TRUE(Text("ApkNameEdi").isEmpty());
    EXPECT_TRUE(Text("ApkUploadTimeEdi").isEmpty());
    EXPECT_EQ(Captions(), (QStringList {QStringLiteral("Aplikační soubory"),
                              QStringLiteral("Vodovod"), QStringLiteral("Vodovod.grf")}));
    EXPECT_EQ(Server.Calls(QStringLiteral("GetPortableAppSettings")).back().Arg(u"LicName").AsString(),
        kWater);
}

TEST_F(PortablePage, ActivityDeleteAndRefreshChangeTheServer)
{
    Open();
    Click(*Control<TcrCheckBox>("ActiveEdi"));
    EXPECT_FALSE(Held(kTown).Active);
    EXPECT_FALSE(Server.Calls(QStringLiteral("SetPortableAppActive")).back().Arg(u"Active").AsBoolean());

    Click(*Control<QPushButton>("ApkDeleteBtn"));
    EXPECT_TRUE(Held(kTown).Package.FileName.isEmpty());
    EXPECT_TRUE(Text("ApkNameEdi").isEmpty());
    EXPECT_TRUE(Text("ApkVersionEdi").isEmpty());
    EXPECT_EQ(Enabled(), AllEnabled());

    Server.Edit([](TTestServerState& State) {
        TPortableDownloadList Rebuilt = State.Portable.ByApplication[QStringLiteral("MESTO")].DownloadList;
        Rebuilt[3].Tables.append(Rebuilt[3].Tables.first());
        Rebuilt[3].Tables.last().TableName = QStringLiteral("Lavicky.grf");
        State.Portable.ByApplication[QStringLiteral("MESTO")].Rebuilt = Rebuilt;
    });
    Click(*Control<QPushButton>("RefreshBtn"));
    EXPECT_EQ(CallCount("PortableDownloadListRefresh"), 1u);
    EXPECT_TRUE(Captions().contains(QStringLiteral("Lavicky.grf")));
    EXPECT_EQ(Captions().size(), 16);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(PortablePage, ChecksChangeTheTablesOfferedOnTheServer)
{
    Open();
    TcrTreeView& Tree = *FPage->Tree();
    bool Set = false;
    Act([&] { Set = Tree.Store().SetCheckState(Node("Stromy.grf"), csCheckedNormal); });
    ASSERT_TRUE(Set);
    EXPECT_TRUE(HeldUse(kTown, "zelen", "Stromy.grf"));
    const auto Call = Server.Calls(QStringLiteral("SetPortableDownloadListTableUse")).back();
    EXPECT_EQ(Call.Arg(u"Section").AsString(), QStringLiteral("zelen"));
    EXPECT_EQ(Call.Arg(u"TableName").AsString(), QStringLiteral("Stromy.grf"));
    EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(795082752 + 1572864));

    // A section's box sets each of its tables on the server.
    Act([&] { Set = Tree.Store().SetCheckState(Node("Vodovod"), csUncheckedNormal); });
    ASSERT_TRUE(Set);
    EXPECT_FALSE(HeldUse(kTown, "voz\\vodovod", "Vodovod.grf"));
    EXPECT_FALSE(HeldUse(kTown, "voz\\vodovod", "Vodovod.pile"));
    EXPECT_EQ(CallCount("SetPortableDownloadListTableUse"), 2u);  // the pile was off already
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// Clicks through the window at the parts of a row as they are drawn: the star turns the
// section's Default over, the folder image its ReadOnly and the box the use of its tables, each
// on the server at once and none touching what the others show.
TEST_F(PortablePage, AClickOnAPartOfARowChangesWhatThatPartShows)
{
    const TConsolePictures Pictures;
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& Tree = *FPage->Tree();
    Tree.Store().FullExpand(TVtNode());
    const TVtNode Water = Node("Vodovody a kanalizace");
    const TVtCheckState WaterBox = Tree.Store().CheckState(Water);
    const TVtCheckState PipesBox = Tree.Store().CheckState(Node("Vodovod"));

    // The image of a read-only section of the application files.
    ClickPart(Node("Vodovod"), hiOnNormalIcon);
    EXPECT_FALSE(HeldSection(kTown, "voz\\vodovod").ReadOnly);
    EXPECT_FALSE(FPage->Node(Node("Vodovod")).ReadOnly);
    EXPECT_EQ(Tree.Store().CheckState(Node("Vodovod")), PipesBox);

    // Default on: the folders above that lack it get it too and are sent first.
    Server.ClearJournal();
    ClickPart(Node("Vodovod"), hiOnStateIcon);
    EXPECT_TRUE(HeldSection(kTown, "voz\\vodovod").Default);
    QStringList Sent;
    for (const TJournalEntry& Call : Server.Calls(QStringLiteral("SetPortableDownloadListSettings")))
        Sent << Call.Arg(u"Section").AsString() + (Call.Arg(u"Default").AsBoolean() ? "+" : "-");
    EXPECT_EQ(Sent, (QStringList {QStringLiteral("+"), QStringLiteral("+"),
                        QStringLiteral("voz\\vodovod+")}));  // the two folders, then the section
    EXPECT_TRUE(FPage->Node(Node("Aplikační soubory")).Default);
    EXPECT_EQ(Panel(1), QStringLiteral("Default: ") + SizeToText(48234496 + 5242880 + 262144 + 7340032));
    EXPECT_EQ(Tree.Store().CheckState(Node("Vodovod")), PipesBox);
    EXPECT_TRUE(HeldUse(kTown, "voz\\vodovod", "Vodovod.grf"));
    EXPECT_FALSE(HeldUse(kTown, "voz\\vodovod", "Vodovod.pile"));

    const TVtNode Green = Node("Městská zeleň");
    const QString Used = Panel(0);
    const QString Default = Panel(1);

    // The star of a section whose box is clear: Default on (its table is not offered and counts
    // nowhere), the box and its table as they were.
    ClickPart(Green, hiOnStateIcon);
    EXPECT_TRUE(HeldSection(kTown, "zelen").Default);
    EXPECT_TRUE(FPage->Node(Green).Default);
    EXPECT_EQ(Tree.Store().CheckState(Green), csUncheckedNormal);
    EXPECT_FALSE(HeldUse(kTown, "zelen", "Stromy.grf"));
    EXPECT_EQ(Panel(0), Used);
    EXPECT_EQ(Panel(1), Default);

    // Its image: ReadOnly on, the rest as it was.
    ClickPart(Green, hiOnNormalIcon);
    EXPECT_TRUE(HeldSection(kTown, "zelen").ReadOnly);
    EXPECT_TRUE(HeldSection(kTown, "zelen").Default);
    EXPECT_EQ(Tree.Store().CheckState(Green), csUncheckedNormal);
    EXPECT_FALSE(HeldUse(kTown, "zelen", "Stromy.grf"));

    // Its box: the table is offered; the flags stay.
    ClickPart(Green, hiOnItemCheckbox);
    EXPECT_EQ(Tree.Store().CheckState(Green), csCheckedNormal);
    EXPECT_TRUE(HeldUse(kTown, "zelen", "Stromy.grf"));
    EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(795082752 + 1572864));
    EXPECT_TRUE(HeldSection(kTown, "zelen").ReadOnly);
    EXPECT_TRUE(HeldSection(kTown, "zelen").Default);

    // The star of the folder above them, which has Default now, turns it off below as well; its
    // box and every table below it stay.
    Server.ClearJournal();
    ClickPart(Water, hiOnStateIcon);
    EXPECT_FALSE(FPage->Node(Water).Default);
    EXPECT_FALSE(HeldSection(kTown, "voz\\vodovod").Default);
    EXPECT_EQ(Tree.Store().CheckState(Water), WaterBox);
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetPortableDownloadListTableUse")).empty());
    EXPECT_TRUE(HeldUse(kTown, "voz\\kanal", "Kanal.grf"));
    EXPECT_TRUE(HeldUse(kTown, "voz\\vodovod", "Vodovod.grf"));

    // A press on a table's row sends nothing: the table has no flags, and its section's flags on
    // the server stay as they are.
    const TPortableDownloadSection Kanal = HeldSection(kTown, "voz\\kanal");
    Server.ClearJournal();
    ClickPart(Node("Kanal.grf"), hiOnItemLabel);
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetPortableDownloadListSettings")).empty());
    EXPECT_EQ(HeldSection(kTown, "voz\\kanal").Default, Kanal.Default);
    EXPECT_EQ(HeldSection(kTown, "voz\\kanal").ReadOnly, Kanal.ReadOnly);
    EXPECT_EQ(Tree.Store().CheckState(Node("Kanal.grf")), csCheckedNormal);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(PortablePage, AnUploadArrivesByteForByteInParts)
{
    Open();
    const struct
    {
        const char* Name;
        qsizetype Size;
        int Parts;
    } Cases[] = {
        {"two-and-a-bit.apk", 2 * 262144 + 1000, 3},
        {"exact.apk", 2 * 262144, 2},  // the final empty read sends nothing
        {"empty.apk", 0, 0},
        // A name longer than the 30 characters the edit takes from the keyboard.
        {"lumerix-terenni-sber-pasportu-zelene-mesta.apk", 1000, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Server.ClearJournal();
        const QString FileName = PackageFile(Case.Name, Case.Size);
        Upload(FileName, 41010, QStringLiteral("Nová verze\nřádek 2"));
        EXPECT_TRUE(Messages.isEmpty()) << Shown();
        const TTestApkPackage Held = this->Held(kTown).Package;
        EXPECT_EQ(Held.FileName, QString::fromLatin1(Case.Name));
        EXPECT_EQ(Held.Bytes, FileBytes(FileName));
        EXPECT_EQ(Held.Version, 41010u);
        EXPECT_EQ(Held.Comment, QStringLiteral("Nová verze\nřádek 2"));
        EXPECT_EQ(int(CallCount("PortableApkPackageUploadPart")), Case.Parts);
        const auto Accept = Server.Calls(QStringLiteral("PortableApkPackageUploadAccept")).back();
        EXPECT_EQ(Accept.Arg(u"Size").AsInt64(), Case.Size);
        EXPECT_EQ(Accept.Arg(u"Crc").AsCardinal(), FileAdler32(FileName, 0));
        EXPECT_EQ(Progress.first(),
            QStringLiteral("init %1 %2 Nahrávám %3").arg(int(pmProgress)).arg(Case.Size).arg(Case.Name));
        EXPECT_EQ(Progress.last(), QStringLiteral("done"));
        EXPECT_EQ(Progress.size(), Case.Parts + 2);
        // The page shows the new package.
        EXPECT_EQ(Text("ApkNameEdi"), QString::fromLatin1(Case.Name));
        EXPECT_EQ(Text("ApkVersionEdi"), QStringLiteral("41010"));
        EXPECT_FALSE(Text("ApkUploadTimeEdi").isEmpty());
    }
}

TEST_F(PortablePage, APartFailingMidwayLeavesThePreviousPackage)
{
    Open();
    const TTestApkPackage Before = Held(kTown).Package;
    const QString FileName = PackageFile("broken.apk", 3 * 262144 + 10);
    int Steps = 0;
    Upload(FileName, 5, QString(), [&] {
        if (++Steps == 1)
            Server.InjectFault(QStringLiteral("PortableApkPackageUploadPart"),
                TTestFault::SoapFault(QStringLiteral("Disk serveru je plný")).Times(1));
    });
    Mend();
    ASSERT_EQ(Messages.size(), 1) << Shown();
    EXPECT_EQ(Messages[0], ServerFault("PortableApkPackageUploadPart", QStringLiteral("Disk serveru je plný")));
    EXPECT_EQ(CallCount("PortableApkPackageUploadPart"), 2u);
    EXPECT_EQ(CallCount("PortableApkPackageUploadAccept"), 0u);
    EXPECT_EQ(Progress.last(), QStringLiteral("done"));
    const TTestApkPackage After = Held(kTown).Package;
    EXPECT_EQ(After.FileName, Before.FileName);
    EXPECT_EQ(After.Bytes, Before.Bytes);
    EXPECT_EQ(Text("ApkNameEdi"), Before.FileName);

    // Still usable: the next upload goes through.
    Messages.clear();
    Upload(PackageFile("good.apk", 300000), 6, QString());
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
    EXPECT_EQ(Held(kTown).Package.FileName, QStringLiteral("good.apk"));
}

TEST_F(PortablePage, APackageChangedOrStoppedWhileItIsSentIsNotAcceptedAndThePublishedOneStays)
{
    Open();
    const TTestApkPackage Before = Held(kTown).Package;
    ASSERT_FALSE(Before.FileName.isEmpty());
    const char* const Stopped = "stopped by the user";
    std::vector<TUploadFileChange> Cases = UploadFileChanges();
    Cases.push_back({Stopped, [](const QString&) { ProgressCancel(); }});
    for (const TUploadFileChange& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Server.ClearJournal();
        Messages.clear();
        const QString FileName = PackageFile("zmena.apk", 3 * 262144 + 10);
        int Steps = 0;
        Upload(FileName, 8, QString(), [&] {
            if (++Steps == 1)
                Case.Change(FileName);
        });
        if (Case.Name == Stopped) {
            EXPECT_TRUE(Messages.isEmpty()) << Shown();
            EXPECT_EQ(CallCount("PortableApkPackageUploadPart"), 1u);
        } else {
            EXPECT_EQ(Messages, QStringList({UploadFileStoppedText(FileName)}));
        }
        EXPECT_EQ(CallCount("PortableApkPackageUploadAccept"), 0u);
        EXPECT_EQ(CallCount("PortableDeleteApkPackage"), 0u);
        EXPECT_EQ(Held(kTown).Package.FileName, Before.FileName);
        EXPECT_EQ(Held(kTown).Package.Bytes, Before.Bytes);
        EXPECT_EQ(Progress.last(), QStringLiteral("done"));
        EXPECT_EQ(Text("ApkNameEdi"), Before.FileName);
        QFile::remove(FileName);
    }
}

TEST_F(PortablePage, OnlyARegularFileIsSentAsAPackage)
{
    Open();
    const TTestApkPackage Before = Held(kTown).Package;
    for (const auto& [Name, FileName] : NotRegularFiles(FScratch.Path())) {
        SCOPED_TRACE(Name);
        Messages.clear();
        Upload(FileName, 9, QString());
        ASSERT_EQ(Messages.size(), 1) << Shown();
        EXPECT_TRUE(Messages[0].contains(kNotRegularFileText)) << Shown();
        EXPECT_EQ(CallCount("PortableApkPackageUploadStart"), 0u);
        EXPECT_EQ(Held(kTown).Package.Bytes, Before.Bytes);
    }
}

TEST_F(PortablePage, FailedActionsAreShownAndLeaveThePageUsable)
{
    Open(lkRemote);
    const auto TimerHeld = HoldWindowTimer();
    const TServerFailure* Failing = nullptr;
    const struct
    {
        const char* Operation;
        std::function<void()> Act;
        std::function<void()> Check;  // what the page and the server hold afterwards
    } Actions[] = {
        {"SetPortableAppActive", [&] { Click(*Control<TcrCheckBox>("ActiveEdi")); },
            [&] {
                EXPECT_TRUE(Held(kTown).Active);
                // A change whose answer was cut off is of unknown fate: the box keeps what the
                // user set, and the user sets it back.
                const bool Unknown = std::string_view(Failing->Name) == "answer cut off";
                EXPECT_EQ(Control<TcrCheckBox>("ActiveEdi")->isChecked(), !Unknown);
                if (Unknown)
                    Click(*Control<TcrCheckBox>("ActiveEdi"));
                EXPECT_TRUE(Held(kTown).Active);
            }},
        {"PortableDeleteApkPackage", [&] { Click(*Control<QPushButton>("ApkDeleteBtn")); },
            [&] {
                EXPECT_EQ(Text("ApkNameEdi"), QStringLiteral("lumerix-mesto.apk"));
                EXPECT_FALSE(Held(kTown).Package.FileName.isEmpty());
            }},
        {"PortableDownloadListRefresh", [&] { Click(*Control<QPushButton>("RefreshBtn")); },
            [&] { EXPECT_EQ(Captions().size(), 15); }},
        {"SetPortableDownloadListTableUse",
            [&] { Act([&] { FPage->Tree()->Store().SetCheckState(Node("Kanalizace"), csUncheckedNormal); }); },
            [&] {
                // The boxes show what the server kept.
                EXPECT_TRUE(FPage->Node(Node("Kanal.grf")).Use);
                EXPECT_EQ(FPage->Tree()->Store().CheckState(Node("Kanal.grf")), csCheckedNormal);
                EXPECT_EQ(FPage->Tree()->Store().CheckState(Node("Kanalizace")), csCheckedNormal);
                EXPECT_TRUE(HeldUse(kTown, "voz\\kanal", "Kanal.grf"));
            }},
        {"SetPortableDownloadListSettings",
            [&] { Act([&] { FPage->TreeMouseDown(Node("Kanalizace"), phStateImage); }); },
            [&] {
                EXPECT_TRUE(FPage->Node(Node("Kanalizace")).Default);
                EXPECT_TRUE(HeldSection(kTown, "voz\\kanal").Default);
            }},
    };
    for (const auto& Action : Actions) {
        for (const TServerFailure& Failure :
            ServerFailures(QString::fromLatin1(Action.Operation), QStringLiteral("Chyba serveru"))) {
            SCOPED_TRACE(std::string(Action.Operation) + ", " + Failure.Name);
            Failing = &Failure;
            Messages.clear();
            Failure.Break(Server);
            Action.Act();
            Mend();
            ASSERT_FALSE(Messages.isEmpty());
            EXPECT_TRUE(Messages.last().contains(Failure.Shown)) << Shown();
            Action.Check();
            EXPECT_EQ(Enabled(), AllEnabled());
        }
    }
    Messages.clear();
    Click(*Control<TcrCheckBox>("ActiveEdi"));
    EXPECT_FALSE(Held(kTown).Active);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(PortablePage, DamagedOrMissingAnswersAreShown)
{
    Open();
    const QStringList Before = Captions();
    const struct
    {
        const char* Name;
        QString Answer;
        const char* Shown;
    } Lists[] = {
        {"unknown version", EncodeBinToText(QByteArray("\x01", 1)),
            "Odpověď serveru na GetPortableDownloadList: neznámá verze tabulky stahovaných souborů "
            "(1)"},
        {"cut off", EncodeBinToText(QByteArray("\x00\x05\x00\x00\x00\x01", 6)),
            "Odpověď serveru na GetPortableDownloadList: poškozená tabulka stahovaných souborů"},
        {"no Base64", QStringLiteral("%%%%"),
            "Odpověď serveru na GetPortableDownloadList není platný text Base64."},
        {"too many sections", TooManySectionsAnswer(), "příliš velký"},
    };
    for (const auto& List : Lists) {
        SCOPED_TRACE(List.Name);
        Messages.clear();
        Server.Edit([&](TTestServerState& State) { State.Portable.DownloadListAnswer = List.Answer; });
        Click(*Control<QPushButton>("RefreshBtn"));
        ASSERT_EQ(Messages.size(), 1) << Shown();
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(List.Shown))) << Shown();
        // The tree stays as it was.
        EXPECT_EQ(Captions(), Before);
        EXPECT_EQ(Enabled(), AllEnabled());
    }
    Server.Edit([](TTestServerState& State) { State.Portable.DownloadListAnswer.clear(); });

    // Another application's list that cannot be read leaves no tree of the first one.
    Server.Edit([](TTestServerState& State) { State.Portable.DownloadListAnswer = QStringLiteral("AQ=="); });
    Messages.clear();
    Act([&] { Licences()->setCurrentIndex(1); });
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Captions().isEmpty());
    Server.Edit([](TTestServerState& State) { State.Portable.DownloadListAnswer.clear(); });

    // Settings that do not come: the rest of the page still loads.
    for (const TTestFault& Fault : {TTestFault::Drop(), TTestFault::Http500()}) {
        Messages.clear();
        Server.InjectFault(QStringLiteral("GetPortableAppSettings"), Fault.Times(1));
        Act([&] { Licences()->setCurrentIndex(0); });
        ASSERT_EQ(Messages.size(), 1u) << Shown();
        EXPECT_TRUE(Text("ApkNameEdi").isEmpty());
        EXPECT_EQ(Captions().size(), 15);  // the list still loads
        EXPECT_EQ(Enabled(), AllEnabled());
        Act([&] { Licences()->setCurrentIndex(1); });
    }
}

// The download list's answer is asked for and read on a call thread: the window's thread makes
// no call of its own for it and gets the list alone. The decoder's words of an answer that is no
// Base64 still reach the failure's log, once while the failure lasts, and each load is told.
TEST_F(PortablePage, TheDownloadListIsAskedForAndReadOnACallThread)
{
    TlxPortableModel Model(OpenSession(lkDirect));
    TLastingFailureLog Failures;
    const quint64 Before = ControllerCallsMade();
    const std::optional<TPortableDownloadList> List = Model.LoadDownloadList(kTown, Failures);
    EXPECT_EQ(ControllerCallsMade(), Before);
    ASSERT_TRUE(List.has_value());
    EXPECT_EQ(List->size(), Held(kTown).DownloadList.size());
    EXPECT_EQ(CallCount("GetPortableDownloadList"), 1u);

    const TLogCapture Log;
    Server.Edit([](TTestServerState& State) {
        State.Portable.DownloadListAnswer = QStringLiteral("%%%%");
    });
    for (int Load = 0; Load < 2; ++Load)
        EXPECT_FALSE(Model.LoadDownloadList(kTown, Failures).has_value());
    ASSERT_EQ(Messages.size(), 2) << Shown();
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("není platný text Base64."))) << Shown();
    const QStringList Decoder = Log.Lines().filter(QStringLiteral("Invalid Base64 text"));
    EXPECT_EQ(Decoder.size(), 1) << Log.Lines().join(u'\n').toStdString();
}

// The package's comment, the server's text, is the hint of the package's name and shows as text,
// a long one its drawn part.
TEST_F(PortablePage, ThePackagesCommentIsShownAsText)
{
    const QString Comment = QStringLiteral("<table><tr><td>").repeated(17)
        + QStringLiteral("<img src=\"/dev/zero\">") + QString(300'000, QLatin1Char('c'));
    Server.Edit([&](TTestServerState& State) {
        State.Portable.ByApplication[kTown].Package.Comment = Comment;
    });
    Open(lkRemote);
    // Resting the mouse on the name shows its hint as Qt shows a tool tip.
    QWidget* Name = Control<QWidget>("ApkNameEdi");
    QHelpEvent Help(QEvent::ToolTip, QPoint(1, 1), Name->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(Name, &Help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(ShownAsText(QToolTip::text(), DrawnText(Comment)));
    QToolTip::hideText();
}

// The server holds the list; only its call has a short limit.
TEST_F(PortablePage, ATimedOutLoadIsShownAndTheNextShowingLoads)
{
    Open(lkRemote);
    Server.InjectFault(QStringLiteral("GetPortableDownloadList"), TTestFault::Delay(600000).Times(1));
    const auto Released = qScopeGuard([this] { Server.ClearFaults(); });
    {
        const TControllerCallTimeout Held(Window->Lumerix(), kHeldCallMs, u"GetPortableDownloadList");
        Act([this] { Window->ShowConnections(); });
    }
    ASSERT_EQ(Messages.size(), 1) << Shown();
    EXPECT_EQ(Enabled(), AllEnabled());
    Messages.clear();
    Act([this] { Window->ShowConnections(); });
    EXPECT_EQ(Captions().size(), 15);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// A page beside the portable one that counts its showings and ticks.
class TCountingPage : public TlxBaseSetupFrame
{
public:
    using TlxBaseSetupFrame::TlxBaseSetupFrame;
    QString ClassName() const override { return QStringLiteral("TCountingPage"); }
    void DoOnShow() override { ++Shows; }
    void DoOnUpdateControls() override { ++Ticks; }
    int Shows = 0;
    int Ticks = 0;
};

// "Přenačíst seznam souborů" cut by a new login ("Obnovit připojení") while the server works on
// it: what the refresh opened (its progress level, the busy cursor) ends with it, so that the
// window afterwards switches pages at a navigation click and runs the shown page's tick.
TEST_F(PortablePage, ARefreshCutByALoginLeavesTheWindowFreeToSwitchAndTick)
{
    TCountingPage* Other = nullptr;
    OpenConsole(lkDirect, {[&](QWidget* Owner) { return FPage = new TlxPortable(Owner); },
                              [&](QWidget* Owner) { return Other = new TCountingPage(Owner); }});
    ASSERT_TRUE(FPage && Other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Server.InjectFault(QStringLiteral("PortableDownloadListRefresh"), TTestFault::Delay(60000).Times(1));
    const auto Released = qScopeGuard([this] { Server.ClearFaults(); });
    bool LoggedIn = false;
    const QPoint Login = WindowPoint(*Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn")));
    WhenServerHolds(Server, [&] {
        SendClick(*Window, Login);
        LoggedIn = true;
    });
    ClickWindowAt(*Window, WindowPoint(*Control<QPushButton>("RefreshBtn")));
    ASSERT_TRUE(RunEventsUntil([&] { return LoggedIn; }));
    Server.ClearFaults();
    SettleWindow(*Window);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(ScreenCursor(), int(Qt::ArrowCursor));

    Act([this] { Window->NavBar()->SetActiveItem(1); });
    SettleWindow(*Window);
    EXPECT_TRUE(Other->isVisible());
    EXPECT_TRUE(FPage->isHidden());
    EXPECT_EQ(Other->Shows, 1);
    Tick();
    EXPECT_GT(Other->Ticks, 0);
}

TEST_F(PortablePage, WithoutThePortableServerOrItsApplicationsNothingIsOffered)
{
    Server.Edit([](TTestServerState& State) { State.Portable.Running = false; });
    Open();
    ASSERT_EQ(Licences()->count(), 1);
    EXPECT_EQ(Licences()->currentText(), QStringLiteral("Server přenosných aplikací neaktivní"));
    EXPECT_TRUE(Enabled().isEmpty());
    EXPECT_TRUE(Captions().isEmpty());

    Server.Edit([](TTestServerState& State) {
        State.Portable.Running = true;
        for (TLicenceItem& Licence : State.Applications.Licences)
            Licence.AppPlatforms.Exclude(apPortable);
    });
    Act([this] { Window->ShowConnections(); });
    EXPECT_EQ(Licences()->count(), 0);
    EXPECT_TRUE(FPage->ActiveLicName().isEmpty());
    EXPECT_TRUE(Enabled().isEmpty());
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(PortablePage, LayoutsAreKeptPerApplicationInEscapedSections)
{
    Server.Edit([](TTestServerState& State) {
        State.Applications.Licences.append({QStringLiteral("..\\ZLO"), {apPortable}});
        State.Portable.ByApplication[QStringLiteral("..\\ZLO")].DownloadList
            = State.Portable.ByApplication[QStringLiteral("VODA")].DownloadList;
    });
    Open(lkDirect, kWater);
    ASSERT_EQ(FPage->ActiveLicName(), kWater);
    TcrTreeView& Tree = *FPage->Tree();
    Tree.Store().SetExpanded(Node("Aplikační soubory"), true);

    Act([&] { Licences()->setCurrentIndex(0); });  // the town's tree
    EXPECT_FALSE(Tree.Store().Expanded(Node("Aplikační soubory")));
    Act([&] { Licences()->setCurrentIndex(2); });
    Tree.Store().SetExpanded(Node("Aplikační soubory"), true);
    Act([&] { Licences()->setCurrentIndex(1); });  // the water company's tree again, as it was left
    EXPECT_TRUE(Tree.Store().Expanded(Node("Aplikační soubory")));

    TRegistryIniFile Cfg(QStringLiteral("\\Software\\") + ExeBaseName());
    QStringList Values;
    Cfg.ReadSection(QStringLiteral("TlxPortable\\%2E%2E%5CZLO"), Values);
    EXPECT_FALSE(Values.isEmpty());
    // The identifier named no other section: nothing was written beside the page's.
    QStringList Sections;
    Cfg.ReadSections(Sections);
    for (const QString& Section : Sections)
        EXPECT_TRUE(Section.startsWith(QStringLiteral("TlxPortable")) || !Section.contains(QStringLiteral("ZLO")))
            << Section.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// The layout's write, awaited off the window's thread, fails when another program has put a link
// in place of the settings file: the user is told the settings file's own reason, naming the file,
// the file stays a link, and the next application's tree is shown as it is without its write.
TEST_F(PortablePage, ALayoutThatCannotBeWrittenIsToldWithTheSettingsFilesReason)
{
    Open(lkDirect, kWater);
    ASSERT_EQ(FPage->ActiveLicName(), kWater);
    TcrTreeView& Tree = *FPage->Tree();
    Tree.Store().SetExpanded(Node("Aplikační soubory"), true);
    const QString File = RegistryFileName();
    const QString Elsewhere = FScratch.File(QStringLiteral("elsewhere.ini"));
    ASSERT_TRUE(QFile::rename(File, Elsewhere));
    ASSERT_TRUE(QFile::link(Elsewhere, File));

    Act([&] { Licences()->setCurrentIndex(0); });
    ASSERT_EQ(Messages.size(), 1) << Shown();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Soubor nastavení „%1“ nelze uložit").arg(File))) << Shown();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("symbolický odkaz"))) << Shown();
    EXPECT_TRUE(QFileInfo(File).isSymLink());
}

TEST_F(PortablePage, TwoThousandExpandedSectionsAreRestoredAsTheyWereLeft)
{
    // 2 000 sections with a table each, in 40 folders below the layer's folder.
    Server.Edit([](TTestServerState& State) {
        TPortableDownloadList& List = State.Portable.ByApplication[kWater].DownloadList;
        List.clear();
        for (int Index = 0; Index < 2000; ++Index) {
            TPortableDownloadSection Section;
            Section.Layer = ltGrf;
            Section.Section = QStringLiteral("Oblast%1\\Úsek%2").arg(Index / 50).arg(Index);
            Section.SectionName = QStringLiteral("Oblast %1\\Úsek %2").arg(Index / 50).arg(Index);
            Section.Tables
                = {{true, QStringLiteral("T%1.grf").arg(Index), ftUndetermined, {}, 4096, {}}};
            List.append(Section);
        }
    });
    Open(lkDirect, kWater);
    TcrTreeView& Tree = *FPage->Tree();
    // Every node expanded but every hundredth section. (A folder's name is its layer's, which
    // its siblings share.)
    int Sections = 0;
    for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node)) {
        const TPortableNodeRec& Rec = FPage->Node(Node);
        const bool Section = !Rec.IsTable() && !Rec.Section.isEmpty();
        Tree.Store().SetExpanded(Node, !(Section && Sections++ % 100 == 0));
    }
    ASSERT_EQ(Sections, 2000);
    const auto Expansion = [&] {
        QStringList Paths;
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
            if (Tree.Store().HasChildren(Node))
                Paths << Tree.GetNodePath(Node) + (Tree.Store().Expanded(Node) ? "+" : "-");
        return Paths;
    };
    const QStringList Left = Expansion();
    EXPECT_EQ(Left.filter(QRegularExpression(QStringLiteral("Úsek\\d+\\+$"))).size(), 1980);

    Act([&] { Licences()->setCurrentIndex(Licences()->findText(kTown)); });
    Act([&] { Licences()->setCurrentIndex(Licences()->findText(kWater)); });
    ASSERT_EQ(FPage->ActiveLicName(), kWater);
    EXPECT_EQ(Expansion(), Left);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// A download list at the tree's bound takes seconds to build into a tree: the page's showing
// builds it, and lays it out, off the window's thread, whose loop never stops for as long as a
// twentieth of what building that tree alone takes here (from the same list, so that the
// machine's pace cancels out).
TEST_F(PortablePage, ShowingATreeAtItsBoundKeepsTheWindowLive)
{
    // One layer folder, and sections of four tables each: five nodes a section.
    const int kSections = (kPortableNodeBound.Limit - 1) / 5;
    const TWideCallLimits Limits;
    Server.Edit([&](TTestServerState& State) {
        State.Portable.ByApplication[kWater].DownloadList = PortableDownloadListOfSections(kSections);
    });
    TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName())
        .WriteString(QString::fromLatin1(TlxPortable::kClassName), QStringLiteral("ActiveLicName"), kWater);
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxAbout(Owner); },
            [&](QWidget* Owner) { return FPage = new TlxPortable(Owner); }});
    TLastingFailureLog Failures;
    const TPortableDownloadList List = TlxPortableModel::ReadDownloadList(
        Window->Session().LiveProxy().GetPortableDownloadList(Window->ClientId(), Window->Auth(), kWater), Failures);
    QElapsedTimer Clock;
    Clock.start();
    TVtNodeStore Built;
    TlxPortableModel::BuildTree(Built, List);
    const qint64 BuildMs = Clock.elapsed();
    ASSERT_EQ(Built.TotalCount(), std::uint32_t(1 + 5 * kSections));

    // From the other page (the window may open on the one it showed last), with the window's own
    // ticks stopped: the showing alone fills the tree.
    ShowPage(0, kListAtBoundSettleMs);
    StopWindowTimer();
    TcrTreeView& Tree = *FPage->Tree();
    const qint64 LongestMs = ShowPageStallLong(*Window, 1, [&Tree] { return Tree.Store().TotalCount() > 0; });
    RecordProperty("LongestStallMs", int(LongestMs));
    RecordProperty("BuildMs", int(BuildMs));
    ASSERT_EQ(Tree.Store().TotalCount(), std::uint32_t(1 + 5 * kSections));
    const TVtNode Layer = Tree.GetFirst();
    ASSERT_EQ(Tree.Store().ChildCount(Layer), std::uint32_t(kSections));
    EXPECT_EQ(FPage->Node(Tree.Store().GetFirstChild(Layer)).Caption, QStringLiteral("Úsek0"));
    EXPECT_EQ(Tree.Store().CheckState(Layer), csMixedNormal);
    EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(std::int64_t(2) * 1024 * kSections));
    EXPECT_LT(LongestMs, BuildMs / 20) << "building alone took " << BuildMs << " ms";

    // Shown again (with one more table offered on the server), the tree keeps what the user
    // expanded: the layer and every hundredth section. The layout of the tree shown is kept and
    // taken by the new tree as it is built: keeping it visits the expanded nodes alone, its write
    // to the settings file (and the wait for the disk) is awaited off the window's thread, and the
    // window's loop stops for a fortieth of the building at most.
    TVtNodeStore& Nodes = Tree.Store();
    Nodes.SetExpanded(Layer, true);
    QStringList Opened;
    for (TVtNode Section = Nodes.GetFirstChild(Layer); Section; Section = Nodes.GetNextSibling(Section))
        if (Nodes.Index(Section) % 100 == 0) {
            Nodes.SetExpanded(Section, true);
            Opened << FPage->Node(Section).Caption;
        }
    Server.Edit([&](TTestServerState& State) {
        State.Portable.ByApplication[kWater].DownloadList[0].Tables[1].Use = true;
    });
    const QString Offered = QStringLiteral("Celkem vystaveno: ") + SizeToText(std::int64_t(2) * 1024 * kSections + 1024);
    ShowPage(0, kListAtBoundSettleMs);
    const qint64 AgainMs = ShowPageStallLong(*Window, 1, [&] { return Panel(0) == Offered; });
    RecordProperty("AgainStallMs", int(AgainMs));
    const TVtNode Top = Tree.GetFirst();
    EXPECT_TRUE(Nodes.Expanded(Top));
    QStringList Reopened;
    for (TVtNode Section = Nodes.GetFirstChild(Top); Section; Section = Nodes.GetNextSibling(Section))
        if (Nodes.Expanded(Section))
            Reopened << FPage->Node(Section).Caption;
    EXPECT_EQ(Reopened, Opened);
    EXPECT_LT(AgainMs, BuildMs / 40) << "building alone took " << BuildMs << " ms";

    // A table's tick changes the totals by that table alone: no walk of the tree's half million
    // nodes, which summing the tree alone takes.
    Clock.restart();
    TlxPortableModel::UpdateSize(Built);
    const qint64 SumsMs = Clock.elapsed();
    const TVtNode Table = Nodes.GetFirstChild(Nodes.GetFirstChild(Top));
    ASSERT_TRUE(FPage->Node(Table).Use);
    TWindowGaps Gaps;
    bool Set = false;
    Act([&] { Set = Nodes.SetCheckState(Table, csUncheckedNormal); });
    Gaps.Stop();
    ASSERT_TRUE(Set);
    RecordProperty("TickStallMs", int(Gaps.LongestMs()));
    RecordProperty("SumsMs", int(SumsMs));
    EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(std::int64_t(2) * 1024 * kSections));
    EXPECT_LT(Gaps.LongestMs(), SumsMs / 2) << "summing alone took " << SumsMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// A navigation click while "Přenačíst seznam souborů" waits for the server shows the other page
// at once; the refresh, the user's change, goes on to its end. The list is read again as the page
// is next shown: the page left reads nothing meanwhile.
TEST_F(PortablePage, ANavigationClickActsAtOnceWhileTheRefreshWaits)
{
    OpenConsole(lkDirect,
        {[&](QWidget* Owner) { return FPage = new TlxPortable(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrNavBar& Bar = *Window->NavBar();
    Server.ClearJournal();
    Server.InjectFault(
        QStringLiteral("PortableDownloadListRefresh"), TTestFault::Delay(60000).Times(1));
    bool Switched = false;
    bool Given = false;
    WhenServerHolds(Server, [&] {
        SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(1).center()));
        Switched = Bar.ActiveItem() == 1 && FPage->isHidden() && Window->Frames()[1]->isVisible();
        Given = true;
        Server.AnswerHeld();
    });
    auto* Refresh = Control<QPushButton>("RefreshBtn");
    ClickWindowAt(*Window, WindowPoint(*Refresh));
    ASSERT_TRUE(RunEventsUntil([&] { return Given; }));
    SettleWindow(*Window);
    EXPECT_TRUE(Switched);
    EXPECT_EQ(CallCount("PortableDownloadListRefresh"), 1u);
    EXPECT_EQ(CallCount("GetPortableDownloadList"), 0u);
    ShowPage(0);
    EXPECT_EQ(CallCount("GetPortableDownloadList"), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// Leaving the page while its send is held and coming back: the showing waits until the page's own
// send has landed, so that nothing the send acts on is rebuilt under it, and then shows what the
// server holds after it.
TEST_F(PortablePage, AShowingWaitsForThePagesOwnSends)
{
    OpenConsole(lkDirect,
        {[&](QWidget* Owner) { return FPage = new TlxPortable(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    auto* Active = Control<TcrCheckBox>("ActiveEdi");
    ASSERT_TRUE(Active->isChecked());
    const int Offered = Licences()->count();
    ASSERT_GT(Offered, 0);
    Server.InjectFault(QStringLiteral("SetPortableAppActive"), TTestFault::Delay(60000).Times(1));
    ClickWindowAt(*Window, WindowPoint(*Active));
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
    GiveFromLoop([this] {
        Window->NavBar()->SetActiveItem(1);
        Window->NavBar()->SetActiveItem(0);
    });
    // The showing has begun (it has run as far as its first wait), or has read the box already.
    ASSERT_TRUE(
        RunEventsUntil([&] { return LiveTasks(FPage, tkRead) > 0 || Active->isChecked(); }));
    EXPECT_EQ(Licences()->count(), Offered) << "the page was rebuilt under its own send";
    EXPECT_EQ(Server.HeldCalls(), 1);
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_FALSE(Held(kTown).Active);
    EXPECT_FALSE(Active->isChecked());
    EXPECT_EQ(Licences()->currentText(), kTown);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// The active box clicked for one application while the send of another's is held, then for the
// first again: each application's send waits in its own place, and the last value of each reaches
// the server.
TEST_F(PortablePage, TheLastActiveFlagOfEachApplicationReachesTheServer)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    auto* Active = Control<TcrCheckBox>("ActiveEdi");
    const bool Water = Held(kWater).Active;
    ASSERT_TRUE(Held(kTown).Active);
    const auto Choose = [&](const QString& LicName) {
        GiveFromLoop([&] { Licences()->setCurrentIndex(Licences()->findText(LicName)); });
        ASSERT_TRUE(RunEventsUntil([&] {
            return FPage->ActiveLicName() == LicName && LiveTasks(FPage, tkAction | tkRead) == 0;
        }));
    };
    const auto ClickActive = [&] {
        const bool Was = Active->isChecked();
        ClickWindowAt(*Window, WindowPoint(*Active));
        ASSERT_TRUE(RunEventsUntil([&] { return Active->isChecked() != Was; }));
    };
    Server.InjectFault(QStringLiteral("SetPortableAppActive"), TTestFault::Delay(60000).Times(1));
    ClickActive();
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
    Choose(kWater);
    ClickActive();
    Choose(kTown);
    ASSERT_TRUE(Active->isChecked());  // the server has not taken the first click yet
    ClickActive();
    EXPECT_EQ(Server.HeldCalls(), 1);
    Server.AnswerHeld();
    ASSERT_TRUE(RunEventsUntil([this] { return LiveTasks(FPage, tkSend) == 0; }));
    SettleWindow(*Window);
    EXPECT_EQ(Server.Calls(QStringLiteral("SetPortableAppActive")).size(), 3u);
    EXPECT_FALSE(Held(kTown).Active);
    EXPECT_EQ(Held(kWater).Active, !Water);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// The "Aktivní" box's change of unknown fate (it went out, and its answer was lost or could not
// be read: the server may hold it) keeps what the user set; one that the server refused turns
// back.
TEST_F(PortablePage, AnActiveChangeOfUnknownFateKeepsWhatTheUserSet)
{
    Open();
    const struct
    {
        const char* Name;
        TTestFault Fault;
        bool Kept;
        const char* Shown;
    } Cases[] = {
        {"answer lost", TTestFault::NoReply(), true, "známo, zda"},
        {"answer unreadable", TTestFault::Garbled(), true, "známo, zda"},
        {"refused", TTestFault::SoapFault(QStringLiteral("Nelze uložit")), false, "Nelze uložit"},
    };
    auto* Box = Control<TcrCheckBox>("ActiveEdi");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Messages.clear();
        const bool Before = Box->isChecked();
        Server.InjectFault(QStringLiteral("SetPortableAppActive"), Case.Fault.Times(1));
        Click(*Box);
        ASSERT_EQ(Messages.size(), 1u) << Shown();
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(Case.Shown))) << Shown();
        EXPECT_EQ(Box->isChecked(), Case.Kept ? !Before : Before);
        EXPECT_EQ(Held(kTown).Active, Box->isChecked());
        Settle();
    }
}
