// A value longer than the drawn bound in every single-line field that gives a value back: the
// flat edit, the edit with a button, the editable combo box and the input dialog's text rows. No
// field ever gives back its drawn text: a field that shows the value cut refuses every edit and
// gives the value back whole; the editable combo box holds the value whole and edits it.
#include "foundation/DrawnText.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/dialogs/InputEditDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The title of an application as a server may hold it: 5 000 "M" and "KONEC".
QString LongTitle()
{
    return QString(5000, QLatin1Char('M')) + QStringLiteral("KONEC");
}

// A field with Value in it, shown; Act works on the line edit that takes the keys; the answer is
// the value the program reads from the field afterwards.
using TFieldRun = std::function<QString(const QString& Value, const std::function<void(QLineEdit&)>& Act)>;

QString RunEdit(TcrCustomEdit& Edit, const QString& Value, const std::function<void(QLineEdit&)>& Act)
{
    Edit.setText(Value);
    Edit.show();
    Edit.setFocus();
    Act(Edit);
    return Edit.text();
}

// Runs the modal dialog Dialog, Act on its row 0 (once it is shown), then OK.
void RunDialogRow(TInputEditDlg& Dialog, const std::function<void(QLineEdit&)>& Act)
{
    QTimer::singleShot(0, &Dialog, [&] {
        auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
        ASSERT_NE(Edit, nullptr);
        Edit->setFocus();
        Act(*Edit);
        Dialog.OkBtn()->click();
        if (Dialog.isVisible())
            Dialog.reject();
    });
    EXPECT_TRUE(Dialog.Execute(QStringLiteral("Titulek aplikace")));
}

struct TFieldCase
{
    const char* Name;
    TFieldRun Run;
    bool EditsLongValues;
};

const TFieldCase kFields[] = {
    {"edit", [](const QString& Value, const std::function<void(QLineEdit&)>& Act) {
         TcrEdit Edit;
         return RunEdit(Edit, Value, Act);
     }, false},
    {"edit with a button, typing allowed", [](const QString& Value, const std::function<void(QLineEdit&)>& Act) {
         TcrComboEdit Edit;
         Edit.SetAllowUserInput(true);
         return RunEdit(Edit, Value, Act);
     }, false},
    {"editable combo box", [](const QString& Value, const std::function<void(QLineEdit&)>& Act) {
         TcrComboBox Combo;
         Combo.SetStyle(csDropDown);
         Combo.addItems({QStringLiteral("Brno"), Value});
         Combo.SetItemIndex(1);
         Combo.show();
         Combo.lineEdit()->setFocus();
         Act(*Combo.lineEdit());
         return Combo.currentText();
     }, true},
    {"input dialog's text row", [](const QString& Value, const std::function<void(QLineEdit&)>& Act) {
         QString Result = Value;
         TInputEditDlg Dialog;
         Dialog.AddString(QStringLiteral("Titulek"), 300, Result, 0, {ipRequired});
         RunDialogRow(Dialog, Act);
         return Result;
     }, false},
    {"input dialog's row with a button", [](const QString& Value, const std::function<void(QLineEdit&)>& Act) {
         QString Result = Value;
         TInputEditDlg Dialog;
         Dialog.AddComboEdit(QStringLiteral("Soubor"), 300, Result, {}, true);
         RunDialogRow(Dialog, Act);
         return Result;
     }, false},
};

// Puts another tip up, so that a tip shown afterwards is known to be new.
void ResetTip()
{
    QToolTip::showText(QPoint(1, 1), QStringLiteral("jiný tip"));
}

TEST(LongTextEdit, AValueOverTheBoundEditedAtItsEndNeverComesBackCut)
{
    const QString Title = LongTitle();
    ASSERT_GT(Title.size(), kMaxDrawnText);
    for (const TFieldCase& Field : kFields) {
        SCOPED_TRACE(Field.Name);
        EXPECT_TRUE(Field.Run(Title, [](QLineEdit&) {}) == Title) << "left alone";

        TBeepCounter Beeps;
        ResetTip();
        QString Tip;
        const QString Edited = Field.Run(Title, [&Tip](QLineEdit& Edit) {
            QTest::keyClick(&Edit, Qt::Key_End);
            QTest::keyClick(&Edit, Qt::Key_X);
            Tip = QToolTip::text();
        });
        EXPECT_FALSE(Edited.contains(QStringLiteral("…")));
        if (Field.EditsLongValues) {
            EXPECT_TRUE(Edited == Title + QStringLiteral("x")) << Edited.right(20).toStdString();
            EXPECT_EQ(Beeps.Count(), 0);
        } else {
            // Refused, and said why.
            EXPECT_TRUE(Edited == Title) << Edited.size() << " " << Edited.right(20).toStdString();
            EXPECT_EQ(Beeps.Count(), 1);
            EXPECT_EQ(Tip, TcrCustomEdit::LongTextNote());
        }

        // A value at the bound is edited as any other.
        const QString AtBound(kMaxDrawnText, QLatin1Char('M'));
        EXPECT_TRUE(Field.Run(AtBound, [](QLineEdit& Edit) {
            QTest::keyClick(&Edit, Qt::Key_End);
            QTest::keyClick(&Edit, Qt::Key_X);
        }) == AtBound + QStringLiteral("x"));
    }
}

// Every way of editing what a field shows of a long value is refused, and the value stays whole:
// the field shows what it showed and tells no change.
TEST(LongTextEdit, EveryEditOfALongValueIsRefused)
{
    const QString Title = LongTitle();
    QApplication::clipboard()->setText(QStringLiteral("vloženo"));
    const struct
    {
        const char* Name;
        std::function<void(TcrEdit&)> Edit;
    } Cases[] = {
        {"typing", [](TcrEdit& Edit) { QTest::keyClicks(&Edit, QStringLiteral("ab")); }},
        {"Backspace", [](TcrEdit& Edit) { QTest::keyClick(&Edit, Qt::Key_Backspace); }},
        {"Delete of everything", [](TcrEdit& Edit) {
             Edit.selectAll();
             QTest::keyClick(&Edit, Qt::Key_Delete);
         }},
        {"cut", [](TcrEdit& Edit) {
             Edit.selectAll();
             QTest::keyClick(&Edit, Qt::Key_X, Qt::ControlModifier);
         }},
        {"paste", [](TcrEdit& Edit) { QTest::keyClick(&Edit, Qt::Key_V, Qt::ControlModifier); }},
        {"the input method", [](TcrEdit& Edit) {
             QInputMethodEvent Commit(QString(), {});
             Commit.setCommitString(QStringLiteral("á"));
             QApplication::sendEvent(&Edit, &Commit);
         }},
        {"a drop", [](TcrEdit& Edit) {
             QMimeData Data;
             Data.setText(QStringLiteral("upuštěno"));
             QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&Edit, &Enter);
             QDropEvent Drop(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&Edit, &Drop);
         }},
        // What no key of the edit's own does: the line edit's editing called as the user's.
        {"the line edit's own insert", [](TcrEdit& Edit) { Edit.insert(QStringLiteral("y")); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TcrEdit Edit;
        Edit.setText(Title);
        Edit.show();
        Edit.setFocus();
        const QString Shown = static_cast<const QLineEdit&>(Edit).text();
        int Changes = 0;
        Edit.OnChange = [&Changes](QObject*) { ++Changes; };
        TBeepCounter Beeps;
        ResetTip();
        Case.Edit(Edit);
        EXPECT_TRUE(Edit.text() == Title);
        EXPECT_TRUE(static_cast<const QLineEdit&>(Edit).text() == Shown);
        EXPECT_EQ(Changes, 0);
        EXPECT_GE(Beeps.Count(), 1);
        EXPECT_EQ(QToolTip::text(), TcrCustomEdit::LongTextNote());
    }
}

// The field looks read-only and its hint says why; copying gives the value, not its drawn text;
// a value the program sets afterwards is edited as usual.
TEST(LongTextEdit, ALongValueIsReadAndCopiedWholeUntilAnotherIsSet)
{
    const QString Title = LongTitle();
    TcrEdit Edit;
    Edit.setText(QStringLiteral("krátký"));
    const QColor Editable = Edit.Color();
    int Changes = 0;
    Edit.OnChange = [&Changes](QObject*) { ++Changes; };
    Edit.setText(Title);
    EXPECT_EQ(Changes, 1);
    Edit.show();
    EXPECT_TRUE(Edit.HoldsLongText());
    EXPECT_NE(Edit.Color(), Editable);
    EXPECT_LE(static_cast<const QLineEdit&>(Edit).text().size(), kMaxDrawnText);

    ResetTip();
    QHelpEvent Hover(QEvent::ToolTip, QPoint(5, 5), Edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&Edit, &Hover);
    EXPECT_EQ(QToolTip::text(), TcrCustomEdit::LongTextNote());

    Edit.selectAll();
    QTest::keyClick(&Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text() == Title);
    Edit.setSelection(10, 5);
    QTest::keyClick(&Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("MMMMM"));

    // Another long value that begins alike is a change.
    const QString Other = QString(5000, QLatin1Char('M')) + QStringLiteral("JINÝ KONEC");
    Edit.setText(Other);
    EXPECT_EQ(Changes, 2);
    EXPECT_TRUE(Edit.text() == Other);

    Edit.setText(QStringLiteral("Město"));
    EXPECT_FALSE(Edit.HoldsLongText());
    EXPECT_EQ(Edit.Color(), Editable);
    Edit.end(false);
    QTest::keyClick(&Edit, Qt::Key_X);
    EXPECT_EQ(Edit.text(), QStringLiteral("Městox"));
}

// A maximum length limits what the user types, also in a field that once held a long value; a
// long value the program sets is kept whole.
TEST(LongTextEdit, AMaximumLengthStillLimitsTyping)
{
    TcrEdit Edit;
    Edit.SetMaxLength(8);
    Edit.setText(LongTitle());
    EXPECT_TRUE(Edit.text() == LongTitle());
    Edit.setText(QStringLiteral("abc"));
    Edit.show();
    Edit.end(false);
    TBeepCounter Beeps;
    QTest::keyClicks(&Edit, QStringLiteral("defghijk"));
    EXPECT_EQ(Edit.text(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(Beeps.Count(), 3);
}

// An edit that records what it gives the X11 primary selection, which the offscreen platform
// lacks.
class TSelectionEdit : public TcrEdit
{
public:
    QStringList Given;

protected:
    void SetPrimarySelection(const QString& Text) override
    {
        Given << Text;
        TcrEdit::SetPrimarySelection(Text);
    }
};

// What a mouse or key selection of a long value hands to the primary selection (which a middle
// click pastes elsewhere) is the value, never its drawn text; a drag never carries it.
TEST(LongTextEdit, ASelectionGivesOutTheValueNeverItsDrawnText)
{
    const QString Title = LongTitle();
    TSelectionEdit Edit;
    Edit.setText(Title);
    Edit.show();
    Edit.setFocus();
    const QPoint OnText(20, Edit.height() / 2);
    const auto NoneDrawn = [&Edit, &Title] {
        for (const QString& Given : Edit.Given) {
            EXPECT_FALSE(Given.contains(QStringLiteral("…")));
            EXPECT_TRUE(Title.contains(Given));
        }
    };

    QTest::mouseDClick(&Edit, Qt::LeftButton, {}, OnText);
    QTest::mouseRelease(&Edit, Qt::LeftButton, {}, OnText);
    ASSERT_TRUE(Edit.hasSelectedText());
    ASSERT_FALSE(Edit.Given.isEmpty());
    NoneDrawn();

    // A selection to the end holds the drawn "…", which stands for the rest of the value.
    Edit.Given.clear();
    QTest::keyClick(&Edit, Qt::Key_Home);
    QTest::keyClick(&Edit, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(static_cast<QLineEdit&>(Edit).selectedText().endsWith(QStringLiteral("…")));
    ASSERT_FALSE(Edit.Given.isEmpty());
    EXPECT_TRUE(Edit.Given.last() == Title);
    NoneDrawn();
    // Presses away from the double click's place, so that none counts as a third click.
    const QPoint Start(OnText.x() + 3 * QApplication::startDragDistance(), OnText.y());
    const QPoint End(Edit.width() - 5, OnText.y());
    Edit.Given.clear();
    QTest::mousePress(&Edit, Qt::LeftButton, {}, Start);
    QTest::mouseMove(&Edit, End);
    QTest::mouseRelease(&Edit, Qt::LeftButton, {}, End);
    ASSERT_FALSE(Edit.Given.isEmpty());
    NoneDrawn();

    // A press in the selection of an edit that drags arms no drag: it moves the caret.
    Edit.setDragEnabled(true);
    Edit.selectAll();
    QTest::mousePress(&Edit, Qt::LeftButton, {}, Start);
    EXPECT_FALSE(Edit.hasSelectedText());
    QTest::mouseRelease(&Edit, Qt::LeftButton, {}, Start);
    EXPECT_TRUE(Edit.dragEnabled());
    EXPECT_TRUE(Edit.text() == Title);
}

}  // namespace
