/*
 * Runs the controller generator, the program named by CONTROLLER_GENERATOR, on small operation
 * tables in a scratch folder. Each broken table must be rejected with its file name and line
 * number, and so must a table without an @interface directive. A valid table must produce Bad.h
 * and Bad.cpp. GenerateControllerFrom writes the table, runs the generator and returns what it
 * wrote to stderr.
 */
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the generator on an operation table; its error output, empty when it succeeded.
QString GenerateControllerFrom(const TScratchDir& Scratch, const QByteArray& Table)
{
    // Named Bad.ops so errors read "Bad.ops:N:"; the generated files land in the scratch folder,
    // where the last check looks for them.
    QFile File(Scratch.File(QStringLiteral("Bad.ops")));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Table);
    File.close();
    QProcess Generator;
    Generator.start(QStringLiteral(CONTROLLER_GENERATOR),
        {File.fileName(), Scratch.Path(), QStringLiteral(".")});
    EXPECT_TRUE(Generator.waitForFinished(60000));
    const QString Errors = QString::fromUtf8(Generator.readAllStandardError());
    // A nonzero exit must come with a message and success with none, so an empty return means
    // success.
    EXPECT_EQ(Generator.exitCode() != 0, !Errors.isEmpty()) << Errors.toStdString();
    return Errors;
}

TEST(ControllerGenerator, RejectsBrokenTablesNamingTheLine)
{
    const QByteArray Head = "@interface Bad\n"
                            "@auth const ClientID: Cardinal; const Auth: string\n"
                            "Ping(): Boolean; quick\n";
    struct TCase
    {
        const char* Tail;
        const char* Error;  // after "Bad.ops:"
    };
    // ClientID clashes with the parameter that the @auth line declares. An operation that answers
    // text, as result or out parameter, must name exactly one bound constant, and one that answers
    // no text may name none.
    const TCase Cases[] = {
        {"Go(const Value: Missing); read\n", "4: unknown type \"Missing\""},
        {"# comment\n\nGo(): Missing; open; read\n", "6: unknown type \"Missing\""},
        {"Go(Value); read\n", "4: parameter without a type: \"Value\""},
        {"Go(var 1st: string); read\n", "4: bad parameter name \"1st\""},
        {"Go(const ClientID: string); read\n", "4: parameter ClientID declared twice"},
        {"Go(A: string; A: Word); open; read\n", "4: parameter A declared twice"},
        {"Go\n", "4: expected Name(parameters)"},
        {"Go)(\n", "4: expected Name(parameters)"},
        {"9Go(); read\n", "4: bad operation name \"9Go\""},
        {"Ping(); open; read\n", "4: operation Ping declared twice"},
        {"Go() Word; read\n", "4: expected \": result type\" or \"; kind\" after the parameters"},
        {"Go(): Word\n", "4: operation Go has no kind"},
        {"Go(); open\n", "4: operation Go has no kind"},
        {"Go(); slow\n", "4: unknown flag \"slow\""},
        {"Go(); read; action\n", "4: operation Go has two kinds"},
        {"@interface 2nd\n", "4: bad interface name"},
        {"@type TId Float\n", "4: @type NAME KIND with KIND one of"},
        {"@type TId\n", "4: @type NAME KIND with KIND one of"},
        {"@enum TFine 9Bad\n", "4: bad enumeration name \"9Bad\""},
        {"@const X\n", "4: unknown directive @const"},
        {"Go(): string; read\n", "4: operation Go answers text and has no \"bound Constant\""},
        {"Go(out Text: string); action\n", "4: operation Go answers text and has no"},
        {"Go(): array of strings; read\n", "4: operation Go answers text and has no"},
        {"Go(const Text: string): Word; read; bound kLine\n", "4: operation Go answers no text to bound"},
        {"Go(): string; read; bound kLine; bound kLine\n", "4: expected one \"bound Constant\""},
        {"Go(): string; read; bound 9k\n", "4: expected one \"bound Constant\""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Tail);
        const TScratchDir Scratch;
        const QString Errors = GenerateControllerFrom(Scratch, Head + Case.Tail);
        EXPECT_TRUE(Errors.contains(QStringLiteral("Bad.ops:") + QString::fromUtf8(Case.Error)))
            << Errors.toStdString();
    }
    {
        const TScratchDir Scratch;
        const QString Errors = GenerateControllerFrom(Scratch, "# no interface\nPing(); quick\n");
        EXPECT_TRUE(Errors.contains(QStringLiteral("Bad.ops:2: no @interface")))
            << Errors.toStdString();
    }
    const TScratchDir Scratch;
    // The valid table mixes accepted forms: @type and @enum, var and out parameters, the poll kind
    // with the open flag, and a bound list of strings.
    EXPECT_EQ(GenerateControllerFrom(Scratch,
                  Head + "@type TId Cardinal\n@enum TMode\n"
                         "Go(var Id: TId; out M: TMode): Int64; action\nLook(): Word; poll; open\n"
                         "Name(out Text: string): array of strings; read; bound kList\n"),
        QString());
    EXPECT_TRUE(QFile::exists(Scratch.File(QStringLiteral("Bad.h"))));
    EXPECT_TRUE(QFile::exists(Scratch.File(QStringLiteral("Bad.cpp"))));
}

}  // namespace
