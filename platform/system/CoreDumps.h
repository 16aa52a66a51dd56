#pragma once

// Switches core dumps off for this process (core size limit 0, not dumpable), so that the
// passwords it holds in memory never end up in a core file after a crash. False when the system
// refused either step.
bool DisableCoreDumps();
