#pragma once
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Column descriptors: how one field of a table or query is shown, aligned, aggregated, searched
// and edited. The ordinals of the enumerations are stored, so their order never changes.

enum TWizardVisible : std::uint8_t { wvShow, wvHide, wvNever };

enum TWizardAlignment : std::uint8_t { waDefault, waLeftJustify, waRightJustify, waCenter };

enum TAgregationType : std::uint8_t {
    agList,  // list the values
    agSum,
    agCase,  // count of occurrences
    agMin,
    agMax,
    agAve,
    agInterval  // range from minimum to maximum
};

// How a text search matches a column; wfNone leaves the column out of searches.
enum TWizardFind : std::uint8_t { wfNone, wfEqualNumber, wfEqualText, wfStartText };

enum TWizardUpdate : std::uint8_t { wuAll, wuEdit, wuLocked };

// The kinds of values of the GIS application's data.
enum TWizardDataType : std::uint8_t {
    wtUnchanged,
    wtLayerType,
    wtTemplateMode,
    wtItems,
    wtSet,
    wtCodeBook,
    wtCodeSet,
    wtCodeText,
    wtWard,
    wtStreet,
    wtStreetNumber,
    wtStreetName,
    wtRoad,
    wtCadaster,
    wtDistrict,
    wtSector,
    wtCrossing1,
    wtCrossing2,
    wtJunction1,
    wtJunction2,
    wtCreationTime,
    wtCreationUser,
    wtUpdateTime,
    wtUpdateUser,
    wtGrfKind,
    wtGrfLevel,
    wtGrfSpecif,
    wtGrfNumber,
    wtGid,
    wtLgtCodeFile,
    wtTrafficDirection,
    wtStnCommunicationClass,
    wtStnStreetState,
    wtStnFunctionalClass,
    wtStnProvider,
    wtStnCommunicationType,
    wtStnStreetNetType,
    wtStnAuthority,
    wtStnDivision,
    wtStnCommunicationNumber,
    wtSdwProvider,
    wtSdwComunicationType,
    wtRdnRoadNumber,
    wtRdnRoadClass,
    wtRdnJunctionCharacter,
    wtSpecial,
    wtRectY1,
    wtRectX1,
    wtRectY2,
    wtRectX2,
    wtIskn,
    wtDocumentExists,
    wtLock,
    wtSelect,
    wtCompany,
    wtObjectName,
    wtRegion,
    wtTownship,
    wtVillage,
    wtDSPSKindLocation,
    wtUser,
    wtClip,
    wtStnBuildingType,
    wtDocTopic,
    wtCurrency,
    wtDocumentNames,
    wtParCode,
    wtAddress,
    wtCompanyText,
    wtWorkList,
    wtDocTopicName,
    wtBsu,
    wtDocumentCount,
    wtGuid,
    wtTerLevel,
    wtServer,
    wtOwner
};
static_assert(wtOwner == 76, "the stored ordinals of the data types must not move");

// One column descriptor; a value record.
struct TWizardField
{
    QString Name;  // field name in the data source
    TWizardDataType DataType = wtUnchanged;
    QString Params;  // parameters of the kind, as text
    TWizardVisible Visible = wvShow;
    QString LinkIndex;  // index ordering by this column; makes it sortable and searchable
    bool DefaultIndex = false;
    QString SearchConst;
    std::int32_t Width = 0;  // pixels
    TWizardAlignment Alignment = waDefault;
    TAgregationType Agregation = agList;
    std::int32_t Position = 0;
    TWizardUpdate Update = wuAll;
    QString Tab;
    TWizardFind Find = wfNone;
    bool Clip = false;
    QString TablePrefix;

    // Sets every field but Tab, which keeps its value; returns the record.
    TWizardField Make(const QString& aName, TWizardDataType aDataType, const QString& aParams,
        TWizardVisible aVisible, const QString& aLinkIndex, bool aDefaultIndex,
        const QString& aSearchConst, std::int32_t aWidth, TWizardAlignment aAlignment,
        TAgregationType aAdregation, std::int32_t aPosition, TWizardUpdate aUpdate,
        TWizardFind aFind, bool aClip, const QString& aTablePrefix);
};

using TWizardFields = std::vector<TWizardField>;

// A new array holding copies of Fields, in order.
TWizardFields WizardFields(std::initializer_list<TWizardField> Fields);
