#pragma once
#include <QApplication>

// The application object of the console and of every test that drives its windows. Besides
// QApplication's work it counts each event it delivers while the event's handlers run
// (TEventDelivery), so that the console can tell an outermost delivery (from the main window's
// own event loop) from one nested inside another event's handler (EventDeliveryDepth). Main
// thread; events delivered on other threads are counted on theirs.
class TxApplication : public QApplication
{
    Q_OBJECT
public:
    TxApplication(int& Argc, char** Argv);

    // The running application object when it is a TxApplication; null otherwise.
    static TxApplication* Instance();

    bool notify(QObject* Receiver, QEvent* Event) override;
};
