#pragma once
#include "ui/controls/TcrEdit.h"

class TcrInlineEditButton;

// The flat edit with a button at its right end that opens a picker: the button calls
// OnButtonClick (with the edit as sender) unless the edit is read-only. Without AllowUserInput the
// text is a display field that only the program changes, with no context menu unless a PopupMenu
// is assigned.
class TcrComboEdit : public TcrCustomEdit
{
    Q_OBJECT
public:
    explicit TcrComboEdit(QWidget* Parent = nullptr);

    bool AllowUserInput() const { return FAllowUserInput; }
    void SetAllowUserInput(bool Value) { FAllowUserInput = Value; }
    bool EnabledButton() const;
    void SetEnabledButton(bool Value);
    TcrInlineEditButton* Button() const { return FButton; }

    TNotifyEvent OnButtonClick;

protected:
    bool IsValidInsertion(const QString& Text) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void LayoutButton();

    TcrInlineEditButton* FButton;
    bool FAllowUserInput = false;
};
