#pragma once
#include <QString>
#include <QWidget>

class TCustomIniFile;

// The base of every page of the console. The main window is the only caller of the nine
// operations below; a page overrides those it needs. It calls DoOnCreate right after
// constructing a page and DoOnDestroy right before deleting it (a C++ base cannot reach the
// derived part from its own constructor or destructor). Main thread.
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
