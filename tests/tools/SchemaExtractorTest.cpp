/*
 * Runs the schema extractor, the program named by SCHEMA_EXTRACTOR, on a schema folder and
 * compares its two output tables. Two runs on the source schemas must give byte-equal tables,
 * equal to those under BUILT_TABLES. A broken schema must yield an error and no Gml.table. Extract
 * returns the extractor's stderr, tied to its exit code.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the extractor on a schema folder into Scratch; the error text, empty on success.
QString Extract(const TScratchDir& Scratch, const QString& Schemas)
{
    QProcess Extractor;
    Extractor.start(QStringLiteral(SCHEMA_EXTRACTOR),
        {Schemas, Scratch.File(QStringLiteral("Gml.table")),
            Scratch.File(QStringLiteral("Iso19139.table"))});
    EXPECT_TRUE(Extractor.waitForFinished(120000));
    const QString Errors = QString::fromUtf8(Extractor.readAllStandardError());
    EXPECT_EQ(Extractor.exitCode() != 0, !Errors.isEmpty()) << Errors.toStdString();
    return Errors;
}

QByteArray Read(const QString& Path)
{
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    return File.readAll();
}

TEST(SchemaExtractor, RunsAgainToTheSameTablesAsTheBuild)
{
    // The schemas are read from the source tree that LUMERIX_SOURCE_DIR names in the test's
    // environment.
    const QString Schemas = qEnvironmentVariable("LUMERIX_SOURCE_DIR") + "/gis/schemas";
    const TScratchDir First;
    const TScratchDir Second;
    ASSERT_EQ(Extract(First, Schemas), QString());
    ASSERT_EQ(Extract(Second, Schemas), QString());
    for (const QString& Name : {QStringLiteral("Gml.table"), QStringLiteral("Iso19139.table")}) {
        SCOPED_TRACE(Name.toStdString());
        const QByteArray Table = Read(First.File(Name));
        // More than 1000 lines, so two empty or cut-short outputs cannot pass by matching each
        // other.
        EXPECT_GT(Table.count('\n'), 1000);
        EXPECT_EQ(Table, Read(Second.File(Name)));
        EXPECT_EQ(Table, Read(QStringLiteral(BUILT_TABLES) + "/" + Name));
    }
}

TEST(SchemaExtractor, NamesWhatItCannotRead)
{
    const TScratchDir Scratch;
    QDir(Scratch.Path()).mkpath(QStringLiteral("schemas/gml-3.2.1"));
    QFile Broken(Scratch.File(QStringLiteral("schemas/gml-3.2.1/gml.xsd")));
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    // The element tag is left unclosed, so the schema cannot be parsed.
    Broken.write("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><element name=\"x\"");
    Broken.close();
    const QString Errors = Extract(Scratch, Scratch.File(QStringLiteral("schemas")));
    EXPECT_FALSE(Errors.isEmpty());
    // A failed run must leave no partial table behind.
    EXPECT_FALSE(QFile::exists(Scratch.File(QStringLiteral("Gml.table"))));
}

}  // namespace
