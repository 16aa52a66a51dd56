/*
 * Checks how engine result codes become the program's errors. CheckNexusResult throws an
 * EidaException carrying a mapped number and the engine's Czech text. RaiseNexusError throws a
 * given number with either the caller's message or the engine text. IsValidNexusTableName must
 * give the same verdict as the engine's NxValidateTableName. The local Checked helper turns the
 * throw into a value, so each table-driven case compares plain fields.
 */
#include "data/nexus/NexusResult.h"

#include <gtest/gtest.h>

namespace {

// The error raised by CheckNexusResult, or the empty error when it returns.
TIdaError Checked(std::uint32_t Code)
{
    // Only EidaException is caught; any other exception leaves Checked and fails the test that
    // called it.
    try {
        CheckNexusResult(Code);
    } catch (const EidaException& E) {
        return E.Error;
    }
    return EmptyIdaError;
}

}  // namespace

// Several codes share one number but keep different texts: 10024 and 10039 both give
// idaTblUnknown, and 10014 and 10018 both give idaDbUnknown. A code with no number of its own,
// like 8706, gives the generic idaError. An unknown code, like 9730, gets a text ending in the
// code itself.
TEST(CheckNexusResult, MapsEngineCodes)
{
    struct TCase
    {
        std::uint32_t Code;
        TidaErrorNumber Number;
        const char* Info;
    };
    // Code 0 is the one row where CheckNexusResult returns, so Checked yields EmptyIdaError, which
    // must hold idaNone and no text.
    const TCase Cases[] = {
        {0, idaNone, ""},
        {8710, idaTblNoRecord, "Záznam nebyl nalezen."},
        {10014, idaDbUnknown, "Neznámá databáze."},
        {10015, idaTblInvalidPassword, "Neplatné heslo."},
        {10018, idaDbUnknown, "Alias odkazuje na adresář, který neexistuje."},
        {10024, idaTblUnknown, "Tabulka neexistuje."},
        {10031, idaTblOpened, "Tabulka je otevřená."},
        {10036, idaConnInvalidUserPass, "Neznámé jméno uživatele nebo heslo."},
        {10039, idaTblUnknown, "Neplatné jméno tabulky."},
        {10253, idaTblNotExclusive, "Objekt nelze otevřít pro výhradní použití."},
        {12039, idaConnInvalidServerVersion, "Server databáze je jiné verze."},
        {12289, idaNotSupported, "Tato možnost není podporována."},
        {13060, idaTblExists, "Tabulka už existuje."},
        {15461, idaTimeout, "Operaci se nepodařilo dokončit ve stanoveném čase."},
        {8706, idaError, "Konec tabulky."},
        {9730, idaError, "Neznámá chyba databázového stroje 9730."},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Code);
        const TIdaError Error = Checked(Case.Code);
        EXPECT_EQ(Error.Number, Case.Number);
        EXPECT_EQ(Error.Info, QString::fromUtf8(Case.Info));
        // The check is given only a code, so it must leave the database and table names unset.
        EXPECT_TRUE(Error.DatabaseName.isEmpty());
        EXPECT_TRUE(Error.TableName.isEmpty());
    }
}

// The errors' texts reach the user inside Czech messages: they take the engine's Czech texts.
TEST(CheckNexusResult, OtherCodesTakeTheEnginesCzechText)
{
    EXPECT_EQ(Checked(nxeKeyViolation).Info, NxResultUserText(nxeKeyViolation));
    EXPECT_EQ(Checked(nxeDiskFull).Info, QStringLiteral("Disk je plný."));
    EXPECT_EQ(Checked(9731).Info, QStringLiteral("Neznámá chyba databázového stroje 9731."));
    // IdaErrorText puts the Info in parentheses after the generic idaError message, so the
    // engine's Czech text ends the line the user sees.
    EXPECT_EQ(IdaErrorText(Checked(nxeKeyViolation)),
        IdaErrorMessages[idaError]
            + QStringLiteral(" (Záznam se stejným klíčem už v tabulce je.)"));
}

// The number passed in is kept even when the code would map to another, as idaError with 10024
// shows. A non-empty message becomes the Info, while an empty message with code 10024 takes the
// engine's text for it.
TEST(RaiseNexusError, MessageOrEngineText)
{
    struct TCase
    {
        TidaErrorNumber Number;
        std::uint32_t Code;
        const char* Message;
        const char* Info;
    };
    const TCase Cases[] = {
        {idaTblInvalidIndexDef, 0, "x", "x"},
        {idaConnNotEstablished, 0, "", ""},
        {idaError, 10024, "", "Tabulka neexistuje."},
        {idaError, 10024, "own", "own"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Info);
        try {
            RaiseNexusError(Case.Number, Case.Code, QString::fromUtf8(Case.Message));
            ADD_FAILURE() << "no exception";
        } catch (const EidaException& E) {
            EXPECT_EQ(E.Error.Number, Case.Number);
            EXPECT_EQ(E.Error.Info, QString::fromUtf8(Case.Info));
        }
    }
    EXPECT_NO_THROW(RaiseNexusError(idaNone, 0, QString()));
}

// The back end's check is the engine's: both agree on ordinary and hostile names.
TEST(IsValidNexusTableName, AgreesWithTheEngine)
{
    struct TCase
    {
        QString Name;
        bool Valid;
    };
    // The cases pin these boundaries: 128 characters pass and 129 fail, also inside angle
    // brackets. Brackets may wrap a name but not be empty or appear within it, and a $ may follow
    // but not start one. Edge spaces, separators, wildcards, quotes, bare dots and control
    // characters fail. é passes, but č, outside Latin-1, fails.
    const TCase Cases[] = {
        {QStringLiteral("Lumerix_log"), true},
        {QStringLiteral("log 2024.old"), true},
        {QStringLiteral("<Lumerix_tlm>"), true},
        {QString(QChar(0xE9)), true},
        {QString(128, QLatin1Char('a')), true},
        {QStringLiteral("a.b.c"), true},
        {QStringLiteral("a$"), true},
        {QString(), false},
        {QStringLiteral("<>"), false},
        {QStringLiteral(" a"), false},
        {QStringLiteral("a "), false},
        {QString(129, QLatin1Char('a')), false},
        {QStringLiteral("<") + QString(129, QLatin1Char('a')) + QStringLiteral(">"), false},
        {QStringLiteral("$x"), false},
        {QStringLiteral("<$x>"), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("..."), false},
        {QStringLiteral("a*b"), false},
        {QStringLiteral("a?b"), false},
        {QStringLiteral("a|b"), false},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("a<b"), false},
        {QStringLiteral("<a<b>"), false},
        {QStringLiteral("a>b"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {QStringLiteral("a") + QChar(0x7F), false},
        {QStringLiteral("a") + QChar(0x85), false},
        {QStringLiteral("tabulka_č"), false},
        {QStringLiteral("x'; DROP TABLE y; --"), true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        EXPECT_EQ(IsValidNexusTableName(Case.Name), Case.Valid);
        // Both checks run on every name, so a case fails if either one disagrees with the expected
        // verdict.
        EXPECT_EQ(NxValidateTableName(Case.Name).Ok(), Case.Valid);
    }
}
