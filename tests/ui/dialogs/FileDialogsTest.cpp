#include "ui/dialogs/FileDialogs.h"

#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A home folder, a configuration folder and a registry of their own, and a current folder that
// no dialog may start in.
class FileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        FOldHome = qgetenv("HOME");
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        FOldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(Home));
        ASSERT_TRUE(QDir().mkpath(Current));
        qputenv("HOME", Home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", FScratch.File(QStringLiteral("config")).toLocal8Bit());
        QDir::setCurrent(Current);
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        SetRegistryFileName(QString());
        QDir::setCurrent(FOldCurrent);
        qputenv("HOME", FOldHome);
        qputenv("XDG_CONFIG_HOME", FOldConfig);
    }

    QString Folder(const QString& Name) const
    {
        const QString Path = FScratch.File(Name);
        EXPECT_TRUE(QDir().mkpath(Path));
        return Path;
    }

    // Runs a dialog of Kind in Mode; Answer sees it shown and picks (or leaves it cancelled).
    // Returns what ExecFileDialog gave.
    static QStringList Run(const QString& Kind, QFileDialog::FileMode Mode, const QString& Preset,
        const std::function<void(QFileDialog&)>& Answer)
    {
        QFileDialog Dialog;
        Dialog.setFileMode(Mode);
        Dialog.setAcceptMode(
            Mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QTimer::singleShot(0, &Dialog, [&Dialog, &Answer] {
            Answer(Dialog);
            if (Dialog.isVisible())
                Dialog.reject();
        });
        return ExecFileDialog(Dialog, Kind, Preset);
    }
    // Where a dialog of Kind starts, as the user sees it.
    static QString StartsIn(const QString& Kind, const QString& Preset = QString())
    {
        QString Shown;
        Run(Kind, QFileDialog::AnyFile, Preset,
            [&Shown](QFileDialog& Dialog) { Shown = Dialog.directory().absolutePath(); });
        return Shown;
    }
    static void Pick(QFileDialog& Dialog, const QString& Path)
    {
        Dialog.selectFile(Path);
        static_cast<QDialog&>(Dialog).accept();
    }

    TScratchDir FScratch;
    const QString Home = FScratch.File(QStringLiteral("home"));
    const QString Current = FScratch.File(QStringLiteral("current"));
    QByteArray FOldHome;
    QByteArray FOldConfig;
    QString FOldCurrent;
};

}  // namespace

TEST_F(FileDialogs, StartInTheDocumentsOrHomeFolderUntilAFolderWasUsed)
{
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Home);
    const QString Documents = Folder(QStringLiteral("home/Documents"));
    EXPECT_EQ(FileDialogFolder(QStringLiteral("ServerLog")), Documents);
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Documents);
    // A cancelled dialog remembers nothing.
    EXPECT_TRUE(Run(QStringLiteral("ServerLog"), QFileDialog::AnyFile, QString(), [](QFileDialog&) {
    }).isEmpty());
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Documents);
}

TEST_F(FileDialogs, EachKindStartsWhereItsLastFileWasChosenWhileThatFolderExists)
{
    const QString Logs = Folder(QStringLiteral("logs"));
    const QString Chosen = Logs + QStringLiteral("/server_main.log");
    EXPECT_EQ(Run(QStringLiteral("ServerLog"), QFileDialog::AnyFile, QString(),
                  [&](QFileDialog& Dialog) { Pick(Dialog, Chosen); }),
        QStringList {Chosen});
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Logs);
    EXPECT_EQ(StartsIn(QStringLiteral("Report")), Home);  // another kind keeps its own

    // Stored in the registry, so a later run of the console starts there too.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(
        QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\FileDialogs"), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("ServerLog")), Logs);

    ASSERT_TRUE(QDir(Logs).removeRecursively());
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Home);
}

TEST_F(FileDialogs, APresetNameGoesIntoTheNameBoxAndAPresetPathChoosesTheFolder)
{
    const QString Logs = Folder(QStringLiteral("logs"));
    const QString Keys = Folder(QStringLiteral("keys"));
    Run(QStringLiteral("ServerLog"), QFileDialog::AnyFile, QString(),
        [&](QFileDialog& Dialog) { Pick(Dialog, Logs + QStringLiteral("/a.log")); });
    struct TCase
    {
        const char* Name;
        QString Preset;
        QString Folder;
        QString NameBox;
    };
    const TCase Cases[] = {
        {"bare name", QStringLiteral("Lumerix_main.log"), Logs, QStringLiteral("Lumerix_main.log")},
        {"path", Keys + QStringLiteral("/server.pem"), Keys, QStringLiteral("server.pem")},
        {"path in a missing folder", Keys + QStringLiteral("/gone/x.log"), Logs,
            QStringLiteral("x.log")},
        {"relative path", QStringLiteral("sub/y.log"), Logs, QStringLiteral("y.log")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QString Shown;
        QString Typed;
        Run(QStringLiteral("ServerLog"), QFileDialog::AnyFile, Case.Preset,
            [&](QFileDialog& Dialog) {
                Shown = Dialog.directory().absolutePath();
                Typed = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            });
        EXPECT_EQ(Shown, Case.Folder);
        EXPECT_EQ(Typed, Case.NameBox);
    }
}

TEST_F(FileDialogs, AFolderPickerRemembersTheChosenFolderItself)
{
    const QString Root = Folder(QStringLiteral("databases/root"));
    EXPECT_EQ(Run(QStringLiteral("DatabaseRoot"), QFileDialog::Directory, QString(),
                  [&](QFileDialog& Dialog) { Pick(Dialog, Root); }),
        QStringList {Root});
    EXPECT_EQ(FileDialogFolder(QStringLiteral("DatabaseRoot")), Root);
}
