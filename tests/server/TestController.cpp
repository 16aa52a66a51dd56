/*
 * Attaches the borrowed state once to the areas' shared virtual base.
 */
#include "tests/server/TestController.h"

TTestController::TTestController(TTestServerState& State)
    : FState(State)
{
    AttachState(State);
}
