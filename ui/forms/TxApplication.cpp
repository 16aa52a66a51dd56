#include "ui/forms/TxApplication.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/EscapedException.h"
#include "ui/forms/HelpAsText.h"

TxApplication::TxApplication(int& Argc, char** Argv)
    : QApplication(Argc, Argv)
{
    InstallCallWait();
}

TxApplication::~TxApplication()
{
    UninstallCallWait();
}

TxApplication* TxApplication::Instance()
{
    return qobject_cast<TxApplication*>(QCoreApplication::instance());
}

int TxApplication::exec()
{
    const TMainLoop Main;
    return QApplication::exec();
}

bool TxApplication::notify(QObject* Receiver, QEvent* Event)
{
    // Input to a host whose action waits for the server is refused (ui/forms/CallWait.h).
    if (TakeTaskInput(Receiver, Event))
        return true;
    // A top-level window hands what it gets on to its widgets (QWidgetWindow), each in a delivery
    // of its own.
    const TEventDelivery Delivery(Receiver && Receiver->isWindowType());
    // No exception may leave a handler into Qt, which would end the program for it.
    try {
        if (ShowHelpAsText(Receiver, Event))
            return true;
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ReportEscapedException(std::current_exception());
        return false;
    }
}
