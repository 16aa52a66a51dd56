#include "ui/style/WaitInput.h"

#include <QWidget>

namespace {

// The dynamic property that holds a control's TWaitInput.
constexpr char kWaitInputProperty[] = "lumerixWaitInput";

}  // namespace

void SetWaitInput(QWidget* Control, TWaitInput Taking)
{
    Control->setProperty(kWaitInputProperty, int(Taking));
}

TWaitInput WaitInputOf(const QWidget* Widget)
{
    for (const QWidget* Each = Widget; Each;) {
        const QVariant Taking = Each->property(kWaitInputProperty);
        if (Taking.isValid())
            return TWaitInput(Taking.toInt());
        // A pop-up window (a combo box's list) belongs to the control that opened it; any other
        // window ends the search.
        if (Each->isWindow() && Each->windowType() != Qt::Popup)
            break;
        Each = Each->parentWidget();
    }
    return wiDropped;
}
