/*
 * Tests how file dialogs pick and remember their starting folder per dialog kind. A dialog starts
 * in the Documents folder under home, or in home itself, until a file or folder of that kind was
 * chosen. After that it starts in the stored folder for as long as that folder exists. The folder
 * is stored in the registry under the program's FileDialogs key. The fixture gives each test its
 * own home, configuration folder, current folder and registry file. Run shows a real QFileDialog
 * through ExecFileDialog and answers it from a zero-delay timer that fires once the dialog's loop
 * runs. The last test checks the Czech texts and column widths of Qt's own dialog.
 */
#include "ui/dialogs/FileDialogs.h"

#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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
        // HOME and the current folder must exist before the environment points at them.
        ASSERT_TRUE(QDir().mkpath(Home));
        ASSERT_TRUE(QDir().mkpath(Current));
        qputenv("HOME", Home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", FScratch.File(QStringLiteral("config")).toLocal8Bit());
        QDir::setCurrent(Current);
        // Keeps the registry in a scratch file, so stored folders do not leak between tests.
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order and puts back the saved environment values.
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
        // The zero-delay timer runs only after ExecFileDialog has started the dialog's event loop,
        // so Answer sees the dialog shown. An answer that leaves the dialog visible is cancelled,
        // so Run returns without waiting.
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
        // Accepting after selectFile makes the dialog return the selected path.
        static_cast<QDialog&>(Dialog).accept();
    }

    TScratchDir FScratch;
    // FScratch is declared before these members, so it exists when they call it.
    const QString Home = FScratch.File(QStringLiteral("home"));
    const QString Current = FScratch.File(QStringLiteral("current"));
    QByteArray FOldHome;
    QByteArray FOldConfig;
    QString FOldCurrent;
};

}  // namespace

TEST_F(FileDialogs, StartInTheDocumentsOrHomeFolderUntilAFolderWasUsed)
{
    // No Documents folder exists yet, so the dialog starts in home.
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Home);
    const QString Documents = Folder(QStringLiteral("home/Documents"));
    // Once Documents exists under home, it becomes the start folder without any dialog being run.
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
    // The stored folder is the one containing the chosen file, not the file itself.
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Logs);
    EXPECT_EQ(StartsIn(QStringLiteral("Report")), Home);  // another kind keeps its own

    // Stored in the registry, so a later run of the console starts there too.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(
        QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\FileDialogs"), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("ServerLog")), Logs);

    ASSERT_TRUE(QDir(Logs).removeRecursively());
    // Once the stored folder is gone, the dialog falls back to home, because home has no Documents
    // folder in this test.
    EXPECT_EQ(StartsIn(QStringLiteral("ServerLog")), Home);
}

TEST_F(FileDialogs, APresetNameGoesIntoTheNameBoxAndAPresetPathChoosesTheFolder)
{
    const QString Logs = Folder(QStringLiteral("logs"));
    const QString Keys = Folder(QStringLiteral("keys"));
    // The first run stores Logs as the ServerLog folder.
    Run(QStringLiteral("ServerLog"), QFileDialog::AnyFile, QString(),
        [&](QFileDialog& Dialog) { Pick(Dialog, Logs + QStringLiteral("/a.log")); });
    struct TCase
    {
        const char* Name;
        QString Preset;
        QString Folder;
        QString NameBox;
    };
    // A bare name keeps the stored folder. An absolute path in an existing folder opens that
    // folder. A path in a missing folder, or a relative path, keeps the stored folder and puts
    // only the file name in the name box.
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
    // In directory mode the chosen folder itself is stored, not its parent.
    EXPECT_EQ(FileDialogFolder(QStringLiteral("DatabaseRoot")), Root);
}

// Qt's dialog speaks Czech whatever the machine's locale (ctest runs these tests under en_US and C
// as well): a folder's and a file's type, a file's size and the dates of change in the Czech form,
// each column wide enough for them; and its side bar shows the home folder's name whole.
TEST_F(FileDialogs, ShowItsColumnsInCzechAndItsPlacesWhole)
{
    const QString LongHome = Folder(QStringLiteral("Jan Novák-administrátor"));
    // This test uses its own home; TearDown restores the original value.
    qputenv("HOME", LongHome.toLocal8Bit());
    Folder(QStringLiteral("Jan Novák-administrátor/Dokumenty"));
    QFile Text(LongHome + QStringLiteral("/zprava.txt"));
    ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
    // 1536 bytes is 1.5 KiB, which the Czech form shows with a decimal comma.
    Text.write(QByteArray(1536, 'a'));
    ASSERT_TRUE(Text.flush());
    const QDateTime Changed(QDate(2024, 3, 18), QTime(14, 22));
    ASSERT_TRUE(Text.setFileTime(Changed, QFileDevice::FileModificationTime));
    Text.close();

    QStringList FolderRow;
    QStringList FileRow;
    int PlacesWidth = 0;
    int WidestPlace = 0;
    Run(QStringLiteral("Czech"), QFileDialog::AnyFile, LongHome + QStringLiteral("/x.txt"),
        [&](QFileDialog& Dialog) {
            Dialog.setViewMode(QFileDialog::Detail);
            auto* View = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(View, nullptr);
            const auto Row = [View](const QString& Name) {
                QStringList Cells;
                const QAbstractItemModel* Model = View->model();
                // Collects the cells after the name column of the row with the given name, or
                // nothing if no such row is loaded yet.
                for (int Index = 0; Index < Model->rowCount(View->rootIndex()); ++Index) {
                    if (Model->index(Index, 0, View->rootIndex()).data().toString() != Name)
                        continue;
                    for (int Column = 1; Column < Model->columnCount(View->rootIndex()); ++Column)
                        Cells << Model->index(Index, Column, View->rootIndex()).data().toString();
                }
                return Cells;
            };
            // The folder is read on a thread of the dialog's model.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                FolderRow = Row(QStringLiteral("Dokumenty"));
                FileRow = Row(QStringLiteral("zprava.txt"));
                // Waits until both rows have their size, type and date, and the file's type is
                // filled in.
                return FolderRow.size() == 3 && FileRow.size() == 3 && !FileRow.at(1).isEmpty();
            }));
            // Every column is as wide as its texts once the folder is read.
            const QAbstractItemView& Items = *View;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                for (int Column = 1; Column < View->header()->count(); ++Column)
                    if (View->header()->sectionSize(Column) < Items.sizeHintForColumn(Column))
                        return false;
                return true;
            }));
            auto* Places = Dialog.findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_NE(Places, nullptr);
            PlacesWidth = Places->viewport()->width();
            WidestPlace = Places->sizeHintForColumn(0);
        });
    // Size, type, date of change.
    const QDateTime FolderChanged = QFileInfo(LongHome + QStringLiteral("/Dokumenty")).lastModified();
    // A folder shows no size, and its date uses the Czech short form, day first, with a two-digit
    // year.
    EXPECT_EQ(FolderRow, (QStringList {QString(), QStringLiteral("Složka"),
                             QLocale(QLocale::Czech).toString(FolderChanged, QStringLiteral("dd.MM.yy H:mm"))}));
    EXPECT_EQ(FileRow, (QStringList {QStringLiteral("1,50 KiB"), QStringLiteral("prostý textový dokument"),
                        QStringLiteral("18.03.24 14:22")}));
    // The side bar's viewport must be at least as wide as its widest entry, so the long home
    // folder name shows whole.
    EXPECT_GE(PlacesWidth, WidestPlace);
}
