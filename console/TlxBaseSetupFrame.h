#pragma once
#include "console/soap/LumerixController.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TCustomIniFile;

// What a page does on the window's thread with the answer of its poll (TlxBaseSetupFrame::DoOnPoll).
using TPollApply = std::function<void()>;
// A page's poll: asks the server on the call thread, off the window's thread, and decodes the
// answer there. It touches nothing of the page and returns what the page then does with the answer
// (also with a failure it caught), or throws.
using TPollFetch
    = std::function<TPollApply(LumerixController& Lumerix, TCID ClientId, const QString& Auth)>;

// The base of every page of the console. The main window is the only caller of the nine
// operations below; a page overrides those it needs. It calls DoOnCreate right after
// constructing a page and DoOnDestroy right before deleting it (a C++ base cannot reach the
// derived part from its own constructor or destructor). Main thread.
//
// What a page may rely on while it works. The main window runs DoOnShow, the re-show and the
// tick's DoOnUpdateControls and DoOnPoll as tasks of the page (foundation/Task.h), and the page's
// handlers run as its actions (TlxSession::Act): a call waits inside its task, off the window's
// thread, and the window's loop goes on meanwhile. The one-second tick checks the live session
// beside whatever waits (a call, a dialog, a question, a progress run); the page's own tick work
// follows the check only when none of the page's work is under way. What its tick would do to the
// page meanwhile (the re-show after a lost or refused server, the re-show of a refilled connection
// list) runs once the page's work has ended: one re-show, however often it was asked for.
//
// What may change under a working page. The session may be lost between two steps of a run or
// while a dialog is open; calls through the session then fail at once with the "not connected"
// error, and calls through a proxy the work took earlier fail at once with the error that lost the
// session. The proxy object, the client identifier and the authentication string stay alive until
// the work returns. A handler that loops over a list it read before a dialog or a run copies what
// it needs first and, after each dialog, call or progress step, acts on a name or row only after
// checking that it is still there.
//
// A call waits as long as its operation's kind allows (ControllerFactory.h). One handler, with
// everything it opens, asks a silent server once: after a
// call failed on the transport, the handler's later calls fail at once (EControllerCallSkipped,
// logged rather than shown by TlxSession). A showing or a tick is such a piece of work of its own,
// and at most one of its failures is shown as a message (the rest are logged). A failure of a
// page's showing or tick that lasts is shown once: later ones log their messages and the
// connection list shows the failure, until one succeeds.
//
// What the user may do meanwhile. While a task of the page waits, the page shows the busy cursor
// and refuses input to itself with a beep (ui/forms/CallWait.h); the window's own controls (the
// navigation bar, the connection bar, closing) act at once and end the page's tasks: a call under
// way and every later one of the task fails at once with ECallDropped and its messages are only
// logged (an action already sent goes on by itself on the server; it is never sent again). The
// page is shown again before its next tick when it is still the active one.
class TlxBaseSetupFrame : public QWidget
{
    Q_OBJECT
public:
    // Names the page "Frame" and a number unique to the instance, gives it its own font (Segoe UI
    // 10 pt or the nearest the system has), parents it to Owner (when given) and hides it.
    explicit TlxBaseSetupFrame(QWidget* Owner = nullptr);

    // The page's class name: the default caption and the page's settings section.
    virtual QString ClassName() const;

    virtual void DoOnCreate() {}
    virtual void DoOnDestroy() {}
    // The page has become the visible page, or the connection list was refilled while it is.
    // May run several times in a row and before LoadConfiguration.
    virtual void DoOnShow() {}
    // Before the page is hidden by a page switch and before each re-show.
    virtual void DoOnHide() {}
    // The caption of the page's navigation item.
    virtual QString Caption() const { return ClassName(); }
    virtual void LoadConfiguration(TCustomIniFile& Cfg);
    virtual void SaveConfiguration(TCustomIniFile& Cfg);
    // Asked before the console closes; leaving CanClose false keeps it open.
    virtual void DoOnPelkorClose(bool& CanClose) { CanClose = true; }
    // What the page's action under way has still to do, one name each for the user (the clients
    // a halt has not reached yet); empty: the action is named as a whole. The close names these.
    virtual QStringList UnfinishedSteps() const { return {}; }
    // Every tick of the one-second timer while the page is active, and after a confirmed login.
    virtual void DoOnUpdateControls() {}
    // The page's poll, right after DoOnUpdateControls of a tick while connected (none: nothing to
    // ask). Fetch runs on the call thread; what it returns runs on the window's thread at the
    // outermost loop, while the page is still the active page and nothing was re-shown, logged in
    // or called from the window's thread since the tick; otherwise the answer is dropped. A poll
    // under way holds the next ticks back. What Fetch throws is shown as the tick's failure.
    virtual TPollFetch DoOnPoll() { return nullptr; }
};
