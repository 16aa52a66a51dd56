#include "pages/log/LogFilterDlg.h"

#include "foundation/MemIniFile.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrDateEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrTimeEdit.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LogFilterDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
        FormStorageNoRegistry = false;
    }
    void TearDown() override
    {
        FormStorageNoRegistry = true;
        SetRegistryFileName(QString());
    }

    template <class TWidget> static TWidget* Control(TLogFilterDlg& Dialog, const char* Name)
    {
        auto* Widget = Dialog.findChild<TWidget*>(QString::fromLatin1(Name));
        EXPECT_NE(Widget, nullptr) << Name;
        return Widget;
    }

    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
        Edit->home(false);
        TypeText(Edit, Text);
        LeaveWidget(Edit);
    }

    TScratchDir FScratch;
};

TLogFilter SampleFilter()
{
    TLogFilter Filter;
    Filter.Module = TLumerixLogModules({mmData, mmMap, mmWeb});
    Filter.MsgType = TMsgTypes({mtErr});
    Filter.FromTime = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    Filter.Project = "Praha";
    Filter.ThreadId = 4294967295U;
    Filter.Msg = "x' or 'a'='a";
    return Filter;
}

}  // namespace

TEST_F(LogFilterDlgTest, ShowsTheFilterInItsControls)
{
    TLogFilterDlg Dialog;
    EXPECT_EQ(Dialog.size(), QSize(368, 336));
    Dialog.D = SampleFilter();
    Dialog.FormShow();

    EXPECT_TRUE(Control<TcrCheckBox>(Dialog, "ModuleDataEdi")->isChecked());
    EXPECT_FALSE(Control<TcrCheckBox>(Dialog, "ModuleAppEdi")->isChecked());
    EXPECT_TRUE(Control<TcrCheckBox>(Dialog, "ModuleMapEdi")->isChecked());
    EXPECT_TRUE(Control<TcrCheckBox>(Dialog, "ModuleWebEdi")->isChecked());
    EXPECT_EQ(Control<TcrCheckBox>(Dialog, "ModulePortableEdi")->text(), "Port.");
    EXPECT_FALSE(Control<TcrCheckBox>(Dialog, "MsgTypeSecEdi")->isChecked());
    EXPECT_TRUE(Control<TcrCheckBox>(Dialog, "MsgTypeErrEdi")->isChecked());
    EXPECT_EQ(Control<TcrDateEdit>(Dialog, "FromDateEdi")->Date(), EncodeDate(2024, 5, 6));
    EXPECT_EQ(Control<TcrTimeEdit>(Dialog, "FromTimeEdi")->text(), "07:08:09");
    EXPECT_EQ(Control<TcrDateEdit>(Dialog, "ToDateEdi")->Date(), TDateTime());
    EXPECT_EQ(Control<TcrEdit>(Dialog, "ProjectEdi")->text(), "Praha");
    EXPECT_EQ(Control<TcrNumericEdit>(Dialog, "ThreadIdEdi")->AsInt64(), 4294967295LL);
    EXPECT_EQ(Control<TcrEdit>(Dialog, "MsgEdi")->text(), "x' or 'a'='a");
}

TEST_F(LogFilterDlgTest, OkWritesTheControlsAndCloseKeepsTheFilter)
{
    for (const char* Button : {"CloseBtn", "OkBtn"}) {
        SCOPED_TRACE(Button);
        TLogFilterDlg Dialog;
        Dialog.D = SampleFilter();
        Dialog.show();
        Dialog.FormShow();
        Control<TcrCheckBox>(Dialog, "ModuleDataEdi")->setChecked(false);
        Control<TcrCheckBox>(Dialog, "MsgTypeDbgEdi")->setChecked(true);
        Retype(Control<TcrDateEdit>(Dialog, "FromDateEdi"), "");
        Retype(Control<TcrDateEdit>(Dialog, "ToDateEdi"), "07052024");
        Retype(Control<TcrTimeEdit>(Dialog, "ToTimeEdi"), "120000");
        Retype(Control<TcrEdit>(Dialog, "ProjectEdi"), "Brno'");
        Retype(Control<TcrNumericEdit>(Dialog, "ThreadIdEdi"), "12");
        Control<QAbstractButton>(Dialog, Button)->click();

        if (QByteArray(Button) == "CloseBtn") {
            EXPECT_EQ(Dialog.result(), QDialog::Rejected);
            EXPECT_EQ(Dialog.Filter(), LogFilterExpression(SampleFilter()));
            continue;
        }
        EXPECT_EQ(Dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Dialog.Filter(),
            "(True)and((False)or(Module=2)or(Module=9))and((False)or(MsgType=1)or(MsgType=4))"
            "and(\"Time\"<=TIMESTAMP '2024-05-07 12:00:00')"
            "and(\"Project\" like 'Brno''' ignore case)and(\"ThreadId\" = 12)"
            "and(\"Msg\" like '%x'' or ''a''=''a%' ignore case)");
    }
}

// An empty "Od" or "Do" date leaves its bound open, also when a time is set.
TEST_F(LogFilterDlgTest, AnEmptyDateLeavesItsBoundOpen)
{
    TLogFilterDlg Dialog;
    Dialog.show();
    Dialog.FormShow();
    Retype(Control<TcrTimeEdit>(Dialog, "ToTimeEdi"), "120000");
    Control<QAbstractButton>(Dialog, "OkBtn")->click();
    EXPECT_EQ(Dialog.Filter(), "(True)");
}

TEST_F(LogFilterDlgTest, KeepsItsFilterInTheConfiguration)
{
    TMemIniFile Ini;
    {
        TLogFilterDlg Dialog;
        Dialog.D = SampleFilter();
        Dialog.SaveConfiguration(Ini);
    }
    TLogFilterDlg Dialog;
    Dialog.LoadConfiguration(Ini);
    EXPECT_EQ(Dialog.Filter(), LogFilterExpression(SampleFilter()));
}
