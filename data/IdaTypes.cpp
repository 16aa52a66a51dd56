/*
 * Holds the display-name tables, each indexed by the ordinal of its enum, and the helpers of
 * TIdaFullName and of the open options. The name operators work on TableName only; database and
 * password are copied unchanged. For a bracketed name, the suffix and prefix operations splice
 * text inside the brackets. The open options map ordinal n to bit n of a 16-bit word and back.
 */
#include "data/IdaTypes.h"

#include "foundation/TextRules.h"

// The index is the TidaSessionType ordinal, so the order must follow the enum. A std::array with
// fewer initializers than kIdaSessionTypeCount still compiles, and the missing trailing names are
// empty strings.
const std::array<QString, kIdaSessionTypeCount> IdaSessionTypeNames = {
    QStringLiteral("NexusDB1"),
    QStringLiteral("NexusDB2"),
    QStringLiteral("NexusDB3"),
    QStringLiteral("NexusDB4"),
    QStringLiteral("MySql"),
    QStringLiteral("BDE"),
    QStringLiteral("FlashFiler1"),
    QStringLiteral("ADO"),
    QStringLiteral("DBF"),
    QStringLiteral("SQLite"),
    QStringLiteral("Portable"),
    QStringLiteral("Wisp"),
    QStringLiteral("MSSql"),
};

// No session type has a default driver library: a library is loaded only when a configuration
// names it by its full path inside the program's folder.
const std::array<QString, kIdaSessionTypeCount> IdaSessionTypeDriverDlls {};

// The index is the TidaConnectionType ordinal; the five entries follow the enum's order.
const std::array<QString, kIdaConnectionTypeCount> IdaConnectionTypeNames = {
    QStringLiteral("TCP/IP"),
    QStringLiteral("Named Pipe"),
    QStringLiteral("Local COM"),
    QStringLiteral("Local Server"),
    QStringLiteral("SharedMemory"),
};

// The index is the TidaFieldType ordinal. The slots of idaUnused1, idaUnused2 and idaUnused3 (16,
// 18 and 20) hold "char", "string" and "text".
const std::array<QString, kIdaFieldTypeCount> IdaFieldTypeNames = {
    QStringLiteral("???"),
    QStringLiteral("autoincrement integer"),
    QStringLiteral("boolean"),
    QStringLiteral("byte"),
    QStringLiteral("word16"),
    QStringLiteral("word32"),
    QStringLiteral("int8"),
    QStringLiteral("int16"),
    QStringLiteral("int32"),
    QStringLiteral("int64"),
    QStringLiteral("single"),
    QStringLiteral("double"),
    QStringLiteral("extended"),
    QStringLiteral("date"),
    QStringLiteral("time"),
    QStringLiteral("datetime"),
    QStringLiteral("char"),
    QStringLiteral("byte array"),
    QStringLiteral("string"),
    QStringLiteral("blob"),
    QStringLiteral("text"),
    QStringLiteral("graphics"),
    QStringLiteral("unichar"),
    QStringLiteral("unistring"),
    QStringLiteral("unitext"),
    QStringLiteral("ansichar"),
    QStringLiteral("ansistring"),
    QStringLiteral("ansitext"),
};

// Same indexing as IdaFieldTypeNames. Many types share one Czech word (all seven integer types
// give "celé číslo"), so a name cannot be mapped back to a single type.
const std::array<QString, kIdaFieldTypeCount> IdaFieldTypeCzechNames = {
    QStringLiteral("???"),
    QStringLiteral("automatické číslo"),
    QStringLiteral("logická hodnota"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("celé číslo"),
    QStringLiteral("reálné číslo"),
    QStringLiteral("reálné číslo"),
    QStringLiteral("reálné číslo"),
    QStringLiteral("datum"),
    QStringLiteral("čas"),
    QStringLiteral("datum a čas"),
    QStringLiteral("znak"),
    QStringLiteral("pole"),
    QStringLiteral("text"),
    QStringLiteral("blob"),
    QStringLiteral("text"),
    QStringLiteral("obrázky"),
    QStringLiteral("znak"),
    QStringLiteral("text"),
    QStringLiteral("text"),
    QStringLiteral("znak"),
    QStringLiteral("text"),
    QStringLiteral("text"),
};

// The index is the TidaFileType ordinal; the 92 entries must keep the enum's order.
const std::array<QString, kIdaFileTypeCount> IdaFileTypeDescriptions = {
    QStringLiteral("Neurčený typ souboru"),
    QStringLiteral("Grafický soubor"),
    QStringLiteral("Soubor adres"),
    QStringLiteral("Soubor digitalizace"),
    QStringLiteral("Soubor tiskového výstupu"),
    QStringLiteral("Rastrový soubor"),
    QStringLiteral("Soubor sítě"),
    QStringLiteral("Soubor uživatelů"),
    QStringLiteral("Informace o uživatelích"),
    QStringLiteral("Soubor skupin"),
    QStringLiteral("Konfigurační soubor"),
    QStringLiteral("Soubor výběru"),
    QStringLiteral("Aplikační databáze"),
    QStringLiteral("Číselník"),
    QStringLiteral("Členství ve skupinách"),
    QStringLiteral("Přístupová práva"),
    QStringLiteral("Veřejné osvětlení"),
    QStringLiteral("Číselník veřejného osvětlení"),
    QStringLiteral("Schválení pasportu komunikací"),
    QStringLiteral("Rozhodnutí pasportu komunikací"),
    QStringLiteral("Soubor obvodů"),
    QStringLiteral("Ulice pasportu komunikací"),
    QStringLiteral("Katastrální soubor"),
    QStringLiteral("Soubor okrsků"),
    QStringLiteral("Bezpečnostní soubor"),
    QStringLiteral("Šablona sestavy"),
    QStringLiteral("Databázový filtr"),
    QStringLiteral("Prohlížeč adres"),
    QStringLiteral("Úložiště dokumentů"),
    QStringLiteral("Dočasné soubory"),
    QStringLiteral("Informace o digitalizaci"),
    QStringLiteral("Číselník digitalizace"),
    QStringLiteral("Informace o souboru SGF"),
    QStringLiteral("Informace o grafickém souboru"),
    QStringLiteral("Úseky ulic pasportu komunikací"),
    QStringLiteral("Správci pasportu komunikací"),
    QStringLiteral("Číselník pasportu komunikací"),
    QStringLiteral("Typy komunikací"),
    QStringLiteral("Křižovatky pasportu komunikací"),
    QStringLiteral("Číselník parcel"),
    QStringLiteral("Informace o synchronizaci"),
    QStringLiteral("Soubor ISKN"),
    QStringLiteral("Šablona"),
    QStringLiteral("Archiv"),
    QStringLiteral("Databáze archivu"),
    QStringLiteral("Soubor zámků"),
    QStringLiteral("Akce archivu"),
    QStringLiteral("Soubor DSPS"),
    QStringLiteral("Databáze DSPS"),
    QStringLiteral("Externí databáze"),
    QStringLiteral("Správce videa"),
    QStringLiteral("Soubor firem"),
    QStringLiteral("Silnice"),
    QStringLiteral("Úseky silnic"),
    QStringLiteral("Křižovatky silnic"),
    QStringLiteral("Soubor krajů"),
    QStringLiteral("Soubor obcí"),
    QStringLiteral("Soubor částí obcí"),
    QStringLiteral("Soubor projektů"),
    QStringLiteral("Synchronizace"),
    QStringLiteral("Soubor budov"),
    QStringLiteral("Osvědčení pasportu komunikací"),
    QStringLiteral("Části dokumentů"),
    QStringLiteral("Deník uživatelů"),
    QStringLiteral("Aktualizace"),
    QStringLiteral("Části aktualizace"),
    QStringLiteral("Soubor pilot"),
    QStringLiteral("Číselník DSP"),
    QStringLiteral("Tabulky projektu synchronizace"),
    QStringLiteral("Vrstevnice pasportu komunikací"),
    QStringLiteral("Logový soubor lumerixu"),
    QStringLiteral("Telemetrie lumerixu"),
    QStringLiteral("Seznam států"),
    QStringLiteral("Vodovodní síť"),
    QStringLiteral("Zeleň"),
    QStringLiteral("Historie úseků ulic"),
    QStringLiteral("Odkazy na dokumenty"),
    QStringLiteral("Témata dokumentů"),
    QStringLiteral("Tabulka odkazů na dokumenty"),
    QStringLiteral("Tabulka archivu dokumentů"),
    QStringLiteral("Změny číselníků"),
    QStringLiteral("Soubor zařízení"),
    QStringLiteral("Výřezy"),
    QStringLiteral("Chodníky"),
    QStringLiteral("Číselník chodníků"),
    QStringLiteral("Vozovky pasportu komunikací"),
    QStringLiteral("Komunikace pasportu komunikací"),
    QStringLiteral("Soubor GID"),
    QStringLiteral("Soubor BSU"),
    QStringLiteral("QR kódy"),
    QStringLiteral("Soubor terénu"),
    QStringLiteral("AD atributy uživatelských účtů"),
};

bool TIdaFullName::IsBracketed() const
{
    // "<>" already counts as bracketed, while "<" alone or "<x" does not.
    return TableName.size() >= 2 && TableName.front() == QLatin1Char('<')
        && TableName.back() == QLatin1Char('>');
}

TIdaFullName TIdaFullName::ExcludeSuffix() const
{
    TIdaFullName Result = *this;
    // The cut is at the first "_", even inside brackets. "Grf_2" gives "Grf" and "<Grf_2>" gives
    // "<Grf" plus ">" = "<Grf>". A name without "_" comes back unchanged, brackets included.
    const qsizetype Cut = TableName.indexOf(QLatin1Char('_'));
    if (Cut < 0)
        return Result;
    Result.TableName = TableName.left(Cut);
    if (IsBracketed())
        Result.TableName += QLatin1Char('>');
    return Result;
}

TIdaFullName TIdaFullName::ChangeSuffix(const QString& Suffix) const
{
    // "Grf_old" with "_new" gives "Grf" then "Grf_new". "<Grf_old>" with "_new" gives "<Grf>" then
    // "<Grf_new>".
    return ExcludeSuffix() + Suffix;
}

QString TIdaFullName::AsString() const
{
    return DatabaseName + QStringLiteral("->") + TableName;
}

bool TIdaFullName::operator==(const TIdaFullName& Other) const
{
    // The password is left out of the comparison, so two addresses that differ only in password
    // are equal.
    return SameText(DatabaseName, Other.DatabaseName) && SameText(TableName, Other.TableName);
}

TIdaFullName operator+(const TIdaFullName& Name, const QString& Suffix)
{
    TIdaFullName Result = Name;
    // "<Grf>" + "_1" drops the ">", giving "<Grf" + "_1" + ">" = "<Grf_1>". "Grf" + "_1" gives
    // "Grf_1".
    if (Name.IsBracketed())
        Result.TableName = Name.TableName.chopped(1) + Suffix + QLatin1Char('>');
    else
        Result.TableName += Suffix;
    return Result;
}

TIdaFullName operator+(const QString& Prefix, const TIdaFullName& Name)
{
    TIdaFullName Result = Name;
    // "x" + "<Grf>" keeps the "<" and gives "<" + "x" + "Grf>" = "<xGrf>".
    if (Name.IsBracketed())
        Result.TableName = QLatin1Char('<') + Prefix + Name.TableName.mid(1);
    else
        Result.TableName = Prefix + Name.TableName;
    return Result;
}

TIdaFullName operator-(const TIdaFullName& Name, const QString& Suffix)
{
    TIdaFullName Result = Name;
    // Only a literal tail is removed. "<Grf_1>" - "_1" stays unchanged because the name ends in
    // ">". An empty Suffix matches, and chop(0) leaves the name as it is.
    if (Suffix.size() <= Name.TableName.size()
        && SameText(Name.TableName.right(Suffix.size()), Suffix))
        Result.TableName.chop(Suffix.size());
    return Result;
}

QString IdaFullNameText(const TIdaFullName& FullName)
{
    return FullName.AsString();
}

std::uint16_t TableOpenOptionsToWord(const TidaTableOpenOptions& Options)
{
    std::uint16_t Value = 0;
    // The loop runs over the 15 option ordinals, so every bit set fits in the 16-bit word.
    // {ooReadOnly, ooTemporary} gives 1 | 32 = 33.
    for (std::size_t Bit = 0; Bit < TidaTableOpenOptions::Capacity(); ++Bit)
        if (Options.Contains(static_cast<TidaTableOpenOption>(Bit)))
            Value |= static_cast<std::uint16_t>(1u << Bit);
    return Value;
}

TidaTableOpenOptions TableOpenOptionsFromWord(std::uint16_t Value)
{
    TidaTableOpenOptions Options;
    // The loop stops at Capacity, so bit 15 is never read. 33 gives back {ooReadOnly,
    // ooTemporary}, and 0 gives the empty set.
    for (std::size_t Bit = 0; Bit < TidaTableOpenOptions::Capacity(); ++Bit)
        if (Value & (1u << Bit))
            Options.Include(static_cast<TidaTableOpenOption>(Bit));
    return Options;
}
