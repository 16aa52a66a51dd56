/*
 * Holds the message for each error number, and the helpers that turn the TIdaError value into an
 * EidaException and back. RaiseIdaError and CheckIdaError throw for any number other than idaNone.
 * ExceptionToIdaError turns a caught exception back into a value. IdaErrorText builds the text
 * that becomes the exception's message.
 */
#include "data/IdaErrors.h"

// Entry N is the message for error number N, so the entries must stay in the order of
// TidaErrorNumber.
const std::array<QString, kIdaErrorNumberCount> IdaErrorMessages = {
    QStringLiteral("bez chyby"),
    QStringLiteral("neupřesněná chyba"),
    QStringLiteral("vypršel časový limit"),
    QStringLiteral("funkce není podporována"),
    QStringLiteral("globální rozhraní není implementováno"),
    QStringLiteral("chybná verze IDA DLL"),
    QStringLiteral("volání v cizím vlákně"),
    QStringLiteral("typ spojení není podporován"),
    QStringLiteral("chybné parametry připojení"),
    QStringLiteral("neplatné přihlašovací jméno/heslo"),
    QStringLiteral("spojení se serverem se nepodařilo navázat"),
    QStringLiteral("nekompatibilní verze serveru"),
    QStringLiteral("spojení se serverem ztraceno"),
    QStringLiteral("připojení stejného jména již existuje"),
    QStringLiteral("konfigurace připojení nebyla nalezena"),
    QStringLiteral("implementace připojení není registrována"),
    QStringLiteral("databáze neexistuje"),
    QStringLiteral("nesprávné jméno databáze"),
    QStringLiteral("porušená transakce"),
    QStringLiteral("zastaralá verze vnitřního formátu tabulky"),
    QStringLiteral("neznámá verze vnitřního formátu tabulky"),
    QStringLiteral("tabulka neexistuje"),
    QStringLiteral("tabulka je používaná"),
    QStringLiteral("nelze založit tabulku"),
    QStringLiteral("tabulka již existuje"),
    QStringLiteral("tabulku používá jiný uživatel"),
    QStringLiteral("nesprávné jméno tabulky"),
    QStringLiteral("chybná definice polí"),
    QStringLiteral("chybná definice indexu"),
    QStringLiteral("index neexistuje"),
    QStringLiteral("záznam neexistuje"),
    QStringLiteral("tabulka neobsahuje žádný záznam"),
    QStringLiteral("kursor je na začátku tabulky"),
    QStringLiteral("kursor je na konci tabulky"),
    QStringLiteral("nesouhlasí typ tabulky"),
    QStringLiteral("zastaralá verze tabulky"),
    QStringLiteral("verze tabulky je novější než verze programu"),
    QStringLiteral("nesouhlasí vlastník tabulky"),
    QStringLiteral("nesouhlasí název aplikace"),
    QStringLiteral("nesouhlasí délka záznamu"),
    QStringLiteral("nesouhlasí struktura tabulky"),
    QStringLiteral("nesouhlasí struktura indexu"),
    QStringLiteral("chybné heslo"),
    QStringLiteral("chyba při restrukturalizaci tabulky"),
    QStringLiteral("chyba při čtení blobu"),
    QStringLiteral("chyba při zápisu blobu"),
    QStringLiteral("chyba při zápisu záznamu"),
    QStringLiteral("chyba mapování záznamu"),
    QStringLiteral("chyba při přípravě dotazu"),
    QStringLiteral("chyba při analýze dotazu"),
    QStringLiteral("chyba při vykonávání dotazu"),
};

QString TIdaError::ToString() const
{
    // at() checks the index and throws std::out_of_range for a number past the table instead of
    // reading beyond it.
    return IdaErrorMessages.at(Number);
}

EidaException::EidaException(const TIdaError& aError)
    : Exception(IdaErrorText(aError))
    , Error(aError)
{
}

void RaiseIdaError(TidaErrorNumber Number, const QString& Info, const QString& DatabaseName,
    const QString& TableName)
{
    // Does nothing for idaNone, so a result code can be passed in without testing it first.
    if (Number != idaNone)
        throw EidaException(TIdaError(Number, Info, DatabaseName, TableName));
}

void CheckIdaError(const TIdaError& Err)
{
    // Only the number decides, as in operator==, so an error that has texts but the number idaNone
    // is not thrown.
    if (Err.Number != idaNone)
        throw EidaException(Err);
}

TIdaError ExceptionToIdaError(const std::exception& E)
{
    // The pointer form of dynamic_cast yields null instead of throwing, and it also matches
    // classes derived from EidaException.
    if (const auto* Ida = dynamic_cast<const EidaException*>(&E))
        return Ida->Error;
    return TIdaError(idaError);
}

QString IdaErrorText(const TIdaError& Err)
{
    const QString Message = Err.ToString();
    if (Err.Info.isEmpty())
        return Message;
    // Example: idaTblUnknown with Info "Orders" gives "tabulka neexistuje (Orders)".
    return QStringLiteral("%1 (%2)").arg(Message, Err.Info);
}
