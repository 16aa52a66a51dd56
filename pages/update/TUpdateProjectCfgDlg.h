#pragma once
#include "pages/update/UpdateTypes.h"
#include "ui/forms/TxForm.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TcrTreeView;

// The text the password box shows for a stored password.
inline const QString kUpdatePasswordMask = QStringLiteral("*****");

// The hash stored for the password box's Text: the stored Hash while the box still shows the
// mask, otherwise the ELF hash of the text (0 for an empty text: no password).
std::uint32_t UpdatePasswordHash(const QString& Text, std::uint32_t Hash);
// The row of Proxies with the proxy name Proxy (letter case ignored); -1 for none.
int UpdateProxyIndex(const TProxyPaths& Proxies, const QString& Proxy);
// Appends the Found directories whose proxy names Proxies does not hold yet; the number added.
int MergeDetectedProxies(TProxyPaths& Proxies, const TProxyPaths& Found);

// "Aktualizace - nastavení  projektu": edits one update project's configuration, for a new
// project and for an existing one (whose name and mode stay). The caller sends the result; the
// dialog reads the database list and lets the server detect proxy directories. Main thread.
class TUpdateProjectCfgDlg : public TxForm
{
    Q_OBJECT
public:
    // Shows the dialog modally over the main window's session; on OK Cfg takes the edited
    // configuration and the result is true. DisableClient: client mode may not be chosen.
    static bool Execute(const QString& Root, bool DisableClient, TUpdateProjectCfg& Cfg);

    TUpdateProjectCfgDlg(const QString& Root, bool DisableClient, const TUpdateProjectCfg& Cfg, QWidget* Owner = nullptr);
    ~TUpdateProjectCfgDlg() override;

    const TUpdateProjectCfg& Cfg() const { return FCfg; }
    // The list's text of a proxy directory's folder: relative to the root.
    QString ProxyDirText(const TProxyPath& Proxy) const;

    // The checks of OK and the storing; the dialog stays open after a failed check.
    void OkBtnClick();
    void AddProxyBtnClick();
    void EditProxyBtnClick();
    void DeleteProxyBtnClick();
    void DetectBtnClick();

private:
    void ShowPages();
    void ShowProxies(int Focus);
    int FocusedProxy() const;
    void UpdateProxyButtons();

    QString FRoot;
    TUpdateProjectCfg FCfg;
    bool FDisableClient = false;
    TProxyPaths FProxies;
    QTabWidget* FPages = nullptr;
    QCheckBox* FActiveChk = nullptr;
    QRadioButton* FClientRb = nullptr;
    QRadioButton* FServerRb = nullptr;
    QLineEdit* FNameEdi = nullptr;
    QLineEdit* FPasswordEdi = nullptr;
    QComboBox* FDatabaseCbx = nullptr;
    QLineEdit* FAddressEdi = nullptr;
    QSpinBox* FPortEdi = nullptr;
    QComboBox* FTimeoutCbx = nullptr;
    QTimeEdit* FIntervalEdi = nullptr;
    QRadioButton* FManualRb = nullptr;
    QRadioButton* FAtTimeRb = nullptr;
    QRadioButton* FImmediateRb = nullptr;
    QTimeEdit* FInstallTimeEdi = nullptr;
    TcrTreeView* FProxyList = nullptr;
    QPushButton* FAddProxyBtn = nullptr;
    QPushButton* FEditProxyBtn = nullptr;
    QPushButton* FDeleteProxyBtn = nullptr;
    QPushButton* FDetectBtn = nullptr;
    QPlainTextEdit* FCommentEdi = nullptr;
};
