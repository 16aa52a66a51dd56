/*
 * Tests how a project's stored password hash is shown and read back: a nonzero hash shows the
 * mask, the unchanged mask keeps the hash, empty text clears it, and any other text is hashed.
 */
#include "pages/shared/ProjectPassword.h"

#include "foundation/Hashes.h"

#include <gtest/gtest.h>

TEST(ProjectPassword, FieldShowsTheMaskOnlyForASetPassword)
{
    EXPECT_EQ(ProjectPasswordText(1234), kProjectPasswordMask);
    EXPECT_EQ(ProjectPasswordText(0), QString());
}

TEST(ProjectPassword, FieldKeepsTheHashWhileMaskedAndClearingRemovesIt)
{
    EXPECT_EQ(ProjectPasswordHash("*****", 1234), 1234u);
    EXPECT_EQ(ProjectPasswordHash("", 1234), 0u);
    EXPECT_EQ(ProjectPasswordHash("heslo", 0), 7260719u);
    EXPECT_EQ(ProjectPasswordHash("****", 1234), StrElfHash("****"));
}
