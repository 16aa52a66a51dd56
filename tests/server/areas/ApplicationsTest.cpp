#include "tests/server/areas/Applications.h"

#include "tests/server/SampleServerTest.h"

namespace {

using ApplicationsArea = TSampleServerTest;

TEST_F(ApplicationsArea, SampleListReadsBackThroughTheConsolesCodec)
{
    const QList<TLicenceItem> Sent = Held().Applications.Licences;
    const QList<TLicenceItem> Read = ReadLicenceList(FLumerix.GetLicenceList(FId, FAuth));
    ASSERT_EQ(Read.size(), Sent.size());
    for (int Index = 0; Index < Read.size(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Read[Index].LicName, Sent[Index].LicName);
        EXPECT_EQ(Read[Index].AppPlatforms, Sent[Index].AppPlatforms);
    }
}

}  // namespace
