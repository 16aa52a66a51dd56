/*
 * Fills the sample installation by setting the machine identifier for the direct login and then
 * calling every area's seeder in turn, so that an area's records come after the areas they refer
 * to.
 */
#include "tests/server/SampleData.h"

void SeedSampleData(TTestServerState& State, const QString& MachineIdentifier)
{
    State.MachineIdentifier = MachineIdentifier;
    // Each area after those that its records refer to.
    SeedCoreSample(State);
    SeedServerPageSample(State);
    SeedSettingsSample(State);
    SeedDatabasesSample(State);
    SeedApplicationsSample(State);
    SeedPortableSample(State);
    SeedUsersSample(State);
    SeedGroupsSample(State);
    SeedClientsSample(State);
    SeedDevicesSample(State);
    SeedPluginsSample(State);
    SeedLogSample(State);
    SeedTelemetrySample(State);
    SeedSyncSample(State);
    SeedTransferSample(State);
    SeedUpdateSample(State);
}
