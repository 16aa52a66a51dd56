#pragma once
#include "ui/controls/TcrEdit.h"

#include <QAbstractButton>
#include <QColor>

class QFrame;

// The flat drop button of the edits with a popup: face in the button colours (pressed while held
// or while the popup is open), frame, and a glyph that the owning edit paints.
class TcrDropButton : public QAbstractButton
{
    Q_OBJECT
public:
    using TPaintGlyph = std::function<void(QPainter& Painter, const QRect& Rect, bool Enabled)>;

    explicit TcrDropButton(QWidget* Parent = nullptr);

    TPaintGlyph PaintGlyph;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// A flat edit with a drop button that opens a popup below it. The button, or Alt+Down, opens the
// popup (not while read-only); the popup closes accepted (AcceptPopup) or not (Escape, a click
// outside, ClosePopup(false)). Subclasses give the popup and move values in and out of it.
class TcrDropDownEdit : public TcrCustomEdit
{
    Q_OBJECT
public:
    explicit TcrDropDownEdit(QWidget* Parent = nullptr);

    bool PopupVisible() const;
    void DropDown();
    // Closes the popup; with Accept the popup's value becomes the edit's.
    void ClosePopup(bool Accept);
    TcrDropButton* DropButton() const { return FButton; }
    // Whether the text is a value the edit can take. The date and time edits read their text;
    // a text they cannot take shows in red while the edit is not focused.
    virtual bool ValueValid() { return true; }

protected:
    // The popup window (a Qt::Popup frame); called once, owned by the edit.
    virtual QFrame* CreatePopup() = 0;
    // The edit's value goes into the popup as it opens.
    virtual void SetPopupValue() = 0;
    // The popup's value was accepted.
    virtual void AcceptPopupValue() = 0;

    QFrame* Popup();
    // Shows the text in red, or again in the colour it had before.
    void MarkInvalid(bool Invalid);
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void LayoutButton();

    TcrDropButton* FButton;
    QFrame* FPopup = nullptr;
    bool FClosing = false;
    bool FMarked = false;
    QColor FFontColor;  // the text's colour before it was marked
};
