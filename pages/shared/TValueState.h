#pragma once
#include "ui/style/NotifyEvent.h"

#include <QWidget>

// The picture that a setting-state lamp shows.
enum TValueButtonState { bsDisabled, bsDifferent, bsEquivalent, bsChanged };

// The setting-state lamp beside a setting that one editor shows merged over several client
// applications: whether the setting is available (Enabled), whether the applications hold the same
// value (Equivalent) and whether the administrator changed it since it was loaded (Changed). A
// left click toggles Changed by hand and then calls OnClick; setting Changed from code never calls
// OnClick. The lamp is 16 by 16 pixels and paints an 8 by 8 picture centred on its parent's
// background. Visible and Enabled are the lamp's own flags: they neither hide nor disable the
// widget. Main thread only.
class TValueState : public QWidget
{
    Q_OBJECT
public:
    explicit TValueState(QWidget* Parent = nullptr);

    bool Changed() const { return FChanged; }
    void SetChanged(bool Value);
    bool Equivalent() const { return FEquivalent; }
    void SetEquivalent(bool Value);
    // False: the lamp is not drawn (the widget stays where it is) and ignores clicks.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // False: the setting is not available; the lamp shows bsDisabled and ignores clicks.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Not Enabled: bsDisabled; else Changed: bsChanged; else Equivalent: bsEquivalent; else
    // bsDifferent.
    TValueButtonState ButtonState() const;

    // Called after a click toggled Changed.
    TNotifyEvent OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void Store(bool& Field, bool Value);

    bool FVisible = true;
    bool FEnabled = true;
    bool FChanged = false;
    bool FEquivalent = false;
};
