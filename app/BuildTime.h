#pragma once

// When the program was built, "yyyy-mm-dd hh:nn" (UTC). Defined in a source file that the build
// writes (BuildTime.cmake) again only when the program changes, in the library build_time, which
// only programs link: each hands the time down at its start (SetProgramBuildTime).
const char* StampedBuildTime();
