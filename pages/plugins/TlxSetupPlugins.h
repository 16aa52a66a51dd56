#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "foundation/Markup.h"
#include "pages/plugins/list/PluginList.h"

class QSplitter;
class QToolButton;
class TcrMemo;
class TcrTreeView;

// The page "Zásuvné moduly": the server's plug-ins, reloaded every second while the page is
// active, with their start and stop, automatic start, a new search for plug-ins, the descriptive
// text of the focused plug-in, and, over the direct local connection only, the plug-in's own
// set-up module (RunPluginSetup). Main thread.
class TlxSetupPlugins : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupPlugins";
    // The images of an active and of an inactive plug-in, and of the set-up button.
    static constexpr int kActiveImage = 199;
    static constexpr int kInactiveImage = 202;
    static constexpr int kSetupImage = 72;

    explicit TlxSetupPlugins(QWidget* Owner = nullptr);

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Zásuvné moduly"); }
    void DoOnCreate() override { FUpdate = true; }
    void DoOnDestroy() override { FUpdate = false; }
    // Reloads the list and shows the focused plug-in.
    void DoOnShow() override;
    // Empties the page while not connected.
    void DoOnUpdateControls() override;
    // While no start or stop is under way: the list and the focused plug-in's text, once a second.
    TPollFetch DoOnPoll() override;
    // The panel's height ("PluginPanel.Height", 120 by default) and the tree's layout.
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // The folder the set-up modules are loaded from (PluginModuleFolder unless a test sets one).
    void SetModuleFolder(const QString& Folder) { FModuleFolder = Folder; }

    TcrTreeView* PluginTree() const { return FTree; }
    // The plug-in of the focused row; null without one.
    const TPluginItem* FocusedPlugin() const;

    // The handlers of the buttons (and of a double click on a row for the set-up).
    void PluginRunBtnClick();
    void PluginAutoRunBtnClick();
    void PluginSetupBtnClick();
    void sbtRefreshClick();

private:
    void LoadPlugins();
    // The list's answer: Text as it came, Plugins as read when it differs from the list shown;
    // Failure instead when the list could not be asked or read.
    void ShowPlugins(const QString& Text, std::vector<TPluginItem> Plugins, const TMarkup& Failure);
    // The buttons and the text of the focused plug-in, as the server tells it now.
    void ShowFocusedPlugin();
    // The buttons for the focused plug-in; false when there is none to tell of.
    bool ShowPluginButtons();
    void ClearTree();

    bool FUpdate = false;
    bool FLoading = false;  // LoadPlugins is filling the tree: focus changes show nothing
    // The list document whose rows the tree shows as they came; empty once a row was changed
    // otherwise, or the tree was filled only in part.
    QString FShownList;
    QString FModuleFolder;
    TcrTreeView* FTree = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FPluginPanel = nullptr;
    TcrMemo* FPluginInfo = nullptr;
    QToolButton* FRunBtn = nullptr;
    QToolButton* FAutoRunBtn = nullptr;
    QToolButton* FSetupBtn = nullptr;
    QToolButton* FRefreshBtn = nullptr;
};
