/*
 * Tests the log filter dialog. A filter placed in its D member must show in the named controls
 * after FormShow. OK must turn edited controls into a filter expression, while Close must leave
 * the original filter. An empty date must leave its bound open, and the filter must survive a
 * round trip through an ini configuration. Damaged stored values must be dropped with one warning
 * per load, which the test collects through a message presenter it installs.
 */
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
#include "ui/forms/Messages.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LogFilterDlgTest : public testing::Test
{
protected:
    // Points the registry at a file in this test's scratch directory before letting forms use
    // storage, so any state a dialog stores lands there; TearDown undoes both steps in reverse
    // order.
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

    // Finds a child by object name; a missing one records a failure naming it and yields nullptr.
    template <class TWidget> static TWidget* Control(TLogFilterDlg& Dialog, const char* Name)
    {
        auto* Widget = Dialog.findChild<TWidget*>(QString::fromLatin1(Name));
        EXPECT_NE(Widget, nullptr) << Name;
        return Widget;
    }

    // Works like a user: select-all plus Delete empties the text, the cursor goes to the start
    // before typing, and leaving the widget lets the control take the edit as finished.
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

// Covers every kind of control: three modules, a single message type, a From time with no To time,
// the highest 32-bit thread id and a message full of quotes that the expression must double.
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
    // ToDate stays empty because SampleFilter leaves ToTime unset.
    EXPECT_EQ(Control<TcrTimeEdit>(Dialog, "FromTimeEdi")->text(), "07:08:09");
    EXPECT_EQ(Control<TcrDateEdit>(Dialog, "ToDateEdi")->Date(), TDateTime());
    EXPECT_EQ(Control<TcrEdit>(Dialog, "ProjectEdi")->text(), "Praha");
    EXPECT_EQ(Control<TcrNumericEdit>(Dialog, "ThreadIdEdi")->AsInt64(), 4294967295LL);
    EXPECT_EQ(Control<TcrEdit>(Dialog, "MsgEdi")->text(), "x' or 'a'='a");
}

TEST_F(LogFilterDlgTest, OkWritesTheControlsAndCloseKeepsTheFilter)
{
    // Both buttons get the same edits; only OK may write them into the filter, so Close is checked
    // against the untouched sample.
    for (const char* Button : {"CloseBtn", "OkBtn"}) {
        SCOPED_TRACE(Button);
        TLogFilterDlg Dialog;
        Dialog.D = SampleFilter();
        Dialog.show();
        Dialog.FormShow();
        Control<TcrCheckBox>(Dialog, "ModuleDataEdi")->setChecked(false);
        Control<TcrCheckBox>(Dialog, "MsgTypeDbgEdi")->setChecked(true);
        // Clearing the From date drops the From bound. The digits 07052024 and 120000 become
        // 07.05.2024 12:00:00, the To bound in the expected text below.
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
        // Traced from the edits: unchecking Data leaves Map and Web (2, 9); Dbg joins Err (1, 4);
        // the typed quote in Brno' is doubled; the message keeps the sample text, with each quote
        // doubled, inside % signs.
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
    // A default dialog where only the To time is typed: with no To date the expression stays
    // "(True)".
    TLogFilterDlg Dialog;
    Dialog.show();
    Dialog.FormShow();
    Retype(Control<TcrTimeEdit>(Dialog, "ToTimeEdi"), "120000");
    Control<QAbstractButton>(Dialog, "OkBtn")->click();
    EXPECT_EQ(Dialog.Filter(), "(True)");
}

TEST_F(LogFilterDlgTest, KeepsItsFilterInTheConfiguration)
{
    // The first dialog is destroyed in this block, so the second can get the filter only from Ini.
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

// A damaged stored value is dropped with a warning naming its field; the rest of the stored
// filter stands.
TEST_F(LogFilterDlgTest, ADamagedStoredValueIsDroppedWithAWarningAndTheRestStands)
{
    QStringList Messages;
    // Collects the text of each message and answers mrOk.
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Messages.append(Text);
        return mrOk;
    });
    struct TCase
    {
        std::vector<std::pair<const char*, const char*>> Stored;
        const char* Message;
    };
    const QString One = QStringLiteral("Uložený filtr zpráv má chybnou hodnotu „%1“, filtr ji vynechává. "
                                       "Ostatní podmínky filtru platí.");
    // Hour 25, a word, month 13, letters in a number, and 4294967296, one above the highest 32-bit
    // value; the last case damages both times and expects one plural message listing the fields.
    const TCase Cases[] = {
        {{{"FromTime", "2024-05-06T25:00:00"}}, "Od"},
        {{{"FromTime", "zítra"}}, "Od"},
        {{{"ToTime", "2024-13-01T00:00:00"}}, "Do"},
        {{{"ThreadId", "12a"}}, "Vlákno"},
        {{{"ThreadId", "4294967296"}}, "Vlákno"},
        {{{"FromTime", "2024-05-06T07:08:61"}, {"ToTime", "9999"}}, nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Stored.front().second);
        TLogFilter Sample = SampleFilter();
        // A set ToTime makes dropping a damaged ToTime change the expression; with the bound open,
        // the test could not tell.
        Sample.ToTime = EncodeDateTime(2024, 5, 7, 0, 0, 0, 0);
        TMemIniFile Ini;
        SaveLogFilter(Ini, Sample);
        TLogFilter Expected = Sample;
        // Each damaged key overwrites its saved value, and Expected loses the same field: an empty
        // TDateTime for a time, 0 for the thread id.
        for (const auto& [Key, Text] : Case.Stored) {
            Ini.WriteString(kLogFilterSection, QString::fromLatin1(Key), QString::fromUtf8(Text));
            if (QLatin1String(Key) == QLatin1String("FromTime"))
                Expected.FromTime = TDateTime();
            else if (QLatin1String(Key) == QLatin1String("ToTime"))
                Expected.ToTime = TDateTime();
            else
                Expected.ThreadId = 0;
        }
        Messages.clear();
        TLogFilterDlg Dialog;
        Dialog.LoadConfiguration(Ini);
        EXPECT_EQ(Dialog.Filter(), LogFilterExpression(Expected));
        const QString Message = Case.Message ? One.arg(QString::fromUtf8(Case.Message))
                                             : QStringLiteral("Uložený filtr zpráv má chybné hodnoty „Od“, „Do“, "
                                                              "filtr je vynechává. Ostatní podmínky filtru platí.");
        // Exactly one message per load, however many fields were damaged.
        EXPECT_EQ(Messages, QStringList {Message});
    }

    // An intact filter loads without a word.
    Messages.clear();
    TMemIniFile Intact;
    SaveLogFilter(Intact, SampleFilter());
    TLogFilterDlg Dialog;
    Dialog.LoadConfiguration(Intact);
    EXPECT_EQ(Dialog.Filter(), LogFilterExpression(SampleFilter()));
    EXPECT_TRUE(Messages.isEmpty());
    // The presenter captures this test's local Messages by reference, so it must be removed before
    // the list goes out of scope.
    SetMessagePresenter({});
}
