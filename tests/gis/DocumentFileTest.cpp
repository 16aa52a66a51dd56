/*
 * Checks the static document-type tables: the file masks and default extensions for each type, and
 * the DocType column item lists in two wizard column sets, against the type count.
 */
#include "gis/DocumentFile.h"

#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// dtUnknown is the catch-all type that matches any file.
TEST(DocumentFile, UnknownDocumentTakesEveryFile)
{
    EXPECT_EQ(DocumentTypeFileMasks[dtUnknown], QStringLiteral("*.*"));
    EXPECT_EQ(DocumentTypeDefaultExts[dtUnknown], QStringLiteral(".bin"));
}

TEST(DocumentFile, EveryMaskIsAListOfExtensions)
{
    // Each ';'-separated part must be "*." followed by lowercase letters or digits, for example
    // "*.xlam".
    const QRegularExpression Mask(QStringLiteral("^\\*\\.[a-z0-9]+$"));
    // Starts at dtPicture so dtUnknown, whose "*.*" mask has no extension letters, is not checked
    // against the pattern.
    for (int Type = dtPicture; Type < kDocumentTypeCount; ++Type) {
        SCOPED_TRACE(DocumentTypeNames[size_t(Type)].toStdString());
        const QStringList Parts = DocumentTypeFileMasks[size_t(Type)].split(QLatin1Char(';'));
        for (const QString& Part : Parts)
            EXPECT_TRUE(Mask.match(Part).hasMatch()) << Part.toStdString();
        // The default extension is one of the type's masks.
        EXPECT_TRUE(Parts.contains(QLatin1Char('*') + DocumentTypeDefaultExts[size_t(Type)]));
    }
    // dtXls accepts this extension among its several masks.
    EXPECT_TRUE(DocumentTypeFileMasks[dtXls].split(QLatin1Char(';')).contains("*.xlam"));
}

TEST(DocumentFile, TypeColumnsHaveAnItemForEveryType)
{
    // Both the site and list column sets must list one DocType item per document type.
    for (const TWizardFields* Columns : {&DocumentSiteColumns(), &DocumentListColumns()}) {
        const auto Column = std::find_if(Columns->begin(), Columns->end(),
            [](const TWizardField& Field) { return Field.Name == QLatin1String("DocType"); });
        ASSERT_NE(Column, Columns->end());
        // Items are quoted and separated by `", "`, so n items hold n-1 separators.
        EXPECT_EQ(Column->Params.count(QStringLiteral("\", \"")) + 1, kDocumentTypeCount);
        // The list must end with the item for value 11.
        EXPECT_TRUE(Column->Params.endsWith(QStringLiteral("\"11=Audio soubor\"")));
    }
}
