/*
 * Registers pictures of image buttons, the HTML text painter, the TAniDialog message kinds and a
 * TxForm base form. The button shot puts six image buttons in each of three rows: normal, disabled
 * and hovered. The dialog shots go through MakeDialog, which fixes the title and maLeft and varies
 * kind, text, count-down and check box. The HTML sheet draws one markup sample with DrawHTMLText
 * on every paint.
 */
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GallerySupport.h"

#include "ui/controls/TcrCheckBox.h"
#include "ui/forms/AniDialog.h"
#include "ui/forms/HtmlText.h"
#include "ui/forms/TxForm.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

QWidget* MakeButtons()
{
    auto* Window = new QWidget;
    auto* Layout = new QGridLayout(Window);
    // A caption and an image index for each column; the index goes to the shared image list as it
    // is.
    const struct
    {
        const char* Caption;
        int Image;
    } Buttons[] = {{"OK", 1}, {"Zavřít", 3}, {"Přidat", 132}, {"Upravit", 133}, {"Odebrat", 134},
        {"Obnovit", 238}};
    int Column = 0;
    for (const auto& Item : Buttons) {
        // Row 0 normal, row 1 disabled, row 2 hovered; every row repeats the same six buttons in
        // the same columns.
        for (int Row = 0; Row < 3; ++Row) {
            auto* Button = new QToolButton;
            Button->setText(QString::fromUtf8(Item.Caption));
            Button->setIcon(AplikRes->Images()->Icon(Item.Image));
            Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            Button->setAutoRaise(true);
            Button->setEnabled(Row != 1);
            Layout->addWidget(Button, Row, Column);
            if (Row == 2) {
                // Only the row-2 buttons get GalleryHover's activation and enter event.
                GalleryHover(Button);
            }
        }
        ++Column;
    }
    // The legend spans all six columns below the three button rows.
    Layout->addWidget(new QLabel(QStringLiteral("řádky: normální, zakázané, pod myší")), 3, 0, 1, 6);
    return Window;
}

// CountDown and Check default to 0 and false; only the warning and three-answer shots below pass
// their own values.
QWidget* MakeDialog(TAniDialogType Kind, const QString& Text, int CountDown = 0, bool Check = false)
{
    auto* Dialog = new TAniDialog;
    Dialog->Prepare(Kind, QStringLiteral("Lumerix ovládací centrum"), Text, maLeft, CountDown, Check, false);
    return Dialog;
}

class THtmlSheet : public QWidget
{
public:
    // A fixed size keeps the picture the same size on every run.
    THtmlSheet() { setFixedSize(420, 260); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        Painter.fillRect(rect(), Qt::white);
        // The font is set on the painter on each paint, so the sample uses this family and size
        // whatever font the widget has.
        QFont Font(QStringLiteral("DejaVu Sans"));
        Font.setPointSize(8);
        Painter.setFont(Font);
        THtmlRect Rect {10, 20, 410, 250};
        // One sample covers bold, italic, underline, strike-out, named and hex colours, font size
        // and face, icons, entities, a tab stop, a plaintext block whose tags stay as text,
        // wrapped sentences and one word too long for the rectangle's width.
        DrawHTMLText(Painter,
            QStringLiteral(
                "<b>Tučně</b>, <i>kurzíva</i>, <u>podtržení</u>, <s>přeškrtnutí</s>.<br>"
                "<font color=red>Červená</font>, <font color=\"#0000FF\">modrá</font>, "
                "<font size=12 face=\"DejaVu Serif\">větší patkové</font> a zpět.<br>"
                "Ikony: <icon=40> informace, <icon=491> varování, <icon=157> chyba.<br>"
                "Entity: a &lt; b &amp;&amp; c &gt; d<br>"
                "<tab=120>Tabulátor na 120 px<br>"
                "<plaintext><b>nezpracovaná značka</b></plaintext><br><br>"
                "Dlouhý text se zalamuje do šířky obdélníku: "
                "Příliš žluťoučký kůň úpěl ďábelské ódy. Příliš žluťoučký kůň úpěl ďábelské ódy. "
                "Velmislovopřílišdlouhénaširkuřádkuktererozdělímenakusy_abcdefghijklmnopqrstuvwxyz"),
            Rect, 0, 1.0, 0, 0);
    }
};

}  // namespace

GALLERY_SHOT("BtnImageButtons", [] { return MakeButtons(); });
GALLERY_SHOT("HtmlTextSample", [] { return new THtmlSheet; });
GALLERY_SHOT("AniDialogError", [] {
    return MakeDialog(dtERR,
        QStringLiteral("<B>Nepodařilo se otevřít soubor</B><BR>Databáze: <I>Log</I><BR>Tabulka: "
                       "<I>Zpravy</I><BR>Popis chyby: <I>Tabulka neexistuje</I>"));
});
GALLERY_SHOT("AniDialogWarning", [] { return MakeDialog(dtWRN, QStringLiteral("Disk je téměř plný."), 5); });
GALLERY_SHOT("AniDialogInformation", [] {
    // Forty repeats of the eight-character "Hotovo. " give 320 characters, followed by an icon
    // tag.
    return MakeDialog(dtINF, QStringLiteral("Hotovo. ").repeated(40) + QStringLiteral("<icon=40>"));
});
GALLERY_SHOT("AniDialogQuestion", [] { return MakeDialog(dtQST, QStringLiteral("Chcete skutečně přerušit průběh?")); });
GALLERY_SHOT("AniDialogThreeAnswers", [] {
    return MakeDialog(dtTSQ, QStringLiteral("Uložit změny před zavřením?"), 0, true);
});
// The flat check box ticked in a question that disables its No answer while it is ticked.
GALLERY_SHOT("AniDialogQuestionChecked", [] {
    auto* Dialog = new TAniDialog;
    // An empty title and the last two arguments true; the check box is then looked up by its
    // object name and ticked before the shot is shown.
    Dialog->Prepare(dtQST, QString(), QStringLiteral("Spustit synchronizaci všech projektů?"), maLeft, 0, true, true);
    Dialog->findChild<TcrCheckBox*>(QStringLiteral("chbShowNext"))->SetChecked(true);
    return Dialog;
});

namespace {

// A base form as the console's dialogs build on it: its design size, font and buttons.
QWidget* MakeBaseForm()
{
    auto* Form = new TxForm;
    Form->setWindowTitle(QStringLiteral("Základní formulář"));
    auto* Layout = new QGridLayout(Form);
    Layout->addWidget(new QLabel(QStringLiteral("Obsah formuláře")), 0, 0, 1, 3);
    auto* Ok = new QPushButton(AplikRes->Images()->Icon(1), QStringLiteral("OK"));
    auto* Cancel = new QPushButton(AplikRes->Images()->Icon(2), QStringLiteral("Zavřít"));
    // Column 0 stretches and pushes OK and Zavřít to the right of the second row, below the label
    // that spans all three columns.
    Layout->setColumnStretch(0, 1);
    Layout->addWidget(Ok, 1, 1);
    Layout->addWidget(Cancel, 1, 2);
    return Form;
}

}  // namespace

GALLERY_SHOT("TxFormBase", [] { return MakeBaseForm(); });
