/*
 * Implements the company record's text helpers and the table descriptions of the company code book
 * and the bank table. The helpers build display text from the record's fields: the street line,
 * the postal code form, the name chosen by company type, and a stamp of several lines. Each
 * descriptor function builds its list of fields, indices or columns once in a function-local
 * static and returns a reference to it. The column lists refer to fields by name and to indices
 * through LinkIndex, so a renamed field or index must be changed in both places.
 */
#include "gis/CompanyFile.h"

#include "foundation/TextRules.h"
#include "gis/GisTableDescriptor.h"

// Indexed by TCompanyType; the same four captions appear as items 0 to 3 of the Type column below.
const std::array<QString, kCompanyTypeCount> CompanyTypeCaptions
    = {"Neurčeno", "Fyzická osoba", "Fyzická osoba-OSVČ", "Právnická osoba"};

void TCompanyRec::Init(const QString& aCodeBookName, std::uint32_t aId)
{
    // Clear comes first so that nothing of a previous record survives into the new one.
    Clear();
    CodeBookName = aCodeBookName;
    Id = aId;
}

// Assigning a fresh TCompanyRec resets every member to its default initializer, for example Active
// to false, Id to 0 and Type to ctNone.
void TCompanyRec::Clear()
{
    *this = TCompanyRec();
}

void TCompanyRec::SetPSC(const QString& aPSC)
{
    const QString Text = TrimText(aPSC);
    // Example: a trimmed "11000" gives "110 00", six characters, which is the width of the PSC
    // field; a trimmed "12" gives "12 ", because mid past the end yields an empty string.
    PSC = Text.left(3) + QLatin1Char(' ') + Text.mid(3, 2);
}

QString TCompanyRec::GetNameOrPersonName() const
{
    // ctNone, ctFO and ctOSVC all count as persons; an empty full name falls back to Name.
    if (Type != ctPO) {
        const QString Person = PersonName.FullName();
        if (!Person.isEmpty())
            return Person;
    }
    return Name;
}

QString TCompanyRec::FullStreet() const
{
    // Returns at once, so house numbers without a street give no text.
    if (Street.isEmpty())
        return QString();
    QString Result = Street;
    if (!DescriptiveNumber.isEmpty())
        Result += QLatin1Char(' ') + DescriptiveNumber;
    // Without a descriptive number, the orientation number follows a blank instead of a slash,
    // giving "Street 3".
    if (!OrientationNumber.isEmpty())
        Result += (DescriptiveNumber.isEmpty() ? QLatin1Char(' ') : QLatin1Char('/'))
            + OrientationNumber;
    return Result;
}

QString TCompanyRec::AsStamp() const
{
    QString Stamp;
    // Skips an empty text, so a missing item leaves no empty line.
    const auto Line = [&Stamp](const QString& Text) {
        if (!Text.isEmpty())
            Stamp += Text + QLatin1Char('\n');
    };
    // Adds "label: value" only for a non-empty value; Line then adds the line end.
    const auto Labelled = [&Line](const char* Label, const QString& Value) {
        if (!Value.isEmpty())
            Line(QString::fromUtf8(Label) + QStringLiteral(": ") + Value);
    };
    Line(Name);
    Line(PersonName.FullName());
    Labelled("IČO", IC);
    Labelled("r.č.", RC);
    Labelled("DIČ", DIC);
    Labelled("ID datové schránky", IdDataBox);
    // Unlike FullStreet, this line always joins the orientation number with '/', so Street "A"
    // with only OrientationNumber "3" gives "A/3".
    QString Address = Street;
    if (!DescriptiveNumber.isEmpty())
        Address += QLatin1Char(' ') + DescriptiveNumber;
    if (!OrientationNumber.isEmpty())
        Address += QLatin1Char('/') + OrientationNumber;
    Line(Address);
    // The district is appended only when it is non-empty, giving either "Village - District" or
    // just "Village".
    Line(District.isEmpty() ? Village : Village + QStringLiteral(" - ") + District);
    Labelled("PSČ", TrimText(PSC));
    Labelled("tel.", Phone_1);
    Labelled("tel.", Phone_2);
    Labelled("fax", Fax);
    Labelled("mail", Email_1);
    Labelled("mail", Email_2);
    Labelled("www", URL);
    // Example: prefix "19", number "123" and code "0100" give "19-123/0100"; when the prefix or
    // the code is missing, its separator is left out too.
    QString Account = Bank.AccountNumber;
    if (!Bank.AccountPrefix.isEmpty())
        Account.prepend(Bank.AccountPrefix + QLatin1Char('-'));
    if (!Bank.Code.isEmpty())
        Account += QLatin1Char('/') + Bank.Code;
    Labelled("č.ú", Account);
    return Stamp;
}

const TidaFields& CompanyFields()
{
    // Built on the first call only and kept for the program's lifetime, so the returned reference
    // stays valid; the field sizes bound the stored text, for example 6 characters for PSC.
    static const TidaFields Fields {
        GisField("CodeBookName", idaUniString, 32, "Jméno číselníku"),
        GisField("CodeBookCaption", idaUniString, 64, "Popis číselníku"),
        GisField("Active", idaBoolean, 0, "Aktivní"),
        GisField("Id", idaWord32, 0, "ID"),
        GisField("Type", idaByte, 0, "Typ firmy"),
        GisField("Name", idaUniString, 200, "Název"),
        GisField("ShortName", idaUniString, 20, "Zkratka"),
        GisField("NamePrefix", idaUniString, 20, "Titul"),
        GisField("FirstName", idaUniString, 40, "Křestní"),
        GisField("LastName", idaUniString, 40, "Příjmení"),
        GisField("NameSuffix", idaUniString, 20, "Za příjmením"),
        GisField("PublicID", idaWord32, 0, "Veřejné ID"),
        GisField("MainId", idaWord32, 0, "Odkaz na Id hlavní firmy"),
        GisField("IC", idaUniString, 10, "IČO"),
        GisField("RC", idaUniString, 10, "Rodné číslo"),
        GisField("Birthday", idaDate, 0, "Datum narození"),
        GisField("DIC", idaUniString, 12, "DIČ"),
        GisField("IdDataBox", idaUniString, 10, "ID datové schránky"),
        GisField("Street", idaUniString, 50, "Ulice"),
        GisField("DescriptiveNumber", idaUniString, 10, "Číslo popisné"),
        GisField("OrientationNumber", idaUniString, 10, "Číslo orientační"),
        GisField("POBox", idaUniString, 10, "P.O.Box"),
        GisField("Village", idaUniString, 50, "Obec"),
        GisField("District", idaUniString, 50, "Část obce"),
        GisField("PSC", idaUniString, 6, "PSČ"),
        GisField("Country", idaUniString, 50, "Stát"),
        GisField("Phone_1", idaUniString, 17, "Telefon"),
        GisField("Phone_2", idaUniString, 17, "Telefon 2"),
        GisField("Fax", idaUniString, 17, "Fax"),
        GisField("Email_1", idaUniString, 50, "E-mail"),
        GisField("Email_2", idaUniString, 50, "E-mail 2"),
        GisField("URL", idaUniString, 100, "Webová stránka"),
        GisField("BankName", idaUniString, 50, "Název banky"),
        GisField("BankCode", idaUniString, 4, "Kód banky"),
        GisField("BankAccountPrefix", idaUniString, 6, "Předčíslí účtu"),
        GisField("BankAccountNumber", idaUniString, 10, "Číslo účtu"),
        GisField("Comment", idaUniText, 0, "Poznámky"),
        GisField("Data", idaBlob, 0, "Další údaje"),
        GisCalculatedField("DataAsText", idaUniText, 0, "Další údaje"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum změny"),
        GisField("UpdateUser", idaWord32, 0, "Změnil"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

const TidaIndices& CompanyIndices()
{
    // Every index starts with CodeBookName, so records of different code books never mix within an
    // index, and Id is unique only inside one code book.
    static const TidaIndices Indices {
        GisIndex("Id", "CodeBookName;Id", "ID", gifPrimary | gifUnique),
        GisIndex("Name", "CodeBookName;Name", "Název", gifNone),
        GisIndex("FirstName", "CodeBookName;FirstName;LastName;NamePrefix;NameSuffix",
            "Křestní Příjmení", gifNone),
        GisIndex("LastName", "CodeBookName;LastName;FirstName;NamePrefix;NameSuffix",
            "Příjmení, Křestní", gifNone),
        GisIndex("PublicID", "CodeBookName;PublicID", "Veřejné ID", gifNone),
        GisIndex("IC", "CodeBookName;IC", "IČO", gifNone),
        GisIndex("RC", "CodeBookName;RC", "Rodné číslo", gifNone),
    };
    return Indices;
}

// Each column names a field of CompanyFields, and each LinkIndex here names an index of
// CompanyIndices; the Type items pair each numeric TCompanyType value with its caption.
const TWizardFields& CompanyColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "CodeBookName", .Visible = wvNever},
        {.Name = "CodeBookCaption", .Visible = wvNever},
        {.Name = "Active", .Visible = wvHide},
        {.Name = "Id", .Visible = wvNever},
        {.Name = "Type", .DataType = wtItems, .Params = GisItemsParams({"0=Neurčeno", "1=Fyzická osoba", "2=Fyzická osoba-OSVČ", "3=Právnická osoba"}), .Visible = wvHide},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true},
        {.Name = "ShortName", .Visible = wvHide},
        {.Name = "NamePrefix", .Visible = wvHide, .Width = 70},
        {.Name = "FirstName", .Visible = wvHide, .LinkIndex = "FirstName", .Width = 100},
        {.Name = "LastName", .Visible = wvHide, .LinkIndex = "LastName", .Width = 100},
        {.Name = "NameSuffix", .Visible = wvHide, .Width = 70},
        {.Name = "PublicID", .Visible = wvNever},
        {.Name = "MainId", .Visible = wvNever},
        {.Name = "IC", .LinkIndex = "IC"},
        {.Name = "RC", .LinkIndex = "RC"},
        {.Name = "Birthday", .Visible = wvHide},
        {.Name = "DIC", .Visible = wvHide},
        {.Name = "IdDataBox", .Visible = wvHide},
        {.Name = "Street"},
        {.Name = "DescriptiveNumber"},
        {.Name = "OrientationNumber"},
        {.Name = "POBox", .Visible = wvHide},
        {.Name = "Village"},
        {.Name = "District", .Visible = wvHide},
        {.Name = "PSC"},
        {.Name = "Country", .Visible = wvHide},
        {.Name = "Phone_1"},
        {.Name = "Phone_2", .Visible = wvHide},
        {.Name = "Fax", .Visible = wvHide},
        {.Name = "Email_1"},
        {.Name = "Email_2", .Visible = wvHide},
        {.Name = "URL", .Visible = wvHide},
        {.Name = "BankName", .Visible = wvHide},
        {.Name = "BankCode", .Visible = wvHide},
        {.Name = "BankAccountPrefix", .Visible = wvHide},
        {.Name = "BankAccountNumber", .Visible = wvHide},
        {.Name = "Comment", .Visible = wvHide},
        {.Name = "Data", .Visible = wvNever},
        {.Name = "DataAsText", .Visible = wvHide},
        {.Name = "CreationTime", .DataType = wtCreationTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "CreationUser", .DataType = wtCreationUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "UpdateTime", .DataType = wtUpdateTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UpdateUser", .DataType = wtUpdateUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

const TidaFields& BankFields()
{
    // Code is 4 characters wide, the same width as BankCode in CompanyFields.
    static const TidaFields Fields {
        GisField("Code", idaUniString, 4, "BANIS kód"),
        GisField("Name", idaUniString, 80, "Název"),
        GisField("Swift", idaUniString, 11, "SWIFT kód"),
    };
    return Fields;
}

const TidaIndices& BankIndices()
{
    // Name has a unique index, so two banks cannot share a name; Swift does not.
    static const TidaIndices Indices {
        GisIndex("Code", "Code", "BANIS kód", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název", gifUnique),
        GisIndex("Swift", "Swift", "SWIFT kód", gifNone),
    };
    return Indices;
}

// LinkIndex ties each column to the index of the same name in BankIndices.
const TWizardFields& BankColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Code", .LinkIndex = "Code", .Width = 50},
        {.Name = "Name", .LinkIndex = "Name", .Width = 320},
        {.Name = "Swift", .Visible = wvHide, .LinkIndex = "Swift"},
    });
    // clang-format on
    return Columns;
}
