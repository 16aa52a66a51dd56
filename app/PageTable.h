#pragma once
#include "console/TlxSetup.h"

#include <vector>

// The console's pages in navigation order, one page of each area of pages/ (shared/ has none). A
// new page is added here as well as in its area's folder (ARCHITECTURE.md, "Adding a page").
std::vector<TPageFactory> ConsolePages();
