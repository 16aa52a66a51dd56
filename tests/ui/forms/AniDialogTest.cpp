/*
 * Tests the message dialog from its size arithmetic to its modal answers. The pure helpers
 * AniDialogTextWidth and AniDialogText are checked against worked numbers. Prepare is checked for
 * the title, the buttons, the text area and the scroll bar. Execute is driven modally: a
 * zero-delay timer acts on the dialog once its loop runs, then the test compares the modal result
 * and the check box's out value.
 */
#include "ui/forms/AniDialog.h"

#include "tests/support/TestSupport.h"
#include "ui/controls/TcrCheckBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Looks a button up by object name, so OKBtn, CancelBtn and NoBtn below must match the names the
// form gives its buttons.
QPushButton* Button(TAniDialog& Dialog, const char* Name)
{
    return Dialog.findChild<QPushButton*>(QString::fromLatin1(Name));
}

// The message is painted on the child named PaintBox; its geometry is what the layout tests
// measure.
QWidget* TextArea(TAniDialog& Dialog) { return Dialog.findChild<QWidget*>(QStringLiteral("PaintBox")); }

// Runs the dialog modally and does Act once it is showing; returns the modal result.
TModalResult RunModal(TAniDialog& Dialog, TAniDialogType Kind, int CountDown, std::function<void()> Act)
{
    // With Dialog as the timer's context, Act runs on the first pass of the modal loop that
    // Execute starts, while the dialog shows, and never runs once the dialog is destroyed.
    QTimer::singleShot(0, &Dialog, std::move(Act));
    bool Checked = false;
    // Both trailing flags are off, leaving out what the check-box tests below turn on, so Checked
    // only fills the out parameter.
    return Dialog.Execute(Kind, QString(), QStringLiteral("Zpráva"), maLeft, CountDown, false, false, Checked);
}

void Key(QWidget* Target, int Code, const QString& Text)
{
    // Only a press is sent, without a release, so the results below show that the dialog answers
    // on the press itself.
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &Press);
}

}  // namespace

// Width is min(3/4 of the monitor, 600) less the room: 1024 gives 768, capped to 600, less 69 is
// 531; 700 gives 525, less 69 is 456; 800 gives exactly 600, so 531 again.
TEST(AniDialog, TextWidthIsThreeQuartersOfTheMonitorAtMostSixHundredLessTheRoom)
{
    const struct
    {
        int Monitor, Room, Width;
    } Cases[] = {{1024, 69, 531}, {700, 69, 456}, {800, 69, 531}, {3840, 0, 600}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Monitor);
        EXPECT_EQ(AniDialogTextWidth(Case.Monitor, Case.Room), Case.Width);
    }
}

TEST(AniDialog, ButtonsCaptionsAndPlacesFollowTheKind)
{
    const struct
    {
        TAniDialogType Kind;
        const char* Title;
        const char* Ok;
        const char* Cancel;  // empty when hidden
        bool No;
    } Cases[] = {
        {dtERR, "  Chyba", "Ok", "", false},
        {dtINF, "  Informace", "Ok", "", false},
        {dtQST, "  Potvrzení", "Ano", "Ne", false},
        {dtTSQ, "  Potvrzení", "Ano", "Zrušit", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        TAniDialog Dialog;
        Dialog.Prepare(Case.Kind, QString(), QStringLiteral("Text"), maLeft, 0, false, false);
        EXPECT_EQ(Dialog.windowTitle(), QString::fromUtf8(Case.Title));
        QPushButton* Ok = Button(Dialog, "OKBtn");
        QPushButton* Cancel = Button(Dialog, "CancelBtn");
        QPushButton* No = Button(Dialog, "NoBtn");
        EXPECT_EQ(Ok->text(), QString::fromUtf8(Case.Ok));
        // Cancel is shown exactly when the case names a Cancel caption; an empty caption means
        // hidden.
        EXPECT_EQ(Cancel->isVisibleTo(&Dialog), *Case.Cancel != '\0');
        EXPECT_EQ(No->isVisibleTo(&Dialog), Case.No);
        const int RightEdge = TextArea(Dialog)->geometry().right();
        // The rightmost visible button is Cancel when shown, else Ok, and the row is right-aligned
        // to the text area.
        QPushButton* Last = Cancel->isVisibleTo(&Dialog) ? Cancel : Ok;
        EXPECT_EQ(Last->geometry().right(), RightEdge);  // the row ends at the text area's edge
        if (*Case.Cancel != '\0') {
            EXPECT_EQ(Cancel->text(), QString::fromUtf8(Case.Cancel));
            // Ok sits 3 pixels left of the next button: No in the three-way question, Cancel in a
            // plain one.
            EXPECT_EQ(Ok->geometry().right(), (Case.No ? No : Cancel)->x() - 3);
        }
    }
}

TEST(AniDialog, GivenTitleIsUsed)
{
    TAniDialog Dialog;
    Dialog.Prepare(dtWRN, QStringLiteral("Konzole - Varování"), QStringLiteral("x"), maLeft, 0, false, false);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("  Konzole - Varování"));
}

TEST(AniDialog, OneWordGivesTheSmallestTextAreaAndALongTextWraps)
{
    TAniDialog Dialog;
    Dialog.Prepare(dtINF, QString(), QStringLiteral("Hotovo"), maLeft, 0, false, false);
    // One short word still gets the smallest text area, 330 by 30.
    EXPECT_EQ(TextArea(Dialog)->size(), QSize(330, 30));

    Dialog.Prepare(dtINF, QString(), QStringLiteral("slovo ").repeated(300), maLeft, 0, false, false);
    // 69 is the same room as in the width test, so a long text is bounded by the same formula.
    const int MaxWidth = AniDialogTextWidth(Dialog.screen()->geometry().width(), 69);
    EXPECT_LE(TextArea(Dialog)->width(), MaxWidth);
    // A long wrapped text fills nearly the whole allowed width, within 60 pixels of it.
    EXPECT_GT(TextArea(Dialog)->width(), MaxWidth - 60);
    EXPECT_GT(TextArea(Dialog)->height(), 100);
    // The dialog's height is 8 above the text area, the area itself, then 22 and 9 below it.
    EXPECT_EQ(Dialog.height(), 8 + TextArea(Dialog)->height() + 22 + 9);
}

// A message taller than the screen leaves the dialog on the screen: the text area stops at the
// screen's height less the dialog's other parts and scrolls to the rest. Either message alone
// once made a dialog millions of pixels high.
TEST(AniDialog, AMessageTallerThanTheScreenScrollsInsideIt)
{
    const struct
    {
        const char* Name;
        QString Text;
    } Cases[] = {
        {"huge font", QStringLiteral("<font size=400>") + QStringLiteral("slovo ").repeated(2000)},
        {"3 MB of lines", QStringLiteral("slovo<br>").repeated(350000)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TAniDialog Dialog;
        Dialog.Prepare(dtERR, QString(), Case.Text, maLeft, 0, false, false);
        // The dialog plus a 48-pixel margin stays within the screen's available height.
        EXPECT_LE(Dialog.height() + 48, Dialog.screen()->availableGeometry().height());
        EXPECT_EQ(Dialog.height(), 8 + TextArea(Dialog)->height() + 22 + 9);
        auto* Bar = Dialog.findChild<QScrollBar*>(QStringLiteral("PaintBoxScrollBar"));
        ASSERT_NE(Bar, nullptr);
        EXPECT_TRUE(Bar->isVisibleTo(&Dialog));
        // A scroll range larger than the visible area is what makes the rest of the message
        // reachable.
        EXPECT_GT(Bar->maximum(), TextArea(Dialog)->height());
        // The bar lies inside the text area, its right edge on the area's last pixel column.
        EXPECT_EQ(Bar->geometry().right(), TextArea(Dialog)->width() - 1);
    }
}

// A message longer than the bound is cut with a note, never inside a tag, an entity or a
// character of two UTF-16 units.
TEST(AniDialog, AMessageOverTheBoundIsCutWithANote)
{
    // The note opens with </plaintext> so it is laid out as markup even when the message switched
    // plain text on.
    const QString Note = QStringLiteral(
        "</plaintext><br><br><i>Zpráva je delší než 4 096 znaků, zobrazen je jen její začátek.</i>");
    const QString Full = QString(kMaxAniDialogChars, QLatin1Char('a'));
    // Start ends four places before the bound, so each case below puts a tag, an entity or a
    // character right across the cut.
    const QString Start = Full.left(kMaxAniDialogChars - 4);
    const QString Smile = QString::fromUtf8("\U0001F600");
    const struct
    {
        QString Text;
        QString Shown;
    } Cases[] = {
        {Full, Full},
        {Full + QLatin1Char('b'), Full + Note},
        {Start + QStringLiteral("<font size=4>x"), Start + Note},
        {Start + QStringLiteral("x&amp;y"), Start + QStringLiteral("x") + Note},
        {Start + QStringLiteral("<b>xyz"), Start + QStringLiteral("<b>x") + Note},
        {Full.left(kMaxAniDialogChars - 1) + Smile, Full.left(kMaxAniDialogChars - 1) + Note},
        // A "<" far before the cut is text, not a tag the cut splits.
        {QStringLiteral("a < b ") + Full, QStringLiteral("a < b ") + Full.left(kMaxAniDialogChars - 6) + Note},
    };
    // Traces: in "x&amp;y" the x takes the first free place and the entity would straddle the
    // bound, so only x stays; "<b>" fills three places and x the last, so both stay; a tag
    // crossing the bound is dropped whole; the emoji's two units would straddle the bound, so both
    // go.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.right(20).toStdString());
        EXPECT_EQ(AniDialogText(Case.Text), Case.Shown);
    }
}

TEST(AniDialog, KeysAndButtonsGiveTheirResults)
{
    const struct
    {
        const char* Name;
        TAniDialogType Kind;
        std::function<void(TAniDialog&)> Act;
        TModalResult Result;
    } Cases[] = {
        {"A in a question", dtQST, [](TAniDialog& D) { Key(&D, Qt::Key_A, QStringLiteral("a")); }, mrOk},
        {"N in a question", dtQST, [](TAniDialog& D) { Key(&D, Qt::Key_N, QStringLiteral("N")); }, mrCancel},
        {"Escape", dtQST, [](TAniDialog& D) { Key(&D, Qt::Key_Escape, QString()); }, mrCancel},
        {"closing", dtERR, [](TAniDialog& D) { D.close(); }, mrCancel},
        {"A in an error", dtERR,
            [](TAniDialog& D) {
                Key(&D, Qt::Key_A, QStringLiteral("a"));  // answers nothing outside a question
                D.close();
            },
            mrCancel},
        {"yes of three", dtTSQ, [](TAniDialog& D) { Button(D, "OKBtn")->click(); }, mrYes},
        {"no of three", dtTSQ, [](TAniDialog& D) { Button(D, "NoBtn")->click(); }, mrNo},
        {"cancel of three", dtTSQ, [](TAniDialog& D) { Button(D, "CancelBtn")->click(); }, mrCancel},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TAniDialog Dialog;
        // The lambda captures Dialog and Case by reference; both outlive it, because Execute
        // returns before the loop moves on.
        EXPECT_EQ(RunModal(Dialog, Case.Kind, 0, [&] { Case.Act(Dialog); }), Case.Result);
    }
}

TEST(AniDialog, CountDownShowsTheSecondsLeftAndCancelsAtZero)
{
    TAniDialog Dialog;
    QStringList Captions;
    const TModalResult Result = RunModal(Dialog, dtQST, 3, [&] {
        QPushButton* Ok = Button(Dialog, "OKBtn");
        Captions << Ok->text();
        // The loop stops as soon as the dialog hides, which the tick that reaches zero causes.
        for (int Tick = 0; Tick < 3 && Dialog.isVisible(); ++Tick) {
            // The tick handler is called directly, so the countdown is checked without waiting
            // real seconds.
            Dialog.CountDownTimerTimer();
            Captions << Ok->text();
        }
    });
    EXPECT_EQ(Result, mrCancel);  // a question's answer when nobody answers
    // Four captions: the starting 3 s, then one per tick down to 0 s.
    EXPECT_EQ(Captions, (QStringList {QStringLiteral("Ok - 3 s"), QStringLiteral("Ok - 2 s"),
                            QStringLiteral("Ok - 1 s"), QStringLiteral("Ok - 0 s")}));
}

TEST(AniDialog, EmptyMessageShowsNothing)
{
    bool Checked = true;
    // An empty message returns mrNone without showing a dialog, and leaves Checked as it was.
    EXPECT_EQ(ShowAniDialog(dtERR, maLeft, QString(), QString(), 0, true, false, Checked), mrNone);
    EXPECT_TRUE(Checked);
    // No busy cursor may be left behind by the early return.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AniDialog, CheckBoxIsReportedAndMayDisableCancel)
{
    TAniDialog Dialog;
    bool Checked = false;
    QTimer::singleShot(0, &Dialog, [&] {
        // The flat check box of the control family.
        auto* Box = Dialog.findChild<TcrCheckBox*>(QStringLiteral("chbShowNext"));
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->text(), QStringLiteral("Příště nezobrazovat"));
        Box->click();
        // With the last flag set, checking the box disables Cancel.
        EXPECT_FALSE(Button(Dialog, "CancelBtn")->isEnabled());
        // Space on the focused box unchecks it again; then the program checks it.
        Box->setFocus();
        // The keyboard path through the flat check box must toggle it and update Cancel just as a
        // click does.
        QTest::keyClick(Box, Qt::Key_Space);
        EXPECT_FALSE(Box->Checked());
        EXPECT_TRUE(Button(Dialog, "CancelBtn")->isEnabled());
        // Setting the state from code must drive the same Cancel disabling as the user's toggle.
        Box->SetChecked(true);
        EXPECT_FALSE(Button(Dialog, "CancelBtn")->isEnabled());
        Button(Dialog, "OKBtn")->click();
    });
    // The two flags after the countdown show the check box and let checking it disable Cancel;
    // Checked reports the box's final state.
    EXPECT_EQ(Dialog.Execute(dtQST, QString(), QStringLiteral("?"), maLeft, 0, true, true, Checked), mrOk);
    EXPECT_TRUE(Checked);
}

TEST(AniDialog, CheckedBoxLeavesCancelEnabledUnlessAskedTo)
{
    TAniDialog Dialog;
    bool Checked = false;
    QTimer::singleShot(0, &Dialog, [&] {
        Dialog.findChild<TcrCheckBox*>(QStringLiteral("chbShowNext"))->click();
        EXPECT_TRUE(Button(Dialog, "CancelBtn")->isEnabled());
        Button(Dialog, "CancelBtn")->click();
    });
    // With the last flag off, a checked box leaves Cancel usable, and its state is still reported.
    EXPECT_EQ(Dialog.Execute(dtQST, QString(), QStringLiteral("?"), maLeft, 0, true, false, Checked), mrCancel);
    EXPECT_TRUE(Checked);
}
