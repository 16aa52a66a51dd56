#pragma once
#include "tests/server/TestServant.h"

// The portable server and the portable settings and download lists of the applications.
//
// Operations: PortableServerIsRunning, GetPortableAppSettings, SetPortableAppActive,
// PortableApkPackageUploadStart, PortableApkPackageUploadPart, PortableApkPackageUploadAccept,
// PortableDeleteApkPackage, GetPortableDownloadList, SetPortableDownloadListTableUse,
// SetPortableDownloadListSettings, PortableDownloadListRefresh.
// None is served yet: each answers the fault that it is not served.

struct TTestPortableState
{
};

class TTestPortableArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedPortableSample(TTestServerState& State);
