#pragma once
#include "console/soap/LumerixTypes.h"
#include "ui/forms/TxForm.h"

class QLabel;
class QToolButton;
class TcrCheckBox;
class TcrEdit;

// "Nastavení připojení pomocí SSL protokolu": edits an SSL settings record in memory; makes no
// server call. The password box never holds the stored password: it shows the mask "*****" for
// one, and the mask on OK keeps it. Settings in use are checked before OK is accepted
// (CheckSSLConfig). Keeps its placement as every TxForm does (no field texts). Main thread.
class TSSLConfig : public TxForm
{
    Q_OBJECT

public:
    // True when the user confirmed with OK; Cfg then holds the edited values (DirectSSLUrl is
    // never touched). Otherwise Cfg stays as it was.
    static bool Execute(TSSLSettings& Cfg, QWidget* Owner = nullptr);

    explicit TSSLConfig(QWidget* Owner = nullptr);

    void Load(const TSSLSettings& Cfg);
    // Writes the boxes into Cfg.
    void Store(TSSLSettings& Cfg) const;

    void chbSSLOptionsClick();
    void btnOpenDialogPEMClick();
    void btnOpenDialogTXTClick();
    void btnSSLPasswordViewClick();
    void OkBtnClick();

private:
    // Lets the user pick a file for Edit with an open dialog.
    void PickFile(TcrEdit* Edit, const QString& Title, const QString& Filter);

    TcrCheckBox* FchbSSLOptions;
    QLabel* FlblSSLCertificate;
    TcrEdit* FedtSSLCertificate;
    QToolButton* FbtnOpenDialogPEM;
    QLabel* FlblSSLPrivateKey;
    TcrEdit* FedtSSLPrivateKey;
    QToolButton* FbtnOpenDialogTXT;
    QLabel* FlblSSLPassword;
    TcrEdit* FedtSSLPassword;
    QToolButton* FbtnSSLPasswordView;
    QToolButton* FOkBtn;
    QToolButton* FCancelBtn;
};
