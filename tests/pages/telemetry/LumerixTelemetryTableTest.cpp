/*
 * Checks that the telemetry table is created and then reopened with the same definitions, and that
 * its record size matches the declared one.
 */
#include "pages/telemetry/LumerixTelemetryTable.h"

#include "tests/data/nexus/NexusTestFixture.h"

namespace {

class TelemetryTable : public TNexusFixture
{
};

}  // namespace

// The first pass creates the table and the second finds it in place; both must give the declared
// record size.
TEST_F(TelemetryTable, IsCreatedAndOpensAgainWithEveryTest)
{
    for (const char* Step : {"create", "open"}) {
        SCOPED_TRACE(Step);
        const auto Table = Db->TableOpen(kTelemetryTableName, QString(), TelemetryTableFields(),
            TelemetryTableIndices(), TelemetryTableInfo(), TelemetryTableOptions(), nullptr,
            nullptr);
        ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
        EXPECT_EQ(Table->GetRecordSize(), TelemetryTableInfo().RecordSize);
    }
}
