#pragma once
#include "console/soap/DeviceTypes.h"
#include "pages/shared/PortableApplicationPage.h"
#include "platform/vtree/VtNode.h"

#include <memory>

class QLabel;
class QPushButton;
class TVtNodeStore;

// The page "Přenosná zařízení": the portable devices registered with one portable application of
// the server, with their state, user and version data; the administrator allows or forbids a
// device, locks its user to it or frees it, and removes it. The page loads everything when shown
// and when the connection changes, and changes a device's row in place after a successful call;
// every failure is shown with MessageError and leaves the page usable. What it shows and asks
// comes from TlxSetupDevicesModel. Main thread.
class TlxSetupDevices : public TPortableApplicationPage
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupDevices";

    explicit TlxSetupDevices(QWidget* Owner = nullptr);

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Přenosná zařízení"); }
    // Loads the applications, then the devices of the chosen one, then the buttons and count.
    void DoOnShow() override;

    qint32 MaxPortableDevices() const { return FMaxPortableDevices; }
    // The device of a node of Tree.
    TDeviceRec& Device(TVtNode Node) const;

    // The handlers of the list and the buttons (also what the tests press).
    void LicencesEdiChange() override;
    void OnBtnClick();
    void OffBtnClick();
    void UserLockBtnClick();
    void DeleteBtnClick();

private:
    void BuildTree();
    void LoadApplications();
    void LoadDevices();
    // Empties the list; its rows are freed off the window's thread (FreeRows).
    void ClearRows();
    void FreeRows(std::unique_ptr<TVtNodeStore> Former);
    void UpdateButtons();
    // Sets the focused device's state on the server and, when it succeeded, in its row.
    void SetFocusedState(TDeviceState State);
    void HeaderClick(int Column, Qt::MouseButton Button);
    // The row of the device of that identifier; nil when the list has none.
    TVtNode FindDevice(const QString& DeviceId) const;

    qint32 FMaxPortableDevices = 0;  // the server's limit of devices; 0 or less: none shown
    // The allowed devices of the list, counted as it is made and changed with each row changed.
    int FAllowed = 0;

    QLabel* FActiveDevicesCountEdi = nullptr;
    QPushButton* FOnBtn = nullptr;
    QPushButton* FOffBtn = nullptr;
    QPushButton* FUserLockBtn = nullptr;
    QPushButton* FDeleteBtn = nullptr;
};
