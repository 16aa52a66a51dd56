#include "ui/controls/TcrEdit.h"

#include "foundation/DrawnText.h"
#include "foundation/TextRules.h"
#include "ui/style/SystemBeep.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QValidator>

#include <limits>
#include <utility>

namespace {
bool IsControlChar(QChar Key)
{
    return Key.unicode() < 0x20;
}

// Whether a key's text is inserted by the line edit (control characters and DEL are not).
bool InsertsText(const QString& Text)
{
    return !Text.isEmpty() && Text.at(0).unicode() >= 0x20 && Text.at(0).unicode() != 0x7F;
}

bool IsAsciiDigit(QChar Key)
{
    return Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
}

bool IsAsciiLetter(QChar Key)
{
    return (Key >= QLatin1Char('A') && Key <= QLatin1Char('Z'))
        || (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'));
}

// Whether a key edits a line edit's text: Delete, Backspace, an editing shortcut or a typed
// character (Enter, Escape and Tab type none).
bool EditsText(const QKeyEvent* Event)
{
    const bool Editing = Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace
        || Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)
        || Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo)
        || Event->matches(QKeySequence::DeleteEndOfWord)
        || Event->matches(QKeySequence::DeleteStartOfWord)
        || Event->matches(QKeySequence::DeleteEndOfLine)
        || Event->matches(QKeySequence::DeleteCompleteLine);
    const bool Typed = !Event->text().isEmpty() && Event->text().at(0).unicode() >= 0x20
        && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return Editing || Typed;
}

// Letter by letter, so that the text keeps its length and the caret its place ("ß" stays).
QString InCase(QString Text, TEditCharCase Case)
{
    if (Case == ecNormal)
        return Text;
    for (QChar& Character : Text)
        Character = Case == ecUpperCase ? Character.toUpper() : Character.toLower();
    return Text;
}

// The line edit runs every new text through its validator, also a text that the program sets,
// and takes the text the validator gives back: the one place where the case is kept.
class TCharCaseValidator : public QValidator
{
public:
    TCharCaseValidator(TEditCharCase Case, QObject* Parent)
        : QValidator(Parent)
        , FCase(Case)
    {
    }

    State validate(QString& Input, int&) const override
    {
        Input = InCase(Input, FCase);
        return Acceptable;
    }

private:
    TEditCharCase FCase;
};
}  // namespace

TcrCustomEdit::TcrCustomEdit(QWidget* Parent)
    : QLineEdit(Parent)
    , FFrame(new TFlatFrame(this))
{
    setFrame(false);
    // Qt's own limit (32767 by default) would cut a text the program sets: at INT_MAX it never
    // does, and MaxLength limits only what the user types, pastes or drops.
    QLineEdit::setMaxLength(std::numeric_limits<int>::max());
    QFont Font = font();
    Font.setFamily(QStringLiteral("Verdana"));
    setFont(Font);
    ApplyTextMargins();
    resize(121, FlatEditHeight(font()));
    // The line edit tells the user's editing (typing, paste, undo) apart from the program's text
    // by emitting textEdited just before textChanged.
    connect(this, &QLineEdit::textEdited, this, [this] { FUserEdited = true; });
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TcrCustomEdit::TextChanged()
{
    const bool UserEdited = std::exchange(FUserEdited, false);
    if (FRestoring)
        return;
    if (!FSettingText && HoldsLongText()) {
        if (UserEdited) {
            // An edit that got past the refusals: the edit shows what it showed, and its value
            // did not change.
            {
                const QScopedValueRollback<bool> Restoring(FRestoring, true);
                QLineEdit::setText(FLongTextShown);
            }
            RefuseLongTextEdit();
            return;
        }
        if (QLineEdit::text() != FLongTextShown) {
            // QLineEdit's own setText or clear gave it another text.
            FLongText = QString();
            FLongTextShown.clear();
            UpdateReadOnlyLook();
        }
    }
    ++FChangesTold;
    Change();
}

void TcrCustomEdit::Change()
{
    FireEvent(OnChange, this);
}

void TcrCustomEdit::SetIndicateAsRequired(bool Value)
{
    if (FIndicateAsRequired == Value)
        return;
    FIndicateAsRequired = Value;
    FFrame->SetRequired(Value);
}

QColor TcrCustomEdit::Color() const
{
    return FlatFillColor(FFrame->State());
}

void TcrCustomEdit::setText(const QString& Text)
{
    const QString Before = text();
    const quint64 ChangesBefore = FChangesTold;
    {
        const QScopedValueRollback<bool> Setting(FSettingText, true);
        if (Text.size() > kMaxDrawnText) {
            // The line edit runs what it is given through its validator (the letter case kept,
            // among others), and would run only what it shows.
            QString Whole = Text;
            if (const QValidator* Checker = validator()) {
                QString Checked = Text;
                int Position = 0;
                if (Checker->validate(Checked, Position) != QValidator::Invalid)
                    Whole = Checked;
            }
            FLongText = Whole;
            QLineEdit::setText(DrawnText(FLongText));
            FLongTextShown = QLineEdit::text();
            // Its beginning is shown.
            setCursorPosition(0);
        } else {
            FLongText = QString();
            FLongTextShown.clear();
            QLineEdit::setText(Text);
        }
    }
    UpdateReadOnlyLook();
    // Two texts may show alike (long ones with one beginning, a long one and its drawn text).
    if (FChangesTold == ChangesBefore && text() != Before)
        Change();
}

QString TcrCustomEdit::text() const
{
    return HoldsLongText() ? FLongText : QLineEdit::text();
}

QString TcrCustomEdit::LongTextNote()
{
    static_assert(kMaxDrawnText == 4096, "the note names the bound");
    return QStringLiteral("Text je delší než 4 096 znaků, zde jej nelze upravit. Zůstane beze změny.");
}

void TcrCustomEdit::RefuseLongTextEdit()
{
    SystemBeep();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), LongTextNote(), this);
}

QString TcrCustomEdit::SelectedValue() const
{
    // A hidden text is never given out, as QLineEdit gives none.
    if (!hasSelectedText() || echoMode() != Normal)
        return QString();
    if (!HoldsLongText())
        return selectedText();
    // What is shown is the beginning of the text, then "…", which stands for the rest of it.
    const qsizetype Start = selectionStart();
    const qsizetype End = selectionEnd();
    if (End >= FLongTextShown.size())
        return FLongText.mid(Start);
    return FLongText.mid(Start, End - Start);
}

void TcrCustomEdit::CopyLongText()
{
    const QString Selected = SelectedValue();
    if (!Selected.isEmpty())
        QApplication::clipboard()->setText(Selected);
}

void TcrCustomEdit::SetPrimarySelection(const QString& Text)
{
    QClipboard* Clipboard = QApplication::clipboard();
    if (Clipboard->supportsSelection())
        Clipboard->setText(Text, QClipboard::Selection);
}

void TcrCustomEdit::ReplacePrimarySelection()
{
    if (!HoldsLongText())
        return;
    const QString Selected = SelectedValue();
    if (!Selected.isEmpty())
        SetPrimarySelection(Selected);
}

void TcrCustomEdit::UpdateReadOnlyLook()
{
    FFrame->SetReadOnly(isReadOnly() || HoldsLongText());
}

void TcrCustomEdit::SetCharCase(TEditCharCase Value)
{
    if (Value == FCharCase)
        return;
    FCharCase = Value;
    if (const auto* Current = dynamic_cast<const TCharCaseValidator*>(validator()))
        delete Current;
    if (Value == ecNormal)
        return;
    setValidator(new TCharCaseValidator(Value, this));
    const QString Converted = InCase(text(), Value);
    if (Converted != text()) {
        const int Caret = cursorPosition();
        setText(Converted);
        setCursorPosition(Caret);
    }
}

bool TcrCustomEdit::IsValidChar(QChar Key)
{
    return IsControlChar(Key) || FilterAccepts(Key, QLineEdit::text().contains(FormatSettings().DecimalSeparator));
}

bool TcrCustomEdit::FilterAccepts(QChar Key, bool HasSeparator)
{
    switch (FKeyboardFilter) {
    case kfNone:
        return true;
    case kfNumInteger:
        return IsAsciiDigit(Key);
    case kfNumFloat:
        return IsAsciiDigit(Key) || (!HasSeparator && Key == FormatSettings().DecimalSeparator);
    case kfAtoZ:
        return IsAsciiLetter(Key);
    case kfCustom: {
        bool Accept = true;
        if (OnKeyboardFilter)
            OnKeyboardFilter(this, Key, Accept);
        return Accept;
    }
    }
    return false;
}

bool TcrCustomEdit::FitsMaxLength(qsizetype Length, qsizetype Replaced) const
{
    // The user edits what the edit shows.
    return FMaxLength <= 0 || Length == 0 || QLineEdit::text().size() - Replaced + Length <= FMaxLength;
}

bool TcrCustomEdit::IsValidInsertion(const QString& Text)
{
    if (FKeyboardFilter == kfNone)
        return true;
    QString Rest = QLineEdit::text();
    if (hasSelectedText())
        Rest.remove(selectionStart(), selectedText().size());
    const QChar Separator = FormatSettings().DecimalSeparator;
    bool HasSeparator = Rest.contains(Separator);
    for (const QChar Key : Text) {
        if (IsControlChar(Key))
            continue;
        if (!FilterAccepts(Key, HasSeparator))
            return false;
        HasSeparator = HasSeparator || Key == Separator;
    }
    return true;
}

void TcrCustomEdit::SetButtonSpace(int Pixels)
{
    FButtonSpace = Pixels;
    ApplyTextMargins();
}

bool TcrCustomEdit::DropUserInput(QKeyEvent* Event, bool AllowUserInput)
{
    if (AllowUserInput)
        return false;
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (!EditsText(Event))
        return false;
    Event->accept();
    return true;
}

void TcrCustomEdit::ApplyTextMargins()
{
    // Inside the three rings; the line edit adds its own small margin.
    setTextMargins(2, 2, 2 + FButtonSpace, 2);
}

QSize TcrCustomEdit::sizeHint() const
{
    return QSize(121, FlatEditHeight(font()));
}

QSize TcrCustomEdit::minimumSizeHint() const
{
    return QSize(FlatEditHeight(font()), FlatEditHeight(font()));
}

void TcrCustomEdit::PasteFiltered(const QString& Text)
{
    if (isReadOnly())
        return;
    if (HoldsLongText()) {
        RefuseLongTextEdit();
        return;
    }
    if (!FitsMaxLength(Text.size(), selectionLength()) || !IsValidInsertion(Text)) {
        SystemBeep();
        return;
    }
    insert(Text);
}

void TcrCustomEdit::keyPressEvent(QKeyEvent* Event)
{
    if (HoldsLongText()) {
        if (Event->matches(QKeySequence::Copy)) {
            CopyLongText();
            Event->accept();
            return;
        }
        if (!isReadOnly() && EditsText(Event)) {
            RefuseLongTextEdit();
            Event->accept();
            return;
        }
    }
    if (Event->matches(QKeySequence::Paste)) {
        PasteFiltered(QApplication::clipboard()->text());
        Event->accept();
        return;
    }
    if (HoldsLongText()) {
        // A key that selects (Shift with a move, select all) hands the selection on.
        QLineEdit::keyPressEvent(Event);
        if (Event->isAccepted())
            ReplacePrimarySelection();
        return;
    }
    const bool Typed = !Event->text().isEmpty()
        && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (Typed && !isReadOnly()) {
        for (const QChar Key : Event->text()) {
            if (!IsValidChar(Key)) {
                SystemBeep();
                Event->accept();
                return;
            }
        }
        if (InsertsText(Event->text()) && !FitsMaxLength(Event->text().size(), selectionLength())) {
            SystemBeep();
            Event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(Event);
}

void TcrCustomEdit::paintEvent(QPaintEvent* Event)
{
    QLineEdit::paintEvent(Event);
    QPainter Painter(this);
    FFrame->Paint(Painter);
}

void TcrCustomEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        resize(width(), FlatEditHeight(font()));
        updateGeometry();
    } else if (Event->type() == QEvent::ReadOnlyChange) {
        UpdateReadOnlyLook();
    }
}

void TcrCustomEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    if (FPopupMenu) {
        FPopupMenu->popup(Event->globalPos());
        Event->accept();
        return;
    }
    QMenu* Menu = createStandardContextMenu();
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* Paste = Menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(Paste, &QAction::triggered, nullptr, nullptr);
        connect(Paste, &QAction::triggered, this,
            [this] { PasteFiltered(QApplication::clipboard()->text()); });
    }
    if (HoldsLongText()) {
        for (const char* Name : {"edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete"})
            if (QAction* Editing = Menu->findChild<QAction*>(QLatin1String(Name)))
                Editing->setEnabled(false);
        if (QAction* Copy = Menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
            disconnect(Copy, &QAction::triggered, nullptr, nullptr);
            connect(Copy, &QAction::triggered, this, [this] { CopyLongText(); });
        }
    }
    Menu->popup(Event->globalPos());
}

void TcrCustomEdit::dropEvent(QDropEvent* Event)
{
    if (!isReadOnly() && Event->mimeData()->hasText() && HoldsLongText()) {
        RefuseLongTextEdit();
        Event->ignore();
        return;
    }
    if (!isReadOnly() && Event->mimeData()->hasText()) {
        const QString Dropped = Event->mimeData()->text();
        // Text moved within the edit leaves its old place.
        const bool Moved = Event->source() == this && Event->dropAction() == Qt::MoveAction;
        if (!FitsMaxLength(Dropped.size(), Moved ? selectionLength() : 0) || !IsValidInsertion(Dropped)) {
            SystemBeep();
            Event->ignore();
            return;
        }
    }
    QLineEdit::dropEvent(Event);
}

void TcrCustomEdit::mousePressEvent(QMouseEvent* Event)
{
    // A drag would carry the selection as drawn; a press in it moves the caret instead.
    if (HoldsLongText() && dragEnabled()) {
        setDragEnabled(false);
        QLineEdit::mousePressEvent(Event);
        setDragEnabled(true);
        return;
    }
    QLineEdit::mousePressEvent(Event);
}

void TcrCustomEdit::mouseReleaseEvent(QMouseEvent* Event)
{
    // The X11 selection is pasted by the middle button.
    if (Event->button() == Qt::MiddleButton && !isReadOnly()
        && QApplication::clipboard()->supportsSelection()) {
        if (HoldsLongText()) {
            RefuseLongTextEdit();
            Event->accept();
            return;
        }
        const QString Selected = QApplication::clipboard()->text(QClipboard::Selection);
        if (!FitsMaxLength(Selected.size(), 0) || !IsValidInsertion(Selected)) {
            SystemBeep();
            Event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(Event);
    // The line edit gives a selection made with the left button to the primary selection.
    if (Event->button() == Qt::LeftButton)
        ReplacePrimarySelection();
}

void TcrCustomEdit::inputMethodEvent(QInputMethodEvent* Event)
{
    const QString Commit = Event->commitString();
    const bool Long = HoldsLongText() && (!Commit.isEmpty() || Event->replacementLength() > 0);
    if (!isReadOnly() && (Long || !FitsMaxLength(Commit.size(), selectionLength() + Event->replacementLength()))) {
        // The composition goes on; only the text it would commit is refused.
        QInputMethodEvent Refused(Event->preeditString(), Event->attributes());
        QLineEdit::inputMethodEvent(&Refused);
        if (Long)
            RefuseLongTextEdit();
        else
            SystemBeep();
        return;
    }
    QLineEdit::inputMethodEvent(Event);
}

bool TcrCustomEdit::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip && HoldsLongText()) {
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), LongTextNote(), this);
        return true;
    }
    return QLineEdit::event(Event);
}
