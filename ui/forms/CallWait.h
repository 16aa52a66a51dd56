#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QEvent;
class QObject;

// How the window shows the tasks that wait for the server (foundation/Task.h) and how the user's
// input meets them. While an action waits, its host (a page, a dialog) shows the busy cursor and
// refuses the user's input to itself: a press, a key, a turn of the wheel or a context menu is
// dropped with a beep (SystemBeep; once per run of wheel turns), never held for later; the rest of
// the window takes its input at once. A host that is hidden by the program (a page left, a dialog
// closed) ends its tasks first. Main thread.

// Installs the observer of waiting tasks; UninstallCallWait removes it. The application object's.
void InstallCallWait();
void UninstallCallWait();

// For the application object, before it delivers Event to Receiver: true when the event is the
// user's input to a host whose action waits, dropped here (with a beep). Ends the tasks of a
// widget that the program hides.
bool TakeTaskInput(QObject* Receiver, QEvent* Event);

// Button closes its dialog and acts while the dialog fills itself (TDialogFill): a click on it
// and the Esc key in the dialog pass then, and the dialog's closing ends the fill (the read's
// answer is dropped). While any other action of the dialog waits they are refused as all input.
void CloseActsWhileFilling(QWidget* Button);

// While it lives, the action of Dialog that waits is its fill (a read of what it shows). Scopes
// nest.
class TDialogFill
{
public:
    explicit TDialogFill(QWidget* Dialog);
    ~TDialogFill();
    TDialogFill(const TDialogFill&) = delete;
    TDialogFill& operator=(const TDialogFill&) = delete;

private:
    QPointer<QWidget> FDialog;
};

// An action waits now.
bool CallWaiting();

// Shows (true) or hides (false) what tells the user that the window waits for the server; called
// past half a second of an action's waiting and when no action waits any more. None: only the
// cursor tells.
void SetCallWaitIndicator(std::function<void(bool Waiting)> Show);
