#pragma once
#include "console/soap/DeviceTypes.h"
#include "platform/vtree/VtNode.h"

#include <QString>

#include <optional>

class TlxSession;

// What the page "Přenosná zařízení" shows and does, without the page: the device list document,
// the cells of the device list and its order, the state of the buttons and the count of allowed
// devices, and the four device operations. Each server call goes through the session, which shows
// a failure with MessageError. Main thread.
class TlxSetupDevicesModel
{
public:
    // The columns of the device list, in order.
    enum TColumn {
        dcState,
        dcDeviceId,
        dcDeviceName,
        dcUserName,
        dcFirstConnect,
        dcLastConnect,
        dcBindingIp,
        dcVersion,
        dcBuildTime,
        dcSystem,
        dcModel
    };
    static constexpr int kColumnCount = dcModel + 1;

    // The device list document as read.
    struct TDeviceList
    {
        TDeviceRecs Devices;  // in document order
        qint32 MaxPortableDevices = 0;  // the server's limit; 0 or less: none
        QString LeftOut;  // the message that tells the devices left out; empty when none was
    };

    // What the buttons allow for the focused device.
    struct TButtons
    {
        bool On = false;
        bool Off = false;
        bool UserLock = false;
        bool Delete = false;
    };

    // The label under the list.
    struct TCountLabel
    {
        QString Text;
        bool OverLimit = false;  // shown red
    };

    // Session is borrowed and must outlive the model.
    explicit TlxSetupDevicesModel(const TlxSession& Session);

    // The devices and the limit of a device list document: the children of its element
    // "devices" and its "max-portable-devices" (0 when missing). An empty document is an empty
    // list. A device whose identifier cannot be sent back (TLeftOutEntries) is left out alone.
    // Throws Exception for a document that does not load or, not empty, has no element "devices",
    // naming LicName, and EAnswerField for a value that does not fit its field (a state beyond a
    // byte, a limit beyond a 32-bit integer).
    static TDeviceList ReadDeviceList(const QString& Document, const QString& LicName);

    static TButtons Buttons(const TDeviceRec* Focused);
    // "Počet aktivních zařízení: " and the count of allowed devices, with " / " and the limit
    // when there is one; over the limit when there is one and the count exceeds it.
    static TCountLabel CountLabel(int AllowedCount, qint32 MaxPortableDevices);
    static int AllowedCount(const TDeviceRecs& Devices);

    static QString CellText(const TDeviceRec& Device, int Column);
    // The image of a cell: the state's in dcState (none for a state from outside the
    // enumeration), the lock's or 0 in dcUserName, none (-1) elsewhere.
    static int CellImage(const TDeviceRec& Device, int Column);
    // The order of two devices by a sortable column; 0 for the others.
    static int Compare(const TDeviceRec& Left, const TDeviceRec& Right, int Column);
    // Orders Devices by Column (Compare) in Direction, as the list sorts its rows: devices that
    // compare equal keep their order. Nothing for a column below 0. Any thread.
    static void SortDevices(TDeviceRecs& Devices, int Column, TVtSortDirection Direction);

    // The session's calls: nothing (the failure shown) or the result, true when it succeeded.
    // LoadDevices also shows a damaged document and gives nothing then; it asks for the list and
    // reads and sorts it (SortDevices by Column in Direction) on a call thread
    // (TlxSession::Fetch): a list at its bound takes seconds to read.
    std::optional<TDeviceList> LoadDevices(
        const QString& LicName, int Column, TVtSortDirection Direction) const;
    bool SetState(const QString& LicName, const QString& DeviceId, TDeviceState State) const;
    bool SetUserLock(const QString& LicName, const QString& DeviceId, bool Lock) const;
    bool Delete(const QString& LicName, const QString& DeviceId) const;

private:
    const TlxSession& FSession;
};
