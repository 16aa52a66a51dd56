/*
 * Checks the binding generator from two sides. The first tests check the C++ it generated for the
 * sample table: types, registration order, member flags and ownership of nested arrays. Those
 * tests build a TRegistered, which fills fresh registries through sample::RegisterSampleTypes, and
 * read back the journal of registration calls. The last test runs the generator program named by
 * BINDING_GENERATOR on broken tables in a scratch folder and checks its error messages.
 */
#include "tests/support/TestSupport.h"
#include "tests/tools/Sample.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace {

// Counts TCountedRow destructions; shared by every test of the process, so the array test resets
// it before counting.
int GDestroyed = 0;

// A Row that counts its own destruction, so a test can see that owning containers free each
// element.
class TCountedRow final : public sample::Row
{
public:
    ~TCountedRow() override { ++GDestroyed; }
};

struct TRegistered
{
    // Each test gets registries of its own, filled once at construction.
    TRegistered() { sample::RegisterSampleTypes(Interfaces, Types); }

    TInvokableClassRegistry Interfaces;
    TRemotableTypeRegistry Types;
};

TEST(BindingGenerator, RegistersMemberAndValueTextsRightAfterTheirType)
{
    const TRegistered Registered;
    std::vector<QStringList> Texts;
    // The class and type-info registrations are left out, so Texts keeps only the calls that
    // attach member names, options and serialize flags, in the order they were made.
    for (const TRegistrationCall& Call : Registered.Types.Journal())
        if (Call.Operation != u"RegisterXSClass" && Call.Operation != u"RegisterXSInfo")
            Texts.push_back(QStringList {Call.Operation, Call.Type} + Call.Arguments);
    const std::vector<QStringList> Expected = {
        {"RegisterSerializeOptions", "EchoRequest", "xoLiteralParam"},
        {"RegisterExternalPropName", "direction2", "_", "+"},
        {"RegisterExternalPropName", "direction2", "_2", "-"},
        {"RegisterExternalPropName", "SignType", "_", "-"},
        {"RegisterExternalPropName", "SignType", "_2", "+"},
        {"RegisterExternalPropName", "ArcStringByBulgeType", "pos",
            R"([Namespace="http://www.opengis.net/gml/3.2"])"},
        {"RegisterExternalPropName", "AbstractGriddedSurfaceType", "rows_",
            R"([ArrayItemName="Row", ExtName="rows"])"},
        {"RegisterExternalPropName", "RecordType_Type", "type_",
            R"([Namespace="http://www.w3.org/1999/xlink", ExtName="type"])"},
    };
    EXPECT_EQ(Texts, Expected);

    EXPECT_EQ(Registered.Types.GetExternalPropName(sample::types::SignType, QStringLiteral("_2")),
        QStringLiteral("+"));
    // WireName drops the suffix that the C++ name carries: direction2 goes out as direction, and
    // Integer_ as Integer.
    EXPECT_EQ(
        Registered.Types.Find(sample::types::direction2)->WireName(), QStringLiteral("direction"));
    EXPECT_EQ(
        Registered.Types.Find(sample::types::Integer_)->WireName(), QStringLiteral("Integer"));
    // Identifiers that C++ reserves are renamed in C++ only.
    EXPECT_EQ(Registered.Types.Find(sample::types::using_)->Name, QStringLiteral("using"));
    // The schema member new is set through Setnew, and its presence is read through new_Specified.
    sample::using_ Object;
    Object.Setnew(QStringLiteral("replace"));
    EXPECT_TRUE(Object.new_Specified());
}

TEST(BindingGenerator, TypesOfEveryKind)
{
    // Compile-time checks of what each schema kind became in C++: a simple class derives from
    // TXSDecimal, an alias names its target, and built-in simple types map to double, qint64 and
    // bool.
    static_assert(std::is_base_of_v<TXSDecimal, sample::decimalMinutes>);
    static_assert(std::is_same_v<sample::type_, sample::typeType>);
    static_assert(std::is_same_v<sample::minimumValue, double>);
    static_assert(std::is_same_v<sample::Integer_, qint64>);
    static_assert(std::is_same_v<sample::Boolean_, bool>);

    // The runtime descriptors agree: an enumeration or alias points its Item at the type it stands
    // for.
    EXPECT_EQ(sample::types::type_.Kind, TTypeKind::Enumeration);
    EXPECT_EQ(sample::types::type_.Item, &sample::types::typeType);
    EXPECT_EQ(sample::types::Boolean_.Item, &xs::Boolean);
    EXPECT_EQ(sample::types::decimalMinutes.Kind, TTypeKind::SimpleClass);
    EXPECT_TRUE(sample::types::decimalMinutes.DerivesFrom(xs::Decimal));
    EXPECT_EQ(sample::types::AbstractValue.Kind, TTypeKind::Variant);
    // Array_Of_rows is an array of arrays, so two Item steps reach Row.
    EXPECT_EQ(sample::types::Array_Of_rows.Item->Item, &sample::types::Row);

    // Simple classes register their type information, like the types that are no classes ...
    const TRegistered Registered;
    for (const TRegistrationCall& Call : Registered.Types.Journal()) {
        // Both the simple class and its type register with RegisterXSInfo, never with
        // RegisterXSClass.
        if (Call.Type == u"decimalMinutes" || Call.Type == u"DecimalMinutesType") {
            EXPECT_EQ(Call.Operation, QStringLiteral("RegisterXSInfo"));
        }
    }
    // ... and both are found as classes that make objects of their own.
    const auto Simple = Registered.Types.FindClass(
        QStringLiteral("http://www.opengis.net/gml/3.2"), QStringLiteral("decimalMinutes"));
    ASSERT_TRUE(Simple.has_value());
    // Create must make an object of the sample class itself, as the dynamic_cast checks, so the
    // registry gives back a working factory.
    const std::unique_ptr<TRemotable> Value = Simple->Type->Create();
    EXPECT_NE(dynamic_cast<sample::decimalMinutes*>(Value.get()), nullptr);
    EXPECT_EQ(
        Registered.Types
            .FindClass(QStringLiteral("http://www.opengis.net/gml/3.2"), QStringLiteral("pos"))
            ->Type,
        &sample::types::pos);
}

TEST(BindingGenerator, MembersDeclaredAgainAndFlags)
{
    std::string Form;
    // Builds name:type/flags for every member; bulge appears once, as the derived class's double,
    // though the base still holds its own array.
    for (const TMemberDescriptor* Member : sample::types::ArcByBulgeType.AllMembers())
        Form += std::string(Member->Name) + ":" + Member->Type->Name + "/"
            + std::to_string(Member->Flags) + " ";
    EXPECT_EQ(Form,
        "pos:Array_Of_pos/" + std::to_string(mfRepeated | mfReference)
            + " bulge:double/0 normal:VectorType/0 interpolation:string/"
            + std::to_string(mfAttribute | mfOptional) + " ");

    sample::ArcByBulgeType Arc;
    Arc.Setbulge(0.5);
    // The base's bulge stays reachable by qualifying the call, and the two values stay apart: 0.5
    // here, two items there.
    Arc.sample::ArcStringByBulgeType::Setbulge({1.0, 2.0});
    EXPECT_EQ(Arc.bulge(), 0.5);
    EXPECT_EQ(Arc.sample::ArcStringByBulgeType::bulge().size(), 2U);

    sample::MeasureType Measure;
    Measure.SetText(1.5);
    // The member that carries the element's text has mfText as its only flag.
    EXPECT_EQ(sample::types::MeasureType.Members[0].Flags, mfText);
}

TEST(BindingGenerator, ArraysOfArraysFreeEveryObject)
{
    GDestroyed = 0;
    {
        sample::AbstractGriddedSurfaceType Surface;
        sample::Array_Of_rows Lines(2);
        for (sample::rows& Line : Lines)
            for (int At = 0; At < 3; ++At)
                Line.push_back(std::make_unique<TCountedRow>());
        Surface.SetstopLines(std::move(Lines));
        sample::rows Rows;
        Rows.push_back(std::make_unique<TCountedRow>());
        Surface.Setrows_(std::move(Rows));
        Surface.Setrows(1);
        EXPECT_TRUE(sample::types::AbstractGriddedSurfaceType.OwnsObjects());
    }
    // 7 = 2 lines of 3 rows moved into stopLines plus the 1 row in rows_, each freed once the
    // surface leaves its scope.
    EXPECT_EQ(GDestroyed, 7);
}

// Runs the generator on a table; its error output, empty when it succeeded.
QString GenerateFrom(const TScratchDir& Scratch, const QByteArray& Table)
{
    // Written as Bad.table, so each error line starts with "Bad.table:" and the line number.
    QFile File(Scratch.File(QStringLiteral("Bad.table")));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Table);
    File.close();
    QProcess Generator;
    Generator.start(QStringLiteral(BINDING_GENERATOR),
        {Scratch.Path(), QStringLiteral("out"), QStringLiteral("Bad"), File.fileName()});
    EXPECT_TRUE(Generator.waitForFinished(60000));
    const QString Errors = QString::fromUtf8(Generator.readAllStandardError());
    // A nonzero exit must come with a message and success with none, so an empty return means
    // success.
    EXPECT_EQ(Generator.exitCode() != 0, !Errors.isEmpty()) << Errors.toStdString();
    return Errors;
}

TEST(BindingGenerator, RejectsBrokenTablesNamingTheLine)
{
    const QByteArray Head = "binding bad RegisterBad\n"
                            "namespace ns urn:bad\n"
                            "interface IBad {00000000-0000-0000-0000-000000000001} @ns IBad\n"
                            "  operation go A A\n"
                            "class A @ns\n";
    struct TCase
    {
        const char* Tail;
        const char* Error;  // after "Bad.table:"
    };
    const TCase Cases[] = {
        {"  member B Missing\n", "6: member \"B\" has the unknown type \"Missing\""},
        {"  member A string\n", "6: member \"A\" has its class's name"},
        {"class B @other\n", "6: unknown namespace label \"other\""},
        {"class A @ns\n", "6: type \"A\" declared twice"},
        {"class new @ns\nclass new_ @ns\n", "7: two types are \"new_\" in C++"},
        {"class B : C @ns\nclass C : B @ns\n", "6: \"B\" derives from itself"},
        {"use Shared\n", "6: no library declares \"Shared\""},
        {"  member x string wired=y\n", "6: unknown member option \"wired=y\""},
        {"enum E @ns\n", "6: enumeration without values"},
        {"class B : string @ns\n", "6: base \"string\" is not a class of the binding"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Tail);
        const TScratchDir Scratch;
        const QString Errors = GenerateFrom(Scratch, Head + Case.Tail);
        EXPECT_TRUE(Errors.contains(QStringLiteral("Bad.table:") + QString::fromUtf8(Case.Error)))
            << Errors.toStdString();
    }
    const TScratchDir Scratch;
    // The head alone must generate cleanly, so each failure above comes from its tail.
    EXPECT_EQ(GenerateFrom(Scratch, Head), QString());
}

}  // namespace
