#pragma once
#include "console/soap/UserTypes.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/WizardFields.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The company code book of the GIS application (persons and firms of several named code books)
// and the table of banks.

enum TCompanyType : std::uint8_t { ctNone, ctFO, ctOSVC, ctPO };
inline constexpr int kCompanyTypeCount = ctPO + 1;
extern const std::array<QString, kCompanyTypeCount> CompanyTypeCaptions;

struct TBankConnection
{
    QString Name;
    QString Code;
    QString AccountPrefix;
    QString AccountNumber;
};

// One company or person of a code book.
struct TCompanyRec
{
    QString CodeBookName;
    QString CodeBookCaption;
    bool Active = false;
    std::uint32_t Id = 0;
    TCompanyType Type = ctNone;
    QString Name;
    QString ShortName;
    TUserName PersonName;
    std::uint32_t PublicID = 0;
    std::uint32_t MainId = 0;  // the main company's Id
    QString IC;
    QString RC;
    TDateTime Birthday;
    QString DIC;
    QString IdDataBox;
    QString Street;
    QString DescriptiveNumber;
    QString OrientationNumber;
    QString POBox;
    QString Village;
    QString District;
    QString PSC;
    QString Country;
    QString Phone_1;
    QString Phone_2;
    QString Fax;
    QString Email_1;
    QString Email_2;
    QString URL;
    TBankConnection Bank;
    QString Comment;
    QByteArray Data;  // further data
    THistoryRec History;

    // Clears the whole record, then sets the code book's name and the Id.
    void Init(const QString& aCodeBookName, std::uint32_t aId);
    void Clear();
    // PSC := the first three characters of the trimmed text, a blank, and its fourth and fifth.
    void SetPSC(const QString& aPSC);
    // A person (not a legal entity) by the full name when it has one, else Name.
    QString GetNameOrPersonName() const;
    // "Street 12/3", "Street 12" or "Street 3"; empty without a street.
    QString FullStreet() const;
    // The stamp: one line per non-empty item (name, person, numbers, address, contacts, bank
    // account), each labelled item as "label: value", every line ended by "\n".
    QString AsStamp() const;
};

const TidaFields& CompanyFields();
const TidaIndices& CompanyIndices();
const TWizardFields& CompanyColumns();

const TidaFields& BankFields();
const TidaIndices& BankIndices();
const TWizardFields& BankColumns();
