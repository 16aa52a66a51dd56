#pragma once
#include <QString>
#include <QWidget>

class TCustomIniFile;

// The base of every page of the console. The main window is the only caller of the nine
// operations below; a page overrides those it needs. It calls DoOnCreate right after
// constructing a page and DoOnDestroy right before deleting it (a C++ base cannot reach the
// derived part from its own constructor or destructor). Main thread.
//
// What a page may rely on while it works. A page's own work is any of its handlers while a
// progress run is open, while a modal window is open (its dialog, a question, a file or folder
// picker, a plug-in's window), or while a TPageWork lives; the one-second timer keeps ticking
// through all of them (each pumps the event queue). The main window never calls DoOnShow,
// DoOnHide or DoOnUpdateControls on a page while work runs, and never reloads or switches it:
// what its tick would do to the page (the re-show after a lost or refused server, the re-show of
// a refilled connection list, the periodic DoOnUpdateControls) waits, and runs once at the first
// tick that finds no work (within a second of the work's end): one re-show, however often it was
// asked for, then DoOnUpdateControls.
//
// What may change under a working page. The tick still checks the live session, so Connected()
// may turn false between two steps of a run or while a dialog is open; calls through the session
// then fail at once with the "not connected" error, and calls through a proxy the work took
// earlier fail at once with the error that lost the session. The proxy object, the client
// identifier and the authentication string stay alive until the work returns (only a login,
// which the user cannot start meanwhile, replaces them). A handler that loops over a list it
// read before a dialog or a run copies what it needs first and, after each dialog or progress
// step, acts on a name or row only after checking that it is still there.
//
// Calls made in DoOnShow and DoOnUpdateControls end within kCallTimeoutPageReadMs; once one of
// them has failed on the transport, the others of that showing or tick fail at once with the same
// error, and at most one of their failures is shown as a message (the rest are logged). A page
// that does real server work there (a download) lengthens its calls with TControllerCallTimeout
// and the table's longer limit. After a tick whose call got no answer in time, the page's
// DoOnUpdateControls is left out for a number of ticks that grows while the time-outs go on.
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
    // Every tick of the one-second timer while the page is active, and after a confirmed login.
    virtual void DoOnUpdateControls() {}
};

// Marks the pages as at work while it lives, for work that the main window cannot see by itself:
// a plug-in's own window, an upload between its parts. Nestable. Main thread.
class TPageWork
{
public:
    TPageWork();
    ~TPageWork();
    TPageWork(const TPageWork&) = delete;
    TPageWork& operator=(const TPageWork&) = delete;
};

// True while a page's own work runs: a progress run is open, a modal window is open, or a
// TPageWork lives. Main thread.
bool PagesAtWork();
