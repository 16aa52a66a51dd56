#pragma once
#include "console/TlxSetup.h"

#include <vector>

// The console's pages in navigation order: the pages of pages/ and, for the areas not there yet,
// placeholders that keep their class names and captions.
std::vector<TPageFactory> ConsolePages();
