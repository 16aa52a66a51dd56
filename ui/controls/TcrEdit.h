#pragma once
#include "ui/style/FlatFrame.h"
#include "ui/style/NotifyEvent.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>

enum TKeyboardFilter { kfNone, kfNumInteger, kfNumFloat, kfAtoZ, kfCustom };

// The letter case that an edit keeps its text in.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TcrCustomEdit;
// Asked for every typed character of a kfCustom edit; Accept is true on entry.
using TKeyboardFilterEvent = std::function<void(TcrCustomEdit* Sender, QChar Key, bool& Accept)>;

// The flat single-line edit: three-ring frame and background by the state colour rules, text
// alignment, required marking and a per-character keyboard filter. A typed character that the
// filter refuses is dropped with the system beep; pasted or dropped text passes the same filter
// as a whole (all of it or none, with a beep). With a CharCase other than ecNormal every text,
// typed, pasted or set by the program, is kept in that case, letter by letter. MaxLength limits
// what the user types, pastes or drops; a text the program sets is kept whole, however long.
// Every change of the text, also by the program, fires OnChange. The context menu is the
// assigned PopupMenu when there is one, else the standard edit menu.
//
// A text the program sets that is longer than kMaxDrawnText is shown cut (DrawnText), since Qt
// lays an edit's text out whole at every change, and cannot be edited: a change of what is shown
// would make a cut text, with its "…", the value. The edit looks read-only, its hint is
// LongTextNote, and every edit the user tries (typing, deleting, pasting, dropping, undoing, the
// input method) is refused with the beep and that note; copying (the clipboard, the X11 primary
// selection that a mouse or key selection fills) gives the whole text from the start of the
// selection on when the selection reaches the "…", and such an edit starts no drag of its text,
// so that the drawn text never leaves the edit. text gives the text back whole
// (through the edit's validator, as QLineEdit takes a text it is given) until the program sets
// another one. setText and text hide QLineEdit's own and keep this rule only when called through
// a TcrCustomEdit; a text set through QLineEdit's own setText ends it. Main thread only.
class TcrCustomEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TcrCustomEdit(QWidget* Parent = nullptr);

    bool IndicateAsRequired() const { return FIndicateAsRequired; }
    void SetIndicateAsRequired(bool Value);
    TKeyboardFilter KeyboardFilter() const { return FKeyboardFilter; }
    void SetKeyboardFilter(TKeyboardFilter Value) { FKeyboardFilter = Value; }
    TEditCharCase CharCase() const { return FCharCase; }
    // Converts the present text at once; the case it had is lost (ecNormal does not bring it back).
    void SetCharCase(TEditCharCase Value);
    // The longest text the user may make by typing, pasting or dropping (0: no limit). An insertion
    // that would make the text longer is refused as a whole with the beep; a longer text that the
    // program set may still be shortened.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }
    // Borrowed: the menu must outlive its use here or be deleted (the edit then has none).
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
    bool MouseInControl() const { return FFrame->MouseInControl(); }
    // The background colour of the current state.
    QColor Color() const;
    void setText(const QString& Text);
    QString text() const;

    // Whether the edit holds a text too long to edit (see above).
    bool HoldsLongText() const { return !FLongText.isNull(); }
    // The selection as the edit gives it out: the selected part of the text, where a selection
    // that reaches the "…" of a long text stands for the rest of the text. Empty without a
    // selection and for a hidden text (an echo mode other than Normal), which is never given out.
    QString SelectedValue() const;
    // The note that an edit holding such a text shows.
    static QString LongTextNote();

    // Whether typing Key is allowed; control characters (below U+0020) always are.
    virtual bool IsValidChar(QChar Key);

    TKeyboardFilterEvent OnKeyboardFilter;
    TNotifyEvent OnChange;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The text changed (by the user or the program): fires OnChange.
    virtual void Change();
    // Whether Text may be inserted in place of the selection (paste, drop).
    virtual bool IsValidInsertion(const QString& Text);
    // Gives Text to the X11 primary selection where the platform has one; the edit calls it with
    // SelectedValue after a mouse or key selection of a long text.
    virtual void SetPrimarySelection(const QString& Text);
    // Width kept free at the right for embedded buttons.
    void SetButtonSpace(int Pixels);
    // The key rule of the edits with buttons: without AllowUserInput, Delete, typed characters
    // and every editing shortcut are dropped silently (Enter, Escape and Tab still reach the
    // dialog). True when Event was dropped.
    bool DropUserInput(QKeyEvent* Event, bool AllowUserInput);

    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    // QLineEdit's own limit (32767 by default) would cut a text the program sets as well: it is
    // kept at INT_MAX so that it never cuts one, and MaxLength, which limits only what the user
    // types, pastes or drops, takes its place.
    using QLineEdit::maxLength;
    using QLineEdit::setMaxLength;

    // Whether inserting Length characters in place of Replaced ones keeps the text within
    // MaxLength (a mere deletion always does).
    bool FitsMaxLength(qsizetype Length, qsizetype Replaced) const;
    bool FilterAccepts(QChar Key, bool HasSeparator);
    void PasteFiltered(const QString& Text);
    void ApplyTextMargins();
    void TextChanged();
    // The beep and LongTextNote at the edit, for an edit refused since the edit holds a long text.
    void RefuseLongTextEdit();
    void CopyLongText();
    // The line edit has just given its selection, the drawn text, to the primary selection (where
    // there is one): a long text's edit gives SelectedValue in its place.
    void ReplacePrimarySelection();
    void UpdateReadOnlyLook();

    QString FLongText;  // the text last set, when it was longer than kMaxDrawnText
    QString FLongTextShown;  // what the edit shows of it
    bool FSettingText = false;  // setText is giving the line edit its text
    bool FUserEdited = false;  // the line edit told an edit of the user's, its change follows
    bool FRestoring = false;  // an edit of the user's to a long text is being undone
    quint64 FChangesTold = 0;  // the changes of the line edit's text told by Change, counted
    bool FIndicateAsRequired = false;
    TKeyboardFilter FKeyboardFilter = kfNone;
    TEditCharCase FCharCase = ecNormal;
    int FMaxLength = 0;
    QPointer<QMenu> FPopupMenu;
    TFlatFrame* FFrame;
    int FButtonSpace = 0;
};

// The flat edit as forms use it.
class TcrEdit : public TcrCustomEdit
{
    Q_OBJECT
public:
    using TcrCustomEdit::TcrCustomEdit;
};
