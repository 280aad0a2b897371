// What the engine brings to a program, listed in one place (EngineTypes.cpp): its component
// classes, the asset folders it loads, its systems in the order each phase of the frame runs them,
// and the window backend of this build.
#pragma once

namespace platform {

// Registers all of the above; call it once at program start, before any World exists (calling
// it again does nothing). The game's classes come after it (game/GameTypes.h).
void RegisterEngineTypes();

}  // namespace platform
