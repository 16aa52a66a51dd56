#pragma once
#include "tests/server/TestServant.h"

// The users of the server's applications.
//
// Operations: UserList, UserLicList, UserAdd, UserDelete, UserClearPassword,
// UserClearPasswordHistory, UserGetSettings, UserSetSettings.
// None is served yet: each answers the fault that it is not served.

struct TTestUsersState
{
};

class TTestUsersArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedUsersSample(TTestServerState& State);
