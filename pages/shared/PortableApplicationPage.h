#pragma once
#include "console/TlxBaseSetupFrame.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TcrComboBox;
class TcrTreeView;
class TlxSession;

// The base of the pages that work on one portable application of the server at a time: the
// choice "Licence" of the portable applications, the chosen one's identifier kept in the page's
// settings ("ActiveLicName") with the header layout of the page's list, and a new load
// (DoOnShow) when the connection changed since the page last loaded. The page is a column of rows
// (FPageLayout) whose first row (FTopRow) begins with the choice; the page adds its own controls
// to both, builds its list (FTree) and handles a change of the choice (LicencesEdiChange). Main
// thread.
class TPortableApplicationPage : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    explicit TPortableApplicationPage(QWidget* Owner = nullptr);

    // Loads again when the connection changed since the last load.
    void DoOnUpdateControls() override;
    // "ActiveLicName" and the header layout of the list under the page's section.
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    const QString& ActiveLicName() const { return FActiveLicName; }
    TcrTreeView* Tree() const { return FTree; }

    // The user chose another application (also what the tests press).
    virtual void LicencesEdiChange() = 0;

protected:
    // The session the main window publishes; null without a main window.
    static const TlxSession* LiveSession();
    // Makes FTree, the page's list "Tree", in the page's design fonts with the shared pictures.
    void CreateTree();
    // Loads the server's applications through Session and adds the portable ones to the choice,
    // the kept one chosen when offered, else the first; ActiveLicName follows (empty when none is
    // offered). The choice's change handler does not run. False when the list did not come (the
    // failure shown): the choice and ActiveLicName stay as they were.
    bool OfferApplications(const TlxSession& Session);

    bool FConnected = false;  // the session's Connected as the content was last loaded
    QString FActiveLicName;  // the chosen application's identifier; kept in the settings
    QVBoxLayout* FPageLayout = nullptr;
    QHBoxLayout* FTopRow = nullptr;
    QLabel* FLabel1 = nullptr;
    TcrComboBox* FLicencesEdi = nullptr;
    TcrTreeView* FTree = nullptr;  // the page's list, built by the page
};
