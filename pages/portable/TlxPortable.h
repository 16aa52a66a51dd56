#pragma once
#include "console/LatestSend.h"
#include "foundation/Log.h"
#include "pages/portable/TlxPortableModel.h"
#include "pages/shared/PortableApplicationPage.h"

#include <deque>

class QLabel;
class QPushButton;
class TcrCheckBox;
class TcrComboEdit;
class TcrEdit;
class TcrStatusBar;
class TRegistryIniFile;

// The page "Přenosné aplikace": for one portable application of the server at a time, whether it
// is active on the portable server, its Android package (name, comment as the name's hint,
// version, upload time) with upload and delete, and its download list as a tree of folders,
// sections and tables with tri-state check boxes (a table is offered when checked) and the
// sections' default and read-only flags drawn as images that a press toggles. Every change goes
// to the server at once. The page loads when shown and when the connection changes; the tree's
// body layout is kept per application in a section below the page's. Rules and server calls
// live in TlxPortableModel; every failure is shown with MessageError and leaves the page usable.
// The active flag and the sections' flags send each change (TLatestSend): a click while the one
// before waits counts, and the last state always reaches the server. Main thread.
class TlxPortable : public TPortableApplicationPage
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxPortable";

    explicit TlxPortable(QWidget* Owner = nullptr);

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Přenosné aplikace"); }
    void DoOnShow() override;
    // Also the tree's body layout of the shown application.
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    TPortableNodeRec& Node(TVtNode Node) const;

    // The handlers of the controls (also what the tests press).
    void LicencesEdiChange() override;
    void ActiveEdiClick();
    // Asks for the package file, then UploadPackage.
    void ApkNameEdiButtonClick();
    // Asks for the version and comment of FileName's package, uploads it and loads the page.
    void UploadPackage(const QString& FileName);
    void ApkDeleteBtnClick();
    void RefreshBtnClick();
    // A check box of the tree changed.
    void TreeChecked(TVtNode Node);
    // A press on the first cell of Node, on the part Hit: the flags change at once and are sent
    // after those of the presses before.
    void TreeMouseDown(TVtNode Node, TPortableHit Hit);
    // The part of a node's first cell at Pos of the tree's viewport.
    TPortableHit HitAt(TVtNode Node, QPoint Pos) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The flags of one node that a press changed, to be sent.
    struct TFlagSend
    {
        quint64 Press = 0;  // the press, FPresses when it came
        QString LicName;
        quint64 Generation = 0;  // FTreeGeneration when the press came: Node belongs to that tree
        TVtNode Node;
        TPortableNodeRec Record;  // the node's flags as the press left them
        bool TurnsDefault = false;  // the press turned the node's Default over
        bool TurnsReadOnly = false;  // the press turned the node's ReadOnly over
    };

    void BuildTree();
    // Sends the flags the presses changed, in the order of the presses.
    void SendFlags();
    void DownloadListReload();
    // Shows the totals of FSums.
    void ShowTotals();
    void ClearTree();
    // Keeps the body layout of the tree shown (if any) under its application.
    void SaveTreeLayout(TCustomIniFile& Cfg);
    // The same in the page's settings, written to the settings file in one write that the
    // routine awaits off the window's thread; a write that fails throws ERegistryException with
    // the settings file's own text.
    void StoreTreeLayout();

    bool FLoaded = false;  // a download list was shown once
    bool FUpdate = false;  // the controls are being filled: their change events do nothing
    QString FTreeLicName;  // the application whose download list the tree shows
    // The totals of the tree shown, changed by each tick and press by the tables they touched.
    TlxPortableModel::TSums FSums;
    // The log of a download list that keeps coming unreadable.
    TLastingFailureLog FListFailures;

    TcrCheckBox* FActiveEdi = nullptr;
    QLabel* FLabel3 = nullptr;
    TcrComboEdit* FApkNameEdi = nullptr;
    QPushButton* FApkDeleteBtn = nullptr;
    QLabel* FLabel5 = nullptr;
    TcrEdit* FApkVersionEdi = nullptr;
    QLabel* FLabel4 = nullptr;
    TcrEdit* FApkUploadTimeEdi = nullptr;
    TcrStatusBar* FStatusBar = nullptr;
    QPushButton* FRefreshBtn = nullptr;

    TLatestSend FActiveSends {this, QStringLiteral("Aktivní")};  // for the application changed
    quint64 FActiveChanges = 0;  // how often the user changed the active flag
    std::deque<TFlagSend> FFlagSends;  // the flags that presses changed and that wait to be sent
    TLatestSend FFlagSender {this, QStringLiteral("Nastavení tabulek ke stažení")};
    quint64 FPresses = 0;  // how many presses changed flags
    quint64 FTreeGeneration = 0;  // how often the tree was emptied or built anew
};
