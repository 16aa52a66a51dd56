#pragma once
#include "console/TlxSetup.h"

#include <vector>

// The console's pages in navigation order.
std::vector<TPageFactory> ConsolePages();
