/*
 * Tests how TxForm stores and restores a window's placement, when its after-show hook runs, what
 * Execute returns and reports, and how minimising spreads to other windows. The fixture points the
 * registry at a file in a scratch folder and turns registry storage on, and TearDown undoes both.
 * The restart test runs this same program twice as a child process, passing the phase and the
 * registry file through the environment; the child runs the disabled TxFormChild test, which
 * either saves a placement or prints a "GEOMETRY" line that RunChild reads back. The helper forms
 * either count after-show calls, close themselves by a zero-delay timer, or throw from their
 * constructor.
 */
#include "ui/forms/TxForm.h"

#include "foundation/Exception.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// FormKey ends in this class's name, so the placement these tests read and write in the registry
// is this form's.
class TPlacedForm : public TxForm
{
    Q_OBJECT

public:
    int AfterShowCount = 0;

protected:
    // Counting the calls lets AfterShowRunsOnceTheFormIsShowing tell a call made inside show()
    // from one made later, during event processing.
    void DoAfterShow() override { ++AfterShowCount; }
};

class TAcceptingForm : public TxForm
{
    Q_OBJECT

public:
    TAcceptingForm()
    {
        // A zero-delay timer fires only when an event loop next runs, so the form is accepted
        // after Execute has shown it, and Execute returns true.
        QTimer::singleShot(0, this, [this] { accept(); });
    }
};

class TRejectingForm : public TxForm
{
    Q_OBJECT

public:
    TRejectingForm()
    {
        QTimer::singleShot(0, this, [this] { reject(); });
    }
};

class TBrokenForm : public TxForm
{
    Q_OBJECT

public:
    // Execute catches this Exception, shows "Neočekávaná chyba v modulu TBrokenForm!" with the
    // message, logs one line and returns false.
    TBrokenForm() { throw Exception(QStringLiteral("Nelze načíst")); }
};

class TFaultyForm : public TxForm
{
    Q_OBJECT

public:
    // Unlike Exception, a std::logic_error is not caught by Execute: it leaves the call.
    TFaultyForm() { throw std::logic_error("programming error"); }
};

// Every test keeps the registry in a scratch file; the child processes get it by name.
class TTxFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh scratch file per test keeps placements stored by one test from reaching the
        // next.
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
        FormStorageNoRegistry = false;
    }
    void TearDown() override
    {
        SetRegistryFileName(QString());
        FormStorageNoRegistry = true;
        // Some tests install a presenter that captures their locals by reference; it must not
        // outlive them.
        SetMessagePresenter({});
    }

    // Runs one phase of the placement test in a new process of this program.
    QString RunChild(const char* Phase)
    {
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("LUMERIX_TXFORM_PHASE"), QString::fromLatin1(Phase));
        Environment.insert(QStringLiteral("LUMERIX_TXFORM_REGISTRY"), FScratch.File(QStringLiteral("registry.ini")));
        Child.setProcessEnvironment(Environment);
        // The DISABLED_ prefix keeps the child test out of normal runs;
        // --gtest_also_run_disabled_tests together with the filter runs it, and only it, in the
        // child.
        Child.start(QApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=TxFormChild.DISABLED_Phase")});
        EXPECT_TRUE(Child.waitForFinished(60000));
        EXPECT_EQ(Child.exitCode(), 0) << Child.readAllStandardError().toStdString();
        const QString Out = QString::fromUtf8(Child.readAllStandardOutput());
        // A filter that matches nothing still exits with 0, so the "PASSED 1 test" line is what
        // proves the child phase really ran.
        EXPECT_TRUE(Out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << Out.toStdString();
        const qsizetype At = Out.indexOf(QLatin1String("GEOMETRY "));
        // Skips the 9 characters of "GEOMETRY " and keeps the rest of that line: "GEOMETRY 123,77
        // 301x203" gives "123,77 301x203". A missing line gives an empty string.
        return At < 0 ? QString() : Out.mid(At + 9).section(QLatin1Char('\n'), 0, 0);
    }

    TScratchDir FScratch;
};

QString FormKey()
{
    return QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms\\TPlacedForm");
}

QString Describe(const QRect& Rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(Rect.x()).arg(Rect.y()).arg(Rect.width()).arg(Rect.height());
}

}  // namespace

// One phase of TTxFormTest.PlacementSurvivesARestart, run in a child process only: "save" moves
// the form and closes it, "show" prints where the form appears.
TEST(TxFormChild, DISABLED_Phase)
{
    const QByteArray Phase = qgetenv("LUMERIX_TXFORM_PHASE");
    // A plain TEST has no fixture, so the child opens the registry file the parent named in the
    // environment.
    SetRegistryFileName(QString::fromUtf8(qgetenv("LUMERIX_TXFORM_REGISTRY")));
    FormStorageNoRegistry = false;
    TPlacedForm Form;
    Form.show();
    if (Phase == "save") {
        Form.setGeometry(123, 77, 301, 203);
        // Closing the form is what stores the placement the "show" phase reads back.
        Form.close();
    } else {
        std::printf("GEOMETRY %s\n", qPrintable(Describe(Form.geometry())));
        // Flushing makes sure the line reaches the pipe before the process ends.
        std::fflush(stdout);
    }
}

TEST_F(TTxFormTest, PlacementSurvivesARestart)
{
    RunChild("save");
    EXPECT_EQ(RunChild("show"), QStringLiteral("123,77 301x203"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FormKey(), false));
    // NormPos holds left, top, right and bottom: 123 + 301 = 424 and 77 + 203 = 280.
    EXPECT_EQ(Registry.ReadString(QStringLiteral("NormPos")), QStringLiteral("123,77,424,280"));
    EXPECT_EQ(Registry.ReadInteger(QStringLiteral("ShowCmd")), 1);
}

TEST_F(TTxFormTest, DamagedStoredPlacementFallsBackToTheDefault)
{
    // The default geometry is measured while the scratch registry holds no placement for this
    // form.
    QRect Default;
    {
        TPlacedForm Form;
        Form.show();
        Default = Form.geometry();
        Form.hide();
    }
    // Each entry is damaged in one way: text that is not numbers, right and bottom before left and
    // top, only three numbers, a ShowCmd of 9, or a width far too large. Each must leave the
    // default geometry.
    const struct
    {
        const char* NormPos;
        int ShowCmd;
    } Cases[] = {{"abc", 1}, {"10,10,5,5", 1}, {"1,2,3", 1}, {"10,10,300,300", 9},
        {"10,10,999999,300", 1}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.NormPos);
        {
            // The registry object is closed at the end of this block, before the form reads the
            // values.
            TRegistry Registry;
            ASSERT_TRUE(Registry.OpenKey(FormKey(), true));
            Registry.WriteString(QStringLiteral("NormPos"), QString::fromUtf8(Case.NormPos));
            Registry.WriteInteger(QStringLiteral("ShowCmd"), Case.ShowCmd);
        }
        TPlacedForm Form;
        Form.show();
        EXPECT_EQ(Form.geometry(), Default);
    }
    // A value of the wrong type.
    {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey(FormKey(), true));
        Registry.WriteString(QStringLiteral("NormPos"), QStringLiteral("10,10,300,300"));
        Registry.WriteString(QStringLiteral("ShowCmd"), QStringLiteral("x"));
    }
    TPlacedForm Form;
    Form.show();
    EXPECT_EQ(Form.geometry(), Default);
}

// A placement that cannot be stored (a full disk; a size limit here) is told once, in Czech, while
// the failure lasts, and stored again once it can be.
TEST_F(TTxFormTest, APlacementThatCannotBeStoredIsToldOnceInCzech)
{
    QStringList Messages;
    SetMessagePresenter([&Messages](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Messages.append(Text);
        return mrOk;
    });
    TPlacedForm Form;
    Form.show();
    {
        // While Limit lives, writing the registry file fails because the file would be too large.
        // Both attempts fail, yet only one message is expected.
        const TFileSizeLimit Limit(16);
        for (const int Left : {50, 70}) {
            Form.show();
            Form.setGeometry(Left, 60, 300, 200);
            Form.hide();
        }
    }
    EXPECT_EQ(Messages,
        QStringList({QStringLiteral("Umístění okna nelze uložit: Soubor „%1“ nelze uložit: soubor by byl "
                                    "příliš velký.")
                         .arg(RegistryFileName())}));
    // Once the limit is gone, hiding stores 90,100,390,300 (90 + 300, 100 + 200), and no second
    // message is shown.
    Form.show();
    Form.setGeometry(90, 100, 300, 200);
    Form.hide();
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FormKey(), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("NormPos")), QStringLiteral("90,100,390,300"));
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(TTxFormTest, IniModeKeepsPlacementOutOfTheRegistry)
{
    const QByteArray OldDataHome = qgetenv("XDG_DATA_HOME");
    // Pointing XDG_DATA_HOME at the scratch folder puts the ini file there, as the IniFileName
    // check confirms.
    qputenv("XDG_DATA_HOME", FScratch.Path().toUtf8());
    FormStorageNoRegistry = true;
    {
        TPlacedForm Form;
        Form.show();
        Form.setGeometry(40, 50, 260, 170);
        Form.hide();
        EXPECT_FALSE(Form.FormStorage().UseRegistry());
    }
    TPlacedForm Again;
    Again.show();
    EXPECT_EQ(Again.geometry(), QRect(40, 50, 260, 170));
    EXPECT_TRUE(TFormStorage::IniFileName().startsWith(FScratch.Path()));
    TRegistry Registry;
    EXPECT_FALSE(Registry.KeyExists(FormKey()));
    // The caller's XDG_DATA_HOME is restored, or removed if it was not set.
    if (OldDataHome.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", OldDataHome);
    }
}

TEST_F(TTxFormTest, AfterShowRunsOnceTheFormIsShowing)
{
    TPlacedForm Form;
    Form.show();
    EXPECT_EQ(Form.AfterShowCount, 0);
    // DoAfterShow is delivered through the event queue, so it runs only once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(Form.AfterShowCount, 1);
}

TEST_F(TTxFormTest, ExecuteTellsConfirmationAndReportsAFailedCreation)
{
    TLogCapture Log;
    QStringList Shown;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Shown << Text;
        return mrOk;
    });
    EXPECT_TRUE(TxForm::Execute<TAcceptingForm>());
    EXPECT_FALSE(TxForm::Execute<TRejectingForm>());
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_FALSE(TxForm::Execute<TBrokenForm>());
    EXPECT_EQ(Shown, QStringList {QStringLiteral(
                         "<B>Neočekávaná chyba v modulu TBrokenForm!</B><BR>Zpráva : Nelze načíst")});
    EXPECT_EQ(Log.Take().size(), 1);
    EXPECT_THROW(TxForm::Execute<TFaultyForm>(), std::logic_error);
}

TEST_F(TTxFormTest, MinimisingOneFormMinimisesEveryWindow)
{
    QWidget Main;
    Main.show();
    TPlacedForm Form;
    Form.show();
    Form.showMinimized();
    // The main window is minimised together with the form.
    EXPECT_TRUE(Main.isMinimized());
}

#include "TxFormTest.moc"
