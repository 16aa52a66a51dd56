/*
 * Checks TnxDataDictionary along three paths: the refusal codes Validate gives for field and index
 * definitions a table cannot hold, the round trip through ToText and FromText, and the record
 * layout derived from the field sizes. Every test starts from TwoFields. The validation test
 * applies each case's edit to a fresh copy, so no edit affects the next case.
 */
#include "platform/nexus/NxDictionary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the shared fixture. Field 0 "Id" is a 4-byte integer with no description. Field 1 "Name"
// is a required wide string of 20 characters whose description has non-ASCII text for the round
// trip to carry. Later code refers to the fields by these positions, as key fields 0 and 1.
TnxDataDictionary TwoFields()
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Id", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("Name", QStringLiteral("Jméno"), nxtWideString, 20, 0, true);
    return Dictionary;
}

}  // namespace

TEST(NxDictionary, ValidationRefusesWhatATableCannotHold)
{
    // One validation case: a label for the failure trace, an edit applied to a fresh TwoFields
    // copy, and the code Validate should then return.
    struct TCase
    {
        const char* What;
        std::function<void(TnxDataDictionary&)> Change;
        quint32 Expected;
    };
    // Field faults expect nxeInvalidFieldDef and index faults expect nxeInvalidIndexDef. The first
    // case is left unchanged and must give nxeOk, so each other case fails only through its own
    // edit. Name clashes are expected to be found regardless of case: "ID" against "Id", and "i"
    // against "I".
    const TCase Cases[] = {
        {"as built", [](TnxDataDictionary&) {}, nxeOk},
        {"no fields", [](TnxDataDictionary& D) { D = TnxDataDictionary(); }, nxeInvalidFieldDef},
        {"duplicate name in other case",
            [](TnxDataDictionary& D) { D.AddField("ID", {}, nxtInt8, 0, 0, false); },
            nxeInvalidFieldDef},
        {"reserved name",
            [](TnxDataDictionary& D) { D.AddField("$rid", {}, nxtInt8, 0, 0, false); },
            nxeInvalidFieldDef},
        {"type without storage",
            [](TnxDataDictionary& D) { D.AddField("G", {}, nxtGuid, 0, 0, false); },
            nxeInvalidFieldDef},
        {"short string of 256",
            [](TnxDataDictionary& D) { D.AddField("S", {}, nxtShortString, 256, 0, false); },
            nxeInvalidFieldDef},
        {"wide string without length",
            [](TnxDataDictionary& D) { D.AddField("S", {}, nxtWideString, 0, 0, false); },
            nxeInvalidFieldDef},
        {"two auto-increments",
            [](TnxDataDictionary& D) {
                // Either auto-increment field alone would pass; the refusal comes only from having
                // two.
                D.AddField("A", {}, nxtAutoInc, 0, 0, false);
                D.AddField("B", {}, nxtAutoInc, 0, 0, false);
            },
            nxeInvalidFieldDef},
        {"index without keys", [](TnxDataDictionary& D) { D.AddIndex("I", true, {}); },
            nxeInvalidIndexDef},
        {"index on a blob",
            [](TnxDataDictionary& D) {
                // AddField returns the new field's position, which the key field then names. The
                // index is otherwise well formed, so only the blob key can make it invalid.
                const int Field = D.AddField("B", {}, nxtBlob, 0, 0, false);
                D.AddKeyField(D.AddIndex("I", true, {}), {Field, true, false, 5});
            },
            nxeInvalidIndexDef},
        {"two indices of one name",
            [](TnxDataDictionary& D) {
                // Both indices have a key field, so the only fault left is two names that differ
                // in case alone.
                D.AddKeyField(D.AddIndex("I", true, {}), {0, true, false, 5});
                D.AddKeyField(D.AddIndex("i", true, {}), {1, true, false, 5});
            },
            nxeInvalidIndexDef},
        {"default index missing", [](TnxDataDictionary& D) { D.SetDefaultIndex(3); },
            nxeInvalidIndexDef},
    };
    // SCOPED_TRACE labels any failure with the case's What, since all cases share one EXPECT_EQ.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TnxDataDictionary Dictionary = TwoFields();
        Case.Change(Dictionary);
        EXPECT_EQ(Dictionary.Validate().Code(), Case.Expected);
    }
}

// Fills every part the text form can hold: file descriptor, both engines, a described index with
// two key fields, and the default index.
TEST(NxDictionary, TextFormRestoresEveryDescription)
{
    TnxDataDictionary Dictionary = TwoFields();
    Dictionary.FileDescriptor().BlockSize = nxbs16k;
    Dictionary.FileDescriptor().InitialSize = 3;
    Dictionary.SetEncryptionEngine(QStringLiteral("Orvinel"));
    Dictionary.SetRecordEngine(QStringLiteral("Variable"));
    // The new index lands at position 1, as IndexByName shows below. Index 0, which is not added
    // here, reads back with key kind nxkkRecordReference.
    const int Index = Dictionary.AddIndex("ByName", true, QStringLiteral("podle jména"));
    Dictionary.AddKeyField(Index, {1, false, true, 5});
    Dictionary.AddKeyField(Index, {0, true, false, 5});
    Dictionary.SetDefaultIndex(Index);

    TnxDataDictionary Read;
    // Comparing the two texts covers everything ToText writes. The checks after it then confirm
    // single values: a description with non-ASCII text, key flags, and a lookup by name that
    // ignores case.
    ASSERT_TRUE(Read.FromText(Dictionary.ToText()));
    EXPECT_EQ(Read.ToText(), Dictionary.ToText());
    EXPECT_EQ(Read.Field(1).Description, QStringLiteral("Jméno"));
    EXPECT_TRUE(Read.Field(1).Required);
    EXPECT_EQ(Read.IndexByName("BYNAME"), 1);
    EXPECT_FALSE(Read.Index(1).KeyFields[0].Ascending);
    EXPECT_TRUE(Read.Index(1).KeyFields[0].IgnoreCase);
    EXPECT_EQ(Read.Index(0).KeyKind, nxkkRecordReference);
    EXPECT_EQ(Read.FileDescriptor().BlockSize, nxbs16k);
    // FromText refuses both well-formed JSON of the wrong shape and text that is not JSON at all.
    EXPECT_FALSE(Read.FromText("{\"fields\": 3}"));
    EXPECT_FALSE(Read.FromText("not a dictionary"));
}

TEST(NxDictionary, NominalRecordLayoutFollowsTheFieldSizes)
{
    const TnxDataDictionary Dictionary = TwoFields();
    // One byte of null flags, 4 for the integer, (20 + 1) * 2 for the string.
    EXPECT_EQ(Dictionary.FieldOffset(0), 1);
    // Worked example: the one flag byte puts Id at 1, and 1 + 4 puts Name at 5. Name then runs 42
    // bytes, so the record length is 5 + 42 = 47.
    EXPECT_EQ(Dictionary.FieldOffset(1), 5);
    EXPECT_EQ(Dictionary.RecordLength(), 47);
    EXPECT_EQ(Dictionary.BookmarkSize(0), 8);
}
