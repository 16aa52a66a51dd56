/*
 * Implements the device page's model: it reads the server's device list document into records and
 * supplies the cells, images and order the list uses. It also decides which buttons are enabled,
 * builds the count label, and makes the three server changes. LoadDevices fetches through the
 * session, then reads and sorts inside the fetch, so the page can take the rows in the header's
 * order as they come. SetState, SetUserLock and Delete each wrap one controller call in
 * FSession.Call and return whether it succeeded. The static helpers need no session; the page's
 * tree callbacks call them for each cell and comparison.
 */
#include "pages/devices/TlxSetupDevicesModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "console/soap/AnswerFields.h"
#include "console/soap/EnumNames.h"
#include "console/soap/LumerixCodecs.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/XmlDocument.h"

#include <algorithm>
#include <limits>

namespace {

// One second expressed in days, used as the tolerance when comparing connection times.
constexpr double kOneSecond = 1.0 / 86400;

QString TimeText(TDateTime Value)
{
    // A time of 0 or less shows as an empty cell instead of a date.
    return Value.Value > 0 ? DateTimeToStr(Value) : QString();
}

}  // namespace

TlxSetupDevicesModel::TlxSetupDevicesModel(const TlxSession& Session)
    : FSession(Session)
{
}

TlxSetupDevicesModel::TDeviceList TlxSetupDevicesModel::ReadDeviceList(
    const QString& Document, const QString& LicName)
{
    // For LicName "X" this gives "DeviceList (X)", which names the read in DecodeAnswer and in the
    // left-out message.
    const QString Operation = QStringLiteral("DeviceList (%1)").arg(LicName);
    // An empty answer (or none, nil) is an empty list.
    if (Document.isEmpty())
        return TDeviceList();
    const auto Xml = TXmlDocument::Create(QString());
    // A document that fails to load, has no root or has no "devices" element all end in the same
    // exception; Root is kept so the limit can be read from it below.
    const auto Root = Xml->LoadFromXml(Document, false) ? Xml->GetDocumentElement() : nullptr;
    const auto Devices = Root ? Root->Find(QStringLiteral("devices")) : nullptr;
    if (!Devices)
        throw Exception(QStringLiteral("Seznam zařízení aplikace %1 poslaný serverem je poškozený.")
                            .arg(LicName));
    return DecodeAnswer(Operation, [&] {
        TDeviceList List;
        TLeftOutEntries LeftOut(Operation);
        for (TDeviceRec& Device : DeviceListFromXml(*Devices)) {
            // A device refused for its DeviceId is dropped alone; the rest of the list still
            // loads, and the gathered message travels in List.LeftOut.
            if (!LeftOut.Refused(QStringLiteral("DeviceId"), Device.DeviceId))
                List.Devices.append(std::move(Device));
        }
        List.MaxPortableDevices = ReadIntegerField(*Root, QStringLiteral("max-portable-devices"), 0);
        List.LeftOut = LeftOut.Message();
        return List;
    });
}

TlxSetupDevicesModel::TButtons TlxSetupDevicesModel::Buttons(const TDeviceRec* Focused)
{
    if (!Focused)
        return {};
    // With no focus every button is disabled. A waiting device gets both On and Off; lock and
    // delete are enabled for any focused device.
    return {Focused->State != dsOn, Focused->State != dsOff, true, true};
}

TlxSetupDevicesModel::TCountLabel TlxSetupDevicesModel::CountLabel(
    int AllowedCount, qint32 MaxPortableDevices)
{
    TCountLabel Label;
    Label.Text = QStringLiteral("Počet aktivních zařízení: %1").arg(AllowedCount);
    // With 5 allowed and a limit of 4 the text ends "5 / 4" and OverLimit is set; with a limit of
    // 0 it ends "5" and can never be over the limit.
    if (MaxPortableDevices > 0) {
        Label.Text += QStringLiteral(" / %1").arg(MaxPortableDevices);
        Label.OverLimit = AllowedCount > MaxPortableDevices;
    }
    return Label;
}

int TlxSetupDevicesModel::AllowedCount(const TDeviceRecs& Devices)
{
    return int(std::count_if(Devices.cbegin(), Devices.cend(),
        [](const TDeviceRec& Device) { return Device.State == dsOn; }));
}

QString TlxSetupDevicesModel::CellText(const TDeviceRec& Device, int Column)
{
    switch (Column) {
    case dcState:
        return CaptionText(DeviceStateCaptions, Device.State);
    case dcDeviceId:
        return Device.DeviceId;
    case dcDeviceName:
        return Device.DeviceName;
    case dcUserName:
        return Device.UserName;
    case dcFirstConnect:
        return TimeText(Device.FirstConnectTime);
    case dcLastConnect:
        return TimeText(Device.LastConnectTime);
    case dcBindingIp:
        return Device.BindingIp;
    case dcVersion:
        return Device.VersionInfo;
    case dcBuildTime:
        return TimeText(Device.BuildTime);
    case dcSystem:
        return Device.SystemInfo;
    case dcModel:
        return Device.ModelInfo;
    default:
        return QString();
    }
}

int TlxSetupDevicesModel::CellImage(const TDeviceRec& Device, int Column)
{
    // 279, 199 and 202 are the same image indices the page's lock, On and Off buttons use, so a
    // cell matches its button.
    if (Column == dcUserName)
        return Device.UserLock ? 279 : 0;
    if (Column != dcState)
        return -1;
    switch (Device.State) {
    case dsOn:
        return 199;
    case dsOff:
        return 202;
    case dsWaiting:
        return 200;
    default:
        return -1;
    }
}

int TlxSetupDevicesModel::Compare(const TDeviceRec& Left, const TDeviceRec& Right, int Column)
{
    switch (Column) {
    case dcDeviceId:
        return CompareText(Left.DeviceId, Right.DeviceId);
    case dcDeviceName:
        return AnsiCompareText(Left.DeviceName, Right.DeviceName);
    case dcUserName:
        return AnsiCompareText(Left.UserName, Right.UserName);
    case dcFirstConnect:
        // Times less than a second apart compare equal, so the stable sort keeps their read order.
        return CompareFloat(Left.FirstConnectTime.Value, Right.FirstConnectTime.Value, kOneSecond);
    case dcLastConnect:
        return CompareFloat(Left.LastConnectTime.Value, Right.LastConnectTime.Value, kOneSecond);
    default:
        // Unsortable columns compare equal, which leaves the stable sort's order untouched.
        return 0;
    }
}

void TlxSetupDevicesModel::SortDevices(TDeviceRecs& Devices, int Column, TVtSortDirection Direction)
{
    // A column below 0 means the header has no sort column, so the document order stays.
    if (Column < 0)
        return;
    std::stable_sort(Devices.begin(), Devices.end(), [Column, Direction](const TDeviceRec& Left, const TDeviceRec& Right) {
        const int Result = Compare(Left, Right, Column);
        // Descending flips the test instead of swapping the arguments, so equal devices keep their
        // order in both directions.
        return Direction == sdAscending ? Result < 0 : Result > 0;
    });
}

std::optional<TlxSetupDevicesModel::TDeviceList> TlxSetupDevicesModel::LoadDevices(
    const QString& LicName, int Column, TVtSortDirection Direction) const
{
    std::optional<TDeviceList> List;
    TlxSession::Guarded([&] {
        List = FSession.Fetch([LicName, Column, Direction](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
            TDeviceList Read = ReadDeviceList(Lumerix.DeviceList(ClientId, Auth, LicName), LicName);
            SortDevices(Read.Devices, Column, Direction);
            return Read;
        });
    });
    // The left-out message is shown only when a list arrived; after a failure there is nothing to
    // report.
    if (List)
        TellLeftOut(List->LeftOut);
    return List;
}

bool TlxSetupDevicesModel::SetState(
    const QString& LicName, const QString& DeviceId, TDeviceState State) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.SetDeviceState(ClientId, Auth, LicName, DeviceId, State);
    });
}

bool TlxSetupDevicesModel::SetUserLock(
    const QString& LicName, const QString& DeviceId, bool Lock) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.SetDeviceUserLock(ClientId, Auth, LicName, DeviceId, Lock);
    });
}

bool TlxSetupDevicesModel::Delete(const QString& LicName, const QString& DeviceId) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.DeviceDelete(ClientId, Auth, LicName, DeviceId);
    });
}
