/*
 * Tests TIdaError, a number with info, database and table names, and the EidaException that
 * carries one. IdaErrorText gives the number's text with the info in parentheses, ToString gives
 * the text alone, and equality looks at the number only. RaiseIdaError throws unless the number is
 * idaNone, and CheckIdaError throws a stored error. ExceptionToIdaError turns an EidaException
 * back into its error, and any other exception into idaError with empty fields.
 */
#include "data/IdaErrors.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TIdaError, TextWithAndWithoutInfo)
{
    struct TCase
    {
        TIdaError Error;
        const char* Expected;
    };
    // The database and table names never reach the text, and the info is inserted as written, so
    // its percent sign and parentheses pass through unchanged.
    const TCase Cases[] = {
        {TIdaError::Make(idaTblUnknown, QStringLiteral("Log")), "tabulka neexistuje (Log)"},
        {TIdaError(idaTblUnknown), "tabulka neexistuje"},
        {TIdaError(idaNone), "bez chyby"},
        {TIdaError(idaSqlCannotExec, QString(), QStringLiteral("db"), QStringLiteral("t")),
            "chyba při vykonávání dotazu"},
        {TIdaError::Make(idaError, QStringLiteral("100% (x)")), "neupřesněná chyba (100% (x))"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Expected);
        EXPECT_EQ(IdaErrorText(Case.Error), QString::fromUtf8(Case.Expected));
    }
    EXPECT_EQ(TIdaError::Make(idaTblUnknown, QStringLiteral("Log")).ToString(),
        QStringLiteral("tabulka neexistuje"));
}

TEST(TIdaError, EqualityComparesNumbersOnly)
{
    EXPECT_TRUE(TIdaError::Make(idaTblExists, "a") == TIdaError::Make(idaTblExists, "b"));
    EXPECT_TRUE(TIdaError(idaTblExists) != TIdaError(idaTblOpened));
    EXPECT_TRUE(EmptyIdaError == idaNone);
}

TEST(EidaException, RaiseCheckAndConvert)
{
    EXPECT_NO_THROW(RaiseIdaError(idaNone, QStringLiteral("x")));
    EXPECT_NO_THROW(CheckIdaError(EmptyIdaError));

    try {
        RaiseIdaError(idaTblExists, QStringLiteral("x"), QStringLiteral("db"), QStringLiteral("t"));
        FAIL() << "no exception";
    } catch (const EidaException& E) {
        // All four fields survive the throw, and what() carries the same text as IdaErrorText,
        // info included.
        const TIdaError Error = ExceptionToIdaError(E);
        EXPECT_EQ(Error.Number, idaTblExists);
        EXPECT_EQ(Error.Info, QStringLiteral("x"));
        EXPECT_EQ(Error.DatabaseName, QStringLiteral("db"));
        EXPECT_EQ(Error.TableName, QStringLiteral("t"));
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("tabulka již existuje (x)"));
    }

    const TIdaError Foreign = ExceptionToIdaError(std::runtime_error("disk full"));
    EXPECT_EQ(Foreign.Number, idaError);
    EXPECT_TRUE(Foreign.Info.isEmpty());
    EXPECT_TRUE(Foreign.DatabaseName.isEmpty());
    EXPECT_TRUE(Foreign.TableName.isEmpty());

    // CheckIdaError throws the stored error itself, with its info and table name, not only its
    // number.
    const TIdaError Stored(
        idaTblNoRecord, QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("t"));
    try {
        CheckIdaError(Stored);
        FAIL() << "no exception";
    } catch (const EidaException& E) {
        EXPECT_EQ(E.Error.Info, QStringLiteral("i"));
        EXPECT_EQ(E.Error.TableName, QStringLiteral("t"));
    }
}
