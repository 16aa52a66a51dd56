#pragma once
#include "foundation/DrawnText.h"
#include "ui/style/FlatFrame.h"
#include "ui/style/NotifyEvent.h"

#include <QPlainTextEdit>

// The flat multi-line edit: three-ring frame and background by the state colour rules, required
// marking. Escape is left to the dialog, so that a dialog's cancel runs while the memo has the
// focus.
//
// Qt lays a line (a block) out whole, at a cost that grows faster than its length: one line of a
// million characters holds the window for minutes. So the memo shows a line longer than
// kMaxDrawnText in pieces of at most that length, one under the other, and a read-only memo shows
// at most kMaxShownText characters of its text, then a note that the rest is not shown. The value
// itself stays whole: toPlainText gives the text last set, character for character, as long as
// nothing changed the memo since; after a change (by the user, or by appendPlainText or clear) it
// gives the memo's lines as they stand, the pieces of a broken line joined back.
//
// setPlainText, toPlainText and appendPlainText hide QPlainTextEdit's own and keep these rules
// only when called through a TcrMemo. Main thread only.
class TcrMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    // The most a read-only memo shows of its text, in characters: Qt builds and shows a text of
    // this many characters within a few tenths of a second.
    static constexpr qsizetype kMaxShownText = qsizetype(256) * kMaxDrawnText;

    explicit TcrMemo(QWidget* Parent = nullptr);

    bool IndicateAsRequired() const { return FIndicateAsRequired; }
    void SetIndicateAsRequired(bool Value);
    bool MouseInControl() const { return FFrame->MouseInControl(); }
    QColor Color() const;

    // Sets the text. A text equal to the one set last is left alone when nothing changed the
    // memo since, so that a page that sets the same text at every tick costs nothing and keeps
    // the caret, the selection and the scroll position.
    void setPlainText(const QString& Text);
    QString toPlainText() const;
    // Adds Text as new lines at the end, each line cut at kMaxDrawnText characters (DrawnText):
    // the lines of a log, whose number the memo's maximum block count may bound.
    void appendPlainText(const QString& Text);
    // The text as lines (split at line feeds), and the reverse.
    QStringList Lines() const;
    void SetLines(const QStringList& Value);

    TNotifyEvent OnChange;

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Shows FText by the rules above.
    void ShowText();

    TFlatFrame* FFrame;
    bool FIndicateAsRequired = false;
    QString FText;  // the text last set
    bool FTextShown = false;  // the memo shows FText: nothing changed it since it was set
    bool FTextCut = false;  // FText is longer than what a read-only memo shows of it
    bool FShowing = false;  // ShowText is changing the document
};
