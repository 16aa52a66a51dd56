#pragma once
#include "tests/server/TestServant.h"

// The user groups of the server's applications and their members.
//
// Operations: GroupList, GroupLicList, GroupAdd, GroupDelete, GroupSetDesctiption, MembershipList,
// MembershipAdd, MembershipDelete.
// None is served yet: each answers the fault that it is not served.

struct TTestGroupsState
{
};

class TTestGroupsArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedGroupsSample(TTestServerState& State);
