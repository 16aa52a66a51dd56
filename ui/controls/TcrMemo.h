#pragma once
#include "ui/style/FlatFrame.h"
#include "ui/style/NotifyEvent.h"

#include <QPlainTextEdit>

// The flat multi-line edit: three-ring frame and background by the state colour rules, required
// marking. Escape is left to the dialog, so that a dialog's cancel runs while the memo has the
// focus. Main thread only.
class TcrMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TcrMemo(QWidget* Parent = nullptr);

    bool IndicateAsRequired() const { return FIndicateAsRequired; }
    void SetIndicateAsRequired(bool Value);
    bool MouseInControl() const { return FFrame->MouseInControl(); }
    QColor Color() const;
    // The text as lines, and the reverse.
    QStringList Lines() const;
    void SetLines(const QStringList& Value);

    TNotifyEvent OnChange;

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TFlatFrame* FFrame;
    bool FIndicateAsRequired = false;
};
