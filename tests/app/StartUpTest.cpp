#include "app/StartUp.h"

#include "app/BuildTime.h"
#include "console/TlxSetup.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "ui/forms/Messages.h"
#include "ui/style/ResourceLookup.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// The build stamps the program with the time it was built, which the program hands down.
TEST(StartUp, TheProgramIsStampedWithItsBuildTime)
{
    const QString Stamp = QString::fromLatin1(StampedBuildTime());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(Stamp)
                    .hasMatch())
        << Stamp.toStdString();
}

// The program's start-up against the common resource file beside this test program, as the
// console finds its own; the per-user folders point into a scratch folder.
TEST(StartUp, OpensTheResourceFilesAndKeepsTheTitleOutOfTheWindowTitles)
{
    TScratchDir Scratch;
    qputenv("XDG_DATA_HOME", Scratch.Path().toUtf8());
    qputenv("XDG_CONFIG_HOME", Scratch.Path().toUtf8());
    PrepareProcess();

    // The message dialogs' animations come from the common file.
    EXPECT_EQ(FindResourceModule(QStringLiteral("ANIDLG_ERR"), ResourceTypeBitmap), rmCommon);
    QImage Animation;
    EXPECT_TRUE(LoadResourceBitmap(QStringLiteral("ANIDLG_ERR"), Animation));
    EXPECT_FALSE(Animation.isNull());

    EXPECT_EQ(ApplicationTitle, QStringLiteral("Lumerix ovládací centrum"));
    // No display name of Qt's own was set: the platform appends one to every window's title, so
    // the display name still follows the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    LogFileName.clear();
}

// A settings file the console cannot use is told once at start-up, in Czech and by its name; the
// console goes on with its defaults and the file stays as it is.
TEST(StartUp, ASettingsFileThatCannotBeUsedIsToldAndLeftAsItIs)
{
    TScratchDir Scratch;
    QStringList Shown;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Shown << Text;
        return mrOk;
    });
    SetRegistryFileName(Scratch.File(QStringLiteral("nový.ini")));
    EXPECT_TRUE(CheckSettingsFile());  // none yet
    // (A start looks at its file first: a file that this process has used before and that is
    // spoiled since refuses each write instead.)
    const QString File = Scratch.File(QStringLiteral("registry.ini"));
    SetRegistryFileName(File);
    ASSERT_EQ(::mkfifo(QFile::encodeName(File).constData(), 0600), 0);
    EXPECT_FALSE(CheckSettingsFile());
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0],
        QStringLiteral("Soubor „") + File.toHtmlEscaped()
            + QStringLiteral(
                "“ není obyčejný soubor, ale roura.<br>Ovládací centrum začíná s výchozím "
                "nastavením a soubor ponechává, jak je."));
    struct stat Status
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(File).constData(), &Status), 0);
    EXPECT_TRUE(S_ISFIFO(Status.st_mode));
    SetMessagePresenter({});
    SetRegistryFileName(QString());
}

// A program folder or a settings folder that is a link (as one that is no folder or is another
// user's) is told once at the start, in Czech and by its name; both at once are told in one box.
// The console runs on without the files it keeps there: its window opens, and the links and where
// they point stay as they are.
TEST(StartUp, AnUnusableDataOrSettingsFolderIsToldOnceAndTheConsoleRunsOn)
{
    const struct
    {
        const char* Name;
        bool DataFolder;
        bool SettingsFolder;
    } Cases[] = {
        {"data folder", true, false},
        {"settings folder", false, true},
        {"both", true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScratchDir Scratch;
        qputenv("XDG_DATA_HOME", Scratch.File(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Scratch.File(QStringLiteral("config")).toUtf8());
        ASSERT_TRUE(QDir().mkpath(Scratch.File(QStringLiteral("data"))));
        const QString DataFolder = Scratch.File(QStringLiteral("data/") + ExeBaseName());
        const QString SettingsFolder = Scratch.File(QStringLiteral("config"));
        SetRegistryFileName(Scratch.File(QStringLiteral("config/registry.ini")));
        QStringList Links;
        if (Case.DataFolder)
            Links << DataFolder;
        if (Case.SettingsFolder)
            Links << SettingsFolder;
        for (const QString& Folder : Links) {
            const QString Elsewhere = Folder + QStringLiteral(".elsewhere");
            ASSERT_TRUE(QDir().mkdir(Elsewhere));
            ASSERT_TRUE(QFile::link(Elsewhere, Folder));
        }
        QStringList Shown;
        SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Shown << Text;
            return mrOk;
        });
        {
            TConsoleStart Start = StartConsole();
            ASSERT_NE(Start.Window, nullptr);
            EXPECT_TRUE(Start.Window->isVisible());
            EXPECT_EQ(LogFileName.isEmpty(), Case.DataFolder);
            Start.Window->close();
        }
        SetMessagePresenter({});
        SetRegistryFileName(QString());
        LogFileName.clear();
        QStringList Paragraphs;
        if (Case.DataFolder)
            Paragraphs << QStringLiteral("Adresář ") + DataFolder
                    + QStringLiteral(
                        "/: je symbolický odkaz, ne adresář.<br>Ovládací centrum běží "
                        "bez souborů, které v této složce ukládá (protokol, uložená "
                        "hesla, místní kopie logů serverů), a složku ponechává, jak je.");
        if (Case.SettingsFolder)
            Paragraphs << QStringLiteral("Složku souboru nastavení nelze použít: Adresář ")
                    + SettingsFolder
                    + QStringLiteral(": je symbolický odkaz, ne adresář.<br>Ovládací centrum "
                                     "začíná s výchozím nastavením a soubor ponechává, jak je.");
        EXPECT_EQ(Shown, QStringList {Paragraphs.join(QStringLiteral("<br><br>"))});
        for (const QString& Folder : Links) {
            EXPECT_TRUE(QFileInfo(Folder).isSymLink());
            EXPECT_TRUE(QDir(Folder + QStringLiteral(".elsewhere")).isEmpty());
        }
    }
}

// Qt's own texts are Czech beside the console's, whatever the locale the program runs under.
TEST(StartUp, QtsOwnTextsAreCzechUnderEveryLocale)
{
    const QLocale Old;
    const std::pair<const char*, QLocale> Locales[] = {
        {"Czech", QLocale(QLocale::Czech, QLocale::Czechia)},
        {"C", QLocale::c()},
        {"German", QLocale(QLocale::German, QLocale::Germany)},
        {"English", QLocale(QLocale::English, QLocale::UnitedStates)},
    };
    for (const auto& [Name, Locale] : Locales) {
        SCOPED_TRACE(Name);
        QLocale::setDefault(Locale);
        ASSERT_TRUE(InstallQtTranslation());
        QLineEdit Edit;
        const std::unique_ptr<QMenu> Menu(Edit.createStandardContextMenu());
        ASSERT_FALSE(Menu->actions().isEmpty());
        EXPECT_EQ(Menu->actions().constFirst()->text().section(QLatin1Char('\t'), 0, 0),
            QStringLiteral("&Zpět"));

        QFileDialog Dialog;
        Dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* Buttons = Dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(Buttons, nullptr);
        EXPECT_EQ(Buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
    }
    QLocale::setDefault(Old);
    QFileDialog Dialog;
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList Labels;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>())
        Labels << Label->text();
    EXPECT_TRUE(Labels.contains(QStringLiteral("Hledat v:"))) << Labels.join('|').toStdString();
}
