/*
 * Tests TInputEditDlg, a dialog built by Add* calls that each append a captioned editor row bound
 * to a caller's variable; Execute shows it and writes the edits back only when OK is accepted.
 * Each test adds rows and then drives the shown dialog from a zero-delay timer, through RunDialog
 * for a dialog it built or OnPrompt for the static one-row Execute prompts. Editors, captions,
 * unit labels and colour previews are found by the object names "Edi", "Lab", "Units" and "Prew"
 * followed by the row index. The fixture points the registry at a scratch file, collects message
 * texts instead of showing them, and installs TUsageProvider as the source for every codebook row.
 */
#include "ui/dialogs/InputEditDlg.h"

#include "foundation/DrawnText.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TColorPaletteButton.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrDateEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrInlineEditButton.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrSpinEdit.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/forms/Messages.h"
#include "ui/trees/CodeBookProvider.h"
#include "ui/trees/TcrCodeBook.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "ui/trees/TcrTreeCodeBook.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The codebook "Využití": Stavby (1) with Dům (11) and Chata (13), and Vodní plochy (3).
class TUsageProvider : public ICodeBookProvider
{
public:
    // One codebook entry; Parent 0 marks a top-level entry, so Children(0) yields Stavby and Vodní
    // plochy.
    struct TItem
    {
        std::int64_t Code;
        std::int64_t Parent;
        QString Text;
    };
    // Children keeps this order, so the index-based queries depend on it: Children(1) gives Dům at
    // index 0 and Chata at index 1.
    std::vector<TItem> Items{{1, 0, "Stavby"}, {11, 1, "Dům"}, {13, 1, "Chata"}, {3, 0, "Vodní plochy"}};

    // Linear search that returns a pointer into Items, valid while Items is unchanged; an unknown
    // code such as 0 gives nullptr.
    const TItem* Find(std::int64_t Code) const
    {
        for (const TItem& Item : Items)
            if (Item.Code == Code)
                return &Item;
        return nullptr;
    }
    // Collects, in Items order, the entries whose Parent equals the given code; a code with no
    // children gives an empty list.
    std::vector<const TItem*> Children(std::int64_t Parent) const
    {
        std::vector<const TItem*> Result;
        for (const TItem& Item : Items)
            if (Item.Parent == Parent)
                Result.push_back(&Item);
        return Result;
    }
    // The codebook name is ignored by every override, so all names answer from the one table.
    int ChildCount(const QString&, std::int64_t Parent) override { return static_cast<int>(Children(Parent).size()); }
    // An unknown code gives an empty text rather than failing.
    QString CodeText(const QString&, std::int64_t Code) override { return Find(Code) ? Find(Code)->Text : QString(); }
    // The full text is just the entry's own text, with no parent path, so a tree picker on code 11
    // shows "Dům".
    QString FullText(const QString& Name, std::int64_t, std::int64_t Code, const QString&) override
    {
        return CodeText(Name, Code);
    }
    // Searches only the direct children of Parent and answers 0 for no match; for example FindCode
    // with Parent 0 and "Dům" gives 0, because Dům sits under code 1.
    std::int64_t FindCode(const QString&, std::int64_t Parent, const QString& Text, int) override
    {
        for (const TItem* Item : Children(Parent))
            if (Item->Text == Text)
                return Item->Code;
        return 0;
    }
    // Index is expected to lie below ChildCount for the same Parent.
    QString ChildText(const QString&, std::int64_t Parent, int Index) override { return Children(Parent)[Index]->Text; }
    std::int64_t ChildCode(const QString&, std::int64_t Parent, int Index) override
    {
        return Children(Parent)[Index]->Code;
    }
    bool HasPicture(const QString&, std::int64_t) override { return false; }
    QString GetCaption(const QString&) override { return QStringLiteral("Využití území"); }
    QString GetDefinition(const QString&) override { return QStringLiteral("x"); }
    // Existence and activity both mean presence in Items, so codes 1, 3, 11 and 13 are valid and 0
    // is not, which the required codebook case relies on.
    bool Exists(const QString&, std::int64_t Code) override { return Find(Code) != nullptr; }
    bool IsActive(const QString&, std::int64_t Code) override { return Find(Code) != nullptr; }
    // Counts all four entries, not only the top-level ones.
    int ItemCount(const QString&) override { return static_cast<int>(Items.size()); }
};

// findChild only matches objects that cast to TEditor, so asking for the wrong editor class counts
// as missing; a miss records a non-fatal failure naming the row and returns nullptr.
template <typename TEditor> TEditor* Editor(QWidget& Dialog, int Row)
{
    auto* Found = Dialog.findChild<TEditor*>(QStringLiteral("Edi%1").arg(Row));
    EXPECT_NE(Found, nullptr) << "Edi" << Row;
    return Found;
}

// Joins Prefix, such as "Lab" or "Units", with the row index; a missing label gives nullptr
// without a test failure.
QLabel* Label(QWidget& Dialog, const char* Prefix, int Row)
{
    return Dialog.findChild<QLabel*>(QString::fromLatin1(Prefix) + QString::number(Row));
}

// Shows Dialog modally under Title and runs Action once it is shown; a dialog that Action leaves
// open is cancelled. Answers what Execute answered.
bool RunDialog(TInputEditDlg& Dialog, const std::function<void()>& Action, const QString& Title = QStringLiteral("Test"))
{
    // The timer's context is Dialog, so the lambda runs only once the event loop turns, which is
    // inside Execute's modal loop, and Action sees the shown dialog. The by-reference captures
    // stay valid because Execute blocks until the dialog closes.
    QTimer::singleShot(0, &Dialog, [&] {
        Action();
        // Rejecting ends the modal loop, so a test whose Action neither presses OK nor Escape
        // still returns instead of waiting forever.
        if (Dialog.isVisible())
            Dialog.reject();
    });
    // Tests read true as OK having been accepted.
    return Dialog.Execute(Title);
}

// Runs Action on the modal dialog a one-row prompt shows; cancels it when Action leaves it open.
void OnPrompt(const std::function<void(TInputEditDlg&)>& Action)
{
    // Action is captured by value because OnPrompt returns before the static Execute call that
    // creates the dialog; the dialog is then found as the active modal widget.
    QTimer::singleShot(0, [Action] {
        auto* Dialog = qobject_cast<TInputEditDlg*>(QApplication::activeModalWidget());
        // A failed assertion returns only from this lambda.
        ASSERT_NE(Dialog, nullptr);
        Action(*Dialog);
        if (Dialog->isVisible())
            Dialog->reject();
    });
}

// Clears the editor and types key by key instead of calling setText, so the editor's own key
// handling applies. The capacity cut, the upper-casing and the digit limits the tests expect all
// come from that handling; LeaveWidget then moves focus away as a user leaving the field would.
void Retype(QLineEdit* Edit, const QString& Text)
{
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    // Puts the cursor at the start so the typed characters fill the field from its beginning.
    Edit->home(false);
    TypeText(Edit, Text);
    LeaveWidget(Edit);
}

class InputEditDlgTest : public testing::Test
{
protected:
    // The registry goes to a scratch file and FormStorageNoRegistry is cleared, so placement
    // writes land there and the prompts test can read them back. Messages are recorded in FShown
    // and answered with mrOk, so no message box blocks a test. The provider must be set before any
    // codebook row is added.
    void SetUp() override
    {
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
        FormStorageNoRegistry = false;
        SetMessagePresenter([this](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            FShown << Text;
            return mrOk;
        });
        CodeBookProvider() = std::make_shared<TUsageProvider>();
    }
    // Undoes each SetUp step in reverse order, so later tests start with no provider, no presenter
    // and no registry file.
    void TearDown() override
    {
        CodeBookProvider().reset();
        SetMessagePresenter({});
        FormStorageNoRegistry = true;
        SetRegistryFileName(QString());
    }

    // FScratch owns the registry file for the test's lifetime; FShown holds each message text the
    // dialog tried to show.
    TScratchDir FScratch;
    TLogCapture FLog;
    QStringList FShown;
};

// Row indices follow the order of the Add calls: 0 text, 1 short text, 2 upper case, 3 integer, 4
// word, 5 byte spin, 6 int64, 7 cardinal, 8 float.
TEST_F(InputEditDlgTest, TextAndNumberRowsShowTheirValueAndWriteTheEditBack)
{
    QString Text = QStringLiteral("Praha");
    QString Short = QStringLiteral("ab");
    QString Upper;
    int Integer = 42;
    std::uint16_t Word = 7;
    std::uint8_t Byte = 3;
    // Above the 32-bit range, to show the int64 row neither truncates nor wraps.
    std::int64_t Int64 = 5000000000;
    std::uint32_t Cardinal = 4000000000U;
    double Float = 1.5;
    TInputEditDlg Dialog;
    Dialog.AddString(QStringLiteral("Název"), 150, Text);
    Dialog.AddShortString(QStringLiteral("Zkratka"), 80, Short, 5);
    // ipUpperCase makes the typed "xy1" come back as "XY1".
    Dialog.AddString(QStringLiteral("Kód"), 80, Upper, 0, {ipUpperCase});
    Dialog.AddInteger(QStringLiteral("Počet"), 60, Integer, 0, 9999);
    Dialog.AddWord(QStringLiteral("Port"), 60, Word);
    Dialog.AddByte(QStringLiteral("Úroveň"), 60, Byte, 0, 0, 1);
    Dialog.AddInt64(QStringLiteral("Velikost"), 120, Int64, 0, 0, 0, QStringLiteral("B"));
    Dialog.AddCardinal(QStringLiteral("Limit"), 120, Cardinal);
    Dialog.AddFloat(QStringLiteral("Měřítko"), 80, Float, 2);

    EXPECT_TRUE(RunDialog(Dialog, [&] {
        EXPECT_EQ(Editor<TcrEdit>(Dialog, 0)->text(), QStringLiteral("Praha"));
        EXPECT_EQ(Editor<TcrNumericEdit>(Dialog, 3)->text(), QStringLiteral("42"));
        EXPECT_EQ(Editor<TcrNumericEdit>(Dialog, 6)->text(), QStringLiteral("5000000000"));
        // The cardinal row shows digit groups separated by spaces, while the int64 row above shows
        // its digits ungrouped.
        EXPECT_EQ(Editor<TcrNumericEdit>(Dialog, 7)->text(), QStringLiteral("4 000 000 000"));
        EXPECT_DOUBLE_EQ(Editor<TcrNumericEdit>(Dialog, 8)->AsDouble(), 1.5);
        Retype(Editor<TcrEdit>(Dialog, 0), QStringLiteral("Brno"));
        Retype(Editor<TcrEdit>(Dialog, 1), QStringLiteral("abcdefgh"));
        Retype(Editor<TcrEdit>(Dialog, 2), QStringLiteral("xy1"));
        Retype(Editor<TcrNumericEdit>(Dialog, 3), QStringLiteral("123456"));
        Retype(Editor<TcrNumericEdit>(Dialog, 4), QStringLiteral("70000"));
        // One click on the spin's up button raises the byte from 3 to 4.
        Editor<TcrSpinEdit>(Dialog, 5)->UpButton()->click();
        Retype(Editor<TcrNumericEdit>(Dialog, 6), QStringLiteral("9000000000"));
        Retype(Editor<TcrNumericEdit>(Dialog, 7), QStringLiteral("4294967295"));
        // A comma is typed as the decimal separator, and the value comes back as 2.25.
        Retype(Editor<TcrNumericEdit>(Dialog, 8), QStringLiteral("2,25"));
        // OK accepts the dialog, so Execute answers true and every row is written back.
        Dialog.OkBtn()->click();
    }));
    EXPECT_EQ(Text, QStringLiteral("Brno"));
    EXPECT_EQ(Short, QStringLiteral("abcde"));  // the editor takes no more than the capacity
    EXPECT_EQ(Upper, QStringLiteral("XY1"));
    EXPECT_EQ(Integer, 1234);                   // four characters typed at most
    EXPECT_EQ(Word, 65535);                     // the type's range without limits of the caller's
    EXPECT_EQ(Byte, 4);
    EXPECT_EQ(Int64, 9000000000);
    EXPECT_EQ(Cardinal, 4294967295U);
    EXPECT_DOUBLE_EQ(Float, 2.25);
}

// A server's text of a million characters in every row that shows text: each editor lays out at
// most the drawn bound of it (a read-only memo at most its own bound), and OK gives back the
// values the user left alone whole.
TEST_F(InputEditDlgTest, LongTextsAreShownWithinTheBoundAndComeBackWhole)
{
    // A million-character text from OneWord, far above kMaxDrawnText, so each bound below is
    // tested.
    const QString Long = OneWord(1'000'000);
    QString Text = Long;
    QString Comment = Long;
    // Two long lines, so the read-only memo's own total bound is tested, not only the bound per
    // line.
    QString Log = Long + QStringLiteral("\n") + Long;
    int Choice = 1;
    TInputEditDlg Dialog;
    Dialog.AddString(QStringLiteral("Název"), 150, Text);
    Dialog.AddMemo(QStringLiteral("Poznámka"), 200, 80, Comment);
    Dialog.AddMemo(QStringLiteral("Zprávy"), 200, 80, Log, {ipReadOnly});
    Dialog.AddCombo(QStringLiteral("Aplikace"), 150, Choice, {QStringLiteral("MESTO"), Long});
    EXPECT_TRUE(RunDialog(Dialog, [&] {
        // Rendering the dialog makes every editor lay out and paint its text before the bounds are
        // read.
        Dialog.grab();
        const QLineEdit& Edit = *Editor<TcrEdit>(Dialog, 0);
        EXPECT_LE(Edit.text().size(), kMaxDrawnText);
        EXPECT_LE(LongestBlock(*Editor<TcrMemo>(Dialog, 1)->document()), kMaxDrawnText);
        const TcrMemo& Viewer = *Editor<TcrMemo>(Dialog, 2);
        EXPECT_LE(LongestBlock(*Viewer.document()), kMaxDrawnText);
        // The viewer's whole document stays within kMaxShownText plus 100 characters of slack,
        // even though the source holds two million characters.
        EXPECT_LE(Viewer.document()->characterCount(), TcrMemo::kMaxShownText + 100);
        const QComboBox& Combo = *Editor<TcrComboBox>(Dialog, 3);
        EXPECT_LE(Combo.currentText().size(), kMaxDrawnText);
        Dialog.OkBtn()->click();
    }));
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing million-character
    // strings, which EXPECT_EQ would do.
    EXPECT_TRUE(Text == Long);
    EXPECT_TRUE(Comment == Long);
    EXPECT_TRUE(Log == Long + QStringLiteral("\n") + Long);
    // The index is written back unchanged even though the chosen item's shown text was cut.
    EXPECT_EQ(Choice, 1);
}

TEST_F(InputEditDlgTest, ChoiceRowsShowTheirValueAndWriteTheEditBack)
{
    TDateTime Date(46000);
    // 0.5 of a day, which the time editor shows as "12:00:00".
    TDateTime Time(0.5);
    int Combo = 1;
    std::uint8_t ByteCombo = 2;
    int Style = 0;
    QString Memo = QStringLiteral("první\ndruhý");
    bool Check = false;
    bool RadioA = true;
    bool RadioB = false;
    std::vector<int> DrawnItems;
    TInputEditDlg Dialog;
    Dialog.AddDate(QStringLiteral("Datum"), Date);
    Dialog.AddTime(QStringLiteral("Čas"), Time);
    Dialog.AddCombo(QStringLiteral("Typ"), 100, Combo, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The uint8 overload of AddCombo; index 2 shows "Z".
    Dialog.AddCombo(QStringLiteral("Režim"), 100, ByteCombo, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    Dialog.AddStyle(QStringLiteral("Styl"), 100, Style, 4,
                    [&](TcrCustomComboBox*, QPainter&, int Index, const QRect&, bool) { DrawnItems.push_back(Index); });
    Dialog.AddMemo(QStringLiteral("Poznámka"), 200, 60, Memo);
    Dialog.AddCheck(QStringLiteral("Aktivní"), Check);
    Dialog.AddRadio(QStringLiteral("Volba"), 100, RadioA, QStringLiteral("první"));
    // An empty caption for the second radio, which joins the first as one group.
    Dialog.AddRadio(QString(), 100, RadioB, QStringLiteral("druhá"));

    EXPECT_TRUE(RunDialog(Dialog, [&] {
        EXPECT_EQ(Editor<TcrDateEdit>(Dialog, 0)->Date(), Date);
        EXPECT_EQ(Editor<TcrTimeEdit>(Dialog, 1)->text(), QStringLiteral("12:00:00"));
        EXPECT_EQ(Editor<TcrComboBox>(Dialog, 2)->currentText(), QStringLiteral("B"));
        EXPECT_EQ(Editor<TcrComboBox>(Dialog, 3)->currentText(), QStringLiteral("Z"));
        EXPECT_EQ(Editor<TcrComboBox>(Dialog, 4)->count(), 4);
        EXPECT_EQ(Editor<TcrMemo>(Dialog, 5)->Lines(), (QStringList{QStringLiteral("první"), QStringLiteral("druhý")}));
        EXPECT_TRUE(Editor<TcrRadioButton>(Dialog, 7)->Checked());
        // Eight digits typed as day, month and year become 24 December 2026.
        Retype(Editor<TcrDateEdit>(Dialog, 0), QStringLiteral("24122026"));
        // "134500" becomes 13:45:00, written back as the day fraction (13 × 60 + 45) / 1440 = 825
        // / 1440 ≈ 0.573.
        Retype(Editor<TcrTimeEdit>(Dialog, 1), QStringLiteral("134500"));
        // Down moves from "B" (index 1) to "C" (index 2).
        QTest::keyClick(Editor<TcrComboBox>(Dialog, 2), Qt::Key_Down);
        // No selection is written to the uint8 variable as 255.
        Editor<TcrComboBox>(Dialog, 3)->setCurrentIndex(-1);
        // End picks the last of the four style items, index 3.
        QTest::keyClick(Editor<TcrComboBox>(Dialog, 4), Qt::Key_End);
        Editor<TcrMemo>(Dialog, 5)->setPlainText(QStringLiteral("jiný text"));
        QTest::mouseClick(Editor<TcrCheckBox>(Dialog, 6), Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseClick(Editor<TcrRadioButton>(Dialog, 8), Qt::LeftButton, {}, QPoint(5, 7));
        // Painting the closed combo calls the drawing callback, which fills DrawnItems.
        Editor<TcrComboBox>(Dialog, 4)->grab();
        Dialog.OkBtn()->click();
    }));
    EXPECT_EQ(Date, EncodeDate(2026, 12, 24));
    EXPECT_NEAR(Time.Value, (13 * 60 + 45) / 1440.0, 1e-9);
    EXPECT_EQ(Combo, 2);
    EXPECT_EQ(ByteCombo, 255);  // none chosen
    EXPECT_EQ(Style, 3);
    EXPECT_FALSE(DrawnItems.empty());
    EXPECT_EQ(Memo, QStringLiteral("jiný text"));
    EXPECT_TRUE(Check);
    EXPECT_FALSE(RadioA);  // the radio rows are one group
    EXPECT_TRUE(RadioB);
}

TEST_F(InputEditDlgTest, CompoundRowsShowTheirValueAndWriteTheEditBack)
{
    QString Folder = QStringLiteral("data");
    std::vector<bool> Rights{true, false, true};
    int Color = 2;
    std::int64_t Usage = 11;
    int UsageInt = 11;
    std::int64_t Tree = 11;
    const TPalette Palette{{0xFF000000, "černá"}, {0xFFFF0000, "červená"}, {0xFF00FF00, "zelená"},
                           {0xFF0000FF, "modrá"}, {0xFFFFFFFF, "bílá"}};
    QStringList Asked;
    TInputEditDlg Dialog;
    // The callback gets the text by reference. The first press appends "/archiv" and answers true,
    // so the edit shows "data/archiv". The second press appends again but answers false, so the
    // edit keeps "data/archiv", which is what Folder receives.
    Dialog.AddComboEdit(QStringLiteral("Složka"), 150, Folder, [&](QString& Text) {
        Asked << Text;
        Text += QStringLiteral("/archiv");
        return Asked.size() == 1;  // the second press leaves the text alone
    });
    // The image list has as many entries as there are items (three), so the row is added; a
    // mismatch is tested later.
    Dialog.AddCheckListBox(QStringLiteral("Práva"), {QStringLiteral("čtení"), QStringLiteral("zápis"), QStringLiteral("správa")},
                           150, 60, Rights, {1, 2, 3});
    Dialog.AddPaletteColor(QStringLiteral("Barva"), Color, Palette);
    Dialog.AddCodeBook(QStringLiteral("Využití"), 150, QStringLiteral("Využití"), Usage);
    Dialog.AddCodeBook(QStringLiteral("Využití 32"), 150, QStringLiteral("Využití"), UsageInt);
    Dialog.AddTreeCodeBook(QStringLiteral("Strom"), 150, QStringLiteral("Využití"), Tree);

    EXPECT_TRUE(RunDialog(Dialog, [&] {
        auto* Edit = Editor<TcrComboEdit>(Dialog, 0);
        Edit->Button()->click();
        Edit->Button()->click();
        EXPECT_EQ(Asked, (QStringList{QStringLiteral("data"), QStringLiteral("data/archiv")}));

        auto* List = Editor<TcrTreeView>(Dialog, 1);
        // Checking the second item and clearing the first through the node store turns Rights from
        // {true, false, true} into {false, true, true}.
        const TVtNode Second = List->Store().GetNextSibling(List->GetFirst());
        List->Store().SetCheckState(Second, csCheckedNormal);
        List->Store().SetCheckState(List->GetFirst(), csUncheckedNormal);

        auto* Spin = Editor<TcrSpinEdit>(Dialog, 2);
        auto* Preview = Dialog.findChild<TColorPaletteButton*>(QStringLiteral("Prew2"));
        ASSERT_NE(Preview, nullptr);
        EXPECT_EQ(Preview->ColorIndex(), 2);
        EXPECT_EQ(Preview->PaletteName(3), QStringLiteral("modrá"));
        // The spin and the preview follow each other both ways: spin up moves index 2 to 3, and
        // setting the preview to 4 shows "4" in the spin.
        Spin->UpButton()->click();
        EXPECT_EQ(Preview->ColorIndex(), 3);
        Preview->SetColorIndex(4);
        EXPECT_EQ(Spin->text(), QStringLiteral("4"));
        Spin->UpButton()->click();  // the palette ends at 4
        EXPECT_EQ(Spin->text(), QStringLiteral("4"));

        auto* Combo = Editor<TcrCodeBook>(Dialog, 3);
        EXPECT_EQ(Combo->currentText(), QStringLiteral("Dům"));
        // The drop-down list is filled first so that findText can find the top-level item "Vodní
        // plochy".
        Combo->FillDropDown();
        const int Water = Combo->findText(QStringLiteral("Vodní plochy"));
        Combo->setCurrentIndex(Water);
        // Emitting activated mimics a user's pick, after which Usage is written back as 3.
        emit Combo->activated(Water);
        // Setting code 1 (Stavby) on the int-bound codebook row writes 1 back to UsageInt.
        Editor<TcrCodeBook>(Dialog, 4)->SetCode(1);

        auto* Picker = Editor<TcrTreeCodeBook>(Dialog, 5);
        EXPECT_EQ(Picker->text(), QStringLiteral("Dům"));
        // Opens the tree and focuses the node with code 13 (Chata); Return then accepts it, so
        // Tree comes back as 13.
        Picker->DropDown();
        for (TVtNode Node = Picker->Tree().GetFirst(); Node; Node = Picker->Tree().GetNext(Node))
            if (Picker->Tree().NodeData<TCodeBookNode>(Node).Code == 13)
                Picker->Tree().SetFocusedNode(Node);
        QTest::keyClick(&Picker->Tree(), Qt::Key_Return);
        Dialog.OkBtn()->click();
    }));
    EXPECT_EQ(Folder, QStringLiteral("data/archiv"));
    EXPECT_EQ(Rights, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Color, 4);
    EXPECT_EQ(Usage, 3);
    EXPECT_EQ(UsageInt, 1);
    EXPECT_EQ(Tree, 13);
}

TEST_F(InputEditDlgTest, RequiredRowsLeftEmptyKeepTheDialogOpenAndChangeNothing)
{
    struct TCase
    {
        const char* Kind;
        bool Blocks;
        std::function<void(TInputEditDlg&)> Add;
    };
    QString Text;
    int Integer = 0;
    double Float = 0;
    // Whitespace only, which the required memo treats as empty.
    QString Memo = QStringLiteral(" \t\n ");
    int Color = 0;
    std::int64_t Code = 0;
    TDateTime Date;
    TDateTime Time;
    int Combo = 0;
    std::vector<bool> Items{false};
    const TPalette Palette{{0xFF000000, "černá"}, {0xFFFFFFFF, "bílá"}};
    // Blocks lists the kinds whose default value counts as missing: empty text, a zero number,
    // zero palette index, codebook code 0 and a blank memo. Date, time, combo, check list and tree
    // codebook rows let OK through.
    const TCase Cases[] = {
        {"text", true, [&](TInputEditDlg& D) { D.AddString("Jméno", 100, Text, 0, {ipRequired}); }},
        {"combo edit", true, [&](TInputEditDlg& D) { D.AddComboEdit("Cesta", 100, Text, {}, true, 0, {ipRequired}); }},
        {"integer 0", true, [&](TInputEditDlg& D) { D.AddInteger("Port", 100, Integer, 0, 0, 0, {}, {ipRequired}); }},
        {"float 0", true, [&](TInputEditDlg& D) { D.AddFloat("Měřítko", 100, Float, 2, 0, 0, 0, {}, {ipRequired}); }},
        {"blank memo", true, [&](TInputEditDlg& D) { D.AddMemo("Text", 100, 40, Memo, {ipRequired}); }},
        {"palette 0", true, [&](TInputEditDlg& D) { D.AddPaletteColor("Barva", Color, Palette, {ipRequired}); }},
        {"codebook 0", true, [&](TInputEditDlg& D) { D.AddCodeBook("Využití", 100, "Využití", Code, {ipRequired}); }},
        {"date", false, [&](TInputEditDlg& D) { D.AddDate("Datum", Date, {ipRequired}); }},
        {"time", false, [&](TInputEditDlg& D) { D.AddTime("Čas", Time, {ipRequired}); }},
        {"combo", false, [&](TInputEditDlg& D) { D.AddCombo("Typ", 100, Combo, {"A", "B"}, {ipRequired}); }},
        {"check list", false, [&](TInputEditDlg& D) { D.AddCheckListBox("Práva", {"čtení"}, 100, 40, Items, {}, {ipRequired}); }},
        {"tree codebook", false, [&](TInputEditDlg& D) { D.AddTreeCodeBook("Strom", 100, "Využití", Code, {ipRequired}); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        QString Above = QStringLiteral("původní");
        TInputEditDlg Dialog;
        // A plain row 0 above the required row 1 shows that a blocked OK writes back none of the
        // rows, not only the empty one.
        Dialog.AddString(QStringLiteral("Nad"), 100, Above);
        Case.Add(Dialog);
        const bool Confirmed = RunDialog(Dialog, [&] {
            Retype(Editor<TcrEdit>(Dialog, 0), QStringLiteral("změněno"));
            Dialog.OkBtn()->click();
            EXPECT_EQ(Dialog.isVisible(), Case.Blocks);
            if (Case.Blocks) {
                // When OK is refused, focus moves to the required row's editor.
                EXPECT_EQ(Dialog.focusWidget(), Dialog.findChild<QWidget*>(QStringLiteral("Edi1")));
            }
        });
        EXPECT_EQ(Confirmed, !Case.Blocks);
        // A dialog kept open and then cancelled has written nothing.
        EXPECT_EQ(Above, Case.Blocks ? QStringLiteral("původní") : QStringLiteral("změněno"));
    }
    EXPECT_TRUE(FShown.isEmpty());  // no message for a missing value
}

TEST_F(InputEditDlgTest, TextThatIsNoValueKeepsTheDialogOpen)
{
    double Float = 1;
    TDateTime Date(46000);
    TInputEditDlg Dialog;
    Dialog.AddFloat(QStringLiteral("Měřítko"), 100, Float, 2);
    Dialog.AddDate(QStringLiteral("Datum"), Date);
    EXPECT_TRUE(RunDialog(Dialog, [&] {
        auto* Number = Editor<TcrNumericEdit>(Dialog, 0);
        // Calling the QLineEdit base setText puts in text the numeric editor would not let through
        // by typing.
        Number->QLineEdit::setText(QStringLiteral("12abc"));  // pasted text is not filtered
        // 31 February is no valid date, so this row is refused too, after the number row.
        Retype(Editor<TcrDateEdit>(Dialog, 1), QStringLiteral("31022026"));
        // Invalid rows are reported one at a time from the top: first the number keeps the dialog
        // open with focus on it, then after it is fixed the date does, and a third OK with a valid
        // date is accepted.
        Dialog.OkBtn()->click();
        ASSERT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Dialog.focusWidget(), Number);
        Retype(Number, QStringLiteral("3"));
        Dialog.OkBtn()->click();
        ASSERT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Dialog.focusWidget(), Editor<TcrDateEdit>(Dialog, 1));
        Retype(Editor<TcrDateEdit>(Dialog, 1), QStringLiteral("28022026"));
        Dialog.OkBtn()->click();
    }));
    EXPECT_DOUBLE_EQ(Float, 3);
}

TEST_F(InputEditDlgTest, CheckListWhoseCountsDisagreeShowsItsMessageAndAddsNoRow)
{
    struct TCase
    {
        std::vector<bool> Values;
        std::vector<int> Images;
        const char* Message;
    };
    // The first case has one value for two items; the second has two values but one image for two
    // items.
    const TCase Cases[] = {
        {{true}, {}, "Nesouhlasí počet položek s počtem proměnných!"},
        {{true, false}, {1}, "Nesouhlasí počet položek s počtem icon!"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        FShown.clear();
        std::vector<bool> Values = Case.Values;
        QString Text;
        TInputEditDlg Dialog;
        Dialog.AddCheckListBox(QStringLiteral("Práva"), {QStringLiteral("čtení"), QStringLiteral("zápis")}, 100, 40,
                               Values, Case.Images);
        // Each mismatch shows exactly one message and adds no editor or caption.
        EXPECT_EQ(FShown, QStringList{QString::fromUtf8(Case.Message)});
        EXPECT_EQ(Dialog.RowCount(), 0);
        EXPECT_EQ(Dialog.findChild<QWidget*>(QStringLiteral("Edi0")), nullptr);
        EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("Lab0")), nullptr);
        Dialog.AddString(QStringLiteral("Jméno"), 100, Text);
        // The next row takes the first row's place at y 8, so the refused row left no gap; the
        // caller's values stay untouched.
        EXPECT_EQ(Dialog.findChild<QWidget*>(QStringLiteral("Edi0"))->y(), 8);
        EXPECT_EQ(Values, Case.Values);
    }
}

TEST_F(InputEditDlgTest, CheckingOneOfSeveralSelectedItemsChecksThemAll)
{
    std::vector<bool> Values{false, false, false};
    TInputEditDlg Dialog;
    Dialog.AddCheckListBox(QStringLiteral("Práva"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 100,
                           60, Values);
    EXPECT_TRUE(RunDialog(Dialog, [&] {
        auto* List = Editor<TcrTreeView>(Dialog, 0);
        TVtNodeStore& Nodes = List->Store();
        const TVtNode First = Nodes.GetFirst();
        // Ctrl-click selects the first and third items together, leaving the second unselected.
        const TVtNode Third = Nodes.GetNextSibling(Nodes.GetNextSibling(First));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->NodeRect(First).center());
        QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::ControlModifier, List->NodeRect(Third).center());
        ASSERT_EQ(List->SelectedCount(), 2U);
        // A click on the third item's check box.
        QStyleOptionViewItem Option;
        Option.initFrom(List);
        Option.rect = List->visualRect(List->Model().IndexOf(Third));
        Option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect Box = List->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, List);
        // Checking the third item while two are selected checks the first as well, giving {true,
        // false, true}.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Box.center());
        EXPECT_TRUE(IsChecked(Nodes.CheckState(Third)));
        Dialog.OkBtn()->click();
    }));
    EXPECT_EQ(Values, (std::vector<bool>{true, false, true}));
}

TEST_F(InputEditDlgTest, LayoutPutsEditorsRightOfTheWidestCaptionAndSizesTheWindow)
{
    QString First;
    QString Second;
    int Size = 10;
    TInputEditDlg Dialog;
    Dialog.AddString(QStringLiteral("Krátký"), 150, First);
    Dialog.AddString(QStringLiteral("Mnohem delší popis"), 250, Second, 0, {ipFocused});
    Dialog.AddInteger(QStringLiteral("Velikost"), 240, Size, 0, 0, 0, QStringLiteral("MB"));
    RunDialog(Dialog, [&] {
        // Every editor starts 15 pixels right of the widest caption, whatever its own caption's
        // width.
        const int LabelWidth = std::max({Label(Dialog, "Lab", 0)->width(), Label(Dialog, "Lab", 1)->width(),
                                         Label(Dialog, "Lab", 2)->width()});
        auto* Edit0 = Editor<QWidget>(Dialog, 0);
        auto* Edit1 = Editor<QWidget>(Dialog, 1);
        auto* Edit2 = Editor<QWidget>(Dialog, 2);
        EXPECT_EQ(Edit0->x(), LabelWidth + 15);
        EXPECT_EQ(Edit2->x(), LabelWidth + 15);
        // Rows start at y 8 and are spaced by 8 pixels; each caption sits 3 pixels below its
        // editor's top.
        EXPECT_EQ(Edit0->y(), 8);
        EXPECT_EQ(Edit1->y(), 8 + Edit0->height() + 8);
        EXPECT_EQ(Label(Dialog, "Lab", 1)->y(), Edit1->y() + 3);
        QLabel* Units = Label(Dialog, "Units", 2);
        // The unit label sits 7 pixels right of its editor's width of 240.
        EXPECT_EQ(Units->x(), Edit2->x() + 240 + 7);
        // The row width is the wider of 250 and 240 + units + 7; for example a 20-pixel unit label
        // gives 267, which beats 250. The window adds that to the caption width plus 31.
        const int RowWidth = std::max(250, 240 + Units->width() + 7);
        EXPECT_EQ(Dialog.width(), LabelWidth + RowWidth + 31);
        // NextRowTop is the top plus each row's height and gap, and the window adds 32 below it.
        EXPECT_EQ(Dialog.height(), Dialog.NextRowTop() + 32);
        EXPECT_EQ(Dialog.NextRowTop(), 8 + Edit0->height() + 8 + Edit1->height() + 8 + Edit2->height() + 8);
        EXPECT_TRUE(Dialog.OkBtn()->isEnabled());
        // ipFocused on the second row gives it the initial focus.
        EXPECT_EQ(Dialog.focusWidget(), Edit1);
        // The Cancel button's right edge is width − 196 + 111 + 74, that is, 11 pixels in from the
        // window's right edge.
        EXPECT_EQ(Dialog.CancelBtn()->geometry().right(), Dialog.width() - 196 + 111 + 74);
    });
}

TEST_F(InputEditDlgTest, ReadOnlyDialogHasNoOkAndEscapeCancels)
{
    QString Memo = QStringLiteral("jen ke čtení");
    // A read-only single-memo prompt disables OK and focuses Cancel. The memo grows by exactly the
    // window's size change, and Escape in it closes the prompt, so Execute answers false and Memo
    // is unchanged.
    OnPrompt([](TInputEditDlg& Dialog) {
        EXPECT_FALSE(Dialog.OkBtn()->isEnabled());
        EXPECT_EQ(Dialog.focusWidget(), Dialog.CancelBtn());
        auto* Editor = Dialog.findChild<TcrMemo*>(QStringLiteral("Edi0"));
        EXPECT_TRUE(Editor->isReadOnly());
        // The memo follows the window's size.
        const QSize Before = Editor->size();
        Dialog.resize(Dialog.width() + 40, Dialog.height() + 30);
        EXPECT_EQ(Editor->size(), Before + QSize(40, 30));
        QTest::keyClick(Editor, Qt::Key_Escape);
        EXPECT_FALSE(Dialog.isVisible());
    });
    EXPECT_FALSE(TInputEditDlg::Execute(QStringLiteral("Zpráva"), QStringLiteral("Text"), 200, 80, Memo, {ipReadOnly}));
    EXPECT_EQ(Memo, QStringLiteral("jen ke čtení"));

    QString Name = QStringLiteral("beze změny");
    // Escape after retyping still cancels, so the typed text never reaches Name.
    OnPrompt([](TInputEditDlg& Dialog) {
        auto* Edit = Dialog.findChild<TcrEdit*>(QStringLiteral("Edi0"));
        Retype(Edit, QStringLiteral("jiné"));
        QTest::keyClick(Edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(TInputEditDlg::Execute(QStringLiteral("Jméno"), QStringLiteral("Jméno"), 100, Name));
    EXPECT_EQ(Name, QStringLiteral("beze změny"));
}

TEST_F(InputEditDlgTest, EscapeInAnyEditorCancels)
{
    QString Text = QStringLiteral("x");
    int Number = 1;
    double Float = 1;
    TDateTime Date(46000);
    bool Check = false;
    std::vector<bool> Items{false};
    std::int64_t Code = 11;
    const TPalette Palette{{0xFF000000, "černá"}, {0xFFFFFFFF, "bílá"}};
    // One of each row kind; every editor must pass Escape on so that the dialog is cancelled and
    // RunDialog answers false.
    const std::function<void(TInputEditDlg&)> Rows[] = {
        [&](TInputEditDlg& D) { D.AddString("Text", 100, Text); },
        [&](TInputEditDlg& D) { D.AddInteger("Číslo", 100, Number, 0, 10, 1); },
        [&](TInputEditDlg& D) { D.AddFloat("Číslo", 100, Float); },
        [&](TInputEditDlg& D) { D.AddDate("Datum", Date); },
        [&](TInputEditDlg& D) { D.AddTime("Čas", Date); },
        [&](TInputEditDlg& D) { D.AddCombo("Typ", 100, Number, {"A", "B"}); },
        [&](TInputEditDlg& D) { D.AddMemo("Memo", 100, 40, Text); },
        [&](TInputEditDlg& D) { D.AddCheck("Ano", Check); },
        [&](TInputEditDlg& D) { D.AddRadio("Volba", 100, Check, "a"); },
        [&](TInputEditDlg& D) { D.AddComboEdit("Cesta", 100, Text, {}); },
        [&](TInputEditDlg& D) { D.AddCheckListBox("Práva", {"a"}, 100, 40, Items); },
        [&](TInputEditDlg& D) { D.AddPaletteColor("Barva", Number, Palette); },
        [&](TInputEditDlg& D) { D.AddCodeBook("Využití", 100, "Využití", Code); },
        [&](TInputEditDlg& D) { D.AddTreeCodeBook("Strom", 100, "Využití", Code); },
    };
    for (const auto& AddRow : Rows) {
        TInputEditDlg Dialog;
        AddRow(Dialog);
        QWidget* Edit = Dialog.findChild<QWidget*>(QStringLiteral("Edi0"));
        SCOPED_TRACE(Edit->metaObject()->className());
        EXPECT_FALSE(RunDialog(Dialog, [&] {
            Edit->setFocus();
            QTest::keyClick(Edit, Qt::Key_Escape);
            EXPECT_FALSE(Dialog.isVisible());
        }));
    }
}

TEST_F(InputEditDlgTest, PromptsConfirmTheirValueAndKeepAPlacementPerTitle)
{
    QString Name = QStringLiteral("a");
    std::int64_t Big = 1;
    TDateTime Time;
    int Color = 0;
    const TPalette Palette{{0xFF000000, "černá"}, {0xFFFFFFFF, "bílá"}};
    // Each static prompt is answered from OnPrompt, which must be queued before the Execute call
    // that blocks.
    OnPrompt([](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Přejmenovat"));
        Retype(Dialog.findChild<TcrEdit*>(QStringLiteral("Edi0")), QStringLiteral("nový"));
        Dialog.OkBtn()->click();
    });
    EXPECT_TRUE(TInputEditDlg::Execute(QStringLiteral("Přejmenovat"), QStringLiteral("Jméno"), 100, Name));
    EXPECT_EQ(Name, QStringLiteral("nový"));
    OnPrompt([](TInputEditDlg& Dialog) {
        Retype(Dialog.findChild<TcrNumericEdit*>(QStringLiteral("Edi0")), QStringLiteral("77"));
        Dialog.OkBtn()->click();
    });
    // The int64 prompt with bounds 0 to 100 accepts the typed 77.
    EXPECT_TRUE(TInputEditDlg::Execute(QStringLiteral("Velikost"), QStringLiteral("Bajtů"), 100, Big, 0, 100));
    EXPECT_EQ(Big, 77);
    OnPrompt([](TInputEditDlg& Dialog) { Dialog.OkBtn()->click(); });
    EXPECT_TRUE(TInputEditDlg::ExecuteTime(QStringLiteral("Začátek"), QStringLiteral("Čas"), Time));
    OnPrompt([](TInputEditDlg& Dialog) {
        Dialog.findChild<TColorPaletteButton*>(QStringLiteral("Prew0"))->SetColorIndex(1);
        Dialog.OkBtn()->click();
    });
    EXPECT_TRUE(TInputEditDlg::Execute(QStringLiteral("Barva"), QStringLiteral("Výplň"), Color, Palette));
    EXPECT_EQ(Color, 1);

    // Placement key of the class under the executable's name, in the scratch registry file from
    // SetUp.
    const QString Forms = QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms\\TInputEditDlg\\");
    TRegistry Registry;
    // The text and number prompts store under a key named by the title and then the title again,
    // while the time prompt stores at the title alone.
    EXPECT_TRUE(Registry.KeyExists(Forms + QStringLiteral("Přejmenovat\\Přejmenovat")));
    EXPECT_TRUE(Registry.KeyExists(Forms + QStringLiteral("Velikost\\Velikost")));
    EXPECT_TRUE(Registry.KeyExists(Forms + QStringLiteral("Začátek")));
    EXPECT_FALSE(Registry.KeyExists(Forms + QStringLiteral("Začátek\\Začátek")));

    // A caller-built dialog keeps its placement one level below the class.
    QString Text;
    TInputEditDlg Dialog;
    Dialog.AddString(QStringLiteral("Jméno"), 100, Text);
    RunDialog(Dialog, [] {}, QStringLiteral("Vlastní"));
    // A caller-built dialog run under a title stores at that title, without the repeated level.
    EXPECT_TRUE(Registry.KeyExists(Forms + QStringLiteral("Vlastní")));
    EXPECT_FALSE(Registry.KeyExists(Forms + QStringLiteral("Vlastní\\Vlastní")));
}

TEST_F(InputEditDlgTest, NumberRowsLimitTypingByTheirBounds)
{
    struct TCase
    {
        const char* Trace;
        std::function<void(TInputEditDlg&)> Add;
        int MaxLength;
        Variant MinValue;
        Variant MaxValue;
    };
    int Integer = 0;
    std::uint16_t Word = 0;
    std::int64_t Int64 = 0;
    // MaxLength is the widest bound's character count: 0..9999 gives 4 for "9999", −100..10 gives
    // 4 for "-100", and −5..0 gives 2 for "-5". No limits gives 0, with null bounds for the
    // integer but 0..65535 for the word.
    const TCase Cases[] = {
        {"integer 0..9999", [&](TInputEditDlg& D) { D.AddInteger("N", 60, Integer, 0, 9999); }, 4, Variant(0), Variant(9999)},
        {"integer without limits", [&](TInputEditDlg& D) { D.AddInteger("N", 60, Integer); }, 0, Variant(), Variant()},
        {"integer -100..10", [&](TInputEditDlg& D) { D.AddInteger("N", 60, Integer, -100, 10); }, 4, Variant(-100), Variant(10)},
        {"word without limits", [&](TInputEditDlg& D) { D.AddWord("N", 60, Word); }, 0, Variant(0), Variant(65535)},
        {"int64 -5..0", [&](TInputEditDlg& D) { D.AddInt64("N", 60, Int64, -5, 0); }, 2, Variant(-5), Variant(0)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Trace);
        TInputEditDlg Dialog;
        Case.Add(Dialog);
        auto* Edit = Editor<TcrNumericEdit>(Dialog, 0);
        EXPECT_EQ(Edit->MaxLength(), Case.MaxLength);
        EXPECT_EQ(Edit->MinValue().IsNull(), Case.MinValue.IsNull());
        EXPECT_EQ(Edit->MaxValue().IsNull(), Case.MaxValue.IsNull());
        if (!Case.MinValue.IsNull()) {
            EXPECT_EQ(Edit->MinValue().AsInt64(), Case.MinValue.AsInt64());
            EXPECT_EQ(Edit->MaxValue().AsInt64(), Case.MaxValue.AsInt64());
        }
    }
}

}  // namespace

// Checks the editor straight after AddString without showing the dialog: the row is in password
// echo mode with '*' as the mask character, while text() still holds the plain value.
TEST_F(InputEditDlgTest, PasswordRowMasksWithTheGivenCharacter)
{
    QString Password = QStringLiteral("tajne");
    TInputEditDlg Dialog;
    Dialog.AddString(QStringLiteral("Heslo"), 120, Password, 10, {}, QLatin1Char('*'));
    auto* Edit = Dialog.findChild<TcrEdit*>(QStringLiteral("Edi0"));
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Edit), int('*'));
    EXPECT_EQ(Edit->text(), Password);
}
