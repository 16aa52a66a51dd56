#pragma once
#include "ui/controls/TcrNumericEdit.h"

class TcrInlineEditButton;

// The number edit with an up and a down button. The buttons and the Up and Down keys step the
// value by Increment (integer edits by the increment rounded halves to even) through Value, so
// the result stays within the limits; a Null value stays Null; a read-only edit does not step.
// Without AllowUserInput the user cannot type, only step, and a context menu opens only when a
// PopupMenu is assigned. Integer steps stop at the ends of
// their type instead of wrapping.
class TcrSpinEdit : public TcrNumericEdit
{
    Q_OBJECT
public:
    explicit TcrSpinEdit(QWidget* Parent = nullptr);

    bool AllowUserInput() const { return FAllowUserInput; }
    void SetAllowUserInput(bool Value) { FAllowUserInput = Value; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }

    void StepUp();
    void StepDown();

    TcrInlineEditButton* UpButton() const { return FButtonU; }
    TcrInlineEditButton* DownButton() const { return FButtonD; }

protected:
    bool IsValidInsertion(const QString& Text) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void Step(double Sign);
    void LayoutButtons();

    TcrInlineEditButton* FButtonU;
    TcrInlineEditButton* FButtonD;
    bool FAllowUserInput = false;
    double FIncrement = 1.0;
};
