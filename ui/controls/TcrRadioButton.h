#pragma once
#include "ui/controls/FlatControl.h"
#include "ui/style/NotifyEvent.h"

#include <QRadioButton>

// The flat radio button. Checking it (by the user or the program) unchecks every other radio
// button with the same GroupIndex on the same parent and fires OnClick; a click on a checked
// button changes nothing. Main thread only.
class TcrRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TcrRadioButton(QWidget* Parent = nullptr);
    explicit TcrRadioButton(const QString& Caption, QWidget* Parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }

    TNotifyEvent OnClick;

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& Pos) const override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void TurnSiblingsOff();

    int FGroupIndex = 0;
};
