#include "pages/about/TlxAbout.h"

#include "pages/about/TVersionListViewer.h"
#include "pages/about/TlxAboutModel.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/about/HostileDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace {

// A page beside the about page, to switch to: it does nothing.
class TOtherPage : public TlxBaseSetupFrame
{
public:
    using TlxBaseSetupFrame::TlxBaseSetupFrame;
    QString ClassName() const override { return QStringLiteral("TOtherPage"); }
};

class AboutPage : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        QFile::remove(TlxAboutModel::VersionInfoFileName());
    }
    void TearDown() override
    {
        TPageFixture::TearDown();
        QFile::remove(TlxAboutModel::VersionInfoFileName());
    }

    // A console with the about page alone, logged in over Kind.
    TlxAbout* Open(TLoginKind Kind)
    {
        TlxAbout* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxAbout(Owner); }});
        return Page;
    }

    static QString Label(TlxAbout& Page, const char* Name)
    {
        auto* Found = Page.findChild<QLabel*>(QString::fromLatin1(Name));
        return Found ? Found->text() : QStringLiteral("(no label %1)").arg(QLatin1String(Name));
    }

    size_t VersionListCalls() const { return Server.Calls(QStringLiteral("VersionList")).size(); }
};

}  // namespace

TEST_P(AboutPage, ShowsTheVersionBlockAndTheServersVersionList)
{
    TlxAbout* Page = Open(GetParam());
    ASSERT_NE(Page, nullptr);
    const TlxAboutModel::TVersionLines Lines = TlxAboutModel::VersionLines();
    EXPECT_EQ(Label(*Page, "lblVersion"), Lines.Version);
    EXPECT_EQ(Label(*Page, "LblBuild"), Lines.Build);
    EXPECT_EQ(Label(*Page, "lblFileDescription"), QStringLiteral("Lumerix ovládací centrum"));
    EXPECT_TRUE(Page->WebBrowser()->toPlainText().contains(QStringLiteral("Mapový server")));
    EXPECT_TRUE(QFile::exists(TlxAboutModel::VersionInfoFileName()));

    // The page has no periodic work; each showing asks again.
    const size_t Asked = VersionListCalls();
    Tick();
    EXPECT_EQ(VersionListCalls(), Asked);
    Server.Edit([](TTestServerState& State) { State.VersionList = QStringLiteral("<p>nová</p>"); });
    Act([this] { Window->ShowConnections(); });
    EXPECT_EQ(Page->WebBrowser()->toPlainText(), QStringLiteral("nová"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // The file the page wrote goes with the console.
    Window.reset();
    EXPECT_FALSE(QFile::exists(TlxAboutModel::VersionInfoFileName()));
}

INSTANTIATE_TEST_SUITE_P(, AboutPage, testing::Values(lkDirect, lkRemote), LoginKindName);

// A link planted in place of the version list's file is replaced, never written through; a list
// that cannot be written whole (a size limit, as a full disk) leaves the file as it was and is
// told once.
TEST_F(AboutPage, TheVersionListFileIsNeverWrittenThroughALinkNorLeftCut)
{
    const QString FileName = TlxAboutModel::VersionInfoFileName();
    const QString Target = FScratch.File(QStringLiteral("mine.txt"));
    {
        QFile File(Target);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("moje\n");
    }
    ASSERT_TRUE(QFile::link(Target, FileName));
    TlxAbout* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("mine.txt")), QByteArray("moje\n"));
    EXPECT_FALSE(QFileInfo(FileName).isSymLink());
    QFile Written(FileName);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    const QByteArray Before = Written.readAll();
    Written.close();
    EXPECT_TRUE(Before.contains("Mapový server")) << Before.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    Server.Edit([](TTestServerState& State) { State.VersionList = QString(5000, QLatin1Char('v')); });
    {
        const TFileSizeLimit Limit(Before.size());
        Act([this] { Window->ShowConnections(); });
    }
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("nelze uložit"))) << Messages[0].toStdString();
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    EXPECT_EQ(Written.readAll(), Before);
}

// The version list's file is written off the window's thread: the disk's wait holds no window.
// A page left while the file is written shows nothing, and the file goes with the console all
// the same.
TEST_F(AboutPage, TheFileIsWrittenOffTheWindowsThreadAndGoesWithTheConsole)
{
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TOtherPage(Owner); },
            [](QWidget* Owner) { return new TlxAbout(Owner); }});
    auto* Page = Window->findChild<TlxAbout*>();
    ASSERT_NE(Page, nullptr);
    ASSERT_FALSE(QFile::exists(TlxAboutModel::VersionInfoFileName()));
    // The first write waits for Go, unless it runs on the window's thread, which it would hold.
    // The watch outlives the test: a write left running may still call it.
    struct TWatch
    {
        std::atomic<bool> Entered {false};
        std::atomic<bool> OnWindowThread {false};
        QSemaphore Go;
    };
    static TWatch Watch;
    Watch.Entered = false;
    Watch.OnWindowThread = false;
    Watch.Go.acquire(Watch.Go.available());
    TlxAboutModel::WriteWatch = [] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            Watch.OnWindowThread = true;
        else if (!Watch.Entered.exchange(true))
            Watch.Go.tryAcquire(1, 60000);
    };
    const auto Restore = qScopeGuard([] {
        TlxAboutModel::WriteWatch = nullptr;
        Watch.Go.release();
    });
    GiveFromLoop([this] { Window->NavBar()->SetActiveItem(1); });
    ASSERT_TRUE(RunEventsUntil([] { return Watch.Entered || Watch.OnWindowThread; }));
    GiveFromLoop([this] { Window->NavBar()->SetActiveItem(0); });
    Watch.Go.release();
    ASSERT_TRUE(RunEventsUntil([] { return QFile::exists(TlxAboutModel::VersionInfoFileName()); }));
    SettleWindow(*Window);
    EXPECT_FALSE(Watch.OnWindowThread);
    EXPECT_TRUE(Page->WebBrowser()->toPlainText().isEmpty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    Window.reset();
    EXPECT_FALSE(QFile::exists(TlxAboutModel::VersionInfoFileName()));
}

TEST_F(AboutPage, NotConnectedFillsTheVersionBlockOnly)
{
    TlxAbout* Page = Open(lkNone);
    EXPECT_TRUE(Label(*Page, "lblVersion").startsWith(QStringLiteral("verze 4.10.")));
    EXPECT_TRUE(Page->WebBrowser()->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(TlxAboutModel::VersionInfoFileName()));
    EXPECT_EQ(VersionListCalls(), 0u);
}

TEST_F(AboutPage, HostileVersionListOpensNothing)
{
    const THostileDocument Document(FScratch);
    Server.Edit([&](TTestServerState& State) { State.VersionList = Document.Html; });
    TlxAbout* Page = Open(lkRemote);
    Window->resize(900, 600);
    EXPECT_TRUE(Page->WebBrowser()->toPlainText().contains(QStringLiteral("Aplikační server 4.10.3")));
    EXPECT_FALSE(THostileDocument::ShowsRed(*Window));
}
