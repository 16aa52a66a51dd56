#pragma once
#include "ui/controls/FlatControl.h"
#include "ui/style/NotifyEvent.h"

#include <QCheckBox>

// The flat check box. OnClick fires once per change of Checked: by a click or the keyboard, and
// also when the program sets Checked to a different state. A read-only check box cannot be
// changed by the user. Main thread only.
class TcrCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TcrCheckBox(QWidget* Parent = nullptr);
    explicit TcrCheckBox(const QString& Caption, QWidget* Parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    TNotifyEvent OnClick;

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& Pos) const override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    bool FReadOnly = false;
};
