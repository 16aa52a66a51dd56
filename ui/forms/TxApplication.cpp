#include "ui/forms/TxApplication.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/HelpAsText.h"

TxApplication::TxApplication(int& Argc, char** Argv)
    : QApplication(Argc, Argv)
{
}

TxApplication* TxApplication::Instance()
{
    return qobject_cast<TxApplication*>(QCoreApplication::instance());
}

bool TxApplication::notify(QObject* Receiver, QEvent* Event)
{
    const TEventDelivery Delivery;
    if (ShowHelpAsText(Receiver, Event))
        return true;
    return QApplication::notify(Receiver, Event);
}
