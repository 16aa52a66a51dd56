/*
 * Builds column descriptors: Make overwrites an existing record in place and hands back a copy, so
 * one record can serve for several entries, and WizardFields gathers such records into an array in
 * the order given.
 */
#include "foundation/WizardFields.h"

TWizardField TWizardField::Make(const QString& aName, TWizardDataType aDataType,
    const QString& aParams, TWizardVisible aVisible, const QString& aLinkIndex, bool aDefaultIndex,
    const QString& aSearchConst, std::int32_t aWidth, TWizardAlignment aAlignment,
    TAgregationType aAdregation, std::int32_t aPosition, TWizardUpdate aUpdate, TWizardFind aFind,
    bool aClip, const QString& aTablePrefix)
{
    Name = aName;
    DataType = aDataType;
    Params = aParams;
    Visible = aVisible;
    LinkIndex = aLinkIndex;
    DefaultIndex = aDefaultIndex;
    SearchConst = aSearchConst;
    Width = aWidth;
    Alignment = aAlignment;
    Agregation = aAdregation;
    Position = aPosition;
    Update = aUpdate;
    Find = aFind;
    Clip = aClip;
    TablePrefix = aTablePrefix;
    // A copy is returned, and the record Make was called on keeps the new values as well.
    return *this;
}

TWizardFields WizardFields(std::initializer_list<TWizardField> Fields)
{
    return TWizardFields(Fields);
}
