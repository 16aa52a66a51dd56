#pragma once
#include <QApplication>

// The application object of the console and of every test that drives its windows. Besides
// QApplication's work it counts each event it delivers while the event's handlers run
// (TEventDelivery), so that the console can tell an outermost delivery (one user action, one tick
// of a timer) from one nested inside another event's handler (foundation/EventDelivery.h). An
// event delivered to a top-level window (QWindow) is handed on by the window to its widget, as a
// display's input arrives: that delivery is a forwarding and the widget's is the user's action.
// While an action of a page or a dialog waits for the server, the user's input to it is refused
// (ui/forms/CallWait.h): the application object installs that. An exception that escapes an event's handler stops here (ReportEscapedException): it never reaches
// Qt, which would end the program. Main thread; events delivered on other threads are counted on
// theirs.
class TxApplication : public QApplication
{
    Q_OBJECT
public:
    TxApplication(int& Argc, char** Argv);
    ~TxApplication() override;

    // The running application object when it is a TxApplication; null otherwise.
    static TxApplication* Instance();

    // QApplication::exec as the main event loop (TMainLoop): the loops opened inside it count as
    // nested.
    static int exec();

    bool notify(QObject* Receiver, QEvent* Event) override;
};
