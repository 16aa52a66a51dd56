/*
 * Tests CheckDirectoryUser against a fake directory, and tests that DirectoryQuestionText keeps
 * names as plain text. For each check, the directory must be opened with the given domain. The
 * result is found or missing when the domain opens, and skipped when it does not; a failed listing
 * passes on as EDirectoryError.
 */
#include "pages/users/DirectoryCheck.h"

#include "pages/users/ADMgr.h"
#include "tests/pages/users/UsersTestSupport.h"
#include "ui/forms/Messages.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckDirectoryUser, OpensTheGivenDomainAndLooksTheLoginNameUp)
{
    struct TCase
    {
        const char* Domain;
        const char* LoginName;
        TDirectoryCheck Expected;
    };
    // "JINDE" does not open, so the check is skipped instead of reported missing.
    const TCase Cases[] = {
        {"FIRMA", "novák", dcFound},
        {"FIRMA", "<b>svoboda</b>", dcFound},
        {"FIRMA", "dvorak", dcMissing},
        {"JINDE", "novák", dcSkipped},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.LoginName);
        TFakeDirectory Directory;
        EXPECT_EQ(CheckDirectoryUser(
                      Directory, QString::fromUtf8(Case.Domain), QString::fromUtf8(Case.LoginName)),
            Case.Expected);
        // Each check opens the fake directory exactly once, with the given domain.
        EXPECT_EQ(Directory.OpenedWith, QStringList {QString::fromUtf8(Case.Domain)});
    }
}

// The listing fails only once the domain has opened; for "JINDE" the check stops at the open, so
// no error is thrown.
TEST(CheckDirectoryUser, AFailedListingPassesOnButAClosedContainerIsSkipped)
{
    TFakeDirectory Directory;
    Directory.FailListing = true;
    EXPECT_THROW(CheckDirectoryUser(Directory, QStringLiteral("FIRMA"), QStringLiteral("novák")),
        EDirectoryError);
    EXPECT_EQ(
        CheckDirectoryUser(Directory, QStringLiteral("JINDE"), QStringLiteral("novák")), dcSkipped);
}

TEST(DirectoryQuestionText, NamesStayPlainTextInTheQuestion)
{
    EXPECT_EQ(DirectoryQuestionText(QStringLiteral("novak"), QStringLiteral("FIRMA")).Text(),
        QStringLiteral("Uživatel se jménem „novak“ má zaškrtnuto „Přihlásit pomocí účtu "
                       "operačního systému“, ale není obsažen v seznamu Active Directory domény "
                       "FIRMA.<br>Přesto uložit?"));

    // Markup, entities and format placeholders from the directory reach the dialog encoded, and
    // the question routine shows the text as it stands.
    QString Shown;
    // The presenter records the text it is given and answers Cancel; resetting it with an empty
    // function afterwards restores the usual one for other tests.
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Shown = Text;
        return mrCancel;
    });
    const TMarkup Markup
        = DirectoryQuestionText(QStringLiteral("<b>x</b>&amp;%s"), QStringLiteral("D<br>%1"));
    MessageQuestion(Markup);
    const QString& Question = Markup.Text();
    SetMessagePresenter({});
    EXPECT_EQ(Shown, Question);
    // The name's tags and its "&amp;" arrive entity-encoded, and "%s" stays as written. Of the
    // template's markup, only one "<br>" remains.
    EXPECT_TRUE(Question.contains(QStringLiteral("„&lt;b&gt;x&lt;/b&gt;&amp;amp;%s“")));
    EXPECT_TRUE(Question.contains(QStringLiteral("domény D&lt;br&gt;%1.<br>")));
    EXPECT_EQ(Question.count(QStringLiteral("<br>")), 1);
}

}  // namespace
