// The GML 3.2 and ISO 19139 classes of the data-set production binding: members in full, wire
// names, lookups of shared names and the destruction of whole trees.
#include "gis/dmvs/R19VyhotoveniDatovychSad.h"
#include "tests/gis/dmvs/CountedObjects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace r19 = dmvs::r19;

// The namespaces the wire-name and class-lookup tests compare against. Cases that expect no
// namespace use a default-constructed QString, which QString's operator== treats as equal to an
// empty one.
const QString kGml = QStringLiteral("http://www.opengis.net/gml/3.2");
const QString kGmd = QStringLiteral("http://www.isotc211.org/2005/gmd");
const QString kGco = QStringLiteral("http://www.isotc211.org/2005/gco");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");

// Builds the registry once, on the first call, by running the binding's registration into two
// function-local statics. Later calls from any test get the same filled registry, so the tests
// share one registration and can inspect its journal.
const TRemotableTypeRegistry& Registered()
{
    // Both registries are statics inside the lambda, so the returned pointer stays valid after the
    // lambda returns. Interfaces is filled by the same call but only Registry is handed out.
    static const auto* const Types = [] {
        static TInvokableClassRegistry Interfaces;
        static TRemotableTypeRegistry Registry;
        r19::RegisterR19VyhotoveniDatovychSadTypes(Interfaces, Registry);
        return &Registry;
    }();
    return *Types;
}

// A member as "@name?*&:Type": "@" an attribute, "=" the text, "?" optional, "*" repeated,
// "&" a reference.
std::string Form(const TMemberDescriptor& Member)
{
    // The marks come in a fixed order: "@" and "=" before the name, then "?", "*" and "&" after
    // it, then ":" and the type's name. For example, an optional, repeated, reference member
    // metaDataProperty of type Array_Of_metaDataProperty becomes
    // "metaDataProperty?*&:Array_Of_metaDataProperty".
    std::string Text = (Member.Flags & mfAttribute) != 0 ? "@" : "";
    Text += (Member.Flags & mfText) != 0 ? "=" : "";
    Text += Member.Name;
    Text += (Member.Flags & mfOptional) != 0 ? "?" : "";
    Text += (Member.Flags & mfRepeated) != 0 ? "*" : "";
    Text += (Member.Flags & mfReference) != 0 ? "&" : "";
    // Member.Type is dereferenced unchecked, so every member passed here must carry a type
    // descriptor.
    return Text + ":" + Member.Type->Name;
}

// Every member in wire order, the base class's first.
std::string AllForms(const TTypeDescriptor& Type)
{
    std::string Text;
    // AllMembers yields pointers that include inherited members. Forms are joined by single spaces
    // with none leading or trailing, so a class without members gives "", as the VectorType case
    // expects.
    for (const TMemberDescriptor* Member : Type.AllMembers()) {
        // Piece by piece: "literal" + std::string&& draws a false -Wrestrict from GCC 12 at -O3.
        if (!Text.empty())
            Text += ' ';
        Text += Form(*Member);
    }
    return Text;
}

// The class's own members.
std::string OwnForms(const TTypeDescriptor& Type)
{
    std::string Text;
    // Members holds only the class's own descriptors, by value, so they are bound by reference.
    // This is why the cases whose All is false list only what a subclass adds.
    for (const TMemberDescriptor& Member : Type.Members) {
        // As above.
        if (!Text.empty())
            Text += ' ';
        Text += Form(Member);
    }
    return Text;
}

// Each case fixes one class's complete member list, flags and member types at once, so any change
// to a name, flag, order or type shows up as a string mismatch.
TEST(GmlIsoClasses, ClassesGivenInFull)
{
    // Shared prefixes, each ending in a space so the rest can follow directly. Property is the
    // nilReason attribute that the ISO property cases start with; Object is the id and uuid
    // attributes that the ISO object cases start with.
    const std::string Property = "@nilReason?:nilReason ";
    const std::string Object = "@id?:string @uuid?:string ";
    struct TCase
    {
        // Type refers to the binding's descriptor objects directly, so the table holds no copies
        // of them.
        const TTypeDescriptor& Type;
        bool All;  // every member, else the class's own
        std::string Form;
    };
    // AbstractGMLType and DefinitionBaseType differ only in id and identifier losing "?", and they
    // keep the same places. VectorType expects the empty string. Member names ending in "_", such
    // as name_ or rows_, are the binding's names; their wire names are checked in the next test.
    const TCase Cases[] = {
        {r19::types::AbstractGMLType, true,
            "@id?:id metaDataProperty?*&:Array_Of_metaDataProperty description?&:description "
            "descriptionReference?&:descriptionReference identifier?&:identifier "
            "name_?*&:Array_Of_name"},
        {r19::types::DefinitionBaseType, true,
            "@id:id metaDataProperty?*&:Array_Of_metaDataProperty description?&:description "
            "descriptionReference?&:descriptionReference identifier&:identifier "
            "name_?*&:Array_Of_name"},
        {r19::types::DefinitionType, false, "remarks?&:remarks"},
        {r19::types::AbstractCRSType, false,
            "domainOfValidity?*&:Array_Of_domainOfValidity scope*&:Array_Of_scope"},
        {r19::types::GeodeticCRSType, false,
            "ellipsoidalCS?&:ellipsoidalCS cartesianCS?&:cartesianCS sphericalCS?&:sphericalCS "
            "geodeticDatum&:geodeticDatum"},
        {r19::types::ProjectedCRSType, false,
            "baseGeodeticCRS?&:baseGeodeticCRS baseGeographicCRS?&:baseGeographicCRS "
            "cartesianCS&:cartesianCS"},
        {r19::types::AbstractDatumType, false,
            "domainOfValidity?&:domainOfValidity scope*&:Array_Of_scope "
            "anchorDefinition?&:anchorDefinition realizationEpoch?&:realizationEpoch"},
        {r19::types::EllipsoidType, false,
            "semiMajorAxis&:semiMajorAxis secondDefiningParameter&:secondDefiningParameter"},
        {r19::types::secondDefiningParameter, false,
            "SecondDefiningParameter&:SecondDefiningParameter2"},
        {r19::types::SecondDefiningParameter2, false,
            "inverseFlattening?:MeasureType semiMinorAxis?:LengthType isSphere?:boolean"},
        {r19::types::AbstractGeometryType, false, "@srsName?:string @srsDimension?:TXSDecimal"},
        {r19::types::LinearRingType, false,
            "pos?*&:Array_Of_pos pointProperty?*&:Array_Of_pointProperty "
            "pointRep?*&:Array_Of_pointRep posList?&:posList coordinates?&:coordinates"},
        {r19::types::AbstractRingPropertyType, true, "AbstractRing&:AbstractRing"},
        {r19::types::PolygonType, false, "exterior?&:exterior interior?*&:Array_Of_interior"},
        {r19::types::GeometryPropertyType, true,
            "AbstractGeometry&:AbstractGeometry @owns?:boolean @nilReason?:NilReasonType "
            "@remoteSchema?:remoteSchema"},
        {r19::types::GeometricPrimitivePropertyType, true,
            "AbstractGeometricPrimitive&:AbstractGeometricPrimitive "
            "@nilReason?:NilReasonType @remoteSchema?:remoteSchema @owns?:boolean"},
        {r19::types::CRSPropertyType, true,
            "AbstractCRS&:AbstractCRS @nilReason?:NilReasonType @remoteSchema?:remoteSchema"},
        {r19::types::DirectedEdgePropertyType, true,
            "@orientation?:SignType Edge&:Edge @owns?:boolean @nilReason?:NilReasonType "
            "@remoteSchema?:remoteSchema"},
        {r19::types::SurfaceArrayPropertyType, true,
            "AbstractSurface*&:Array_Of_AbstractSurface @owns?:boolean"},
        {r19::types::AbstractGeometricAggregateType, false, "@aggregationType?:AggregationType"},
        {r19::types::MultiSurfaceType, false,
            "surfaceMember?*&:Array_Of_surfaceMember surfaceMembers?&:surfaceMembers"},
        {r19::types::DmvsGmlUzemi, true, "Polygon?:PolygonType MultiSurface?:MultiSurfaceType"},
        {r19::types::DirectPositionType, true,
            "=Text:doubleList @srsName?:string @srsDimension?:TXSDecimal"},
        {r19::types::DirectPositionListType, true,
            "=Text:doubleList @count?:TXSDecimal @srsName?:string @srsDimension?:TXSDecimal"},
        {r19::types::EnvelopeType, true,
            "lowerCorner:DirectPositionType upperCorner:DirectPositionType pos?*&:Array_Of_pos "
            "coordinates?&:coordinates @srsName?:string @srsDimension?:TXSDecimal"},
        {r19::types::MeasureType, true, "=Text:double @uom:UomIdentifier"},
        {r19::types::CodeType, true, "=Text:string @codeSpace?:string"},
        {r19::types::CodeWithAuthorityType, true, "@codeSpace:string"},
        {r19::types::VectorType, true, ""},
        {r19::types::AbstractGriddedSurfaceType, false, "@rows?:long @columns?:long rows_:rows"},
        {r19::types::Row, true, "posList?&:posList pos?&:pos pointProperty?&:pointProperty"},
        {r19::types::controlPoint, true,
            "posList?&:posList pos?&:pos pointProperty?&:pointProperty"},
        {r19::types::TinType, false,
            "stopLines?*:Array_Of_LineStringSegmentArrayPropertyType "
            "breakLines?*:Array_Of_LineStringSegmentArrayPropertyType maxLength:LengthType "
            "controlPoint:controlPoint"},
        {r19::types::AbstractTimeGeometricPrimitiveType, false, "@frame?:string"},
        {r19::types::AbstractTimePrimitiveType, false, "relatedTime?*:Array_Of_RelatedTimeType"},
        {r19::types::TimePeriodType, false,
            "beginPosition?:TimePositionType begin_?:TimeInstantPropertyType "
            "endPosition?:TimePositionType end_?:TimeInstantPropertyType duration&:duration "
            "timeInterval&:timeInterval"},
        {r19::types::DegreesType, true, "=Text:DegreeValueType @direction?:direction2"},
        {r19::types::ValuePropertyType, true,
            "AbstractValue&:AbstractValue AbstractGeometry&:AbstractGeometry "
            "AbstractTimeObject&:AbstractTimeObject Null&:Null @owns?:boolean "
            "@nilReason?:NilReasonType @remoteSchema?:remoteSchema"},
        {r19::types::domainOfValidity, true,
            "EX_Extent&:EX_Extent @nilReason?:NilReasonType @remoteSchema?:remoteSchema"},
        {r19::types::AbstractObject_Type, true, "@id?:string @uuid?:string"},
        {r19::types::MD_Metadata_Type, true,
            Object
                + "fileIdentifier?:CharacterString_PropertyType "
                  "language?:CharacterString_PropertyType "
                  "characterSet?:MD_CharacterSetCode_PropertyType "
                  "parentIdentifier?:CharacterString_PropertyType "
                  "hierarchyLevel?*:Array_Of_MD_ScopeCode_PropertyType "
                  "hierarchyLevelName?*:Array_Of_CharacterString_PropertyType "
                  "contact*:Array_Of_CI_ResponsibleParty_PropertyType "
                  "dateStamp:Date_PropertyType "
                  "metadataStandardName?:CharacterString_PropertyType "
                  "metadataStandardVersion?:CharacterString_PropertyType "
                  "dataSetURI?:CharacterString_PropertyType "
                  "locale?*:Array_Of_PT_Locale_PropertyType "
                  "spatialRepresentationInfo?*:Array_Of_MD_SpatialRepresentation_PropertyType "
                  "referenceSystemInfo?*:Array_Of_MD_ReferenceSystem_PropertyType "
                  "metadataExtensionInfo?*:Array_Of_MD_MetadataExtensionInformation_PropertyType "
                  "identificationInfo*:Array_Of_MD_Identification_PropertyType "
                  "contentInfo?*:Array_Of_MD_ContentInformation_PropertyType "
                  "distributionInfo?:MD_Distribution_PropertyType "
                  "dataQualityInfo?*:Array_Of_DQ_DataQuality_PropertyType "
                  "portrayalCatalogueInfo?*:Array_Of_MD_PortrayalCatalogueReference_PropertyType "
                  "metadataConstraints?*:Array_Of_MD_Constraints_PropertyType "
                  "applicationSchemaInfo?*:Array_Of_MD_ApplicationSchemaInformation_PropertyType "
                  "metadataMaintenance?:MD_MaintenanceInformation_PropertyType "
                  "series?*:Array_Of_DS_Aggregate_PropertyType "
                  "describes?*:Array_Of_DS_DataSet_PropertyType "
                  "propertyType?*:Array_Of_ObjectReference_PropertyType "
                  "featureType?*:Array_Of_ObjectReference_PropertyType "
                  "featureAttribute?*:Array_Of_ObjectReference_PropertyType"},
        {r19::types::EX_Extent_Type, true,
            Object
                + "description?:CharacterString_PropertyType "
                  "geographicElement?*:Array_Of_EX_GeographicExtent_PropertyType "
                  "temporalElement?*:Array_Of_EX_TemporalExtent_PropertyType "
                  "verticalElement?*:Array_Of_EX_VerticalExtent_PropertyType"},
        {r19::types::CI_Citation_Type, true,
            Object
                + "title:CharacterString_PropertyType "
                  "alternateTitle?*:Array_Of_CharacterString_PropertyType "
                  "date*:Array_Of_CI_Date_PropertyType edition?:CharacterString_PropertyType "
                  "editionDate?:Date_PropertyType identifier?*:Array_Of_MD_Identifier_PropertyType "
                  "citedResponsibleParty?*:Array_Of_CI_ResponsibleParty_PropertyType "
                  "presentationForm?*:Array_Of_CI_PresentationFormCode_PropertyType "
                  "series?:CI_Series_PropertyType "
                  "otherCitationDetails?:CharacterString_PropertyType "
                  "collectiveTitle?:CharacterString_PropertyType "
                  "ISBN?:CharacterString_PropertyType "
                  "ISSN?:CharacterString_PropertyType"},
        {r19::types::AbstractDQ_Element_Type, true,
            Object
                + "nameOfMeasure?*:Array_Of_CharacterString_PropertyType "
                  "measureIdentification?:MD_Identifier_PropertyType "
                  "measureDescription?:CharacterString_PropertyType "
                  "evaluationMethodType?:DQ_EvaluationMethodTypeCode_PropertyType "
                  "evaluationMethodDescription?:CharacterString_PropertyType "
                  "evaluationProcedure?:CI_Citation_PropertyType "
                  "dateTime?*:Array_Of_DateTime_PropertyType "
                  "result*:Array_Of_DQ_Result_PropertyType"},
        {r19::types::CI_Citation_PropertyType, true,
            Property + "CI_Citation&:CI_Citation @uuidref?:string"},
        {r19::types::CI_RoleCode_PropertyType, true, Property + "CI_RoleCode&:CI_RoleCode"},
        {r19::types::CodeListValue_Type, true,
            "=Text:string @codeList:string @codeListValue:string @codeSpace?:string"},
        {r19::types::CI_RoleCode, true,
            "=Text:string @codeList:string @codeListValue:string @codeSpace?:string"},
        {r19::types::CharacterString_PropertyType, true,
            Property + "CharacterString&:CharacterString"},
        {r19::types::PT_FreeText_PropertyType, true,
            Property + "CharacterString&:CharacterString PT_FreeText&:PT_FreeText"},
        {r19::types::PT_FreeText_Type, false,
            "textGroup*:Array_Of_LocalisedCharacterString_PropertyType"},
        {r19::types::LocalisedCharacterString_PropertyType, true,
            Property + "@uuidref?:string LocalisedCharacterString&:LocalisedCharacterString"},
        {r19::types::LocalisedCharacterString_Type, true,
            "=Text:string @id?:string @locale?:string"},
        {r19::types::Date_PropertyType, true, Property + "Date?&:Date DateTime?&:DateTime"},
        {r19::types::Boolean_PropertyType, true, Property + "Boolean_&:Boolean_"},
        {r19::types::RecordType_Type, true,
            "=Text:string @type_?:type_ @href?:href @role?:role @arcrole?:arcrole @title?:title "
            "@show?:show @actuate?:actuate"},
        {r19::types::Binary_Type, true, "=Text:string @src?:string"},
        {r19::types::UnlimitedInteger_Type, true, "=Text:TXSDecimal @isInfinite?:boolean"},
        {r19::types::MultiplicityRange_Type, false,
            "lower:Integer_PropertyType upper:UnlimitedInteger_PropertyType"},
        {r19::types::MD_Resolution_Type, true,
            "equivalentScale?:MD_RepresentativeFraction_PropertyType "
            "distance?:Distance_PropertyType"},
        {r19::types::MD_ScopeDescription_Type, true,
            "attributes?*:Array_Of_ObjectReference_PropertyType "
            "features?*:Array_Of_ObjectReference_PropertyType "
            "featureInstances?*:Array_Of_ObjectReference_PropertyType "
            "attributeInstances?*:Array_Of_ObjectReference_PropertyType "
            "dataset?:CharacterString_PropertyType other?:CharacterString_PropertyType"},
    };
    // SCOPED_TRACE adds the class name to any failure inside the loop, so a mismatch in this long
    // table names its case. All picks the form that includes inherited members.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Type.Name);
        EXPECT_EQ(Case.All ? AllForms(Case.Type) : OwnForms(Case.Type), Case.Form);
    }
}

// CircleByCenterPointType restricts ArcByCenterPointType: a member it declares again must sit in
// the base's place rather than being appended, so the total stays thirteen.
TEST(GmlIsoClasses, RestrictionsTakeThePlacesOfTheMembersTheyDeclareAgain)
{
    // Thirteen members, as the base has: the six declared again in the base's places.
    const std::vector<const TMemberDescriptor*> Circle
        = r19::types::CircleByCenterPointType.AllMembers();
    // A member declared again gets its own descriptor with the same name and position. A member
    // inherited unchanged is the very same descriptor, so pointer inequality picks out exactly the
    // redeclared ones.
    const std::vector<const TMemberDescriptor*> Arc = r19::types::ArcByCenterPointType.AllMembers();
    // Asserted, not expected, so the loop below never indexes past the end of the shorter list.
    ASSERT_EQ(Circle.size(), 13U);
    ASSERT_EQ(Arc.size(), 13U);
    std::vector<std::string> Again;
    // Name is a C string, so EXPECT_STREQ compares content. Matching names at each index show that
    // redeclared members kept their positions.
    for (size_t At = 0; At < Circle.size(); ++At) {
        EXPECT_STREQ(Circle[At]->Name, Arc[At]->Name);
        if (Circle[At] != Arc[At])
            Again.push_back(Circle[At]->Name);
    }
    // The six redeclared members, in base order.
    EXPECT_EQ(Again,
        (std::vector<std::string> {
            "pos", "pointProperty", "pointRep", "posList", "coordinates", "radius"}));
    // The whole form pins the five attributes before the elements. It also pins the flags after
    // the restriction, for example numArc and radius without "?".
    EXPECT_EQ(AllForms(r19::types::CircleByCenterPointType),
        "@numDerivativesAtStart?:long @numDerivativesAtEnd?:long @numDerivativeInterior?:long "
        "@interpolation?:CurveInterpolationType @numArc:long pos?&:pos "
        "pointProperty?&:pointProperty pointRep?&:pointRep posList?&:posList "
        "coordinates?&:coordinates radius:LengthType startAngle?:AngleType endAngle?:AngleType");

    // ArcByBulgeType makes bulge and normal single and required.
    EXPECT_EQ(OwnForms(r19::types::ArcStringByBulgeType)
                  .find("bulge*:Array_Of_double normal*:"
                        "Array_Of_VectorType")
            != std::string::npos,
        true);
    // The base ArcStringByBulgeType still has repeated bulge and normal arrays, as the find above
    // shows. ArcByBulgeType must have single, required double and VectorType members. The whole
    // form is streamed on failure.
    const std::string Bulge = AllForms(r19::types::ArcByBulgeType);
    EXPECT_NE(Bulge.find("bulge:double normal:VectorType"), std::string::npos) << Bulge;

    // The restriction keeps what it leaves out of its base.
    const std::string Conversion = AllForms(r19::types::AbstractGeneralConversionType);
    // Members that AbstractGeneralConversionType leaves out of its base still appear among its
    // members, optional and as references.
    for (const char* Kept :
        {"operationVersion?&:operationVersion", "sourceCRS?&:sourceCRS", "targetCRS?&:targetCRS"})
        EXPECT_NE(Conversion.find(Kept), std::string::npos) << Kept;
    // BezierType's knotType attribute is checked as required, with no "?".
    EXPECT_NE(AllForms(r19::types::BezierType).find("@knotType:KnotTypesType"), std::string::npos);
}

// For each member, GetExternalProp reports the XML namespace, the external name when it differs
// from the binding's name (empty otherwise), and the item element name of an array (empty when
// none).
TEST(GmlIsoClasses, WireNamesOfMembersAndValues)
{
    struct TCase
    {
        // Member is the binding's member name, as GetExternalProp takes it.
        const TTypeDescriptor& Type;
        const char* Member;
        QString Namespace;
        const char* Wire;
        const char* Item;
    };
    // A trailing "_" is dropped on the wire: name_, abstract_, function_, type_ and begin_ map to
    // name, abstract, function, type and begin. AbstractGriddedSurfaceType has both an attribute
    // rows, which keeps its name, and an element rows_, whose array items are named Row. The same
    // member name can differ in namespace per class: name_ is in GML on AbstractGMLType but has
    // none on MD_Format_Type.
    const TCase Cases[] = {
        {r19::types::AbstractGMLType, "name_", kGml, "name", ""},
        {r19::types::BoundedFeatureType, "name_", kGml, "name", ""},
        {r19::types::MD_Format_Type, "name_", {}, "name", ""},
        {r19::types::AbstractMD_Identification_Type, "abstract_", {}, "abstract", ""},
        {r19::types::CI_OnlineResource_Type, "function_", {}, "function", ""},
        {r19::types::MD_Keywords_Type, "type_", {}, "type", ""},
        {r19::types::Boolean_PropertyType, "Boolean_", kGco, "Boolean", ""},
        {r19::types::Integer_PropertyType, "Integer_", kGco, "Integer", ""},
        {r19::types::Record_PropertyType, "Record_", kGco, "Record", ""},
        {r19::types::RecordType_Type, "type_", kXlink, "type", ""},
        {r19::types::RecordType_Type, "href", kXlink, "", ""},
        {r19::types::TimePeriodType, "begin_", {}, "begin", ""},
        {r19::types::GridEnvelopeType, "high_", {}, "high", ""},
        {r19::types::RangeSetType, "File_", kGml, "File", ""},
        {r19::types::AbstractGriddedSurfaceType, "rows_", {}, "rows", "Row"},
        {r19::types::AbstractGriddedSurfaceType, "rows", {}, "", ""},
        {r19::types::CI_Citation_PropertyType, "nilReason", kGco, "", ""},
        {r19::types::CI_Citation_PropertyType, "CI_Citation", kGmd, "", ""},
        {r19::types::CI_Citation_PropertyType, "uuidref", {}, "", ""},
        {r19::types::domainOfValidity, "EX_Extent", kGmd, "", ""},
        {r19::types::AbstractCRSType, "domainOfValidity", {}, "", ""},
        {r19::types::UnitOfMeasure_PropertyType, "UnitDefinition", kGml, "", ""},
        {r19::types::PolygonType, "exterior", kGml, "", ""},
        {r19::types::DmvsGmlUzemi, "Polygon", {}, "", ""},
    };
    // QString::fromUtf8 of "" gives an empty string, which compares equal to a null ExtName or
    // ArrayItemName.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Type.Name) + "." + Case.Member);
        // The member is looked up by its binding name, not its wire name; both href and rows
        // appear with an empty expected wire name.
        const TExternalPropInfo Info
            = Registered().GetExternalProp(Case.Type, QString::fromUtf8(Case.Member));
        EXPECT_EQ(Info.Namespace, Case.Namespace);
        EXPECT_EQ(Info.ExtName, QString::fromUtf8(Case.Wire));
        EXPECT_EQ(Info.ArrayItemName, QString::fromUtf8(Case.Item));
    }

    // Enumeration values go the other way: from the binding's enumerator identifier to the text
    // written on the wire.
    struct TValueCase
    {
        const TTypeDescriptor& Type;
        const char* Value;
        const char* Text;
    };
    // The mapping is per type and not derived from the identifier. "_" is "-" for SignType but "+"
    // for direction2, and "_2" is the opposite. Likewise "_x_y2" is "+x-y" but "_x_y3" is "-x-y",
    // and "Cantor_diagonal" becomes "Cantor-diagonal".
    const TValueCase Values[] = {{r19::types::SignType, "_", "-"},
        {r19::types::SignType, "_2", "+"}, {r19::types::direction2, "_", "+"},
        {r19::types::direction2, "_2", "-"}, {r19::types::direction2, "N", "N"},
        {r19::types::IncrementOrder, "_x_y2", "+x-y"},
        {r19::types::IncrementOrder, "_x_y3", "-x-y"}, {r19::types::AggregationType, "set_", "set"},
        {r19::types::AggregationType, "bag", "bag"},
        {r19::types::relativePosition, "Contains_", "Contains"},
        {r19::types::SequenceRuleEnumeration, "Cantor_diagonal", "Cantor-diagonal"}};
    for (const TValueCase& Case : Values) {
        SCOPED_TRACE(std::string(Case.Type.Name) + "." + Case.Value);
        EXPECT_EQ(Registered().GetExternalPropName(Case.Type, QString::fromUtf8(Case.Value)),
            QString::fromUtf8(Case.Text));
    }
    // These pin the integer values of a few enumerators. The identifier "_" is 0 in SignType but 4
    // in direction2, so the values follow each enumeration's own order.
    EXPECT_EQ(static_cast<int>(r19::SignType::_), 0);
    EXPECT_EQ(static_cast<int>(r19::direction2::_), 4);
    EXPECT_EQ(static_cast<int>(r19::MD_PixelOrientationCode_Type::upperLeft), 4);
    EXPECT_EQ(static_cast<int>(r19::MD_TopicCategoryCode_Type::utilitiesCommunication), 18);
    // Compile-time checks: Boolean_ is plain bool, and MD_TopicCategoryCode is an alias of the
    // _Type enumeration, not a separate type.
    static_assert(std::is_same_v<r19::Boolean_, bool>);
    static_assert(std::is_same_v<r19::MD_TopicCategoryCode, r19::MD_TopicCategoryCode_Type>);
}

// FindClass resolves a namespace plus a wire name to one class. Names shared across namespaces, or
// differing only in case, must resolve as the table says.
TEST(GmlIsoClasses, SharedNamesAreLookedUpInTheOrderOfRegistration)
{
    struct TCase
    {
        QString Namespace;
        const char* Wire;
        // A null Class means FindClass must return an empty optional.
        const TTypeDescriptor* Class;  // null: no class bears the name there
    };
    // Examples from the table: "Boolean" finds Boolean_2 in GML but nothing in the gco namespace.
    // "Conversion" and "conversion" resolve to different classes. "AbstractObject" exists only in
    // gco. "name" in GML finds name_.
    const TCase Cases[] = {
        {kGml, "direction", &r19::types::direction},
        {kGml, "Boolean", &r19::types::Boolean_2},
        {kGco, "Boolean", nullptr},
        {kGml, "Conversion", &r19::types::Conversion2},
        {kGml, "conversion", &r19::types::conversion},
        {kGml, "DerivedCRSType", &r19::types::DerivedCRSType2},
        {kGml, "derivedCRSType", &r19::types::derivedCRSType},
        {kGco, "Measure", &r19::types::Measure2},
        {kGml, "measure", &r19::types::measure},
        {kGco, "AbstractObject", &r19::types::AbstractObject2},
        {kGml, "AbstractObject", nullptr},
        {kGml, "name", &r19::types::name_},
        {kGmd, "CI_Citation", &r19::types::CI_Citation},
    };
    // The ASSERT on has_value ends the test at the first mismatch, so Found is dereferenced only
    // when it holds a value. The type is compared by pointer identity.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Wire);
        const auto Found = Registered().FindClass(Case.Namespace, QString::fromUtf8(Case.Wire));
        ASSERT_EQ(Found.has_value(), Case.Class != nullptr);
        if (Found) {
            EXPECT_EQ(Found->Type, Case.Class);
        }
    }
    // "direction": the enumeration registers before the element class.
    int Enumeration = -1;
    int Class = -1;
    // The journal lists registration calls in order. Argument 0 is compared with the namespace,
    // and the wire name is argument 2 when it is non-empty, else argument 1. QStringList::value
    // returns an empty string past the end, so short argument lists are handled, and Arguments[2]
    // is read only when it exists.
    const std::vector<TRegistrationCall> Calls = Registered().Journal();
    for (size_t At = 0; At < Calls.size(); ++At) {
        const QStringList& Arguments = Calls[At].Arguments;
        const QString Wire = Arguments.value(2).isEmpty() ? Arguments.value(1) : Arguments[2];
        // A RegisterXSInfo call counts as the enumeration; any other operation with the GML
        // namespace and wire name "direction" counts as the class.
        if (Arguments.value(0) == kGml && Wire == u"direction") {
            (Calls[At].Operation == u"RegisterXSInfo" ? Enumeration : Class) = static_cast<int>(At);
        }
    }
    // If Class were still -1, the EXPECT_LT below would fail, so it also requires that the class
    // registration was found.
    ASSERT_GE(Enumeration, 0);
    EXPECT_LT(Enumeration, Class);
    // The enumeration's binding name is direction2 while its wire name is direction, which is why
    // FindClass with "direction" must land on the element class instead.
    const auto Direction = Registered().Find(r19::types::direction2);
    EXPECT_EQ(Direction->WireName(), u"direction");
    EXPECT_EQ(Direction->Name, u"direction2");
}

// Builds a counted string property holding Value. Only the property itself passes through New, so
// each call adds exactly one to GCreated.
std::unique_ptr<r19::CharacterString_PropertyType> Text(const char* Value)
{
    auto Property = New<r19::CharacterString_PropertyType>();
    Property->SetCharacterString(QString::fromUtf8(Value));
    return Property;
}

// Builds an ISO metadata record from counted objects only, hands it off as its TRemotable base,
// and checks that destroying it runs every counted destructor.
TEST(GmlIsoClasses, DestroyingAWholeMetadataRecordFreesEveryObject)
{
    // The counters are globals shared by all tests, so they are reset before counting starts.
    GCreated = GDestroyed = 0;
    {
        // Each child is moved into its parent's setter, leaving the local unique_ptr null, so the
        // tree's only owner ends up being Metadata, plus Validity below.
        auto Metadata = New<r19::MD_Metadata>();
        Metadata->SetfileIdentifier(Text("3f1c"));
        r19::Array_Of_MD_ScopeCode_PropertyType Levels;
        Levels.push_back(New<r19::MD_ScopeCode_PropertyType>());
        Levels.back()->SetMD_ScopeCode(New<r19::MD_ScopeCode>());
        Metadata->SethierarchyLevel(std::move(Levels));
        r19::Array_Of_CI_ResponsibleParty_PropertyType Contacts;
        // Each of the two contacts adds five counted objects: party, name property, role property,
        // role code and contact property.
        for (int At = 0; At < 2; ++At) {
            auto Party = New<r19::CI_ResponsibleParty>();
            Party->SetindividualName(Text("Novák"));
            auto Role = New<r19::CI_RoleCode_PropertyType>();
            Role->SetCI_RoleCode(New<r19::CI_RoleCode>());
            Party->Setrole(std::move(Role));
            auto Contact = New<r19::CI_ResponsibleParty_PropertyType>();
            Contact->SetCI_ResponsibleParty(std::move(Party));
            Contacts.push_back(std::move(Contact));
        }
        Metadata->Setcontact(std::move(Contacts));
        // SetDate takes a plain string, so only the DateTime passed to SetDateTime and the
        // property itself are counted. Both date forms are set on one property.
        auto Stamp = New<r19::Date_PropertyType>();
        Stamp->SetDate(QStringLiteral("2024-05-01"));
        Stamp->SetDateTime(New<r19::DateTime>());
        Metadata->SetdateStamp(std::move(Stamp));

        auto Citation = New<r19::CI_Citation>();
        Citation->Settitle(Text("Digitální technická mapa"));
        r19::Array_Of_CI_Date_PropertyType Dates;
        Dates.push_back(New<r19::CI_Date_PropertyType>());
        auto Date = New<r19::CI_Date>();
        Date->Setdate(New<r19::Date_PropertyType>());
        Date->SetdateType(New<r19::CI_DateTypeCode_PropertyType>());
        Dates.back()->SetCI_Date(std::move(Date));
        Citation->Setdate(std::move(Dates));
        auto CitationProperty = New<r19::CI_Citation_PropertyType>();
        CitationProperty->SetCI_Citation(std::move(Citation));
        // The abstract-named identification class is instantiated directly and wrapped through
        // citation, property and array before joining the record.
        auto Identification = New<r19::AbstractMD_Identification>();
        Identification->Setcitation(std::move(CitationProperty));
        Identification->Setabstract_(Text("Souhrn"));
        r19::Array_Of_MD_Identification_PropertyType Identifications;
        Identifications.push_back(New<r19::MD_Identification_PropertyType>());
        Identifications.back()->SetAbstractMD_Identification(std::move(Identification));
        Metadata->SetidentificationInfo(std::move(Identifications));

        // The extent and its geographic element are built here but attached only to Validity
        // below, so they stay outside the record's tree.
        auto Extent = New<r19::EX_Extent>();
        r19::Array_Of_EX_GeographicExtent_PropertyType Elements;
        Elements.push_back(New<r19::EX_GeographicExtent_PropertyType>());
        Elements.back()->SetAbstractEX_GeographicExtent(New<r19::AbstractEX_GeographicExtent>());
        Extent->SetgeographicElement(std::move(Elements));
        auto Quality = New<r19::DQ_DataQuality>();
        r19::Array_Of_DQ_Element_PropertyType Reports;
        Reports.push_back(New<r19::DQ_Element_PropertyType>());
        auto Element = New<r19::AbstractDQ_Element>();
        r19::Array_Of_DQ_Result_PropertyType Results;
        // Three empty result properties, each counted, checking that array members of arrays
        // nested several levels deep are freed.
        for (int At = 0; At < 3; ++At)
            Results.push_back(New<r19::DQ_Result_PropertyType>());
        Element->Setresult(std::move(Results));
        Reports.back()->SetAbstractDQ_Element(std::move(Element));
        Quality->Setreport(std::move(Reports));
        r19::Array_Of_DQ_DataQuality_PropertyType Qualities;
        Qualities.push_back(New<r19::DQ_DataQuality_PropertyType>());
        Qualities.back()->SetDQ_DataQuality(std::move(Quality));
        Metadata->SetdataQualityInfo(std::move(Qualities));
        auto Constraints = New<r19::MD_Constraints_PropertyType>();
        Constraints->SetMD_Constraints(New<r19::MD_Constraints>());
        r19::Array_Of_MD_Constraints_PropertyType AllConstraints;
        AllConstraints.push_back(std::move(Constraints));
        Metadata->SetmetadataConstraints(std::move(AllConstraints));
        // The extent hangs on a GML domain of validity that the record does not hold.
        auto Validity = New<r19::domainOfValidity>();
        // Validity now solely owns the extent, so it must be freed separately from the record.
        Validity->SetEX_Extent(std::move(Extent));

        // The _Specified flags follow the setters: hierarchyLevel was set and metadataStandardName
        // never was.
        EXPECT_TRUE(Metadata->hierarchyLevel_Specified());
        EXPECT_FALSE(Metadata->metadataStandardName_Specified());
        // Reads back through the nested accessors to check that the moved-in abstract_ text
        // survived its two enclosing moves.
        EXPECT_NE(Metadata->identificationInfo().front()->AbstractMD_Identification()->abstract_(),
            nullptr);
        // Snapshots the count after the whole tree is built, so the destruction below is compared
        // against exactly these objects.
        const int Created = GCreated;
        // Deleted through the TRemotable base. TCounted's destructor is declared override, which
        // compiles only if the base destructor is virtual, so the counting destructors run.
        std::unique_ptr<TRemotable> Whole = std::move(Metadata);
        Whole.reset();
        // After both resets, every counted object created in the block must be gone.
        Validity.reset();
        EXPECT_EQ(GDestroyed, Created);
    }
    // The lower bound keeps the test from passing trivially if New stopped counting and both
    // counters stayed at zero.
    EXPECT_EQ(GCreated, GDestroyed);
    EXPECT_GT(GCreated, 30);
}

// A TIN holds arrays whose elements are themselves arrays of segments. The test checks that the
// inner segments, and what hangs on them, are freed with the TIN.
TEST(GmlIsoClasses, DestroyingATinFreesTheSegmentsOfItsArraysOfArrays)
{
    GCreated = GDestroyed = 0;
    auto Tin = New<r19::Tin>();
    // Constructing with a size gives that many empty inner arrays. The inner arrays are
    // containers, not New objects, so they add nothing to GCreated.
    r19::Array_Of_LineStringSegmentArrayPropertyType StopLines(2);
    for (r19::LineStringSegmentArrayPropertyType& Line : StopLines)
        for (int At = 0; At < 3; ++At)
            Line.push_back(New<r19::LineStringSegment>());
    Tin->SetstopLines(std::move(StopLines));
    r19::Array_Of_LineStringSegmentArrayPropertyType BreakLines(1);
    BreakLines.front().push_back(New<r19::LineStringSegment>());
    BreakLines.front().back()->SetposList(New<r19::posList>());
    Tin->SetbreakLines(std::move(BreakLines));
    Tin->SetmaxLength(New<r19::LengthType>());
    auto Point = New<r19::controlPoint>();
    Point->SetposList(New<r19::posList>());
    Tin->SetcontrolPoint(std::move(Point));
    r19::patches Patches;
    Patches.push_back(New<r19::AbstractSurfacePatch>());
    Patches.push_back(New<r19::AbstractSurfacePatch>());
    Tin->Setpatches(std::move(Patches));
    EXPECT_TRUE(Tin->stopLines_Specified());
    EXPECT_EQ(Tin->stopLines()[1].size(), 3U);
    // 1 TIN, 6 stop-line segments (2 lines of 3), a break-line segment and its posList (2),
    // maxLength (1), controlPoint and its posList (2), and 2 patches: 14 in all. Asserted so the
    // destruction check runs only on a known count.
    ASSERT_EQ(GCreated, 1 + 6 + 2 + 1 + 2 + 2);
    // As in the metadata test, destruction goes through the TRemotable base.
    std::unique_ptr<TRemotable> Whole = std::move(Tin);
    Whole.reset();
    EXPECT_EQ(GDestroyed, GCreated);
}

TEST(GmlIsoClasses, NewObjectsHaveNothingSpecified)
{
    // A default-constructed object reports every optional member as unspecified.
    r19::LinearRing Ring;
    EXPECT_FALSE(Ring.pos_Specified() || Ring.pointProperty_Specified() || Ring.pointRep_Specified()
        || Ring.posList_Specified() || Ring.coordinates_Specified());
    // Setting null still marks posList specified: the flag records that the setter was called, not
    // that a value is present, and the other members stay unspecified.
    Ring.SetposList(nullptr);
    EXPECT_TRUE(Ring.posList_Specified());
    EXPECT_FALSE(Ring.pos_Specified() || Ring.coordinates_Specified());
    r19::AbstractRingPropertyType Property;
    // A default property holds no ring.
    EXPECT_EQ(Property.AbstractRing(), nullptr);
    // According to the descriptors, the element class LinearRing derives from LinearRingType but
    // not from the AbstractRing element class.
    EXPECT_FALSE(r19::types::LinearRing.DerivesFrom(r19::types::AbstractRing));
    EXPECT_TRUE(r19::types::LinearRing.DerivesFrom(r19::types::LinearRingType));
}

}  // namespace
