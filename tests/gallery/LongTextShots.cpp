// Widgets that show a server's text of a million characters in one word: what each shows of it.
#include "tests/gallery/Gallery.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/forms/AniDialog.h"

#include <QFormLayout>
#include <QWidget>

namespace {

// Repeats the 27-character word 37038 times (1'000'000 / 27 + 1) and cuts the result to exactly
// one million characters; without the + 1 there would be 37037 repeats, 999999 characters, one
// short.
QString OneWord()
{
    QString Word = QStringLiteral("žluťoučkýKůňÚpělĎábelskéÓdy").repeated(1'000'000 / 27 + 1);
    Word.truncate(1'000'000);
    return Word;
}

// Four controls get the same word: a read-only memo with a second line after it, an editable memo,
// a combo box with the word as its selected second item, and a one-line edit; the fixed sizes keep
// the window from growing with the text.
QWidget* MakeLongTexts()
{
    const QString Word = OneWord();
    auto* Window = new QWidget;
    auto* Layout = new QFormLayout(Window);
    auto* Viewer = new TcrMemo;
    Viewer->setReadOnly(true);
    Viewer->setPlainText(Word + QStringLiteral("\nDalší řádek"));
    Viewer->setFixedSize(360, 90);
    Layout->addRow(QStringLiteral("Popis (jen ke čtení)"), Viewer);
    auto* Memo = new TcrMemo;
    Memo->setPlainText(Word);
    Memo->setFixedSize(360, 60);
    Layout->addRow(QStringLiteral("Poznámka"), Memo);
    auto* Combo = new TcrComboBox;
    Combo->addItems({QStringLiteral("MESTO"), Word});
    Combo->SetItemIndex(1);
    Combo->setFixedWidth(233);
    Layout->addRow(QStringLiteral("Aplikace"), Combo);
    auto* Edit = new TcrEdit;
    Edit->setText(Word);
    Edit->setFixedWidth(233);
    Layout->addRow(QStringLiteral("Název"), Edit);
    return Window;
}

}  // namespace

GALLERY_SHOT("LongOutsideTexts", [] { return MakeLongTexts(); });
// The error dialog's message is the same single word, with no space anywhere to break a line at.
GALLERY_SHOT("AniDialogLongWord", [] {
    auto* Dialog = new TAniDialog;
    Dialog->Prepare(dtERR, QStringLiteral("Lumerix ovládací centrum"), OneWord(), maLeft, 0, false, false);
    return Dialog;
});
