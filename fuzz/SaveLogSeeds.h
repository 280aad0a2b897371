// Small saved-progress logs for the save-log and store harnesses: what the game writes as it
// plays, and the damage a crash, a full disk or a bad sector leaves.
#pragma once

#include "FuzzSupport.h"

namespace fuzzing {

void AddSaveLogSeeds(Seeds& seeds);

}  // namespace fuzzing
