// A fixture for the engine layer check: an engine header that includes game headers.
#pragma once

#include <vector>

#include "platform/core/World.h"
#include "level/FinishPlane.h"
#include <store/StoreScr.h>
