/*
 * Tests the devices page model. The static functions are checked directly: choosing a portable
 * application from the licences, reading the server's device-list XML with its limit, the
 * active-count label, button enabling, and the formatting and ordering of cells. The last test
 * takes a session from the page fixture against a test server. It edits that server's state
 * mid-test so that failures show up as entries in the fixture's message list.
 */
#include "pages/devices/TlxSetupDevicesModel.h"

#include "console/soap/AnswerFields.h"
#include "foundation/Exception.h"
#include "pages/shared/PortableApplications.h"
#include "tests/pages/PageFixture.h"

namespace {

using TModel = TlxSetupDevicesModel;

TEST(DevicesModel, OffersPortableApplicationsAndChoosesTheStoredOne)
{
    // UZEMNI_PLAN carries only apIMap, so it must never be offered. VODA and voda differ only in
    // case, which gives the stored-name match two candidates.
    const QList<TLicenceItem> Licences = {
        {QStringLiteral("MESTO"), {apMap, apPortable}},
        {QStringLiteral("UZEMNI_PLAN"), {apIMap}},
        {QStringLiteral("VODA"), {apPortable, apMobile}},
        {QStringLiteral("voda"), {apPortable}},
    };
    struct TCase
    {
        const char* Name;
        QList<TLicenceItem> Licences;
        QString Stored;
        int Selected;
        QString Active;
    };
    // Indexes count only offered names: MESTO, VODA, voda. Stored "Voda" matches both 1 and 2, and
    // the later one gives 2. A stored name that is not offered, or none at all, falls back to 0. A
    // list without any portable application gives -1 and an empty active name.
    const TCase Cases[] = {
        {"stored, matched ignoring case; the last match wins", Licences, QStringLiteral("Voda"), 2,
            QStringLiteral("voda")},
        {"stored and offered once", Licences.mid(0, 3), QStringLiteral("VODA"), 1,
            QStringLiteral("VODA")},
        {"stored but no longer offered", Licences, QStringLiteral("LESY"), 0,
            QStringLiteral("MESTO")},
        {"nothing stored", Licences, QString(), 0, QStringLiteral("MESTO")},
        {"no portable application", {Licences[1]}, QStringLiteral("MESTO"), -1, QString()},
        {"an empty list", {}, QStringLiteral("MESTO"), -1, QString()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TPortableApplicationChoice Choice = ChoosePortableApplication(Case.Licences, Case.Stored);
        // Every offered name is checked, so a non-portable licence slipping into the list fails
        // each case.
        for (const QString& Name : Choice.LicNames)
            EXPECT_NE(Name, QStringLiteral("UZEMNI_PLAN"));
        EXPECT_EQ(Choice.Selected, Case.Selected);
        EXPECT_EQ(Choice.ActiveLicName, Case.Active);
    }
}

TEST(DevicesModel, ReadsTheDevicesAndTheLimit)
{
    // The second device sits in an element named x and is still read, so any child of DEVICES
    // counts as a device. Its State 2 becomes dsWaiting, while 1 becomes dsOff.
    const TModel::TDeviceList List = TModel::ReadDeviceList(
        QStringLiteral("<?xml "
                       "version=\"1.0\"?><DeviceList><DEVICES><Device><State>1</"
                       "State><DeviceId>A-1</DeviceId></Device>"
                       "<x><State>2</State><UserLock>true</UserLock></x></DEVICES>"
                       "<Max-Portable-Devices>4</Max-Portable-Devices></DeviceList>"),
        QStringLiteral("MESTO"));
    ASSERT_EQ(List.Devices.size(), 2);
    EXPECT_EQ(List.Devices[0].State, dsOff);
    EXPECT_EQ(List.Devices[0].DeviceId, QStringLiteral("A-1"));
    EXPECT_EQ(List.Devices[1].State, dsWaiting);
    EXPECT_TRUE(List.Devices[1].UserLock);
    EXPECT_EQ(List.MaxPortableDevices, 4);

    struct TCase
    {
        const char* Limit;
        qint32 Read;
    };
    const auto Read = [](const char* Limit) {
        return TModel::ReadDeviceList(
            QStringLiteral("<?xml version=\"1.0\"?><d><devices/>%1</d>").arg(QLatin1String(Limit)), QString());
    };
    // A missing limit element reads as 0. A negative value is kept as given, not clamped.
    EXPECT_EQ(Read("").MaxPortableDevices, 0);
    EXPECT_EQ(Read("<max-portable-devices>-1</max-portable-devices>").MaxPortableDevices, -1);
    // A limit that is no 32-bit integer is refused, not dropped.
    for (const char* Refused : {"<max-portable-devices>x</max-portable-devices>",
             "<max-portable-devices>4294967298</max-portable-devices>"}) {
        SCOPED_TRACE(Refused);
        EXPECT_THROW(Read(Refused), EAnswerField);
    }
}

// An empty answer (the server's none, or nil) is an empty list, nothing told.
TEST(DevicesModel, AnEmptyAnswerIsAnEmptyList)
{
    const TModel::TDeviceList List = TModel::ReadDeviceList(QString(), QStringLiteral("VODA"));
    EXPECT_TRUE(List.Devices.isEmpty());
    EXPECT_EQ(List.MaxPortableDevices, 0);
    EXPECT_TRUE(List.LeftOut.isEmpty());
}

TEST(DevicesModel, RefusesADamagedDocument)
{
    // The three inputs are XML cut off mid-element, text that is no XML, and a device outside any
    // devices element. Each must raise the same message, naming the application passed as the
    // second argument.
    for (const char* Document : {"<?xml version=\"1.0\"?><DeviceList><devices><device>",
             "no document", "<?xml version=\"1.0\"?><DeviceList><device/></DeviceList>"}) {
        SCOPED_TRACE(Document);
        try {
            TModel::ReadDeviceList(QString::fromUtf8(Document), QStringLiteral("VODA"));
            // Reached only if no exception was thrown, so a read that quietly returns counts as a
            // failure.
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(),
                QStringLiteral("Seznam zařízení aplikace VODA poslaný serverem je poškozený."));
        }
    }
}

TEST(DevicesModel, CountLabelShowsTheLimitAndGoesRedOverIt)
{
    struct TCase
    {
        int Allowed;
        qint32 Max;
        const char* Text;
        bool Red;
    };
    // A limit of zero or below means no limit: only the count is shown and it is never red. Red
    // means strictly over, so 3 / 2 is red but 2 / 2 is not.
    const TCase Cases[] = {
        {3, 0, "Počet aktivních zařízení: 3", false},
        {3, -5, "Počet aktivních zařízení: 3", false},
        {3, 2, "Počet aktivních zařízení: 3 / 2", true},
        {2, 2, "Počet aktivních zařízení: 2 / 2", false},
        {0, 3, "Počet aktivních zařízení: 0 / 3", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TModel::TCountLabel Label = TModel::CountLabel(Case.Allowed, Case.Max);
        EXPECT_EQ(Label.Text, QString::fromUtf8(Case.Text));
        EXPECT_EQ(Label.OverLimit, Case.Red);
    }
}

TEST(DevicesModel, ButtonsFollowTheFocusedDevicesState)
{
    // With no focused device, both UserLock and Delete stay disabled.
    EXPECT_FALSE(TModel::Buttons(nullptr).UserLock || TModel::Buttons(nullptr).Delete);
    TDeviceRec Device;
    // State 9 is unknown, so it equals neither dsOn nor dsOff and enables both On and Off.
    for (const TDeviceState State : {dsOn, dsOff, dsWaiting, TDeviceState(9)}) {
        SCOPED_TRACE(int(State));
        Device.State = State;
        const TModel::TButtons Buttons = TModel::Buttons(&Device);
        EXPECT_EQ(Buttons.On, State != dsOn);
        EXPECT_EQ(Buttons.Off, State != dsOff);
        EXPECT_TRUE(Buttons.UserLock && Buttons.Delete);
    }
}

TEST(DevicesModel, CellsImagesAndOrder)
{
    TDeviceRec Device;
    Device.State = TDeviceState(7);  // a state this console does not know
    Device.UserLock = true;
    // An unknown state is shown as its number in parentheses with no image. A user lock puts image
    // 279 on the user-name cell. Unset build and first-connect times give empty cells.
    EXPECT_EQ(TModel::CellText(Device, TModel::dcState), QStringLiteral("(7)"));
    EXPECT_EQ(TModel::CellImage(Device, TModel::dcState), -1);
    EXPECT_EQ(TModel::CellImage(Device, TModel::dcUserName), 279);
    EXPECT_TRUE(TModel::CellText(Device, TModel::dcBuildTime).isEmpty());
    EXPECT_TRUE(TModel::CellText(Device, TModel::dcFirstConnect).isEmpty());
    Device.State = dsWaiting;
    Device.UserLock = false;
    Device.BuildTime = EncodeDateTime(2024, 3, 18, 14, 25, 0, 0);
    EXPECT_EQ(TModel::CellText(Device, TModel::dcState), DeviceStateCaptions[dsWaiting]);
    EXPECT_EQ(TModel::CellImage(Device, TModel::dcState), 200);
    EXPECT_EQ(TModel::CellImage(Device, TModel::dcUserName), 0);
    EXPECT_EQ(TModel::CellText(Device, TModel::dcBuildTime), DateTimeToStr(Device.BuildTime));

    TDeviceRec Other = Device;
    Device.DeviceId = QStringLiteral("ab-1");
    Other.DeviceId = QStringLiteral("AB-2");
    // Case is ignored here: "ab-1" orders before "AB-2" although 'a' has a higher code than 'A'.
    EXPECT_LT(TModel::Compare(Device, Other, TModel::dcDeviceId), 0);
    Device.UserName = QStringLiteral("čermák");
    Other.UserName = QStringLiteral("Dvořák");
    // č orders before D, which a plain code-point comparison would not give, since č has the
    // higher code.
    EXPECT_LT(TModel::Compare(Device, Other, TModel::dcUserName), 0);
    Device.LastConnectTime = EncodeDateTime(2024, 3, 1, 8, 0, 0, 0);
    Other.LastConnectTime = EncodeDateTime(2024, 3, 1, 8, 0, 0, 500);
    EXPECT_EQ(TModel::Compare(Device, Other, TModel::dcLastConnect), 0);  // within a second
    // Two seconds apart is beyond the one-second tolerance, so the earlier time orders first.
    Other.LastConnectTime = EncodeDateTime(2024, 3, 1, 8, 0, 2, 0);
    EXPECT_LT(TModel::Compare(Device, Other, TModel::dcLastConnect), 0);
    EXPECT_EQ(TModel::Compare(Device, Other, TModel::dcBindingIp), 0);  // not sortable
}

class DevicesModelSession : public TPageFixture
{
};

TEST_F(DevicesModelSession, CallsChangeTheServerAndFailuresAreShown)
{
    // The session comes from the fixture in remote mode, so every call below goes to the fixture's
    // test server.
    const TModel Model(OpenSession(lkRemote));
    const QString Id = QStringLiteral("86-443210-553901-7");
    EXPECT_TRUE(Model.SetState(QStringLiteral("MESTO"), Id, dsOn));
    EXPECT_TRUE(Model.SetUserLock(QStringLiteral("MESTO"), Id, true));
    const std::optional<TModel::TDeviceList> List = Model.LoadDevices(QStringLiteral("MESTO"), TModel::dcDeviceId, sdAscending);
    ASSERT_TRUE(List);
    // Both the count of allowed devices and the limit of 3 come from the test server's device
    // list.
    EXPECT_EQ(TModel::AllowedCount(List->Devices), 3);
    EXPECT_EQ(List->MaxPortableDevices, 3);
    EXPECT_TRUE(Model.Delete(QStringLiteral("MESTO"), Id));
    EXPECT_EQ(Model.LoadDevices(QStringLiteral("MESTO"), TModel::dcDeviceId, sdAscending)->Devices.size(), 3);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // From here on the list answer is damaged XML. LoadDevices then returns an empty optional
    // instead of throwing, and reports the damage as one message.
    Server.Edit(
        [](TTestServerState& State) { State.Devices.ListAnswer = QStringLiteral("<a><b>"); });
    EXPECT_FALSE(Model.LoadDevices(QStringLiteral("MESTO"), TModel::dcDeviceId, sdAscending));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("poškozený")));
    // The device was deleted above, so this call fails. The failure is reported as a second
    // message, not as an exception.
    EXPECT_FALSE(Model.Delete(QStringLiteral("MESTO"), Id));  // gone already
    EXPECT_EQ(Messages.size(), 2);
}

}  // namespace
