/*
 * Keeps the combo box showing one item, either the current code's text or a message, rebuilt by
 * Reload whenever a property that decides it changes. On focus or a drop-down, FillDropDown lists
 * the active children of ParentCode, and a pick goes through UserPicked, which looks its text up
 * to get the new code. Validity, hint and text colour are set together by ShowOnly or UserPicked
 * and drawn by UpdateTextColor.
 */
#include "ui/trees/TcrCodeBook.h"

#include "ui/trees/CodeBookProvider.h"

#include <QApplication>

namespace {

constexpr int kDropDownItems = 20;

}  // namespace

TcrCodeBook::TcrCodeBook(QWidget* Parent)
    : TcrCustomComboBox(Parent)
{
    SetDropDownCount(kDropDownItems);
    // The pick is turned into a code before the change notification: take the notification over.
    disconnect(this, &QComboBox::activated, this, nullptr);
    connect(this, &QComboBox::activated, this, [this] {
        UserPicked();
        FireEvent(OnChange, this);
    });
    // Runs at construction, so a new control already shows a state, such as the missing-provider
    // message.
    Reload();
}

void TcrCodeBook::SetCodeBookName(const QString& Value)
{
    // An unchanged value skips Reload, as in each setter below.
    if (Value == FCodeBookName)
        return;
    FCodeBookName = Value;
    Reload();
}

void TcrCodeBook::SetParentCode(std::int64_t Value)
{
    if (Value == FParentCode)
        return;
    FParentCode = Value;
    Reload();
}

void TcrCodeBook::SetCode(std::int64_t Value)
{
    if (Value == FCode)
        return;
    FCode = Value;
    Reload();
}

void TcrCodeBook::SetInactiveVisible(bool Value)
{
    if (Value == FInactiveVisible)
        return;
    FInactiveVisible = Value;
    Reload();
}

bool TcrCodeBook::CodeExists(std::int64_t Code) const
{
    const auto& Provider = CodeBookProvider();
    return Provider && Provider->Exists(FCodeBookName, Code);
}

bool TcrCodeBook::PassesTest(std::int64_t Code) const
{
    // Without OnValidCode, every code passes.
    return !OnValidCode || OnValidCode(FCodeBookName, Code);
}

QString TcrCodeBook::ItemHint(const QString& Caption, const QString& Text) const
{
    // Callers check the provider first. With PictureHint on and a picture stored, the hint is a
    // tag, e.g. "%CODEBOOK:Colors:7"; otherwise it is the caption, text and code.
    const QString Code = QString::number(FCode);
    if (FPictureHint && CodeBookProvider()->HasPicture(FCodeBookName, FCode))
        return QStringLiteral("%CODEBOOK:") + FCodeBookName + QLatin1Char(':') + Code;
    return Caption + QStringLiteral(": ") + Text + QStringLiteral(", kód: ") + Code;
}

void TcrCodeBook::ShowOnly(const QString& Item, bool Valid, const QString& Hint)
{
    // Blocked signals keep the clear, the add and the index change from notifying.
    const QSignalBlocker Blocker(this);
    clear();
    addItem(Item);
    setCurrentIndex(0);
    FValid = Valid;
    setToolTip(Hint);
    UpdateTextColor();
}

void TcrCodeBook::Reload()
{
    const auto& Provider = CodeBookProvider();
    if (!Provider)
        return ShowOnly(QStringLiteral("chybí propojení na databázi"), false, QString());
    if (FCodeBookName.isEmpty())
        return ShowOnly(QStringLiteral("číselník nezadán!"), false, QString());
    const QString Caption = Provider->GetCaption(FCodeBookName);
    if (Caption.isEmpty())
        return ShowOnly(QStringLiteral("číselník nenalezen!"), false,
                        QStringLiteral("číselník ") + FCodeBookName + QStringLiteral(" nenalezen!"));
    if (Provider->ItemCount(FCodeBookName) == 0)
        return ShowOnly(QStringLiteral("číselník nenaplněn!"), false,
                        QStringLiteral("číselník ") + Caption
                            + QStringLiteral(" neobsahuje ani jedinou položku!"));
    const QString Code = QString::number(FCode);
    if (!Provider->Exists(FCodeBookName, FCode))
        return ShowOnly(Code + QStringLiteral(" - ???"), false,
                        Caption + QStringLiteral(", kód: ") + Code + QStringLiteral(" - není v číselníku"));
    const QString Text = Provider->CodeText(FCodeBookName, FCode);
    // An inactive or refused code still shows its text, but it counts as valid only when
    // InactiveVisible is set.
    if (!Provider->IsActive(FCodeBookName, FCode) || !PassesTest(FCode))
        return ShowOnly(Text, FInactiveVisible,
                        Caption + QStringLiteral(": kód: ") + Code + QStringLiteral(" - není aktivní"));
    ShowOnly(Text, true, ItemHint(Caption, Text));
}

void TcrCodeBook::FillDropDown()
{
    const auto& Provider = CodeBookProvider();
    // Without a provider, a name or any items, Reload's one-item list stays as it is.
    if (!Provider || FCodeBookName.isEmpty() || Provider->ItemCount(FCodeBookName) == 0)
        return;
    const QSignalBlocker Blocker(this);
    clear();
    // A current code that is unknown, inactive or refused goes in first and is selected, so the
    // list still shows the value held.
    if (!Provider->Exists(FCodeBookName, FCode) || !Provider->IsActive(FCodeBookName, FCode)
        || !PassesTest(FCode)) {
        addItem(Provider->Exists(FCodeBookName, FCode) ? Provider->CodeText(FCodeBookName, FCode)
                                                       : QString::number(FCode) + QStringLiteral(" - ???"));
        setCurrentIndex(0);
    }
    const int Count = Provider->ChildCount(FCodeBookName, FParentCode);
    for (int Index = 0; Index < Count; ++Index) {
        const std::int64_t Child = Provider->ChildCode(FCodeBookName, FParentCode, Index);
        // Inactive or refused children are left out; the child equal to Code becomes the selected
        // item.
        if (!Provider->IsActive(FCodeBookName, Child) || !PassesTest(Child))
            continue;
        addItem(Provider->ChildText(FCodeBookName, FParentCode, Index));
        if (Child == FCode)
            setCurrentIndex(count() - 1);
    }
}

void TcrCodeBook::showPopup()
{
    // A read-only control opens no list.
    if (ReadOnly())
        return;
    FillDropDown();
    TcrCustomComboBox::showPopup();
}

void TcrCodeBook::focusInEvent(QFocusEvent* Event)
{
    // The list is filled before the base handling. The colour is set last because it depends on
    // hasFocus().
    FillDropDown();
    FireEvent(OnDropDown, this);
    TcrCustomComboBox::focusInEvent(Event);
    UpdateTextColor();
}

void TcrCodeBook::focusOutEvent(QFocusEvent* Event)
{
    // The focus is already gone here, so an invalid value turns red again.
    TcrCustomComboBox::focusOutEvent(Event);
    UpdateTextColor();
}

void TcrCodeBook::UserPicked()
{
    const auto& Provider = CodeBookProvider();
    // Nothing changes without a provider or a current item. The picked text is looked up under
    // ParentCode with flags 0, and the new code is valid only when it is active.
    if (!Provider || currentIndex() < 0)
        return;
    const QString Text = currentText();
    FCode = Provider->FindCode(FCodeBookName, FParentCode, Text, 0);
    FValid = Provider->IsActive(FCodeBookName, FCode);
    setToolTip(ItemHint(Provider->GetCaption(FCodeBookName), Text));
    UpdateTextColor();
}

void TcrCodeBook::UpdateTextColor()
{
    // An invalid value shows red, except while the control has the focus.
    QPalette Colors = palette();
    Colors.setColor(QPalette::Text, !FValid && !hasFocus() ? QColor(Qt::red)
                                                           : QApplication::palette().color(QPalette::Text));
    setPalette(Colors);
}
