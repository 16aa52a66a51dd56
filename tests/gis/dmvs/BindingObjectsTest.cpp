/*
 * Builds SOAP binding objects of the r19 and r32 bindings and checks how they own and describe
 * their members. Objects come from New and are attached with setters that take them over by move.
 * The counters GCreated and GDestroyed are reset before each fixture test; they show that
 * destroying the top object through TRemotable frees the whole tree, and that replacing a member
 * frees the old one. Other tests check the specified flags of optional members, that each class's
 * serialization options agree with what registration recorded, and the members' wire order as
 * given by the type descriptors.
 */
#include "gis/dmvs/R19VyhotoveniDatovychSad.h"
#include "gis/dmvs/R32ValidaceVstupnichSouboru.h"
#include "tests/gis/dmvs/CountedObjects.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace r19 = dmvs::r19;
namespace r32 = dmvs::r32;

class BindingObjects : public testing::Test
{
protected:
    // Zeroing the counters makes each test count only the objects it creates itself.
    void SetUp() override
    {
        GCreated = 0;
        GDestroyed = 0;
    }

    // Destroys the top object of a tree of counted objects through the remotable base.
    static void ExpectWholeTreeFreed(std::unique_ptr<TRemotable> Top, int Objects)
    {
        ASSERT_EQ(GCreated, Objects);
        Top.reset();
        EXPECT_EQ(GDestroyed, Objects);
    }
};

TEST_F(BindingObjects, DestroyingANonPublicProductionRequestFreesTheWholeTree)
{
    // Fifteen counted objects: Request, Header, Data, Requester and its Subjekt, Grounds with its
    // Ucel and PravniPredpis, Attachment, the date, two region references, and Territory with its
    // Polygon and MultiSurface. Strings, enum values and the byte array add none.
    auto Request = New<r19::VyhotovNeverejnouDatovouSadu>();
    auto Header = New<r19::DmvsZadostHlavicka>();
    Header->SetUidZadosti(QStringLiteral("6f1c2d3e-0000-4000-8000-000000000001"));
    Request->SetHlavicka(std::move(Header));

    auto Data = New<r19::VyhotovNeverejnouDatovouSaduData>();
    auto Requester = New<r19::IsDmvsVydejNeverejnychDatZadatel>();
    Requester->SetSubjekt(New<r19::SubjektDmvsReference>());
    Requester->SetStatusZadatele(r19::VydejDatStatusZadatele::OpravnenyZadatel);
    Requester->SetNotifikacniEmail(QStringLiteral("podatelna@example.cz"));
    Data->SetZadatel(std::move(Requester));
    auto Grounds = New<r19::VydejNeverejnychDatZadost>();
    Grounds->SetUcel(New<r19::VydejDatUcelReference>());
    Grounds->SetPravniPredpis(New<r19::VydejDatPravniPredpisReference>());
    auto Attachment = New<r19::VydejDatPrilohaVstup>();
    Attachment->SetObsah(TByteSOAPArray(4096, 'x'));
    Grounds->SetPriloha(std::move(Attachment));
    Data->SetZadost(std::move(Grounds));
    Data->SetObsah(
        {r19::VyhotoveniNeverejneDatovaSadyObsah::Di, r19::VyhotoveniNeverejneDatovaSadyObsah::Ti});
    Data->SetDatumPlatnosti(New<TXSDate>());
    r19::IsDtmk2 Regions;
    Regions.push_back(New<r19::IsDtmkReference>());
    Regions.push_back(New<r19::IsDtmkReference>());
    Data->SetIsDtmk(std::move(Regions));
    auto Territory = New<r19::DmvsGmlUzemi>();
    Territory->SetPolygon(New<r19::PolygonType>());
    Territory->SetMultiSurface(New<r19::MultiSurfaceType>());
    Data->SetUzemniVymezeni(std::move(Territory));
    Data->SetFormat(r19::VydejDatFormat::GPKG);
    Request->SetData(std::move(Data));

    ExpectWholeTreeFreed(std::move(Request), 15);
}

TEST_F(BindingObjects, DestroyingAValidationRequestFreesTheWholeTree)
{
    // Four counted objects: Request, its header, Data and File. The byte array and the strings add
    // none.
    auto Request = New<r32::ValidujJvf>();
    Request->SetHlavicka(New<r32::DmvsZadostHlavicka>());
    auto Data = New<r32::ValidujJvfData>();
    Data->SetIdentifikace(QStringLiteral("JVF-1"));
    auto File = New<r32::ValidaceJvfVstupniSoubor>();
    File->SetObsah(TByteSOAPArray("<JVFDTM/>"));
    File->SetNazev(QStringLiteral("vstup.xml"));
    File->SetKontrolniSoucet(QStringLiteral("sha256:0"));
    Data->SetSoubor(std::move(File));
    Data->SetVerze(QStringLiteral("1.4.3"));
    Request->SetData(std::move(Data));

    ExpectWholeTreeFreed(std::move(Request), 4);
}

TEST_F(BindingObjects, DestroyingAValidationResultFreesTheWholeTree)
{
    // Eleven counted objects: Response, Header, Outcome, two messages, Data, the version
    // reference, Result and three records.
    auto Response = New<r32::CtiVysledekValidujJvfOdpoved>();
    auto Header = New<r32::DmvsOdpovedHlavicka>();
    auto Outcome = New<r32::VysledekPozadavku>();
    Outcome->Setstav(r32::StavPozadavku::Zpracovano);
    r32::Hlaseni Messages;
    for (int At = 0; At < 2; ++At)
        Messages.push_back(New<r32::Hlaseni2>());
    Outcome->SetHlaseni(std::move(Messages));
    Header->SetVysledek(std::move(Outcome));
    Response->SetHlavicka(std::move(Header));

    auto Data = New<r32::CtiVysledekValidujJvfOdpovedData>();
    Data->SetVerzeJvf(New<r32::VerzeJvfReference>());
    auto Result = New<r32::VysledekValidace>();
    Result->SetPocetChyb(3);
    r32::Zaznamy Records;
    for (int At = 0; At < 3; ++At)
        Records.push_back(New<r32::ZaznamVysledkuValidace>());
    Result->SetZaznamy(std::move(Records));
    Data->SetVysledek(std::move(Result));
    Response->SetData(std::move(Data));

    ExpectWholeTreeFreed(std::move(Response), 11);
}

TEST_F(BindingObjects, ReplacingAnObjectMemberFreesTheOneHeldBefore)
{
    {
        r19::DatovaSada DataSet;
        DataSet.SetVyhotoveno(New<TXSDateTime>());
        DataSet.SetVyhotoveno(New<TXSDateTime>());
        // The second SetVyhotoveno frees the first date at once. Leaving the scope then frees the
        // two dates still held, giving three creations and three destructions.
        EXPECT_EQ(GDestroyed, 1);
        DataSet.SetDostupneDo(New<TXSDateTime>());
    }
    EXPECT_EQ(GDestroyed, 3);
    EXPECT_EQ(GCreated, 3);
}

TEST_F(BindingObjects, SettingAnOptionalMemberMarksItSpecifiedEvenWhenEmpty)
{
    r19::Hlaseni2 Message;
    r19::DatovaSada DataSet;
    r32::ZaznamVysledkuValidace Record;
    r32::VysledekValidace Result;
    EXPECT_FALSE(Message.Detail_Specified() || DataSet.DostupneDo_Specified()
        || Record.Radek_Specified() || Record.Sloupec_Specified() || Result.Zaznamy_Specified());

    // An empty string, a null pointer, zero and an empty list each mark their member as specified.
    // Only the untouched Sloupec stays unspecified.
    Message.SetDetail(QString());
    DataSet.SetDostupneDo(nullptr);
    Record.SetRadek(0);
    Result.SetZaznamy({});
    EXPECT_TRUE(Message.Detail_Specified());
    EXPECT_TRUE(DataSet.DostupneDo_Specified());
    EXPECT_TRUE(Record.Radek_Specified());
    EXPECT_TRUE(Result.Zaznamy_Specified());
    EXPECT_FALSE(Record.Sloupec_Specified());
}

TEST_F(BindingObjects, LiteralParametersFromTheConstructorAndTheRegistry)
{
    // These registries are local to this test, so the process-wide ones are not touched; both
    // bindings are registered into this same pair.
    TInvokableClassRegistry Interfaces;
    TRemotableTypeRegistry Types;
    r32::RegisterR32ValidaceVstupnichSouboruTypes(Interfaces, Types);
    r19::RegisterR19VyhotoveniDatovychSadTypes(Interfaces, Types);

    std::set<std::string> Literal;
    for (const auto Descriptors : {r32::TypeDescriptors(), r19::TypeDescriptors()}) {
        for (const TTypeDescriptor* Type : Descriptors) {
            // Only class descriptors are instantiated here.
            if (!Type->IsClass())
                continue;
            SCOPED_TRACE(Type->Name);
            // Each class made from its descriptor must report that same descriptor, and the
            // serialization options that registration recorded for it.
            const std::unique_ptr<TRemotable> Object = Type->Create();
            EXPECT_EQ(&Object->TypeDescriptor(), Type);
            EXPECT_EQ(Object->SerializationOptions(), Types.Find(*Type)->SerializeOptions);
            if (Object->SerializationOptions() == xoLiteralParam)
                Literal.insert(Type->Name);
        }
    }
    // Exactly twelve classes carry literal parameters: four from r32 and eight from r19.
    EXPECT_EQ(Literal,
        (std::set<std::string> {"ValidujJvf", "ValidujJvfOdpoved", "CtiVysledekValidujJvf",
            "CtiVysledekValidujJvfOdpoved", "VyhotovVerejnouDatovouSadu",
            "VyhotovNeverejnouDatovouSadu", "CtiVysledekVyhotovVerejnouDatovouSadu",
            "CtiVysledekVyhotovNeverejnouDatovouSadu", "VyhotovVerejnouDatovouSaduOdpoved",
            "VyhotovNeverejnouDatovouSaduOdpoved", "CtiVysledekVyhotovVerejnouDatovouSaduOdpoved",
            "CtiVysledekVyhotovNeverejnouDatovouSaduOdpoved"}));
}

// Members in wire order, base class first; "@" marks an attribute, "?" an optional member.
std::string WireForm(const TTypeDescriptor& Type)
{
    // Walks AllMembers, base class members first, and joins them with single spaces. For
    // VysledekPozadavku this gives "@stav UidZadosti Hlaseni".
    std::string Form;
    for (const TMemberDescriptor* Member : Type.AllMembers()) {
        Form += Form.empty() ? "" : " ";
        Form += (Member->Flags & mfAttribute) != 0 ? "@" : "";
        Form += Member->Name;
        Form += (Member->Flags & mfOptional) != 0 ? "?" : "";
    }
    return Form;
}

TEST(BindingMembers, FollowTheWireOrderWithTheBaseClassFirst)
{
    struct TCase
    {
        const TTypeDescriptor& Type;
        const char* Form;
    };
    // Each expected form fixes member order as well as which members are optional or attributes,
    // so any change to a descriptor's member list shows up here.
    const TCase Cases[] = {
        {r19::types::VyhotovVerejnouDatovouSaduData,
            "Zadatel DatumPlatnosti Obsah IsDtmk? UzemniVymezeni Format"},
        {r19::types::VyhotovNeverejnouDatovouSaduData,
            "Zadatel Zadost? Obsah DatumPlatnosti IsDtmk? UzemniVymezeni Format"},
        {r19::types::VydejDatSeznamUrlVystup, "Obsah Nazev Velikost KontrolniSoucet ZnakovaSada?"},
        {r19::types::VydejDatPrilohaVstup, "Obsah Nazev KontrolniSoucet? ZnakovaSada?"},
        {r19::types::CtiVysledekVyhotovVerejnouDatovouSaduOdpoved, "Hlavicka Data?"},
        {r19::types::CtiVysledekVyhotovNeverejnouDatovouSadu, "Hlavicka Data"},
        {r19::types::VyhotovVerejnouDatovouSaduOdpoved, "Hlavicka Data?"},
        {r19::types::IsDmvsVydejNeverejnychDatZadatel, "Subjekt StatusZadatele NotifikacniEmail?"},
        {r19::types::VysledekPozadavku, "@stav UidZadosti Hlaseni"},
        {r32::types::Hlaseni2, "@typ @kod Zprava Detail?"},
        {r32::types::ValidujJvf, "Hlavicka Data"},
        {r32::types::ZaznamVysledkuValidace, "Uroven Soubor? Radek? Sloupec? Popis"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Type.Name);
        EXPECT_EQ(WireForm(Case.Type), Case.Form);
    }
}

}  // namespace
