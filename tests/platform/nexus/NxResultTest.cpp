/*
 * Checks the table-name rules that NxValidateTableName enforces and the texts attached to result
 * codes. Names that are empty, have edge spaces, a leading $, path characters, dot names, control
 * characters or letters beyond U+00FF fail, and the length limit is 128. NxResultText and
 * NxResultUserText give an English and a Czech text for each code, with a set wording for unknown
 * codes, and a result's detail is appended after the text.
 */
#include "platform/nexus/NxResult.h"

#include <gtest/gtest.h>

TEST(NxResult, TableNamesThatWouldLeaveTheFolderOrBreakTheRulesAreRefused)
{
    struct TCase
    {
        const char16_t* Name;
        bool Valid;
    };
    // Letters up to U+00FF are allowed, so "Müller Straße" passes while "Žluťoučký kůň" fails.
    // "<Memory>" passes but "<>" fails.
    const TCase Cases[] = {
        {u"Log", true},
        {u"Log.bak", true},
        {u"Lumerix_log", true},
        {u"<Memory>", true},
        {u"Müller Straße", true},
        {u"Žluťoučký kůň", false},  // beyond U+00FF
        {u"", false},
        {u" Log", false},
        {u"Log ", false},
        {u"$Log", false},
        {u"a:b", false},
        {u"a/b", false},
        {u"a\\b", false},
        {u"../x", false},
        {u".", false},
        {u"..", false},
        {u"a\u0001b", false},
        {u"a\u0151b", false},  // beyond U+00FF
        {u"<>", false},
    };
    for (const TCase& Case : Cases) {
        const QString Name = QString::fromUtf16(Case.Name);
        SCOPED_TRACE(Name.toStdString());
        EXPECT_EQ(NxValidateTableName(Name).Ok(), Case.Valid);
    }
    // 128 characters is the longest name accepted. One more gives nxeInvalidTableName.
    EXPECT_TRUE(NxValidateTableName(QString(128, u'x')).Ok());
    EXPECT_EQ(NxValidateTableName(QString(129, u'x')).Code(), quint32(nxeInvalidTableName));
}

TEST(NxResult, CodesCarryTheEngineTextsAndDetails)
{
    EXPECT_EQ(NxResultText(nxeTableNotFound), QStringLiteral("Table does not exist."));
    EXPECT_EQ(NxResultText(nxeTimeout),
        QStringLiteral("The operation could not be completed in the allotted time."));
    EXPECT_EQ(NxResultText(9730), QStringLiteral("Unknown error 9730."));
    EXPECT_TRUE(NxResultText(nxeOk).isEmpty());
    // The detail follows the code's text after one space.
    EXPECT_EQ(TnxResult(nxeInvalidFieldDef, QStringLiteral("Name")).Text(),
        QStringLiteral("Invalid field definition. Name"));
    // Each code the engine knows has a Czech text for the console's user too.
    for (quint32 Code = 1; Code < 17000; ++Code) {
        // A code counts as known when its English text is not the unknown-code wording. Each such
        // code must then have a Czech text other than the Czech unknown-code wording.
        if (NxResultText(Code) != QStringLiteral("Unknown error %1.").arg(Code)) {
            EXPECT_NE(NxResultUserText(Code),
                QStringLiteral("Neznámá chyba databázového stroje %1.").arg(Code))
                << Code;
        }
    }
    EXPECT_EQ(TnxResult(nxeInvalidFieldDef, QStringLiteral("Name")).UserText(),
        QStringLiteral("Neplatná definice pole. Name"));
    // Like the English text, the Czech text for success is empty.
    EXPECT_TRUE(NxResultUserText(nxeOk).isEmpty());
}
