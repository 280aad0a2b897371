// The test programs' entry point: the engine's and the game's types are registered before any
// test runs, as the game's own main does, so every class's statics are recorded at their start
// values (ClassRegistry::ResetStatics puts them back).
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/EngineTypes.h"

int main(int argc, char** argv) {
  platform::RegisterEngineTypes();
  barrage::RegisterGameTypes();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
