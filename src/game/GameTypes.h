// What the game brings to a program, listed in one place (GameTypes.cpp): its behaviour classes,
// folder by folder, and the asset folder of its language tables.
#pragma once

namespace barrage {

// Registers all of the above; call it once at program start after platform::RegisterEngineTypes,
// before any World exists (calling it again does nothing).
void RegisterGameTypes();

}  // namespace barrage
