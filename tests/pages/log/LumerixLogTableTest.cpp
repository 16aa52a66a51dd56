/*
 * Checks that TableOpen with the log table's definitions both makes the table and opens it again,
 * each time keeping the record size that LogTableInfo states.
 */
#include "pages/log/LumerixLogTable.h"

#include "tests/data/nexus/NexusTestFixture.h"

namespace {

class LogTable : public TNexusFixture
{
};

}  // namespace

TEST_F(LogTable, IsCreatedAndOpensAgainWithEveryTest)
{
    for (const char* Step : {"create", "open"}) {
        SCOPED_TRACE(Step);
        const auto Table = Db->TableOpen(kLogTableName, QString(), LogTableFields(),
            LogTableIndices(), LogTableInfo(), LogTableOptions(), nullptr, nullptr);
        ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
        EXPECT_EQ(Table->GetRecordSize(), LogTableInfo().RecordSize);
    }
}
