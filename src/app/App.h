// Setting up one run of the game from its command line and running it to the end.
#pragma once

#include "app/CommandLine.h"

namespace barrage {

// Returns the process exit status (0 done, 2 bad input, 3 a script event failed).
int RunGame(const Options& options, const char* argv0);

}  // namespace barrage
